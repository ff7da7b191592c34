/*
 * Keeps the narratives and analysis of expense accounts in one keyed record file and serves them
 * to two reader classes. ReplaceEntry deletes the records of a client's entry and writes the new
 * set, and ReadEntry walks the same key range to rebuild the accounts with their narratives.
 * AccountsExpenseTotals serves the accounts without analysis and also picks accounts out of the
 * totals block, while AccountsExpenseAnalysisPostings serves the analysed ones from a list it
 * reads once. Writers report failure by returning false; ReadEntry throws, because an empty result
 * already means that nothing is stored.
 */
#include "bustaxaccounts/AccountsExpenseTotals.h"

#include <cstring>

#include "bustax/datafile.h"
#include "bustax/paths.h"
#include "bustaxaccounts/AccountTotals.h"
#include "bustaxaccounts/ChartAccounts.h"
#include "bustaxperiod/SessionGlobals.h"
#include "recordstore/btrieve.h"

namespace accountanalysis {

namespace {

constexpr const char* kSource = "AccountsExpenseTotals";
// The kind is the third word of the key, after client and entry, so these values also set the
// order in which ReadEntry meets the records. They are stored in the file, and changing one would
// misread existing records.
constexpr std::uint32_t kTotalNarrative = 1;
constexpr std::uint32_t kAnalysedAccount = 2;
constexpr std::uint32_t kAnalysedNarrative = 3;
// Byte offsets in the stored record. The six key words fill bytes 0 to 23 and the text follows at
// 24, so the text with its terminator has at most 124 bytes before the amount at 148.
constexpr int kTextOffset = 24;
constexpr std::size_t kTextField = kAccountAnalysisTextBytes + 1;
constexpr int kAmountOffset = 148;
constexpr int kDisallowedOffset = 156;
constexpr int kTradeOffset = 164;
constexpr int kCtapOffset = 168;

std::uint32_t Word(const char* at) {
    std::uint32_t w;
    std::memcpy(&w, at, 4);
    return w;
}
void PutWord(char* at, std::uint32_t w) { std::memcpy(at, &w, 4); }
// Copied byte by byte because the amounts at 148 and 156 are not on eight-byte boundaries of the
// record.
double Double(const char* at) {
    double d;
    std::memcpy(&d, at, 8);
    return d;
}

// The key segments are client, entry, kind, account, sub-account and sequence. This order lets one
// leading word select a client and two select an entry, which DeleteRun and ReadEntry depend on.
FileSpec AnalysisSpec() {
    return bustax::OneKeyFileSpec(kAccountAnalysisRecordLength,
                                  {{0, 4, KeyType::Unsigned}, {4, 4, KeyType::Unsigned}, {8, 4, KeyType::Unsigned},
                                   {12, 4, KeyType::Unsigned}, {16, 4, KeyType::Unsigned},
                                   {20, 4, KeyType::Unsigned}});
}

std::string FilePath() { return recordstore::RecordFilePath(GetDBPath(0, nullptr, 0, 0), kAccountAnalysisFile); }

[[noreturn]] void Unreadable(int status) {
    throw AccountAnalysisReadError(FilePath() + ": the account analysis cannot be read (" +
                                   recordstore::StatusText(status) + ")");
}

// Deletes every record whose key starts with the `count` words given. False when a delete or a read is refused.
bool DeleteRun(KQ_FCB* fcb, const std::uint32_t* words, int count) {
    // Each pass searches again from the prefix instead of stepping on from a deleted record. The
    // zeros after the prefix make it the lowest key of the run, so the run is finished once the
    // record found has a different prefix or there is none.
    for (;;) {
        std::memset(fcb->key, 0, fcb->key_length);
        std::memcpy(fcb->key, words, 4 * count);
        const int status = _bt(kBtGetGreaterEqual, fcb, 0, kSource, __LINE__, 0);
        if (status == kBsKeyNotFound || status == kBsEndOfFile) return true;
        if (status != kBsOk) return false;
        if (std::memcmp(fcb->rec, words, 4 * count) != 0) return true;
        if (_bt(kBtDelete, fcb, 0, kSource, __LINE__, 1) != kBsOk) return false;
    }
}

// The record starts with its own key, so the key buffer is filled from the same bytes and the two
// cannot disagree.
bool Insert(KQ_FCB* fcb, const char* record) {
    std::memcpy(fcb->rec, record, kAccountAnalysisRecordLength);
    std::memcpy(fcb->key, record, kAccountAnalysisKeyLength);
    fcb->data_length = fcb->record_length;
    return _bt(kBtInsert, fcb, 0, kSource, __LINE__, 1) == kBsOk;
}

// Refuses text that is too long instead of cutting it, and text with a zero byte inside, which
// would read back short. No terminator is written, so the record must be zeroed beforehand, as
// ReplaceEntry does.
bool PutText(char* record, const std::string& text) {
    if (text.size() > kAccountAnalysisTextBytes || text.find('\0') != std::string::npos) return false;
    std::memcpy(record + kTextOffset, text.data(), text.size());
    return true;
}

}  // namespace

// Takes text from a fixed field that may have no terminator, reading at most width bytes, and
// gives an empty string for null. A UTF-8 character cut off by the width is dropped whole; only
// the last character is checked.
std::string BoundedText(const char* text, std::size_t width) {
    if (text == nullptr) return {};
    std::size_t length = strnlen(text, width);
    // Step back over a character the width cut: its lead byte and the continuation bytes that made it in.
    std::size_t start = length;
    while (start > 0 && (static_cast<unsigned char>(text[start - 1]) & 0xC0) == 0x80) --start;
    // The lead byte tells how many bytes its character needs. With width 4 and the bytes a, b, c,
    // 0xC3, the lead 0xC3 needs two bytes but has one, so the length falls from 4 to 3 and the
    // result is "abc".
    if (start > 0) {
        const unsigned char lead = static_cast<unsigned char>(text[start - 1]);
        const std::size_t need = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        if (need > 1 && length - (start - 1) < need) length = start - 1;
    } else if (length > 0) {
        length = 0;  // continuation bytes alone make no character
    }
    return std::string(text, length);
}

// The old records go first, so an entry that now has fewer narratives keeps none of its former
// ones. An empty account list simply clears the entry. Work stops at the first step that fails,
// and the result is then false.
bool ReplaceEntry(std::uint32_t clientNo, std::uint32_t entry, const std::vector<StoredAccount>& accounts) {
    KQ_FCB* fcb = bustax::OpenOrCreateDataFile(kAccountAnalysisFile, AnalysisSpec(), kAccountAnalysisKeyLength, kSource);
    if (fcb == nullptr) return false;
    const std::uint32_t words[2] = {clientNo, entry};
    bool ok = DeleteRun(fcb, words, 2);
    for (const StoredAccount& account : accounts) {
        if (!ok) break;
        char record[kAccountAnalysisRecordLength] = {};
        PutWord(record, clientNo);
        PutWord(record + 4, entry);
        PutWord(record + 12, account.account);
        PutWord(record + 16, account.sub_account);
        // Only an analysed account has a record of its own, which holds its name. An account
        // without analysis is stored through its narratives alone, so its name is not kept, and
        // without narratives it leaves no record.
        if (account.analysed) {
            PutWord(record + 8, kAnalysedAccount);
            ok = PutText(record, account.name) && Insert(fcb, record);
        }
        // The numbering starts at 1 again for each account. It keeps the keys of an account's
        // narratives apart and preserves their order on reading.
        std::uint32_t sequence = 0;
        for (const StoredNarrative& n : account.narratives) {
            if (!ok) break;
            char row[kAccountAnalysisRecordLength] = {};
            // The first 20 bytes bring over client, entry, kind, account and sub-account, and the
            // kind is then replaced. Copying further would carry the account name into the
            // narrative's text field.
            std::memcpy(row, record, 20);
            PutWord(row + 8, account.analysed ? kAnalysedNarrative : kTotalNarrative);
            PutWord(row + 20, ++sequence);
            std::memcpy(row + kAmountOffset, &n.amount, 8);
            std::memcpy(row + kDisallowedOffset, &n.disallowed, 8);
            // The trade and ctap numbers are stored for analysed accounts and are zero for the
            // others, whatever the caller passed.
            PutWord(row + kTradeOffset, account.analysed ? n.trade_id : 0);
            PutWord(row + kCtapOffset, account.analysed ? n.ctap_no : 0);
            ok = PutText(row, n.text) && Insert(fcb, row);
        }
    }
    _btclose(&fcb, kSource, __LINE__, 0);
    return ok;
}

// Opens the file without creating it. A missing file counts as success, as the client then has
// nothing stored.
bool RemoveClient(std::uint32_t clientNo) {
    KQ_FCB* fcb = nullptr;
    const int status = _btopen(&fcb, 0, 0, kAccountAnalysisRecordLength, kAccountAnalysisKeyLength,
                               GetDBPath(0, nullptr, 0, 0), kAccountAnalysisFile, owner, kBtModeNormal, kSource,
                               __LINE__, 0);
    if (status == kBsFileNotFound) return true;
    if (status != kBsOk) return false;
    const bool ok = DeleteRun(fcb, &clientNo, 1);
    _btclose(&fcb, kSource, __LINE__, 0);
    return ok;
}

// A missing file or an entry without records gives an empty list; any other failure throws
// AccountAnalysisReadError.
std::vector<StoredAccount> ReadEntry(std::uint32_t clientNo, std::uint32_t entry) {
    std::vector<StoredAccount> out;
    KQ_FCB* fcb = nullptr;
    int status = _btopen(&fcb, 0, 0, kAccountAnalysisRecordLength, kAccountAnalysisKeyLength,
                         GetDBPath(0, nullptr, 0, 0), kAccountAnalysisFile, owner, kBtModeReadOnly, kSource, __LINE__,
                         0);
    if (status == kBsFileNotFound) return out;
    if (status != kBsOk) Unreadable(status);
    const std::uint32_t words[2] = {clientNo, entry};
    std::memset(fcb->key, 0, fcb->key_length);
    std::memcpy(fcb->key, words, sizeof words);
    status = _bt(kBtGetGreaterEqual, fcb, 0, kSource, __LINE__, 0);
    // Running into the next entry ends the loop with the status still kBsOk, so the check after
    // the close takes it as a normal end.
    while (status == kBsOk && std::memcmp(fcb->rec, words, sizeof words) == 0) {
        const char* r = fcb->rec;
        const std::uint32_t kind = Word(r + 8);
        const std::uint32_t account = Word(r + 12);
        const std::uint32_t sub = Word(r + 16);
        const bool analysed = kind == kAnalysedAccount || kind == kAnalysedNarrative;
        // The analysed accounts come before their narratives in key order: a narrative joins its account.
        StoredAccount* into = nullptr;
        // The account is looked up afresh for each record, because push_back may move the list's
        // elements and leave an older pointer dangling. The analysed flag is part of the match, so
        // one account can appear twice, once with analysis and once without.
        for (StoredAccount& a : out)
            if (a.analysed == analysed && a.account == account && a.sub_account == sub) into = &a;
        // A record of an unknown kind makes no account and is passed over by both branches below.
        if (into == nullptr && (kind == kTotalNarrative || kind == kAnalysedAccount || kind == kAnalysedNarrative)) {
            out.push_back(StoredAccount{analysed, account, sub, {}, {}});
            into = &out.back();
        }
        if (kind == kAnalysedAccount) {
            into->name = BoundedText(r + kTextOffset, kTextField);
        } else if (kind == kTotalNarrative || kind == kAnalysedNarrative) {
            into->narratives.push_back(StoredNarrative{BoundedText(r + kTextOffset, kTextField),
                                                       Double(r + kAmountOffset), Double(r + kDisallowedOffset),
                                                       Word(r + kTradeOffset), Word(r + kCtapOffset)});
        }
        status = _bt(kBtGetNext, fcb, 0, kSource, __LINE__, 0);
    }
    // Closed before the status is judged, since Unreadable throws and would leave the file open.
    _btclose(&fcb, kSource, __LINE__, 0);
    if (status != kBsOk && status != kBsEndOfFile && status != kBsKeyNotFound) Unreadable(status);
    return out;
}

}  // namespace accountanalysis

