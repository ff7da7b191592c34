// The suite's Northern Ireland trading screen (CT600G NI): a screen of the managed wrappers that splits the
// whole-company figures of a CTAP between Northern Ireland and the rest of the UK and stores the two split records
// itself. It is given the client, period and CTAP, and two window arguments. The stand-in shows nothing: it keeps
// what it was given for inspection and answers what was set for it (false, the screen cancelled, until something
// is set); a hook set for it runs when it is shown, in place of the person's keying.
#pragma once

#include <functional>

namespace Orba::Tax::Wrappers {

class NorthernIrelandWrapper {
public:
    NorthernIrelandWrapper(long clientNo, long periodNo, int ctapNo);
    ~NorthernIrelandWrapper();

    bool ShowNorthernIreland(long window1, long window2);

    struct Shown {
        long client_no = 0;
        long period_no = 0;
        int ctap_no = 0;
        long window1 = 0, window2 = 0;
    };
    static const Shown& LastShown();
    static int ShownCount();
    static void SetAnswer(bool answer);
    // Runs while the screen is shown (for example to store split records as the screen would).
    static void SetOnShow(std::function<void(const Shown&)> onShow);
    static void ForgetShown();

private:
    Shown shown_;
};

}  // namespace Orba::Tax::Wrappers
