// The trading losses note of a CTAP: for a company with one trade, one table of the losses brought forward and
// their use (a CTAP without a loss) or of the CTAP's loss, its relief and the losses brought forward (a CTAP with a
// loss), with the balances split at 1 April 2017 in the "Pre" and "Post" columns; for a company with several
// trades, the per-trade tables.

#include "outputs/computation_report/calculators/CorpTaxCalcTradingLosses.h"
#include "outputs/tagged/TaggedReportConstants.h"
#include "outputs/tagged/dimensional/CTAPReportData.h"
#include "outputs/tagged/dimensional/CorpTaxReportContext.h"
#include "outputs/tagged/dimensional/ElementNames.h"
#include "outputs/tagged/dimensional/sections/LossesSections.h"

using namespace ctcomp;
using namespace lossnotes;

namespace {

// The columns of the single-trade table.
constexpr int kDescription = 0, kNote = 1, kPre = 2, kPost = 3, kInner = 4, kOuter = 5;

// A figure of the row printed with the layout; tagged when an element is given and, for `reformOnly`, the taxonomy
// knows the loss reform.
CXBRLDataValue* AddTaggedFigure(CXBRLTableRow* row, int column, double amount, const CXBRLUsingString& layout,
                                const char* element, const CXBRLAttributes* attributes, const CXBRLContext* context,
                                bool reformOnly) {
    // The amount is put in the cell as passed, so callers negate deductions themselves. A figure
    // that fails the tagging test below is still printed; only its tag is missing.
    CXBRLDataValue* value = row->AddValue(column, amount);
    value->SetUsingString(layout);
    // Rows whose element depends on the loss reform pass true for `reformOnly`, so under a
    // taxonomy without it they stay in the table untagged instead of using an element that
    // taxonomy does not know.
    if (element != nullptr && (!reformOnly || LossReformTagged())) value->SetTag(element, attributes, context, nullptr, false);
    return value;
}

// Starts a new row and returns it, so that the caller can fill its amount columns. A null label
// leaves the description cell without a value.
CXBRLTableRow* LabelledRow(CXBRLTable* table, const char* label) {
    CXBRLTableRow* row = table->CreateRow();
    if (label != nullptr) row->AddValue(kDescription, label);
    return row;
}


}  // namespace

// Sets `ctap_data_` and `calculator_` before anything else, because the row methods read
// `calculator_` without testing it for null. Each exit comes before StartNote, so a CTAP with
// nothing to show gets no note heading either.
void CCorpTaxSectionTradingLosses::BuildContent(CXBRLReportContext* context) {
    CCorpTaxReportContext* report = ReportContextOf(context);
    ctap_data_ = CTAPDataOf(report);
    calculator_ = ctap_data_ != nullptr ? ctap_data_->tradingLosses : nullptr;
    // The null test has to come first: it also covers missing CTAP data, and HasTradingLosses
    // below dereferences the pointer.
    if (calculator_ == nullptr || report->OptionsModel.getSuppressTradeComputation()) return;
    if (!calculator_->HasTradingLosses()) return;
    StartNote(report, "TradingLosses", " SUMMARY OF TRADING LOSSES", "Summary Of Trading Losses");
    AddLossesTable(report, calculator_->GetCompanyLosses());
}

