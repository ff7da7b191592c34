#pragma once
// The suite's client transactions table (dvar4002.kql): transactions of a client recorded by type under an owner
// key (for payments on account, the end date of the CTAP they belong to). The module only reads it; the host's
// import writes it.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "ctax/transactions.h"
#include "recordstore/fa_basic.h"
#include "sharedtypes/recordkeys.h"

#pragma pack(push, 1)
// The 1042-byte record; the bytes not named belong to the suite's transactions module.
struct DVAR4002_REC {
    std::uint8_t client_kind;      // 0
    std::uint32_t client_no;       // 1
    std::uint32_t date;            // 5: transaction date (day number)
    std::uint8_t reserved_9[4];
    std::uint8_t type;             // 13: transaction type
    std::uint32_t key_value;       // 14: owner key
    std::uint8_t reserved_18[4];
    double amount;                 // 22
    std::uint8_t rest[1012];
};
// Key 2: {kind, client number, key value, type}, zero-filled to 18 bytes.
struct DVAR4002_KEYBUF {
    std::uint8_t client_kind;
    std::uint32_t client_no;
    std::uint32_t key_value;
    std::uint8_t type;
    std::uint8_t rest[8];
};
#pragma pack(pop)
static_assert(sizeof(DVAR4002_REC) == 1042);
static_assert(offsetof(DVAR4002_REC, date) == 5);
static_assert(offsetof(DVAR4002_REC, type) == 13);
static_assert(offsetof(DVAR4002_REC, key_value) == 14);
static_assert(offsetof(DVAR4002_REC, amount) == 22);
static_assert(sizeof(DVAR4002_KEYBUF) == 18);

// The tagged part of the record; the module reads none of it.
struct TLD_4002 {};

template <>
const XFA_FILESPEC& xfa_get_filespec<DVAR4002_REC>();

// The table as a file object: opened in the data folder (read-only unless asked), behaving as an empty table when
// it cannot be opened.
class ClientTransactionsTable : public XFA_TPLATE<DVAR4002_REC, DVAR4002_KEYBUF, TLD_4002> {
public:
    explicit ClientTransactionsTable(const char* fileName = nullptr, int openMode = kBtModeReadOnly);
};

// One collected transaction.
struct ClientTransaction {
    double amount = 0;
    std::uint32_t date = 0;
    std::uint8_t type = 0;
};

// True when the client has a transaction of type 16 to 20 under the key value.
bool ClientHasTransactionOfTypes16To20(const PMCO_INT_REF& client, std::uint32_t keyValue);
// Appends the client's transactions under the key value whose type is in the class: 1 types 15-19 and 21-24,
// 2 type 15, 3 types 16-19 and 21-24; any other class collects nothing.
void CollectClientTransactions(const PMCO_INT_REF& client, std::uint32_t keyValue,
                               std::vector<ClientTransaction>& rows, int typeClass);
