// Page 5 of the main return: the calculation of tax outstanding or overpaid, the indicators, research and
// development, and the capital allowances and balancing charges included in and not included in the trading
// figures.
#include <algorithm>
#include <limits>

#include "bustax/btshfunctions.h"
#include "bustaxperiod/CapitalAllowancesShared.h"
#include "busobjects/AboveTheLine.h"
#include "busobjects/ClaimsForCapitalAllowances.h"
#include "computation/capital_allowances/CapitalAllowanceArithmetic.h"
#include "computation/capital_allowances/assets/FullExpensingDisposals.h"
#include "computation/capital_allowances/PoolBalancingByTrade.h"
#include "records/client/CTAPAccessors.h"
#include "records/client/ClientRecord.h"
#include "computation/UpdateCT600Values.h"
#include "outputs/ct600/CT600MainPages.h"
#include "outputs/ct600/CT600PageSupport.h"
#include "outputs/ct600/CT600RequiredPages.h"
#include "records/pages/losses/LossesPageReaders.h"
#include "records/pages/return/IndicatorsDataAccess.h"
#include "records/pages/return/RestitutionTaxDataAccess.h"
#include "records/pages/return/ReturnPageReaders.h"
#include "records/pages/schedules/SchedulePageReaders.h"
#include "taxdata/LegislationDates.h"

using namespace ct600pages;

