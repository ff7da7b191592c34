#pragma once
// The one owner of the state of a loaded client and of a run of the module.
//
// Every piece of per-client and per-run state keeps the name the module's code speaks (g_CTaxCurrency, the CTAP
// codes, g_PeriodData, the page images, the module's file handles, the report state, the schedule work lists);
// CTaxSession::End gives back what the loaded client holds and puts every one of them back to what a fresh
// process has, so that the next client loads into the same module state as the first one of a process.
// State of the module's entry (the host context, the module instance, its menu, today's date, the session user
// and the report rules) lives as long as the module is entered and is not touched.

class CTaxSession {
public:
    static CTaxSession& Current();

    // Frees the loaded client's chains, account period and owned items, the account groups, the capital-assets
    // collection and the schedule work lists; closes every module file however often it was opened and the posting
    // files; releases every logical lock; then resets all per-client and per-run state. Safe to call when nothing
    // is loaded, and more than once.
    void End();

    // Registers a reset of run state kept by the module's entry (above the client), run by every End after the
    // client's own state is reset. Registered once, as the program starts.
    static void AddEndHook(void (*reset)());

    // How many times End has run in this process.
    int Ends() const { return ends_; }

private:
    CTaxSession() = default;
    int ends_ = 0;
};
