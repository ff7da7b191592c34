#include "records/client/ClientTransactions.h"

#include <cstring>

#include "bustax/paths.h"
#include "recordstore/kqhelpers.h"

template <>
const XFA_FILESPEC& xfa_get_filespec<DVAR4002_REC>() {
    static const XFA_FILESPEC spec{kClientTransactionsFile, sizeof(DVAR4002_REC), sizeof(DVAR4002_KEYBUF), 30, nullptr};
    return spec;
}

ClientTransactionsTable::ClientTransactionsTable(const char* fileName, int openMode)
    : XFA_TPLATE(GetDBPath(), fileName, owner, nullptr, nullptr, nullptr, openMode) {}

namespace {

constexpr int kKeyByOwner = 2;

bool InClass(std::uint8_t type, int typeClass) {
    const bool payments = (type >= 16 && type <= 19) || (type >= 21 && type <= 24);
    switch (typeClass) {
        case 1: return type == 15 || payments;
        case 2: return type == 15;
        case 3: return payments;
        default: return false;
    }
}

// Walks the client's records under the key value from the given type on, in type order; `visit` answers false to
// stop.
template <typename Visit>
void Walk(const PMCO_INT_REF& client, std::uint32_t keyValue, std::uint8_t firstType, Visit visit) {
    ClientTransactionsTable table;
    // A data folder without the table has no transactions (and no key buffer to fill).
    if (!table.fa_is_open()) return;
    DVAR4002_KEYBUF* key = table.key();
    std::memset(key, 0, sizeof *key);
    key->client_kind = client.kind;
    key->client_no = client.client_no;
    key->key_value = keyValue;
    key->type = firstType;
    // Get greater-or-equal first, then get greater: every record of the type asked for is seen.
    for (int status = table.fa_get(kBtGetGreaterEqual, kKeyByOwner); status == kBsOk;
         status = table.fa_get(kBtGetNext, kKeyByOwner)) {
        DVAR4002_REC record;
        std::memcpy(&record, table.rec(), sizeof record);
        if (record.client_kind != client.kind || record.client_no != client.client_no || record.key_value != keyValue)
            return;
        if (!visit(record)) return;
    }
}

}  // namespace

bool ClientHasTransactionOfTypes16To20(const PMCO_INT_REF& client, std::uint32_t keyValue) {
    bool found = false;
    Walk(client, keyValue, 16, [&](const DVAR4002_REC& r) {
        if (r.type > 20) return false;
        if (r.type < 16) return true;
        found = true;
        return false;
    });
    return found;
}

void CollectClientTransactions(const PMCO_INT_REF& client, std::uint32_t keyValue,
                               std::vector<ClientTransaction>& rows, int typeClass) {
    Walk(client, keyValue, 0, [&](const DVAR4002_REC& r) {
        if (InClass(r.type, typeClass)) rows.push_back({r.amount, r.date, r.type});
        return true;
    });
}

bool AddClientTransaction(const PMCO_INT_REF& client, std::uint32_t keyValue, std::uint8_t type, std::uint32_t date,
                          double amount) {
    ClientTransactionsTable table(nullptr, kBtModeNormal);
    if (!table.fa_is_open()) return false;
    DVAR4002_REC record;
    std::memset(&record, 0, sizeof record);
    record.client_kind = client.kind;
    record.client_no = client.client_no;
    record.date = date;
    record.type = type;
    record.key_value = keyValue;
    record.amount = amount;
    std::memcpy(table.rec(), &record, sizeof record);
    return table.fa_insert() == kBsOk;
}
