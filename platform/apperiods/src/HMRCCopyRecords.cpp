/*
 * Looks up records in a text file that is read afresh from the top on each query. FindLine picks
 * the lines of one kind and hands their remaining fields to a lambda, which parses and matches
 * them; the first match wins. A lookup answers false both for no record and for a file that cannot
 * be opened, so ap_HMRC_copy_records_readable exists to tell these apart.
 */
#include "apperiods/HMRCCopyRecords.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "base/datafolder.h"

namespace {

// Calls `each` with the fields of every line of the kind until it answers true; true when one did.
template <typename Each>
bool FindLine(const char* kind, Each each) {
    std::ifstream in(std::filesystem::path(kq::GetDataFolder()) / kHMRCCopyRecordsFile);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string first;
        if (!(fields >> first) || first != kind) continue;
        // The kind is already consumed, so the callback starts at the second field. Its false, for
        // a malformed line or another key, moves the search on.
        if (each(fields)) return true;
    }
    return false;
}

}  // namespace

bool ap_business_is_group_parent(std::uint32_t client, std::uint32_t* group) {
    return FindLine("group", [&](std::istringstream& f) {
        std::uint32_t c = 0;
        std::uint32_t g = 0;
        // A group number of 0 counts as no group, and the search continues.
        if (!(f >> c >> g) || c != client || g == 0) return false;
        if (group != nullptr) *group = g;
        return true;
    });
}

bool ap_check_iXBRL_finalised_BAP_status(std::uint32_t business, std::uint32_t periodId, std::uint32_t* flags,
                                         std::uint64_t* finalised) {
    return FindLine("finalised", [&](std::istringstream& f) {
        std::uint32_t b = 0;
        std::uint32_t id = 0;
        std::uint32_t fl = 0;
        std::uint64_t t = 0;
        if (!(f >> b >> id >> fl >> t) || b != business || id != periodId) return false;
        if (flags != nullptr) *flags = fl;
        if (finalised != nullptr) *finalised = t;
        return true;
    });
}

bool ap_check_HMRC_copy_details(std::uint32_t business, long periodEnd, AP_HMRC_COPY_DETAILS* details) {
    return FindLine("copy", [&](std::istringstream& f) {
        std::uint32_t b = 0;
        long end = 0;
        AP_HMRC_COPY_DETAILS d;
        if (!(f >> b >> end >> d.flags >> d.created) || b != business || end != periodEnd) return false;
        // Skips the blanks before the name, then takes the rest of the line, so a creator may
        // contain spaces. With none the string stays empty and the record still matches.
        std::getline(f >> std::ws, d.creator);
        if (details != nullptr) *details = d;
        return true;
    });
}

bool ap_HMRC_copy_records_readable(std::string* why) {
    const std::string path = (std::filesystem::path(kq::GetDataFolder()) / kHMRCCopyRecordsFile).string();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    // errno is saved at once, before a later call can change it.
    int error = fd < 0 ? errno : 0;
    if (fd >= 0) {
        char buffer[4096];
        for (;;) {
            // Opening is not proof enough: a folder opens read-only and fails only when read. The
            // bytes themselves are discarded.
            const ssize_t got = ::read(fd, buffer, sizeof buffer);
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) error = errno;
            if (got <= 0) break;
        }
        ::close(fd);
    }
    // A missing file counts as readable, since it simply holds no records.
    if (error == 0 || error == ENOENT) return true;
    if (why != nullptr) *why = path + ": " + std::strerror(error);
    return false;
}

std::string ap_format_date_time(std::uint64_t seconds) {
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm parts{};
    // Fails when the year does not fit, and the text is then empty. As an example, 90000 seconds
    // gives 02/01/1970 01:00.
    if (gmtime_r(&t, &parts) == nullptr) return {};
    char text[64];
    std::snprintf(text, sizeof text, "%02d/%02d/%04d %02d:%02d", parts.tm_mday, parts.tm_mon + 1, parts.tm_year + 1900,
                  parts.tm_hour, parts.tm_min);
    return text;
}

std::string ap_concat_staff_format(const AP_HMRC_COPY_DETAILS& details) {
    const std::string when = ap_format_date_time(details.created);
    return details.creator.empty() ? when : when + " by " + details.creator;
}
