// Page 4 of the main return: the tax calculation from the corporation tax to the corporation tax chargeable, and
// the tax reconciliation down to the tax outstanding or overpaid.
#include <algorithm>
#include <cstdio>

#include "bustax/btshfunctions.h"
#include "busobjects/CoronavirusSupportSchemes.h"
#include "busobjects/Reconciliation.h"
#include "records/client/CTAPAccessors.h"
#include "records/client/ClientRecord.h"
#include "computation/ResearchAndDevelopmentCalculations.h"
#include "computation/UpdateCT600Values.h"
#include "outputs/ct600/CT600MainPages.h"
#include "outputs/ct600/CT600PageSupport.h"
#include "sharedtypes/dates.h"
#include "records/pages/losses/LossesPageReaders.h"
#include "records/pages/return/ReturnPageReaders.h"
#include "records/pages/schedules/SchedulePageReaders.h"
#include "taxdata/TaxRatesDataAccess.h"

using namespace ct600pages;

namespace {

// Fills the two halves of page 4, the tax calculation and the tax reconciliation, for both the
// printed boxes (fill mode 1) and the electronic return (fill mode 2). Each Fill function takes
// its CTAP code from a global, refreshes that CTAP's CT600 record, gathers the figures the record
// lacks into CT600Page4Figures and hands both to the matching Write function. The refresh has to
// come first, because the Write functions work from what the record then holds. The Fetch
// functions run the same path in mode 1 over a local box array. The calculation follows
// g_CurrentCTAPCode, while the reconciliation reads its record by g_ComputeCTAPCode.
constexpr const char* kSource = "CT600Page4";
// These four ids go as the parent of the elements written below them. CT600Page5.cpp writes box
// 526 under the same coronavirus parent, so the two values must stay equal.
constexpr long kTaxCalculation = 30076;
constexpr long kReliefs = 30098;
constexpr long kReconciliation = 30116;
constexpr long kCoronavirus = 51518;

// The position of an entry is the index the writer uses: Box 71 stands eighth, so the writer fills
// it as boxes[7]. An entry inserted or moved here shifts the figures after it unless the writer's
// indexes change too.
constexpr SectionBox kTaxCalculationBoxes[] = {
    {760, "Box 64", false}, {761, "Box 65", false}, {762, "Box 66", false}, {763, "Box 67", false},
    {764, "Box 68", false}, {765, "Box 69", false}, {766, "Box 70", false}, {860, "Box 71", true},
    {881, "Box 72", true},  {861, "Box 73", true},  {8611, "Box 74", true}, {884, "Box 75", true},
    {862, "Box 76", true},  {863, "Box 77", true},
};
// Positions bind this table to its writer as above, but the writer does not go through them in
// order: it starts with position 8 (tax already paid) and fills 12, 14 and 15 before 13.
constexpr SectionBox kReconciliationBoxes[] = {
    {8102, "Box 87", true},  {8103, "Box 88", true},  {8126, "Box 170", true}, {8104, "Box 89", true},
    {8105, "Box 90", true},  {8125, "Box 171", true}, {8123, "Box 161", true}, {8124, "Box 166", true},
    {8106, "Box 91", false}, {8107, "Box 92", false}, {8108, "Box 93", false}, {8109, "Box 94", true},
    {60540, "Box 540", true}, {60545, "Box 545", true}, {60555, "Box 555", true}, {60560, "Box 560", true},
    {60586, "Box 586", true},
    {60471, "Box 471", false}, {60472, "Box 472", false}, {60473, "Box 473", false}, {60474, "Box 474", false},
};

// The CT600 records are looked up by the CTAP's code, but the business objects by client, period
// and CTAP number, so the code is converted before those are fetched.
CTAPNo CTAPNoOf(std::int32_t code) { return CCTAPEnumerationSupport::Dvar1350ValueToCTAPEnum(code); }

// The highest non-corporate-distribution rate of the CTAP's financial years.
double HighestNCDRate(const CT600Struct& r, const ctap_datastruct* result) {
    // The stored rate is the starting point and a financial year's rate can only raise it. A year
    // of 0 is skipped: with 10 stored, 20 for the first year and no second year, the result is 20.
    double rate = r.non_corporate_distributions.currency_element[5];
    if (result != nullptr) {
        if (result->fy1_year != 0) rate = std::max(rate, CTaxRatesDataAccess::GetNCDRateByYear(result->fy1_year));
        if (result->fy2_year != 0) rate = std::max(rate, CTaxRatesDataAccess::GetNCDRateByYear(result->fy2_year));
    }
    return rate;
}

}  // namespace

