/*
 * Builds the folder names of an electronic return, moves its finished files there, copies and
 * deletes attachments, and judges time stamps and reasons for missing iXBRL. ReturnFolderPath
 * gives the final folder; both staging paths are derived from that string, and
 * MoveStagedReturnIntoPlace takes the staged message folder to it once the files are written. The
 * functions share no state beyond the disk. Their filesystem calls take an error_code, so disk
 * errors come back as results, and callers must look at those results before going on.
 */
#include "outputs/efiling/AttachmentFiles.h"

#include <cerrno>
#include <ctime>
#include <filesystem>
#include <system_error>
#include <vector>

#include "base/filemanagement.h"
#include "base/folderaccess.h"
#include "base/shown.h"
#include "base/teststeps.h"
#include "sharedtypes/dates.h"

namespace fs = std::filesystem;

// With an empty data folder, client 12 and end day 40000 this gives "./Internet/CT12_40000/". The
// closing slash matters, because MoveStagedReturnIntoPlace relies on it.
std::string ReturnFolderPath(const std::string& dataFolder, std::uint32_t clientNo, long ctapEnd) {
    return (fs::path(dataFolder.empty() ? "." : dataFolder) / "Internet" /
            ("CT" + std::to_string(clientNo) + "_" + std::to_string(ctapEnd)))
               .string() +
           "/";
}

std::string ReturnStagingFolderOf(const std::string& returnFolder) {
    // Trailing slashes go first, so that ".partial" joins the folder's name: "x/CT12_40000/"
    // becomes "x/CT12_40000.partial/", a sibling of the final folder.
    std::string folder = returnFolder;
    while (!folder.empty() && folder.back() == '/') folder.pop_back();
    return folder + ".partial/";
}

std::string ReturnStagingMessageFolderOf(const std::string& returnFolder) {
    const fs::path folder = fs::path(returnFolder).lexically_normal();
    // A path ending in a slash has no filename, so the name is then taken from its parent:
    // "x/CT12_40000/" gives "x/CT12_40000.partial/CT12_40000/".
    const fs::path name = folder.has_filename() ? folder.filename() : folder.parent_path().filename();
    return (fs::path(ReturnStagingFolderOf(returnFolder)) / name).string() + "/";
}