namespace {

constexpr const char* kSource = "CT600Page5";
constexpr long kTaxOutstanding = 30106;
constexpr long kCoronavirus = 51518;
constexpr long kIndicators = 30124;
constexpr long kNumberOf51GroupCompaniesElement = 31545;
constexpr long kResearch = 30129;
constexpr long kLandRemediation = 30135;
constexpr long kRAndDExpenditureSME = 51536;
// From this day the SME's expenditure (box 659) goes only with an R&D intensive SME's claim, which this return
// does not make.
constexpr std::int32_t kMergedSchemeStart = taxdata::DayNumber(2024, 4, 1);
constexpr long kIncluded = 30137;
constexpr long kNotIncluded = 30148;

constexpr SectionBox kTaxOutstandingBoxes[] = {
    {9165, "Box 78", true},  {9166, "Box 79", false}, {9167, "Box 80", false},
    {8101, "Box 81", true},  {9169, "Box 82", true},  {9164, "Box 83", true},
    {9168, "Box 84", false}, {917, "Box 85", false},  {9163, "Box 86", false},
    {60526, "Box 526", false}, {60527, "Box 527", false}, {60528, "Box 528", false},
    {60495, "Box 495", true},  {60496, "Box 496", true},  {60500, "Box 500", true},
};
constexpr SectionBox kIndicatorBoxes[] = {
    {879, "Quarterly payment indicator", false},
    {880, "Group payment indicator", false},
    {887, "Intangible assets indicator", false},
    {888, "Cross border indicator", false},
    {60625, "Box 625", false},
    {60631, "Box 631", false},
};
constexpr SectionBox kResearchBoxes[] = {
    {3150, "Box 167", false},
    {3112, "SME indicator", false},
    {3113, "Large Company indicator", false},
    {3114, "R&D Enhanced Expenditure", false},
    {3115, "R&D sub-contracted", false},
    {3111, "Vaccines research expenditure", false},
    {3116, "150% amount", false},
    {60660, "R&D enhanced expenditure", false},
    {60659, "R&D expenditure qualifying for SME relief", false},
    {60665, "Creatives additional deduction", false},
};
constexpr SectionBox kChargesBoxes[] = {
    {9124, "Annual investment allowance", false},
    {996, "Machinery long life", false},
    {997, "Machinery long life second column", false},
    {998, "Other machinery", false},
    {999, "Other machinery second column", false},
    {9100, "Cars outside pool", false},
    {9101, "Cars outside pool second column", false},
    {9102, "Industrial", false},
    {9103, "Industrial second column", false},
    {9122, "Business Premises renovation", true},
    {9123, "Business Premises renovation second column", true},
    {9104, "Other charges", false},
    {9105, "Other charges second column", false},
    {3142, "Box 173", false},
    {3140, "Box 164", true},
    {3141, "Box 165", true},
    {3117, "Box 115", true},
    {3118, "Box 116", true},
    {3119, "Box 117", true},
    {60711, "Structures and buildings", false},
    {60713, "Electric charge-points", false},
    {60714, "Electric charge-points second column", false},
    {60721, "Enterprise zones", false},
    {60722, "Enterprise zones second column", false},
    {60723, "Zero emissions goods vehicles", false},
    {60724, "Zero emissions goods vehicles second column", false},
    {60726, "Zero emissions cars", false},
    {60727, "Zero emissions cars second column", false},
    {60688, "Full expensing", false},
};

constexpr std::int32_t kInstalmentsLarge = 1;
constexpr std::int32_t kInstalmentsVeryLarge = 2;
constexpr std::uint16_t kCrossBorderYes = 39;
constexpr std::uint16_t kCrossBorderComputed = 41;
constexpr std::int16_t kSizeSME1 = 35;
constexpr std::int16_t kSizeSME2 = 36;
constexpr std::int16_t kSizeLarge = 37;

CTAPNo CTAPNoOf(std::int32_t code) { return CCTAPEnumerationSupport::Dvar1350ValueToCTAPEnum(code); }

// What the CTAP's above-the-line figures claim: the qualifying expenditure keyed, and whether an expenditure credit
// arises (worked out on that expenditure, or keyed).
struct RAndDClaimFigures {
    double qualifyingExpenditure = 0;
    bool expenditureCredit = false;
};
RAndDClaimFigures RAndDClaimOf(std::int32_t code) {
    const counted_ptr<CAboveTheLine> atl = busobjects::GetAboveTheLine(
        g_CTaxCurrency.client_ref, g_CTaxCurrency.period_id, static_cast<int>(CTAPNoOf(code)), 0);
    RAndDClaimFigures f;
    if (!atl->EnsurePopulated(false)) return f;
    f.qualifyingExpenditure = GetAboveTheLineTotalQualifyingExpenditure(atl);
    f.expenditureCredit = Positive(atl->GetCalculatedTaxCredit()) || Positive(atl->GetAdditionalAddBackToProfits());
    return f;
}

// The twelve creative-industry enhanced expenditure amounts, in the record's order.
void CreativeAmounts(const CT600EnhancedExpenditure& e, double (&out)[12]) {
    const CT600EnhancedPair* pairs[12] = {&e.Films,        &e.Drama,          &e.Documentary,     &e.Animation,
                                          &e.Television,   &e.ChildrensProgramming, &e.VideoGames, &e.TheatreTouring,
                                          &e.TheatreMainRate, &e.Orchestra,   &e.TouringMuseum,   &e.PermanentMuseum};
    for (int i = 0; i < 12; ++i) out[i] = pairs[i]->EnhancedExpenditure;
}

// A rounded amount, written only when above 0.
void RoundedPositive(double amount, TAXI_BOXDATA* boxes, int index, int fillMode, long parent, long element) {
    const double rounded = BTSHFunctions::round(amount);
    if (Positive(rounded)) WriteMoneyBoxById(rounded, boxes, index, fillMode, parent, element, false);
}
void Positive0(double amount, TAXI_BOXDATA* boxes, int index, int fillMode, long parent, long element) {
    if (Positive(amount)) WriteMoneyBoxById(amount, boxes, index, fillMode, parent, element, false);
}

}  // namespace