// The day the CTAP ends decides, with 1 April 2023 itself included: a CTAP ending on 31 March 2023
// gives false, while one that began in 2022 and ends on 1 April 2023 gives true.
bool StatesMarginalReliefInBox435(long ctapEnd) { return ctapEnd >= civil::DayNumber(2023, 4, 1); }

// Takes the matched profits and the tax on them as stored, and works out only the tax on the
// remainder. With no computed result the underlying rate is 0, so that tax comes to 0 too, while
// the stored figures are still returned.
NonCorporateDistributionFigures GetNonCorporateDistributionFigures(const CT600Struct& r,
                                                                   const ctap_datastruct* result) {
    // The currency element holds {distributions, profits charged at the NCD rate, tax on them, profits, second
    // figure, NCD rate}; the profits left over pay the CTAP's first-year rate.
    const CT600NonCorporateDistributions& n = r.non_corporate_distributions;
    NonCorporateDistributionFigures f{};
    f.applies = n.ncd_applies == 1;
    f.profits_matched = n.currency_element[1];
    f.tax_at_ncd_rate = n.currency_element[2];
    f.underlying_rate = result != nullptr ? result->fy1_rate : 0.0;
    // With profits of 50,000, of which 20,000 are matched, and an underlying rate of 10, the
    // 30,000 left over bears 30,000 * 10 / 100 = 3,000. Matched profits above the total must not
    // give a negative tax, hence the floor.
    const double remaining = NotBelowZero(n.currency_element[3] - n.currency_element[1]);
    f.tax_at_underlying_rate = kqround(remaining * f.underlying_rate / 100.0, 2, 2);
    return f;
}

// Besides r, this looks up the computed result through g_CurrentCTAPCode, so r has to be the
// record of that same CTAP. A missing result is allowed for: box 435 then falls back to the stored
// ring-fence relief unless the distribution rules give the tax.
void WriteCT600Page4TaxCalculation(const CT600Struct& r, const CT600Page4Figures& figures, TAXI_BOXDATA* boxes,
                                   int fillMode) {
    const CT600TaxCalculation& t = r.tax_calculation;
    const CT600Deductions& d = r.deductions;
    const long p = kTaxCalculation;
    // Box 435: the marginal relief of ring-fence trades; from 1 April 2023 the marginal relief of every company,
    // which the electronic return states to the penny as the difference of the two amounts it stands between, so
    // that box 440 is box 430 less box 435.
    const ctap_datastruct* result = GetCTAPDataForCTAP(g_CurrentCTAPCode);
    // Both amounts are rounded before the subtraction so that the stated boxes still add up. With
    // 1,000.456 and 900.123, 1,000.46 - 900.12 gives 100.34; rounding the raw difference of
    // 100.333 would give 100.33, a penny short of what separates the two boxes.
    if (fillMode == 1 && figures.ncd_rules_give_the_tax)
        WriteMoneyBoxById(0.0, boxes, 0, fillMode, p, 30091, false);
    else if (fillMode == 2 && result != nullptr && StatesMarginalReliefInBox435(result->ctap_end.GetDay()))
        WriteMoneyBoxById(BTSHFunctions::round2(t.corporation_tax) - BTSHFunctions::round2(t.corporation_tax_chargeable),
                          boxes, 0, fillMode, p, 30091, false);
    else
        WriteMoneyBoxById(d.MarginalReliefRingFence, boxes, 0, fillMode, p, 30091, false);
    WriteMoneyBoxById(t.corporation_tax - d.MarginalReliefRingFence, boxes, 1, fillMode, p, 30092, false);
    const NonCorporateDistributionFigures ncd = GetNonCorporateDistributionFigures(r, GetCTAPDataForCTAP(g_CurrentCTAPCode));
    // The four distribution boxes are filled only if the highest distribution rate is strictly
    // above the underlying rate. At equal rates the distributions bear no extra tax, and positions
    // 2 to 5 are not written.
    if (ncd.applies && kqdoubcmp(figures.highest_ncd_rate, ncd.underlying_rate) > 0) {
        char rate[64];
        // The rate is a percentage already, so 19 prints as "19.00%" without scaling.
        std::snprintf(rate, sizeof rate, "%.2f%%", ncd.underlying_rate);
        WriteStringBoxById(rate, boxes, 2, fillMode, p, 30093, false, 0);
        WriteMoneyBoxById(ncd.profits_matched, boxes, 3, fillMode, p, 30094, false);
        WriteMoneyBoxById(ncd.tax_at_ncd_rate, boxes, 4, fillMode, p, 30095, false);
        WriteMoneyBoxById(ncd.tax_at_underlying_rate, boxes, 5, fillMode, p, 30096, false);
    }
    WriteMoneyBoxById(t.corporation_tax_chargeable, boxes, 6, fillMode, p, 30097, false);
    // The reliefs below, positions 7 to 13, belong to the detailed return and go under their own
    // parent id. Figures needed by every mode must be written above this line.
    if (!IsDetailedReturn(fillMode)) return;
    WriteMoneyBoxById(d.CVSInvestmentRelief, boxes, 7, fillMode, kReliefs, 30099, false);
    WriteMoneyBoxById(d.CommunityInvestmentRelief, boxes, 8, fillMode, kReliefs, 30100, false);
    WriteMoneyBoxById(d.DoubleTaxationRelief, boxes, 9, fillMode, kReliefs, 30101, false);
    // Only a stored 1 counts as yes for these two ticks; any other value is passed on as unticked.
    Tick(d.UnderlyingRateRelief == 1, boxes, 10, fillMode, kReliefs, 30102);
    Tick(d.DTRIncludesCarriedBack == 1, boxes, 11, fillMode, kReliefs, 30103);
    WriteMoneyBoxById(d.AdvanceCorporationTax, boxes, 12, fillMode, kReliefs, 30104, false);
    WriteMoneyBoxById(d.TotalReliefsInTermsOfTax, boxes, 13, fillMode, kReliefs, 30105, false);
}

