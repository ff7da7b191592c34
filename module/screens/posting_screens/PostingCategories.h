#pragma once
// The model behind the postings window: the category tables its tree shows, the kinds of posting, the column sets
// of its postings list with the value of each cell, the shared lists of charge kinds, expense and income types, and
// the two posting-date checks every posting screen makes before it saves.

#include <cstdint>
#include <string>
#include <vector>

#include "sharedtypes/postings.h"

struct G_CURRENCY;
struct CT600DirectorNode;

// Kinds of posting: the record type of the posting's record.
inline constexpr std::uint16_t kKindSpecific = 3;
inline constexpr std::uint16_t kKindLedgerPosting = 4;
inline constexpr std::uint16_t kKindAccountTotal = 5;

// The posting type of directors' remuneration (details records, one per director).
inline constexpr std::uint16_t kPostingTypeDirectors = 11;

enum class PostingColumnSet {
    None,
    General,
    TaxedAtSource,
    Investment,
    Charges,
    PropertyExpenses,
    PropertyIncome,
    Directors,
    DisallowedAccounts,
    IncomeType,
    ExpenseType,
};

struct PostingCategory {
    const char* name;
    std::uint16_t posting_type;
    std::uint16_t kind;  // 0: the three kinds are offered as child rows; else the category's only kind
    PostingColumnSet columns;
};

// The caption of a kind row: "ORBA account total", "ORBA posting", "Specific posting".
const char* PostingKindName(std::uint16_t kind);
// The kind rows under a category with kind 0, in tree order: 5, 4, 3.
inline constexpr std::uint16_t kKindRows[3] = {kKindAccountTotal, kKindLedgerPosting, kKindSpecific};

// The category table for a client: property (subtype 1) or trade, with or without the accounts-production kinds.
const std::vector<PostingCategory>& PostingCategoryTable(bool property, bool withLedgerKinds);
// The table the postings window uses for the loaded client: ledger kinds unless the client keeps a profits record
// or its chart family is a charity chart.
bool OffersLedgerKinds(const G_CURRENCY& client);

// A row of the shared lists of charge kinds, expense types and income types.
struct TaggedText {
    const char* text;
    std::int32_t tag;
};
inline constexpr const char* kNotSelected = "Not selected";
// Charge kinds (up to the first empty text), expense types and income types (both end their real rows with "Not
// selected"). Income type 9 is the patent box adjustment. An expense type's tag is the adjustment code the tagged
// computation names its line by (12 entertaining, 32 depreciation, ...): the posting read carries it in its account
// key's fourth word.
const std::vector<TaggedText>& ChargeKinds();
const std::vector<TaggedText>& ExpenseTypes();
const std::vector<TaggedText>& IncomeTypes();
inline constexpr std::int32_t kPatentBoxIncomeType = 9;
// The text of a tag in a list; "Not selected" when the tag is not in it.
std::string TagText(const std::vector<TaggedText>& list, std::int32_t tag);
// The tag at a 1-based position of a list (0 when the position is outside the list).
std::int32_t TagAtPosition(const std::vector<TaggedText>& list, int position);
// The 1-based position of a tag in a list, 0 when it is not there.
int PositionOfTag(const std::vector<TaggedText>& list, std::int32_t tag);

// A column of the postings list.
struct PostingColumn {
    const char* heading;
    int width;
};
std::vector<PostingColumn> PostingColumns(PostingColumnSet set, std::uint16_t postingType, bool multipleTrades);
// The cells of a posting row for the column set, left to right; the posting buffer is filled in as the account
// column would (a link's ledger posting, a total's account and balance).
std::vector<std::string> PostingRowCells(PostingColumnSet set, POSTING& p, bool multipleTrades);
// Whether the "Trade Name" column is shown for the posting type.
bool IsTradeNameColumnShown(std::uint16_t postingType, bool multipleTrades);

// Rows of the directors' category (posting type 11). A row stands for a director: on a version-2 chart the
// director at a position of the first CTAP's directors' figures, otherwise a slot of the ledger's director list
// (0 to 11, and 12 for the directors not named). The ledger's directors are read by ReadDirectorsSorted first.
// The posting buffer holds the director's details record (cleared when there is none).
//
// The director at a position of the first CTAP's directors' figures (version-2 charts); null past the last.
const CT600DirectorNode* DirectorNodeAt(int position);
// The "Name" cell of the row.
std::string DirectorRowName(int director);
// "Salary": the remuneration voted less the bonus posted (version 2: the director's salary). While a director
// index override is in force, the voted remuneration is that of the overriding slot instead of the row's.
double GetDirectorRemunerationAvailable(int director, const POSTING& details);
// The director index override: kNoDirectorIndexOverride when not set. A screen that shows one director's figures
// through the row functions sets it for as long as it needs it, and it is cleared again when the scope ends.
inline constexpr int kNoDirectorIndexOverride = 9999;
int DirectorIndexOverride();
class ScopedDirectorIndexOverride {
public:
    explicit ScopedDirectorIndexOverride(int director);
    ~ScopedDirectorIndexOverride();
    ScopedDirectorIndexOverride(const ScopedDirectorIndexOverride&) = delete;
    ScopedDirectorIndexOverride& operator=(const ScopedDirectorIndexOverride&) = delete;

private:
    int previous_;
};
// "Bonus etc.": the bonus of the details record (version 2: the director's bonus).
double GetDirectorRemunerationPosted(int director, const POSTING& details);
// A row is kept when its director is named, has a salary or bonus, or has a details record.
bool DirectorRowHasContent(int director, const POSTING& details, bool hasDetails);

// The posting-date checks: the trading period (the trade's start and end dates, else the accounting period's) and
// the accounting period, both days included.
bool IsDateInTradingPeriod(long day);
bool IsDateInAccountingPeriod(long day);
// Which period applies to a posting type's dates on the specific posting and account posting screens: the trading
// period for 4, 3, 10 and 16, else the accounting period.
bool UsesTradingPeriod(std::uint16_t postingType);
// Asks the posting-date question for a date outside the period; true when the posting may be saved (a date inside
// the period, or the person answered Yes).
bool ConfirmPostingDate(long day, bool tradingPeriod);
// "Posting date is outside the ..." question texts.
const char* PostingDateQuestion(bool tradingPeriod);
