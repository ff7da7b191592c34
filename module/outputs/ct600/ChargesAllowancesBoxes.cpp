/*
 * Puts charges, allowances and research figures from the return record of g_ComputeCTAPCode into
 * the boxes of one printed section. The fetch entry point clears an array, has FetchSection load
 * it from the layout table and passes it to the filler, which writes money and ticks through
 * CBoxHelper. Table, array and ChargesBoxSlot must keep one order, since a box is found by its
 * slot alone. The filler returns true on every path, even with nothing to write.
 */
#include "outputs/ct600/ChargesAllowancesBoxes.h"

#include "bustaxperiod/CapitalAllowancesShared.h"
#include "outputs/ct600/CT600PageSupport.h"
#include "records/client/CTAPAccessors.h"
#include "records/client/ClientRecord.h"
#include "reportwriter/BoxHelper.h"

namespace {

constexpr const char* kSource = "ChargesAllowancesFormFilling";
// 1 April 2002: the large company's claim is ticked for periods ending after it.
constexpr long k1April2002 = 37347;

// Row i is fetched into boxes[i], so the rows follow ChargesBoxSlot's order. With detailed_only
// false throughout, the short return fetches them too.
constexpr ct600pages::SectionBox kLayoutBoxes[kChargesBoxCount] = {
    {9171, "Box 171", false}, {981, "Box 81", false},   {982, "Box 82", false},   {983, "Box 83", false},
    {984, "Box 84", false},   {985, "Box 85", false},   {986, "Box 86", false},   {987, "Box 87", false},
    {988, "Box 88", false},   {989, "Box 89", false},   {990, "Box 90", false},   {991, "Box 91", false},
    {992, "Box 92", false},   {993, "Box 93", false},   {994, "Box 94", false},   {995, "Box 95", false},
    {8101, "Box 151", false}, {8102, "Box 156", false}, {9166, "Box 166", false}, {9167, "Box 167", false},
    {9168, "Box 168", false}, {9169, "Box 169", false}};
// Spot checks of the slot formula: 95 gives 95 - 80 = 15, and 169 gives 169 - 166 + 18 = 21, the
// last slot.
static_assert(ChargesBoxSlot(171) == 0 && ChargesBoxSlot(81) == 1 && ChargesBoxSlot(95) == 15 &&
              ChargesBoxSlot(151) == 16 && ChargesBoxSlot(156) == 17 && ChargesBoxSlot(166) == 18 &&
              ChargesBoxSlot(169) == 21);

// The box argument is the printed number and must be one of the section's: ChargesBoxSlot checks
// nothing, and 120 would index slot 40, past the array.
void Money(TAXI_BOXDATA* boxes, int box, double amount) {
    static_cast<void>(CBoxHelper::Money2Box(amount, &boxes[ChargesBoxSlot(box)]));
}
void Tick(TAXI_BOXDATA* boxes, int box) {
    static_cast<void>(CBoxHelper::String2Box(kBoxTick, &boxes[ChargesBoxSlot(box)], 0));
}

// Whether the asset register of the client's accounting period holds environmentally friendly plant.
bool PeriodHasEnvironmentallyFriendlyAssets() {
    const G_CURRENCY& client = g_CTaxCurrency;
    const long start = client.period_start.GetDay();
    const long end = client.period_end.GetDay();
    const double total =
        CCapitalAllowancesShared::GetTotalOfEnvFriendlyPooledAssets(client.client_ref, client.chart_code, start,
                                                                    end) +
        CCapitalAllowancesShared::GetTotalOfEnvFriendlyNonPooledAssets(client.client_ref, client.chart_code, start,
                                                                       end);
    return ct600pages::Positive(total);
}

}  // namespace

bool FillChargesAndAllowancesBoxes(TAXI_BOXDATA* boxes) {
    if (boxes == nullptr) return true;
    const CT600Struct* r = GetCT600StructForCTAP(g_ComputeCTAPCode);
    if (r == nullptr) return true;
    // The head of the result list, not looked up by CTAP code. When it is null, only the asset
    // register can tick box 171.
    const ctap_datastruct* first = g_CTaxCurrency.ctap_data;
    if (PeriodHasEnvironmentallyFriendlyAssets() || (first != nullptr && first->environmental_fya == 1))
        Tick(boxes, 171);

    const CT600ChargesAndAllowances& c = r->charges_and_allowances;
    Money(boxes, 81, static_cast<double>(c.ExpenditureOnMachineryWhereFYAIsClaimed));
    Money(boxes, 82, c.QualifyingExpenditureOnMachineryAndPlantOnLLAssets);
    Money(boxes, 83, c.QualifyingExpenditureOnMachineryAndPlantOnOthAssets);
    Money(boxes, 84, c.CarsOutsideGeneralPoolBalancingCharges);
    Money(boxes, 86, c.MachineryAndPlantLongLifeBalancingCharges);
    Money(boxes, 88, c.MachineryAndPlantOtherBalancingCharges);
    Money(boxes, 90, c.IndustrialBuildingsAndStructuresBalancingCharges);
    Money(boxes, 92, c.OtherChargesAndAllowancesBalancingCharges);
    Money(boxes, 85, c.CarsOutsideGeneralPoolCapitalAllowances);
    Money(boxes, 87, c.MachineryAndPlantLongLifeCapitalAllowances);
    Money(boxes, 89, c.MachineryAndPlantOtherCapitalAllowances);
    Money(boxes, 91, c.IndustrialBuildingsAndStructuresCapitalAllowances);
    Money(boxes, 93, c.OtherChargesAndAllowancesCapitalAllowances);

    // The research and development part of the earlier edition: the claimant's size code and the enhanced
    // expenditure figures follow the charges and allowances in the return record.
    const CT600EnhancedExpenditure& e = r->enhanced_expenditure;
    const double box169 = e.SubconResearchExpenditure;
    const double box168 = e.RAndD;
    const double box151 = e.LandRemEnhancedExpenditureCT600;
    const double box156 = e.Films.EnhancedExpenditure;
    // Written before the tests below, so these two boxes get their figures with or without a
    // research claim.
    Money(boxes, 151, box151);
    Money(boxes, 156, box156);
    if (first == nullptr) return true;
    if (!ct600pages::NonZero(box151) && !ct600pages::NonZero(box168) && !ct600pages::NonZero(box169)) return true;
    // Box 169 goes with this tick only; for a large company the figure still counts in the test
    // above but is not written.
    if (e.CompanySize == kClaimBySmallOrMediumCompany || e.CompanySize == kClaimBySmallOrMediumCompanySubcontracted) {
        Tick(boxes, 166);
        Money(boxes, 169, box169);
    } else if (e.CompanySize == kClaimByLargeCompany && first->ctap_end.GetDay() > k1April2002) {
        // The date test is strict: a period ending on day 37347 gets no tick, one ending on 37348
        // does.
        Tick(boxes, 167);
    }
    // Reached whatever the size code, so box 168 is written even when neither tick was.
    Money(boxes, 168, box168);
    return true;
}

int FetchChargesAndAllowancesBoxes() {
    TAXI_BOXDATA boxes[kChargesBoxCount] = {};
    ct600pages::FetchSection(kLayoutBoxes, boxes, kSource);
    static_cast<void>(FillChargesAndAllowancesBoxes(boxes));  // always true
    return 0;
}
