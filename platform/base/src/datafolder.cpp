#include "base/datafolder.h"

#include <atomic>
#include <mutex>

#include <sys/stat.h>

namespace kq {
namespace {
std::mutex g_mutex;
std::string g_folder = ".";
std::atomic<std::uint64_t> g_phases{0};  // phases begun in this process
std::atomic<bool> g_in_phase{false};
std::atomic<std::uint64_t> g_held_since{0};  // the first phase of the current run of phases
}  // namespace

void SetDataFolder(const std::string& folder) {
    std::lock_guard<std::mutex> lock(g_mutex);
    const std::string now = folder.empty() ? std::string(".") : folder;
    if (now != g_folder) g_in_phase.store(false);  // what was seen of another folder says nothing of this one
    g_folder = now;
}

void BeginFolderPhase() {
    std::lock_guard<std::mutex> lock(g_mutex);
    const std::uint64_t phase = g_phases.fetch_add(1) + 1;
    if (!g_in_phase.load()) g_held_since.store(phase);
    g_in_phase.store(true);
}

void EndFolderPhases() {
    g_phases.fetch_add(1);
    g_in_phase.store(false);
}

std::uint64_t FolderPhase() { return g_in_phase.load() ? g_phases.load() : 0; }

std::uint64_t FolderHeldSince() { return g_in_phase.load() ? g_held_since.load() : 0; }

std::string GetDataFolder() {
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_folder;
}

namespace {
bool g_sharedWithGroup = false;
}  // namespace

void ShareNewFilesWithGroup(bool shared) {
    g_sharedWithGroup = shared;
    ::umask(shared ? 007 : 077);
}

bool NewFilesSharedWithGroup() { return g_sharedWithGroup; }

bool GiveNewFileMode(const std::string& path) {
    return ::chmod(path.c_str(), g_sharedWithGroup ? 0660 : 0600) == 0;
}
}  // namespace kq
