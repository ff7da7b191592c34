#include "records/pages/return/DeductionsAndReliefs.h"

#include <cstring>

#include "busobjects/ClaimsForCapitalAllowances.h"
#include "busobjects/LossesCalculation.h"
#include "busobjects/MultipleTrade.h"
#include "bustax/ctaxlog.h"
#include "bustax/writeaccess.h"
#include "records/client/CTAPAccessors.h"
#include "records/client/ClientRecord.h"
#include "computation/CTAPComputation.h"
#include "computation/ComputationSteps.h"
#include "computation/GroupReliefSurrenderLimits.h"
#include "computation/ReliefCalculations.h"
#include "records/pages/framework/PageRecords.h"
#include "records/pages/losses/LossesLegislation.h"
#include "records/pages/losses/LossesPageReaders.h"
#include "records/pages/losses/ManagementExpenses.h"
#include "records/pages/losses/ScheduleALosses.h"
#include "records/pages/losses/ScheduleDIII.h"
#include "records/pages/losses/TradingLosses.h"
#include "records/pages/return/NonTradingFixedAssetsDataAccess.h"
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
bool Differ(double a, double b) { return kqdoubcmp(a, b) != 0; }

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

// The figures of the cascade after the trading losses `tradingLosses` of the CTAP `code`, from the profit `left` they
// leave for the kinds ranked after them: the claims of losses brought forward, non-trade capital allowances,
// qualifying donations and the group relief they leave. `kept` is what those kinds leave untouched for the group
// relief. The claims of losses brought forward and the group relief take none of the ring fence profits the trading
// losses leave (CTA 2010 s.304(1A), s.305; CTA 2009 s.463G).
struct AfterTradingLosses {
    double carriedForwardDeficits = 0.0, tradingLossesClaimed = 0.0, nonTradeCapitalAllowances = 0.0;
    double donations = 0.0, total = 0.0, beforeCharges = 0.0, groupRelief = 0.0, groupReliefCarriedForward = 0.0;
};
// `laterDeficits` is what the deficits of later periods brought back take of the profits as they stand (netted from
// the loan relationship profits): the figures are worked out as though they were not taken.
AfterTradingLosses AfterTradingLossesOf(std::int32_t code, const CT600Struct& r, const ctap_datastruct* result,
                                        const CClaimsForCapitalAllowances& claims, double left, double tradingLosses,
                                        double kept, double laterDeficits = 0.0) {
    const CT600DeductionsAndReliefs& d = r.deductions_and_reliefs;
    const ReliefCalculations rc;
    AfterTradingLosses a;
    left = Floor(left - kept);
    const double ringFence = ReliefCalculations::RingFenceProfitsLeft(code, r, tradingLosses);

    // 15a. Deficits and trading losses of periods from 1 April 2017 brought forward and claimed against total
    //      profits, as far as the profits other than the ring fence profits and the deductions allowance let them.
    if (result != nullptr) {
        const CarriedForwardClaims taken =
            WorkOutCarriedForwardClaims(*result, r, ReliefCalculations::OutsideRingFence(left, ringFence));
        a.carriedForwardDeficits = taken.deficits;
        a.tradingLossesClaimed = taken.trading_losses;
    }
    left = Floor(left - a.carriedForwardDeficits - a.tradingLossesClaimed);

    // 16. Non-trade capital allowances.
    a.nonTradeCapitalAllowances = rc.GetNonTradeCapitalAllowances(claims.GetOtherNonTradingCapitalAllowances(), left);
    left = Floor(left - a.nonTradeCapitalAllowances);

    // 17. Qualifying donations; before the losses reform the charges paid, with the trading charges the trading
    //     income left after its losses brought forward could not take.
    const double charges =
        result != nullptr ? Floor(result->non_trade_charges) + TradeChargesLeftForTotalProfits(*result) : 0.0;
    a.donations = Floor(Min(left, charges));

    // 19 to 22. Totals and the profits before charges and group relief.
    a.total = rc.GetTotalDeductionsAndReliefs(
        d.UnquotedSharesLosses, r.relief_for_losses_on_shares.amount, d.ManagementExpenses, d.InterestDistributions,
        d.ScheduleALosses, d.CapitalAllowances, d.NonTradeDeficits.GetVal(), tradingLosses, a.nonTradeCapitalAllowances,
        d.NonTradingLosses, a.tradingLossesClaimed, a.carriedForwardDeficits);
    a.beforeCharges = rc.GetProfitsBeforeCharges(d.ProfitsBeforeOtherDeductionsAndReliefs + laterDeficits, a.total);
    // A claim relieves no more than the claimant's profits after its qualifying donations (CTA 2010 s.137) other
    // than its ring fence profits (s.305), the claim for carried-forward losses no more than what that claim leaves
    // (s.188BB): the claims as made stay with the Schedule C1 header, the boxes take what they relieve.
    const double relievable = ReliefCalculations::GroupReliefRelievable(code, r, a.beforeCharges, a.donations, ringFence);
    a.groupRelief = Floor(Min(ScheduleC1GroupReliefClaimed(r), relievable));
    // The group relief for carried-forward losses is a deduction of losses brought forward: it takes what the
    // restriction leaves after the claims (CTA 2010 s.188CK(3), s.269ZB).
    a.groupReliefCarriedForward = Floor(Min(ScheduleC1GroupReliefCarriedForward(r), relievable - a.groupRelief));
    if (result != nullptr && BroughtForwardRestrictionOf(BroughtForwardKind::Claims, *result, r).reaches)
        a.groupReliefCarriedForward =
            Floor(Min(a.groupReliefCarriedForward,
                      WorkOutCarriedForwardClaims(*result, r, ReliefCalculations::OutsideRingFence(left, ringFence))
                          .room_left));
    return a;
}

