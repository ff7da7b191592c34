// The accounts-import library: journals handed to it are posted into a client's ledger posting file.
//
// A journal (268 bytes, laid out as the library reads it, no address in it) moves its amount between two account
// pairs. The import block names the ledger posting file by its full path and points at the entry block, which names
// the accounts-production posting entry and points at the journal.
//
// This library writes a journal as two single-sided ledger lines of the entry, numbered after the entry's highest:
// the first with the first account pair on its debit side, the second with the second pair on its credit side, both
// with the journal's amount, date and narrative. A side on the ledger's balancing account 692 is kept but flagged
// 0x10 (counted in no total), so a journal against it changes the profit by its other side alone.
#pragma once

#include <cstddef>
#include <cstdint>


inline constexpr std::uint32_t kLedgerBalancingAccount = 692;

#pragma pack(push, 1)
struct AIMP_JOURNAL {
    std::uint8_t zero[8];
    std::uint32_t first_account;
    std::uint32_t first_sub_account;
    std::uint32_t second_account;
    std::uint32_t second_sub_account;
    std::uint32_t date;
    double amount;
    char narrative[31];
    char source[41];
    std::uint32_t first_extra;
    std::uint32_t second_extra;
    std::uint8_t reserved[152];
};
#pragma pack(pop)
static_assert(sizeof(AIMP_JOURNAL) == 268);
static_assert(offsetof(AIMP_JOURNAL, amount) == 28 && offsetof(AIMP_JOURNAL, source) == 67 &&
              offsetof(AIMP_JOURNAL, first_extra) == 108);

struct AIMP_ENTRY {
    std::uint32_t posting_entry_no;
    std::uint8_t reserved[109];
    AIMP_JOURNAL* journal;
};

struct AIMP_IMPORT {
    char source[21];
    char path[255];
    std::uint32_t client_no;
    AIMP_ENTRY* entry;
};

// Posts the block's journal. 0 on success; else the record store's status (the path cannot be opened, a line cannot
// be written), with nothing posted. Inside a write batch of the caller the lines join that batch, so that several
// journals (and the caller's own records) are kept or rolled back together.
[[nodiscard]] int AIMPImportStruct(const AIMP_IMPORT* block, void* frame, void* toolkitConfig, void* sessionData);
