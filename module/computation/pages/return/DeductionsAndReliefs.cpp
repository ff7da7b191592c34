#include "records/pages/return/DeductionsAndReliefs.h"

#include <cstring>

#include "busobjects/ClaimsForCapitalAllowances.h"
#include "busobjects/MultipleTrade.h"
#include "bustax/ctaxlog.h"
#include "records/client/CTAPAccessors.h"
#include "records/client/ClientRecord.h"
#include "computation/CTAPComputation.h"
#include "computation/ReliefCalculations.h"
#include "records/pages/framework/PageRecords.h"
#include "records/pages/losses/LossesPageReaders.h"
#include "records/pages/losses/ManagementExpenses.h"
#include "records/pages/losses/ScheduleALosses.h"
#include "records/pages/losses/ScheduleDIII.h"
#include "records/pages/losses/TradingLosses.h"
#include "records/pages/schedules/GroupReliefSurrendered.h"
#include "records/pages/schedules/SchedulePageReaders.h"
#include "recordstore/kqhelpers.h"
#include "taxdata/CTAPEnumerationSupport.h"

CT600DeductionsAndReliefs g_DeductionsAndReliefsImage{};

namespace {


constexpr const char* kSource = "DeductionsAndReliefsDataAccess.cpp";
constexpr std::uint16_t kRecordType = 35;

PerCTAPCache<CT600DeductionsAndReliefs> g_caches;

double Floor(double v) { return v < 0 ? 0.0 : v; }
double Min(double a, double b) { return a < b ? a : b; }
bool NonZero(double v) { return kqdoubcmp(v, 0.0) != 0; }

CT600DeductionsAndReliefs& W() { return g_DeductionsAndReliefsImage; }

const FAC_ROW g_table[] = {
    {100, 8, kFacNumber, &W().ProfitsBeforeOtherDeductionsAndReliefs},
    {101, 8, kFacNumber, &W().UnquotedSharesLosses},
    {108, 2, kFacNumber, &W().CVSLossReliefIncluded},
    {102, 8, kFacNumber, &W().ManagementExpenses},
    {103, 8, kFacNumber, &W().InterestDistributions},
    {104, 8, kFacNumber, &W().ScheduleALosses},
    {106, 8, kFacNumber, &W().NonTradeDeficits.original},
    {111, 8, kFacNumber, &W().NonTradingLosses},
    {110, 8, kFacNumber, &W().CVSLossRelief},
    {112, 1, kFacNumber, &W().NonTradeDeficits.overridden},
    {113, 8, kFacNumber, &W().NonTradeDeficits.override_amount},
    {114, 8, kFacNumber, &W().RingFencedProfitsIncluded},
    {115, 8, kFacNumber, &W().NorthernIrelandProfitsIncluded},
    {},
};

double IncomeTradingLossesClaimed(const CT600Struct& r) { return r.income.b.TradingLossesAgainstTotalProfits; }
double IncomeProfitsBeforeOtherDeductions(const CT600Struct& r) { return r.income.b.ProfitsBeforeOtherDeductions; }

double ScheduleALossesBroughtForward(const CT600Struct& r) { return r.schedule_a_losses.record.brought_forward; }
bool ScheduleAKeepsUtilisation(const CT600Struct& r) { return r.schedule_a_losses.record.utilisation_kept == 1; }
double ScheduleASurrendered(const CT600Struct& r) { return r.schedule_a_losses.record.surrendered; }

// Schedule C1 header: the group relief claimed and the group relief for carried-forward losses.
double ScheduleC1GroupReliefClaimed(const CT600Struct& r) { return r.schedule_c_part_1.total_claimed; }
double ScheduleC1GroupReliefCarriedForward(const CT600Struct& r) { return r.schedule_c_part_1.total_bf_claimed; }

}  // namespace

CT600DeductionsAndReliefs* DeductionsAndReliefsCache(std::int32_t code) { return g_caches.For(code); }

