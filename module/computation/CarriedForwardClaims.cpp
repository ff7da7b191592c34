// The claims against total profits for losses of periods from 1 April 2017 brought forward (CTA 2009 s.463G,
// CTA 2010 s.45A), within the restriction of losses brought forward (CTA 2010 ss.269ZB-269ZD).

#include "bustax/btshfunctions.h"
#include "busobjects/LossesDeductionAllowance.h"
#include "busobjects/MultipleTrade.h"
#include "computation/CarriedForwardClaims.h"
#include "computation/ComputationSteps.h"
#include "computation/ReliefCalculations.h"
#include "records/client/CTAPAccessors.h"
#include "records/client/ClientRecord.h"
#include "records/pages/return/IncomeDataAccess.h"
#include "recordstore/kqhelpers.h"
#include "taxdata/DatesDataAccess.h"
#include "taxdata/LegislationDates.h"
#include "taxdata/daynumber.h"

namespace {

using Orba::Tax::DAL::Wrappers::CMultipleTrade;
using Orba::Tax::Wrappers::CorpLossesDeductionAllowanceWrapper;
using Orba::Tax::Wrappers::LossesDeductionAllowanceData;

double Floor(double v) { return kqdoubcmp(v, 0.0) < 0 ? 0.0 : v; }
// The room of a kind the restriction does not reach: more than any profits.
constexpr double kNoRestriction = 1e15;
double Min(double a, double b) { return kqdoubcmp(a, b) < 0 ? a : b; }

int LossesRulesOf(const ctap_datastruct& result) {
    return CBusinessTaxLegislation::GetLossesLegislationType(result.ctap_start.GetDay(), result.ctap_end.GetDay());
}

// The trading losses brought forward that the trade's own profits take (CTA 2010 ss.45, 45B): the older losses
// first, as the computation carries them.
double TradingLossesUsedAgainstTrade(const ctap_datastruct& result, const CT600Struct& r) {
    if (CMultipleTrade::HasMultipleTrades(g_CTaxCurrency.client_ref))
        return Floor(GetMultipleTradeLossesBroughtForwardUsed(&result));
    const CT600TradingLossesRecord& t = r.trading_losses.record;
    const int rules = LossesRulesOf(result);
    if ((rules == 1 || rules == 2) && t.used_entered == 1) return Floor(t.used_pre + t.used_post);
    return Min(Floor(result.trading_losses_bf - t.set_against_interest), Floor(result.sch_d_case1));
}

// The trading losses of periods from 1 April 2017 brought forward that are left for a claim: those the trade's own
// profits and the interest have not taken, while the trade is carried on.
double TradingLossesAvailable(const ctap_datastruct& result, const CT600Struct& r, double usedAgainstTrade) {
    if (LossesRulesOf(result) == 0) return 0.0;
    const long ended = CDatesDataAccess::GetDateTradeEnded(g_CTaxCurrency.client_ref);
    if (ended != 0 && ended < result.ctap_start.GetDay()) return 0.0;
    const CT600TradingLossesRecord& t = r.trading_losses.record;
    const double broughtForward = Floor(result.trading_losses_bf);
    const double post = Min(Floor(result.trading_losses_bf_post), broughtForward);
    const double interestPost = Min(Floor(t.set_against_interest_post), Floor(t.set_against_interest));
    const double interestPre = Floor(t.set_against_interest - interestPost);
    const double usedPre =
        t.used_entered == 1 ? Floor(t.used_pre) : Min(usedAgainstTrade, Floor(broughtForward - post - interestPre));
    const double usedPost = Floor(usedAgainstTrade - usedPre);
    return Floor(Min(post - interestPost - usedPost, broughtForward - t.set_against_interest - usedAgainstTrade));
}

// The non-trading deficits of periods from 1 April 2017 brought forward that are left for a claim: those the
// non-trading profits (the older deficits first) and the surrenders have not taken.
double DeficitsAvailable(const ctap_datastruct& result, const CT600Struct& r) {
    if (LossesRulesOf(result) == 0) return 0.0;
    const CT600ScheduleDIIIRecord& d = r.schedule_d_case_3.record;
    const double used = Floor(r.income.b.NonTradeDeficitsBroughtForward);
    const double usedPost = d.bf_utilised_overridden == 1 ? Floor(d.bf_utilised_post) : Floor(used - d.bf_pre);
    return Floor(Min(d.bf_post - usedPost, d.bf_total - used) - d.bf_surrendered_group_relief);
}

// The CTAP's own property loss (positive), as the deductions work it out.
double PropertyLossOfPeriod(const ctap_datastruct& result) {
    return Floor(-(result.rents - result.property_expenses - result.property_allowances + result.property_charges));
}

// The CTAP's figures the restriction is worked out from: `profits` are the total profits before any loss brought
// forward. The reliefs of the period itself come off them: its trading loss and non-trading deficit, its group
// relief and donations, and its own management expenses and UK property loss (CTA 2010 s.269ZF).
LossesDeductionAllowanceData RestrictionData(const ctap_datastruct& result, const CT600Struct& r, double profits) {
    const CT600DeductionsAndReliefs& d = r.deductions_and_reliefs;
    LossesDeductionAllowanceData data;
    data.ctap_start = result.ctap_start.GetDay();
    data.ctap_end = result.ctap_end.GetDay();
    data.total_profits = Floor(profits);
    data.trading_profits = Floor(result.sch_d_case1);
    data.in_year_trading_losses = Floor(d.TradingLosses) + Floor(d.NonTradeDeficits.GetVal()) +
                                  Floor(r.management_expenses.incurred_total - r.management_expenses.surrendered) +
                                  Floor(PropertyLossOfPeriod(result) - r.schedule_a_losses.record.surrendered);
    data.in_year_group_relief = Floor(r.schedule_c_part_1.total_claimed);
    data.in_year_charges = Floor(result.non_trade_charges);
    return data;
}

// The non-trading losses on intangible fixed assets brought forward that the CTAP's profits take.
double IntangiblesBroughtForwardUsed(const CT600Struct& r) {
    return Min(Floor(r.non_trading_intangible_fixed_assets.loss_bf), Floor(r.deductions_and_reliefs.NonTradingLosses));
}

// What the restriction of losses brought forward leaves for the claims: the relevant maximum less the losses and
// deficits brought forward already set against the profits.
double RoomForClaims(const ctap_datastruct& result, const CT600Struct& r, double usedAgainstTrade) {
    // The restriction counts the trading losses the trade's profits take as the trade's profits stand; the claims
    // count them as keyed here.
    return Floor(BroughtForwardRestrictionOf(BroughtForwardKind::Claims, result, r).room +
                 Min(Floor(GetUtilisedAgainstTradingIncome(&result, &r)), Floor(result.sch_d_case1)) - usedAgainstTrade);
}

}  // namespace

