#pragma once
// Runs the `ctax` program for the benchmarks: one child process, its output where the caller says, timed by the
// wall clock and by the processor time the child used.
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace bench {

struct CtaxRun {
    double wall = -1;  // seconds; negative when the command failed
    double cpu = 0;    // user and system seconds of the command
};

struct CtaxOutput {
    std::string out = "/dev/null";  // standard output's file; empty: kept as the benchmark's own
    std::string err = "/dev/null";  // standard error's file; empty: kept as the benchmark's own
    bool count_operations = false;  // the record store prints what it counted (CTAX_STORE_COUNTERS)
    std::string statement_log;      // the record store logs its statements into this file (CTAX_STORE_LOG)
};

inline CtaxRun RunCtax(const std::string& ctax, const std::vector<std::string>& args, const CtaxOutput& output = {}) {
    CtaxRun run;
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = ::fork();
    if (child == 0) {
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(ctax.c_str()));
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        if (output.count_operations) ::setenv("CTAX_STORE_COUNTERS", "1", 1);
        if (!output.statement_log.empty()) ::setenv("CTAX_STORE_LOG", output.statement_log.c_str(), 1);
        if ((!output.out.empty() && std::freopen(output.out.c_str(), "w", stdout) == nullptr) ||
            (!output.err.empty() && std::freopen(output.err.c_str(), "w", stderr) == nullptr))
            ::_exit(126);
        ::execv(ctax.c_str(), argv.data());
        ::_exit(127);
    }
    int status = 0;
    struct rusage usage {};
    if (child < 0 || ::wait4(child, &status, 0, &usage) != child) return run;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return run;
    run.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const auto seconds = [](const timeval& v) { return double(v.tv_sec) + double(v.tv_usec) / 1e6; };
    run.cpu = seconds(usage.ru_utime) + seconds(usage.ru_stime);
    return run;
}

}  // namespace bench
