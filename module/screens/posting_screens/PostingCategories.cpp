/*
 * Supplies the data behind a postings list: which categories are offered, which columns each one
 * has, and the text of each cell. A category row names a column set, PostingColumns turns that set
 * into headings, and PostingRowCells builds one cell per heading by matching the heading text.
 * Director rows take their figures from a linked list of directors when g_CTaxCurrency.version2 is
 * set, and otherwise from g_DirectorsTable and the ledger accounts. The client in g_CTaxCurrency
 * and the directors' data must therefore be loaded first. The date checks at the end compare a day
 * with that client's periods and may prompt the user.
 */
#include "screens/posting_screens/PostingCategories.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "records/client/ReadAccountTotals.h"
#include "bustaxaccounts/PostingsHelper.h"
#include "bustaxperiod/BusinessTypes.h"
#include "busobjects/MultipleTrade.h"
#include "bustax/btshfunctions.h"
#include "records/client/CTAPAccessors.h"
#include "records/client/AccountDescriptionHelper.h"
#include "records/client/ClientRecord.h"
#include "records/client/IncomeTypes.h"
#include "forms/format.h"
#include "postings/PostingFile.h"
#include "recordstore/kqhelpers.h"
#include "records/schedules/directors/Directors.h"
#include "sharedstrings/StringTableDEvu.h"
#include "taxdata/DatesDataAccess.h"
#include "winctl/boxes.h"

namespace {

using S = PostingColumnSet;

// Kind 0 lets a category branch into the three kinds. Types 10 and 11 are fixed at account total
// (5) and specific posting (3), so they have no such choice.
const std::vector<PostingCategory> kTradeWithKinds = {
    {"Disallowed Expense Accounts", 10, 5, S::DisallowedAccounts},
    {"Trade Income Disallowed", 4, 0, S::IncomeType},
    {"Trade Expenses Disallowed", 3, 0, S::ExpenseType},
    {"Miscellaneous Income", 1, 0, S::General},
    {"Property Income", 18, 0, S::PropertyIncome},
    {"Property Expenses", 5, 0, S::PropertyExpenses},
    {"Loan Relationships (Taxed at Source)", 13, 0, S::TaxedAtSource},
    {"Directors' Remuneration", 11, 3, S::Directors},
    {"Loan Relationships", 8, 0, S::General},
    {"Charges on Income", 2, 0, S::Charges},
    {"Investment Income", 15, 0, S::Investment},
    {"Trading Expenses Allowable", 16, 0, S::ExpenseType},
};
// Every row is fixed at kind 3. Type 10 has no row here because its only kind is the account
// total, and types 3, 4 and 16 use the General columns without a type column.
const std::vector<PostingCategory> kTradeSpecific = {
    {"Trade Income Disallowed", 4, 3, S::General},
    {"Trade Expenses Disallowed", 3, 3, S::General},
    {"Miscellaneous Income", 1, 3, S::General},
    {"Property Income", 18, 3, S::PropertyIncome},
    {"Property Expenses", 5, 3, S::PropertyExpenses},
    {"Loan Relationships (Taxed at Source)", 13, 3, S::TaxedAtSource},
    {"Directors' Remuneration", 11, 3, S::Directors},
    {"Loan Relationships", 8, 3, S::General},
    {"Charges on Income", 2, 3, S::Charges},
    {"Investment Income", 15, 3, S::Investment},
    {"Trading Expenses Allowable", 16, 3, S::General},
};
// Types 5, 10 and 18 have no row of their own for a property client. Types 3, 4 and 16 carry the
// property captions instead.
const std::vector<PostingCategory> kPropertyWithKinds = {
    {"Property Income Disallowed", 4, 0, S::IncomeType},
    {"Property Expenses Disallowed", 3, 0, S::ExpenseType},
    {"Miscellaneous Income", 1, 0, S::General},
    {"Loan Relationships (Taxed at Source)", 13, 0, S::TaxedAtSource},
    {"Directors' Remuneration", 11, 3, S::Directors},
    {"Loan Relationships", 8, 0, S::General},
    {"Charges on Income", 2, 0, S::Charges},
    {"Investment Income", 15, 0, S::Investment},
    {"Property Expenses Allowable", 16, 3, S::ExpenseType},
};
// Derived by copying the table above, so a row added there appears here too. The copy runs during
// static initialization and needs kPropertyWithKinds to be defined earlier in the same source
// file. The column sets stay as they were, so the income and expense type columns remain.
const std::vector<PostingCategory> kPropertySpecific = [] {
    std::vector<PostingCategory> rows = kPropertyWithKinds;
    for (PostingCategory& r : rows) r.kind = kKindSpecific;
    return rows;
}();

// Text beyond 255 characters is cut off by snprintf. The arguments must match the format exactly,
// which is why callers cast to long or int first.
std::string Printf(const char* format, auto... args) {
    char text[256];
    std::snprintf(text, sizeof text, format, args...);
    return text;
}

// Types not listed, such as 11, leave both the account and the posting number cells blank.
bool AccountShownFor(std::uint32_t type) {
    switch (type) {
        case 1: case 2: case 3: case 4: case 5: case 8: case 10: case 13: case 15: case 16: case 18: return true;
        default: return false;
    }
}

// The account's balance with the posting type's sign, as a positive figure.
double SignedTotal(const POSTING& p) {
    double total = GetAccountTotalForKey(&p.account);
    // SetSign changes the balance in place through the pointer, according to the posting type.
    CPostingsHelper::SetSign(static_cast<int>(p.posting_type), &total);
    return total;
}

// Right-aligned in at least ten characters with no decimals, so 1234.6 becomes six spaces and
// 1235. Pence are rounded for display only.
std::string Amount(double v) { return Printf("%*.*f", 10, 0, v); }
std::string YesNo(bool yes) { return yes ? "Y" : "N"; }

}  // namespace