namespace {

// The cascade after the trading losses, from the profit `left` for the kinds ranked after them: non-trade capital
// allowances, qualifying donations, the totals and the profits chargeable.
void WorkOutAfterTradingLosses(CT600Struct& r, const ctap_datastruct* result, const CClaimsForCapitalAllowances& claims,
                               double left) {
    CT600DeductionsAndReliefs& d = r.deductions_and_reliefs;
    const ReliefCalculations rc;

    // 16. Non-trade capital allowances.
    d.NonTradeCapitalAllowances = rc.GetNonTradeCapitalAllowances(claims.GetOtherNonTradingCapitalAllowances(), left);
    left = Floor(left - d.NonTradeCapitalAllowances);

    // 17. Qualifying donations.
    const double charges = result != nullptr ? Floor(result->non_trade_charges) : 0.0;
    d.QualifyingDonations = Floor(Min(left, charges));

    // 19 to 22. Totals and the profits chargeable.
    d.TotalDeductionsAndReliefs = rc.GetTotalDeductionsAndReliefs(
        d.UnquotedSharesLosses, r.relief_for_losses_on_shares.amount, d.ManagementExpenses, d.InterestDistributions,
        d.ScheduleALosses, d.CapitalAllowances, d.NonTradeDeficits.GetVal(), d.TradingLosses,
        d.NonTradeCapitalAllowances, d.NonTradingLosses, IncomeTradingLossesClaimed(r),
        d.CarriedForwardNonTradeDeficits);
    d.ProfitsBeforeChargesAndGroupRelief =
        rc.GetProfitsBeforeCharges(d.ProfitsBeforeOtherDeductionsAndReliefs, d.TotalDeductionsAndReliefs);
    // A claim relieves no more than the claimant's profits after its qualifying donations (CTA 2010 s.137), the
    // claim for carried-forward losses no more than what the claim leaves (s.188BB): the claims as made stay with
    // the Schedule C1 header, the boxes take what they relieve.
    const double relievable = Floor(d.ProfitsBeforeChargesAndGroupRelief - d.QualifyingDonations);
    d.GroupRelief = Floor(Min(ScheduleC1GroupReliefClaimed(r), relievable));
    d.GroupReliefForCarriedForwardLosses =
        Floor(Min(ScheduleC1GroupReliefCarriedForward(r), relievable - d.GroupRelief));
    d.profits = rc.GetProfits(d.ProfitsBeforeChargesAndGroupRelief, d.QualifyingDonations, d.GroupRelief,
                              d.GroupReliefForCarriedForwardLosses);
}

}  // namespace

const FAC_ROW* DeductionsAndReliefsFieldTable() { return g_table; }

