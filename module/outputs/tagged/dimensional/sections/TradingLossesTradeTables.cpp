// The trading losses note of a company with several trades: tables of seven columns, one per trade headed by its
// name and a bold "Total" column, the last table filled with blank columns; one row per loss movement in the
// order of the CTAP's losses legislation. A trade's losses brought forward, its loss of the CTAP, the loss used
// against total profits, the loss carried back and the losses carried forward are tagged in the trade's own
// context as a company with one trade tags its trade's; the Total column is printed only.

#include <cmath>

#include "outputs/computation_report/calculators/CorpTaxCalcTradingLosses.h"
#include "outputs/tagged/TaggedReportConstants.h"
#include "outputs/tagged/dimensional/CTAPReportData.h"
#include "outputs/tagged/dimensional/CorpTaxReportContext.h"
#include "outputs/tagged/dimensional/ElementNames.h"
#include "outputs/tagged/dimensional/sections/LossesSections.h"

using namespace ctcomp;
using namespace lossnotes;

namespace {

constexpr std::uint8_t kRuleAbove = 1;
constexpr std::uint8_t kShowAbsolute = 2;

// What fills a row: the amount of a trade's figures and of the company's (the Total), and the flags each gives.
struct TradeRowSource {
    int id;
    double TradingLossesFigures::*trade;
    double TradingLossesFigures::*total;
    std::uint8_t tradeFlags;
    std::uint8_t totalFlags;
};
using F = TradingLossesFigures;
constexpr TradeRowSource kTradeRows[] = {
    {0, &F::losses_bf, &F::losses_bf, kShowAbsolute, kShowAbsolute},
    {1, &F::bf_used_against_same_trade_signed, &F::bf_used_elsewhere, kShowAbsolute, kShowAbsolute},
    {2, &F::used_against_other_trades, &F::used_against_other_trades, 0, kShowAbsolute},
    {3, &F::used_against_investment_income, &F::used_against_investment_income, kShowAbsolute, kShowAbsolute},
    {4, &F::trade_used_against_non_trading_income, &F::trade_used_against_non_trading_income, kShowAbsolute,
     kShowAbsolute},
    {5, &F::bf_used_against_other_trades, &F::bf_used_against_other_trades, 0, kShowAbsolute},
    {6, &F::trade_bf_surrendered_to_group, &F::trade_bf_surrendered_to_group, kShowAbsolute, kShowAbsolute},
    {7, &F::losses_arising_in_ctap, &F::losses_arising_in_ctap, kShowAbsolute, kShowAbsolute},
    {8, &F::loss_brought_back, &F::loss_brought_back, kShowAbsolute, kShowAbsolute},
    {9, &F::used_against_total_profits, &F::used_against_total_profits, kShowAbsolute, kShowAbsolute},
    {10, &F::loss_carried_back, &F::loss_carried_back, kShowAbsolute, kShowAbsolute},
    {11, &F::surrendered_to_group, &F::surrendered_to_group, kShowAbsolute, kShowAbsolute},
    {12, &F::tax_credit_adjustment, &F::tax_credit_adjustment, kShowAbsolute, kShowAbsolute},
    {13, &F::unavailable_to_carry_forward, &F::unavailable_to_carry_forward, kShowAbsolute, kShowAbsolute},
    {14, &F::losses_cf, &F::losses_cf, kRuleAbove, kRuleAbove},
};

// The tagged rows of a trade's column: the element, the context of the trade's set it takes, and whether the fact is
// negative though printed as its size (a use of the loss, as the one-trade table prints it in brackets).
enum class TagContext { kBroughtForward, kPeriod, kCarriedForward };
struct TradeRowTag {
    int id;
    const char* element;
    TagContext context;
    bool negative;
};
constexpr TradeRowTag kTradeRowTags[] = {
    {0, kBalanceOfLossesBroughtForwardCarriedForward, TagContext::kBroughtForward, false},
    {7, kAdjustedLossOfPeriod, TagContext::kPeriod, false},
    {9, kLossesUsedAgainstTotalProfits, TagContext::kPeriod, true},
    {10, kLossesCarriedBack, TagContext::kPeriod, true},
    {14, kBalanceOfLossesBroughtForwardCarriedForward, TagContext::kCarriedForward, false},
};

// Tags a trade's figure of row `id` when the row is one of kTradeRowTags.
void TagTradeFigure(CCorpTaxReportContext* report, CXBRLDataValue* cell, int id, std::int32_t ctap,
                    std::int32_t trade, double value) {
    if (cell == nullptr || IsNil(value)) return;
    for (const TradeRowTag& tag : kTradeRowTags) {
        if (tag.id != id) continue;
        const ContextSet* set = report->GetUKTradeContextSet(ctap, trade);
        const CXBRLContext* context = tag.context == TagContext::kBroughtForward ? BroughtForward(set, NoQualifiers)
                                      : tag.context == TagContext::kCarriedForward
                                          ? CarriedForward(set, NoQualifiers)
                                          : Period(set, NoQualifiers);
        if (context == nullptr) return;
        const CXBRLAttributes* attributes =
            tag.negative && value > 0 ? report->MoneyMinusSignAttributes.get() : report->MoneyAttributes.get();
        cell->SetTag(tag.element, attributes, context, nullptr, false);
        return;
    }
}

// A trade's column (width 10, style 20) headed by its name over "£"; null without a table.
CXBRLTableColumn* CreateTradeColumn(const std::string& heading, CXBRLTable* table) {
    if (table == nullptr) return nullptr;
    CXBRLTableColumn* column = table->CreateColumn(10, 20);
    column->AddToHeading(heading);
    column->AddToHeading(kPoundSign);
    return column;
}

}  // namespace

