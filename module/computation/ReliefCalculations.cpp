/*
 * Works out how much of each loss or relief can be set against a CTAP's profits, and copies the
 * group relief surrendered into the loss pages. The first methods are plain arithmetic on their
 * arguments; the later ones read the CTAP's return record. Kinds of loss have paired Calculated
 * and Overridden readers, which AmountOfProfitLeftAvailableForUtilisation combines: overridden
 * uses come off the profits first, then the calculated ones in rank order. The ring fence
 * functions keep ring fence profits apart from outside losses and feed GroupReliefRelievable.
 */
#include "computation/ReliefCalculations.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "busobjects/CorpTradingLosses.h"
#include "busobjects/MultipleTrade.h"
#include "bustax/ctaxlog.h"
#include "computation/GroupReliefPageSaves.h"
#include "computation/KeptTradeFigures.h"
#include "records/client/CTAPAccessors.h"
#include "records/client/ClientRecord.h"
#include "records/pages/losses/LossesPageReaders.h"
#include "records/pages/losses/RingFenceTradesDataAccess.h"
#include "records/pages/schedules/GroupReliefSurrendered.h"
#include "recordstore/kqhelpers.h"

namespace {

using Orba::Tax::DAL::Wrappers::CMultipleTrade;

double NotBelowZero(double v) { return v < 0 ? 0.0 : v; }

// Figures of the loss pages' sections of the return record that have no member of their own: each section holds
// its page record's image, so a figure is read and written at its offset in that record.
//   excess charges: 24 excess charges surrendered as group relief.
namespace offsets {
// Counted in bytes from the start of the section, so it must follow any change to the layout of
// that page record.
constexpr std::size_t kExcessChargesSurrendered = 24;
}  // namespace offsets

template <class Block>
bool Fits(const Block&, std::size_t offset, std::size_t width) {
    // For the offset 24 and a double of 8 bytes, the section must hold at least 32 bytes.
    return offset + width <= sizeof(Block);
}

template <class Block>
void WriteDouble(Block& block, std::size_t offset, double v) {
    // The copy goes byte by byte because the section has no double member at this offset. A figure
    // that would run past the end of the section is not written, and the caller is not told.
    if (Fits(block, offset, sizeof v)) std::memcpy(reinterpret_cast<unsigned char*>(&block) + offset, &v, sizeof v);
}

// Copies a group-relief amount into a page section kept as bytes.
template <class To>
void CopyAmount(double amount, To& to, std::size_t toOffset) {
    WriteDouble(to, toOffset, amount);
}

}  // namespace

double ReliefCalculations::GetLocalAvailableLosses(double a, double b, double c, double d, double e) const {
    // 100 less 30 and 20 leaves 50; 100 less 130 gives 0, not −30.
    return NotBelowZero(a - (b + c + d + e));
}

double ReliefCalculations::GetCapitalAllowances(double a, double b) const { return a < b ? a : b; }

double ReliefCalculations::GetNonTradeCapitalAllowances(double a, double b) const {
    return GetCapitalAllowances(a, b);
}

double ReliefCalculations::GetTotalCVSLRPlusLossesOnUS(double a, double b) const { return a + b; }

double ReliefCalculations::GetAmountOfCVSPlusLossesOnUSUtilised(double available, double a, double b) const {
    const double wanted = a + b;
    return available < wanted ? available : wanted;
}

double ReliefCalculations::GetMaxValueIncCVS(double a, double b, double c, double d) const {
    return a - (b + c + d);
}

double ReliefCalculations::GetMaxValueNoCVS(double a, double b, double c, double d) const {
    return GetMaxValueIncCVS(a, b, c, d);
}

double ReliefCalculations::GetIntermediateRes(double a, double b, double c, double d, double e) const {
    // The floor is applied after e is added back, so e first makes good a shortfall: 100 − 80 − 30
    // − 0 + 20 gives 10, where flooring before the addition would give 20.
    return NotBelowZero(a - b - c - d + e);
}

double ReliefCalculations::GetTotalDeductionsAndReliefs(double a1, double a2, double a3, double a4, double a5,
                                                              double a6, double a7, double a8, double a9, double a10,
                                                              double a11, double a12) const {
    return a1 + a2 + a3 + a4 + a5 + a6 + a7 + a8 + a9 + a10 + a11 + a12;
}

