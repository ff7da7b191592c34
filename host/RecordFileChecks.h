// The checks of the data folder's files that every command makes as it opens the folder: each file `ctax init`
// creates is there, readable and whole, and the record files a command uses are checked before it uses them. A
// failure of the storage is named for what it is.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace host {

// FNV-1a over a file's bytes, with its size: what the list of installed files keeps of each file, so that a damaged
// or replaced file is found (it guards against accidents, not against someone who means to deceive). False with the
// system's error number in *err when the file cannot be read.
bool Checksum(const std::filesystem::path& path, std::uint64_t* sum, std::uintmax_t* size, int* err);

// Checks that every file `ctax init` creates is there, readable and whole (record files pass SQLite's quick check
// and the record store opens them; KQ.INI holds the posting folder's setting; the installed files match their list;
// every chart has its three files). False with "PATH: what is wrong" for the first that is not: a failure of the
// system (no space, a permission) named as such, "damaged" only for a content proven wrong.
// A record file or installed file that looks on disk as it did when a check last found it whole (the same file, size
// and times, and the same SQLite log beside it; kept in the folder's ".ctax-checked") costs a `stat` and is not read.
[[nodiscard]] bool CheckRequiredFiles(const std::string& folder, std::string* error);

// Checks record files (full paths) as CheckRequiredFiles does, in the folder CheckRequiredFiles last checked.
[[nodiscard]] bool CheckRecordFiles(const std::vector<std::string>& paths, std::string* error);

// The check of record files shared between the process that holds the folder and the process that opens them for
// use (a worker of `ctax mine`), so that a file is opened once, not once to be checked and again to be used.
// RecordFilesToCheck looks at the files here (in the folder CheckRequiredFiles last checked) and answers those that
// do not look as when a check last found them whole, keeping how each looked; each of those is checked whole with
// CheckRecordFileNow by the process about to use it, just before it does (the check's connection is the one it then
// uses), and NoteRecordFileChecked here records what that came to: a file found whole is taken as it looked before
// its check, one found wrong is not taken as checked by the next command either.
std::vector<std::string> RecordFilesToCheck(const std::vector<std::string>& paths);
// False with "PATH: what is wrong" (as CheckRecordFiles names it) when the record file is not whole.
[[nodiscard]] bool CheckRecordFileNow(const std::string& path, std::string* error);
void NoteRecordFileChecked(const std::string& path, bool whole);

// At the end of a command that holds the folder: the files it found whole and then wrote itself are recorded as
// they look now, so that the next command need not check them whole again.
void NoteFilesWrittenByThisCommand();

// A failure of the storage the record store met (recordstore::FirstStorageFailure) as a command says it: the file,
// what failed and the system's reason, then what it means ("the disk is full: free some space, ..."); empty when
// there was none.
std::string StorageFailureText();
// A command's refusal with that failure's cause and what it means added (unchanged when there was none).
std::string WithStorageCause(const std::string& message);

}  // namespace host