// Chooses the layout. A non-empty trade list goes to the per-trade tables and leaves `table_`
// untouched; otherwise the table is built here, and the sign of the trading result decides which
// rows fill it.
void CCorpTaxSectionTradingLosses::AddLossesTable(CCorpTaxReportContext* report, const TradingLossesFigures& figures) {
    if (!report->GetTradesForCTAP(static_cast<std::int32_t>(GetCTAPNo())).empty()) {
        AddMultipleTradeTables(report);
        return;
    }
    table_ = CreateTable();
    // The columns must be created in the order of kDescription to kOuter, since the rows address
    // their cells by those numbers. A column inserted or moved here needs the constants changed
    // with it.
    description_column_ = table_->CreateColumn(20, 17);
    note_column_ = table_->CreateColumn(6, 10);
    pre_reform_column_ = table_->CreateColumn(10, 6);
    post_reform_column_ = table_->CreateColumn(10, 6);
    inner_amount_column_ = table_->CreateColumn(10, 6);
    outer_amount_column_ = table_->CreateColumn(10, 6);
    note_column_->AddToHeading("Note");
    // The Pre and Post columns are created even when the reform does not apply, which keeps kInner
    // and kOuter at 4 and 5 in both cases.
    AddReformHeadings(pre_reform_column_, post_reform_column_);
    inner_amount_column_->AddToHeading(kPoundSign);
    outer_amount_column_->AddToHeading(kPoundSign);
    // Only a result below zero counts as a loss: -5,000 gives the loss layout, while 0 or a profit
    // gives the brought forward layout.
    if (IsBelowZero(figures.trading_result)) AddCurrentLossRows(report, figures);
    else AddBroughtForwardRows(report, figures);
}

// Adds the opening balance, with its total in the column given by `total`, so that both layouts
// can share the row. The total is written without a test; both callers first check that
// `losses_bf` is above zero.
void CCorpTaxSectionTradingLosses::AddBroughtForwardBalanceRow(CCorpTaxReportContext* report,
                                                               const TradingLossesFigures& figures, int total) {
    const ContextSet* trade = report->GetUKTradeContextSet(static_cast<std::int32_t>(GetCTAPNo()), 0);
    const CXBRLAttributes* money = report->MoneyAttributes.get();
    CXBRLTableRow* row = LabelledRow(table_, "Losses brought forward");
    if (calculator_->LossesReformApplies()) {
        // A part that is not above zero leaves its cell empty. With 3,000 before the reform and
        // nothing after it, the row shows 3,000 under Pre, a blank under Post and 3,000 in the
        // total column.
        if (IsAboveZero(figures.losses_bf_pre))
            AddTaggedFigure(row, kPre, figures.losses_bf_pre, WholeAmountZeroLayout,
                            kBalanceOfLossesBroughtForwardCarriedForward, money,
                            BroughtForward(trade, PreLossReformQualifiers), true);
        if (IsAboveZero(figures.losses_bf_post))
            AddTaggedFigure(row, kPost, figures.losses_bf_post, WholeAmountZeroLayout,
                            kBalanceOfLossesBroughtForwardCarriedForward, money,
                            BroughtForward(trade, PostLossReformQualifiers), true);
    }
    // The three figures share one element and are told apart only by the qualifiers of their
    // contexts, so the total must keep NoQualifiers. It does not depend on the reform and is
    // tagged under either taxonomy.
    AddTaggedFigure(row, total, figures.losses_bf, WholeAmountZeroLayout, kBalanceOfLossesBroughtForwardCarriedForward,
                    money, BroughtForward(trade, NoQualifiers), false);
}

// Adds the closing balance. It uses the same element as the opening balance, so the CarriedForward
// context is what separates the two in the tagged data.
void CCorpTaxSectionTradingLosses::AddCarriedForwardBalanceRow(CCorpTaxReportContext* report,
                                                               const TradingLossesFigures& figures, int total) {
    const ContextSet* trade = report->GetUKTradeContextSet(static_cast<std::int32_t>(GetCTAPNo()), 0);
    const CXBRLAttributes* money = report->MoneyAttributes.get();
    CXBRLTableRow* row = LabelledRow(table_, "Losses carried forward");
    if (calculator_->LossesReformApplies()) {
        // Unlike the opening balance, the Pre and Post parts are written without a test for zero,
        // so an exhausted balance is still given its cell.
        AddTaggedFigure(row, kPre, figures.losses_cf_pre, WholeCurrencyLayout,
                        kBalanceOfLossesBroughtForwardCarriedForward, money,
                        CarriedForward(trade, PreLossReformQualifiers), true);
        AddTaggedFigure(row, kPost, figures.losses_cf_post, WholeCurrencyLayout,
                        kBalanceOfLossesBroughtForwardCarriedForward, money,
                        CarriedForward(trade, PostLossReformQualifiers), true);
    }
    AddTaggedFigure(row, total, figures.losses_cf, WholeCurrencyLayout, kBalanceOfLossesBroughtForwardCarriedForward,
                    money, CarriedForward(trade, NoQualifiers), false);
}

