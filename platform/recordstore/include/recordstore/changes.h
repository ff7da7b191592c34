#pragma once
// What lets a value worked out from record files be kept: a count of the changes this process made to them, the
// epoch of the values read once a load, and counts of the record operations made.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "helpers/kqini.h"  // kq::IniWriteGeneration, the INI files' count of changes

namespace recordstore {

// A number that grows with every change this process makes to a record file: each insert, update and delete that
// succeeds (inside a batch as well), each file created or replaced, each write batch ended (committed or rolled
// back), and each cached file found replaced on disk. Figures worked out from record files while it stays the same
// were worked out from the same records, as far as this process's own writes go.
std::uint64_t WriteGeneration();

// A number that grows with every change this process makes to a record file of this name (any case, in any
// folder): a record inserted, updated or deleted, and every change WriteGeneration counts that is not a record's
// (a file created or replaced, a write batch ended, a cached file found replaced), whichever file it was. A figure
// worked out from the files of a few names stays right while their generations stay the same, however much other
// files are written meanwhile.
std::uint64_t FileWriteGeneration(std::string_view file_name);

// Values read once and kept for the rest of a load (a client's name, asset collections, the practice link setting)
// are kept only while a load is open: from BeginValuesReadOnce (a client's load) to ForgetValuesReadOnce (the end
// of the module's session, the suite's stop messages, files released by CloseIdleFiles or CloseAllFiles). A value
// kept under another epoch is read again; the epoch changes with each of these calls and when the data folder
// changes. ValuesReadOnceEpoch answers 0 while no load is open: nothing is kept then, as another program may change
// the files between two reads.
void BeginValuesReadOnce();
void ForgetValuesReadOnce();
std::uint64_t ValuesReadOnceEpoch();

// While one lives, the gets this process makes are not kept to answer the same get asked again in the same read:
// for a walk over every client of the folder, which asks each get once. Kept, they would only fill and empty the
// store's memory of rows over and over, at a cost that grows with the folder.
class GetsAskedOnce {
public:
    GetsAskedOnce();
    ~GetsAskedOnce();
    GetsAskedOnce(const GetsAskedOnce&) = delete;
    GetsAskedOnce& operator=(const GetsAskedOnce&) = delete;
};

// The names of the files in `folder` as they are on disk (no "." or ".."), in no set order; none when it cannot be
// read. Within a phase of the folder's use (kq::BeginFolderPhase) the folder is read once, the listing the store's
// own look-ups use (a file this process creates has it read again); outside one, now.
std::vector<std::string> FolderFileNames(const std::string& folder);
// How many times this process has read a folder for its names: a file looked for in any case (see _btopen), or a
// listing read for FolderFileNames.
std::uint64_t FolderReads();

// The record operations of the process so far.
struct OperationCounters {
    std::uint64_t gets = 0;           // gets by key (equal, greater, first, ...)
    std::uint64_t steps = 0;          // get next and get previous
    std::uint64_t writes = 0;         // inserts, updates and deletes
    std::uint64_t bytes_written = 0;  // record bytes inserted and updated (updates that changed nothing left out)
    std::uint64_t files_written = 0;  // connections written at least once (updates that changed nothing left out)
    std::uint64_t unchanged_writes = 0;  // of the writes, updates that found the record as they would store it
};
OperationCounters Operations();

}  // namespace recordstore