const char* PostingKindName(std::uint16_t kind) {
    switch (kind) {
        case kKindAccountTotal: return "ORBA account total";
        case kKindLedgerPosting: return "ORBA posting";
        case kKindSpecific: return "Specific posting";
        // Kind 0, used by categories that offer all three kinds, also ends up here and has an
        // empty caption.
        default: return "";
    }
}

const std::vector<PostingCategory>& PostingCategoryTable(bool property, bool withLedgerKinds) {
    if (property) return withLedgerKinds ? kPropertyWithKinds : kPropertySpecific;
    return withLedgerKinds ? kTradeWithKinds : kTradeSpecific;
}

bool OffersLedgerKinds(const G_CURRENCY& client) {
    return client.has_profits_record == 0 && !IsCharityBaseChart(client.base_chart);
}

// Tags start at 0 while list positions start at 1, so Patent royalties is tag 1 at position 2.
const std::vector<TaggedText>& ChargeKinds() {
    static const std::vector<TaggedText> rows = {
        {"Gift Aid", 0}, {"Patent royalties", 1}, {"Annual payments", 2}, {"Other charges", 3}};
    return rows;
}
// The rows are in display order, not tag order, so a tag must be looked up and not worked out from
// its position.
const std::vector<TaggedText>& ExpenseTypes() {
    static const std::vector<TaggedText> rows = {
        {"Depreciation", 32},          {"Entertaining", 12},       {"Fines and penalties", 72},
        {"Political donations", 71},   {"Capital expenditure", 6}, {"General provisions", 34},
        {"Legal and professional", 1}, {"Other disallowable", 69}, {kNotSelected, -1}};
    return rows;
}
const std::vector<TaggedText>& IncomeTypes() {
    // The rows (with their income categories) are kept with the client's records; the list ends with "Not selected".
    static const std::vector<TaggedText> rows = [] {
        std::vector<TaggedText> list;
        // TaggedText holds a bare pointer, so the row texts must stay in place for the life of the
        // program. The list is built once, on the first call, and later calls return the same
        // vector.
        for (const IncomeTypeRow& row : IncomeTypeRows()) list.push_back(TaggedText{row.text, row.tag});
        list.push_back(TaggedText{kNotSelected, -1});
        return list;
    }();
    return rows;
}