void WriteCT600Page5TaxOutstanding(const CT600Struct& r, bool beforeVersion3, TAXI_BOXDATA* boxes, int fillMode,
                                   bool coronavirusStated) {
    const CT600Deductions& d = r.deductions;
    const CT600Reconciliation& rec = r.reconciliation;
    const long p = kTaxOutstanding;
    // The electronic return states the boxes of the loans to participators only with page CT600A enclosed; the
    // printed page keeps its box. With the page, box 480 is stated whatever its figure, at 0.00 for a loan tax
    // wholly relieved: the page always states its tax (A80), which box 480 must equal, and box 485 needs box 480.
    const bool pageA = r.summary.supplementary_page_required[kPageA] == 1;
    if (fillMode != 2 || pageA)
        WriteMoneyBoxById(d.TaxPayableOnLoansToParticipators, boxes, 1, fillMode, p, 30108, true);
    Tick(d.CT600ABoxCompleted == 1 && (fillMode != 2 || pageA), boxes, 2, fillMode, p, 30109);
    WriteMoneyBoxById(d.IncomeTaxDeducted, boxes, 6, fillMode, p, 30113, false);
    WriteMoneyBoxById(d.IncomeTaxRepayable, boxes, 7, fillMode, p, 30114, false);
    WriteMoneyBoxById(rec.TaxPayable, boxes, 8, fillMode, p, 30115, false);
    // Boxes 526 to 528: the coronavirus support scheme overpayments now due, the restitution tax now payable and
    // the self-assessment of tax payable with both. The return states box 526 whenever the CTAP states coronavirus
    // figures (box 471 calls for it, even at nil), and box 528 with either of the other two.
    const double restitution = RestitutionTaxBlockOf(r).k35;
    const auto selfAssessment = [&] {
        const bool coronavirus = coronavirusStated || NonZero(d.CoronavirusOverpaymentsDue);
        WriteMoneyBoxById(d.CoronavirusOverpaymentsDue, boxes, 9, fillMode, kCoronavirus, 51519, coronavirus);
        WriteMoneyBoxById(restitution, boxes, 10, fillMode, p, 30280, false);
        WriteMoneyBoxById(rec.TaxPayableIncludingRestitutionTax, boxes, 11, fillMode, p, 30283,
                          coronavirus || NonZero(restitution));
    };
    if (!IsDetailedReturn(fillMode)) {
        if (fillMode == 1) selfAssessment();
        return;
    }

    WriteMoneyBoxById(d.NetCorporationTaxLiability, boxes, 0, fillMode, p, 30107,
                      r.tax_calculation.corporation_tax_chargeable > 0.0);
    const double cfc = beforeVersion3 ? d.CFCBankLevyAndSurchargePayable : d.CFCTaxPayable;
    // With page CT600B enclosed, box 490 is stated whatever its figure: the page's total of the CFC charge (B30),
    // stated as 0.00 for a company charged nothing, must find it. Without the page the return has no box 490.
    const bool pageB = r.summary.supplementary_page_required[kPageB] == 1;
    if (fillMode == 2 ? pageB : pageB || Positive(cfc))
        WriteMoneyBoxById(cfc, boxes, 3, fillMode, p, 30110, pageB);
    WriteMoneyBoxById(d.BankLevyPayable, boxes, 12, fillMode, p, 30300, false);
    WriteMoneyBoxById(d.BankSurchargePayable, boxes, 13, fillMode, p, 30700, false);
    WriteMoneyBoxById(d.CFCBankLevyAndSurchargePayable, boxes, 14, fillMode, p, 30268, false);
    WriteMoneyBoxById(r.ring_fence_trades.TaxAt10Percent, boxes, 4, fillMode, p, 30111, false);
    WriteMoneyBoxById(d.TaxChargeable, boxes, 5, fillMode, p, 30112, true);
    selfAssessment();
}

bool FillCT600Page5TaxOutstanding(TAXI_BOXDATA* boxes, int fillMode) {
    const std::int32_t code = g_CurrentCTAPCode;
    CT600Struct* r = GetCT600StructForCTAP(code);
    if (r == nullptr || GetCTAPDataForCTAP(code) == nullptr) return true;
    // Reread the deductions and the charge; the readers report their own failures.
    r->deductions.loaded = 0;
    static_cast<void>(ReadDeductions(code));
    static_cast<void>(ReadControlledForeignCompanies(code, false));
    static_cast<void>(CalculateTaxChargeable(code));
    WriteCT600Page5TaxOutstanding(*r, CTAPStartsBeforeLegislationDate(code), boxes, fillMode,
                                  CoronavirusFiguresStated(code));
    return true;
}

