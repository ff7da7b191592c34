#pragma once
// What a process killed while it made a record file leaves behind.

#include <string>
#include <vector>

namespace recordstore {

// A new record file is made under a temporary name (".NAME.PID.N.tmp") and published whole; a process killed while
// it made one leaves that file (and SQLite's files beside it) behind. Removes those of `folder` whose process is no
// longer running and answers their names, sorted; a file another running process is making is left alone.
std::vector<std::string> RemoveLeftCreationFiles(const std::string& folder);

}  // namespace recordstore
