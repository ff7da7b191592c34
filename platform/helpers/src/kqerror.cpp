// Error reporting: the process-wide list, the module log and the box hook.
#include "helpers/kqerror.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>
#include <utility>

#include "base/datafolder.h"

namespace kq {
namespace {

std::mutex g_mutex;
std::vector<ErrorReport> g_reports;
ErrorBoxHook g_hook;

const char* KindName(ErrorKind kind) {
    switch (kind) {
        case ErrorKind::General: return "general";
        case ErrorKind::RecordFile: return "record file";
        case ErrorKind::BusinessTax: return "business tax";
    }
    return "general";
}

// Appends one line to the module log in the data folder. A log that cannot be opened is skipped: reporting
// must never fail the caller.
void WriteLogLine(const ErrorReport& r) {
    const std::string path = GetDataFolder() + "/ctax.log";
    std::FILE* f = std::fopen(path.c_str(), "a");
    if (f == nullptr) return;
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &tm);
    std::fprintf(f, "%s error (%s) %d/%d: %s [%s:%d]\n", stamp, KindName(r.kind), r.code, r.sub_code,
                 r.message.c_str(), r.source_file.c_str(), r.line);
    std::fclose(f);
}

}  // namespace

void ReportError(const ErrorReport& report) {
    ErrorBoxHook hook;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        g_reports.push_back(report);
        WriteLogLine(report);
        hook = g_hook;
    }
    // The hook runs outside the lock: it may show a box that itself reports.
    if (hook) hook(report);
}

std::vector<ErrorReport> Errors() {
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_reports;
}

void ClearErrors() {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_reports.clear();
}

void SetErrorBoxHook(ErrorBoxHook hook) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_hook = std::move(hook);
}

}  // namespace kq

void _exgen_error(int code, const char* message, int /*reserved*/, const char* source_file, int line) {
    kq::ErrorReport r;
    r.kind = kq::ErrorKind::General;
    r.code = code;
    r.message = message != nullptr ? message : "";
    r.source_file = source_file != nullptr ? source_file : "";
    r.line = line;
    kq::ReportError(r);
}