bool FillCT600Page5Indicators(TAXI_BOXDATA* boxes, int fillMode) {
    const CT600Struct* r = GetCT600StructForCTAP(g_ComputeCTAPCode);
    if (r == nullptr) return true;
    // The instalment size as the CTAP's computation finds it now, unless the Indicators page keeps another.
    static_cast<void>(ReturnInstalmentAnswer(g_ComputeCTAPCode));
    const CT600IndicatorFigures i = GetCT600Indicators(*r);
    const long p = kIndicators;
    Tick(i.instalments == kInstalmentsLarge, boxes, 0, fillMode, p, 30125);
    Tick(i.instalments == kInstalmentsVeryLarge, boxes, 5, fillMode, p, 31531);
    Tick(i.group_payment != 0, boxes, 1, fillMode, p, 30126);
    Tick(IntangiblesTicked(g_ComputeCTAPCode, i.intangibles), boxes, 2, fillMode, p, 30127);
    // A stored 0 is shown as "Use Computed" and counts as that answer.
    Tick(((i.cross_border == kCrossBorderComputed || i.cross_border == 0) && r->cross_border_royalties.rows != nullptr) ||
             i.cross_border == kCrossBorderYes,
         boxes, 3, fillMode, p, 30128);
    WriteMoneyBoxById(i.eat_out_discounts, nullptr, 0, fillMode, p, 51535, false);
    // Box 625, the 51% group companies (left blank for none), for a version-3 CTAP ending before 1 April 2023: from
    // then the associated companies of boxes 326 to 328 take its place and the return is refused with it.
    const ctap_datastruct* result = GetCTAPDataForCTAP(g_ComputeCTAPCode);
    if (result != nullptr && !CTAPStartsBeforeLegislationDate(g_ComputeCTAPCode) &&
        !AssociatedCompaniesShareLimits(result->ctap_end.GetDay()) && GroupCompaniesOf(*result) > 0)
        WriteStringBoxById(std::to_string(GroupCompaniesOf(*result)).c_str(), boxes, 4, fillMode, p,
                           kNumberOf51GroupCompaniesElement, false, 0);
    return true;
}

bool FillCT600Page5ResearchAndDevelopment(TAXI_BOXDATA* boxes, int fillMode) {
    const std::int32_t code = g_ComputeCTAPCode;
    CT600Struct* r = GetCT600StructForCTAP(code);
    const ctap_datastruct* result = GetCTAPDataForCTAP(code);
    if (r == nullptr || result == nullptr) return true;
    CT600EnhancedExpenditure& e = r->enhanced_expenditure;
    double creative[12];
    CreativeAmounts(e, creative);
    double creativeTotal = 0.0;
    bool anyCreative = false;
    for (double amount : creative) {
        creativeTotal += amount;
        anyCreative = anyCreative || NonZero(amount);
    }
    e.RAndDAndFilmsTotal = creativeTotal + e.RAndD;
    const long p = kResearch;
    // A size never chosen is the enhanced expenditure page's first choice, Small, as the page shows it.
    const bool sme = e.CompanySize == kSizeSME1 || e.CompanySize == kSizeSME2 || e.CompanySize == 0;
    const RAndDClaimFigures claim = RAndDClaimOf(code);
    const double smeQualifying = sme ? claim.qualifyingExpenditure : 0.0;
    // A large company's expenditure credit is an R&D claim of its own, with or without enhanced expenditure.
    const bool rdec = e.CompanySize == kSizeLarge && claim.expenditureCredit;
    if (!NonZero(e.RAndDAndFilmsTotal) && !NonZero(e.VaccineResearch) && !NonZero(e.SubconResearchExpenditure) &&
        !anyCreative && !rdec && !NonZero(smeQualifying)) {
        if (e.LandRemEnhancedExpenditureCT600 != 0.0)
            WriteMoneyBoxById(e.LandRemEnhancedExpenditureCT600, boxes, 6, fillMode, kLandRemediation, 30136, false);
        return true;
    }
    const std::int32_t start = result->ctap_start.GetDay();
    const std::int32_t end = result->ctap_end.GetDay();
    const bool films = !CBusinessTaxLegislation::GetIsUsingPostApril2015CT600(start) &&
                       CBusinessTaxLegislation::TickBoxFilmsExpenditure(creative, end);
    Tick(films, boxes, 0, fillMode, p, 30507);
    Tick(sme && !films, boxes, 1, fillMode, p, 30130);
    // Box 659, the SME's qualifying expenditure behind its enhanced expenditure.
    if (sme && !films && start < kMergedSchemeStart)
        WriteMoneyBoxById(smeQualifying, boxes, 8, fillMode, p, kRAndDExpenditureSME, false);
    Tick(e.CompanySize == kSizeLarge && end > CDatesDEvu::CutoffDate() && !films, boxes, 2, fillMode, p, 30131);
    // Box 660, the R&D enhanced expenditure, printed as the return states it.
    WriteMoneyBoxById(e.RAndD, boxes, 7, fillMode, p, 30132, false);
    // Box 665, the creative reliefs' additional deductions, printed as the return states them.
    WriteMoneyBoxById(creativeTotal, boxes, 9, fillMode, p, 30149, false);
    WriteMoneyBoxById(e.RAndDAndFilmsTotal, boxes, 3, fillMode, p, 30150, false);
    WriteMoneyBoxById(e.SubconResearchExpenditure, boxes, 4, fillMode, p, 30133, false);
    WriteMoneyBoxById(e.VaccineResearch, boxes, 5, fillMode, p, 30134, false);
    WriteMoneyBoxById(e.LandRemEnhancedExpenditureCT600, boxes, 6, fillMode, kLandRemediation, 30136, false);
    return true;
}

