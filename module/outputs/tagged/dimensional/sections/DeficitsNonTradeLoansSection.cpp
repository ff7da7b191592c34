// The note of a CTAP's deficits on non-trading loan relationships: the deficit of the period and its use, the
// deficit brought back and its use, the deficit brought forward and its use, each block closed by its subtotal when
// another block is shown too, and the deficit carried forward, split at 1 April 2017 where the CTAP's losses
// legislation asks for it. Tagged in the CTAP's company contexts.

#include <algorithm>
#include <cmath>

#include "bustaxperiod/AccountPeriod.h"
#include "outputs/computation_report/calculators/CorpTaxCalcDeductions.h"
#include "outputs/tagged/TaggedReportConstants.h"
#include "outputs/tagged/dimensional/CTAPReportData.h"
#include "outputs/tagged/dimensional/CorpTaxReportContext.h"
#include "outputs/tagged/dimensional/ElementNames.h"
#include "outputs/tagged/dimensional/sections/LossesSections.h"
#include "sharedtypes/sharedtypes.h"

using namespace ctcomp;

namespace {

// Prints a five-column table from figures the calculator has already worked out, adding little
// beyond signs, the split of the period's deficit and one set-off. BuildContent checks that there
// is something to show, creates the columns and hands over to AddRows, which writes the rows in
// call order. These constants are column positions, so they must follow the order in which
// BuildContent creates the columns. The calculator's line counts decide where subtotals fall, and
// its subtotal count decides the column of the closing figure.
constexpr int kDescription = 0, kPre = 1, kPost = 2, kAmount = 3, kSubtotal = 4;

}  // namespace

// Sets the members AddRows depends on. AddRows dereferences calculator_ and its return_record
// without testing them again, so both null checks must stay ahead of the call. The suppress option
// and HasDeficits are tested before StartNote, so a CTAP with nothing to show gets no heading.
void CCorpTaxSectionDeficitsNonTradeLoans::BuildContent(CXBRLReportContext* context) {
    CCorpTaxReportContext* report = ReportContextOf(context);
    ctap_data_ = CTAPDataOf(report);
    calculator_ = ctap_data_ != nullptr ? ctap_data_->deficitsNonTradeLoans : nullptr;
    if (calculator_ == nullptr || calculator_->return_record == nullptr) return;
    if (report->OptionsModel.getSuppressLoanRelationships() || !calculator_->HasDeficits()) return;
    StartNote(report, "DeficitsNonTradeLoans", " SUMMARY OF DEFICITS ON NON-TRADING LOAN RELATIONSHIPS",
              "Summary of deficits on non-trading loan relationships");
    table_ = CreateTable();
    // All five columns are created whether or not the figures are split, which keeps the amount at
    // position 3 and the subtotal at 4 in either case.
    description_column_ = table_->CreateColumn(20, 17);
    pre_column_ = table_->CreateColumn(10, 6);
    post_column_ = table_->CreateColumn(10, 6);
    amount_column_ = table_->CreateColumn(10, 6);
    subtotal_column_ = table_->CreateColumn(10, 6);
    lossnotes::AddReformHeadings(pre_column_, post_column_);
    amount_column_->AddToHeading(kPoundSign);
    subtotal_column_->AddToHeading(kPoundSign);
    AddRows(report);
}