double ReliefCalculations::GetProfitsBeforeCharges(double a, double b) const { return NotBelowZero(a - b); }

double ReliefCalculations::GetProfits(double a, double b, double c, double d) const {
    return NotBelowZero(a - b - c - d);
}

double ReliefCalculations::GetLossesWithoutGroupRelief(double a1, double a2, double a3, double a4, double a5,
                                                             double a6, double a7) const {
    return a1 + a2 + a3 + a4 + a5 + a6 + a7;
}

double ReliefCalculations::GetTradingLosses(double limit, double b, double c, double d, long start, long end,
                                                  int ctapNo) const {
    // The client and period come from the global current client, not from the arguments, so that
    // client must be the one the CTAP number belongs to.
    const G_CURRENCY& client = g_CTaxCurrency;
    double losses = 0.0;
    if (!CMultipleTrade::HasMultipleTrades(client.client_ref)) {
        losses = b + c - d;
    } else {
        // The key names what the sum is worked from: client, period, CTAP and both dates. Anything
        // further that the sum comes to depend on has to join the key, or one figure could stand
        // for two different cases.
        const TradeFigureKey key{TradeFigure::LossesAgainstTotalProfits, client.client_ref.kind,
                                 client.client_ref.client_no, client.period_id, ctapNo, start, end};
        losses = KeptTradeFigure(key, [&]() -> std::optional<double> {
            double sum = 0.0;
            for (const CMultipleTrade& trade : CMultipleTrade::ReadTrades(client.client_ref, start, end)) {
                // An entry with trade number 0 adds nothing to the sum. For a client with several
                // trades b and d play no part either; c alone is added afterwards.
                if (trade.GetMultipleTradeId() == 0) continue;
                const CCorpTradingLosses trading(client.client_ref, client.period_id, ctapNo,
                                                 trade.GetMultipleTradeId());
                sum += trading.GetLessUtilizedAgainstTotalProfits();
            }
            return sum;
        });
        // A loss brought back from a later period is set against the profits as the trades' own losses are.
        losses += c;
    }
    // A surrender larger than the loss of the period (a company in profit that surrenders another loss) sets
    // nothing against the profits: it never adds to them.
    if (losses < 0.0) losses = 0.0;
    // The cap comes last. With a limit of 100, b 80, c 50 and d 10, a single-trade client has 120
    // and gets 100; with b 10, c 0 and d 30 the −20 has already become 0.
    return losses > limit ? limit : losses;
}

// The Calculated reader answers while the override flag is 0 and its Overridden twin when it is
// set, so at most one of the two is non-zero for a CTAP and a use is not counted twice when both
// are taken off the profits.
double ReliefCalculations::GetAmountOfManagementExpensesLossesUtilisedCalculated(std::int32_t code) const {
    const CT600Struct* r = GetCT600StructForCTAP(code);
    if (r == nullptr || r->management_expenses.utilised_overridden != 0) return 0.0;
    return r->deductions_and_reliefs.ManagementExpenses;
}

double ReliefCalculations::GetAmountOfManagementExpensesLossesUtilisedOverridden(std::int32_t code) const {
    const CT600Struct* r = GetCT600StructForCTAP(code);
    // The flag has to be exactly 1 here; with a value other than 0 or 1 both management expenses
    // readers answer 0.
    if (r == nullptr || r->management_expenses.utilised_overridden != 1) return 0.0;
    return r->management_expenses.utilised_override;
}

double ReliefCalculations::GetAmountOfScheduleALossesUtilisedCalculated(std::int32_t code) const {
    const CT600Struct* r = GetCT600StructForCTAP(code);
    if (r == nullptr || r->schedule_a_losses.record.utilisation_kept != 0) return 0.0;
    // Both Schedule A readers return this same field. The flag utilisation_kept only decides
    // whether the amount counts as calculated or as overridden.
    return r->deductions_and_reliefs.ScheduleALosses;
}

double ReliefCalculations::GetAmountOfScheduleALossesUtilisedOverridden(std::int32_t code) const {
    const CT600Struct* r = GetCT600StructForCTAP(code);
    if (r == nullptr || r->schedule_a_losses.record.utilisation_kept != 1) return 0.0;
    return r->deductions_and_reliefs.ScheduleALosses;
}