MachineryAndPlantReturnFigures MachineryAndPlantFiguresForReturn(std::int32_t code) {
    const CT600Struct* r = GetCT600StructForCTAP(code);
    const ctap_datastruct* result = GetCTAPDataForCTAP(code);
    MachineryAndPlantReturnFigures m;
    if (r == nullptr || result == nullptr) return m;
    const CT600ChargesAndAllowances& c = r->charges_and_allowances;
    const int ctapNo = static_cast<int>(CTAPNoOf(code));
    const CNonPooledMachineryAndPlant nonPooled(g_CTaxCurrency, ctapNo);

    // From the version-3 return the assets treated on their own are machinery and plant of the pool of their rate:
    // boxes 695 and 700 take those at the special rate, 705 and 710 the others (cars outside the pools included);
    // box 725 keeps what is not machinery and plant. The return before it keeps its own boxes for them.
    const bool version3 = !CTAPStartsBeforeLegislationDate(code);
    double specialAllowances = 0.0, specialCharges = 0.0, mainAllowances = 0.0, mainCharges = 0.0;
    if (version3) {
        const CSpecialRateSingleAssets specialCars(g_CTaxCurrency, ctapNo, true);
        const CSpecialRateSingleAssets specialOthers(g_CTaxCurrency, ctapNo, false);
        specialAllowances = specialCars.GetAllowances() + specialOthers.GetAllowances();
        specialCharges = specialCars.GetCharges() + specialOthers.GetCharges();
        mainAllowances = c.CarsOutsideGeneralPoolCapitalAllowances + nonPooled.get_OtherAllow() - nonPooled.get_AIA() -
                         specialAllowances;
        mainCharges = c.CarsOutsideGeneralPoolBalancingCharges + nonPooled.get_OtherCharges() - specialCharges;
    }
    double specialPoolAllowances = SpecialPoolAllowancesForReturn(&g_CTaxCurrency, result) + specialAllowances;
    double specialPoolCharges = c.MachineryAndPlantLongLifeBalancingCharges + specialCharges;
    double mainPoolAllowances = MainPoolAllowancesForReturn(&g_CTaxCurrency, result) + mainAllowances;
    double mainPoolCharges = MainPoolChargesForReturn(&g_CTaxCurrency, result) + mainCharges;
    if (version3) {
        // Charge points, enterprise zones and zero-emission goods vehicles and cars have boxes of their own (713 to
        // 727): their allowances and charges leave the pools' boxes, so that each figure is stated once. A pooled
        // allowance of theirs is part of the 100% allowance of the main pool, or else of the special rate pool; one
        // on an asset treated on its own, and a charge, part of the main pool's box, or else of the special's.
        const auto takeOut = [](double amount, double& from, double limit) {
            const double taken = std::max(0.0, std::min({amount, from, limit}));
            from -= taken;
            return amount - taken;
        };
        constexpr double kNoLimit = std::numeric_limits<double>::max();
        const ap_data* mainPool = result->general_pool;
        const ap_data* specialPool = result->special_pool;
        double pooled = 0.0, own = 0.0, charges = 0.0;
        for (const int kind : {0, 1, 2, 3}) {  // enterprise zones, goods vehicles, charge points, cars
            const RestrictedAllowances& k = result->restricted_allowances[kind];
            pooled += k.pooled_allowance;
            own += k.non_pooled_allowance;
            charges += k.charges;
        }
        const double mainPool100 = mainPool != nullptr ? mainPool->fya100 : 0.0;
        const double pooledLeft = takeOut(pooled, mainPoolAllowances, mainPool100);
        static_cast<void>(
            takeOut(pooledLeft, specialPoolAllowances, specialPool != nullptr ? specialPool->fya100 : 0.0));
        static_cast<void>(takeOut(takeOut(own, mainPoolAllowances, kNoLimit), specialPoolAllowances, kNoLimit));
        static_cast<void>(takeOut(takeOut(charges, mainPoolCharges, kNoLimit), specialPoolCharges, kNoLimit));
        // Full expensing (box 688) is the rest of the main pool's 100% allowance that the register's main-rate plant
        // bought from 1 April 2023 with the 100% allowance accounts for; 100% additions keyed on the pools alone,
        // whose kind nothing tells, stay in box 705.
        const double fullExpensing = std::max(
            0.0, std::min(FullExpensingAdditions(g_CTaxCurrency, result->ctap_start.GetDay(),
                                                 result->ctap_end.GetDay()),
                          mainPool100 - (pooled - pooledLeft)));
        m.full_expensing_allowances = fullExpensing - takeOut(fullExpensing, mainPoolAllowances, kNoLimit);
    }
    m.special_allowances = specialPoolAllowances;
    m.special_charges = specialPoolCharges;
    m.main_allowances = mainPoolAllowances;
    m.main_charges = mainPoolCharges;
    m.single_assets_allowances = specialAllowances + mainAllowances;
    m.single_assets_charges = specialCharges + mainCharges;
    return m;
}