CarriedForwardClaims WorkOutCarriedForwardClaims(const ctap_datastruct& result, const CT600Struct& r,
                                                 double profitLeft) {
    CarriedForwardClaims c;
    const double usedAgainstTrade = TradingLossesUsedAgainstTrade(result, r);
    c.deficits_available = DeficitsAvailable(result, r);
    c.trading_losses_available = TradingLossesAvailable(result, r, usedAgainstTrade);
    double room = RoomForClaims(result, r, usedAgainstTrade);
    c.room_left = room;
    if (kqdoubcmp(c.deficits_available, 0.0) <= 0 && kqdoubcmp(c.trading_losses_available, 0.0) <= 0) return c;
    double left = Floor(profitLeft);
    c.deficits_most = Min(c.deficits_available, Min(left, room));
    c.deficits = Min(Floor(r.schedule_d_case_3.record.bf_utilised_against_total_profits), c.deficits_most);
    left = Floor(left - c.deficits);
    room = Floor(room - c.deficits);
    c.trading_losses_most = Min(c.trading_losses_available, Min(left, room));
    c.trading_losses = Min(Floor(r.trading_losses.record.claimed_against_total_profits), c.trading_losses_most);
    c.room_left = Floor(room - c.trading_losses);
    return c;
}

double CapitalLossesBroughtForwardUsed(const ctap_datastruct& result) {
    const double gains = Floor(result.gains_for_period - result.capital_loss_for_period);
    return Floor(Min(Floor(result.capital_losses_bf), gains) - Floor(result.capital_losses_held_back));
}

double ManagementExpensesBroughtForwardUsed(const CT600Struct& r) {
    return Min(Floor(r.management_expenses.bf_total),
               Floor(r.deductions_and_reliefs.ManagementExpenses - Floor(r.management_expenses.incurred_total)));
}