bool MoveStagedReturnIntoPlace(const std::string& stagedFolder, const std::string& returnFolder,
                               const std::string& last, std::string* reason) {
    // On a path ending in a slash parent_path drops just the slash. Without that slash it would
    // drop the folder itself, so both arguments must end in one.
    const fs::path from = fs::path(stagedFolder).lexically_normal().parent_path();
    const fs::path to = fs::path(returnFolder).lexically_normal().parent_path();
    std::error_code ec;
    // The link itself is looked at, so even a dangling link counts as present and leads to the
    // file-by-file branch instead of the whole-folder rename.
    if (!fs::exists(fs::symlink_status(to, ec))) {
        kq::TestWriteStep();
        fs::rename(from, to, ec);
        if (!ec) return true;
        *reason = "cannot move " + from.string() + " to " + to.string() + ": " + ec.message();
        return false;
    }
    std::vector<fs::path> files;
    for (fs::directory_iterator it(from, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file(ec) && it->path().filename() != last) files.push_back(it->path());
    // Added without looking whether it exists: a staged folder lacking this file fails at its
    // move, after the others have gone across.
    if (!ec) files.push_back(from / last);
    for (const fs::path& f : files) {
        if (ec) break;
        // Never over a link planted in the return's folder: it is named, and left as it is.
        if (!kq::RenameInDataFolder(f.string(), (to / f.filename()).string())) {
            // Saved at once, since building the message below may change errno.
            const int err = errno;
            ec = std::error_code(err, std::generic_category());
            *reason = "cannot move " + f.string() + " into " + to.string() + ": " +
                      kq::WriteFailure((to / f.filename()).string(), err);
        }
    }
    if (ec) {
        // A reason already set by a failed move is kept; an empty one means the listing failed.
        // The caller therefore passes in an empty string.
        if (reason->empty()) *reason = "cannot read " + from.string() + ": " + ec.message();
        return false;
    }
    fs::remove(from, ec);  // emptied: a folder that could not be removed is cleared by the next generation
    return true;
}

AttachmentCopy CopyFileIntoFolder(const std::string& source, const std::string& folder, std::string* target) {
    if (target != nullptr) target->clear();
    std::error_code ec;
    if (source.empty() || !fs::is_regular_file(source, ec)) return AttachmentCopy::Missing;
    if (folder.empty()) return AttachmentCopy::Refused;
    const fs::path home = fs::canonical(folder, ec);
    if (ec || !fs::is_directory(home, ec)) return AttachmentCopy::Refused;
    // Resolved before anything is deleted. When the source is a link inside the folder to a file
    // elsewhere, the link is removed below and the real file is still copied, under the link's
    // name.
    const fs::path from = fs::canonical(source, ec);
    if (ec) return AttachmentCopy::Missing;
    if (from.parent_path() == home) return AttachmentCopy::AlreadyThere;
    const std::string name = fs::path(source).filename().string();
    if (!IsPlainFileName(name)) return AttachmentCopy::Refused;
    const fs::path to = home / name;
    if (to.parent_path() != home) return AttachmentCopy::Refused;
    const fs::file_status there = fs::symlink_status(to, ec);
    if (fs::exists(there)) {
        if (!fs::is_regular_file(there) && !fs::is_symlink(there)) return AttachmentCopy::Refused;
        // From here on the old target is gone, so a failed copy leaves no file under that name.
        if (!fs::remove(to, ec) || ec) return AttachmentCopy::Failed;  // the link itself, never what it names
    }
    if (!CFileManagement::ForceCopyFile(from.c_str(), to.c_str())) return AttachmentCopy::Failed;
    if (target != nullptr) *target = to.string();
    return AttachmentCopy::Copied;
}

int DeleteMatchingFiles(const std::string& folder, const std::string& pattern) {
    if (folder.empty() || pattern.empty()) return 0;
    std::error_code ec;
    const fs::path home = fs::canonical(folder, ec);
    if (ec || !fs::is_directory(home, ec)) return 0;
    int deleted = 0;
    for (fs::directory_iterator it(home, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::file_status status = it->symlink_status(ec);
        if (ec || !fs::is_regular_file(status)) continue;
        const std::string name = it->path().filename().string();
        if (!kq::MatchFileName(name, pattern)) continue;
        // Kept apart from the loop's own error code, so that one file that can't be deleted
        // doesn't end the loop.
        std::error_code removed;
        if (fs::remove(it->path(), removed) && !removed) ++deleted;
    }
    return deleted;
}

int ComparePMCOTimestamps(const PMCO_TIMESTAMP& a, const PMCO_TIMESTAMP& b) {
    if (a.day != b.day) return a.day < b.day ? -1 : 1;
    if (a.half_seconds != b.half_seconds) return a.half_seconds < b.half_seconds ? -1 : 1;
    return 0;
}

PMCO_TIMESTAMP PMCOTimestampOfTime(std::int64_t seconds) {
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm local{};
    localtime_r(&t, &local);
    PMCO_TIMESTAMP stamp{};
    stamp.day = static_cast<std::uint32_t>(civil::DayNumber(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday));
    // Counted in steps of two seconds so that a day fits 16 bits: 23:59:59 is 86399 seconds,
    // stored as 43199. Times in one step compare equal: 10:00:00 and 10:00:01 both give 18000.
    stamp.half_seconds = static_cast<std::uint16_t>((local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec) / 2);
    return stamp;
}

int ComparePMCOTimestampWithTime(const PMCO_TIMESTAMP& stamp, std::int64_t seconds) {
    return ComparePMCOTimestamps(stamp, PMCOTimestampOfTime(seconds));
}

NoIXBRLReasons NoIXBRLReasonsOf(const CT600Summary& s) {
    NoIXBRLReasons r;
    const bool accountsText = s.no_accounts_reason_text[0] != '\0';
    const bool computationText = s.no_computation_reason_text[0] != '\0';
    const bool noAccounts = s.accounts_for_return_period == 0 && s.accounts_for_different_period == 0;
    const bool noComputation = s.computation_for_return_period == 0 && s.computation_for_different_period == 0;
    // A PDF copy outweighs the code and the ticked periods, but not a missing text: code 3 with a
    // text and a PDF applies, code 3 with a text alone does not.
    r.accounts = accountsText && (((s.no_accounts_reason == 0 || s.no_accounts_reason == 6) && noAccounts) ||
                                  s.accounts_in_pdf != 0);
    r.computation =
        computationText && (s.no_computation_reason == 0 || s.no_computation_reason == 6) && noComputation;
    return r;
}

std::string NoIXBRLReasonsSuffix(const NoIXBRLReasons& reasons) {
    if (reasons.accounts && reasons.computation) return "-NoiXBRLAcctandCompReason.pdf";
    if (reasons.accounts) return "-NoiXBRLAccountsReason.pdf";
    if (reasons.computation) return "-NoiXBRLComputationReason.pdf";
    return "";
}

bool IsPlainFileName(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return false;
    // The backslash is refused too, although on this platform it is an ordinary character that
    // filename() leaves in the name.
    if (name.find('/') != std::string::npos || name.find('\\') != std::string::npos) return false;
    return kq::FindControlCharacter(name) == std::string::npos;
}
