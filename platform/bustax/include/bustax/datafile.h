// A library's own record file in the data folder (GetDBPath), opened and created under the owner name.
//
// Failures of an open are only reported when asked for (a library that keeps its own file normally treats a file it
// cannot open as one that holds nothing yet); failures of a create are reported unless asked not to. A data folder
// that does not exist is reported along with the failure, and not otherwise.
#pragma once

#include <initializer_list>

#include "recordstore/btrieve.h"

namespace bustax {

// The layout of a file of `record_length`-byte records under one key made of `segments` in order (no duplicates).
FileSpec OneKeyFileSpec(int record_length, std::initializer_list<KeySegment> segments);

// Opens `name` in the data folder, read-only or for writing. Null when it cannot be opened.
KQ_FCB* OpenDataFile(const char* name, int record_length, int key_length, bool write, const char* source,
                     int report = 0, int line = __builtin_LINE());

// Creates `name` in the data folder with the layout `spec`, replacing a file of that name when `replace`. The record
// store's status (kBsFileAlreadyExists when the file is there and replace is false).
int CreateDataFile(const char* name, const FileSpec& spec, bool replace, const char* source, int report = 1,
                   int line = __builtin_LINE());

// Opens `name` for writing; when there is no such file, creates it with `spec` (reported when that fails) and opens it
// again. A file that is there and cannot be opened is reported with the open's cause. Null when there is still no
// open file.
KQ_FCB* OpenOrCreateDataFile(const char* name, const FileSpec& spec, int key_length, const char* source,
                             int line = __builtin_LINE());

}  // namespace bustax
