// A record file its holder keeps open, made read-only for one scope: the holder's handle is swapped for a read-only
// open of the same file (same lengths), so that every write through the holder is refused with kBsWriteProtected
// while reads still see the file. The holder's own handle is put back at the end of the scope.
#pragma once

#include <gtest/gtest.h>

#include "recordstore/btrieve.h"

class ReadOnlyHandle {
public:
    ReadOnlyHandle(KQ_FCB*& held, const char* folder, const char* owner) : held_(held), kept_(held) {
        if (kept_ == nullptr) {
            ADD_FAILURE() << "no file is held open";
            return;
        }
        const int status = _btopen(&read_only_, 0, 0, kept_->record_length, kept_->key_length, folder,
                                   kept_->file_name, owner, kBtModeReadOnly, "test", __LINE__, 0);
        if (status != kBsOk || read_only_ == nullptr) {
            ADD_FAILURE() << kept_->file_name << " could not be opened read-only: " << status;
            return;
        }
        held_ = read_only_;
    }
    ~ReadOnlyHandle() {
        held_ = kept_;
        if (read_only_ != nullptr) _btclose(&read_only_, "test", __LINE__, 0);
    }
    ReadOnlyHandle(const ReadOnlyHandle&) = delete;
    ReadOnlyHandle& operator=(const ReadOnlyHandle&) = delete;

private:
    KQ_FCB*& held_;
    KQ_FCB* kept_;
    KQ_FCB* read_only_ = nullptr;
};
