/*
 * Turns one CTAP's return record into figures for three parts of the computation: deductions from
 * trade and non-trade profits, reliefs against total profits, and the summary of non-trading loan
 * deficits. Each class borrows its pointers, and its Calculate fills public members that start at
 * zero. Several of those members are added to rather than assigned, so Calculate must run once per
 * object; a second run would count lines or amounts twice. The deficits class also writes the
 * split of the carried-forward deficit back into the return record, so later readers of that
 * record see the result.
 */
#include "outputs/computation_report/calculators/CorpTaxCalcDeductions.h"

#include <algorithm>

#include "records/client/PostingMasterCTAX.h"
#include "bustax/btshfunctions.h"
#include "bustax/bustaxerror.h"
#include "bustaxperiod/AccountPeriod.h"
#include "busobjects/LossesCalculation.h"
#include "records/client/CTAPAccessors.h"
#include "computation/CorporationTaxComputation.h"
#include "computation/FinancialYears.h"
#include "outputs/computation_report/calculators/CTAPWarningFlags.h"
#include "records/pages/losses/LossesPageReaders.h"
#include "recordstore/kqhelpers.h"
#include "taxdata/CTAPEnumerationSupport.h"
#include "taxdata/LegislationDates.h"
#include "taxdata/TaxBusinessObjectBroker.h"

namespace {

constexpr const char* kDeficitsSource = "CorpTaxCalcDeficitsNonTradeLoans";

// Zero and sign are decided by kqdoubcmp rather than by raw operators, so line counts and amounts
// agree on which figures count as nothing.
bool NonZero(double v) { return kqdoubcmp(v, 0.0) != 0; }
bool Positive(double v) { return kqdoubcmp(v, 0.0) > 0; }
bool Negative(double v) { return kqdoubcmp(v, 0.0) < 0; }

}  // namespace

// ---- Deductions specifically from trade and non-trade profits ----

CorpTaxCalcDeductions::CorpTaxCalcDeductions(CCTAP* ctapObject, CT600Struct* returnRecord)
    : return_record(returnRecord), ctap(ctapObject) {}

void CorpTaxCalcDeductions::Calculate() {
    if (return_record == nullptr) return;
    const CT600Struct& r = *return_record;
    const CT600DeductionsAndReliefs& dr = r.deductions_and_reliefs;
    const double againstInvestment = r.income.b.LossesAgainstInvestmentIncome;
    const double againstNonTrading = r.income.b.TradingLossesAgainstTotalProfits;
    const double deficitsAgainstNonTrade = r.income.b.NonTradeDeficitsBroughtForward;
    const double deficitsAgainstTrade = dr.CarriedForwardNonTradeDeficits;

    // The scan covers more figures than this method copies. If management expenses are the only
    // figure, the block below is entered but finds nothing to take, and the non-trade flag stays
    // 0.
    bool anyDeduction = false;
    for (double v : {againstInvestment, againstNonTrading, deficitsAgainstNonTrade, deficitsAgainstTrade,
                     dr.UnquotedSharesLosses, dr.ManagementExpenses, dr.CVSLossRelief, dr.InterestDistributions,
                     dr.ScheduleALosses, dr.CapitalAllowances, dr.NonTradeDeficits.GetVal(), dr.TradingLosses,
                     dr.NonTradeCapitalAllowances, dr.NonTradingLosses, dr.RingFencedProfitsIncluded})
        if (NonZero(v)) anyDeduction = true;
    if (anyDeduction) {
        // Stores the figure negated and adds it to the running non-trade total. Figures of 100 and
        // 40 become -100 and -40, and the total -140. A zero figure leaves both the member and the
        // flag untouched.
        const auto take = [this](double figure, double& member) {
            if (!NonZero(figure)) return;
            member = -figure;
            has_non_trade_profits_deductions = 1;
            non_trade_profits_deductions += member;
        };
        take(againstInvestment, trading_losses_against_investment_income);
        take(againstNonTrading, trading_losses_against_non_trading_income);
        take(deficitsAgainstNonTrade, non_trade_deficits_against_non_trade_income);
    }
    // Only one figure feeds the trade side, so its total is assigned, not accumulated, and stays
    // out of the non-trade total.
    if (NonZero(deficitsAgainstTrade)) {
        non_trade_deficits_against_trading_income = -deficitsAgainstTrade;
        has_trade_profits_deductions = 1;
        trade_profits_deductions = -deficitsAgainstTrade;
    } else {
        trade_profits_deductions = 0;
    }
}

// ---- Deductions and reliefs against total profits ----

CorpTaxCalcDeductionsAndReliefs::CorpTaxCalcDeductionsAndReliefs(G_CURRENCY* client, CCTAP* ctapObject,
                                                                 CT600Struct* returnRecord, CTAPWarningFlags* flags)
    : client_record(client), return_record(returnRecord), ctap(ctapObject), warning_flags(flags) {}