// Sets the credits against the tax payable and states what is left of each, then the balance
// outstanding or overpaid. The tax already paid and the coronavirus figures are written in every
// mode; most of the rest needs a detailed return.
void WriteCT600Page4TaxReconciliation(const CT600Struct& r, const CT600Page4Figures& figures, TAXI_BOXDATA* boxes,
                                      int fillMode) {
    const CT600Reconciliation& rec = r.reconciliation;
    const long p = kReconciliation;
    WriteMoneyBoxById(rec.TaxAlreadyPaid, boxes, 8, fillMode, p, 30120, false);
    if (IsDetailedReturn(fillMode)) {
        const double payable = rec.TaxPayable;
        const double creative = CreativeCreditsTotal(rec);
        const double rdAndCreative = figures.rd_only_credit + creative;
        const double landOrLife = rec.TotalSchedules + rec.LifeAssuranceCompanyTaxCredit;
        // The R&D credit as stored, with the creative credits kept apart from it: the surplus stored beside it
        // (box 570) is that of the two together.
        const double storedRdAndCreative = rec.ResearchDevTaxCredit + creative;
        const double storedSurplus = rec.ResearchDevCreditPayable;
        double landOrLifePayable = rec.LandRemediationPayable;
        double firstYearPayable = 0.0;
        if (fillMode == 2) {
            // The credits use up the tax in turn: R&D and creative, then land remediation and life
            // assurance, then first-year allowances. With tax of 100, R&D and creative credits of
            // 60, no stored surplus and 70 of land remediation, 130 - 100 leaves 30 payable here.
            landOrLifePayable = NotBelowZero((storedRdAndCreative + landOrLife) - (payable + storedSurplus));
            // Surpluses already stated are taken off along with the tax, so none is paid twice.
            // Continuing the example with a first-year credit of 20: 150 - (100 + 0 + 30) = 20.
            // This is why landOrLifePayable has to be settled first.
            firstYearPayable = NotBelowZero((storedRdAndCreative + landOrLife + rec.CapitalAllowancesTaxCredit) -
                                            (payable + storedSurplus + landOrLifePayable));
        } else {
            // Outside mode 2 landOrLifePayable is still the stored land remediation figure, and
            // the life assurance credit is not among the credits counted here.
            firstYearPayable = NotBelowZero((storedRdAndCreative + rec.TotalSchedules + rec.CapitalAllowancesTaxCredit) -
                                            (payable + storedSurplus + landOrLifePayable));
        }
        // This one total feeds both the overpaid and the outstanding box below, which keeps the
        // two consistent with each other.
        const double creditsAndPayments =
            rdAndCreative + landOrLife + rec.CapitalAllowancesTaxCredit + rec.TaxAlreadyPaid;
        // The printed form and the return carry the same credits box for box: the R&D credit alone (530), the
        // creatives' (540), their total (545), the life assurance company's (555) and the total with land
        // remediation (560).
        WriteMoneyBoxById(figures.rd_only_credit, boxes, 0, fillMode, p, 30151, false);
        // A null box array marks a figure that goes to the return alone and has no entry in the
        // table of printed boxes.
        if (fillMode == 2) WriteMoneyBoxById(rec.VaccineTaxCredit, nullptr, 0, fillMode, p, 30197, false);
        WriteMoneyBoxById(creative, boxes, 12, fillMode, p, 30201, false);
        WriteMoneyBoxById(rec.LifeAssuranceCompanyTaxCredit, boxes, 14, fillMode, p, 30221, false);
        WriteMoneyBoxById(landOrLife, boxes, 15, fillMode, p, 30222, false);
        if (fillMode == 2)
            WriteMoneyBoxById(rec.RAndDTaxCreditsSurrenderedToCompany, nullptr, 0, fillMode, p, 30223, false);
        WriteMoneyBoxById(rdAndCreative, boxes, 13, fillMode, p, 30482, false);
        WriteMoneyBoxById(rec.TotalSchedules, boxes, 1, fillMode, p, 30117, false);
        WriteMoneyBoxById(rec.CapitalAllowancesTaxCredit, boxes, 2, fillMode, p, 30512, false);
        WriteMoneyBoxById(NotBelowZero(rdAndCreative - payable), boxes, 3, fillMode, p, 30118, false);
        WriteMoneyBoxById(landOrLifePayable, boxes, 4, fillMode, p, 30119, false);
        WriteMoneyBoxById(rec.TaxRefund, boxes, 11, fillMode, p, 30123, false);
        WriteMoneyBoxById(firstYearPayable, boxes, 5, fillMode, p, 30513, false);
        const CT600TaxCalculation& t = r.tax_calculation;
        WriteMoneyBoxById(t.ring_fence_fy1.tax + t.ring_fence_fy2.tax, boxes, 6, fillMode, p, 30484, false);
        WriteMoneyBoxById(r.ring_fence_trades.TaxAt10Percent, boxes, 7, fillMode, p, 30506, false);
        // At most one of this box and the next is above zero. With 1,200 of credits and payments
        // against tax of 1,000, 200 is overpaid and 0 outstanding; with 700, 0 is overpaid and 300
        // outstanding.
        WriteMoneyBoxById(NotBelowZero(creditsAndPayments - payable), boxes, 10, fillMode, p, 30122, false);
        WriteMoneyBoxById(NotBelowZero(payable - creditsAndPayments), boxes, 9, fillMode, p, 30121, false);
    }
    // Mode 2 has its own branch because it states the figure without a printed box; the other
    // detailed modes use position 16.
    if (fillMode == 2) WriteMoneyBoxById(GetNorthernIrelandTax(&r), nullptr, 0, fillMode, p, 30441, false);
    else if (IsDetailedReturn(fillMode))
        WriteMoneyBoxById(GetNorthernIrelandTax(&r), boxes, 16, fillMode, p, 30441, false);
    // The coronavirus support schemes: boxes 471 to 474, printed and in the return (a nil figure left out of it,
    // but for box 471, which the return's group of them always opens with).
    const bool coronavirus = NonZero(figures.cjrs_received) || NonZero(figures.cjrs_entitlement) ||
                             NonZero(figures.cjrs_overpayment) || NonZero(figures.jrb_overpayments);
    // The flag is set when any of the four figures is nonzero. With nothing received but an
    // overpayment of 500, box 471 is still stated at nil ahead of box 473.
    WriteMoneyBoxById(figures.cjrs_received, boxes, 17, fillMode, kCoronavirus, 51520, coronavirus);
    // Positions follow the box numbers, 472 then 473, but the element ids run the other way, 51522
    // then 51521. Putting the ids in order would swap entitlement and overpayment.
    WriteMoneyBoxById(figures.cjrs_entitlement, boxes, 18, fillMode, kCoronavirus, 51522, false);
    WriteMoneyBoxById(figures.cjrs_overpayment, boxes, 19, fillMode, kCoronavirus, 51521, false);
    WriteMoneyBoxById(figures.jrb_overpayments, boxes, 20, fillMode, kCoronavirus, 51523, false);
}

