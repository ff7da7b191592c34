/*
 * Works out the loss and relief notes of one CTAP from the return record, the CTAP's computed
 * result and, for loan relationships, the client's postings. Three of the calculators ask
 * LossesType for the legislation type, which decides whether figures are split into parts before
 * and after the reform. Property losses take the net income of the land and buildings calculator,
 * which must have run before. Trading loss relief marks figures as dealt with in the shared
 * warning flags, so there the order of calls matters.
 */
#include "outputs/computation_report/calculators/CorpTaxCalcLosses.h"

#include <algorithm>
#include <cstring>

#include "records/client/PostingMasterCTAX.h"
#include "bustax/btshfunctions.h"
#include "bustaxperiod/AccountPeriod.h"
#include "busobjects/LossesCalculation.h"
#include "records/client/CTAPAccessors.h"
#include "computation/ComputationSteps.h"
#include "computation/FinancialYears.h"
#include "records/client/ClientRecord.h"
#include "records/client/MultipleTradesHelper.h"
#include "records/pages/losses/ScheduleALosses.h"
#include "taxdata/CTAPEnumerationSupport.h"
#include "outputs/computation_report/calculators/CTAPWarningFlags.h"
#include "recordstore/kqhelpers.h"
#include "taxdata/LegislationDates.h"
#include "taxdata/TaxBusinessObjectBroker.h"

namespace {

bool NonZero(double v) { return kqdoubcmp(v, 0.0) != 0; }
bool Positive(double v) { return kqdoubcmp(v, 0.0) > 0; }
bool Negative(double v) { return kqdoubcmp(v, 0.0) < 0; }

// Types 1 and 2 give split columns and type 1 also splits the current year's figures; the
// calculators below rely on these values.
int LossesType(const CCTAP& ctap) {
    return CBusinessTaxLegislation::GetLossesLegislationType(static_cast<std::int32_t>(ctap.GetStartDate()),
                                                             static_cast<std::int32_t>(ctap.GetEndDate()));
}

// A null flags pointer reads as nothing marked yet, and SetFlag then does nothing, so no figure is
// held back on account of an earlier one.
bool FlagSet(const CTAPWarningFlags* flags, int i) { return flags != nullptr && flags->flags[i] != 0; }
void SetFlag(CTAPWarningFlags* flags, int i) {
    if (flags != nullptr) flags->flags[i] = 1;
}

}  // namespace

PropertyLossesFigures ReadPropertyLossesFigures(const CT600Struct& record) {
    PropertyLossesFigures f;
    const CT600ScheduleALossesRecord& s = record.schedule_a_losses.record;
    f.unavailable = s.unavailable;
    f.surrendered = s.surrendered;
    f.brought_forward_surrendered = s.bf_surrendered;
    return f;
}

// ---- Losses on intangible fixed assets ----

bool CorpTaxCalcIntangibleFixedAssets::HasLosses() const {
    // Reads the return record directly, so it can be asked before Calculate, whereas
    // HasNonTradingGain tests a field that Calculate sets.
    if (return_record == nullptr) return false;
    const CT600Struct& r = *return_record;
    return NonZero(r.non_trading_intangible_fixed_assets.loss_bf) ||
           NonZero(r.losses.NonTradingLossesOnIntangiableFixedAssetsMaxAvail) ||
           NonZero(r.deductions_and_reliefs.NonTradingLosses) ||
           NonZero(r.group_relief_surrendered.intangibles_deficits_bf);
}

bool CorpTaxCalcIntangibleFixedAssets::HasNonTradingGain() const { return NonZero(non_trading_gain); }

