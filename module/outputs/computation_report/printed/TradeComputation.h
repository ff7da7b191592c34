#pragma once
// The trade (or property business) computation of the printed basic computation: the profit per accounts of the
// CTAP, the items added back, the items deducted, trading charges and the trading losses brought forward, down to
// the net trading profit; and the line printers its two lists share.

#include <cstddef>
#include <string>
#include <vector>

#include "sharedtypes/sharedtypes.h"

class AccountsExpenseTotalsSource;

// The opening word of the adjustment list being printed; each line printer prints it in the first column and then
// leaves six blanks, so that only the first line of a list carries it.
inline constexpr std::size_t kAdjustmentPrefixSize = 64;
extern char g_AdjustmentPrefix[kAdjustmentPrefixSize];

// An adjustment line of the additions in the five-column set: the prefix, the label and the amount in the second
// money column (a zero amount prints blank; the ZeroShown form prints it as 0).
void PrintTradeAdditionLine(const char* label, double amount);
void PrintTradeAdditionLineZeroShown(const char* label, double amount);
// A line of the deductions: with `single` (the list has one line) in the third column as a negative amount,
// otherwise in the second column as it stands.
void PrintTradeDeductionLine(const char* label, double amount, bool single);

// A label cut to fit a 161-byte buffer (160 bytes and the end), at a whole UTF-8 character.
std::string BoundedLabel(const std::string& label, std::size_t size = 161);

// One line of the deductions list: its label, the amount printed and the amount added to the total.
struct TradeDeductionLine {
    std::string label;
    double printed = 0;
    double added = 0;
};
// The lines the deductions list prints for the CTAP of `result` (the active CTAP), with their sources and tests;
// brings the return record's capital allowances up to date first. Prints nothing.
std::vector<TradeDeductionLine> CollectTradeDeductionLines(G_CURRENCY* client, ctap_datastruct* result,
                                                           double profitOnDisposal, double remunerationNowPaid);

// The profit line with its apportionment note and the items added back; answers their total.
double PrintTradeAdjustments(G_CURRENCY* client, double profit, double netProfit, double lossOnDisposals,
                             double remunerationNotPaid, AccountsExpenseTotalsSource* source);
// The items deducted ("Less: "), none when `count` is 0 or below; answers their total.
double PrintTradeAdjustmentsDeducted(G_CURRENCY* client, int count, double profitOnDisposals,
                                     double remunerationNowPaid);

// The trade computation of a company with several trades: each trade's, as the trade profit calculator works it
// out (profit per accounts, items added back and deducted, trading charges, result), then the trades' profits, the
// losses brought forward they use, and the net trading profit the computation goes on from.
void PrintMultipleTradeComputation(G_CURRENCY* client, AccountsExpenseTotalsSource* source);

// The apportionment note under the profit line: "  (<days>/<trading days> of £<net profit>)".
std::string ApportionmentNote(long days, long tradingDays, double netProfit);
// The restriction text of a leased car of the schedule.
std::string LeasedCarRestrictionText(std::int32_t businessType, std::int32_t leaseStart, std::int32_t co2,
                                     double retailPrice, double rental);
