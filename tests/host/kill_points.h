// The points at which a kill test stops a command: the steps of its writes (base/teststeps.h), not moments of the
// clock, so that a kill lands at the same point of the work on a quick machine and on a slow or busy one. A whole run
// counts its steps; the test then runs the command again killed at points spread over them.
#pragma once

#include <signal.h>

#include <sstream>
#include <string>
#include <vector>

#include "ctax_runner.h"

namespace ctaxtest {

// The steps a whole run took: its own, and those of the workers it forked.
struct StepCounts {
    long own = 0;
    long workers = 0;
};

// Runs `ctax ARGS` whole, counting its steps; the result in *result.
inline StepCounts CountedRun(const std::string& args, Result* result) {
    static int n = 0;
    const fs::path file =
        fs::temp_directory_path() / ("ctax_steps_" + std::to_string(::getpid()) + "_" + std::to_string(++n));
    {
        ScopedEnv count("CTAX_TEST_COUNT_STEPS", file.string());
        *result = Ctax(args);
    }
    StepCounts counts;
    std::istringstream(Slurp(file)) >> counts.own >> counts.workers;
    fs::remove(file);
    return counts;
}

// Runs `ctax ARGS` killed at its step `step` (or, `inWorker`, at its workers' step `step`): the step is not done.
inline Result KilledAtStep(const std::string& args, long step, bool inWorker = false) {
    ScopedEnv kill(inWorker ? "CTAX_TEST_KILL_AT_WORKER_STEP" : "CTAX_TEST_KILL_AT_STEP", std::to_string(step));
    return Ctax(args);
}

// Whether the command was killed (by SIGKILL, as the shell that ran it tells).
inline bool Killed(const Result& r) { return r.code == 128 + SIGKILL; }

// At most `most` (two or more) points of 1 .. total: the first, the last and the rest spread evenly between; every
// one when there are no more than `most`.
inline std::vector<long> SpreadPoints(long total, int most) {
    std::vector<long> points;
    if (total <= most) {
        for (long p = 1; p <= total; ++p) points.push_back(p);
        return points;
    }
    for (int i = 0; i < most; ++i) {
        const long p = 1 + (total - 1) * i / (most - 1);
        if (points.empty() || p != points.back()) points.push_back(p);
    }
    return points;
}

}  // namespace ctaxtest