void CorpTaxCalcIntangibleFixedAssets::Calculate() {
    if (return_record == nullptr || ctap == nullptr) return;
    const CT600Struct& r = *return_record;
    const CT600NonTradingIntangibleFixedAssets& i = r.non_trading_intangible_fixed_assets;
    const int type = LossesType(*ctap);
    losses_carried_forward = 0;
    if (HasLosses()) {
        const double total = r.losses.NonTradingLossesOnIntangiableFixedAssetsMaxAvail;
        losses_brought_forward = i.loss_bf;
        brought_forward_pre = i.loss_bf_pre;
        brought_forward_post = i.loss_bf_post;
        // The total already includes the loss brought forward. With 900 in total and 600 brought
        // forward, 300 was incurred; after 200 utilised, 100 surrendered and 50 of the
        // brought-forward loss surrendered, 550 is carried forward.
        losses_incurred = total - i.loss_bf;
        incurred_pre = i.incurred_pre;
        incurred_post = i.incurred_post;
        losses_utilised = r.deductions_and_reliefs.NonTradingLosses;
        losses_surrendered = r.group_relief_surrendered.non_trading_intangibles_losses;
        brought_forward_surrendered = r.group_relief_surrendered.intangibles_deficits_bf;
        losses_carried_forward = total;
        for (double v : {losses_utilised, losses_surrendered, brought_forward_surrendered})
            if (NonZero(v)) losses_carried_forward -= v;
        if (i.loss_cf_split_entered != 0) {
            carried_forward_pre = i.loss_cf_pre;
            carried_forward_post = i.loss_cf_post;
        } else {
            // The part of the incurred loss passed on for the earlier period: all of it for type
            // 0, the pre part for type 1, none otherwise.
            const double base = type == 0 ? losses_incurred : type == 1 ? incurred_pre : 0.0;
            const CCorpLossesCalculation losses(static_cast<std::int32_t>(ctap->GetStartDate()),
                                                static_cast<std::int32_t>(ctap->GetEndDate()));
            const double pre = losses.CalcNonTradingFixedAssetsCFwdPre(brought_forward_pre, base, losses_utilised,
                                                                        losses_surrendered);
            // Capped so that the later part cannot go negative and the two add up to the total: a
            // result of 700 against 550 carried forward gives 550 and 0.
            carried_forward_pre = std::min(pre, losses_carried_forward);
            carried_forward_post = losses_carried_forward - carried_forward_pre;
        }
    }
    split_columns = type == 1 || type == 2 ? 1 : 0;
    split_incurred = type == 1 ? 1 : 0;
    non_trading_gain = i.gains;
}

// ---- Management expenses ----

bool CorpTaxCalcManagementExpenses::HasManagementExpenses() const {
    if (return_record == nullptr) return false;
    const CT600ManagementExpenses& m = return_record->management_expenses;
    return NonZero(m.incurred_total) || NonZero(m.bf_total) || NonZero(m.surrendered) || NonZero(m.bf_surrendered) ||
           NonZero(m.cf_total);
}

void CorpTaxCalcManagementExpenses::Calculate() {
    if (return_record == nullptr || ctap == nullptr) return;
    if (HasManagementExpenses()) {
        const CT600ManagementExpenses& m = return_record->management_expenses;
        // Copied from the return, not derived here. Incurred 1,000, surrendered 300 and brought
        // forward 200 give 700 net and 900 with the brought forward. The net figure is built by
        // adding to the field, so Calculate should run once per object.
        expenses_carried_forward = m.cf_total;
        if (NonZero(m.incurred_total)) incurred_less_group_relief += m.incurred_total;
        if (NonZero(m.surrendered)) incurred_less_group_relief -= m.surrendered;
        with_brought_forward = incurred_less_group_relief + m.bf_total;
    }
    const int type = LossesType(*ctap);
    split_columns = type == 1 || type == 2 ? 1 : 0;
    split_incurred = type == 1 ? 1 : 0;
}

// ---- Property losses ----

