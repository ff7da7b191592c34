// Writes of the record store whose durability the caller answers for.
#pragma once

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

}  // namespace recordstore
