#pragma once
// Note tables both tagged families print alike: the directors' remuneration memorandum, one schedule of leased
// expensive cars, the tax on loans to participators and the warnings of a CTAP. Each adds its tables to the section
// it is given; the section has registered its note and titled itself before.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "busobjects/CorpLoan.h"
#include "xbrl/XBRL.h"

class AccountsExpenseTotalsSource;
class CorpTaxCalcDirectorsRemuneration;
class CorpTaxCalcLeasedExpensiveCars;
class CorpTaxCalcTradeProfitLoss;
class CorpTaxCalcWarnings;
struct LeasedCarScheduleTable;

namespace tagged {

// A director's figure as the memorandum prints it: "          -" (ten blanks and a hyphen) for nil, else the
// pounds in at least 12 characters.
std::string FormatDirectorAmount(double amount);

// The tables of the directors' remuneration memorandum, in the order made.
struct DirectorsTables {
    CXBRLTable* period = nullptr;  // the period lines; the currency note's table when there is one
    CXBRLTable* heading = nullptr;
    CXBRLTable* figures = nullptr;
    CXBRLTableColumn* figureColumns[6] = {};
};
// Makes the three tables of the memorandum and fills them: the period lines when the accounting period has
// several CTAPs, the heading line, a row per director, the totals under single rules when there are two or more,
// double rules, and the currency note when the client posts in a foreign currency.
DirectorsTables AddDirectorsRemunerationTables(CXBRLSection& section, const CorpTaxCalcDirectorsRemuneration& calc);

// A text broken at its spaces into lines of at most `width` characters (a word longer than the width stands alone on
// its line); one empty line for an empty text.
std::vector<std::string> WrapToColumn(const std::string& text, std::size_t width);

// One schedule of leased expensive cars in a table of its own (car, restriction, amount disallowed), the period line
// first when the period has several CTAPs, then a rule, the schedule's total and a double rule. Returns the total's
// value, untagged, for the caller to tag.
CXBRLDataValue* AddLeasedCarsSchedule(CXBRLSection& section, const CorpTaxCalcLeasedExpensiveCars& calc,
                                      const LeasedCarScheduleTable& schedule);

// The loans table of the loans to participators: name, then brought forward, outstanding at the end of the CTAP,
// repaid within and after nine months and carried forward, headed and with a blank line before it.
CXBRLTable* CreateLoansTable(CXBRLSection& section);
// " x " and the rate in percent with one decimal (two when the rate has them) and a decimal point whatever the
// locale (" x 32.5%", " x 33.75%").
std::string LoanTaxRateText(double rate);
// The date as "6 April 2016" (no leading zero).
std::string LongDateText(long day);
// The table of the tax on loans to participators: the tax chargeable and the reliefs, in two blocks split at the
// date the rate changed when the totals split it, then the tax due. Nothing of it is tagged.
void AddLoansTaxTable(CXBRLSection& section, const CCorpLoanTotals& totals);

// The warnings note's tables: the capital allowances additions check when `additions`, the fragment `fragment`
// for the non-corporate distributions warnings when `distributions`, the check's closing lines, and the accounts
// not allocated to an expense or income type that `trade` (when given) reports. Returns the last table made.
CXBRLTable* AddWarningsTables(CXBRLSection& section, const CorpTaxCalcWarnings& warnings,
                              const CorpTaxCalcTradeProfitLoss* trade, bool additions, bool distributions,
                              const std::string& fragment);
// True when `trade` reports accounts not allocated to an expense type or to an income type.
bool HasUnallocatedAccounts(const CorpTaxCalcTradeProfitLoss* trade);

// True when the accounts-expense source holds selected account totals or analysed accounts to print.
bool HasAccountAnalysis(const AccountsExpenseTotalsSource& source);
// The account analysis: a totaling table per selected account total (apportioned by `days`, the CTAP's days and
// the period's, when the CTAP is only part of the period) and per analysed account with its narratives (those of
// other CTAPs left out unless `ctapNumber` is -1), then the currency note of a client posting in a foreign
// currency. `tradeName` names a narrative's trade; empty for none. Returns the last table made.
CXBRLTotalingTable* AddAccountAnalysisTables(CXBRLSection& section, const AccountsExpenseTotalsSource& source,
                                             std::int32_t ctapNumber, std::pair<long, long> days,
                                             const std::function<std::string(long)>& tradeName);

}  // namespace tagged