bool FillCT600Page5ChargesAndAllowances(TAXI_BOXDATA* boxes, int fillMode) {
    const std::int32_t code = g_ComputeCTAPCode;
    CT600Struct* r = GetCT600StructForCTAP(code);
    const ctap_datastruct* result = GetCTAPDataForCTAP(code);
    if (r == nullptr || result == nullptr) return true;
    UpdateCT600Values().UpdateCT600CapitalAllowances(code);
    const CT600ChargesAndAllowances& c = r->charges_and_allowances;
    const long p = kIncluded;
    using Pools = CapitalAllowancesPeriodCalculation;

    const int ctapNo = static_cast<int>(CTAPNoOf(code));
    const CNonPooledMachineryAndPlant nonPooled(g_CTaxCurrency, ctapNo);
    double aia = CCapitalAllowancesShared::GetAIAClaimedForShortLifeAssets(&g_CTaxCurrency, ctapNo, 0);
    // P1 and P3 are allowances, P2 a balancing charge.
    double patentAllowances = 0.0;  // P1
    double patentCharges = 0.0;     // P2
    double patentBalancing = 0.0;   // P3
    CCapitalAllowancesShared::CalculateIndividualPatentAssets(&g_CTaxCurrency, ctapNo, &patentAllowances,
                                                             &patentCharges, &patentBalancing);
    if (result->general_pool != nullptr) aia += result->general_pool->aia;
    if (result->special_pool != nullptr) aia += result->special_pool->aia;
    WriteMoneyBoxById(aia, boxes, 0, fillMode, p, 30514, false);

    const MachineryAndPlantReturnFigures m = MachineryAndPlantFiguresForReturn(code);
    const bool version3 = !CTAPStartsBeforeLegislationDate(code);
    // One trade's balancing allowance and another's charge are stated apart, not netted in the company's pool.
    RoundedPositive(m.special_allowances, boxes, 1, fillMode, p, 30138);
    RoundedPositive(m.special_charges, boxes, 2, fillMode, p, 30139);
    RoundedPositive(m.main_allowances, boxes, 3, fillMode, p, 30140);
    RoundedPositive(m.main_charges, boxes, 4, fillMode, p, 30141);
    Positive0(result->sba_wda, boxes, 19, fillMode, p, 30444);
    if (version3) {
        RoundedPositive(c.ElectricChargePointsAllowances, boxes, 20, fillMode, p, 30456);
        RoundedPositive(c.ElectricChargePointsCharges, boxes, 21, fillMode, p, 30445);
        RoundedPositive(c.EnterpriseZonesCapitalAllowances, boxes, 22, fillMode, p, 30802);
        RoundedPositive(c.EnterpriseZonesBalancingCharges, boxes, 23, fillMode, p, 30803);
        RoundedPositive(c.ZeroEmissionsGoodsVehiclesCapitalAllowances, boxes, 24, fillMode, p, 30800);
        RoundedPositive(c.ZeroEmissionsGoodsVehiclesBalancingCharges, boxes, 25, fillMode, p, 30801);
        RoundedPositive(c.ZeroEmissionsCarsCapitalAllowances, boxes, 26, fillMode, p, 30804);
        RoundedPositive(c.ZeroEmissionsCarsBalancingCharges, boxes, 27, fillMode, p, 30805);
        RoundedPositive(m.full_expensing_allowances, boxes, 28, fillMode, p, 30806);
    } else {
        Positive0(c.ElectricChargePointsAllowances, nullptr, 0, fillMode, p, 30456);
        Positive0(c.ElectricChargePointsCharges, nullptr, 0, fillMode, p, 30445);
    }
    RoundedPositive(c.CarsOutsideGeneralPoolCapitalAllowances, boxes, 5, fillMode, p, 30142);
    RoundedPositive(c.CarsOutsideGeneralPoolBalancingCharges, boxes, 6, fillMode, p, 30143);
    RoundedPositive(c.IndustrialBuildingsAndStructuresCapitalAllowances, boxes, 7, fillMode, p, 30144);
    RoundedPositive(c.IndustrialBuildingsAndStructuresBalancingCharges, boxes, 8, fillMode, p, 30145);
    if (IsDetailedReturn(1)) {
        RoundedPositive(c.BusinessPremisesRenovationCapitalAllowances, boxes, 9, fillMode, p, 30534);
        RoundedPositive(c.BusinessPremisesRenovationBalancingCharges, boxes, 10, fillMode, p, 30535);
    }
    if (!version3 && IsDetailedReturn(1)) {
        RoundedPositive(c.EnterpriseZonesCapitalAllowances, nullptr, 0, fillMode, p, 30802);
        RoundedPositive(c.EnterpriseZonesBalancingCharges, nullptr, 0, fillMode, p, 30803);
        RoundedPositive(c.ZeroEmissionsGoodsVehiclesCapitalAllowances, nullptr, 0, fillMode, p, 30800);
        RoundedPositive(c.ZeroEmissionsGoodsVehiclesBalancingCharges, nullptr, 0, fillMode, p, 30801);
        RoundedPositive(c.ZeroEmissionsCarsCapitalAllowances, nullptr, 0, fillMode, p, 30804);
        RoundedPositive(c.ZeroEmissionsCarsBalancingCharges, nullptr, 0, fillMode, p, 30805);
    }
    double otherAllowances = 0.0;
    double otherCharges = 0.0;
    if (CTAPStartsBeforeLegislationDate(code)) {
        otherAllowances = c.OtherChargesAndAllowancesCapitalAllowances + patentBalancing + patentAllowances;
        otherCharges = c.OtherChargesAndAllowancesBalancingCharges + patentCharges;
    } else {
        // The cars outside the pools and the other assets treated on their own went to their pools' boxes above.
        otherAllowances = Pools::CalculateOtherAllowancesAndChargesCA(
            c.CarsOutsideGeneralPoolCapitalAllowances, c.OtherChargesAndAllowancesCapitalAllowances,
            patentBalancing + patentAllowances, nonPooled.get_OtherAllow(), nonPooled.get_AIA()) -
            m.single_assets_allowances;
        otherCharges = Pools::CalculateOtherAllowancesAndChargesBC(c.CarsOutsideGeneralPoolBalancingCharges,
                                                                   c.OtherChargesAndAllowancesBalancingCharges,
                                                                   patentCharges, nonPooled.get_OtherCharges()) -
                       m.single_assets_charges;
    }
    RoundedPositive(otherAllowances, boxes, 11, fillMode, p, 30146);
    RoundedPositive(otherCharges, boxes, 12, fillMode, p, 30147);
    static_cast<void>(FillCT600Page5ChargesAndAllowancesNotIncluded(boxes, fillMode));
    return true;
}

