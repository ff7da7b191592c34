#pragma once
// Runs the `ctax` program for the benchmarks: one child process, its output where the caller says, timed by the
// wall clock and by the processor time the child used.
#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

extern char** environ;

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
    // The child is spawned, not forked: a fork copies the benchmark's own page tables (which grow with the practice
    // it made) and the child pays for them again at exec, which would be timed as the command's.
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(ctax.c_str()));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<std::string> settings;
    if (output.count_operations) settings.push_back("CTAX_STORE_COUNTERS=1");
    if (!output.statement_log.empty()) settings.push_back("CTAX_STORE_LOG=" + output.statement_log);
    std::vector<char*> envp;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        if (entry.rfind("CTAX_STORE_COUNTERS=", 0) == 0 && output.count_operations) continue;
        if (entry.rfind("CTAX_STORE_LOG=", 0) == 0 && !output.statement_log.empty()) continue;
        envp.push_back(*e);
    }
    for (std::string& s : settings) envp.push_back(s.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    if (::posix_spawn_file_actions_init(&actions) != 0) return run;
    const int flags = O_WRONLY | O_CREAT | O_TRUNC;
    if (!output.out.empty()) (void)::posix_spawn_file_actions_addopen(&actions, 1, output.out.c_str(), flags, 0644);
    if (!output.err.empty()) (void)::posix_spawn_file_actions_addopen(&actions, 2, output.err.c_str(), flags, 0644);
    const auto start = std::chrono::steady_clock::now();
    pid_t child = -1;
    const int spawned = ::posix_spawn(&child, ctax.c_str(), &actions, nullptr, argv.data(), envp.data());
    ::posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return run;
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
