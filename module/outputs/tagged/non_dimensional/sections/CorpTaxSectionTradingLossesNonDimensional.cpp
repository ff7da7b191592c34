/*
 * Prints the trading losses note of a CTAP, either as one wide table with a row per trade and a
 * total, or as a vertical statement when the report lists no trades for the CTAP. BuildContent
 * stores the CTAP's data and calculator in members and opens the note; PrintTradingLosses then
 * picks the form. The vertical form depends on the result's sign, and its two printers add rows
 * through AddAmountRow, which writes to the table_ created just before. The figures come ready
 * from the calculator, apart from sign changes and small sums made here.
 */
#include "outputs/tagged/non_dimensional/sections/CorpTaxSectionTradingLossesNonDimensional.h"

#include <algorithm>

#include "outputs/computation_report/calculators/CorpTaxCalcTradingLosses.h"
#include "outputs/tagged/TaggedReportConstants.h"
#include "outputs/tagged/TaggedTableRows.h"
#include "outputs/tagged/non_dimensional/CTAPReportDataNonDimensional.h"
#include "outputs/tagged/non_dimensional/CorpTaxReportContextNonDimensional.h"
#include "recordstore/kqhelpers.h"

namespace {

using Section = CCorpTaxSectionTradingLossesNonDimensional;

bool NonZero(double v) { return kqdoubcmp(v, 0.0) != 0; }
// False for zero as well as for negative amounts, so a row guarded by this test is left out in
// both cases.
bool Above(double v) { return kqdoubcmp(v, 0.0) > 0; }

// The figures of the trades table's money columns 2 to 13, in column order. A trade's "Trading loss" adds its
// positive use against other trades; the total row shows the losses arising alone.
struct LossColumns {
    double figures[12];
};
// With 1,000 arising and 200 used against other trades, a trade's row shows a trading loss of
// 1,200 and the 200 again in its own column. The total row passes true and shows its arising
// figure without that addition. The initialiser's order decides which heading each figure falls
// under.
LossColumns ColumnsOf(const TradingLossesFigures& r, bool totalRow) {
    const double arising = r.losses_arising_in_ctap +
                           (!totalRow && Above(r.used_against_other_trades) ? r.used_against_other_trades : 0.0);
    return LossColumns{{r.losses_bf, arising, r.used_against_other_trades, r.bf_used_elsewhere,
                        r.loss_against_investment_income, r.GetLossBroughtBack(), r.GetUtilisedCurrentYear(),
                        r.GetSurrenderedToGroup(), r.GetTaxCreditAdjustment(), r.GetUnavailableToCarryForward(),
                        r.GetLossCarriedBack(), r.GetLossesCarriedForward()}};
}

// Entry n heads figures[n] of LossColumns, so the two lists must be reordered together.
constexpr const char* kTradeColumnHeadings[12] = {
    "Losses brought forward",         "Trading loss",           "Utilised against other trades",
    "Utilised S393(1)",               "Utilised S393(8)",       "Loss brought back",
    "Utilised (S393A): Current year", "Surrendered to Group",   "Adjustments to tax credits",
    "Unavailable to carry forward",   "Utilised (S393A): Carried back", "Losses carried forward",
};

}  // namespace

// Falls back to the CTAP's own year context when there is no map, no entry for the trade, or an
// entry whose context is null.
const CXBRLContext* Section::GetTradeContext(std::uint32_t tradeId) const {
    if (data_->TradeYearContexts != nullptr) {
        const auto found = data_->TradeYearContexts->find(static_cast<std::int32_t>(tradeId));
        if (found != data_->TradeYearContexts->end() && found->second.YearContext != nullptr)
            return found->second.YearContext;
    }
    return data_->YearContext;
}

// A null description gives an unlabelled row, used for subtotals. A negative column gives a row
// with text alone; amount and layout are then ignored and the result is null, so a caller that
// tags the value must pass a real column.
CXBRLDataValue* Section::AddAmountRow(const char* description, int column, double amount,
                                      const CXBRLUsingString& layout) {
    CXBRLTableRow* row = table_->CreateRow();
    if (description != nullptr) row->AddValue(kDescription, description);
    return column < 0 ? nullptr : AddAmount(row, column, amount, layout);
}

