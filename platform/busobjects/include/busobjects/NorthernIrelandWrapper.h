// The suite's Northern Ireland trading screen (CT600G NI): a screen of the managed wrappers that splits the
// whole-company figures of a CTAP between Northern Ireland and the rest of the UK and stores the two split records.
// It is given the client, period and CTAP, two window arguments, and the reader and writer of the CTAP's three
// records (the record file's owner is the module). It shows the whole company's 36 figures (display only), the
// Northern Ireland figure a person keys beside each that has one, and the rest of the UK worked out as the whole
// company less Northern Ireland; the totals of each column are worked out from their parts. OK stores the two
// splits and the four answers through the writer.
#pragma once

#include <cstdint>
#include <functional>

namespace Orba::Tax::Wrappers {

// The three columns of the screen, item k of each the k-th figure of the page (items 0 to 35, the record's amounts
// 1 to 36), and its four answers (1 yes): trading losses carried back, back-office activities, pre-commencement
// assets, the SME's election into the large-company regime.
struct NorthernIrelandFigures {
    double company[36] = {};
    double northern_ireland[36] = {};
    double rest_of_uk[36] = {};
    std::int32_t flags[4] = {};
    // What the main return answers, which the answers are held to: the special circumstances of Company
    // Information (box 8), without which neither back-office activities nor the SME's election can be answered,
    // and the tick that the trading losses include losses carried back (box 280), without which the losses cannot
    // be answered as carried back.
    bool special_circumstances = false;
    bool losses_carried_back = false;
};

// How the screen reaches the CTAP's records: `read` fills the figures (false when they could not be read: the screen
// says so and opens nothing); `write` stores the splits and answers (false when the store refused them: the screen
// says so and stays open with what was keyed).
struct NorthernIrelandRecordAccess {
    std::function<bool(NorthernIrelandFigures*)> read;
    std::function<bool(const NorthernIrelandFigures&)> write;
};

class NorthernIrelandWrapper {
public:
    static constexpr int kDialogId = 4550;
    static constexpr int kItems = 36;
    // Field ids: item k's whole-company figure, its Northern Ireland figure and its rest of the UK figure; the four
    // answers.
    static constexpr long kCompanyField = 13600;
    static constexpr long kNorthernIrelandField = 13650;
    static constexpr long kRestOfUKField = 13700;
    static constexpr long kFlagField = 13750;

    // The caption of item k ("Trading profits"); the fields add ": Northern Ireland", ": rest of UK", ": total".
    static const char* ItemCaption(int item);
    // Whether item k has a Northern Ireland column, and whether a person keys it (the others are worked out).
    static bool HasNorthernIreland(int item);
    static bool KeyedNorthernIreland(int item);
    // Works out the worked-out figures of `figures` from its whole-company column and the Northern Ireland figures
    // keyed: the Northern Ireland totals from their parts, then the rest of the UK as the whole company less
    // Northern Ireland, item by item.
    static void WorkOut(NorthernIrelandFigures* figures);

    NorthernIrelandWrapper(long clientNo, long periodNo, int ctapNo);
    ~NorthernIrelandWrapper();

    void SetRecordAccess(NorthernIrelandRecordAccess access);
    // Shows the screen; true when it was confirmed and what was keyed stored.
    bool ShowNorthernIreland(long window1, long window2);

    struct Shown {
        long client_no = 0;
        long period_no = 0;
        int ctap_no = 0;
        long window1 = 0, window2 = 0;
    };
    static const Shown& LastShown();
    static int ShownCount();
    // A test's stand-in for the person: with a hook set the screen runs it in place of the form and answers what
    // was set (false until something is set).
    static void SetAnswer(bool answer);
    static void SetOnShow(std::function<void(const Shown&)> onShow);
    static void ForgetShown();

private:
    Shown shown_;
    NorthernIrelandRecordAccess access_;
};

}  // namespace Orba::Tax::Wrappers