void CorpTaxCalcPropertyLosses::Calculate() {
    if (return_record == nullptr || ctap == nullptr) return;
    const ctap_datastruct* result = ctap->GetCTAXResult();
    // The unclamped figure is needed because net_income stops at 0 and would hide a loss.
    if (land_buildings != nullptr) net_property_income = land_buildings->net_income_unclamped;
    const int type = LossesType(*ctap);
    split_columns = type == 1 || type == 2 ? 1 : 0;
    split_current_year = type == 1 ? 1 : 0;
    CBusinessTaxLegislation::GetLossesLegislationCTAPFractions(type, static_cast<std::int32_t>(ctap->GetStartDate()),
                                                               static_cast<std::int32_t>(ctap->GetEndDate()),
                                                               &pre_reform_fraction, &post_reform_fraction);

    // loss is reduced by the surrenders below and feeds the carry-forward; losses_in_current_year
    // keeps the amount before them.
    double loss = Negative(net_property_income) ? -net_property_income : 0.0;
    if (Positive(loss)) losses_in_current_year = loss;
    // The property losses page's record, read first: both the figures below and the split by 1 April 2017 are its.
    const auto code = static_cast<int>(CCTAPEnumerationSupport::CTAPEnumToDvar1350Value(ctap->GetCTAPNo(), false));
    // Must precede ReadPropertyLossesFigures, which copies from the return record and loads
    // nothing; a page already loaded is not read again.
    if (return_record->schedule_a_losses.loaded != 1) (void)ReadScheduleALosses(code);  // zeros when unreadable
    const PropertyLossesFigures page = ReadPropertyLossesFigures(*return_record);
    if (Positive(page.surrendered)) {
        losses_surrendered = page.surrendered;
        loss -= page.surrendered;
    }
    if (Positive(page.brought_forward_surrendered)) {
        brought_forward_surrendered = page.brought_forward_surrendered;
        loss -= page.brought_forward_surrendered;
    }
    if (result != nullptr && Positive(result->sch_a_losses_bf)) losses_brought_forward = result->sch_a_losses_bf;
    // What was set against total profits (the return's box for UK property business losses); the amount
    // unavailable to carry forward has its own line.
    const double utilised = return_record->deductions_and_reliefs.ScheduleALosses;
    if (Positive(utilised)) losses_utilised = utilised;
    const CT600Reconciliation& rc = return_record->reconciliation;
    const double adjustment =
        CReconciliationCalculations::CalculateLandAndRemediationTaxCreditAdjustment(rc.SchDITaxCredit + rc.SchATaxCredit);
    if (Positive(adjustment)) land_remediation_adjustment = adjustment;
    if (Positive(page.unavailable)) losses_unavailable = page.unavailable;
    // With 1,000 brought forward, a loss of 500 less 200 surrendered, 400 utilised, 100
    // unavailable and no adjustment: 1,000 - 400 - 100 + 300 = 800. The floor of 0 applies when
    // the uses exceed the losses.
    losses_carried_forward = std::max(
        0.0, losses_brought_forward - losses_utilised - land_remediation_adjustment - losses_unavailable + loss);
    if (split_columns == 0) return;
    // The parts arising before and after 1 April 2017, as the property losses page splits them (only the later part
    // may be surrendered as group relief, CTA 2010 s.188BB): the earlier part no more than the whole, the later part
    // the rest, so that the parts add up to the totals printed beside them.
    // Copied out of the packed record: std::clamp takes references.
    const double bfPre = return_record->schedule_a_losses.record.bf_pre;
    const double cfPre = return_record->schedule_a_losses.record.cf_pre;
    // std::clamp requires an upper bound not below 0: the carried forward is floored above and the
    // brought forward is assigned only when positive. A page figure of 1,200 against 1,000 brought
    // forward gives 1,000 and 0.
    brought_forward_pre = std::clamp(bfPre, 0.0, losses_brought_forward);
    brought_forward_post = losses_brought_forward - brought_forward_pre;
    carried_forward_pre = std::clamp(cfPre, 0.0, losses_carried_forward);
    carried_forward_post = losses_carried_forward - carried_forward_pre;
}

// ---- Current-year trading loss relief ----

void CorpTaxCalcTradingLossRelief::Calculate() {
    if (return_record == nullptr || ctap == nullptr) return;
    const ctap_datastruct* result = ctap->GetCTAXResult();
    // Without a loss set against total profits the method also leaves the warning flags alone, so
    // another calculation sharing them can still give its figures.
    if (result == nullptr || !Positive(result->loss_against_total_profits)) return;
    const CT600DeductionsAndReliefs& dr = return_record->deductions_and_reliefs;

    const bool multipleTrades =
        g_CTaxCurrency.client_no != 0 && MultipleTradesHelper::DoesClientHaveMultipleTrades(g_CTaxCurrency.client_ref);
    const double available = multipleTrades ? GetMultipleTradeScheduleDCaseOneFigure(result) : -result->sch_d_case1;
    const double profitBeforeDeductions = result->total_profits;
    bool reliefWorkedOut = false;
    if (Positive(available) && kqdoubcmp(dr.ProfitsBeforeOtherDeductionsAndReliefs, result->loss_against_total_profits) > 0 &&
        kqdoubcmp(profitBeforeDeductions, dr.ScheduleALosses) > 0 && !FlagSet(warning_flags, 0)) {
        // Relief stops at the profit: 5,000 available against 3,000 gives -3,000. The sign is
        // negative because it is a deduction.
        current_year_relief = -std::min(available, profitBeforeDeductions);
        reliefWorkedOut = true;
        SetFlag(warning_flags, 0);
    }
    if (Positive(result->losses_claimed_a) && !FlagSet(warning_flags, 1)) {
        // Current-year relief is used first. From a profit of 8,000 and relief of -5,000, 3,000 is
        // left, so a claim of 4,000 gives -3,000. If the relief was not worked out in this call,
        // the whole profit is left.
        const double left = profitBeforeDeductions + (reliefWorkedOut ? current_year_relief : 0.0);
        losses_carried_back = -std::min(left, result->losses_claimed_a);
        SetFlag(warning_flags, 1);
    }
    if (kqdoubcmp(result->trade_charges + result->non_trade_charges, 0.0) <= 0) {
        if (!FlagSet(warning_flags, 2)) {
            if (Positive(dr.GroupRelief)) group_relief = -dr.GroupRelief;
            // Set even when there is no group relief, so the check is made once per set of flags.
            SetFlag(warning_flags, 2);
        }
        bool anyDeduction = false;
        for (double v : {return_record->income.b.LossesAgainstInvestmentIncome,
                         return_record->income.b.NonTradeDeficitsBroughtForward, dr.UnquotedSharesLosses,
                         dr.CVSLossRelief, dr.ManagementExpenses, dr.InterestDistributions, dr.ScheduleALosses,
                         dr.CapitalAllowances, dr.NonTradeDeficits.GetVal(), dr.TradingLosses,
                         dr.NonTradeCapitalAllowances, dr.NonTradingLosses})
            if (v != 0.0) anyDeduction = true;
        // Filled only when every relief in the list above is zero; a new deduction on the return
        // has to be added to that list.
        if (!anyDeduction) figure_without_deductions = return_record->income.b.ProfitsBeforeOtherDeductions;
    } else {
        profits_before_charges_and_group_relief = dr.ProfitsBeforeChargesAndGroupRelief;
    }
}