void CCorpTaxSectionDeficitsNonTradeLoans::AddRows(CCorpTaxReportContext* report) {
    const CorpTaxCalcDeficitsNonTradeLoans& calc = *calculator_;
    const CT600Struct& record = *calc.return_record;
    const CT600ScheduleDIIIRecord& deficits = record.schedule_d_case_3.record;
    const CT600DeductionsAndReliefs& reliefs = record.deductions_and_reliefs;
    // Two separate switches: reform splits the brought-forward and carried-forward figures into
    // the pre and post columns, while reformTags attaches the reform elements. With reform set and
    // reformTags clear, the split is printed without tags.
    const bool reform = calc.split_brought_forward != 0;
    const bool reformTags = lossnotes::LossReformTagged();
    const ContextSet* set = report->GetCompanyContextSet(static_cast<std::int32_t>(GetCTAPNo()));
    const CXBRLContext* period = set != nullptr ? set->GetPeriodContext(NoQualifiers) : nullptr;
    const CXBRLContext* broughtForward = set != nullptr ? set->GetBroughtForwardContext(NoQualifiers) : nullptr;
    const CXBRLContext* carriedForward = set != nullptr ? set->GetCarriedForwardContext(NoQualifiers) : nullptr;
    const CXBRLAttributes* plus = report->MoneyPlusSignAttributes.get();
    // Adds the row to the table as soon as it is called, so the figure must be tested first;
    // calling it ahead of the test would leave a label with no amount.
    const auto labelled = [this](const char* label) {
        CXBRLTableRow* row = table_->CreateRow();
        row->AddValue(kDescription, label);
        return row;
    };
    const auto tag = [plus](CXBRLDataValue* value, const char* element, const CXBRLContext* context) {
        value->SetTag(element, plus, context, nullptr, false);
    };
    // Draws the rule under the amount column, then puts the figure on a fresh row one column to
    // the right. The value is returned so that the brought-forward block can tag it.
    const auto subtotal = [this](double amount) {
        AddSingleLineRow(table_, kAmount);
        return AddFigure(table_->CreateRow(), kSubtotal, amount, WholeCurrencyLayout);
    };

    // The period's own deficit and its use.
    if (IsBelowZero(calc.deficits_for_period)) {
        CXBRLTableRow* row = labelled("Deficits for this period");
        if (calc.split_this_period != 0) {
            // The period's deficit is held as a negative and printed as a positive. A deficit of
            // -1,200 with fractions 0.25 and 0.75 prints 300 in the pre column, 900 in the post
            // column and 1,200 as the amount; a nil share leaves its cell empty.
            const double pre = calc.deficits_for_period * calc.pre_reform_fraction;
            const double post = calc.deficits_for_period * calc.post_reform_fraction;
            if (!IsNil(pre)) AddFigure(row, kPre, -pre, WholeAmountZeroLayout);
            if (!IsNil(post)) AddFigure(row, kPost, -post, WholeAmountZeroLayout);
        }
        tag(AddFigure(row, kAmount, -calc.deficits_for_period, WholeAmountLayout), kLoanRelationshipsNon_tradingDeficit,
            period);
    }
    // The stored sign is dropped before negating, so the surrender prints as a deduction whichever
    // way the record holds it: 400 and -400 both give -400.
    if (!IsNil(deficits.surrendered_group_relief))
        tag(AddFigure(labelled("Group relief"), kAmount, -std::fabs(deficits.surrendered_group_relief),
                      WholeAmountLayout),
            kLoanRelationshipsSurrenderedAsGroupRelief, period);
    if (const double utilised = reliefs.NonTradeDeficits.GetVal(); !IsNil(utilised))
        AddFigure(labelled("Utilised"), kAmount, -utilised, WholeAmountLayout);
    if (!IsNil(deficits.carried_back))
        tag(AddFigure(labelled("Carried Back"), kAmount, -std::fabs(deficits.carried_back), WholeAmountLayout),
            kLoanRelationshipsNon_tradeLoanRelationshipDeficitCarriedBack, period);
    // The block is closed only if it has lines and another block does too; a lone block keeps its
    // figures in the amount column with no subtotal. The other two blocks use the same test with
    // the roles exchanged. calc.subtotal_count has to agree with these tests, because it places
    // the carried-forward figure.
    if (calc.this_period_lines != 0 && (calc.brought_back_lines > 0 || calc.brought_forward_lines > 0))
        subtotal(calc.this_period_subtotal);

    // The deficit brought back from a later period and its set-off against this period's profits.
    if (!IsNil(deficits.brought_back))
        tag(AddFigure(labelled("Deficit brought back"), kAmount, deficits.brought_back, WholeAmountLayout),
            kLoanRelationshipsNon_tradeLoanRelationshipDeficitBroughtBack, period);
    // The loan-relationship result of this CTAP's own result record: the report's copy of the current CTAP's
    // holds whichever CTAP was collected last by the time the sections are built.
    const ctap_datastruct* result =
        ctap_data_->ctap != nullptr && ctap_data_->ctap->GetCTAXResult() != nullptr ? ctap_data_->ctap->GetCTAXResult()
                                                                                    : calc.current_result;
    const double loanRelationships = result != nullptr ? result->loan_relationships : 0.0;
    if (record.income.a.NetOfDeficitCarriedBack != 0 && !IsNil(loanRelationships)) {
        // The set-off is the lower of the two figures: with 500 brought back, loan relationships
        // of 300 give 300 and of 800 give 500.
        const double setOff = loanRelationships <= deficits.brought_back ? loanRelationships : deficits.brought_back;
        AddFigure(labelled("Utilised"), kAmount, std::fabs(setOff), WholeAmountLayout);
    }
    if (calc.brought_back_lines != 0 && (calc.this_period_lines > 0 || calc.brought_forward_lines > 0))
        subtotal(calc.brought_back_subtotal);

    // The deficit brought forward and its use.
    if (!IsNil(deficits.bf_total)) {
        CXBRLTableRow* row = labelled("Deficit brought forward");
        // Each part appears only when positive, but the total in the amount column is written and
        // tagged for any balance that is not nil, split or not.
        if (reform && IsAboveZero(deficits.bf_pre)) {
            CXBRLDataValue* pre = AddFigure(row, kPre, deficits.bf_pre, WholeAmountZeroLayout);
            // The same element is used again for the carried-forward part; the context alone tells
            // the opening figure from the closing one.
            if (reformTags) tag(pre, kLoanRelationshipsPre_lossReformNon_tradeLoanRelationshipDeficit, broughtForward);
        }
        if (reform && IsAboveZero(deficits.bf_post)) {
            CXBRLDataValue* post = AddFigure(row, kPost, deficits.bf_post, WholeAmountZeroLayout);
            if (reformTags) tag(post, kLoanRelationshipsPost_lossReformNon_tradeLoanRelationshipDeficit, broughtForward);
        }
        tag(AddFigure(row, kAmount, deficits.bf_total, WholeAmountLayout),
            kLoanRelationshipsNon_tradeLoanRelationshipDeficit, broughtForward);
    }
    if (const double nonTrading = record.income.b.NonTradeDeficitsBroughtForward; !IsNil(nonTrading)) {
        CXBRLTableRow* row = labelled("Utilised against non trading income");
        if (reform && IsAboveZero(deficits.bf_utilised_pre))
            AddFigure(row, kPre, -deficits.bf_utilised_pre, WholeAmountZeroLayout);
        if (reform && IsAboveZero(deficits.bf_utilised_post))
            AddFigure(row, kPost, -deficits.bf_utilised_post, WholeAmountZeroLayout);
        CXBRLDataValue* total = AddFigure(row, kAmount, -std::fabs(nonTrading), WholeAmountLayout);
        if (reformTags) tag(total, kLoanRelationshipsNon_tradeDeficitsBroughtForwardSetAgainstNon_tradingProfits, period);
    }
    if (const double totalProfits = reliefs.CarriedForwardNonTradeDeficits; !IsNil(totalProfits)) {
        CXBRLTableRow* row = labelled("Utilised against trading income");
        // With a split, this use is shown wholly in the post column; no pre part is written for
        // it.
        if (reform) AddFigure(row, kPost, -std::fabs(totalProfits), WholeAmountLayout);
        CXBRLDataValue* total = AddFigure(row, kAmount, -std::fabs(totalProfits), WholeAmountLayout);
        if (reformTags) tag(total, kLoanRelationshipsNon_tradeDeficitsBroughtForwardSetAgainstTotalProfits, period);
    }
    // Needs a positive figure, since the value is negated without dropping its sign first. The row
    // carries no tag, and with a split the whole amount goes to the post column.
    if (IsAboveZero(deficits.bf_surrendered_group_relief)) {
        CXBRLTableRow* row = labelled("B/Fwd Surrendered to group");
        if (reform) AddFigure(row, kPost, -deficits.bf_surrendered_group_relief, WholeAmountLayout);
        AddFigure(row, kAmount, -deficits.bf_surrendered_group_relief, WholeAmountLayout);
    }
    // Of the three subtotals this is the only one tagged, and it takes the period context, not the
    // brought-forward one.
    if (calc.brought_forward_lines != 0 && (calc.this_period_lines > 0 || calc.brought_back_lines > 0))
        tag(subtotal(calc.brought_forward_subtotal), kLoanRelationshipsNon_tradeDeficitsBroughtForward, period);

    if (IsAboveZero(calc.unavailable_to_carry_forward))
        AddFigure(labelled("Unavailable to carry forward"), kAmount, calc.unavailable_to_carry_forward,
                  WholeCurrencyLayout);

    // The deficit carried forward, in the subtotal column once any block closed with a subtotal.
    const int total = calc.subtotal_count > 0 ? kSubtotal : kAmount;
    // The closing rules sit over just the columns that will hold a figure: pre and post when there
    // is a split, plus the column picked in total.
    CXBRLTableRow* rules = table_->CreateRow();
    if (reform) {
        rules->AddValue(kPre, new CXBRLSingleLine());
        rules->AddValue(kPost, new CXBRLSingleLine());
    }
    rules->AddValue(total, new CXBRLSingleLine());
    CXBRLTableRow* row = labelled("Deficit carried forward");
    if (reform) {
        CXBRLDataValue* pre = AddFigure(row, kPre, deficits.cf_pre, WholeCurrencyLayout);
        CXBRLDataValue* post = AddFigure(row, kPost, deficits.cf_post, WholeCurrencyLayout);
        if (reformTags) {
            tag(pre, kLoanRelationshipsPre_lossReformNon_tradeLoanRelationshipDeficit, carriedForward);
            tag(post, kLoanRelationshipsPost_lossReformNon_tradeLoanRelationshipDeficit, carriedForward);
        }
    }
    CXBRLDataValue* carried = AddFigure(row, total, calc.deficit_carried_forward, WholeCurrencyLayout);
    // The closing figure is printed even when nil, but a nil or negative one is left untagged.
    if (IsAboveZero(calc.deficit_carried_forward))
        tag(carried, kLoanRelationshipsNon_tradeLoanRelationshipDeficit, carriedForward);
    AddDoubleLineRow(table_, total);
}
