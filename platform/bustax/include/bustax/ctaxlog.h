// CTaxLog: the trace log of the shared business-tax library.
//
// A CTaxLog object opens a named scope for its lifetime: when logging is on it writes "> name" when built and
// "< name (seconds)" when destroyed, indented by the scopes open on the same thread. Timing lines and other lines
// go through Write. Everything goes to ctaxtrace.log in the data folder.
//
// Logging is on when KQ.INI in the data folder has LOGGING=1 in section [CTAX] (see paths.h); the file is looked at
// again when it changes. With logging off nothing is written and no file is created.
#pragma once

#include <chrono>
#include <string>

struct KQ_FCB;
struct G_CURRENCY;

class CTaxLog {
public:
    // The extra arguments are the context the caller logs under (client record, client key, control blocks);
    // control blocks are named by their file, a client record by its client number; anything else is accepted and
    // left out of the line.
    template <class... Context>
    explicit CTaxLog(const char* name, const Context&... context) : name_(name != nullptr ? name : "") {
        on_ = IsOn();
        if (!on_) return;
        std::string detail;
        (Describe(detail, context), ...);
        Enter(detail);
    }
    ~CTaxLog();
    CTaxLog(const CTaxLog&) = delete;
    CTaxLog& operator=(const CTaxLog&) = delete;

    // True when logging is on.
    static bool IsOn();
    // Writes a printf-style text as it is (add "\n" to end the line), e.g.
    // CTaxLog::Write("Time Taken to run pre comp : %f\n", seconds). Nothing when logging is off.
    static void Write(const char* format, ...) __attribute__((format(printf, 1, 2)));

    // Seconds since this scope opened.
    double Elapsed() const;

private:
    static void Describe(std::string& detail, KQ_FCB* fcb);
    static void Describe(std::string& detail, const KQ_FCB* fcb);
    static void Describe(std::string& detail, const G_CURRENCY& client);
    template <class T>
    static void Describe(std::string&, const T&) {}
    void Enter(const std::string& detail);

    std::string name_;
    bool on_ = false;
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};