// What the CTAP's loan relationship profits take now of the deficits of later periods brought back (netted from them).
double DeficitsBroughtBackTakenNow(const CT600Struct& r) {
    return DeficitsBroughtBackWorked(r.schedule_d_case_3) ? Floor(DeficitsBroughtBackNetted(r.schedule_d_case_3)) : 0.0;
}

// The group relief (both claims) the CTAP's profits give before any loss or deficit of a later period is brought
// back: the claimant's profits are not reduced by relief from a later period (CTA 2010 s.137(4)), so such a loss
// takes only what the group relief leaves. `left` is the profit left after the CTAP's own trading losses `ownLosses`,
// and after `laterDeficits` of the deficits of later periods brought back.
double GroupReliefBeforeLaterLosses(std::int32_t code, const CT600Struct& r, const ctap_datastruct* result,
                                    const CClaimsForCapitalAllowances& claims, double left, double ownLosses,
                                    double laterDeficits) {
    const AfterTradingLosses a =
        AfterTradingLossesOf(code, r, result, claims, left + laterDeficits, ownLosses, 0.0, laterDeficits);
    return a.groupRelief + a.groupReliefCarriedForward;
}

// The cascade after the trading losses, from the profit `left` for the kinds ranked after them: non-trade capital
// allowances, qualifying donations, the totals and the profits chargeable. `broughtBack` is the part of the trading
// losses set against total profits that a loss of a later period brought back makes: the group relief is worked out
// as though it were not there, and the kinds after the trading losses leave that group relief whole.
void WorkOutAfterTradingLosses(std::int32_t code, CT600Struct& r, const ctap_datastruct* result,
                               const CClaimsForCapitalAllowances& claims, double left, double broughtBack) {
    CT600DeductionsAndReliefs& d = r.deductions_and_reliefs;
    const double laterDeficits = DeficitsBroughtBackTakenNow(r);
    const double kept = broughtBack > 0.005 || laterDeficits > 0.005
                            ? GroupReliefBeforeLaterLosses(code, r, result, claims, left + broughtBack,
                                                           Floor(d.TradingLosses - broughtBack), laterDeficits)
                            : 0.0;
    const AfterTradingLosses a = AfterTradingLossesOf(code, r, result, claims, left, d.TradingLosses, kept);
    d.CarriedForwardNonTradeDeficits = a.carriedForwardDeficits;
    d.TradingLossesCarriedForwardClaimed = a.tradingLossesClaimed;
    // The income part shows the trading losses claimed as taken.
    r.income.b.TradingLossesAgainstTotalProfits = d.TradingLossesCarriedForwardClaimed;
    d.NonTradeCapitalAllowances = a.nonTradeCapitalAllowances;
    d.QualifyingDonations = a.donations;
    d.TotalDeductionsAndReliefs = a.total;
    d.ProfitsBeforeChargesAndGroupRelief = a.beforeCharges;
    d.GroupRelief = a.groupRelief;
    d.GroupReliefForCarriedForwardLosses = a.groupReliefCarriedForward;
    const ReliefCalculations rc;
    d.profits = rc.GetProfits(d.ProfitsBeforeChargesAndGroupRelief, d.QualifyingDonations, d.GroupRelief,
                              d.GroupReliefForCarriedForwardLosses);
}

}  // namespace