double ReliefCalculations::GetAmountOfNonTradeDeficitsUtilisedCalculated(std::int32_t code) const {
    const CT600Struct* r = GetCT600StructForCTAP(code);
    if (r == nullptr || r->deductions_and_reliefs.NonTradeDeficits.GetOverridden()) return 0.0;
    // The original figure is the one beneath the override; it is used only while no override is
    // set.
    return r->deductions_and_reliefs.NonTradeDeficits.GetOriginal();
}

double ReliefCalculations::GetAmountOfNonTradeDeficitsUtilisedOverridden(std::int32_t code) const {
    const CT600Struct* r = GetCT600StructForCTAP(code);
    if (r == nullptr || r->deductions_and_reliefs.NonTradeDeficits.overridden != 1) return 0.0;
    return r->deductions_and_reliefs.NonTradeDeficits.GetOverride();
}

double ReliefCalculations::GetAmountOfNonTradeIntangibleFixedAssetLossesUtilisedCalculated(
    std::int32_t code) const {
    const CT600Struct* r = GetCT600StructForCTAP(code);
    if (r == nullptr || r->deductions_and_reliefs.IntangiblesUtilisedOverridden != 0) return 0.0;
    // The part used against gains is left out because AmountOfProfitLeftAvailableForUtilisation
    // takes it off its base separately. With losses of 50, of which 20 went against gains, this
    // gives 30; returning 50 would take the 20 twice.
    return r->deductions_and_reliefs.NonTradingLosses - r->deductions_and_reliefs.IntangiblesUtilisedAgainstGains;
}

double ReliefCalculations::GetAmountOfNonTradeIntangibleFixedAssetLossesUtilisedOverridden(
    std::int32_t code) const {
    const CT600Struct* r = GetCT600StructForCTAP(code);
    if (r == nullptr || r->deductions_and_reliefs.IntangiblesUtilisedOverridden != 1) return 0.0;
    return r->deductions_and_reliefs.IntangiblesUtilisedOverride;
}

double ReliefCalculations::GetAmountOfTradingLossesUtilisedCalculated(std::int32_t code) const {
    const CT600Struct* r = GetCT600StructForCTAP(code);
    if (r == nullptr || r->trading_losses.record.utilised_overridden != 0) return 0.0;
    return r->deductions_and_reliefs.TradingLosses;
}

double ReliefCalculations::GetAmountOfTradingLossesUtilisedOverridden(std::int32_t code) const {
    const CT600Struct* r = GetCT600StructForCTAP(code);
    // Any non-zero flag counts as overridden for trading losses, which matches the test in the
    // TRADING_LOSSES case of AmountOfProfitLeftAvailableForUtilisation. The two have to change
    // together.
    if (r == nullptr || r->trading_losses.record.utilised_overridden == 0) return 0.0;
    return r->trading_losses.record.utilised_override;
}

double ReliefCalculations::AmountOfLossAlreadyUtilisedByOverriddenFigures(std::int32_t code) const {
    // Each term is 0 unless its own kind is overridden, so the sum can be taken off the profits
    // without first asking which kinds are.
    return GetAmountOfManagementExpensesLossesUtilisedOverridden(code) +
           GetAmountOfScheduleALossesUtilisedOverridden(code) + GetAmountOfNonTradeDeficitsUtilisedOverridden(code) +
           GetAmountOfNonTradeIntangibleFixedAssetLossesUtilisedOverridden(code) +
           GetAmountOfTradingLossesUtilisedOverridden(code);
}

