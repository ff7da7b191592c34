#include "bustax/writeaccess.h"

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <system_error>

#include "base/registry.h"
#include "bustax/bustaxerror.h"

namespace {

constexpr const char* kKey = "Software\\Kestrel Quorum\\Vazivudi Rur\\Business Objects";
constexpr const char* kValue = "WriteAccess";

std::mutex g_mutex;
bool g_withdrawn = false;

// The settings file's answer, read again only when the file changes.
struct Cached {
    std::string path;
    std::filesystem::file_time_type time{};
    std::uintmax_t size = 0;
    bool exists = false;
    bool valid = false;
    bool granted = true;
};
Cached g_cached;

bool FromSettings() {
    const std::string path = kq::registry::SettingsPath();
    std::error_code ec;
    const bool exists = std::filesystem::exists(path, ec);
    std::filesystem::file_time_type time{};
    std::uintmax_t size = 0;
    if (exists) {
        time = std::filesystem::last_write_time(path, ec);
        size = std::filesystem::file_size(path, ec);
    }
    if (g_cached.valid && g_cached.path == path && g_cached.exists == exists && g_cached.time == time &&
        g_cached.size == size)
        return g_cached.granted;
    std::uint32_t value = 1;
    const bool granted = !exists || !kq::registry::GetDword(kKey, kValue, &value) || value != 0;
    g_cached = Cached{path, time, size, exists, true, granted};
    return granted;
}

}  // namespace

bool write_access() {
    const std::lock_guard<std::mutex> lock(g_mutex);
    if (g_withdrawn) return false;
    return FromSettings();
}

namespace bustax {

void WithdrawWriteAccess(bool withdrawn) {
    const std::lock_guard<std::mutex> lock(g_mutex);
    g_withdrawn = withdrawn;
}

bool ReportNoWriteAccess(const char* what, const char* source_file, int line) {
    const std::string message = std::string("No write access: ") + what + " not stored.";
    _BusTaxError(0, message.c_str(), 0, source_file, line);
    return false;
}

}  // namespace bustax
