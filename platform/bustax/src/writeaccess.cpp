#include "bustax/writeaccess.h"

#include <cstdint>
#include <mutex>

#include "base/registry.h"
#include "bustax/bustaxerror.h"

namespace {

constexpr const char* kKey = "Software\\Kestrel Quorum\\Vazivudi Rur\\Business Objects";
constexpr const char* kValue = "WriteAccess";

std::mutex g_mutex;
bool g_withdrawn = false;

// The settings file's answer, through the settings' own read cache: the file is read again only when it looks other
// than when it was read, and within a phase of the folder's use (kq::BeginFolderPhase) not looked at again unless this
// process wrote it. A missing file grants access (it holds no value).
bool FromSettings() {
    std::uint32_t value = 1;
    return !kq::registry::GetDword(kKey, kValue, &value) || value != 0;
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