double ReliefCalculations::AmountOfProfitLeftAvailableForUtilisation(int lossType, std::int32_t code) const {
    const CT600Struct* r = GetCT600StructForCTAP(code);
    // The range test relies on LOSSTYPE running without gaps from its first to its last value. A
    // kind added at either end needs this test widened as well as a case below.
    if (r == nullptr || lossType < FIRST_DEDUCTIONS || lossType > AFTER_NON_TRADE_CAPITAL_ALLOWANCES) return 0.0;
    const CT600DeductionsAndReliefs& d = r->deductions_and_reliefs;
    // Overridden uses come off before calculated ones, whatever their rank. With profits of 1000,
    // trading losses overridden at 200 and management expenses calculated at 100, the base is 800,
    // Schedule A losses have 700 left, and trading losses have 800 + 200 = 1000.
    const double base = d.ProfitsBeforeOtherDeductionsAndReliefs - TonnageTaxProfitsIncluded(*r) -
                        d.IntangiblesUtilisedAgainstGains - d.CVSLossRelief -
                        AmountOfLossAlreadyUtilisedByOverriddenFigures(code);

    // What is left after each kind when none of the later kinds is overridden.
    const double afterInterest =
        base - GetAmountOfManagementExpensesLossesUtilisedCalculated(code) - d.InterestDistributions;
    // From here each balance is the one before it less one more kind, in the order of LOSSTYPE. An
    // overridden kind takes nothing at its own step, because its Calculated reader answers 0 and
    // the base has already lost its use.
    const double forCapitalAllowances = afterInterest - GetAmountOfScheduleALossesUtilisedCalculated(code);
    const double forNonTradeDeficits = forCapitalAllowances - d.CapitalAllowances;
    const double forIntangibles = forNonTradeDeficits - GetAmountOfNonTradeDeficitsUtilisedCalculated(code);
    const double forTradingLosses =
        forIntangibles - GetAmountOfNonTradeIntangibleFixedAssetLossesUtilisedCalculated(code);
    const double afterTradingLosses = forTradingLosses - GetAmountOfTradingLossesUtilisedCalculated(code);

    double left = 0.0;
    switch (lossType) {
        case FIRST_DEDUCTIONS:
            left = base;
            break;
        case MANAGEMENT_EXPENSES:
        case INTEREST_DISTRIBUTIONS:
            // The base has already lost this kind's own overridden use, so it is added back: a use
            // must not reduce the profit it is itself measured against. Without an override the
            // term is 0.
            left = base + GetAmountOfManagementExpensesLossesUtilisedOverridden(code);
            break;
        case SCHEDULE_A_LOSSES:
            // An overridden kind is measured from the base with its own use restored, a calculated
            // one from the running balance after the kinds that rank before it. The cases for
            // deficits, intangibles and trading losses follow the same pattern.
            left = r->schedule_a_losses.record.utilisation_kept == 1
                       ? base + GetAmountOfScheduleALossesUtilisedOverridden(code)
                       : afterInterest;
            break;
        case CAPITAL_ALLOWANCES:
            // Capital allowances have no override here, so the running balance serves as it
            // stands.
            left = forCapitalAllowances;
            break;
        case NON_TRADE_DEFICITS:
            left = d.NonTradeDeficits.overridden == 1 ? base + GetAmountOfNonTradeDeficitsUtilisedOverridden(code)
                                                      : forNonTradeDeficits;
            break;
        case NON_TRADING_INTANGIBLES:
            left = d.IntangiblesUtilisedOverridden == 1
                       ? base + GetAmountOfNonTradeIntangibleFixedAssetLossesUtilisedOverridden(code)
                       : forIntangibles;
            break;
        case TRADING_LOSSES:
            left = r->trading_losses.record.utilised_overridden != 0
                       ? base + GetAmountOfTradingLossesUtilisedOverridden(code)
                       : forTradingLosses;
            break;
        case AFTER_TRADING_LOSSES:
            left = afterTradingLosses;
            break;
        case AFTER_NON_TRADE_CAPITAL_ALLOWANCES:
            // The claims of losses brought forward against total profits come before the non-trade allowances.
            left = afterTradingLosses - d.CarriedForwardNonTradeDeficits - d.TradingLossesCarriedForwardClaimed -
                   d.NonTradeCapitalAllowances;
            break;
    }
    // Only the result is floored. The balances above may go negative, so an excess taken by an
    // early kind still counts against the later ones.
    return NotBelowZero(left);
}

double ReliefCalculations::TonnageTaxProfitsIncluded(const CT600Struct& r) {
    const double tonnage = r.income.a.TonnageTaxProfits;
    const double profits = r.deductions_and_reliefs.ProfitsBeforeOtherDeductionsAndReliefs;
    // With either figure at or below 0 there is nothing to leave out. Otherwise the smaller
    // counts: tonnage of 300 in profits of 1000 gives 300, tonnage of 1200 gives 1000, so taking
    // the result off those profits cannot turn them negative.
    if (kqdoubcmp(tonnage, 0.0) <= 0 || kqdoubcmp(profits, 0.0) <= 0) return 0.0;
    return kqdoubcmp(tonnage, profits) < 0 ? tonnage : profits;
}