namespace Orba::Tax::DAL::Wrappers {

namespace {

// The account's name on the chart the totals were read for, else "Account N".
std::string AccountName(const PMCO_INT_REF& client, const BT_ORBA_ACCOUNT& key) {
    char text[61] = {};
    // BoundedText keeps the name within the 61 bytes of the buffer and drops a character cut at
    // its end.
    if (AccountDescriptions::GetAccountDescriptionCTax(client, g_Version2Client, &key,
                                                       CAccountTotalHelper::GetTotalsChartCode(), text))
        return accountanalysis::BoundedText(text, sizeof text);
    return "Account " + std::to_string(key.account);
}

}  // namespace

// Fills selected_ with the accounts of the totals block that are also in autoDisallowed; a null
// list leaves it empty. The rows come from the global acc_block and not from postingEntry, so the
// totals of that entry must be in place before the object is made.
AccountsExpenseTotals::AccountsExpenseTotals(const PMCO_INT_REF& client, std::uint32_t /*businessNumber*/,
                                             std::uint32_t postingEntry, double exchangeRate,
                                             const std::string& currency,
                                             const std::vector<BT_ORBA_ACCOUNT>* autoDisallowed,
                                             IDALConnect* /*connection*/)
    : client_no_(client.client_no), entry_(postingEntry), rate_(exchangeRate), currency_(currency) {
    if (autoDisallowed == nullptr) return;
    const int count = CAccountTotalHelper::GetNumberOfTotalsInAccBlock();
    for (int i = 0; i < count; ++i) {
        BT_ORBA_ACCOUNT key{};
        double total = 0;
        std::uint32_t flags = 0;
        if (!CAccountTotalHelper::GetTotalAt(i, &key, &total, &flags)) break;
        // Only account and sub-account are compared. The break after a match keeps an account
        // listed twice from being selected twice.
        for (const BT_ORBA_ACCOUNT& a : *autoDisallowed) {
            if (a.account != key.account || a.sub_account != key.sub_account) continue;
            selected_.push_back({key.account, key.sub_account, AccountName(client, key)});
            break;
        }
    }
}

// Reads the file on each call, so it shows what is stored at that moment, and it can throw as
// ReadEntry does. Analysed accounts are passed over; an account with no match gives an empty list.
std::vector<AccountsExpenseTotals::NarrativeRow> AccountsExpenseTotals::GetAccountNarratives(
    std::uint32_t firstKey, std::uint32_t secondKey) const {
    std::vector<NarrativeRow> out;
    for (const accountanalysis::StoredAccount& a : accountanalysis::ReadEntry(client_no_, entry_)) {
        if (a.analysed || a.account != firstKey || a.sub_account != secondKey) continue;
        for (const accountanalysis::StoredNarrative& n : a.narratives)
            out.push_back(NarrativeRow{n.text, n.amount, n.disallowed});
    }
    return out;
}

AccountsExpenseAnalysisPostings::AccountsExpenseAnalysisPostings(const PMCO_INT_REF& client,
                                                                 std::uint32_t /*businessNumber*/,
                                                                 std::uint32_t postingEntry,
                                                                 IDALConnect* /*connection*/)
    : client_no_(client.client_no), entry_(postingEntry) {}

// The first call reads the file and later calls return the same list, so changes stored in between
// are not seen by this object. An empty list is kept as well. If ReadEntry throws, accounts_ stays
// null and the next call tries again.
const std::vector<accountanalysis::StoredAccount>& AccountsExpenseAnalysisPostings::Accounts() const {
    if (accounts_ == nullptr) {
        auto read = std::make_unique<std::vector<accountanalysis::StoredAccount>>();
        // The list returned by ReadEntry lives until the loop ends and belongs to nobody else, so
        // its accounts can be moved out instead of copied.
        for (accountanalysis::StoredAccount& a : accountanalysis::ReadEntry(client_no_, entry_))
            if (a.analysed) read->push_back(std::move(a));
        accounts_ = std::move(read);
    }
    return *accounts_;
}

int AccountsExpenseAnalysisPostings::NumberOfAccounts() const { return static_cast<int>(Accounts().size()); }

std::vector<AccountsExpenseAnalysisPostings::AccountDetailsRow> AccountsExpenseAnalysisPostings::GetAccountDetails()
    const {
    // There is one row for each account and sub-account pair, but the row has no sub-account, so
    // an account number can occur more than once.
    std::vector<AccountDetailsRow> out;
    for (const accountanalysis::StoredAccount& a : Accounts()) out.push_back(AccountDetailsRow{a.account, a.name});
    return out;
}

// Matches on the account number alone, so the narratives of its sub-accounts are joined in
// sub-account order. The function of the same name in AccountsExpenseTotals needs both numbers to
// match.
std::vector<AccountsExpenseAnalysisPostings::NarrativeRow> AccountsExpenseAnalysisPostings::GetAccountNarratives(
    std::uint32_t account) const {
    std::vector<NarrativeRow> out;
    for (const accountanalysis::StoredAccount& a : Accounts()) {
        if (a.account != account) continue;
        for (const accountanalysis::StoredNarrative& n : a.narratives)
            out.push_back(NarrativeRow{n.text, n.amount, n.disallowed, n.trade_id, n.ctap_no});
    }
    return out;
}

}  // namespace Orba::Tax::DAL::Wrappers