// The total is a parameter because the layouts take it from different figures: `bf_used_elsewhere`
// without a loss, `loss_against_investment_income` with one. The Pre and Post parts come from the
// `bf_used_elsewhere` split in both cases. Callers test the total before calling.
void CCorpTaxSectionTradingLosses::AddInvestmentIncomeRow(const TradingLossesFigures& figures, double total,
                                                          int column) {
    CXBRLTableRow* row = LabelledRow(table_, "Utilised against investment income");
    if (calculator_->LossesReformApplies()) {
        if (IsAboveZero(figures.bf_used_elsewhere_pre))
            AddFigure(row, kPre, -figures.bf_used_elsewhere_pre, WholeAmountZeroLayout);
        if (IsAboveZero(figures.bf_used_elsewhere_post))
            AddFigure(row, kPost, -figures.bf_used_elsewhere_post, WholeAmountZeroLayout);
    }
    AddFigure(row, column, -total, WholeAmountZeroLayout);
}

// Writes to the Post column without asking whether the reform applies, so callers must check that
// first, as both do.
void CCorpTaxSectionTradingLosses::AddNonTradingIncomeRow(CCorpTaxReportContext* report,
                                                          const TradingLossesFigures& figures, int column) {
    const ContextSet* company = report->GetCompanyContextSet(static_cast<std::int32_t>(GetCTAPNo()));
    CXBRLTableRow* row = LabelledRow(table_, "Utilised against non trading income");
    // The whole amount belongs to the Post column, so a use of 2,000 appears as -2,000 there and
    // again in the total column. Only the total is tagged, which reports the amount once.
    AddFigure(row, kPost, -figures.used_against_non_trading_income, WholeAmountZeroLayout);
    AddTaggedFigure(row, column, -figures.used_against_non_trading_income, WholeAmountZeroLayout,
                    kTradingLossesBroughtForwardAmountUsedAgainstTotalProfits, report->MoneyPlusSignAttributes.get(),
                    Period(company, NoQualifiers), true);
}

// Runs from the opening balance through the deductions to the closing balance, with totals in the
// outer column throughout; the inner column stays empty in this layout. The amounts come ready
// from the calculator, and nothing is added up here.
void CCorpTaxSectionTradingLosses::AddBroughtForwardRows(CCorpTaxReportContext* report,
                                                         const TradingLossesFigures& figures) {
    const bool split = calculator_->LossesReformApplies();
    const auto ctap = static_cast<std::int32_t>(GetCTAPNo());
    const ContextSet* trade = report->GetUKTradeContextSet(ctap, 0);
    const ContextSet* company = report->GetCompanyContextSet(ctap);
    const CXBRLAttributes* plus = report->MoneyPlusSignAttributes.get();

    if (IsAboveZero(figures.losses_bf)) {
        AddBroughtForwardBalanceRow(report, figures, kOuter);
        // The test is on the losses available, not on those used, so the row also appears with a
        // zero when losses could have been set against the trade but none were.
        if (IsAboveZero(figures.bf_available)) {
            CXBRLTableRow* row = LabelledRow(table_, "Utilised against trading income");
            if (split) {
                if (IsAboveZero(figures.overridden_pre))
                    AddFigure(row, kPre, -figures.overridden_pre, WholeAmountZeroLayout);
                if (IsAboveZero(figures.overridden_post))
                    AddFigure(row, kPost, -figures.overridden_post, WholeAmountZeroLayout);
            }
            AddTaggedFigure(row, kOuter, -figures.bf_used_against_same_trade, WholeAmountZeroLayout,
                            kTradingLossesBroughtForwardAmountUsedAgainstTradingProfits, plus,
                            Period(company, NoQualifiers), true);
        }
    }
    // This row and those after it stand outside the opening balance block, so each depends on its
    // own figure and not on `losses_bf`.
    if (IsAboveZero(figures.bf_used_elsewhere)) AddInvestmentIncomeRow(figures, figures.bf_used_elsewhere, kOuter);
    if (split && IsAboveZero(figures.used_against_non_trading_income)) AddNonTradingIncomeRow(report, figures, kOuter);
    if (split && !IsNil(figures.bf_surrendered_to_group)) {
        CXBRLTableRow* row = LabelledRow(table_, "B/Fwd Surrendered to group");
        AddFigure(row, kPost, -figures.bf_surrendered_to_group, WholeAmountZeroLayout);
        AddTaggedFigure(row, kOuter, -figures.bf_surrendered_to_group, WholeAmountZeroLayout,
                        kTradingLossesCarriedForwardSurrendered, plus, Period(trade, NoQualifiers), true);
    }
    if (IsAboveZero(figures.unavailable_to_carry_forward))
        AddFigure(LabelledRow(table_, "Losses unavailable to carry forward"), kOuter,
                  -figures.unavailable_to_carry_forward, WholeCurrencyLayout);
    // The rules share one row so that they line up under the columns they close; Pre and Post get
    // one only when they carry balances.
    CXBRLTableRow* rules = table_->CreateRow();
    if (split) {
        rules->AddValue(kPre, new CXBRLSingleLine());
        rules->AddValue(kPost, new CXBRLSingleLine());
    }
    rules->AddValue(kOuter, new CXBRLSingleLine());
    AddCarriedForwardBalanceRow(report, figures, kOuter);
    AddDoubleLineRow(table_, kOuter);
}