double PropertyLossesBroughtForwardUsed(const ctap_datastruct& result, const CT600Struct& r) {
    const CT600ScheduleALossesRecord& s = r.schedule_a_losses.record;
    const double ofPeriod = Floor(PropertyLossOfPeriod(result) - s.surrendered);
    return Min(Floor(s.brought_forward), Floor(r.deductions_and_reliefs.ScheduleALosses - ofPeriod));
}

namespace {

// The capital losses brought forward a straddling period's gains accruing before 1 April 2020 take, stated: no
// restriction reaches them, nor do they count among the deductions the restriction of the CTAP counts.
double CapitalLossesTakenBeforeFirstApril2020(const ctap_datastruct& result) {
    if (CapitalLossRestrictionReachOf(result) != CapitalLossRestrictionReach::FromFirstApril2020 ||
        result.gains_before_april_2020_stated == 0)
        return 0.0;
    const double gains = Floor(result.gains_for_period - result.capital_loss_for_period);
    return Min(Floor(result.capital_losses_bf), Min(Floor(result.gains_before_april_2020), gains));
}

}  // namespace

CapitalLossRestrictionReach CapitalLossRestrictionReachOf(const ctap_datastruct& result) {
    if (RunsAcrossFirstApril2020(result)) return CapitalLossRestrictionReach::FromFirstApril2020;
    return result.ctap_start.GetDay() >= taxdata::DayNumber(2020, 4, 1) ? CapitalLossRestrictionReach::Whole
                                                                       : CapitalLossRestrictionReach::None;
}

CapitalLossesAcrossFirstApril2020 CapitalLossesAcrossFirstApril2020Of(const ctap_datastruct& result,
                                                                      const CT600Struct& r, double profits) {
    CapitalLossesAcrossFirstApril2020 c;
    if (CapitalLossRestrictionReachOf(result) != CapitalLossRestrictionReach::FromFirstApril2020 ||
        result.gains_before_april_2020_stated == 0)
        return c;
    c.stated = true;
    const double gains = Floor(result.gains_for_period - result.capital_loss_for_period);
    c.gains_before = Min(Floor(result.gains_before_april_2020), gains);
    c.gains_from = Floor(gains - c.gains_before);
    c.taken_before = CapitalLossesTakenBeforeFirstApril2020(result);
    // The later part as a period of its own: the CTAP's allowance by the days from 1 April 2020 of its days.
    const LossesDeductionAllowanceData data = RestrictionData(result, r, profits);
    const long start = result.ctap_start.GetDay(), end = result.ctap_end.GetDay();
    const long from = taxdata::DayNumber(2020, 4, 1);
    c.allowance = BTSHFunctions::round2(CorpLossesDeductionAllowanceWrapper::DeductionsAllowanceOf(data) *
                                        static_cast<double>(end - from + 1) / static_cast<double>(end - start + 1));
    c.reaches = kqdoubcmp(c.gains_from, c.allowance) > 0;
    c.most_from = c.reaches ? BTSHFunctions::round2(c.allowance + (c.gains_from - c.allowance) / 2.0) : c.gains_from;
    // The whole CTAP's restriction, whose profits hold the earlier gains after their losses.
    const BroughtForwardRestriction whole = BroughtForwardRestrictionFor(BroughtForwardKind::Capital, result, r, profits);
    c.most_from = Min(c.most_from, Floor(whole.room));
    return c;
}