// The first row with the tag wins. An unknown tag and the -1 of the closing row both give the "Not
// selected" text.
std::string TagText(const std::vector<TaggedText>& list, std::int32_t tag) {
    for (const TaggedText& t : list)
        if (t.tag == tag && std::strcmp(t.text, kNotSelected) != 0) return t.text;
    return kNotSelected;
}

// Expense type position 3 gives tag 72, and position 9, the closing row, gives -1. The 0 returned
// for a position outside the list is also the tag of Gift Aid, so the result alone does not tell
// the two apart.
std::int32_t TagAtPosition(const std::vector<TaggedText>& list, int position) {
    if (position < 1 || position > static_cast<int>(list.size())) return 0;
    return list[static_cast<std::size_t>(position - 1)].tag;
}

// Reverse of TagAtPosition for real rows: expense tag 72 gives position 3. The "Not selected" row
// is skipped by its text, so tag -1 gives 0 and not that row's position.
int PositionOfTag(const std::vector<TaggedText>& list, std::int32_t tag) {
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].tag == tag && std::strcmp(list[i].text, kNotSelected) != 0) return static_cast<int>(i + 1);
    return 0;
}

bool IsTradeNameColumnShown(std::uint16_t postingType, bool multipleTrades) {
    if (!multipleTrades) return false;
    return postingType == 2 || postingType == 3 || postingType == 4 || postingType == 10 || postingType == 16;
}

// Headings double as keys: PostingRowCells compares them as text, so a renamed heading must be
// changed there as well. The None set yields an empty list.
std::vector<PostingColumn> PostingColumns(PostingColumnSet set, std::uint16_t postingType, bool multipleTrades) {
    std::vector<PostingColumn> c;
    switch (set) {
        case S::General:
            c = {{"Account", 55}, {"Posting", 50}, {"Description", 226}, {"Amount", 72}, {"Date", 82},
                 {"Use post date?", 92}, {"Trade Name", 100}};
            break;
        case S::TaxedAtSource:
            c = {{"Account", 52}, {"Posting", 48}, {"Description", 173}, {"Net", 70}, {"Gross", 70}, {"Date", 72}};
            break;
        case S::Investment:
            c = {{"Account", 55}, {"Posting", 50}, {"Description", 226}, {"Amount", 72}, {"Date", 82}};
            break;
        case S::Charges:
            c = {{"Account", 55}, {"Posting", 50}, {"Description", 190}, {"Amount", 70}, {"Date", 72},
                 {"Trade?", 60}, {"Trade Name", 100}};
            break;
        case S::PropertyExpenses:
            c = {{"Account", 52}, {"Posting", 48}, {"Description", 188}, {"Amount", 70}, {"Date", 72},
                 {"Trade?", 60}, {"Use post date?", 92}};
            break;
        case S::PropertyIncome:
            c = {{"Account", 55}, {"Posting", 50}, {"Description", 226}, {"Amount", 72}, {"Date", 82},
                 {"Use post date?", 92}};
            break;
        case S::Directors: c = {{"Name", 190}, {"Details", 75}, {"Salary", 110}, {"Bonus etc.", 110}}; break;
        case S::DisallowedAccounts:
            c = {{"Account", 55}, {"Description", 290}, {"Disallowed Balance", 140}, {"Use post date?", 92},
                 {"Expense Type", 290}, {"Trade Name", 100}};
            break;
        case S::IncomeType:
            c = {{"Account", 55}, {"Posting", 50}, {"Description", 226}, {"Amount", 72}, {"Date", 82},
                 {"Use post date?", 92}, {"Income Type", 290}, {"Trade Name", 100}};
            break;
        case S::ExpenseType:
            c = {{"Account", 55}, {"Posting", 50}, {"Description", 226}, {"Amount", 72}, {"Date", 82},
                 {"Use post date?", 92}, {"Expense Type", 290}, {"Trade Name", 100}};
            break;
        case S::None: break;
    }
    // Sets list the trade column unconditionally and it is taken out here by heading, wherever it
    // stands. General has seven columns for type 4 with multiple trades, but six for type 1.
    if (!IsTradeNameColumnShown(postingType, multipleTrades))
        std::erase_if(c, [](const PostingColumn& col) { return std::strcmp(col.heading, "Trade Name") == 0; });
    return c;
}

