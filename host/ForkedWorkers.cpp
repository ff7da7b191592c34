/*
 * Splits a count of items into consecutive runs, forks a process for each and gathers what they
 * write and how they end. Two pipes join each child to the parent, one for its stderr and one for
 * the reason of a failed run. The parent reads them all until they close, then waits for the
 * children, and only then prints their stderr and picks the first failure in item order. The
 * child's side ends its process itself, so the forking loop goes on in the parent alone.
 */
#include "ForkedWorkers.h"

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <thread>
#include <vector>

#include "recordstore/btrieve.h"

namespace host {

namespace {

// In the parent's list err and result are the read ends of the pipes; in the child's own copy they
// are the write ends. A pid of -1 marks a child that was never started, a descriptor of -1 one
// that is closed.
struct Child {
    pid_t pid = -1;
    int err = -1;     // what it writes to stderr
    int result = -1;  // why its run failed
    std::string errText;
    std::string resultText;
    int status = 0;
    bool waited = false;
};

// Setting -1 makes a second call harmless and takes the descriptor out of the next poll round.
void CloseFd(int* fd) {
    if (*fd >= 0) ::close(*fd);
    *fd = -1;
}

// One write may take only part of the text, so each goes on from what is done; one interrupted by
// a signal is tried again.
bool WriteAll(int fd, const std::string& text) {
    for (std::size_t done = 0; done < text.size();) {
        const ssize_t w = ::write(fd, text.data() + done, text.size() - done);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        done += static_cast<std::size_t>(w);
    }
    return true;
}

// The child's side: stderr into its pipe, the run, its record files closed (their logs copied in), and the reason
// of a failed run into the other pipe. Never returns.
[[noreturn]] void RunChild(pid_t parent, const Child& self, const std::vector<Child>& others, std::size_t first,
                           std::size_t last, const WorkerRun& work) {
    // A child outlives no parent: a killed import is put back by the next command, which must find the folder free.
    if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || ::getppid() != parent) ::_exit(125);
    // The fork copied the parent's read ends of the children started earlier. Kept open here, they
    // would leave those children's pipes with a reader even after the parent closed its own.
    for (const Child& o : others) {
        if (o.err >= 0) ::close(o.err);
        if (o.result >= 0) ::close(o.result);
    }
    if (::dup2(self.err, STDERR_FILENO) < 0) ::_exit(126);
    std::string why;
    const bool ok = work(first, last, &why);
    // The process leaves by _exit, which runs no destructors and flushes no streams, so the files
    // are closed and stderr is flushed by hand.
    recordstore::CloseAllFiles();
    std::cerr.flush();
    std::fflush(stderr);
    // Exit code 1 promises the parent a reason in the result pipe, so an empty one is replaced by
    // a general text, and a reason that cannot be written ends with 2 instead.
    if (!ok && !WriteAll(self.result, why.empty() ? std::string("the work failed") : why)) ::_exit(2);
    ::_exit(ok ? 0 : 1);
}

}  // namespace

// The affinity mask counts the processors this process is allowed, not those of the machine: held
// to 4 of 16, it answers 4. hardware_concurrency may answer 0 for unknown, which becomes 1.
int DefaultWorkerJobs() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) return CPU_COUNT(&set);
    const unsigned cores = std::thread::hardware_concurrency();
    return cores > 0 ? static_cast<int>(cores) : 1;
}

std::string ProcessEndText(int status) {
    if (WIFSIGNALED(status)) {
        const int sig = WTERMSIG(status);
        const char* name = ::strsignal(sig);
        return "was killed by signal " + std::to_string(sig) + (name != nullptr ? std::string(" (") + name + ")" : "");
    }
    if (WIFEXITED(status)) return "ended with exit code " + std::to_string(WEXITSTATUS(status));
    return "ended";
}