void Section::BuildContent(CXBRLReportContext* context) {
    CCorpTaxReportContextNonDimensional* report = ReportContextOf(context);
    data_ = &CTAPDataOf(report);
    calculator_ = data_->tradingLosses;
    // Both exits come before StartNote, so a suppressed or empty note leaves no heading behind.
    if (report->OptionsModel.getSuppressTradeComputation()) return;
    if (calculator_ == nullptr || !calculator_->HasTradingLosses()) return;
    StartNote(report, SectionKey::TradingLosses, " SUMMARY OF TRADING LOSSES", " - Summary Of Trading Losses");
    PrintTradingLosses(report, calculator_->GetCompanyLosses());
}

void Section::PrintTradingLosses(CCorpTaxReportContextNonDimensional* report, const TradingLossesFigures& r) {
    // This path fills trades_table_ and leaves table_ alone, so AddAmountRow must not be used in
    // it.
    if (!report->GetTradesInCTAP(GetCTAPNo()).empty()) {
        PrintMultipleTradeLosses(report, r);
        return;
    }
    table_ = CreateTable();
    columns_[kDescription] = AddDescriptionColumn(table_);
    columns_[kNote] = AddNoteColumn(table_);
    columns_[kM1] = AddInnerMoneyColumn(table_);
    columns_[kM2] = AddInnerMoneyColumn(table_);
    // A result of exactly zero counts as no loss and takes the second form.
    if (kqdoubcmp(r.trading_result, 0.0) < 0)
        PrintTradingLoss(report, r);
    else
        PrintLossesWithoutLoss(report, r);
}

void Section::PrintMultipleTradeLosses(CCorpTaxReportContextNonDimensional* report, const TradingLossesFigures& total) {
    trades_table_ = CreateTable();
    trades_columns_[0] = trades_table_->CreateColumn(10, 16);
    trades_columns_[0]->AddToHeading("");
    // Column 0 holds the trade's name, hence the offset of one: column 1 takes heading and figure
    // 0, column 12 takes 11.
    for (int c = 1; c < 13; ++c) {
        trades_columns_[c] = trades_table_->CreateColumn(10, 22);
        trades_columns_[c]->AddToHeading(kTradeColumnHeadings[c - 1]);
        trades_columns_[c]->AddToHeading(kPoundSign);
    }
    const auto addFigures = [&](CXBRLTableRow* row, const LossColumns& figures) {
        for (int c = 1; c < 13; ++c)
            row->AddValue(c, report->CreateMoneyValue(figures.figures[c - 1], "", nullptr, nullptr, false));
    };
    for (const auto& trade : report->GetTradesInCTAP(GetCTAPNo())) {
        const TradingLossesFigures* r =
            calculator_->FindTradeLosses(static_cast<std::uint32_t>(trade.GetMultipleTradeId()));
        // A trade the calculator has no figures for gets no row at all, rather than a row of
        // zeros.
        if (r == nullptr) continue;
        CXBRLTableRow* row = trades_table_->CreateRow();
        row->AddValue(0, trade.GetName());
        addFigures(row, ColumnsOf(*r, false));
    }
    tagged::AddRuleRow(trades_table_, 1, 12, false);
    CXBRLTableRow* row = trades_table_->CreateRow();
    row->AddValue(0, "Total");
    // The total is the company's figures as passed in, not a sum of the rows above, so a skipped
    // trade does not change it.
    addFigures(row, ColumnsOf(total, true));
    tagged::AddRuleRow(trades_table_, 1, 12, true);
}

void Section::PrintLossesWithoutLoss(CCorpTaxReportContextNonDimensional*, const TradingLossesFigures& r) {
    if (Above(r.losses_bf)) {
        AddAmountRow("Losses brought forward", kM2, r.losses_bf, Layout16D0Zero);
        // The use shown is capped by both the profit and what is left of the losses. With 500
        // brought forward and 100 used elsewhere, 400 is available: a profit of 300 shows -300, a
        // profit of 900 shows -400.
        const double available = r.losses_bf - r.bf_used_elsewhere;
        if (Above(available))
            AddAmountRow("Utilised S393(1)", kM2, -std::min(r.trading_result, available), Layout16D0Zero);
    }
    if (Above(r.loss_against_investment_income))
        AddAmountRow("Utilised S393(8)", kM2, -r.loss_against_investment_income, Layout16D0Zero);
    if (Above(r.GetUnavailableToCarryForward()))
        AddAmountRow("Losses unavailable to carry forward", kM2, -r.GetUnavailableToCarryForward(), Layout16D0NilUK);
    AddSingleLineRow(table_, kM2);
    AddAmountRow("Losses carried forward", kM2, r.GetLossesCarriedForward(), Layout16D0NilUK);
    AddDoubleLineRow(table_, kM2);
}

