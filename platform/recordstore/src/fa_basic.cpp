// File objects (FA_BASIC): a record file owned by an object, with read and write hooks.
#include "recordstore/fa_basic.h"

#include "recordstore/kqerror.h"

namespace {
// Wraps one open control block: the constructor opens it, the destructor closes it, and reads and
// writes go through _bt in between. A read fills the block's buffer and then runs the read hook; a
// write runs the write hook first, so the hook can still change the buffer or refuse the write.
// After a failed open, operations return kBsFileNotOpen.
constexpr const char* kSource = "FileObject";
}

FA_BASIC::FA_BASIC(const char* folder, const char* file_name, int record_length, int key_length, const char* owner,
                   FA_CALLBACK read_callback, FA_CALLBACK write_callback, void* context, int open_mode)
    : read_callback_(read_callback), write_callback_(write_callback), context_(context) {
    open_status_ = _btopen(&fcb_, 0, 0, record_length, key_length, folder, file_name, owner, open_mode, kSource,
                           __LINE__, 0);
    if (open_status_ != 0 && fcb_ != nullptr) _btclose(&fcb_, kSource, __LINE__, 0);
    if (open_status_ == 0 && fcb_ == nullptr) open_status_ = kBsFileNotOpen;
}

FA_BASIC::~FA_BASIC() {
    if (fcb_ != nullptr) _btclose(&fcb_, kSource, __LINE__, 1);
}

int FA_BASIC::fa_get(int operation, int key_number, int report) {
    if (fcb_ == nullptr) return kBsFileNotOpen;
    const int status = _bt(operation, fcb_, key_number, kSource, __LINE__, report);
    if (status != 0) return status;
    // Operations numbered kBtKeyOnly and above skip the hook and leave rec_len_read_ and last_get_
    // from the earlier read.
    if (operation >= kBtKeyOnly) return 0;
    rec_len_read_ = fcb_->data_length;
    last_get_ = operation;
    return on_read();
}

int FA_BASIC::write(int operation, int report) {
    if (fcb_ == nullptr) return kBsFileNotOpen;
    const int hook = on_write(operation);
    if (hook != 0) {
        // A refused write also drops its one-time length, or the next write would inherit it.
        op_rec_len_ = 0;
        return hook;
    }
    // The hook has run by now, so a length it set counts. With a 200-byte record,
    // set_OP_rec_len(80) makes this write 80 bytes and the following one 200.
    fcb_->data_length = static_cast<std::uint16_t>(op_rec_len_ > 0 ? op_rec_len_ : fcb_->record_length);
    op_rec_len_ = 0;
    return _bt(operation, fcb_, 0, kSource, __LINE__, report);
}

int FA_BASIC::fa_insert(int report) {
    return write(kBtInsert, report);
}

int FA_BASIC::fa_update(int report) {
    return write(kBtUpdate, report);
}

int FA_BASIC::fa_delete(int report) {
    // Deletes bypass the write hook and leave a pending length in place.
    if (fcb_ == nullptr) return kBsFileNotOpen;
    return _bt(kBtDelete, fcb_, 0, kSource, __LINE__, report);
}

char* FA_BASIC::buff_pointer() const {
    return fcb_ != nullptr ? fcb_->rec : nullptr;
}

char* FA_BASIC::key_pointer() const {
    return fcb_ != nullptr ? fcb_->key : nullptr;
}

int FA_BASIC::record_length() const {
    return fcb_ != nullptr ? fcb_->record_length : 0;
}

int FA_BASIC::key_length() const {
    return fcb_ != nullptr ? fcb_->key_length : 0;
}

void FA_BASIC::set_OP_rec_len(int length) {
    if (fcb_ == nullptr) return;
    if (length <= 0 || length > fcb_->record_length) {
        _exgen_error(kBsDataBufferLength, "File object: record length of the next write out of range", 0, kSource,
                     __LINE__);
        op_rec_len_ = 0;
        return;
    }
    op_rec_len_ = length;
}

int FA_BASIC::on_read() {
    return read_callback_ != nullptr ? read_callback_(*this, last_get_, context_) : 0;
}

int FA_BASIC::on_write(int operation) {
    return write_callback_ != nullptr ? write_callback_(*this, operation, context_) : 0;
}
