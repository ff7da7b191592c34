#pragma once
// The record length and the longest key of a record file whose layout the store knows, and its opening with them.

struct KQ_FCB;

namespace recordstore {

// Both 0 when the file is unknown.
void KnownFileLengths(const char* name, int* record, int* key);
int KnownRecordLength(const char* name);
int KnownKeyLength(const char* name);

// Opens the known file `name` of `folder` with its own lengths; the status of the open, as _btopen answers it.
int OpenKnownFile(KQ_FCB** fcb, const char* folder, const char* name, const char* owner, int mode, const char* source,
                  int line, int report);

}  // namespace recordstore
