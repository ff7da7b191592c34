/*
 * Holds the tables that say which functions fill the electronic return: one list for the main form
 * and one list per supplementary page, each list reached through a row that pairs the page with a
 * number. The accessors at the end hand these tables out as spans over static arrays, so a caller
 * walks them in the order written here without copying or freeing anything. Nothing here calls a
 * filler. The only state that changes is a separate test filler, which is set and read apart from
 * the tables.
 */
#include "outputs/efiling/ElectronicReturnFillers.h"

#include <array>

#include "outputs/ct600/CT600A.h"
#include "outputs/ct600/CT600B.h"
#include "outputs/ct600/CT600C.h"
#include "outputs/ct600/CT600D.h"
#include "outputs/ct600/CT600E.h"
#include "outputs/ct600/CT600ElectronicSections.h"
#include "outputs/ct600/CT600F.h"
#include "outputs/ct600/CT600H.h"
#include "outputs/ct600/CT600J.h"
#include "outputs/ct600/CT600I.h"
#include "outputs/ct600/CT600MainPages.h"
#include "outputs/ct600/CT600Page1.h"
#include "outputs/ct600/CT600RequiredPages.h"
#include "outputs/ct600/NorthernIrelandLossElements.h"

namespace {

// An entry has a name and two function slots, with exactly one slot filled in the tables here; a
// caller must test which one is non-null before calling. The main form uses the first slot
// throughout. Entries follow the form's page order, and WriteNorthernIrelandLossElements sits
// between the two page 6 fillers, so a new entry belongs at its place in that sequence rather than
// at the end.
constexpr ElectronicReturnFillerEntry kMain[] = {
    {"FillCT600Page1CompanyInformation", &FillCT600Page1CompanyInformation, nullptr},
    {"FillCT600Page1AboutThisReturn", &FillCT600Page1AboutThisReturn, nullptr},
    {"FillCT600Page2Turnover", &FillCT600Page2Turnover, nullptr},
    {"FillCT600Page2Income", &FillCT600Page2Income, nullptr},
    {"FillCT600Page2ChargeableGains", &FillCT600Page2ChargeableGains, nullptr},
    {"FillCT600Page3DeductionsAndReliefs", &FillCT600Page3DeductionsAndReliefs, nullptr},
    {"FillCT600Page3TaxCalculation", &FillCT600Page3TaxCalculation, nullptr},
    {"FillCT600Page4TaxCalculation", &FillCT600Page4TaxCalculation, nullptr},
    {"FillCT600Page4TaxReconciliation", &FillCT600Page4TaxReconciliation, nullptr},
    {"FillCT600Page5TaxOutstanding", &FillCT600Page5TaxOutstanding, nullptr},
    {"FillCT600Page5Indicators", &FillCT600Page5Indicators, nullptr},
    {"FillCT600Page5ResearchAndDevelopment", &FillCT600Page5ResearchAndDevelopment, nullptr},
    {"FillCT600Page5ChargesAndAllowances", &FillCT600Page5ChargesAndAllowances, nullptr},
    {"FillCT600Page6QualifyingExpenditure", &FillCT600Page6QualifyingExpenditure, nullptr},
    {"WriteNorthernIrelandLossElements", &WriteNorthernIrelandLossElements, nullptr},
    {"FillCT600Page6LossesDeficitsAndExcessAmounts", &FillCT600Page6LossesDeficitsAndExcessAmounts, nullptr},
    {"FillCT600Page7Repayments", &FillCT600Page7Repayments, nullptr},
    {"FillCT600Page8BankDetails", &FillCT600Page8BankDetails, nullptr},
    {"FillCT600Page8PaymentsToAPerson", &FillCT600Page8PaymentsToAPerson, nullptr},
    {"FillCT600Page8Declaration", &FillCT600Page8Declaration, nullptr},
};

constexpr ElectronicReturnFillerEntry kA[] = {{"FillCT600APage1", &FillCT600APage1, nullptr},
                                              {"FillCT600APage2", &FillCT600APage2, nullptr},
                                              {"FillCT600APage3", &FillCT600APage3, nullptr},
                                              {"FillCT600APage4", &FillCT600APage4, nullptr}};
constexpr ElectronicReturnFillerEntry kB[] = {{"FillCT600B", &FillCT600B, nullptr}};
// Several fillers may share one page: this list has four, and a caller walking it meets the claims
// before the surrenders.
constexpr ElectronicReturnFillerEntry kC[] = {
    {"FillCT600CClaimsToGroupRelief", &FillCT600CClaimsToGroupRelief, nullptr},
    {"FillCT600CSurrendersAsGroupRelief", &FillCT600CSurrendersAsGroupRelief, nullptr},
    {"FillCT600CPage3", &FillCT600CPage3, nullptr},
    {"FillCT600CPage4", &FillCT600CPage4, nullptr}};
constexpr ElectronicReturnFillerEntry kD[] = {{"FillCT600DInsurance", &FillCT600DInsurance, nullptr}};
constexpr ElectronicReturnFillerEntry kE[] = {{"FillCT600EPage1", &FillCT600EPage1, nullptr},
                                              {"FillCT600EPage2", &FillCT600EPage2, nullptr},
                                              {"FillCT600EPage3", &FillCT600EPage3, nullptr}};
// The order is that of the list, not of the page numbers in the names: the page 3 filler comes
// first.
constexpr ElectronicReturnFillerEntry kF[] = {
    {"FillCT600FPage3", &FillCT600FPage3, nullptr},
    {"FillCT600FRelevantShippingProfits", &FillCT600FRelevantShippingProfits, nullptr},
    {"FillCT600FTonnageTaxInformation", &FillCT600FTonnageTaxInformation, nullptr},
    {"FillCT600FCompanyInformation", &FillCT600FCompanyInformation, nullptr}};
// Uses the second function slot, as J, K and L do, so the first is null here. The name differs
// from the function it stands for, so searching for the name does not lead to the code that runs.
constexpr ElectronicReturnFillerEntry kG[] = {{"FillCT600NorthernIrelandElements", nullptr, &FillCT600PageGElements}};
constexpr ElectronicReturnFillerEntry kH[] = {{"FillCT600HPaymentDetails", &FillCT600HPaymentDetails, nullptr},
                                              {"FillCT600HPaymentAmounts", &FillCT600HPaymentAmounts, nullptr}};
constexpr ElectronicReturnFillerEntry kI[] = {{"FillCT600ISupplementaryCharge", &FillCT600ISupplementaryCharge, nullptr}};
// Here too the name and the function differ: the text is FillCT600JTaxAvoidanceSchemes, the
// function FillCT600JElectronic.
constexpr ElectronicReturnFillerEntry kJ[] = {{"FillCT600JTaxAvoidanceSchemes", nullptr, &FillCT600JElectronic}};
constexpr ElectronicReturnFillerEntry kK[] = {{"FillRestitutionTaxElements", nullptr, &FillRestitutionTaxElements}};
constexpr ElectronicReturnFillerEntry kL[] = {{"FillResearchAndDevelopmentElements", nullptr, &FillResearchAndDevelopmentElements}};

// One row per page, A to L. The numbers cannot be worked out from the letter: they run from 44 for
// A to 53 for J, then jump to 59 for K and 60 for L. The filler lists are given without a count,
// so an entry added to kC, for example, is picked up with no change to its row, while a new page
// needs both a list and a row.
const SupplementaryPageFillers kSupplementary[] = {
    {kPageA, 44, kA}, {kPageB, 45, kB}, {kPageC, 46, kC}, {kPageD, 47, kD}, {kPageE, 48, kE}, {kPageF, 49, kF},
    {kPageG, 50, kG}, {kPageH, 51, kH}, {kPageI, 52, kI}, {kPageJ, 53, kJ}, {kPageK, 59, kK}, {kPageL, 60, kL},
};

}  // namespace

namespace {
// Null until a test filler is set. It is one plain variable for the whole process, with no
// locking.
ElectronicReturnFiller g_testFiller = nullptr;
}  // namespace

std::span<const ElectronicReturnFillerEntry> MainReturnFillers() { return kMain; }
// Replaces the earlier filler, which stays in force until the next call; passing null clears it.
void SetElectronicReturnTestFiller(ElectronicReturnFiller filler) { g_testFiller = filler; }
// May return null, so the caller has to check before calling the result.
ElectronicReturnFiller ElectronicReturnTestFiller() { return g_testFiller; }
std::span<const SupplementaryPageFillers> SupplementaryReturnFillers() { return kSupplementary; }