std::int32_t ReadDeductionsAndReliefs(std::int32_t code) {
    CT600Struct* r = GetCT600StructForCTAP(code);
    if (r == nullptr) return 0;

    // 1. The pages the cascade reads.
    ReadIncome(code);
    ReadScheduleDIII(code);
    ManagementExpensesDataAccess().Read(code);
    ReadLosses(code);
    ReadTradingLosses(code);
    ReadScheduleC1(code, false);
    ReadExcessCharges(code);
    ReadGroupRelief(code);
    ReadNonTradingIntangibleFixedAssets(code);
    ReadReliefForLosses(code);

    // 2. The stored figures, from the file once per write and from the cache between writes.
    CT600DeductionsAndReliefs& d = r->deductions_and_reliefs;
    CT600DeductionsAndReliefs* cache = DeductionsAndReliefsCache(code);
    int status = 0;
    if (d.loaded != 1) {
        const double profits = d.profits;
        std::memset(&d, 0, sizeof d);
        d.profits = profits;
        status = ReadPageImage(kRecordType, code, g_table, &W(), kSource, PageFileUse::ModuleFileOnly);
        if (cache != nullptr) *cache = W();
    } else if (cache != nullptr) {
        W() = *cache;
    }
    d.loaded = 1;

    // 3. The tick of box 280 is set after the trading losses are worked out (step 15), from this read's figure.
    ctap_datastruct* result = GetCTAPDataForCTAP(code);
    const double carriedBack = result != nullptr ? result->losses_claimed_a : 0.0;

    // 4. The computation steps the cascade relies on.
    if (result != nullptr) {
        do_charges(&g_CTaxCurrency, result, true);
        do_sdc1(&g_CTaxCurrency, result);
        do_sa(&g_CTaxCurrency, result);
    }

    // 5. Figures taken as stored or from other blocks.
    d.RingFencedProfitsIncluded = W().RingFencedProfitsIncluded;
    d.ScheduleALosses = W().ScheduleALosses;
    d.NorthernIrelandProfitsIncluded = W().NorthernIrelandProfitsIncluded;
    if (W().NonTradeDeficits.GetOverridden()) d.NonTradeDeficits.SetOverride(W().NonTradeDeficits.GetOverride());
    d.CarriedForwardNonTradeDeficits = r->schedule_d_case_3.record.bf_utilised_against_total_profits;
    d.TradingLossesCarriedForwardClaimed = r->trading_losses.record.claimed_against_total_profits;
    // The intangibles' override and utilisation against gains come from the non-trading intangible fixed assets
    // block, which its page fills; until it does they stay 0.
    d.IntangiblesUtilisedAgainstGains = 0.0;
    d.IntangiblesUtilisedOverridden = 0;
    d.IntangiblesUtilisedOverride = 0.0;

    const ReliefCalculations rc;
    const double incomeProfits = IncomeProfitsBeforeOtherDeductions(*r);
    const double cvsLossRelief = r->relief_for_losses_on_shares.amount;

    // 6. The utilisations the user has overridden come out first, once.
    double left = incomeProfits - rc.AmountOfLossAlreadyUtilisedByOverriddenFigures(code);

    // 7. CVS loss relief and losses on unquoted shares.
    const double cvsUsed = rc.GetAmountOfCVSPlusLossesOnUSUtilised(left, cvsLossRelief, W().UnquotedSharesLosses);
    d.CVSLossRelief = cvsUsed;
    left = Floor(left - cvsUsed);

    // 8. Intangible losses already used against gains.
    left = Floor(left - d.IntangiblesUtilisedAgainstGains);

    // 9. Management expenses.
    const CT600ManagementExpenses& m = r->management_expenses;
    if (m.utilised_overridden == 1) {
        d.ManagementExpenses = m.utilised_override;
    } else {
        d.ManagementExpenses = Floor(Min(m.bf_total + m.incurred_total, left));
        left = Floor(left - d.ManagementExpenses);
    }

    // 10. Interest distributions.
    d.InterestDistributions = Min(W().InterestDistributions, left);
    left = Floor(left - d.InterestDistributions);

    // 11. UK property business losses, unless Schedule A keeps their utilisation.
    ReadScheduleALosses(code);
    if (!ScheduleAKeepsUtilisation(*r)) {
        double p = 0.0;
        if (result != nullptr)
            p = Floor(-(result->rents - result->property_expenses - result->property_allowances +
                        result->property_charges));
        const double y = p + ScheduleALossesBroughtForward(*r) - ScheduleASurrendered(*r);
        d.ScheduleALosses = Floor(Min(y, left));
        left = Floor(left - d.ScheduleALosses);
    }

    // 12. Capital allowances for the management of the business, as the CTAP's claims give them.
    const CClaimsForCapitalAllowances claims = GetClaimsForCapitalAllowances(
        g_CTaxCurrency.client_ref, g_CTaxCurrency.period_id,
        static_cast<int>(CCTAPEnumerationSupport::Dvar1350ValueToCTAPEnum(code)));
    d.CapitalAllowances = rc.GetCapitalAllowances(claims.GetBusinessManagementCapitalAllowances(), left);
    left = Floor(left - d.CapitalAllowances);

    // 13. Non-trade deficits of this period.
    double deficit = 0.0;
    if (result != nullptr && result->loan_relationships < 0) deficit = -result->loan_relationships;
    deficit -= r->schedule_d_case_3.record.surrendered_group_relief;
    const ORValue before = d.NonTradeDeficits;
    d.NonTradeDeficits.SetOriginal(Min(left, deficit), false);
    if (before.GetOverridden()) d.NonTradeDeficits.SetOverride(before.GetOverride());
    // A read goes on with the figures in memory; the store has reported a record it could not write.
    if (WriteScheduleDIII(code) == 0)
        CTaxLog::Write("ReadDeductionsAndReliefs: the Schedule D case III record could not be stored\n");
    if (!W().NonTradeDeficits.GetOverridden()) left = Floor(left - d.NonTradeDeficits.GetOriginal());

    // 14. Non-trading losses on intangible fixed assets.
    if (d.IntangiblesUtilisedOverridden == 1) {
        d.NonTradingLosses = d.IntangiblesUtilisedOverride;
    } else {
        const double y = r->losses.NonTradingLossesOnIntangiableFixedAssetsArising -
                         d.IntangiblesUtilisedAgainstGains - r->group_relief_surrendered.non_trading_intangibles_losses;
        d.NonTradingLosses = Floor(Min(y, left));
        left = Floor(left - d.NonTradingLosses);
    }
    d.NonTradingLosses += d.IntangiblesUtilisedAgainstGains;

    // 15. Trading losses.
    const CT600TradingLossesRecord& t = r->trading_losses.record;
    if (t.utilised_overridden == 1) {
        d.TradingLosses = t.utilised_override;
    } else {
        d.TradingLosses = rc.GetTradingLosses(
            left, r->losses.TradingLossesCaseIArising, carriedBack, t.surrendered_group_relief,
            result != nullptr ? result->ctap_start.GetDay() : 0, result != nullptr ? result->ctap_end.GetDay() : 0,
            result != nullptr ? static_cast<int>(result->ctap_no) : 0);
        left = Floor(left - d.TradingLosses);
    }
    d.TradingLossesIncludeCarryBack = NonZero(d.TradingLosses) && NonZero(carriedBack) ? 1 : 0;

    // 18. Figures shown as stored.
    d.ProfitsBeforeOtherDeductionsAndReliefs = incomeProfits;
    d.UnquotedSharesLosses = W().UnquotedSharesLosses;
    d.CVSLossRelief = W().CVSLossRelief;
    d.CVSLossReliefIncluded = W().CVSLossReliefIncluded;

    // 16, 17 and 19 to 22.
    WorkOutAfterTradingLosses(*r, result, claims, left);
    return status;
}