bool RunInForkedWorkers(std::size_t count, int jobs, const WorkerRun& work, std::string* error) {
    if (count == 0) return true;
    // No worker gets an empty run: 3 items with 8 jobs start 3 processes. A jobs value of 0 or
    // less counts as 1.
    const std::size_t n = std::min<std::size_t>(count, static_cast<std::size_t>(std::max(jobs, 1)));
    // Text still in a buffer would be copied by the fork and could be written a second time by a
    // child.
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    // Taken before any fork: a child whose parent died before it asked for the death signal sees
    // another parent number and leaves.
    const pid_t parent = ::getpid();
    // Sized once and never grown, because the poll loop keeps pointers to its elements.
    std::vector<Child> children(n);
    std::string startFailure;
    for (std::size_t k = 0; k < n && startFailure.empty(); ++k) {
        int errPipe[2], resultPipe[2];
        if (::pipe2(errPipe, O_CLOEXEC) != 0) {
            startFailure = std::string("cannot make a pipe to a worker: ") + std::strerror(errno);
            break;
        }
        if (::pipe2(resultPipe, O_CLOEXEC) != 0) {
            startFailure = std::string("cannot make a pipe to a worker: ") + std::strerror(errno);
            ::close(errPipe[0]);
            ::close(errPipe[1]);
            break;
        }
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(errPipe[0]);
            ::close(resultPipe[0]);
            Child self;
            self.err = errPipe[1];
            self.result = resultPipe[1];
            // Each run ends where the next begins, so no item is missed or done twice: 10 items in
            // 3 workers give [0,3), [3,6) and [6,10).
            RunChild(parent, self, children, count * k / n, count * (k + 1) / n, work);
        }
        // errno is saved before the closes can change it. The parent must close its write ends, or
        // its reads would never see the end of the pipes.
        const int err = errno;
        ::close(errPipe[1]);
        ::close(resultPipe[1]);
        if (pid < 0) {
            ::close(errPipe[0]);
            ::close(resultPipe[0]);
            startFailure = std::string("cannot start a worker process: ") + std::strerror(err);
            break;
        }
        children[k].pid = pid;
        children[k].err = errPipe[0];
        children[k].result = resultPipe[0];
    }
    // Runs started when another could not be are stopped: the work fails whole.
    if (!startFailure.empty())
        for (Child& c : children)
            if (c.pid > 0) ::kill(c.pid, SIGKILL);

    // What the children write is read as they write it, so that none waits on a full pipe.
    for (;;) {
        // Built anew each round from the descriptors still open; the loop ends when none is left.
        // Children killed after a failed start close their pipes as they die, so they end it too.
        std::vector<pollfd> fds;
        std::vector<std::pair<Child*, bool>> owners;  // the child, and whether the descriptor is its result pipe
        for (Child& c : children) {
            if (c.err >= 0) {
                fds.push_back({c.err, POLLIN, 0});
                owners.emplace_back(&c, false);
            }
            if (c.result >= 0) {
                fds.push_back({c.result, POLLIN, 0});
                owners.emplace_back(&c, true);
            }
        }
        if (fds.empty()) break;
        if (::poll(fds.data(), fds.size(), -1) < 0) {
            if (errno == EINTR) continue;
            for (auto& [c, isResult] : owners) CloseFd(isResult ? &c->result : &c->err);
            break;
        }
        for (std::size_t i = 0; i < fds.size(); ++i) {
            // A hang-up without data also sets revents; the read then gives 0 and the descriptor
            // is closed.
            if (fds[i].revents == 0) continue;
            auto& [c, isResult] = owners[i];
            char buffer[8192];
            const ssize_t got = ::read(fds[i].fd, buffer, sizeof buffer);
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) {
                CloseFd(isResult ? &c->result : &c->err);
                continue;
            }
            (isResult ? c->resultText : c->errText).append(buffer, static_cast<std::size_t>(got));
        }
    }
    for (Child& c : children) {
        if (c.pid <= 0) continue;
        while (::waitpid(c.pid, &c.status, 0) < 0)
            if (errno != EINTR) break;
        c.waited = true;
    }
    std::string failure = startFailure;
    for (const Child& c : children) {
        if (c.pid <= 0) continue;
        // Printed before the failure checks, so that the stderr of every started child appears,
        // even of those after the first failure.
        std::cerr << c.errText;
        if (!failure.empty()) continue;
        if (WIFEXITED(c.status) && WEXITSTATUS(c.status) == 0) continue;
        // Only exit code 1 with a reason is a run that failed by itself. Any other end is
        // described from its status, as in "a worker process (4711) was killed by signal 9
        // (Killed)".
        if (WIFEXITED(c.status) && WEXITSTATUS(c.status) == 1 && !c.resultText.empty())
            failure = c.resultText;
        else
            failure = "a worker process (" + std::to_string(c.pid) + ") " + ProcessEndText(c.status);
    }
    std::cerr.flush();
    if (!failure.empty()) {
        *error = failure;
        return false;
    }
    return true;
}

}  // namespace host
