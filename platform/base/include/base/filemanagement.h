// File helpers of the base library: existence, forced copy and delete, modification time, atomic replacement and
// a simple file search.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CFileManagement {
public:
    // True when path names an existing regular file.
    static bool FileExist(const char* path);
    // Copies source over destination, replacing it even when it is read-only. True on success; on failure the
    // destination is unchanged (the copy goes through a temporary file and a rename).
    static bool ForceCopyFile(const char* source, const char* destination);
    // Deletes path, also when it is read-only. True when the file is gone afterwards (also when it never existed).
    static bool ForceDeleteFile(const char* path);
    // Last modification time in seconds since 1 January 1970 UTC; 0 when the file does not exist.
    static std::int64_t GetModificationTimestamp(const char* path);
};

namespace kq {

// Writes content to path through a temporary file in the same folder, flushed to disk and renamed over the
// target, so that readers see either the old or the new file whole. False (target untouched) on failure.
bool ReplaceFileAtomically(const std::string& path, const std::string& content);

// As ReplaceFileAtomically and CFileManagement::ForceCopyFile, without waiting for the disk: for a batch of files
// that the caller syncs at once (SyncFileSystemOf) before anything names them.
bool ReplaceFileUnsynced(const std::string& path, const std::string& content);
bool CopyFileUnsynced(const std::string& source, const std::string& destination);

// Waits until everything written to the file system that holds `path` (files, their folders' entries) is on the
// disk: one call for a batch of files, in place of a sync of each. False when the system reports a failure.
bool SyncFileSystemOf(const std::string& path);

// Names of the regular files in folder whose names match pattern ('*' any run of characters, '?' one character;
// letters match without regard to ASCII case, as the suite's file names do), sorted by name. Empty when the folder
// is missing.
std::vector<std::string> FindFiles(const std::string& folder, const std::string& pattern);

// True when name matches pattern as FindFiles matches them.
bool MatchFileName(const std::string& name, const std::string& pattern);

}  // namespace kq