void SetTradingLossesAgainstTotalProfits(std::int32_t code, const ctap_datastruct& result) {
    CT600Struct* r = GetCT600StructForCTAP(code);
    if (r == nullptr) return;
    CT600DeductionsAndReliefs& d = r->deductions_and_reliefs;
    if (kqdoubcmp(d.TradingLosses, result.loss_against_total_profits) == 0) return;
    d.TradingLosses = result.loss_against_total_profits;
    d.TradingLossesIncludeCarryBack = NonZero(d.TradingLosses) && NonZero(result.losses_claimed_a) ? 1 : 0;
    const ReliefCalculations rc;
    const CClaimsForCapitalAllowances claims = GetClaimsForCapitalAllowances(
        g_CTaxCurrency.client_ref, g_CTaxCurrency.period_id,
        static_cast<int>(CCTAPEnumerationSupport::Dvar1350ValueToCTAPEnum(code)));
    WorkOutAfterTradingLosses(*r, &result, claims,
                              rc.AmountOfProfitLeftAvailableForUtilisation(ReliefCalculations::AFTER_TRADING_LOSSES,
                                                                           code));
}

std::int32_t WriteDeductionsAndReliefs(std::int32_t code) {
    CT600Struct* r = GetCT600StructForCTAP(code);
    if (r == nullptr) return 1;
    W() = r->deductions_and_reliefs;
    const PageStore op = WritePageRecord(kRecordType, code, 0, g_table, kSource, PageFileUse::ModuleFileOnly);
    if (IsStored(op)) r->deductions_and_reliefs.loaded = 0;
    return op == PageStore::Failed ? 0 : 1;
}