// Reached only with a trading result below zero, which is why the loss is negated to print as a
// positive amount and its uses are then printed as negatives.
void CCorpTaxSectionTradingLosses::AddCurrentLossRows(CCorpTaxReportContext* report,
                                                      const TradingLossesFigures& figures) {
    const bool split = calculator_->LossesReformApplies();
    const auto ctap = static_cast<std::int32_t>(GetCTAPNo());
    const ContextSet* trade = report->GetUKTradeContextSet(ctap, 0);
    const CXBRLAttributes* money = report->MoneyAttributes.get();
    const CXBRLAttributes* plus = report->MoneyPlusSignAttributes.get();
    // The running column: the outer one once a surrender takes the inner column for its own workings.
    const int running =
        !IsNil(figures.surrendered_to_group) || !IsNil(figures.bf_surrendered_to_group) ? kOuter : kInner;

    CXBRLTableRow* loss = LabelledRow(table_, "Trading loss");
    if (calculator_->LossesReformType1()) {
        // The loss is split by the two fractions. For a result of -10,000 with fractions 0.25 and
        // 0.75, Pre shows 2,500, Post 7,500 and the inner column 10,000. A share of nil leaves its
        // cell empty.
        const double pre = figures.trading_result * figures.pre_2017_fraction;
        const double post = figures.trading_result * figures.post_2017_fraction;
        if (!IsNil(pre))
            AddTaggedFigure(loss, kPre, -pre, WholeAmountZeroLayout, kAdjustedLossOfPeriod, money,
                            Period(trade, PreLossReformQualifiers), true);
        if (!IsNil(post))
            AddTaggedFigure(loss, kPost, -post, WholeAmountZeroLayout, kAdjustedLossOfPeriod, money,
                            Period(trade, PostLossReformQualifiers), true);
    }
    // The full loss goes in the inner column even when the running column is the outer one,
    // because the group surrender workings below start from it there.
    AddTaggedFigure(loss, kInner, -figures.trading_result, WholeAmountZeroLayout, kAdjustedLossOfPeriod, money,
                    Period(trade, NoQualifiers), false);

    if (!IsNil(figures.surrendered_to_group)) {
        CXBRLTableRow* row = LabelledRow(table_, "Surrendered to group");
        AddNoteRef(row, kNote, "GroupReliefSurrender");
        AddFigure(row, kInner, figures.surrendered_to_group, WholeAmountZeroLayout);
        // The rule and the unlabelled row after it form a subtotal, taken from the calculator's
        // own figure for the loss left after the surrender.
        AddSingleLineRow(table_, kInner);
        AddFigure(table_->CreateRow(), kInner, figures.loss_after_group_surrender, WholeAmountZeroLayout);
    }
    if (IsAboveZero(figures.loss_brought_back)) {
        AddFigure(LabelledRow(table_, "Loss brought back"), running, figures.loss_brought_back, WholeAmountZeroLayout);
        AddSingleLineRow(table_, running);
        AddFigure(table_->CreateRow(), running, figures.loss_after_brought_back, WholeAmountZeroLayout);
    }
    if (IsAboveZero(figures.current_year_claim)) {
        LabelledRow(table_, "Utilised:");
        AddTaggedFigure(LabelledRow(table_, "  current year"), running, -figures.current_year_claim,
                        WholeAmountZeroLayout, kLossesUsedAgainstTotalProfits, money, Period(trade, NoQualifiers),
                        false);
    }
    if (IsAboveZero(figures.loss_carried_back))
        AddTaggedFigure(LabelledRow(table_, "  carried back"), running, -figures.loss_carried_back,
                        WholeAmountZeroLayout, kLossesCarriedBack, money, Period(trade, NoQualifiers), false);
    if (IsAboveZero(figures.tax_credit_adjustment))
        AddFigure(LabelledRow(table_, "Tax credit adjustment"), running, -figures.tax_credit_adjustment,
                  WholeAmountZeroLayout);

    // With losses brought forward, the loss left from this period is shown as a subtotal and the
    // older losses are then added below it. This branch closes the table itself.
    if (IsAboveZero(figures.losses_bf)) {
        AddSingleLineRow(table_, running);
        AddFigure(LabelledRow(table_, "Loss remaining"), running, figures.loss_remaining, WholeAmountZeroLayout);
        AddBroughtForwardBalanceRow(report, figures, running);
        // A non-nil surrender here has already moved the running column to the outer one, so this
        // inner figure stands apart from the running balance.
        if (!IsNil(figures.bf_surrendered_to_group))
            AddTaggedFigure(LabelledRow(table_, "B/Fwd Surrendered to group"), kInner, figures.bf_surrendered_to_group,
                            WholeAmountZeroLayout, kTradingLossesCarriedForwardSurrendered, plus,
                            Period(trade, NoQualifiers), true);
        if (IsAboveZero(figures.loss_against_investment_income))
            AddInvestmentIncomeRow(figures, figures.loss_against_investment_income, kInner);
        if (split && IsAboveZero(figures.used_against_non_trading_income)) AddNonTradingIncomeRow(report, figures, kInner);
        if (IsAboveZero(figures.unavailable_to_carry_forward))
            AddFigure(LabelledRow(table_, "Losses unavailable to carry forward"), running,
                      -figures.unavailable_to_carry_forward, WholeCurrencyLayout);
        AddSingleLineRow(table_, running);
        AddCarriedForwardBalanceRow(report, figures, running);
        AddDoubleLineRow(table_, running);
        // Leaving here prevents a second closing balance; the rows below serve only a CTAP with no
        // losses brought forward.
        return;
    }
    if (IsAboveZero(figures.unavailable_to_carry_forward))
        AddFigure(LabelledRow(table_, "Losses unavailable to carry forward"), running,
                  -figures.unavailable_to_carry_forward, WholeCurrencyLayout);
    AddSingleLineRow(table_, running);
    // For a trade flagged as ended before the CTAP, the table closes on the remaining loss, passed
    // without an element, so no carried forward balance is reported for it.
    if (figures.trade_ended_before_ctap != 0)
        AddFigure(LabelledRow(table_, "Losses remaining"), running, figures.loss_remaining, WholeCurrencyLayout);
    else
        AddCarriedForwardBalanceRow(report, figures, running);
    AddDoubleLineRow(table_, running);
}
