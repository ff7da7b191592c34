// Writes of the record store whose durability the caller answers for.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace recordstore {

// Writes whose durability the caller answers for: an import that keeps a copy of the folder to put back on failure
// and syncs the files it changed when it commits. From BeginCallerSyncedWrites to EndCallerSyncedWrites the store
// syncs nothing itself: connections write, commit and copy their logs into their files without syncing (SQLite's
// synchronous = OFF), and a new record file is created under its own name (no temporary file published by a link,
// no sync of its own) and kept open for the writes that follow. The caller closes every file (CloseAllFiles) and
// syncs what changed before it counts the writes as made; a file it made that is left half written is its to
// remove. EndCallerSyncedWrites puts the connections still open back to syncing their commits as usual. The caller
// holds the folder alone meanwhile: no other process creates files in it, so a folder's names are read once for
// the files looked for under another case, and the files made join them.
void BeginCallerSyncedWrites();
void EndCallerSyncedWrites();
bool CallerSyncedWrites();

// Logs held beside their files: from HoldLogs to ReleaseLogs, what this process (and the processes it starts) writes
// to the record files named stays in each file's write-ahead log. No connection copies a held log into its file,
// neither as the log grows nor when the file closes, so the file itself stays byte for byte as it was: with every
// connection closed, deleting the log (and its shared-memory index) takes back everything written to the file
// meanwhile. A caller that keeps a file so needs no copy of it, however large. HoldEveryLog holds the log of every
// file (for closing the files of a folder about to be put back). Files are named by path and known by their identity
// on disk: a file replaced meanwhile is another file.
void HoldLogs(const std::vector<std::string>& paths);
void HoldEveryLog();
void ReleaseLogs();

// Copies the logs of the record files named (those that have one) into their files without syncing them, runs
// `sync` (which puts the files on the disk), and only then removes the logs. False with the reason when a log could
// not be copied or the sync failed: every log is then left where it was, whole, for the next connection to copy in.
// Every connection of this process to those files is closed before.
// Copies the log of every record file this process has open into its file without syncing it, runs `sync`, and
// then closes every file, which removes the logs. False with the reason when a log could not be copied or the sync
// failed: every file then closes leaving its log, whole, for the next connection to it to copy in.
[[nodiscard]] bool CopyLogsInAndClose(const std::function<bool()>& sync, std::string* reason);

[[nodiscard]] bool CopyLogsIn(const std::vector<std::string>& paths, const std::function<bool()>& sync,
                              std::string* reason);

}  // namespace recordstore