void CorpTaxCalcDeductionsAndReliefs::Calculate() {
    if (return_record == nullptr || ctap == nullptr) return;
    const ctap_datastruct* result = ctap->GetCTAXResult();
    const CT600DeductionsAndReliefs& dr = return_record->deductions_and_reliefs;
    // Without profits to set them against, no relief is listed: the lines stay zero, the count
    // stays 0 and the shared display flags are left as they were.
    if (kqdoubcmp(dr.ProfitsBeforeOtherDeductionsAndReliefs, 0.0) <= 0) {
        total = 0;
        return;
    }
    // The enum value picks the slot, so the order of the calls below does not affect the printed
    // order. A zero figure takes no slot in the count, and figures keep the sign they have in the
    // return record.
    const auto put = [this](Line line, double figure) {
        if (!NonZero(figure)) return;
        lines[line] = figure;
        ++line_count;
    };
    put(kUnquotedSharesLosses, dr.UnquotedSharesLosses);
    put(kCVSLossRelief, dr.CVSLossRelief);
    put(kManagementExpenses, dr.ManagementExpenses);
    put(kInterestDistributions, dr.InterestDistributions);
    put(kPropertyLosses, dr.ScheduleALosses);
    put(kManagementCapitalAllowances, dr.CapitalAllowances);
    put(kNonTradeDeficits, dr.NonTradeDeficits.GetVal());
    put(kIntangibleFixedAssetsLosses, dr.NonTradingLosses);
    put(kNonTradeCapitalAllowances, dr.NonTradeCapitalAllowances);

    // The trading losses figure includes the part carried back, which gets a line of its own. With
    // losses of 1000 and 300 carried back, the two lines hold 700 and 300. The current-year line
    // is counted on the unsplit figure, so it counts even when the remainder is 0.
    const double carriedBack = result != nullptr ? result->losses_claimed_a : 0.0;
    if (NonZero(dr.TradingLosses)) {
        lines[kCurrentYearTradingLosses] = dr.TradingLosses - carriedBack;
        ++line_count;
        if (warning_flags != nullptr) warning_flags->flags[0] = 1;
    }
    // The shared flag lets the carried-back line appear once among the calculators that use the
    // same flags. Without a flags object the line depends on the amount alone.
    if (Positive(carriedBack) && (warning_flags == nullptr || warning_flags->flags[1] == 0)) {
        lines[kLossesCarriedBack] = carriedBack;
        ++line_count;
        if (warning_flags != nullptr) warning_flags->flags[1] = 1;
    }
    // The helper works from the return record and the result, not from the lines array, so a
    // carried-back line held back by the flag does not alter the total.
    total = GetTotalLossesAndDeductions(return_record, result);
}

// ---- Summary of deficits on non-trading loan relationships ----

CorpTaxCalcDeficitsNonTradeLoans::CorpTaxCalcDeficitsNonTradeLoans(G_CURRENCY* client, CCTAP* ctapObject,
                                                                   CT600Struct* returnRecord,
                                                                   ctap_datastruct* currentResult)
    : client_record(client), ctap(ctapObject), return_record(returnRecord), current_result(currentResult) {}

