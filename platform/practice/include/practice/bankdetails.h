// The suite's bank-details library: the bank and building-society accounts a practice keeps for its clients, and
// the banks they are held at. Each is a fixed record under its id.
//
// Account file bdacct.kql (160-byte records, little-endian; key: the account id):
//     0 u32 account id | 4 u32 bank id | 16 account number (41) | 57 name of the account (53)
//   110 building-society reference (41) | 151, 154, 157 sort code, three parts of two digits and a NUL
// Bank file bdbank.kql (290-byte records; key: the bank id):
//     0 u32 bank id | 4, 7, 10 sort code, three parts of two digits and a NUL | 13 name of the bank (277)
// Texts are UTF-8, NUL-terminated within their fields.
#pragma once

#include <cstdint>
#include <string>

#include "practice/addressbook.h"

inline constexpr const char* kBankAccountsFile = "bdacct.kql";
inline constexpr const char* kBanksFile = "bdbank.kql";
inline constexpr int kBankAccountRecordLength = 160;
inline constexpr int kBankRecordLength = 290;

// Fills the 160-byte account record of the id. A missing file or account leaves the record as it is. 0 when found.
int BDRetrieveAccount(void* account, std::int32_t accountId, const TKCONF* conf);
// Fills the 290-byte bank record of the id likewise. 0 when found.
int BDRetrieveBank(void* bank, std::int32_t bankId, const TKCONF* conf);

// A request to choose a client's repayment account from the store's list of accounts.
struct BDBROWSE {
    PMCO_INT_REF client{};
    const TKCONF* conf = nullptr;
    int mode = 1;                 // 1: choose an account
    std::int32_t account_id = 0;  // the account shown; the one chosen when the browse answers non-zero
};
// Shows the accounts of the store (account number, name of the account, the bank's name) with the request's
// account under the cursor. Non-zero when an account was chosen (its id is then in the request); 0 when the list
// was closed or holds no account.
int BDBrowseAccounts(BDBROWSE* request);

// The texts of an account and of the bank it is held at, as a return carries them. The sort code is the account's
// three parts joined with "-" when its first part is given, else the bank's.
struct BankAccountTexts {
    std::string bank_name;
    std::string sort_code;
    std::string account_number;
    std::string account_name;
    std::string building_society_reference;
};
// Reads the account of the id and its bank. An account or bank that cannot be read gives empty texts (its sort code
// "--"), which no filing rule accepts.
BankAccountTexts ReadBankAccountTexts(std::int32_t accountId, const TKCONF* conf);

// An account and its bank as the import keys them.
struct BankAccountDetails {
    std::int32_t account_id = 0;
    std::int32_t bank_id = 0;
    std::string account_number;
    std::string account_name;
    std::string building_society_reference;
    std::string sort_code;                // six digits, with or without dashes or blanks between the pairs; may be empty
};
struct BankDetails {
    std::int32_t bank_id = 0;
    std::string name;
    std::string sort_code;
};

// The six digits of a sort code written as "123456", "12-34-56" or "12 34 56"; empty for an empty text. False
// for anything else (the text is then not a sort code).
bool NormaliseSortCode(const std::string& text, std::string* digits);

// Stores an account or a bank (insert or replace), creating the file when needed. False, with `error` set, when
// the sort code is not one or the id is not above 0; a failed write answers false as well.
[[nodiscard]] bool WriteBankAccount(const BankAccountDetails& account, std::string* error);
[[nodiscard]] bool WriteBank(const BankDetails& bank, std::string* error);