bool FillCT600Page5ChargesAndAllowancesNotIncluded(TAXI_BOXDATA* boxes, int fillMode) {
    const std::int32_t code = g_ComputeCTAPCode;
    if (GetCT600StructForCTAP(code) == nullptr) return true;
    const CClaimsForCapitalAllowances claims = GetClaimsForCapitalAllowances(
        g_CTaxCurrency.client_ref, g_CTaxCurrency.period_id, static_cast<int>(CTAPNoOf(code)));
    const long p = kNotIncluded;
    Positive0(claims.GetNonTradingAnnualInvestmentAllowance(), boxes, 13, fillMode, p, 30528);
    if (DecideDetailedReturn(fillMode)) {
        Positive0(claims.GetNonTradingBusinessPremisesRenovationCA(), boxes, 14, fillMode, p, 30529);
        Positive0(claims.GetNonTradingBusinessPremisesRenovationBC(), boxes, 15, fillMode, p, 30530);
        Positive0(claims.GetNonTradingEnterpriseZonesCA(), nullptr, 0, fillMode, p, 30802);
        Positive0(claims.GetNonTradingEnterpriseZonesBC(), nullptr, 0, fillMode, p, 30803);
        Positive0(claims.GetNonTradingZeroEmissionsGoodsVehiclesCA(), nullptr, 0, fillMode, p, 30800);
        Positive0(claims.GetNonTradingZeroEmissionsGoodsVehiclesBC(), nullptr, 0, fillMode, p, 30801);
        Positive0(claims.GetStructuresAndBuildingsAllowances(), nullptr, 0, fillMode, p, 51512);
        Positive0(claims.GetElectricChargePointsAllowances(), nullptr, 0, fillMode, p, 30443);
        Positive0(claims.GetElectricChargePointsCharges(), nullptr, 0, fillMode, p, 51511);
        Positive0(claims.GetNonTradingZeroEmissionsCarsCA(), nullptr, 0, fillMode, p, 30804);
        Positive0(claims.GetNonTradingZeroEmissionsCarsBC(), nullptr, 0, fillMode, p, 30805);
    }
    Positive0(claims.GetNonTradingChargesAndAllowancesCA(), boxes, 16, fillMode, p, 30531);
    Positive0(claims.GetNonTradingChargesAndAllowancesBC(), boxes, 17, fillMode, p, 30532);
    static_cast<void>(WriteTickBoxById(claims.GetBox115IncludesFlatConversionAllowance() ? 1 : 0, boxes, 18, fillMode,
                                       p, 30533));
    return true;
}