ReliefCalculations::RingFence ReliefCalculations::RingFenceOf(std::int32_t code, const CT600Struct& r) {
    RingFence rf;
    // A negative figure counts as no ring fence profits. The page may then raise the figure but
    // never lower it: box 320 at 400 and a page at 500 give 500, a page at 300 leaves 400.
    rf.profits = NotBelowZero(r.deductions_and_reliefs.RingFencedProfitsIncluded);
    // The read comes before RingFenceRecordOf is asked for the page, and its result can be ignored
    // because a null page is dealt with next: the losses then stay 0.
    static_cast<void>(ReadRingFenceTrades(code, false));  // a CTAP without the page holds no ring fence figures
    if (const DVAR1350_TLD_CT600_RFT* page = RingFenceRecordOf(code)) {
        // Box 320 is keyed once the profits chargeable hold the profits; the page holds them before.
        if (kqdoubcmp(page->profits, rf.profits) > 0) rf.profits = page->profits;
        rf.losses = NotBelowZero(page->losses);
    }
    return rf;
}

double ReliefCalculations::RingFenceProfitsLeft(std::int32_t code, const CT600Struct& r, double tradingLosses) {
    const RingFence rf = RingFenceOf(code, r);
    // Whatever exceeds the loss arising in the CTAP was brought back from a later period and must
    // not touch the ring fence. With trading losses of 500, 300 arising, ring fence losses of 200
    // and ring fence profits of 1000, 300 is its own, 200 is set off and 800 is left.
    const double own = std::min(NotBelowZero(tradingLosses), NotBelowZero(r.losses.TradingLossesCaseIArising));
    return NotBelowZero(rf.profits - std::min(own, rf.losses));
}

double ReliefCalculations::OutsideRingFence(double available, double ringFence) {
    // A negative ring fence counts as 0, so it cannot enlarge what is available.
    return NotBelowZero(available - NotBelowZero(ringFence));
}

double ReliefCalculations::LossAgainstTotalProfitsAtMost(std::int32_t code, const CT600Struct& r, double loss,
                                                         double available) {
    loss = NotBelowZero(loss);
    available = NotBelowZero(available);
    const RingFence rf = RingFenceOf(code, r);
    const double ringFenceLoss = std::min(loss, rf.losses);
    // The outside part is placed first, within the profits other than ring fence ones; the ring
    // fence loss then takes from whatever remains. With a loss of 900, ring fence losses of 200,
    // 1000 available and ring fence profits of 600, outside is min(700, 400) = 400, the ring fence
    // part adds 200, and the answer is 600. The total never exceeds what is available.
    const double outside = std::min(loss - ringFenceLoss, OutsideRingFence(available, rf.profits));
    return outside + std::min(ringFenceLoss, available - outside);
}

double ReliefCalculations::DeclinedCurrentYearLoss(const CT600Struct& r) {
    const CT600TradingLossesRecord& t = r.trading_losses.record;
    if (t.utilised_overridden != 1) return 0.0;
    // A loss arising of 1000 with 200 surrendered as group relief and a use of 300 keyed leaves
    // 500 declined. A negative keyed use counts as 0.
    return NotBelowZero(r.losses.TradingLossesCaseIArising - t.surrendered_group_relief - NotBelowZero(t.utilised_override));
}

double ReliefCalculations::DeclinedLossTakesOfRingFence(std::int32_t code, const CT600Struct& r, double ringFence) {
    const double declined = DeclinedCurrentYearLoss(r);
    if (kqdoubcmp(declined, 0.0) <= 0 || kqdoubcmp(ringFence, 0.0) <= 0) return 0.0;
    // The ring fence trades' own loss is set against the ring fence profits first (as the claim made is): the part of
    // it the claim made leaves is what the claim declined would have taken of them.
    const double ringFenceLoss = RingFenceOf(code, r).losses;
    const double claimed = NotBelowZero(r.trading_losses.record.utilised_override);
    // The difference is the share that the declined claim alone adds. With a ring fence loss of
    // 400, 300 claimed and 500 declined, min(400, 800) − min(400, 300) gives 100; once the claim
    // covers the whole ring fence loss it is 0.
    const double declinedOfRingFence =
        std::min(ringFenceLoss, claimed + declined) - std::min(ringFenceLoss, claimed);
    return std::min(NotBelowZero(declinedOfRingFence), ringFence);
}