const FAC_ROW* DeductionsAndReliefsFieldTable() { return g_table; }

namespace {

// Nets `taken` of the deficits of later periods brought back from the CTAP's loan relationship profits: the income
// section is worked out again with it, and the profits before other deductions (`incomeProfits`) and the profit
// `left` for the kinds after it lose what it takes.
void TakeDeficitsBroughtBack(std::int32_t code, CT600Struct& r, double taken, double* incomeProfits, double* left) {
    WorkOutIncomeWithDeficitsTaken(code, taken);
    const double now = IncomeProfitsBeforeOtherDeductions(r);
    *left = Floor(*left - Floor(*incomeProfits - now));
    *incomeProfits = now;
    r.deductions_and_reliefs.ProfitsBeforeOtherDeductionsAndReliefs = now;
}

// The non-trading losses on intangible fixed assets of a CTAP: brought forward (into a later CTAP of the period,
// what the CTAP before it carries forward) and incurred in it.
struct IntangibleLossesAvailable {
    double brought_forward = 0.0, brought_forward_pre = 0.0, brought_forward_post = 0.0;
    double incurred = 0.0, total = 0.0;
};

IntangibleLossesAvailable IntangibleLossesOf(const CT600Struct& r, std::int32_t code) {
    const CT600NonTradingIntangibleFixedAssets& b = r.non_trading_intangible_fixed_assets;
    IntangibleLossesAvailable a;
    a.brought_forward = b.loss_bf;
    a.brought_forward_pre = b.loss_bf_pre;
    a.brought_forward_post = b.loss_bf_post;
    if (const std::int32_t previous = PreviousCTAPCode(code); previous != 0) {
        NonTradingFixedAssetsDataAccess before(CCTAPEnumerationSupport::Dvar1350ValueToCTAPEnum(previous));
        if (before.Read() == 0) {
            a.brought_forward = before.loss_cf;
            a.brought_forward_pre = before.loss_cf_pre;
            a.brought_forward_post = before.loss_cf_post;
        }
    }
    // The page's figure arising holds what was brought forward and what was incurred; a loss brought into the period
    // by the bring forward is there before the page has been saved with it.
    const double arising = r.losses.NonTradingLossesOnIntangiableFixedAssetsArising;
    a.incurred = Floor(arising - a.brought_forward);
    a.total = a.brought_forward + a.incurred;
    return a;
}

// Keeps the CTAP's non-trading intangible fixed-assets record in step with the deduction: its loss brought forward
// and carried forward (split by the date the losses arose unless the split is the user's). Stored only where the
// figures changed and the session may write; the block holds them either way.
void KeepIntangibleLossesCarriedForward(CT600Struct& r, std::int32_t code, const IntangibleLossesAvailable& a,
                                        double utilised) {
    CT600NonTradingIntangibleFixedAssets& b = r.non_trading_intangible_fixed_assets;
    if (!NonZero(a.total) && !NonZero(b.loss_cf) && !NonZero(b.loss_bf)) return;
    const double usedAgainstGains = b.utilised_against_gains;
    const double surrendered = r.group_relief_surrendered.non_trading_intangibles_losses;
    const double cf = Floor(a.brought_forward - usedAgainstGains + a.incurred - surrendered - utilised -
                            r.group_relief_surrendered.intangibles_deficits_bf);
    double cfPre = b.loss_cf_pre, cfPost = b.loss_cf_post;
    const int kind = GetLossesLegislationTypeForCTAP(code);
    if (b.loss_cf_split_entered == 0) {
        const double incurredPre = kind == 0 ? a.incurred : kind == 1 ? b.incurred_pre : 0.0;
        const CCorpLossesCalculation losses(static_cast<std::int32_t>(GetCTAPStartDate(code)),
                                            static_cast<std::int32_t>(GetCTAPEndDate(code)));
        cfPre = Min(cf, losses.CalcNonTradingFixedAssetsCFwdPre(a.brought_forward_pre, incurredPre,
                                                                utilised + usedAgainstGains, surrendered));
        cfPost = cf - cfPre;
    }
    const bool same = !Differ(b.loss_bf, a.brought_forward) && !Differ(b.loss_cf, cf) && !Differ(b.loss_cf_pre, cfPre) &&
                      !Differ(b.loss_cf_post, cfPost);
    b.loss_bf = a.brought_forward;
    b.loss_bf_pre = a.brought_forward_pre;
    b.loss_bf_post = a.brought_forward_post;
    b.loss_cf = cf;
    b.loss_cf_pre = cfPre;
    b.loss_cf_post = cfPost;
    if (same || !write_access()) return;
    NonTradingFixedAssetsDataAccess w(CCTAPEnumerationSupport::Dvar1350ValueToCTAPEnum(code));
    static_cast<void>(w.Read());  // a CTAP without the record starts from nothing
    w.SetBroughtForward(kind, a.brought_forward, a.brought_forward_pre, a.brought_forward_post);
    w.loss_cf = cf;
    w.loss_cf_pre = cfPre;
    w.loss_cf_post = cfPost;
    // A read goes on with the figures in memory; the store has reported a record it could not write.
    if (!w.Write()) CTaxLog::Write("ReadDeductionsAndReliefs: the intangible fixed-assets losses could not be stored\n");
}

}  // namespace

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
    // The intangibles' override and utilisation against gains, as the non-trading intangible fixed assets block
    // holds them.
    const CT600NonTradingIntangibleFixedAssets& intangibles = r->non_trading_intangible_fixed_assets;
    d.IntangiblesUtilisedAgainstGains = intangibles.utilised_against_gains;
    d.IntangiblesUtilisedOverridden = intangibles.utilised_entered == 1 ? 1 : 0;
    d.IntangiblesUtilisedOverride = intangibles.utilised_entered == 1 ? intangibles.utilised : 0.0;

    // The deficits of later periods brought back take only what the CTAP's own reliefs and its group relief leave of
    // its loan relationship profits (CTA 2009 s.463; CTA 2010 s.137(4)): the section is worked out first without them,
    // and they are taken after the CTAP's own trading loss (step 15).
    const double deficitsBroughtBack =
        result != nullptr && kqdoubcmp(result->loan_relationships, 0.0) > 0
            ? Min(Floor(r->schedule_d_case_3.record.brought_back), result->loan_relationships)
            : 0.0;
    if (NonZero(deficitsBroughtBack))
        WorkOutIncomeWithDeficitsTaken(code, 0.0);
    else
        SetDeficitsBroughtBackTaken(r->schedule_d_case_3, 0.0);  // none netted: the income is the same either way

    const ReliefCalculations rc;
    double incomeProfits = IncomeProfitsBeforeOtherDeductions(*r);
    // The ring fence profits: the management expenses, the property losses, the non-trade deficits, the
    // intangibles' losses and a trading loss of a trade outside the ring fence take none of them (CTA 2010 s.303,
    // s.304; CTA 2009 s.463G). The kinds that may take them come out of the other profits first.
    const double ringFence = ReliefCalculations::RingFenceOf(code, *r).profits;
    const auto outside = [ringFence](double profits) {
        return ReliefCalculations::OutsideRingFence(profits, ringFence);
    };
    const double cvsLossRelief = r->relief_for_losses_on_shares.amount;

    // 6. The utilisations the user has overridden come out first, once.
    //    The tonnage tax profits take none of the deductions.
    d.ProfitsBeforeOtherDeductionsAndReliefs = incomeProfits;
    double left = incomeProfits - ReliefCalculations::TonnageTaxProfitsIncluded(*r) -
                  rc.AmountOfLossAlreadyUtilisedByOverriddenFigures(code);

    // The second group's amounts surrendered as group relief (donations, property losses, management expenses,
    // intangibles' losses) go no further than what is beyond the company's gross profits (CTA 2010 s.105): the rest
    // stays the company's own, set against its profits below (s.62(3)) or carried forward.
    if (result != nullptr) {
        HoldSecondGroupSurrenders(code, SecondGroupSurrenderableAtMost(*r, *result));
        const CT600GroupReliefSurrendered& held = r->group_relief_surrendered;
        r->management_expenses.surrendered = Min(r->management_expenses.surrendered, held.excess_management_expenses);
    }

    // 7. CVS loss relief and losses on unquoted shares.
    const double cvsUsed = rc.GetAmountOfCVSPlusLossesOnUSUtilised(left, cvsLossRelief, W().UnquotedSharesLosses);
    d.CVSLossRelief = cvsUsed;
    left = Floor(left - cvsUsed);

    // 8. Intangible losses already used against gains.
    left = Floor(left - d.IntangiblesUtilisedAgainstGains);

    // The room the restriction of losses brought forward leaves the kind `kind` as the kinds before it stand.
    const auto room = [&](BroughtForwardKind kind) {
        return result != nullptr ? BroughtForwardRestrictionOf(kind, *result, *r).room : 0.0;
    };

    // 9. Management expenses: those of the period, then those brought forward as far as the restriction of losses
    //    brought forward lets them (CTA 2009 s.1223(3)); what is left is carried forward.
    const CT600ManagementExpenses& m = r->management_expenses;
    if (m.utilised_overridden == 1) {
        d.ManagementExpenses = m.utilised_override;
    } else {
        const double ofPeriod = Floor(Min(m.incurred_total, outside(left)));
        d.ManagementExpenses = ofPeriod;
        d.ManagementExpenses = ofPeriod + Floor(Min(Min(m.bf_total, Floor(outside(left) - ofPeriod)),
                                                    room(BroughtForwardKind::ManagementExpenses)));
        left = Floor(left - d.ManagementExpenses);
    }
    KeepManagementExpensesCarriedForward(*r, code);

    // 10. Interest distributions.
    d.InterestDistributions = Min(W().InterestDistributions, left);
    left = Floor(left - d.InterestDistributions);

    // 11. UK property business losses, unless Schedule A keeps their utilisation.
    ReadScheduleALosses(code);
    r->schedule_a_losses.record.surrendered =
        Min(r->schedule_a_losses.record.surrendered, r->group_relief_surrendered.excess_schedule_a_losses);
    if (!ScheduleAKeepsUtilisation(*r)) {
        double p = 0.0;
        if (result != nullptr)
            p = Floor(-(result->rents - result->property_expenses - result->property_allowances +
                        result->property_charges));
        // The loss of the period first, then those brought forward as far as the restriction of losses brought
        // forward lets them (CTA 2010 s.62(5)).
        const double ofPeriod = Floor(Min(Floor(p - ScheduleASurrendered(*r)), outside(left)));
        const double broughtForward =
            Floor(ScheduleALossesBroughtForward(*r) - Floor(ScheduleASurrendered(*r) - p));
        d.ScheduleALosses = ofPeriod;
        d.ScheduleALosses = ofPeriod + Floor(Min(Min(broughtForward, Floor(outside(left) - ofPeriod)),
                                                 room(BroughtForwardKind::Property)));
        left = Floor(left - d.ScheduleALosses);
    }
    // What the CTAP carries forward is what its use here leaves: the next CTAP of the period brings forward this
    // section's figure, which the read above worked out before the CTAP's own use of its losses was known.
    {
        CT600ScheduleALossesRecord& s = r->schedule_a_losses.record;
        s.carried_forward = CalculatePropertyLossesCarriedForward(code, s.brought_forward, s.surrendered,
                                                                  s.unavailable, s.bf_surrendered);
        CalculatePropertyLossesCarriedForwardPre2017(code, &s);
    }

    // 12. Capital allowances for the management of the business, as the CTAP's claims give them.
    const CClaimsForCapitalAllowances claims = GetClaimsForCapitalAllowances(
        g_CTaxCurrency.client_ref, g_CTaxCurrency.period_id,
        static_cast<int>(CCTAPEnumerationSupport::Dvar1350ValueToCTAPEnum(code)));
    d.CapitalAllowances = rc.GetCapitalAllowances(claims.GetBusinessManagementCapitalAllowances(), left);
    left = Floor(left - d.CapitalAllowances);

    // 13. Non-trade deficits of this period: what is neither surrendered nor carried back (CTA 2009 s.459(1)) is set
    //     against the total profits.
    // The surrender is the group and consortium entry's (read above), as the group relief step gives it to the
    // section: a first computation knows it before that step has run.
    CT600ScheduleDIIIRecord& deficits = r->schedule_d_case_3.record;
    deficits.surrendered_group_relief = r->group_relief_surrendered.loan_relationship_deficits;
    double deficit = 0.0;
    if (result != nullptr && result->loan_relationships < 0) deficit = -result->loan_relationships;
    deficit -= deficits.surrendered_group_relief + deficits.carried_back;
    const ORValue before = d.NonTradeDeficits;
    d.NonTradeDeficits.SetOriginal(Min(outside(left), deficit), false);
    if (before.GetOverridden()) d.NonTradeDeficits.SetOverride(before.GetOverride());
    // What the CTAP carries forward is what this use and the surrender leave: the record keeps it for the next CTAP
    // and for Edit > Bring Forward, which read it as stored.
    WorkOutDeficitsCarriedForward(code);
    // A read goes on with the figures in memory; the store has reported a record it could not write.
    if (WriteScheduleDIII(code) == 0)
        CTaxLog::Write("ReadDeductionsAndReliefs: the Schedule D case III record could not be stored\n");
    if (!W().NonTradeDeficits.GetOverridden()) left = Floor(left - d.NonTradeDeficits.GetOriginal());

    // 14. Non-trading losses on intangible fixed assets: those incurred and those brought forward (CTA 2009 s.753),
    //     less what is surrendered; what is not used is carried forward.
    const IntangibleLossesAvailable intangibleLosses = IntangibleLossesOf(*r, code);
    if (d.IntangiblesUtilisedOverridden == 1) {
        d.NonTradingLosses = d.IntangiblesUtilisedOverride;
    } else {
        const double y = intangibleLosses.total - d.IntangiblesUtilisedAgainstGains -
                         r->group_relief_surrendered.non_trading_intangibles_losses -
                         r->group_relief_surrendered.intangibles_deficits_bf;
        // Those of the period first, then those brought forward as far as the restriction of losses brought forward
        // lets them.
        const double ofPeriod = Floor(Min(Min(intangibleLosses.incurred, y), outside(left)));
        d.NonTradingLosses = ofPeriod;
        d.NonTradingLosses = ofPeriod + Floor(Min(Min(Floor(y - ofPeriod), Floor(outside(left) - ofPeriod)),
                                                  room(BroughtForwardKind::Intangibles)));
        left = Floor(left - d.NonTradingLosses);
    }
    KeepIntangibleLossesCarriedForward(*r, code, intangibleLosses, d.NonTradingLosses);
    d.NonTradingLosses += d.IntangiblesUtilisedAgainstGains;

    // 15. Trading losses.
    //     A loss brought back from a later period takes only what the group relief leaves of the profits the CTAP's
    //     own losses leave.
    const CT600TradingLossesRecord& t = r->trading_losses.record;
    double broughtBack = 0.0;
    if (t.utilised_overridden == 1) {
        d.TradingLosses = t.utilised_override;
    } else {
        const auto losses = [&](double back) {
            return rc.GetTradingLosses(
                left, r->losses.TradingLossesCaseIArising, back, t.surrendered_group_relief,
                result != nullptr ? result->ctap_start.GetDay() : 0, result != nullptr ? result->ctap_end.GetDay() : 0,
                result != nullptr ? static_cast<int>(result->ctap_no) : 0);
        };
        // The CTAP's own loss keeps off the ring fence profits unless it is the ring fence trades' own.
        const double own = ReliefCalculations::LossAgainstTotalProfitsAtMost(code, *r, losses(0.0), left);
        d.TradingLosses = own;
        // A loss of a later period brought back, then the deficits of later periods brought back, take what is
        // left: a deficit carried back is relieved after relief under CTA 2010 s.37 (CTA 2009 s.463E(2), s.463F(1)).
        double laterRoom = 0.0;
        if (NonZero(carriedBack) || NonZero(deficitsBroughtBack)) {
            d.UnquotedSharesLosses = W().UnquotedSharesLosses;  // as step 18 shows it: the totals count it
            laterRoom = LossBroughtBackRoom(code, Floor(left - own), own);
        }
        if (NonZero(carriedBack)) {
            d.TradingLosses = Min(Floor(losses(carriedBack)), own + laterRoom);
            broughtBack = Floor(d.TradingLosses - own);
            laterRoom = Floor(laterRoom - broughtBack);
        }
        if (NonZero(deficitsBroughtBack))
            TakeDeficitsBroughtBack(code, *r, Min(deficitsBroughtBack, laterRoom), &incomeProfits, &left);
        left = Floor(left - d.TradingLosses);
    }
    // A loss of the CTAP's whose use is keyed: the deficits brought back take what it and the group relief leave.
    // (Its use came out of the profits first, step 6.)
    if (t.utilised_overridden == 1 && NonZero(deficitsBroughtBack)) {
        d.UnquotedSharesLosses = W().UnquotedSharesLosses;
        const double taken = Min(deficitsBroughtBack, LossBroughtBackRoom(code, left, d.TradingLosses));
        TakeDeficitsBroughtBack(code, *r, taken, &incomeProfits, &left);
    }
    // (box 165: only where some of the loss brought back is taken)
    d.TradingLossesIncludeCarryBack =
        NonZero(d.TradingLosses) && NonZero(carriedBack) && (t.utilised_overridden == 1 || NonZero(broughtBack)) ? 1
                                                                                                                : 0;

    // 18. Figures shown as stored.
    d.ProfitsBeforeOtherDeductionsAndReliefs = incomeProfits;
    d.UnquotedSharesLosses = W().UnquotedSharesLosses;
    d.CVSLossRelief = W().CVSLossRelief;
    d.CVSLossReliefIncluded = W().CVSLossReliefIncluded;

    // 16, 17 and 19 to 22.
    WorkOutAfterTradingLosses(code, *r, result, claims, left, broughtBack);
    return status;
}

