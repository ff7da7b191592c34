// The data folder of the practice: record files, posting files, KQ.INI, the settings file and the logs.
#pragma once

#include <cstdint>
#include <string>

namespace kq {
// Sets the folder every library works in. An empty name means the current folder.
void SetDataFolder(const std::string& folder);
std::string GetDataFolder();

// A phase of the data folder's use. From BeginFolderPhase to the next, the program holds the folder (its lock) so
// that no other process creates, replaces or deletes its files meanwhile, nor writes them other than through the
// record store's own locking: what a library learnt by looking at a file on disk (that it is there, its time and
// size) holds until the phase ends, and the file need not be looked at again. A process begins a phase for each
// command on the folder (each client of a practice-wide run); EndFolderPhases (the folder let go) goes back to
// looking every time. FolderPhase answers the phase, 0 outside phases.
void BeginFolderPhase();
void EndFolderPhases();
std::uint64_t FolderPhase();
// The first of the phases begun one after another up to the current one, with the folder held all along (no
// EndFolderPhases and no other folder between them); 0 outside phases. That a file is there and which file it is
// holds over all of them: no other process creates, replaces or deletes the folder's files while it is held. What
// other commands may change while holding the folder too (the settings, a file's records through the record store)
// is looked at again each phase.
std::uint64_t FolderHeldSince();

// Who may read the files and folders the program makes: their owner alone (folders 700, files 600), or their owner
// and group (folders 770, files as the group's as their maker asks) when the practice shares its data folder with a
// group. The program starts owner-only; the
// host shares once it has read the data folder's KQ.INI ([PRACTICE] SHAREWITHGROUP=1).
void ShareNewFilesWithGroup(bool shared);
bool NewFilesSharedWithGroup();
// A file made by copying keeps its source's mode: this gives it the mode of a file the program makes. False when the
// mode could not be set.
[[nodiscard]] bool GiveNewFileMode(const std::string& path);
}  // namespace kq