double ReliefCalculations::GroupReliefRelievable(std::int32_t code, const CT600Struct& r, double beforeCharges,
                                                 double donations, double ringFence) {
    // The claim declined is taken as made: it takes the profits other than the ring fence profits, but for what of it
    // is the ring fence trades' own loss, which takes the ring fence profits first (CTA 2010 s.37, s.304).
    ringFence = NotBelowZero(ringFence);
    // The last term goes back on because that part of the declined loss falls on ring fence
    // profits, which have already been taken off whole. From 1000 less donations of 50, a ring
    // fence of 300 and a declined loss of 400, of which 100 is ring fence loss, 350 can be
    // relieved; without the term it would be 250.
    return NotBelowZero(beforeCharges - donations - TonnageTaxProfitsIncluded(r) - ringFence -
                        DeclinedCurrentYearLoss(r) + DeclinedLossTakesOfRingFence(code, r, ringFence));
}

double ReliefCalculations::GroupReliefRelievableOf(std::int32_t code, const CT600Struct& r) {
    const CT600DeductionsAndReliefs& d = r.deductions_and_reliefs;
    // The claim actually made reduces the ring fence profits first, so that GroupReliefRelievable
    // leaves out only what it has not already covered.
    return GroupReliefRelievable(code, r, d.ProfitsBeforeChargesAndGroupRelief, d.QualifyingDonations,
                                 RingFenceProfitsLeft(code, r, d.TradingLosses));
}

double ReliefCalculations::AmountAvailableForNonTradingFixedAssetsBFAgainstGains(std::int32_t code) const {
    const CT600Struct* r = GetCT600StructForCTAP(code);
    if (r == nullptr) return 0.0;
    // Unlike the base in AmountOfProfitLeftAvailableForUtilisation, this does not take off the
    // intangibles used against gains, since that use is what the amount is meant to measure.
    return r->deductions_and_reliefs.ProfitsBeforeOtherDeductionsAndReliefs - TonnageTaxProfitsIncluded(*r) -
           AmountOfLossAlreadyUtilisedByOverriddenFigures(code) - r->deductions_and_reliefs.CVSLossRelief;
}

void ReliefCalculations::SaveGroupReliefToMainReturn(int code) const {
    CT600Struct* r = GetCT600StructForCTAP(code);
    if (r == nullptr) return;
    // The surrenders as the group and consortium entry keeps them, read once a load.
    static_cast<void>(ReadGroupRelief(code));
    // Bound once the read above is done, so each figure copied below comes from the group relief
    // section as that read left it.
    const auto& gr = r->group_relief_surrendered;
    using namespace offsets;

    // The page is read before its two surrendered figures are set, and saved after; a read placed
    // later could replace them.
    ManagementExpensesDataAccess management;
    management.Read(code);
    r->management_expenses.surrendered = gr.excess_management_expenses;
    r->management_expenses.bf_surrendered = gr.management_expenses_bf;
    management.SaveGroupRelief(code);

    r->schedule_a_losses.record.surrendered = gr.excess_schedule_a_losses;
    r->schedule_a_losses.record.bf_surrendered = gr.property_losses_bf;
    // The record store has reported a failed store; the return record keeps the figures.
    if (SaveScheduleALossesResults(code) == 0)
        CTaxLog::Write("SaveGroupReliefToMainReturn: the property losses figures could not be stored\n");

    r->trading_losses.record.surrendered_group_relief = gr.trading_losses;
    r->trading_losses.record.cf_surrendered_group_relief = gr.trading_losses_bf;
    SaveTradingLossesGroupRelief(code);

    r->schedule_d_case_3.record.surrendered_group_relief = gr.loan_relationship_deficits;
    r->schedule_d_case_3.record.bf_surrendered_group_relief = gr.loan_relationship_deficits_bf;
    SaveScheduleDIIIGroupRelief(code);

    // This section is kept as bytes, so the amount goes in at its offset, whereas the other pages
    // have named members.
    CopyAmount(gr.excess_charges, r->excess_charges, kExcessChargesSurrendered);
    if (SaveExcessChargesGroupRelief(code) == 0)
        CTaxLog::Write("SaveGroupReliefToMainReturn: the excess charges surrendered could not be stored\n");
}