// Tests the same four figures as the flag for box 471, so that page 5 can state box 526 whenever
// box 471 is called for. The two tests must change together. An absent or unpopulated record
// counts as nothing stated.
bool CoronavirusFiguresStated(std::int32_t code) {
    const G_CURRENCY& client = g_CTaxCurrency;
    const counted_ptr<CCoronavirusSupportSchemesAndOverpayments> covid =
        busobjects::GetCoronavirusSupportSchemesAndOverpayments(client.client_ref, client.period_id,
                                                                static_cast<int>(CTAPNoOf(code)));
    return covid && covid->IsPopulated() &&
           (NonZero(covid->GetCJRSAndJSSReceived()) || NonZero(covid->GetCJRSAndJSSEntitlement()) ||
            NonZero(covid->GetCJRSAndJSSOverpayment()) || NonZero(covid->GetJRBAndOTHOOverpayments()));
}

bool FillCT600Page4TaxCalculation(TAXI_BOXDATA* boxes, int fillMode) {
    const std::int32_t code = g_CurrentCTAPCode;
    CT600Struct* r = GetCT600StructForCTAP(code);
    // Without a record or a computed result nothing is written, yet true is returned, so the
    // return value does not tell a caller whether the boxes were filled.
    if (r == nullptr || GetCTAPDataForCTAP(code) == nullptr) return true;
    // Reread the deductions and work the charge out again; the readers report their own failures.
    r->deductions.loaded = 0;
    static_cast<void>(ReadDeductions(code));
    static_cast<void>(ReadControlledForeignCompanies(code, false));
    static_cast<void>(CalculateTaxChargeable(code));
    CT600Page4Figures figures;
    // Taken after the recalculation, because it starts from the rate held in the record.
    figures.highest_ncd_rate = HighestNCDRate(*r, GetCTAPDataForCTAP(code));
    figures.ncd_rules_give_the_tax = fillMode == 1 && NonCorporateDistributionRulesGiveTheTax(*r);
    WriteCT600Page4TaxCalculation(*r, figures, boxes, fillMode);
    return true;
}

