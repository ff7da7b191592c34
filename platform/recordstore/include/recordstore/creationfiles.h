#pragma once
// What a process killed while it made a record file leaves behind.

#include <string>
#include <vector>

namespace recordstore {

// A new record file is made under a temporary name (".NAME.PID.N.tmp") and published whole; a process killed while
// it made one leaves that file (and SQLite's files beside it) behind. Removes those of `folder` whose process is no
// longer running and answers their names, sorted; a file another running process is making is left alone.
std::vector<std::string> RemoveLeftCreationFiles(const std::string& folder);

// A record file whose SQLite log ("-wal") or shared-memory index ("-shm") could not be given room (a full disk), or
// whose last connection was in a process killed before it closed it, keeps them beside it (the log empty) until a
// process opens and closes the file. For each record file of `folder` (its names as FolderFileNames reads them) that
// has only such files beside it and that this process does not have open, the file is opened and closed as any
// reader would (SQLite then removes them when no other process has the file open); answers the names of the files
// removed. Where the room is still lacking they stay, for the next command.
std::vector<std::string> RemoveEmptyLogsLeftBeside(const std::string& folder);

// A record file whose log holds what was committed but could not be put into the file as its last connection closed
// (a full disk) keeps the log, and the figures in it, beside the file until a process opens and closes the file. For
// each record file of `folder` with a log that is not empty, the file is opened and closed as a writer would (SQLite
// then puts the log into the file and removes it, unless another process has the file open); answers the names of
// the logs put in. Where the room is still lacking they stay, whole, for the next command.
std::vector<std::string> PutInLogsLeftBeside(const std::string& folder);

}  // namespace recordstore
