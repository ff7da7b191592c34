#pragma once
// The deletion of a report's own output file before the report writes it afresh.

#include <string>

enum class ReportFileDeletion {
    Deleted,  // the file was there and is gone
    Absent,   // there was no file of that name
    Refused,  // the name is not a plain file of the folder, or the file could not be deleted (reported)
};

// Deletes the file `name` of `folder`. The name is a plain file name, or a path whose folder is `folder` itself; a
// name with "..", another folder, an empty name, a symbolic link or anything but a regular file is refused and
// left in place.
[[nodiscard]] ReportFileDeletion DeleteReportOutputFile(const std::string& folder, const std::string& name);