// Cells are built in column order, and the order matters: the Account cell fills in the account,
// date and amount of p that later cells read. A set whose Account column came after those would
// show the values p held before.
std::vector<std::string> PostingRowCells(PostingColumnSet set, POSTING& p, bool multipleTrades) {
    const std::uint32_t type = p.posting_type;
    std::vector<std::string> cells;
    for (const PostingColumn& c : PostingColumns(set, static_cast<std::uint16_t>(type), multipleTrades)) {
        const std::string h = c.heading;
        if (h == "Account") {
            if (p.kind == kKindLedgerPosting) {
                // The lookup writes to a copy so that only the account, date and amount are taken
                // over, and only on success. After a failed lookup p keeps what it had, and its
                // description, tag and trade number are never replaced.
                POSTING ledger = p;
                if (ORBAPostingsDataAccess::GetORBAPosting(&g_CTaxCurrency, g_CTaxCurrency.posting_entry_no, p.number,
                                                           &ledger)) {
                    p.account = ledger.account;
                    p.date = ledger.date;
                    p.amount = ledger.amount;
                }
            } else if (p.kind == kKindAccountTotal) {
                // A total's record keeps its account key in number and last_field, so the key is
                // rebuilt here before the description and balance are looked up by it.
                p.account.account = p.number;
                p.account.sub_account = p.last_field;
            }
            // A sub-account is added after a slash: account 4000 with sub-account 2 shows as
            // 4000/2, and with sub-account 0 as plain 4000.
            if (p.kind == kKindSpecific || !AccountShownFor(type))
                cells.emplace_back();
            else if (p.account.sub_account != 0)
                cells.push_back(Printf("%ld/%ld", long(p.account.account), long(p.account.sub_account)));
            else
                cells.push_back(Printf("%ld", long(p.account.account)));
        } else if (h == "Posting") {
            // Only ledger postings have a number to show. Type 10 is excluded although its account
            // is shown, as its rows are for whole accounts.
            cells.push_back(p.kind == kKindLedgerPosting && AccountShownFor(type) && type != 10
                                ? Printf("%*ld", 4, long(p.number))
                                : std::string());
        } else if (h == "Description") {
            if (p.kind == kKindAccountTotal) {
                AccountDescriptionHelper helper;
                // Cleared first so that a failed lookup leaves a blank cell and not the text of an
                // earlier row in a reused buffer.
                std::memset(p.description, 0, sizeof p.description);
                (void)helper.GetAccountDescription(&p.account, p.description);  // no description shows blank
            }
            cells.push_back(std::string(p.description).substr(0, 60));
        } else if (h == "Net") {
            // Net and Gross complement each other for type 13: a specific posting fills Net, while
            // ledger postings and account totals fill Gross. The other cell shows 0.
            cells.push_back(Amount(type == 13 && p.kind == kKindSpecific ? p.amount : 0.0));
        } else if (h == "Gross") {
            double v = 0.0;
            // The ledger amount is negated here, so a posting of -500 shows as 500.
            if (type == 13 && p.kind == kKindLedgerPosting) v = -p.amount;
            if (type == 13 && p.kind == kKindAccountTotal) v = SignedTotal(p);
            cells.push_back(Amount(v));
        } else if (h == "Amount" || h == "Disallowed Balance") {
            double v = 0.0;
            // Type 13 has its own Net and Gross cells, so this one stays at 0. A specific posting
            // keeps its stored sign, while ledger postings and totals are shown as magnitudes.
            if (type != 13) {
                if (p.kind == kKindSpecific) v = p.amount;
                if (p.kind == kKindLedgerPosting) {
                    v = p.amount;
                    CPostingsHelper::SetSign(static_cast<int>(type), &v);
                    v = std::fabs(v);
                }
                if (p.kind == kKindAccountTotal) v = std::fabs(SignedTotal(p));
            }
            cells.push_back(Amount(v));
        } else if (h == "Date") {
            cells.push_back(p.date != 0 ? fp::FormatDate(static_cast<long>(p.date)) : std::string());
        } else if (h == "Use post date?") {
            // A specific posting has no separate flag to read here: a non-zero date means Y. The
            // other kinds use use_posting_date, where only the value 1 counts as Y.
            cells.push_back(YesNo(p.kind == kKindSpecific ? p.date != 0 : p.use_posting_date == 1));
        } else if (h == "Trade?") {
            // Two fields with opposite senses feed this column: charges store the character Y for
            // trade, while the other set stores not_trade, where 0 means Y.
            cells.push_back(set == S::Charges ? YesNo(p.trade_flag == 'Y') : YesNo(p.not_trade == 0));
        } else if (h == "Expense Type") {
            // Expense tags count from 0 and income tags from 1, so a tag of 0 in the income column
            // below shows as not selected without a search.
            cells.push_back(p.tag >= 0 ? TagText(ExpenseTypes(), p.tag) : std::string(kNotSelected));
        } else if (h == "Income Type") {
            cells.push_back(p.tag >= 1 ? TagText(IncomeTypes(), p.tag) : std::string(kNotSelected));
        } else if (h == "Trade Name") {
            Orba::Tax::DAL::Wrappers::CMultipleTrade trade;
            // Trade number 0 means no trade and skips the lookup. A number that is not found
            // leaves the cell blank, and a found name is cut to 40 characters.
            const bool found = p.trade_no != 0 && Orba::Tax::DAL::Wrappers::CMultipleTrade::FindTrade(
                                                      g_CTaxCurrency.client_ref, static_cast<long>(p.trade_no), &trade);
            cells.push_back(found ? trade.GetName().substr(0, 40) : std::string());
        } else {
            // Keeps the row as long as the column list. The Directors headings land here, since
            // their cells come from the director functions below.
            cells.emplace_back();
        }
    }
    return cells;
}

