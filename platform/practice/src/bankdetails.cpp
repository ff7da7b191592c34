/*
 * Stores bank accounts and banks as fixed-length records keyed by a positive id, and turns them
 * back into display texts. An account record carries the id of its bank, so ReadBankAccountTexts
 * reads the account first and then follows that id. The browse menu is built from those texts and
 * hands the chosen account id back through its request. Sort codes are reduced to bare digits
 * before writing and given their dashes again on reading.
 */
#include "practice/bankdetails.h"

#include <cctype>
#include <cstring>
#include <vector>

#include "bustax/datafile.h"
#include "menus/listmenu.h"
#include "recordstore/btrieve.h"
#include "recordstore/recordrules.h"
#include "recordstore/kqhelpers.h"

namespace {

constexpr const char* kSource = "bankdetails";

// An id of 0 or below is refused without opening the file, which is how an account with no bank
// ends up with no bank record. On failure the out buffer is untouched; otherwise it must hold
// recordLength bytes.
bool Retrieve(const char* file, int recordLength, std::int32_t id, void* out) {
    if (id <= 0 || out == nullptr) return false;
    KQ_FCB* fcb = bustax::OpenDataFile(file, recordLength, 4, false, kSource);
    if (fcb == nullptr) return false;
    const std::uint32_t key = static_cast<std::uint32_t>(id);
    std::memcpy(fcb->key, &key, sizeof key);
    const bool found = _bt(kBtGetEqual, fcb, 0, kSource, __LINE__, 0) == kBsOk;
    if (found) std::memcpy(out, fcb->rec, static_cast<std::size_t>(recordLength));
    _btclose(&fcb, kSource, __LINE__, 0);
    return found;
}

bool Store(const char* file, const std::vector<char>& record) {
    // The vector's size becomes the record length in the file's specification, so callers must
    // pass a full-length record.
    const FileSpec spec =
        bustax::OneKeyFileSpec(static_cast<int>(record.size()), {KeySegment{0, 4, KeyType::Unsigned}});
    KQ_FCB* fcb = bustax::OpenOrCreateDataFile(file, spec, 4, kSource);
    if (fcb == nullptr) return false;
    std::memcpy(fcb->rec, record.data(), record.size());
    const int status = recordstore::UpdateOrInsertBuffer(fcb, 4, kSource, __LINE__);
    _btclose(&fcb, kSource, __LINE__, 0);
    return status == kBsOk;
}

void PutText(std::vector<char>& record, std::size_t offset, std::size_t size, const std::string& text) {
    strncpy2(record.data() + offset, text.c_str(), static_cast<int>(size));
}

// Each pair of digits gets a three-byte field with its own NUL: "123456" at 151 puts "12" at 151,
// "34" at 154 and "56" at 157. The digits must be empty or exactly six, as NormaliseSortCode
// delivers them. Empty leaves zeros, which mark the code as absent.
void PutSortCode(std::vector<char>& record, std::size_t first, const std::string& digits) {
    if (digits.empty()) return;
    for (std::size_t part = 0; part < 3; ++part) PutText(record, first + 3 * part, 3, digits.substr(2 * part, 2));
}

bool CheckId(std::int32_t id, const char* what, std::string* error) {
    if (id > 0) return true;
    if (error != nullptr) *error = std::string(what) + " id must be above 0";
    return false;
}

bool CheckSortCode(const std::string& text, std::string* digits, std::string* error) {
    if (NormaliseSortCode(text, digits)) return true;
    if (error != nullptr) *error = "sort code \"" + text + "\" is not six digits";
    return false;
}

}  // namespace

// The result is 0 when the record was copied and -1 for every other outcome, so a missing account
// and an unreadable file look the same.
int BDRetrieveAccount(void* account, std::int32_t accountId, const TKCONF* /*conf*/) {
    return Retrieve(kBankAccountsFile, kBankAccountRecordLength, accountId, account) ? 0 : -1;
}

int BDRetrieveBank(void* bank, std::int32_t bankId, const TKCONF* /*conf*/) {
    return Retrieve(kBanksFile, kBankRecordLength, bankId, bank) ? 0 : -1;
}

// Returns 1 only when a row was chosen and account_id updated. On 0 the request is left as it was.
int BDBrowseAccounts(BDBROWSE* request) {
    if (request == nullptr) return 0;
    // The ids are gathered and the file closed before any texts are read, because
    // ReadBankAccountTexts opens the same file again for each account.
    std::vector<std::int32_t> ids;
    if (KQ_FCB* fcb = bustax::OpenDataFile(kBankAccountsFile, kBankAccountRecordLength, 4, false, kSource)) {
        // The walk ends at the first status other than kBsOk, so a read error ends the list just
        // as the end of the file does.
        for (int op = kBtGetFirst; _bt(op, fcb, 0, kSource, __LINE__, 0) == kBsOk; op = kBtGetNext) {
            std::int32_t id = 0;
            std::memcpy(&id, fcb->rec, sizeof id);
            ids.push_back(id);
        }
        _btclose(&fcb, kSource, __LINE__, 0);
    }
    MP_MENU menu;
    menu.title = "Bank Accounts";
    menu.headings = {"Account number\tName of account\tBank"};
    menu.buttons = {{"&Select", 1}, {"&Close", 2}};
    int shown = 0;
    for (std::size_t i = 0; i < ids.size(); ++i) {
        const BankAccountTexts t = ReadBankAccountTexts(ids[i], request->conf);
        // The id travels as the row's data, so the choice is identified by it and not by the
        // displayed text.
        menu.rows.push_back({t.account_number + "\t" + t.account_name + "\t" + t.bank_name, ids[i], {}});
        // The current account's row is preselected, or row 0 when that account is not in the list.
        if (ids[i] == request->account_id) shown = static_cast<int>(i);
    }
    if (_open_menu2(&menu) != 0) return 0;
    menu.selected = shown;
    const int answer = _MpProc(&menu, 0);
    const MP_ROW* row = answer == MP_CHOSEN ? _MpSelectedRow(&menu) : nullptr;
    _MpClose(&menu);
    if (row == nullptr) return 0;
    request->account_id = static_cast<std::int32_t>(row->data);
    return 1;
}