int FetchCT600Page5TaxOutstandingBoxes() {
    TAXI_BOXDATA boxes[std::size(kTaxOutstandingBoxes)] = {};
    FetchSection(kTaxOutstandingBoxes, boxes, kSource);
    static_cast<void>(FillCT600Page5TaxOutstanding(boxes, 1));
    return 0;
}

int FetchCT600Page5IndicatorsBoxes() {
    TAXI_BOXDATA boxes[std::size(kIndicatorBoxes)] = {};
    FetchSection(kIndicatorBoxes, boxes, kSource);
    static_cast<void>(FillCT600Page5Indicators(boxes, 1));
    return 0;
}

int FetchCT600Page5ResearchAndDevelopmentBoxes() {
    TAXI_BOXDATA boxes[std::size(kResearchBoxes)] = {};
    FetchSection(kResearchBoxes, boxes, kSource);
    static_cast<void>(FillCT600Page5ResearchAndDevelopment(boxes, 1));
    return 0;
}

int FetchCT600Page5ChargesAndAllowancesBoxes() {
    TAXI_BOXDATA boxes[std::size(kChargesBoxes)] = {};
    FetchSection(kChargesBoxes, boxes, kSource);
    static_cast<void>(FillCT600Page5ChargesAndAllowances(boxes, 1));
    return 0;
}