BroughtForwardRestriction BroughtForwardRestrictionFor(BroughtForwardKind kind, const ctap_datastruct& result,
                                                       const CT600Struct& r, double profitsBefore) {
    // A straddling period's gains accruing before 1 April 2020 stand in its profits after the losses they take.
    const double profits = Floor(profitsBefore - CapitalLossesTakenBeforeFirstApril2020(result));
    const LossesDeductionAllowanceData data = RestrictionData(result, r, profits);
    BroughtForwardRestriction b;
    // The claims are of losses of periods from 1 April 2017, which only the CTAP's part from then takes; the other
    // kinds take the profits of a part before it whole.
    b.relevant_maximum = kind == BroughtForwardKind::Claims ? CorpLossesDeductionAllowanceWrapper::RelevantMaximumOf(data)
                                                            : CorpLossesDeductionAllowanceWrapper::MostBroughtForwardOf(data);
    b.allowance = CorpLossesDeductionAllowanceWrapper::DeductionsAllowanceOf(data);
    // The kinds the computation sets against the profits before this one.
    double before = 0.0;
    if (kind != BroughtForwardKind::Trading)
        before += Min(Floor(GetUtilisedAgainstTradingIncome(&result, &r)), Floor(result.sch_d_case1)) +
                  Floor(r.income.b.NonTradeDeficitsBroughtForward);
    if (kind != BroughtForwardKind::Trading && kind != BroughtForwardKind::Capital)
        before += Floor(CapitalLossesBroughtForwardUsed(result) - CapitalLossesTakenBeforeFirstApril2020(result));
    if (kind == BroughtForwardKind::Property || kind == BroughtForwardKind::Intangibles ||
        kind == BroughtForwardKind::Claims)
        before += ManagementExpensesBroughtForwardUsed(r);
    if (kind == BroughtForwardKind::Intangibles || kind == BroughtForwardKind::Claims)
        before += PropertyLossesBroughtForwardUsed(result, r);
    if (kind == BroughtForwardKind::Claims) before += IntangiblesBroughtForwardUsed(r);
    b.room = Floor(b.relevant_maximum - before);
    // Below the allowance the restriction keeps nothing back: the profits alone bound the losses.
    b.reaches = CorpLossesDeductionAllowanceWrapper::RestrictionReachesOf(data);
    if (kind != BroughtForwardKind::Claims && !b.reaches)
        b.room = kNoRestriction;
    return b;
}

BroughtForwardRestriction BroughtForwardRestrictionOf(BroughtForwardKind kind, const ctap_datastruct& result,
                                                      const CT600Struct& r) {
    const double profits = Floor(result.total_profits) +
                           Min(Floor(GetUtilisedAgainstTradingIncome(&result, &r)), Floor(result.sch_d_case1)) +
                           CapitalLossesBroughtForwardUsed(result);
    return BroughtForwardRestrictionFor(kind, result, r, profits);
}

CarriedForwardClaims CarriedForwardClaimsOf(std::int32_t code) {
    const CT600Struct* r = GetCT600StructForCTAP(code);
    const ctap_datastruct* result = GetCTAPDataForCTAP(code);
    if (r == nullptr || result == nullptr) return {};
    // The claims take none of the ring fence profits the trading losses leave (CTA 2010 s.304(1A); CTA 2009
    // s.463G), as the deductions work them out.
    return WorkOutCarriedForwardClaims(
        *result, *r,
        ReliefCalculations::OutsideRingFence(
            ReliefCalculations().AmountOfProfitLeftAvailableForUtilisation(ReliefCalculations::AFTER_TRADING_LOSSES,
                                                                           code),
            ReliefCalculations::RingFenceProfitsLeft(code, *r, r->deductions_and_reliefs.TradingLosses)));
}

CarriedForwardClaims CarriedForwardClaimsWithUsed(std::int32_t code, bool entered, double pre, double post) {
    const CT600Struct* r = GetCT600StructForCTAP(code);
    const ctap_datastruct* result = GetCTAPDataForCTAP(code);
    if (r == nullptr || result == nullptr) return {};
    CT600Struct keyed = *r;
    CT600TradingLossesRecord& t = keyed.trading_losses.record;
    t.used_entered = entered ? 1 : 0;
    t.used_pre = entered ? Floor(pre) : 0.0;
    t.used_post = entered ? Floor(post) : 0.0;
    // The trading profits the losses brought forward leave, as held and as keyed: the total profits, and the profits
    // left for the claims after the CTAP's own trading losses, move by the difference.
    const double trading = Floor(result->sch_d_case1);
    const double moved = Floor(trading - GetUtilisedAgainstTradingIncome(result, &keyed)) -
                         Floor(trading - GetUtilisedAgainstTradingIncome(result, r));
    ctap_datastruct withKeyed = *result;
    withKeyed.total_profits = result->total_profits + moved;
    const double left =
        ReliefCalculations().AmountOfProfitLeftAvailableForUtilisation(ReliefCalculations::AFTER_TRADING_LOSSES, code) +
        moved;
    return WorkOutCarriedForwardClaims(
        withKeyed, keyed,
        ReliefCalculations::OutsideRingFence(
            left, ReliefCalculations::RingFenceProfitsLeft(code, keyed, keyed.deductions_and_reliefs.TradingLosses)));
}
