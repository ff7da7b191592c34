#include "computation/ReliefCalculations.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "busobjects/CorpTradingLosses.h"
#include "busobjects/MultipleTrade.h"
#include "client/CTAPAccessors.h"
#include "client/ClientRecord.h"
#include "computation/GroupReliefPageSaves.h"

namespace {

using Orba::Tax::DAL::Wrappers::CMultipleTrade;

double NotBelowZero(double v) { return v < 0 ? 0.0 : v; }

// Figures of the loss pages' sections of the return record that have no member of their own: each section holds
// its page record's image, so a figure is read and written at its offset in that record.
//   management expenses (record type 202): 32 brought-forward expenses surrendered, 64 utilisation override
//     flag, 65 overriding amount utilised, 73 expenses of the CTAP surrendered as group relief;
//   Schedule A losses (record type 96): 32 utilisation override flag, 66 losses surrendered to group,
//     74 brought-forward losses surrendered to group;
//   Schedule D case III (record type 86): 73 deficit surrendered as group relief, 122 brought-forward deficit
//     surrendered as group relief (both in the part of the record that the section keeps after its amount at 65);
//   excess charges: 24 excess charges surrendered as group relief;
//   group relief surrendered (record type 101): 287 trading losses, 319 non-trading deficits on loan
//     relationships, 327 excess charges, 335 excess Schedule A losses, 343 excess management expenses,
//     1431 trading losses brought forward, 1447 loan-relationship deficits brought forward, 1455 property
//     losses brought forward, 1463 management expenses brought forward.
namespace offsets {
constexpr std::size_t kMgmtBfSurrendered = 32, kMgmtOverridden = 64, kMgmtOverride = 65, kMgmtSurrendered = 73;
constexpr std::size_t kSchAOverridden = 32, kSchASurrendered = 66, kSchABfSurrendered = 74;
constexpr std::size_t kDIIIRestStart = 73, kDIIISurrendered = 73, kDIIIBfSurrendered = 122;
constexpr std::size_t kExcessChargesSurrendered = 24;
constexpr std::size_t kGrTrading = 287, kGrLoanDeficits = 319, kGrExcessCharges = 327, kGrSchA = 335,
                      kGrMgmt = 343, kGrTradingBf = 1431, kGrLoanDeficitsBf = 1447, kGrPropertyBf = 1455,
                      kGrMgmtBf = 1463;
}  // namespace offsets

template <class Block>
bool Fits(const Block&, std::size_t offset, std::size_t width) {
    return offset + width <= sizeof(Block);
}

template <class Block>
double ReadDouble(const Block& block, std::size_t offset) {
    double v = 0.0;
    if (Fits(block, offset, sizeof v)) std::memcpy(&v, reinterpret_cast<const unsigned char*>(&block) + offset, sizeof v);
    return v;
}

template <class Block>
std::uint8_t ReadByte(const Block& block, std::size_t offset) {
    return Fits(block, offset, 1) ? reinterpret_cast<const unsigned char*>(&block)[offset] : 0;
}

template <class Block>
void WriteDouble(Block& block, std::size_t offset, double v) {
    if (Fits(block, offset, sizeof v)) std::memcpy(reinterpret_cast<unsigned char*>(&block) + offset, &v, sizeof v);
}

// Copies a group-relief amount from the surrendered-group-relief section into a page section. An amount that
// lies beyond the end of the surrendered-group-relief section in the return record cannot be read there; the
// page's own figure is then left as it is rather than cleared.
template <class From, class To>
void CopyAmount(const From& from, std::size_t fromOffset, To& to, std::size_t toOffset) {
    if (!Fits(from, fromOffset, sizeof(double))) return;
    WriteDouble(to, toOffset, ReadDouble(from, fromOffset));
}

// The same into the Schedule D case III section, whose figures after its amount at 65 are kept as bytes.
template <class From>
void CopyAmountToDIII(const From& from, std::size_t fromOffset, CT600ScheduleDIII& to, std::size_t recordOffset) {
    if (recordOffset < offsets::kDIIIRestStart) return;
    CopyAmount(from, fromOffset, to.record86_rest, recordOffset - offsets::kDIIIRestStart);
}

}  // namespace

double ReliefCalculations::GetLocalAvailableLosses(double a, double b, double c, double d, double e) const {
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
    const G_CURRENCY& client = g_CTaxCurrency;
    double losses = 0.0;
    if (!CMultipleTrade::HasMultipleTrades(client.client_ref)) {
        losses = b + c - d;
    } else {
        for (const CMultipleTrade& trade : CMultipleTrade::ReadTrades(client.client_ref, start, end)) {
            if (trade.GetMultipleTradeId() == 0) continue;
            const CCorpTradingLosses trading(client.client_ref, client.period_id, ctapNo, trade.GetMultipleTradeId());
            losses += trading.GetLessUtilizedAgainstTotalProfits();
        }
    }
    return losses > limit ? limit : losses;
}

double ReliefCalculations::GetAmountOfManagementExpensesLossesUtilisedCalculated(std::int32_t code) const {
    const CT600Struct* r = GetCT600StructForCTAP(code);
    if (r == nullptr || ReadByte(r->management_expenses, offsets::kMgmtOverridden) != 0) return 0.0;
    return r->deductions_and_reliefs.ManagementExpenses;
}

double ReliefCalculations::GetAmountOfManagementExpensesLossesUtilisedOverridden(std::int32_t code) const {
    const CT600Struct* r = GetCT600StructForCTAP(code);
    if (r == nullptr || ReadByte(r->management_expenses, offsets::kMgmtOverridden) != 1) return 0.0;
    return ReadDouble(r->management_expenses, offsets::kMgmtOverride);
}

