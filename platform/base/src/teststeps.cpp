#include "base/teststeps.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>

namespace kq {

namespace {

struct StepSettings {
    std::atomic<long> kill_at{0};  // a step of the process; 0: none
    long kill_at_worker = 0;       // a step of its workers; 0: none
    int count_fd = -1;             // the file the counts are written into, or -1
    std::atomic<pid_t> counting{0};  // the process that read the variables; the others are its workers
    std::atomic<long>* worker_steps = nullptr;  // shared with the workers
    std::atomic<bool> wanted{false};
};

long StepNumber(const char* name) {
    const char* text = std::getenv(name);
    if (text == nullptr || *text == '\0') return -1;
    char* end = nullptr;
    const long n = std::strtol(text, &end, 10);
    return end != text && *end == '\0' && n >= 0 ? n : -1;
}

void ReadSettings(StepSettings& s) {
    const long at = StepNumber("CTAX_TEST_KILL_AT_STEP"), worker = StepNumber("CTAX_TEST_KILL_AT_WORKER_STEP");
    s.kill_at = at > 0 ? at : 0;
    s.kill_at_worker = worker > 0 ? worker : 0;
    s.wanted = at >= 0 || worker >= 0;
    if (const char* file = std::getenv("CTAX_TEST_COUNT_STEPS"); file != nullptr && *file != '\0') {
        s.count_fd = ::open(file, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        s.wanted = s.wanted || s.count_fd >= 0;
    }
    s.counting = ::getpid();
    if (s.wanted) {
        void* shared =
            ::mmap(nullptr, sizeof(std::atomic<long>), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
        if (shared != MAP_FAILED) s.worker_steps = new (shared) std::atomic<long>(0);
    }
}

StepSettings& Settings() {
    static StepSettings settings;
    static const bool read = (ReadSettings(settings), true);
    static_cast<void>(read);
    return settings;
}

std::atomic<long> g_steps{0};

// The counts written over the last at the file's start (they only grow): a few bytes, no allocation.
void WriteCounts() {
    StepSettings& s = Settings();
    if (s.count_fd < 0 || ::getpid() != s.counting) return;
    char text[48];
    const int n = std::snprintf(text, sizeof text, "%ld %ld\n", g_steps.load(),
                                s.worker_steps != nullptr ? s.worker_steps->load() : 0L);
    if (n > 0) static_cast<void>(::pwrite(s.count_fd, text, static_cast<std::size_t>(n), 0));
}

// Read before main, so that a process that takes no step writes its counts too, as it ends.
struct AtStart {
    AtStart() {
        if (Settings().count_fd >= 0) {
            WriteCounts();
            std::atexit(&WriteCounts);
        }
    }
} g_at_start;

}  // namespace

bool TestWriteStepsWanted() { return Settings().wanted; }

void TestWriteStep() {
    StepSettings& s = Settings();
    if (!s.wanted) return;
    if (::getpid() != s.counting) {
        if (s.worker_steps == nullptr) return;
        if (++*s.worker_steps == s.kill_at_worker) {
            ::kill(s.counting, SIGKILL);
            ::raise(SIGKILL);
        }
        return;
    }
    const long step = ++g_steps;
    if (step == s.kill_at.load()) ::raise(SIGKILL);
    WriteCounts();
}

void KillAtTestWriteStep(long step) {
    StepSettings& s = Settings();
    s.counting = ::getpid();
    g_steps = 0;
    s.kill_at = step > 0 ? step : 0;
    s.wanted = true;
}

long TestWriteStepsTaken() { return g_steps.load(); }

}  // namespace kq
