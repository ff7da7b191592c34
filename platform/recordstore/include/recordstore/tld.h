// Typed tables and tagged records: record files opened through a descriptor (TLD_DESC) and read and written through
// a field table in one call, and the tagged-field calls used by the file objects (fa_basic.h).
// The data area is encoded as fac.h describes.
#pragma once

#include <cstdint>

#include "recordstore/fac.h"

// Opens the descriptor's file in `folder` with its record and key lengths and owner. On success *handle is a new
// transfer control block whose key() and rec() are the file's buffers; on failure it is null. Returns the open
// status (reported through the record store).
int _tldopen(KQ_TCB** handle, const TLD_DESC* desc, const char* folder);

// Runs one record operation on the open handle with a field table:
//   gets (5 to 13): on success the record is unpacked into the table's variables (key-only gets, 55 and up, fill the
//     key buffer only);
//   insert (2): the data area is built from the table (the caller puts the key into the record buffer), then
//     inserted;
//   update (3): the table's fields are merged into the current record, which is then updated;
//   delete (4) and any other operation: run as they are.
// Returns the operation's status; when the fields do not fit, kBsDataBufferLength and nothing is written.
int _tld(int operation, KQ_TCB* handle, const FAC_ROW* table, int reserved, const char* source_file, int line,
         int report);

// Closes the file and frees the handle; *handle becomes null. A null handle is a no-op returning 0.
int _tldclose(KQ_TCB** handle, const char* source_file, int line, int report);

// One item of a tagged record, as find_tld gives it: its stored length and where its bytes are in the record buffer.
struct TLD_ITEM {
    std::int16_t length = 0;
    char* data = nullptr;
};

// Looks field `item` up in the data area (starting at key_length) of the record in the buffer. Non-zero when the
// record holds it; *out then gives its bytes in place. 0 when it is absent (out cleared).
int find_tld(std::uint32_t item, KQ_FCB* fcb, int key_length, TLD_ITEM* out);

// Tagged-field calls without a control block: the record is a buffer of rec_len bytes whose data area starts at
// data_offset. When base is given, each row's `var` is an offset from base (the field table of a file specification
// describes the members of a record type); otherwise it is the variable's address.
// TLDGetFacNoTCB: 0, or the status when the area is damaged (the variables are then cleared).
// TLDInsertFacNoTCB / TLDUpdateFacNoTCB: the record's used length (data_offset plus the entries), see fac.h.
int TLDGetFacNoTCB(const void* rec, int rec_len, int data_offset, const FAC_ROW* table, void* base);
int TLDInsertFacNoTCB(void* rec, int rec_len, int data_offset, const FAC_ROW* table, const void* base);
int TLDUpdateFacNoTCB(void* rec, int rec_len, int data_offset, const FAC_ROW* table, const void* base);
