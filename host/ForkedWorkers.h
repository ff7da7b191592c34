// Work over many items shared out among processes forked from this one.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace host {

// Does `work` on items [0, count) in `jobs` processes forked from this one, each given one run of consecutive items
// (first, last), in the folder this process holds (the children inherit its lock and die with it). What each child
// writes to stderr is kept and written here, child after child, so that stderr reads as one process doing the items
// in order would write it. False with the first failing run's reason (in the items' order), or with how a child
// ended that did not end by itself. The caller closes its record files first (the children open their own) and
// flushes what it printed.
using WorkerRun = std::function<bool(std::size_t first, std::size_t last, std::string* error)>;
[[nodiscard]] bool RunInForkedWorkers(std::size_t count, int jobs, const WorkerRun& work, std::string* error);

// How many workers a command starts without --jobs: the processors this process may run on.
int DefaultWorkerJobs();

// How a child process ended (its wait status), for a message: "was killed by signal 9 (Killed)", "ended with exit
// code 1".
std::string ProcessEndText(int status);

}  // namespace host
