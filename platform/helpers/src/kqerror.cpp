// Error reporting: the process-wide list, the module log and the box hook.
#include "helpers/kqerror.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>
#include <utility>

#include "base/datafolder.h"
#include "base/folderaccess.h"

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

// Appends one line to the module log in the data folder. Reporting never fails the caller: an error the log cannot
// take (a full disk, a read-only folder) is written to standard error instead, with why the log did not take it, and
// a log this left empty is not kept.
void WriteLogLine(const ErrorReport& r) {
    const std::string path = GetDataFolder() + "/ctax.log";
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &tm);
    char head[160];
    std::snprintf(head, sizeof head, "%s error (%s) %d/%d: ", stamp, KindName(r.kind), r.code, r.sub_code);
    const std::string line = head + r.message + " [" + r.source_file + ":" + std::to_string(r.line) + "]\n";
    struct stat before;
    const bool existed = ::stat(path.c_str(), &before) == 0;
    int err = 0;
    std::FILE* f = OpenLogToAppend(path);
    if (f == nullptr) {
        err = errno;
    } else {
        if (std::fwrite(line.data(), 1, line.size(), f) != line.size() || std::fflush(f) != 0) err = errno != 0 ? errno : EIO;
        if (std::fclose(f) != 0 && err == 0) err = errno != 0 ? errno : EIO;
        struct stat after;
        if (err != 0 && !existed && ::stat(path.c_str(), &after) == 0 && after.st_size == 0) ::unlink(path.c_str());
    }
    // (Without a data folder there is no log to speak of.)
    if (err == 0 || GetDataFolder().empty()) return;
    if (err == ELOOP) {
        // The link was named as the log was opened.
        std::fprintf(stderr, "ctax: the log would have said: %s", line.c_str());
        std::fflush(stderr);
        return;
    }
    std::fprintf(stderr, "%s could not be written (%s); it would have said: %s", path.c_str(), std::strerror(err),
                 line.c_str());
    std::fflush(stderr);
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
