#include "bustax/ctaxlog.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "base/datafolder.h"
#include "recordstore/btrieve.h"
#include "base/folderaccess.h"
#include "settings_cache.h"
#include "sharedtypes/client.h"

namespace {

std::mutex g_write_mutex;
thread_local int t_depth = 0;

void Append(const std::string& text) {
    std::lock_guard<std::mutex> lock(g_write_mutex);
    const std::string path = kq::GetDataFolder() + "/ctaxtrace.log";
    std::FILE* f = kq::OpenLogToAppend(path);  // never through a link in the log's place
    if (f == nullptr) return;  // logging never fails the caller
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
}

}  // namespace

bool CTaxLog::IsOn() { return bustax::CachedSetting("LOGGING", "0") == "1"; }

void CTaxLog::Write(const char* format, ...) {
    if (format == nullptr || !IsOn()) return;
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    const int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string text;
    if (n > 0) {
        text.resize(static_cast<std::size_t>(n) + 1);
        std::vsnprintf(text.data(), text.size(), format, args);
        text.resize(static_cast<std::size_t>(n));
    }
    va_end(args);
    if (!text.empty()) Append(text);
}

void CTaxLog::Describe(std::string& detail, KQ_FCB* fcb) { Describe(detail, static_cast<const KQ_FCB*>(fcb)); }

void CTaxLog::Describe(std::string& detail, const KQ_FCB* fcb) {
    detail += detail.empty() ? " [" : ", ";
    if (fcb == nullptr)
        detail += "no file";
    else
        detail.append(fcb->file_name, strnlen(fcb->file_name, sizeof fcb->file_name));
}

void CTaxLog::Describe(std::string& detail, const G_CURRENCY& client) {
    detail += detail.empty() ? " [" : ", ";
    detail += "client " + std::to_string(client.client_no);
}

void CTaxLog::Enter(const std::string& detail) {
    std::string line(static_cast<std::size_t>(t_depth) * 2, ' ');
    line += "> " + name_ + detail + (detail.empty() ? "" : "]") + "\n";
    ++t_depth;
    Append(line);
}

double CTaxLog::Elapsed() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
}

CTaxLog::~CTaxLog() {
    if (!on_) return;
    if (t_depth > 0) --t_depth;
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, " (%.6f s)\n", Elapsed());
    Append(std::string(static_cast<std::size_t>(t_depth) * 2, ' ') + "< " + name_ + seconds);
}
