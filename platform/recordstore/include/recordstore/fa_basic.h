// File objects: a record file opened by an object that owns its control block (FA_BASIC), and a typed template over
// it (XFA_TPLATE) that knows its record type, key type and tagged part.
//
// Hooks: after every successful read (not key-only) the object calls its read hook, and before every insert or
// update its write hook; a hook that answers non-zero stops a write (the write then answers that value). A derived
// class overrides on_read / on_write and, as a rule, calls the base's version after its own work, which runs the
// callbacks given to the constructor, when there are any.
#pragma once

#include <cstdint>

#include "recordstore/btrieve.h"
#include "recordstore/fac.h"
#include "recordstore/tld.h"

class FA_BASIC;

// Callback of a file object: (object, operation, context) -> 0 to go on.
using FA_CALLBACK = int (*)(FA_BASIC& file, int operation, void* context);

class FA_BASIC {
public:
    // Opens `file_name` in `folder` (record and key length as the file's; the owner name of the record files; open
    // mode 0 or -2 read-only). A file that cannot be opened leaves the object closed: every operation then answers
    // kBsFileNotOpen, so the object behaves as an empty file.
    FA_BASIC(const char* folder, const char* file_name, int record_length, int key_length, const char* owner,
             FA_CALLBACK read_callback = nullptr, FA_CALLBACK write_callback = nullptr, void* context = nullptr,
             int open_mode = kBtModeNormal);
    virtual ~FA_BASIC();

    FA_BASIC(const FA_BASIC&) = delete;
    FA_BASIC& operator=(const FA_BASIC&) = delete;

    bool fa_is_open() const { return fcb_ != nullptr; }
    int fa_open_status() const { return open_status_; }

    // Runs a get (kBtGetEqual .. kBtGetLast, or key-only with kBtKeyOnly added) on key `key_number`.
    int fa_get(int operation, int key_number = 0, int report = 0);
    int fa_geteq(int key_number = 0, int report = 0) { return fa_get(kBtGetEqual, key_number, report); }
    int fa_insert(int report = 1);
    int fa_update(int report = 1);
    int fa_delete(int report = 1);

    char* buff_pointer() const;  // the record buffer
    char* key_pointer() const;   // the key buffer
    int record_length() const;
    int key_length() const;

    // Bytes the next insert or update stores (the whole record unless set lower; reset after each write).
    void set_OP_rec_len(int length);
    // Bytes the last successful read filled.
    int get_rec_len_read() const { return rec_len_read_; }
    // The underlying control block (null when the file is not open).
    KQ_FCB* fa_LCD_FCB() const { return fcb_; }

protected:
    // Called after a successful read; runs the read callback.
    virtual int on_read();
    // Called before an insert (kBtInsert) or update (kBtUpdate); runs the write callback.
    virtual int on_write(int operation);

private:
    int write(int operation, int report);

    KQ_FCB* fcb_ = nullptr;
    int open_status_ = 0;
    int op_rec_len_ = 0;
    int rec_len_read_ = 0;
    int last_get_ = kBtGetEqual;
    FA_CALLBACK read_callback_ = nullptr;
    FA_CALLBACK write_callback_ = nullptr;
    void* context_ = nullptr;
};

// The file specification of a typed template: where its file is and how its tagged part is laid out. The rows of
// `fields` hold, in `var`, the offset of each field's member within the tagged-data type (the TLD of the template).
struct XFA_FILESPEC {
    const char* file_name = nullptr;
    std::uint16_t record_length = 0;
    std::uint16_t key_length = 0;
    std::uint16_t data_offset = 0;  // where the tagged part starts in the record
    const FAC_ROW* fields = nullptr;
};

// The file layout of a record type. Declared here, defined (specialised) by whoever defines REC.
template <class REC>
const XFA_FILESPEC& xfa_get_filespec();

// Typed template: REC is the record type, KEYBUF the key buffer type, TLD the unpacked tagged-data type.
template <class REC, class KEYBUF, class TLD>
class XFA_TPLATE : public FA_BASIC {
public:
    // file_name null: the layout's file name. owner: the owner name of the record files.
    XFA_TPLATE(const char* folder, const char* file_name, const char* owner, FA_CALLBACK read_callback = nullptr,
               FA_CALLBACK write_callback = nullptr, void* context = nullptr, int open_mode = kBtModeNormal)
        : FA_BASIC(folder, file_name != nullptr ? file_name : xfa_get_filespec<REC>().file_name,
                   xfa_get_filespec<REC>().record_length, xfa_get_filespec<REC>().key_length, owner, read_callback,
                   write_callback, context, open_mode) {}

    static const XFA_FILESPEC& filespec() { return xfa_get_filespec<REC>(); }

    REC* rec() const { return reinterpret_cast<REC*>(buff_pointer()); }
    KEYBUF* key() const { return reinterpret_cast<KEYBUF*>(key_pointer()); }

    // Unpacks the tagged part of the record in the buffer into `tld`. 0, or the status of a damaged record.
    int xfa_unpack(TLD* tld) const {
        const XFA_FILESPEC& s = filespec();
        return TLDGetFacNoTCB(buff_pointer(), record_length(), s.data_offset, s.fields, tld);
    }
    // Packs `tld` into the tagged part of the record for an insert (kBtInsert: built afresh) or an update (kBtUpdate:
    // merged into the record read). Returns the used length (see fac.h); the whole record buffer is still written.
    int xfa_pack(const TLD* tld, int operation) const {
        const XFA_FILESPEC& s = filespec();
        const int used = operation == kBtUpdate
                             ? TLDUpdateFacNoTCB(buff_pointer(), record_length(), s.data_offset, s.fields, tld)
                             : TLDInsertFacNoTCB(buff_pointer(), record_length(), s.data_offset, s.fields, tld);
        return used;
    }
};