bool FillCT600Page4TaxReconciliation(TAXI_BOXDATA* boxes, int fillMode) {
    const std::int32_t code = g_ComputeCTAPCode;
    CT600Struct* r = GetCT600StructForCTAP(code);
    const ctap_datastruct* result = GetCTAPDataForCTAP(code);
    // As in the tax calculation, a CTAP without data is passed over and reported as true.
    if (r == nullptr || result == nullptr) return true;
    const G_CURRENCY& client = g_CTaxCurrency;
    const CTAPNo ctap = CTAPNoOf(code);
    const UpdateCT600Values update;
    update.UpdateCT600ReconciliationFromBusinessObject(
        code, busobjects::GetReconciliation(client.client_ref, client.period_id, static_cast<int>(ctap),
                                            result->ctap_start.GetDay(), result->ctap_end.GetDay(), 0));
    update.UpdateCT600Reconciliation(code);
    // The writer states the ring-fence tax at 10 percent from this part of the record, so it is
    // read before the writer runs.
    static_cast<void>(ReadRingFenceTrades(code, false));
    static_cast<void>(CalculateTaxChargeable(g_CurrentCTAPCode));

    CT600Page4Figures figures;
    // This must be the R&D credit without the creative credits: the writer adds those itself, and
    // a combined figure here would count them twice in box 545 and in the balance.
    figures.rd_only_credit = ResearchAndDevelopmentReportInfoOf(code, r)->GetReturnCredit();
    const counted_ptr<CCoronavirusSupportSchemesAndOverpayments> covid =
        busobjects::GetCoronavirusSupportSchemesAndOverpayments(client.client_ref, client.period_id,
                                                                static_cast<int>(ctap));
    // With no coronavirus record the four figures keep the values the struct starts with.
    if (covid) {
        figures.cjrs_received = covid->GetCJRSAndJSSReceived();
        figures.cjrs_overpayment = covid->GetCJRSAndJSSOverpayment();
        figures.cjrs_entitlement = covid->GetCJRSAndJSSEntitlement();
        figures.jrb_overpayments = covid->GetJRBAndOTHOOverpayments();
    }
    WriteCT600Page4TaxReconciliation(*r, figures, boxes, fillMode);
    return true;
}

int FetchCT600Page4TaxCalculationBoxes() {
    TAXI_BOXDATA boxes[std::size(kTaxCalculationBoxes)] = {};
    // The section is fetched into the zeroed array before the figures are filled in over it. The
    // array is sized from the table, so the writer's highest index, 13, stays within it.
    FetchSection(kTaxCalculationBoxes, boxes, kSource);
    static_cast<void>(FillCT600Page4TaxCalculation(boxes, 1));
    return 0;
}

int FetchCT600Page4TaxReconciliationBoxes() {
    TAXI_BOXDATA boxes[std::size(kReconciliationBoxes)] = {};
    // The same steps for the reconciliation, whose 21 entries match the writer's indexes 0 to 20.
    FetchSection(kReconciliationBoxes, boxes, kSource);
    static_cast<void>(FillCT600Page4TaxReconciliation(boxes, 1));
    return 0;
}
