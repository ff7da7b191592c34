#pragma once
// Posting records shared by the module and the shared business-tax library: the accounts-production account key,
// the business-tax posting buffer and the accounts-production ledger posting buffer. These are in-memory records
// (ordinary aligned structs in the original member order); the files keep their own layouts (postings/*.h).

#include <cstdint>

// Key of an accounts-production account (16 bytes): account number, sub-account and two further words that the
// shared library sets. The module compares only the first two.
struct BT_ORBA_ACCOUNT {
    std::uint32_t account;
    std::uint32_t sub_account;
    std::uint32_t word3;
    std::uint32_t word4;
};
static_assert(sizeof(BT_ORBA_ACCOUNT) == 16);

// Record types of the business-tax posting file; a posting's record type is its kind.
// (2, a business-tax posting entry, is kPostingKindEntry of postings/PostingFile.h)
inline constexpr std::uint32_t kPostingKindSpecific = 3;  // a specific posting (and directors' details)
inline constexpr std::uint32_t kPostingKindLink = 4;      // a link to one accounts-production ledger posting
inline constexpr std::uint32_t kPostingKindTotal = 5;     // an accounts-production account total

// The business-tax posting buffer `posting` of the shared library: one posting as read from the posting file.
struct POSTING {
    std::uint32_t kind;              // record type: 3, 4 or 5 (0 in account-group and directors' items)
    std::uint32_t entry;             // business-tax posting entry
    std::uint32_t posting_type;      // category 1-18
    std::uint32_t number;            // sequence / director index + 1 / ledger posting number / account number
    std::uint32_t last_field;        // sub-account of an account total, trade of directors' details, else 0
    double amount;                   // specific posting: as keyed; links and totals: filled when read
    char description[61];            // up to 60 characters (the N.I. number for directors' details)
    std::uint32_t date;              // day number, 0 when none
    char trade_flag;                 // 'Y' when a charge is wholly for the trade
    std::uint8_t not_trade;          // set when a property expense is not for the trade
    double further_amounts[2];       // net and gross of taxed-at-source loan relationships (types 2, 6, 13, 15)
    double directors[5];             // bonus, not paid by the statutory period, PAYE not applied, unpaid b/f, now paid
    BT_ORBA_ACCOUNT account;         // the ledger account a link or total resolves to
    std::int32_t tag;                // income type, expense type or charge kind
    std::uint8_t use_posting_date;   // 1 when a link or total follows the ledger posting's own date
    std::uint32_t trade_no;          // trade of a multiple-trade client, 0 for none
};

// Flag bits of a ledger line that leave the line out of every total.
inline constexpr std::uint8_t kLedgerLineLeftOutA = 0x10;
inline constexpr std::uint8_t kLedgerLineLeftOutB = 0x20;

// The ledger posting buffer `orba_posting`: one line of the accounts-production posting file, unpacked.
struct ORBA_POSTING {
    std::uint32_t entry_word;        // accounts-production posting entry + 9999
    std::uint32_t posting_no;        // the ledger posting number
    std::uint32_t debit_account;
    std::uint32_t debit_sub_account;
    std::uint32_t credit_account;
    std::uint32_t credit_sub_account;
    std::uint32_t date;              // day number, 0 none
    double amount;                   // the value moved from the credit account to the debit account
    std::uint8_t flags;              // 0x10, 0x20: left out
    char narrative[61];
};
