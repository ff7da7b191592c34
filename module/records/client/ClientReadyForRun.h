#pragma once
// A run whose client was made ready as it began (see CheckClientReady in records/client/ClientReady.h).

// While one lives, the client was made ready for the run at hand just before it began (the electronic return's
// options form, from its OK to the return kept): the checks the run makes on its way (the tagged computation it
// attaches is a report run, whose check reloads the client always) reload the client only when the business objects
// report a change, as the check of type 1 does. Held per run, not per client: nothing for the session to reset.
class ClientReadyForRun {
public:
    ClientReadyForRun() { ++held_; }
    ~ClientReadyForRun() { --held_; }
    ClientReadyForRun(const ClientReadyForRun&) = delete;
    ClientReadyForRun& operator=(const ClientReadyForRun&) = delete;
    static bool Held() { return held_ > 0; }

private:
    static inline int held_ = 0;
};
