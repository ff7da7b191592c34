// Deleting a report's own output file, only ever a regular file of the report's output folder.
#include "outputs/computation_report/output/ReportOutputFile.h"

#include <filesystem>
#include <system_error>

#include "recordstore/kqerror.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kSource = "ReportOutputFile.cpp";

// Reports the reason and gives Refused in one step. __LINE__ is taken here, so the reported line
// is the same for each refusal and the message text has to tell them apart.
ReportFileDeletion Refuse(const std::string& why) {
    _exgen_error(0, why.c_str(), 0, kSource, __LINE__);
    return ReportFileDeletion::Refused;
}

// Refuses both separators, so that joining the name to the folder cannot lead into another one; an
// empty name would stand for the folder itself.
bool IsPlainName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\\') == std::string::npos;
}

}  // namespace

ReportFileDeletion DeleteReportOutputFile(const std::string& folder, const std::string& name) {
    if (folder.empty()) return Refuse("A report file cannot be deleted without its output folder");
    std::string plain = name;
    const fs::path given(name);
    if (given.is_absolute()) {
        // A full path must name a file of the output folder itself: the two folders compared as they resolve (a
        // folder named through ".." or a link is the folder it leads to).
        std::error_code parentError, baseError;
        // weakly_canonical also resolves a path whose last parts do not exist, so a folder not yet
        // made can still be compared.
        const fs::path parent = fs::weakly_canonical(given.parent_path(), parentError);
        const fs::path base = fs::weakly_canonical(fs::path(folder), baseError);
        auto trimmed = [](const fs::path& p) {
            std::string s = p.string();
            while (s.size() > 1 && s.back() == '/') s.pop_back();
            return s;
        };
        if (parentError || baseError || trimmed(parent) != trimmed(base))
            return Refuse("The report file " + name + " is not in the output folder " + folder + "; it is left in place");
        // With the folder /out, /out/a.pdf becomes a.pdf here; a relative sub/a.pdf skips this
        // block and is refused by IsPlainName.
        plain = given.filename().string();
    }
    if (!IsPlainName(plain)) return Refuse("The report file name " + name + " is not a plain file name; it is left in place");
    const fs::path path = fs::path(folder) / plain;
    std::error_code ec;
    // symlink_status examines the entry itself; status would follow a link, and the test for one
    // below could not catch it.
    const fs::file_status status = fs::symlink_status(path, ec);
    if (ec || status.type() == fs::file_type::not_found) {
        if (ec && ec != std::errc::no_such_file_or_directory)
            return Refuse("The report file " + path.string() + " cannot be examined: " + ec.message());
        return ReportFileDeletion::Absent;
    }
    if (status.type() == fs::file_type::symlink)
        return Refuse("The report file " + path.string() + " is a link; it is left in place");
    if (status.type() != fs::file_type::regular)
        return Refuse("The report file " + path.string() + " is not a regular file; it is left in place");
    // remove gives false without an error when the file has gone since it was examined, which also
    // counts as Refused.
    if (!fs::remove(path, ec) || ec)
        return Refuse("The report file " + path.string() + " could not be deleted: " + ec.message());
    return ReportFileDeletion::Deleted;
}