void CCorpTaxSectionTradingLosses::SetRowAmount(int columnKey, int rowId, double amount, std::uint8_t flags) {
    if (IsNil(amount)) return;
    const auto found = rows_.find(rowId);
    if (found == rows_.end()) {
        TradingLossesRow row;
        const auto label = TradingLossesRowTexts.find(rowId);
        row.label = label != TradingLossesRowTexts.end() ? label->second : std::string();
        row.RuleAbove = (flags & kRuleAbove) != 0 ? 1 : 0;
        row.ShowAbsolute = (flags & kShowAbsolute) != 0 ? 1 : 0;
        row.amounts[columnKey] = amount;
        rows_.emplace(rowId, std::move(row));
        return;
    }
    found->second.amounts[columnKey] = amount;
}

CCorpTaxSectionTradingLosses::ColumnQueue CCorpTaxSectionTradingLosses::CollectTradeRows(CCorpTaxReportContext* report) {
    ColumnQueue queue;
    rows_.clear();
    bool anyFound = false;
    for (const CCorpTaxReportContext::Trade& trade : report->GetTradesForCTAP(static_cast<std::int32_t>(GetCTAPNo()))) {
        const auto id = static_cast<int>(trade.GetMultipleTradeId());
        if (const TradingLossesFigures* figures = calculator_->FindTradeLosses(static_cast<std::uint32_t>(id))) {
            anyFound = true;
            for (const TradeRowSource& source : kTradeRows)
                SetRowAmount(id, source.id, figures->*source.trade, source.tradeFlags);
        }
        queue.emplace_back(id, trade.GetName());
    }
    // The Total follows whenever any trade has figures, whether or not the last one listed has.
    if (anyFound) {
        const TradingLossesFigures& company = calculator_->GetCompanyLosses();
        for (const TradeRowSource& source : kTradeRows)
            SetRowAmount(total_column_key_, source.id, company.*source.total, source.totalFlags);
        queue.emplace_back(total_column_key_, "Total");
    }
    return queue;
}

void CCorpTaxSectionTradingLosses::AddMultipleTradeTables(CCorpTaxReportContext* report) {
    ColumnQueue queue = CollectTradeRows(report);
    const auto n = static_cast<int>(queue.size());
    if (n == 0) return;
    const int tables = (n + columns_per_table_ - 1) / columns_per_table_;
    for (int t = 0; t < tables; ++t) {
        CXBRLTable* table = CreateTable();
        table->CreateColumn(35, 16);
        std::map<int, int> columns;  // column key -> its index in the table
        for (int c = 1; c <= columns_per_table_; ++c) {
            if (!queue.empty()) {
                CreateTradeColumn(queue.front().second, table);
                columns[queue.front().first] = c;
                queue.pop_front();
            } else {
                table->CreateColumn(10, 20);
            }
        }
        const auto ruleRow = [&] {
            CXBRLTableRow* rule = table->CreateRow();
            rule->AddValue(0, new CXBRLSingleLine());
            for (const auto& [key, index] : columns) rule->AddValue(index, new CXBRLSingleLine());
        };
        for (const int id : calculator_->GetRowOrder()) {
            const auto found = rows_.find(id);
            if (found == rows_.end() || found->second.amounts.empty()) continue;
            const TradingLossesRow& source = found->second;
            if (source.RuleAbove != 0) ruleRow();
            CXBRLTableRow* row = table->CreateRow();
            row->AddValue(0, source.label);
            for (const auto& [key, index] : columns) {
                const auto amount = source.amounts.find(key);
                if (amount == source.amounts.end()) {
                    row->AddValue(index, report->CreateMoneyValue(0, std::string(), nullptr, nullptr, false));
                    continue;
                }
                const double value = source.ShowAbsolute != 0 ? std::fabs(amount->second) : amount->second;
                CXBRLDataValue* cell =
                    row->AddValue(index, report->CreateMoneyValue(value, std::string(), nullptr, nullptr, false));
                if (key == total_column_key_)
                    cell->SetBold();
                else
                    TagTradeFigure(report, cell, id, static_cast<std::int32_t>(GetCTAPNo()), key, value);
            }
        }
        ruleRow();
        table->CreateRow();
    }
}