double ReliefCalculations::GetAmountOfScheduleALossesUtilisedCalculated(std::int32_t code) const {
    const CT600Struct* r = GetCT600StructForCTAP(code);
    if (r == nullptr || ReadByte(r->schedule_a_losses, offsets::kSchAOverridden) != 0) return 0.0;
    return r->deductions_and_reliefs.ScheduleALosses;
}

double ReliefCalculations::GetAmountOfScheduleALossesUtilisedOverridden(std::int32_t code) const {
    const CT600Struct* r = GetCT600StructForCTAP(code);
    if (r == nullptr || ReadByte(r->schedule_a_losses, offsets::kSchAOverridden) != 1) return 0.0;
    return r->deductions_and_reliefs.ScheduleALosses;
}

double ReliefCalculations::GetAmountOfNonTradeDeficitsUtilisedCalculated(std::int32_t code) const {
    const CT600Struct* r = GetCT600StructForCTAP(code);
    if (r == nullptr || r->deductions_and_reliefs.NonTradeDeficits.GetOverridden()) return 0.0;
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
    if (r == nullptr || r->trading_losses.record.utilised_overridden == 0) return 0.0;
    return r->trading_losses.record.utilised_override;
}

double ReliefCalculations::AmountOfLossAlreadyUtilisedByOverriddenFigures(std::int32_t code) const {
    return GetAmountOfManagementExpensesLossesUtilisedOverridden(code) +
           GetAmountOfScheduleALossesUtilisedOverridden(code) + GetAmountOfNonTradeDeficitsUtilisedOverridden(code) +
           GetAmountOfNonTradeIntangibleFixedAssetLossesUtilisedOverridden(code) +
           GetAmountOfTradingLossesUtilisedOverridden(code);
}

double ReliefCalculations::AmountOfProfitLeftAvailableForUtilisation(int lossType, std::int32_t code) const {
    const CT600Struct* r = GetCT600StructForCTAP(code);
    if (r == nullptr || lossType < FIRST_DEDUCTIONS || lossType > AFTER_NON_TRADE_CAPITAL_ALLOWANCES) return 0.0;
    const CT600DeductionsAndReliefs& d = r->deductions_and_reliefs;
    const double base = d.ProfitsBeforeOtherDeductionsAndReliefs - d.IntangiblesUtilisedAgainstGains -
                        d.CVSLossRelief - AmountOfLossAlreadyUtilisedByOverriddenFigures(code);

    // What is left after each kind when none of the later kinds is overridden.
    const double afterInterest =
        base - GetAmountOfManagementExpensesLossesUtilisedCalculated(code) - d.InterestDistributions;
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
            left = base + GetAmountOfManagementExpensesLossesUtilisedOverridden(code);
            break;
        case SCHEDULE_A_LOSSES:
            left = ReadByte(r->schedule_a_losses, offsets::kSchAOverridden) == 1
                       ? base + GetAmountOfScheduleALossesUtilisedOverridden(code)
                       : afterInterest;
            break;
        case CAPITAL_ALLOWANCES:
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
            left = afterTradingLosses - d.NonTradeCapitalAllowances;
            break;
    }
    return NotBelowZero(left);
}

double ReliefCalculations::AmountAvailableForNonTradingFixedAssetsBFAgainstGains(std::int32_t code) const {
    const CT600Struct* r = GetCT600StructForCTAP(code);
    if (r == nullptr) return 0.0;
    return r->deductions_and_reliefs.ProfitsBeforeOtherDeductionsAndReliefs -
           AmountOfLossAlreadyUtilisedByOverriddenFigures(code) - r->deductions_and_reliefs.CVSLossRelief;
}

void ReliefCalculations::SaveGroupReliefToMainReturn(int code) const {
    CT600Struct* r = GetCT600StructForCTAP(code);
    if (r == nullptr) return;
    const auto& gr = r->group_relief_surrendered;
    using namespace offsets;

    ManagementExpensesDataAccess management;
    management.Read(code);
    CopyAmount(gr, kGrMgmt, r->management_expenses, kMgmtSurrendered);
    CopyAmount(gr, kGrMgmtBf, r->management_expenses, kMgmtBfSurrendered);
    management.SaveGroupRelief(code);

    CopyAmount(gr, kGrSchA, r->schedule_a_losses, kSchASurrendered);
    CopyAmount(gr, kGrPropertyBf, r->schedule_a_losses, kSchABfSurrendered);
    SaveScheduleALossesResults(code);

    if (Fits(gr, kGrTrading, sizeof(double)))
        r->trading_losses.record.surrendered_group_relief = ReadDouble(gr, kGrTrading);
    if (Fits(gr, kGrTradingBf, sizeof(double)))
        r->trading_losses.record.cf_surrendered_group_relief = ReadDouble(gr, kGrTradingBf);
    SaveTradingLossesGroupRelief(code);

    CopyAmountToDIII(gr, kGrLoanDeficits, r->schedule_d_case_3, kDIIISurrendered);
    CopyAmountToDIII(gr, kGrLoanDeficitsBf, r->schedule_d_case_3, kDIIIBfSurrendered);
    SaveScheduleDIIIGroupRelief(code);

    CopyAmount(gr, kGrExcessCharges, r->excess_charges, kExcessChargesSurrendered);
    SaveExcessChargesGroupRelief(code);
}
