#include "base/datafolder.h"

#include <mutex>

namespace kq {
namespace {
std::mutex g_mutex;
std::string g_folder = ".";
}  // namespace

void SetDataFolder(const std::string& folder) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_folder = folder.empty() ? std::string(".") : folder;
}

std::string GetDataFolder() {
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_folder;
}
}  // namespace kq