const CT600DirectorNode* DirectorNodeAt(int position) {
    constexpr int kFirstCTAPCode = 6;
    const CT600Struct* first = GetCT600StructForCTAP(kFirstCTAPCode);
    const CT600DirectorNode* node = first != nullptr ? first->directors_remuneration.directors : nullptr;
    // Position 0 is the head of the list. The walk stops at null when the list is too short, and a
    // negative position is turned into null on return. Each call walks from the start.
    for (int i = 0; node != nullptr && i < position; ++i) node = node->next;
    return position >= 0 ? node : nullptr;
}

namespace {

// The name of a ledger director slot, empty when the slot holds none.
std::string SlotName(int slot) {
    if (slot < 0 || slot >= kDirectorsTableSize) return {};
    const DIR_REC& d = g_DirectorsTable[slot];
    // The length is bounded by the field size, so a name that fills the whole field without a
    // terminator is still read correctly.
    return std::string(d.name, strnlen(d.name, sizeof d.name));
}

}  // namespace

std::string DirectorRowName(int director) {
    const std::string unspecified = CStringTableDEvu::GetString(240).c_str();
    if (g_CTaxCurrency.version2 != 0) {
        const CT600DirectorNode* node = DirectorNodeAt(director);
        if (node == nullptr) return {};
        const std::string name = node->name;
        // The bound keeps the table index below in range, since the linked list may be longer than
        // the ledger table. The unspecified entry is shown without a number.
        if (name == unspecified || director >= kDirectorsTableSize) return name;
        return Printf("%d. %s", int(g_DirectorsTable[director].order_key), name.c_str());
    }
    // Tested before the slot name, because otherwise this row would get a number like an ordinary
    // director. Ordinary slots are numbered from 1, so slot 0 shows as 1.
    if (director == kUnspecifiedDirectorsSlot) return unspecified;
    const std::string name = SlotName(director);
    return name.empty() ? Printf("%d. UNREGISTERED", director + 1) : Printf("%d. %s", director + 1, name.c_str());
}

namespace {
// One value shared by all callers in the program, with no locking.
int g_directorIndexOverride = kNoDirectorIndexOverride;
}  // namespace