void CorpTaxCalcDeficitsNonTradeLoans::Calculate() {
    if (ctap == nullptr || return_record == nullptr) return;
    const auto start = static_cast<std::int32_t>(ctap->GetStartDate());
    const auto end = static_cast<std::int32_t>(ctap->GetEndDate());
    // Type 1 splits both sections into two columns, and type 2 splits just the brought-forward
    // section. The type is also needed at the end, where 0 means no split is written.
    const int type = CBusinessTaxLegislation::GetLossesLegislationType(start, end);
    split_brought_forward = type == 1 || type == 2 ? 1 : 0;
    split_this_period = type == 1 ? 1 : 0;
    CBusinessTaxLegislation::GetLossesLegislationCTAPFractions(type, start, end, &pre_reform_fraction,
                                                               &post_reform_fraction);

    // This read has to come before the schedule figures are picked up below. A failed read is
    // reported, but the calculation goes on with whatever the block holds.
    const std::int32_t code =
        static_cast<std::int32_t>(CCTAPEnumerationSupport::CTAPEnumToDvar1350Value(ctap->GetCTAPNo()));
    // 0 read, 1 already loaded, 4 no page kept for the CTAP: anything else leaves the block as it stood.
    if (const int status = ReadScheduleDIII(code); status != 0 && status != 1 && status != 4)
        _BusTaxError(0, 373, 0, kDeficitsSource, __LINE__);
    CT600Struct& r = *return_record;
    CT600ScheduleDIIIRecord& s = r.schedule_d_case_3.record;
    unavailable_to_carry_forward = s.unavailable_cf;

    const ctap_datastruct* result = ctap->GetCTAXResult();
    CPostingMasterCTAX* master = client_record != nullptr ? client_record->posting_master : nullptr;
    if (master != nullptr) {
        // Each posting is rounded before it is added, so the sum matches the rounded amounts and
        // may differ from rounding the total once.
        for (const POSTING& p : master->GetType8PostingsForCTAP(static_cast<std::int32_t>(ctap->GetCTAPNo())))
            deficits_for_period += BTSHFunctions::round(p.amount);
        // The fallback to the loan relationship accounts needs the client to have no type 8
        // posting at all, not merely none for this CTAP. The accounts are then scaled by this
        // CTAP's factor, with rounding after the scaling.
        if (master->GetPostingsForType(8).empty() && result != nullptr) {
            const double factor =
                CTaxBusinessObjectBroker::GetFactorCalculation(result->row_factor, result->trading_days_fraction,
                                                               GetCTAPExchangeRate(GetCTAPCodeOfCTAPData(result)),
                                                               CFactorCalculation::kTradingDaysShare)
                    .CalculateFactor();
            for (const POSTING& a : master->GetLoanRelationshipAccounts())
                deficits_for_period += BTSHFunctions::round(a.amount * factor);
        }
    }

    const CT600DeductionsAndReliefs& dr = r.deductions_and_reliefs;
    const double utilised = dr.NonTradeDeficits.GetVal();
    const double groupRelief = s.surrendered_group_relief;
    const double carriedBack = s.carried_back;
    const double broughtBack = s.brought_back;
    const double broughtForward = s.bf_total;
    const double usedAgainstNonTrading = r.income.b.NonTradeDeficitsBroughtForward;
    const double usedAgainstTrading = dr.CarriedForwardNonTradeDeficits;
    const double surrenderedBroughtForward = s.bf_surrendered_group_relief;
    const bool broughtBackFlag = r.income.a.NetOfDeficitCarriedBack != 0;

    // Only a negative net figure counts as a deficit line; a net profit for the period adds
    // neither a line nor an amount.
    for (bool counted : {Negative(deficits_for_period), NonZero(groupRelief), NonZero(utilised), NonZero(carriedBack)})
        if (counted) ++this_period_lines;
    if (NonZero(broughtBack)) ++brought_back_lines;
    if (broughtBackFlag && NonZero(r.income.a.LoanRelationshipProfits)) ++brought_back_lines;
    for (double v : {broughtForward, usedAgainstNonTrading, usedAgainstTrading})
        if (NonZero(v)) ++brought_forward_lines;

    // The deficit is negative, so subtracting it makes the subtotal positive, and the uses then
    // reduce it. A net figure of -1000 with group relief 200, 300 utilised and 100 carried back
    // leaves 400.
    if (Negative(deficits_for_period)) this_period_subtotal -= deficits_for_period;
    for (double v : {groupRelief, utilised, carriedBack})
        if (NonZero(v)) this_period_subtotal -= v;
    brought_back_subtotal = broughtBack;
    const double usedBroughtBack = current_result != nullptr ? current_result->deficitBroughtBackUsed : 0.0;
    // The amount used is capped at the amount brought back, so 700 used against 500 leaves 0
    // rather than -200.
    if (broughtBackFlag && NonZero(usedBroughtBack)) brought_back_subtotal -= std::min(usedBroughtBack, broughtBack);
    // Surrendered group relief reduces this subtotal although it was not counted as a line above.
    brought_forward_subtotal = broughtForward - usedAgainstNonTrading - usedAgainstTrading - surrenderedBroughtForward;

    // A section needs its own subtotal only when another section is present, and the last test
    // adds one for the combined figure. This-period and brought-forward sections with 400 left for
    // the period give 2.
    if ((brought_back_lines > 0 || brought_forward_lines > 0) && NonZero(this_period_subtotal)) ++subtotal_count;
    if ((this_period_lines > 0 || brought_forward_lines > 0) && brought_back_lines > 0) ++subtotal_count;
    const int groups = (this_period_lines > 0 ? 1 : 0) + (brought_back_lines > 0 ? 1 : 0) +
                       (brought_forward_lines > 0 ? 1 : 0);
    if (groups >= 2) ++subtotal_count;

    // The brought-back subtotal takes no part in this sum. Subtotals of 400 and 250 less 50
    // unavailable carry forward 600, and a negative outcome becomes 0.
    if (HasDeficits() || subtotal_count >= 2)
        deficit_carried_forward =
            std::max(this_period_subtotal + brought_forward_subtotal - unavailable_to_carry_forward, 0.0);

    // A split entered by the user is kept. Otherwise the deficit is passed as a positive amount,
    // and the post part is the remainder, so both parts add up to the carried-forward figure: 600
    // with a pre part of 250 gives 350.
    if (s.cf_split_entered == 0 && type != 0) {
        const CCorpLossesCalculation losses(start, end);
        s.cf_pre = losses.CalcLoanRelationshipDeficitsCFwdPre(s.bf_pre, s.bf_utilised_pre, -deficits_for_period,
                                                              utilised, carriedBack, groupRelief, broughtBack,
                                                              unavailable_to_carry_forward);
        s.cf_post = deficit_carried_forward - s.cf_pre;
    }
}