// ---- Summary reliefs ----

void CorpTaxCalcSummaryReliefs::Calculate() {
    if (return_record == nullptr || ctap == nullptr) return;
    const ctap_datastruct* result = ctap->GetCTAXResult();
    const CT600Struct& r = *return_record;
    const CT600DeductionsAndReliefs& dr = r.deductions_and_reliefs;
    if (result != nullptr) {
        profit_before_deductions = result->total_profits;
        profits_chargeable = result->pcct;
    }
    // Floored at 0: 10,000 less 2,000 and 9,000 would be -1,000. The return's own figure is kept
    // separately below, and the two can differ.
    profit_before_charges_and_group_relief = std::max(
        dr.ProfitsBeforeOtherDeductionsAndReliefs - dr.CarriedForwardNonTradeDeficits -
            r.income.b.TradingLossesAgainstTotalProfits,
        0.0);
    return_profits_before_charges_and_group_relief = dr.ProfitsBeforeChargesAndGroupRelief;
    group_relief = -dr.GroupRelief;
    group_relief_for_carried_forward_losses = -dr.GroupReliefForCarriedForwardLosses;
}

// ---- Profits and gains from non-trading loan relationships ----

void CorpTaxCalcProfitGain::Calculate() {
    if (ctap == nullptr || client_record == nullptr || client_record->posting_master == nullptr) return;
    CPostingMasterCTAX& master = *client_record->posting_master;
    const ctap_datastruct* result = ctap->GetCTAXResult();
    const double factor = result != nullptr
                              ? CTaxBusinessObjectBroker::GetFactorCalculation(
                                    result->row_factor, result->trading_days_fraction,
                                    GetCTAPExchangeRate(GetCTAPCodeOfCTAPData(result)),
                                    CFactorCalculation::kTradingDaysShare)
                                    .CalculateFactor()
                              : 0.0;
    std::size_t count = 0;
    // The test is on the whole period: once it has postings of type 8, a CTAP with none of its own
    // gets an empty note and not the account figures. Only the account figures need the factor.
    if (!master.GetPostingsForType(8).empty()) {
        const PostingList& postings = master.GetType8PostingsForCTAP(static_cast<std::int32_t>(ctap->GetCTAPNo()));
        count = postings.size();
        for (const POSTING& p : postings) lines.push_back({p.description, BTSHFunctions::round(p.amount)});
    } else {
        const PostingList accounts = master.GetLoanRelationshipAccounts();
        // Counts just the accounts with a share, while all get a line as soon as one has, so count
        // can be lower than the number of lines; the subtotal and total decisions below use count.
        for (const POSTING& a : accounts)
            if (NonZero(a.amount * factor)) ++count;
        if (count > 0)
            for (const POSTING& a : accounts) lines.push_back({a.description, BTSHFunctions::round(a.amount * factor)});
    }
    if (count == 0) {
        lines.clear();
        profit = 0;
        return;
    }
    for (const IncomeLine& l : lines) profit += l.amount;

    const double broughtBack = return_record != nullptr ? return_record->schedule_d_case_3.record.brought_back : 0.0;
    double setOff = 0.0;
    if (NonZero(broughtBack)) {
        // The lower of the two: a profit of 500 with 800 brought back sets off 500 and leaves 0. A
        // loss makes setOff negative, and then nothing is set off.
        setOff = kqdoubcmp(profit, broughtBack) < 0 ? profit : broughtBack;
        if (Positive(setOff)) {
            if (count > 1) {
                subtotal = profit;
                show_subtotal = 1;
            }
            profit -= setOff;
            deficit_brought_back_set_off = -setOff;
            has_set_off_line = 1;
        }
    }
    // A single line without a set-off is its own total, so no total is shown for it; one line of
    // 500 with 200 set off shows 300.
    show_total_line = ((count > 1 && Positive(profit)) || (count == 1 && has_set_off_line != 0 && Positive(profit)))
                          ? 1
                          : 0;
}