// The trading result is negative here, so it is negated to show the loss as a positive amount:
// -1,000 prints as 1,000.
void Section::PrintTradingLoss(CCorpTaxReportContextNonDimensional* report, const TradingLossesFigures& r) {
    const bool surrendered = NonZero(r.GetSurrenderedToGroup());
    // With a surrender, the inner column holds the loss, the surrender and their subtotal, and
    // later rows move to the outer column. Without one, everything stays in the inner column.
    const int x = surrendered ? kM2 : kM1;
    AddAmountRow("Trading loss", kM1, -r.trading_result, Layout16D0Zero);
    if (surrendered) {
        CXBRLDataValue* value = AddAmountRow("Surrendered to group", kM1, r.GetSurrenderedToGroup(), Layout16D0Zero);
        // The note reference goes on the table's last row, so this must run before another row is
        // created.
        AddNoteRef(table_->GetRows().back().get(), kNote, SectionKey::GroupReliefSurrender);
        value->SetTag(kSurrenderedElement, report->PlusSignAttributes.get(), GetTradeContext(r.trade_id), nullptr,
                      true);
        AddSingleLineRow(table_, kM1);
        AddAmountRow(nullptr, kM1, r.loss_after_group_surrender, Layout16D0Zero);
    }
    if (Above(r.GetLossBroughtBack())) {
        AddAmountRow("Loss brought back", x, r.GetLossBroughtBack(), Layout16D0Zero);
        AddSingleLineRow(table_, x);
        AddAmountRow(nullptr, x, r.loss_after_brought_back, Layout16D0Zero);
    }
    if (Above(r.current_year_claim)) {
        // The column of -1 makes this a caption for the claim row below.
        AddAmountRow("Utilised (S393A):", -1, 0.0, Layout16D0Zero);
        AddAmountRow("  current year", x, -r.current_year_claim, Layout16D0Zero);
    }
    if (Above(r.GetLossCarriedBack())) AddAmountRow("  carried back", x, -r.GetLossCarriedBack(), Layout16D0Zero);
    if (Above(r.GetTaxCreditAdjustment()))
        AddAmountRow("Tax credit adjustment", x, -r.GetTaxCreditAdjustment(), Layout16D0Zero);

    // Losses brought forward need an extra subtotal before they join the statement. This branch
    // prints its own closing total and returns, so the ending below serves only trades without
    // them.
    if (Above(r.losses_bf)) {
        AddSingleLineRow(table_, x);
        AddAmountRow("Loss remaining", x, r.loss_remaining, Layout16D0Zero);
        AddAmountRow("Losses brought forward", x, r.losses_bf, Layout16D0Zero);
        if (Above(r.loss_against_investment_income))
            AddAmountRow("Utilised S393(8)", x, -r.loss_against_investment_income, Layout16D0Zero);
        if (Above(r.GetUnavailableToCarryForward()))
            AddAmountRow("Losses unavailable to carry forward", x, -r.GetUnavailableToCarryForward(), Layout16D0NilUK);
        AddSingleLineRow(table_, x);
        AddAmountRow("Losses carried forward", x, r.GetLossesCarriedForward(), Layout16D0NilUK);
        AddDoubleLineRow(table_, x);
        return;
    }
    if (Above(r.GetUnavailableToCarryForward()))
        AddAmountRow("Losses unavailable to carry forward", x, -r.GetUnavailableToCarryForward(), Layout16D0NilUK);
    AddSingleLineRow(table_, x);
    // A trade that ended before the CTAP keeps its loss remaining: nothing of it is carried forward.
    if (r.trade_ended_before_ctap != 0)
        AddAmountRow("Losses remaining", x, r.loss_remaining, Layout16D0NilUK);
    else
        AddAmountRow("Losses carried forward", x, r.GetLossesCarriedForward(), Layout16D0NilUK);
    AddDoubleLineRow(table_, x);
}