int DirectorIndexOverride() { return g_directorIndexOverride; }

// The old value is saved before it is replaced, so scopes can nest. With 2 set outside and 5
// inside, the end of the inner scope brings back 2 and the end of the outer one brings back 9999.
ScopedDirectorIndexOverride::ScopedDirectorIndexOverride(int director) : previous_(g_directorIndexOverride) {
    g_directorIndexOverride = director;
}
ScopedDirectorIndexOverride::~ScopedDirectorIndexOverride() { g_directorIndexOverride = previous_; }

double GetDirectorRemunerationAvailable(int director, const POSTING& details) {
    if (g_CTaxCurrency.version2 != 0) {
        const CT600DirectorNode* node = DirectorNodeAt(director);
        return node != nullptr ? node->salary : 0.0;
    }
    // Only the account slot is overridden. The bonus deducted below still comes from the details
    // passed in, so the caller must pass the record of the overriding director. The version 2 path
    // ignores the override.
    const int slot = g_directorIndexOverride != kNoDirectorIndexOverride ? g_directorIndexOverride : director;
    // The ledger total is negated to make remuneration positive, and is rounded before the bonus
    // is deducted. A balance of -30000 with a bonus of 5000 leaves 25000.
    return BTSHFunctions::round(-GetAccountTotalByNumber(DirectorSlotAccount(slot))) - details.directors[0];
}

double GetDirectorRemunerationPosted(int director, const POSTING& details) {
    if (g_CTaxCurrency.version2 != 0) {
        const CT600DirectorNode* node = DirectorNodeAt(director);
        return node != nullptr ? node->bonus : 0.0;
    }
    return details.directors[0];
}

bool DirectorRowHasContent(int director, const POSTING& details, bool hasDetails) {
    // The name and the details flag are tested first, so the ledger total is read only for rows
    // that have neither. An unnamed slot with a balance is still kept, and then appears as
    // UNREGISTERED.
    return !SlotName(director).empty() || hasDetails ||
           kqdoubcmp(GetDirectorRemunerationAvailable(director, details), 0.0) != 0 ||
           kqdoubcmp(GetDirectorRemunerationPosted(director, details), 0.0) != 0;
}

bool IsDateInTradingPeriod(long day) {
    long start = CDatesDataAccess::GetDateTradeBegun(g_CTaxCurrency.client_ref);
    long end = CDatesDataAccess::GetDateTradeEnded(g_CTaxCurrency.client_ref);
    // Each end falls back on its own. A trade with a start date but no end date runs from that
    // start to the end of the accounting period.
    if (start == 0) start = g_CTaxCurrency.period_start.GetDay();
    if (end == 0) end = g_CTaxCurrency.period_end.GetDay();
    return day >= start && day <= end;
}

bool IsDateInAccountingPeriod(long day) {
    return day >= g_CTaxCurrency.period_start.GetDay() && day <= g_CTaxCurrency.period_end.GetDay();
}

// These are the types that can show a trade name, apart from type 2, whose dates are held to the
// accounting period.
bool UsesTradingPeriod(std::uint16_t postingType) {
    return postingType == 4 || postingType == 3 || postingType == 10 || postingType == 16;
}

const char* PostingDateQuestion(bool tradingPeriod) {
    return tradingPeriod ? "Posting date is outside the trading period. \n This posting will not be included in the "
                           "account totals. \n Do you still want to save the posting ? "
                         : "Posting date is outside the current accounting period. \n This posting will not be "
                           "included in the account totals. \n Do you still want to save the posting ? ";
}

// The prompt appears only for a date outside the period, so this can block on the user. Any reply
// other than Yes returns false, and the caller must then not save.
bool ConfirmPostingDate(long day, bool tradingPeriod) {
    const bool inside = tradingPeriod ? IsDateInTradingPeriod(day) : IsDateInAccountingPeriod(day);
    if (inside) return true;
    return wp_promptbox("Posting Date", PostingDateQuestion(tradingPeriod), WP_YESNO, WP_NOKEY, 0) == WP_YESKEY;
}