// Nothing here fails outright: a missing account leaves bank id 0, which finds no bank, so the
// texts come back empty and the sort code as "--".
BankAccountTexts ReadBankAccountTexts(std::int32_t accountId, const TKCONF* conf) {
    unsigned char account[kBankAccountRecordLength] = {};
    unsigned char bank[kBankRecordLength] = {};
    static_cast<void>(BDRetrieveAccount(account, accountId, conf));  // a missing record stays zeroed
    std::int32_t bankId = 0;
    std::memcpy(&bankId, account + 4, sizeof bankId);
    static_cast<void>(BDRetrieveBank(bank, bankId, conf));
    auto text = [](const unsigned char* record, std::size_t offset, std::size_t size) {
        const char* start = reinterpret_cast<const char*>(record + offset);
        // strnlen keeps a field without a NUL from running into the next one.
        return std::string(start, strnlen(start, size));
    };
    auto sortCode = [&](const unsigned char* record, std::size_t first) {
        return text(record, first, 3) + "-" + text(record, first + 3, 3) + "-" + text(record, first + 6, 3);
    };
    BankAccountTexts out;
    out.bank_name = text(bank, 13, kBankRecordLength - 13);
    // The account's own sort code wins over its bank's, and its first pair alone decides whether
    // it has one.
    out.sort_code = !text(account, 151, 3).empty() ? sortCode(account, 151) : sortCode(bank, 4);
    out.account_number = text(account, 16, 41);
    out.account_name = text(account, 57, 53);
    out.building_society_reference = text(account, 110, 41);
    return out;
}

// Accepts "123456", "12-34-56" and "12 34 56", all giving "123456", and an empty text as no code.
// "1-23456" is refused because the dash splits a pair. On refusal the digits are left unchanged.
bool NormaliseSortCode(const std::string& text, std::string* digits) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (std::isdigit(c) != 0) {
            out += static_cast<char>(c);
            continue;
        }
        // A separator stands only between two pairs of digits.
        if ((c != '-' && c != ' ') || out.size() % 2 != 0 || out.empty() || out.size() >= 6) return false;
        // A digit must follow at once, which rules out doubled separators as in "12--3456" and a
        // trailing one as in "12-".
        if (i + 1 >= text.size() || std::isdigit(static_cast<unsigned char>(text[i + 1])) == 0) return false;
    }
    if (!out.empty() && out.size() != 6) return false;
    if (digits != nullptr) *digits = out;
    return true;
}

bool WriteBankAccount(const BankAccountDetails& a, std::string* error) {
    std::string digits;
    if (!CheckId(a.account_id, "account", error) || !CheckSortCode(a.sort_code, &digits, error)) return false;
    std::vector<char> record(kBankAccountRecordLength, 0);
    const std::uint32_t id = static_cast<std::uint32_t>(a.account_id);
    // Any bank id that is not positive is stored as 0, meaning that no bank is linked.
    const std::uint32_t bank = a.bank_id > 0 ? static_cast<std::uint32_t>(a.bank_id) : 0;
    std::memcpy(record.data(), &id, 4);
    std::memcpy(record.data() + 4, &bank, 4);
    PutText(record, 16, 41, a.account_number);
    PutText(record, 57, 53, a.account_name);
    PutText(record, 110, 41, a.building_society_reference);
    PutSortCode(record, 151, digits);
    if (Store(kBankAccountsFile, record)) return true;
    if (error != nullptr) *error = "the account could not be stored";
    return false;
}

bool WriteBank(const BankDetails& b, std::string* error) {
    std::string digits;
    if (!CheckId(b.bank_id, "bank", error) || !CheckSortCode(b.sort_code, &digits, error)) return false;
    std::vector<char> record(kBankRecordLength, 0);
    const std::uint32_t id = static_cast<std::uint32_t>(b.bank_id);
    std::memcpy(record.data(), &id, 4);
    PutSortCode(record, 4, digits);
    // The name follows the 4-byte id and the nine sort code bytes, hence 13, the offset
    // ReadBankAccountTexts reads it from.
    PutText(record, 13, 277, b.name);
    if (Store(kBanksFile, record)) return true;
    if (error != nullptr) *error = "the bank could not be stored";
    return false;
}