double LossBroughtBackRoom(std::int32_t code, double left, double ownLosses) {
    const CT600Struct* r = GetCT600StructForCTAP(code);
    if (r == nullptr) return 0.0;
    const CClaimsForCapitalAllowances claims = GetClaimsForCapitalAllowances(
        g_CTaxCurrency.client_ref, g_CTaxCurrency.period_id,
        static_cast<int>(CCTAPEnumerationSupport::Dvar1350ValueToCTAPEnum(code)));
    // The loss brought back is of a trade outside the ring fence: the ring fence profits the CTAP's own losses leave
    // take none of it (CTA 2010 s.304). The deficits of later periods brought back take only what it leaves (CTA 2009
    // s.463E(2)): netted from the loan relationship profits, not in `left`, they are no part of what it may take. The
    // group relief comes before both.
    const double deficits = DeficitsBroughtBackTakenNow(*r);
    const double outside = ReliefCalculations::OutsideRingFence(
        left + deficits, ReliefCalculations::RingFenceProfitsLeft(code, *r, ownLosses));
    return Floor(outside -
                 GroupReliefBeforeLaterLosses(code, *r, GetCTAPDataForCTAP(code), claims, left, ownLosses, deficits));
}

double DeficitsBroughtBackTakenNow(std::int32_t code) {
    const CT600Struct* r = GetCT600StructForCTAP(code);
    return r != nullptr ? DeficitsBroughtBackTakenNow(*r) : 0.0;
}

