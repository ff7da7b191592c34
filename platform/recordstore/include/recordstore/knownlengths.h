#pragma once
// The record length and the longest key of a record file whose layout the store knows.

namespace recordstore {

// Both 0 when the file is unknown.
void KnownFileLengths(const char* name, int* record, int* key);

}  // namespace recordstore
