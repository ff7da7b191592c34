/*
 * Turns one journal into two ledger lines in the posting file named by the import block. The file
 * is opened for the one call, the entry's highest posting number is looked up, both lines are
 * built in memory and then written within a single batch, and the file is closed again. The first
 * failing status is what the caller gets.
 */
#include "postings/AccountsImport.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>

#include "bustax/paths.h"
#include "postings/PostingFile.h"
#include "recordstore/btrieve.h"

namespace {

constexpr const char* kSource = "AccountsImport";

// The highest posting number of the entry word, 0 when it has none.
std::uint32_t LastPostingNumber(KQ_FCB* fcb, std::uint32_t word) {
    // Searches downwards from {word, largest number}. When the entry word has no lines the search
    // can land on a lower word, hence the comparison of the word found at the end.
    std::memset(fcb->key, 0, fcb->key_length);
    const std::uint32_t top = std::numeric_limits<std::uint32_t>::max();
    std::memcpy(fcb->key, &word, 4);
    std::memcpy(fcb->key + 4, &top, 4);
    if (_bt(kBtGetLessEqual + kBtKeyOnly, fcb, 0, kSource, __LINE__, 0) != kBsOk) return 0;
    std::uint32_t found = 0, number = 0;
    std::memcpy(&found, fcb->key, 4);
    std::memcpy(&number, fcb->key + 4, 4);
    return found == word ? number : 0;
}

}  // namespace

int AIMPImportStruct(const AIMP_IMPORT* block, void*, void*, void*) {
    if (block == nullptr || block->entry == nullptr || block->entry->journal == nullptr) return kBsInvalidOperation;
    const std::string path(block->path, strnlen(block->path, sizeof block->path));
    const std::filesystem::path p(path);
    const std::string folder = p.parent_path().string(), name = p.filename().string();
    // A path that ends in a separator names a folder and leaves no file name.
    if (name.empty()) return kBsInvalidFileName;
    KQ_FCB* fcb = nullptr;
    const int opened = _btopen(&fcb, 0, 0, kPostingRecordLength, kPostingKeyLength, folder.c_str(), name.c_str(), owner,
                               kBtModeNormal, kSource, __LINE__, 1);
    if (opened != kBsOk) return opened;
    const AIMP_JOURNAL& j = *block->entry->journal;
    const std::uint32_t word = block->entry->posting_entry_no + 9999;
    const std::uint32_t next = LastPostingNumber(fcb, word) + 1;
    ORBA_POSTING lines[2]{};
    for (int i = 0; i < 2; ++i) {
        ORBA_POSTING& l = lines[i];
        l.entry_word = word;
        l.posting_no = next + static_cast<std::uint32_t>(i);
        l.date = j.date;
        l.amount = j.amount;
        // The lines start zeroed and the last byte is never copied over, so the narrative stays
        // terminated even if the journal's text fills its field.
        std::memcpy(l.narrative, j.narrative, std::min(sizeof l.narrative - 1, sizeof j.narrative));
        const std::uint32_t account = i == 0 ? j.first_account : j.second_account;
        if (i == 0) {
            l.debit_account = j.first_account;
            l.debit_sub_account = j.first_sub_account;
        } else {
            l.credit_account = j.second_account;
            l.credit_sub_account = j.second_sub_account;
        }
        if (account == kLedgerBalancingAccount) l.flags = kLedgerLineLeftOutA;
    }
    // The two lines go in together: in the caller's write batch when it holds one (the caller then commits or
    // rolls back with its other writes), else in one of their own.
    const bool ownBatch = !recordstore::InWriteBatch();
    int status = ownBatch ? recordstore::BeginWriteBatch() : kBsOk;
    if (status == kBsOk) {
        for (const ORBA_POSTING& l : lines)
            if (status == kBsOk) status = WriteLedgerLine(fcb, l);
        if (ownBatch) {
            // Commits when both lines were written, else rolls back. A failed commit becomes the
            // status, but it must not hide an earlier write error.
            const int ended = recordstore::EndWriteBatch(status == kBsOk);
            if (status == kBsOk) status = ended;
        }
    }
    (void)_btclose(&fcb, kSource, __LINE__, 1);  // the lines are stored whatever the close answers
    return status;
}