void SetTradingLossesAgainstTotalProfits(std::int32_t code, const ctap_datastruct& result, double broughtBack) {
    CT600Struct* r = GetCT600StructForCTAP(code);
    if (r == nullptr) return;
    CT600DeductionsAndReliefs& d = r->deductions_and_reliefs;
    // The cascade after the trading losses follows them, and the claims of losses brought forward follow the
    // losses the CTAP brings forward: it is worked out again when either changed.
    const bool same = kqdoubcmp(d.TradingLosses, result.loss_against_total_profits) == 0;
    d.TradingLosses = result.loss_against_total_profits;
    const ReliefCalculations rc;
    if (same && kqdoubcmp(broughtBack, 0.0) <= 0) {
        const CarriedForwardClaims claims = WorkOutCarriedForwardClaims(
            result, *r, rc.AmountOfProfitLeftAvailableForUtilisation(ReliefCalculations::AFTER_TRADING_LOSSES, code));
        if (!Differ(claims.deficits, d.CarriedForwardNonTradeDeficits) &&
            !Differ(claims.trading_losses, d.TradingLossesCarriedForwardClaimed))
            return;
    }
    d.TradingLossesIncludeCarryBack = NonZero(d.TradingLosses) && NonZero(result.losses_claimed_a) &&
                                              (r->trading_losses.record.utilised_overridden == 1 || NonZero(broughtBack))
                                          ? 1
                                          : 0;
    const CClaimsForCapitalAllowances claims = GetClaimsForCapitalAllowances(
        g_CTaxCurrency.client_ref, g_CTaxCurrency.period_id,
        static_cast<int>(CCTAPEnumerationSupport::Dvar1350ValueToCTAPEnum(code)));
    WorkOutAfterTradingLosses(
        code, *r, &result, claims,
        rc.AmountOfProfitLeftAvailableForUtilisation(ReliefCalculations::AFTER_TRADING_LOSSES, code), broughtBack);
}

std::int32_t WriteDeductionsAndReliefs(std::int32_t code) {
    CT600Struct* r = GetCT600StructForCTAP(code);
    if (r == nullptr) return 1;
    W() = r->deductions_and_reliefs;
    const PageStore op = WritePageRecord(kRecordType, code, 0, g_table, kSource, PageFileUse::ModuleFileOnly);
    if (IsStored(op)) r->deductions_and_reliefs.loaded = 0;
    return op == PageStore::Failed ? 0 : 1;
}
