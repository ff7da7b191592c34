#include "outputs/ct600/CT600ElectronicSections.h"

#include "records/pages/PageImage.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "computation/ResearchAndDevelopmentCalculations.h"
#include "outputs/ct600/CT600BoxWriters.h"
#include "outputs/ct600/CT600Fetch.h"
#include "outputs/ct600/CT600G.h"
#include "outputs/ct600/CT600L.h"
#include "outputs/ct600/CT600PageSupport.h"
#include "records/client/CTAPAccessors.h"
#include "records/client/ClientRecord.h"
#include "records/pages/return/CompanyInformationDataAccess.h"
#include "records/pages/return/NorthernIrelandDataAccess.h"
#include "records/pages/return/RestitutionTaxDataAccess.h"

using ct600pages::Bounded;


// ---- Northern Ireland --------------------------------------------------------------------------------------------

namespace {

constexpr long kNorthernIrelandParent = 31200;

// One figure of the section: its stem and whether its Northern Ireland column is sent.
struct NorthernIrelandItem {
    const char* stem;
    bool northern_ireland;
};

// The number of each figure's boxes on HMRC's printed page (G5 for item 0 ...), and of its ticks.
constexpr int kNorthernIrelandBoxNumbers[36] = {5,   10,  15,  20,  25,  30,  35,  40,  45,  50,  55,  60,
                                                65,  70,  73,  75,  80,  85,  92,  93,  95,  100, 105, 110,
                                                115, 117, 120, 125, 130, 135, 140, 145, 150, 155, 165, 170};
constexpr int kNorthernIrelandTickNumbers[4] = {90, 175, 180, 185};
// A box of the printed page: column 1 to 3 (A Northern Ireland, B the rest of the UK, C the total) of box G<number>,
// or its tick (column 0).
constexpr long NorthernIrelandLayoutBox(int number, int column) { return 52000 + number * 10 + column; }
constexpr int kNorthernIrelandCompanyBoxes = 4;  // name, tax reference, period from and to (boxes 120 to 123)
constexpr int kNorthernIrelandFigureBoxes = 36 * 3;
constexpr int kNorthernIrelandPageBoxes = kNorthernIrelandCompanyBoxes + kNorthernIrelandFigureBoxes + 4;

constexpr std::array<NorthernIrelandItem, 36> kNorthernIrelandItems = {{
    {"Trading_Profits", true},
    {"Trading_LossesBFwd", true},
    {"Trading_LossesBFwdUsed", false},
    {"Trading_NetProfits", true},
    {"TotalProfits_NonTradeProfitsAndGains", false},
    {"TotalProfits_TotalProfitsAndGains", true},
    {"ProfitsBeforeDeductions_LossesBFwd", false},
    {"ProfitsBeforeDeductions_DeficitsBFwd", false},
    {"ProfitsBeforeDeductions_ProfitsBeforeOtherDeductionsAndReliefs", true},
    {"DeductionsAndReliefs_LossesUnquotedShares", true},
    {"DeductionsAndReliefs_ManagementExpenses", true},
    {"DeductionsAndReliefs_UKpropertyBusinessLosses", true},
    {"DeductionsAndReliefs_CapitalAllowancesManagement", true},
    {"DeductionsAndReliefs_NonTradeDeficits", true},
    {"DeductionsAndReliefs_CFwdNonTradeDeficits", true},
    {"DeductionsAndReliefs_NonTradingLossIntangibles", true},
    {"DeductionsAndReliefs_TradingLosses", true},
    {"DeductionsAndReliefs_TradingLossesUsed", false},
    {"DeductionsAndReliefs_TradingLossesCFwd", true},
    {"DeductionsAndReliefs_TradingLossesCFwdUsed", false},
    {"DeductionsAndReliefs_NonTradeCapitalAllowances", true},
    {"DeductionsAndReliefs_TotalOfDeductionsAndReliefs", true},
    {"DeductionsAndReliefs_ProfitsBeforeDonationsAndGroupRelief", true},
    {"DeductionsAndReliefs_QualifyingDonations", true},
    {"DeductionsAndReliefs_GroupRelief", true},
    {"DeductionsAndReliefs_GroupReliefForCFwdLosses", true},
    {"DeductionsAndReliefs_ChargeableProfits", true},
    {"TaxReconciliation_ResearchAndDevelopmentCredit", true},
    {"TaxReconciliation_CreativeCredit", true},
    {"TaxReconciliation_ResearchAndDevelopmentOrCreativeTaxCredit", true},
    {"TaxReconciliation_LandRemediationCredit", true},
    {"TaxReconciliation_LifeAssuranceCompanyCredit", false},
    {"TaxReconciliation_TotalLandAndLifeCredit", true},
    {"TaxReconciliation_CapitalAllowancesFirstYearCredit", true},
    {"LossesDeficitsAndExcess_LossesOfTradesUK", true},
    {"LossesDeficitsAndExcess_LossesOfTradesOutsideUK", false},
}};

// The block's columns as the Northern Ireland reader fills them: the whole company, Northern Ireland, the rest of
// the UK; amount k of a column is item k.
double Figure(const CT600NorthernIreland& block, int column, int item) {
    return ImageAt<double>(block.trading[column].data, static_cast<std::size_t>(item) * sizeof(double));
}

// The boxes of the printed page being filled (fill mode 1), or none while the return is written.
TAXI_BOXDATA* g_NorthernIrelandPageBoxes = nullptr;

void WriteNorthernIrelandFlag(const CT600NorthernIreland& block, int flag, int fillMode, const char* element) {
    const std::uint8_t value = block.spare[kNorthernIrelandFlagsAt + static_cast<std::size_t>(flag)];
    if (value != 1) return;
    if (fillMode == 1) {
        if (g_NorthernIrelandPageBoxes != nullptr)
            (void)WriteTickBoxById(1, g_NorthernIrelandPageBoxes,
                                   kNorthernIrelandCompanyBoxes + kNorthernIrelandFigureBoxes + flag, 1, 0, 0);
        return;
    }
    (void)WriteTickBoxNamedElement(1, nullptr, 0, fillMode, kNorthernIrelandParent, element);
}

// One column of a figure: into its box of the printed page (fill mode 1), else into the return.
void WriteNorthernIrelandColumn(double amount, int item, int column, int fillMode, const std::string& element) {
    if (fillMode == 1) {
        if (g_NorthernIrelandPageBoxes != nullptr)
            (void)WriteMoneyBoxById(amount, g_NorthernIrelandPageBoxes,
                                    kNorthernIrelandCompanyBoxes + item * 3 + column - 1, 1, 0, 0, true);
        return;
    }
    (void)WriteMoneyBoxNamedElement(amount, nullptr, 0, fillMode, kNorthernIrelandParent, element.c_str(), true);
}

}  // namespace

bool FillCT600NorthernIrelandElements(int fillMode, int /*generationMode*/) {
    const CT600Struct* record = GetCT600StructForCTAP(g_ComputeCTAPCode);
    if (record == nullptr) return true;
    const CT600NorthernIreland& block = record->northern_ireland;
    constexpr int kTotal = 0, kNorthernIreland = 1, kRestOfUK = 2;
    for (std::size_t item = 0; item < kNorthernIrelandItems.size(); ++item) {
        const NorthernIrelandItem& it = kNorthernIrelandItems[item];
        const std::string stem = it.stem;
        const int k = static_cast<int>(item);
        // An item goes to the return with the main return's box it splits: a figure the company has none of is
        // left out, columns and all (the tax authority takes no split of a box the return leaves empty).
        if (ct600pages::NonZero(Figure(block, kTotal, k))) {
            if (it.northern_ireland)
                WriteNorthernIrelandColumn(Figure(block, kNorthernIreland, k), k, 1, fillMode,
                                           stem + "_NorthernIreland");
            WriteNorthernIrelandColumn(Figure(block, kRestOfUK, k), k, 2, fillMode, stem + "_RestOfUK");
            WriteNorthernIrelandColumn(Figure(block, kTotal, k), k, 3, fillMode, stem + "_Total");
        }
        if (item == 17) WriteNorthernIrelandFlag(block, 0, fillMode, "DeductionsAndReliefs_TradingLossesCBack");
    }
    WriteNorthernIrelandFlag(block, 1, fillMode, "Indicators_BackOfficeActivities");
    WriteNorthernIrelandFlag(block, 2, fillMode, "Indicators_PreCommencementAssets");
    WriteNorthernIrelandFlag(block, 3, fillMode, "Indicators_SMEelectionIntoLargeCompanyRegime");
    return true;
}

bool FillCT600GNorthernIreland(TAXI_BOXDATA* boxes) {
    const CT600Struct* record = GetCT600StructForCTAP(g_ComputeCTAPCode);
    if (record == nullptr) return true;
    PrintCompanyInformationBoxes(record->company_information, boxes);
    g_NorthernIrelandPageBoxes = boxes;
    const bool filled = FillCT600NorthernIrelandElements(1, 0);
    g_NorthernIrelandPageBoxes = nullptr;
    return filled;
}

int FetchCT600GNorthernIrelandBoxes() {
    constexpr const char* kTitle = "CT600G Form Error";
    constexpr const char* kSource = "CT600GNorthernIreland";
    TAXI_BOXDATA boxes[kNorthernIrelandPageBoxes] = {};
    for (int i = 0; i < kNorthernIrelandCompanyBoxes; ++i)
        (void)FetchFacsimileBox(120 + i, &boxes[i], "<" + std::to_string(120 + i) + ">", kTitle, kSource, __LINE__);
    for (int item = 0; item < 36; ++item) {
        const int number = kNorthernIrelandBoxNumbers[item];
        for (int column = 1; column <= 3; ++column) {
            // Box A of a figure Northern Ireland has no part of is not on the page.
            if (column == 1 && !kNorthernIrelandItems[static_cast<std::size_t>(item)].northern_ireland) continue;
            (void)FetchFacsimileBox(NorthernIrelandLayoutBox(number, column),
                                    &boxes[kNorthernIrelandCompanyBoxes + item * 3 + column - 1],
                                    "<Box G" + std::to_string(number) + static_cast<char>('A' + column - 1) + ">",
                                    kTitle, kSource, __LINE__);
        }
    }
    for (int flag = 0; flag < 4; ++flag)
        (void)FetchFacsimileBox(NorthernIrelandLayoutBox(kNorthernIrelandTickNumbers[flag], 0),
                                &boxes[kNorthernIrelandCompanyBoxes + kNorthernIrelandFigureBoxes + flag],
                                "<Box G" + std::to_string(kNorthernIrelandTickNumbers[flag]) + ">", kTitle, kSource,
                                __LINE__);
    (void)FillCT600GNorthernIreland(boxes);
    return 0;
}

bool FillCT600PageGElements(int fillMode, int generationMode) {
    if (CTAPStartsBeforeLegislationDate(g_ComputeCTAPCode))
        return FillCT600GCorporateVenturingElements(fillMode, generationMode);
    return FillCT600NorthernIrelandElements(fillMode, generationMode);
}

// ---- Restitution tax ---------------------------------------------------------------------------------------------

std::string PercentText(double rate) {
    char text[64];
    std::snprintf(text, sizeof text, "%.2f%%", rate);
    return text;
}

void WritePercentTextElement(double rate, int fillMode, long parentElementId, long elementId) {
    (void)WriteStringBoxById(PercentText(rate).c_str(), nullptr, 0, fillMode, parentElementId, elementId, false, 0);
}

bool WriteRestitutionTaxFigures(TAXI_BOXDATA* boxes, int fillMode) {
    const CT600Struct* record = GetCT600StructForCTAP(g_ComputeCTAPCode);
    if (record == nullptr) return true;
    const RestitutionTaxBlock b = RestitutionTaxBlockOf(*record);
    constexpr long kParent = 30266;
    auto money = [&](double amount, int index, long element) {
        (void)WriteMoneyBoxById(amount, boxes, index, fillMode, kParent, element, true);
    };
    auto text = [&](const std::string& value, int index, long element) {
        (void)WriteStringBoxById(value.c_str(), boxes, index, fillMode, kParent, element, false, 0);
    };
    money(b.k5, kRestitutionBoxK5, 31107);
    money(b.interest, kRestitutionBoxK10, 31108);
    text(std::to_string(static_cast<std::int32_t>(b.year1)), kRestitutionBoxK15Year, 31109);
    money(b.interest1, kRestitutionBoxK15Year + 1, 31110);
    text(PercentText(b.rate1), kRestitutionBoxK15Year + 2, 31111);
    money(b.tax1, kRestitutionBoxK15Year + 3, 31112);
    if (static_cast<std::int32_t>(b.year2) > 0) {
        text(std::to_string(static_cast<std::int32_t>(b.year2)), kRestitutionBoxK15SecondYear, 31113);
        money(b.interest2, kRestitutionBoxK15SecondYear + 1, 31114);
        text(PercentText(b.rate2), kRestitutionBoxK15SecondYear + 2, 31115);
        money(b.tax2, kRestitutionBoxK15SecondYear + 3, 31116);
    }
    money(b.k20, kRestitutionBoxK20, 31117);
    money(b.k25, kRestitutionBoxK20 + 1, 31118);
    money(b.k30, kRestitutionBoxK20 + 2, 31119);
    money(b.k35, kRestitutionBoxK20 + 3, 31120);
    return true;
}

bool FillRestitutionTaxElements(int fillMode, int /*generationMode*/) {
    return fillMode == 1 || WriteRestitutionTaxFigures(nullptr, fillMode);
}

// ---- R&D expenditure credit --------------------------------------------------------------------------------------

namespace {

constexpr long kRDParent = 30579;
// The company information of this section goes under its own parent, whose name has a blank.
constexpr const char* kRDCompanyInformation = "Company Information";

// The figures of the CTAP, on the credit amount its start date calls for.
std::unique_ptr<ResearchAndDevelopmentReportInfo> RDFigures(CT600Struct* record) {
    return ResearchAndDevelopmentReportInfoOf(g_ComputeCTAPCode, record);
}
// A figure of the section: into the return, or (fill mode 1) into its box of the printed CT600L. `force` sends a
// figure of 0 as well.
void RDMoney(double amount, int fillMode, long element, bool force = false) {
    if (fillMode == 1) (void)PrintCT600LFigure(amount, element);
    else (void)WriteMoneyBoxById(amount, nullptr, 0, fillMode, kRDParent, element, force);
}
// A figure of the section whose element has no string id: into the return under its name, or into box `box` of the
// printed CT600L. `force` sends a figure of 0 (an element the schema requires in its group).
void RDNamedMoney(double amount, int fillMode, const char* name, long box, bool force) {
    if (fillMode == 1) (void)PrintCT600LFigure(amount, box);
    else (void)WriteMoneyBoxNamedElement(amount, nullptr, 0, fillMode, kRDParent, name, force);
}

}  // namespace

bool WriteRDCompanyInformation(int fillMode) {
    {
        CompanyInformationDataAccess access;
        (void)access.CT600Read_CompanyInformation(g_ComputeCTAPCode, false);  // 1 whether or not a record was read
    }
    const CT600Struct* record = GetCT600StructForCTAP(g_ComputeCTAPCode);
    if (record == nullptr) return true;
    const CT600CompanyInformation& c = record->company_information;
    (void)WriteStringBoxByNames(FlattenMultiLineText(Bounded(c.company_name, sizeof c.company_name).c_str()), nullptr,
                                0, fillMode, kRDCompanyInformation, "Name", false, 0);
    const std::string district = KeepPrintableText(Bounded(c.tax_office_prefix, sizeof c.tax_office_prefix).c_str());
    const std::string first = KeepPrintableText(Bounded(c.tax_district, sizeof c.tax_district).c_str());
    const std::string second = KeepPrintableText(Bounded(c.tax_reference, sizeof c.tax_reference).c_str());
    (void)WriteTaxReferenceBoxByNames(district.c_str(), first.c_str(), second.c_str(), nullptr, 0, fillMode,
                                      kRDCompanyInformation, "TaxReference");
    (void)WriteDateBoxByNames(GetCTAPStartDate(g_ComputeCTAPCode), nullptr, 0, fillMode, kRDCompanyInformation,
                              "PeriodFrom");
    (void)WriteDateBoxByNames(GetCTAPEndDate(g_ComputeCTAPCode), nullptr, 0, fillMode, kRDCompanyInformation,
                              "PeriodTo");
    return true;
}

bool WriteRDECClaimAndSteps1To3(int fillMode) {
    CT600Struct* record = GetCT600StructForCTAP(g_ComputeCTAPCode);
    if (record == nullptr) return true;
    const auto f = RDFigures(record);
    if (!f->HasExpenditureCreditSteps()) return true;
    // Before step 1 the notional tax a period before carried forward at step 2 discharges the liability (L5 to L9);
    // every figure of the group is stated once it has any.
    if (f->GetNotionalTaxBroughtForward() > 0.0) {
        RDNamedMoney(f->GetNotionalTaxBroughtForward(), fillMode, "Step2RestrictionBroughtForward", kCT600LBoxL5, true);
        RDNamedMoney(f->GetPreStep1CorporationTaxLiability(), fillMode, "PreStep1CorporationTaxLiability",
                     kCT600LBoxL6, true);
        RDNamedMoney(f->GetNotionalTaxDischarged(), fillMode, "AmountOfStep2BroughtForwardRDEC", kCT600LBoxL7, true);
        RDNamedMoney(f->GetNotionalTaxBroughtForwardLeft(), fillMode, "PreStep1AmountCarriedForward", kCT600LBoxL8,
                     true);
        RDNamedMoney(f->GetCorporationTaxChargeable(), fillMode, "RemainingCorporationTaxLiability", kCT600LBoxL9,
                     true);
    }
    RDMoney(f->GetTotalQualifyingExpenditure(), fillMode, 30459);
    RDMoney(f->GetExpenditureCreditClaim(), fillMode, 30460);
    RDMoney(f->GetSurrenderedByGroupMemberAndBroughtForward(), fillMode, 30461);
    RDMoney(f->GetTotalCreditAvailable(), fillMode, 30490);
    // L30 is stated whenever the liability before step 1 (L9) is, even when the notional tax took all of it.
    RDMoney(f->GetCorporationTaxChargeable(), fillMode, 30494, f->GetNotionalTaxBroughtForward() > 0.0);
    RDMoney(f->GetIncomeTaxDeducted(), fillMode, 30495);
    if (f->GetCorporationTaxLiability() >= 0.0)
        RDMoney(f->GetCorporationTaxLiability(), fillMode, 30503, f->GetNotionalTaxBroughtForward() > 0.0);
    RDMoney(f->GetDischargedAgainstCorporationTax(), fillMode, 30504);
    RDMoney(f->GetCreditAfterCorporationTaxDischarge(), fillMode, 30520);
    RDMoney(f->GetNotionalTax(), fillMode, 30540);
    RDMoney(f->GetNetValueOfCredit(), fillMode, 30547);
    // L62, what the liability leaves of the period's own credit: step 2 restricts it to the credit's net value
    // (L65 = L62 - L60, or 0), and the tax authority's rules read L65 against it whether or not there was tax to
    // discharge. The credits of other periods and companies (L20) are never restricted here.
    RDNamedMoney(f->GetCreditOfThePeriodLeftAfterLiability(), fillMode,
                 "RDECarisingInThisAPlessRemainingCorporationTaxLiabilityAtStep1", kCT600LBoxL62, false);
    RDMoney(f->GetNotionalTaxDeduction(), fillMode, 30548);
    RDMoney(f->GetCreditAfterNotionalTax(), fillMode, 30549);
    RDMoney(f->GetPAYEAndNICCap(), fillMode, 30550);
    RDMoney(f->GetExcessOverPAYECap(), fillMode, 30551);
    RDMoney(f->GetCreditAfterPAYECap(), fillMode, 30552);
    RDMoney(f->GetDischargedAgainstOtherPeriods(), fillMode, 30553);
    return true;
}

bool WriteRDECSteps4To7(int fillMode) {
    CT600Struct* record = GetCT600StructForCTAP(g_ComputeCTAPCode);
    if (record == nullptr) return true;
    const auto f = RDFigures(record);
    if (!f->HasExpenditureCreditSteps()) return true;
    RDMoney(f->GetCreditAfterOtherPeriods(), fillMode, 30554);
    RDMoney(f->GetSurrenderedToGroup(), fillMode, 30555);
    RDMoney(f->GetCreditAfterGroupSurrender(), fillMode, 30557);
    RDMoney(f->GetDischargedAgainstOtherLiabilities(), fillMode, 30558);
    RDMoney(f->GetUsedToSettleOtherCompanyLiabilities(), fillMode, 30559);
    RDMoney(f->GetTotalUsedAgainstLiabilities(), fillMode, 30560);
    RDMoney(f->GetPayableCredit(), fillMode, 30561);
    // L129: the notional tax brought forward that the liability did not take, carried forward again.
    RDNamedMoney(f->GetNotionalTaxBroughtForwardLeft(), fillMode, "PreStep1RestrictionCarriedForward",
                 kCT600LBoxL129, false);
    // The group of what is carried forward, once it has a figure, states its required figures (L130, L140, L150).
    const bool carried = f->GetTotalCarriedForward() > 0.0 || f->GetNotionalTaxBroughtForwardLeft() > 0.0;
    RDMoney(f->GetNotionalTaxCarriedForward(), fillMode, 30562, carried);
    RDMoney(f->GetNotionalTaxSurrenderedToGroup(), fillMode, 30563);
    RDMoney(f->GetNotionalTaxRetained(), fillMode, 30564, carried);
    RDMoney(f->GetExcessOverPAYECapCarriedForward(), fillMode, 30565);
    RDMoney(f->GetTotalCarriedForward(), fillMode, 30566, carried);
    RDMoney(f->GetNotionalTaxSurrenderedLine(), fillMode, 30567);
    RDMoney(f->GetSurrenderedToGroupLine(), fillMode, 30568);
    RDMoney(f->GetTotalSurrenderedToGroup(), fillMode, 30569);
    return true;
}

bool WriteRDPayableCredit(int fillMode) {
    CT600Struct* record = GetCT600StructForCTAP(g_ComputeCTAPCode);
    if (record == nullptr) return true;
    const auto f = RDFigures(record);
    RDMoney(f->GetRAndDAndVaccineTaxCredit(), fillMode, 30570);
    RDMoney(f->GetRAndDCreditDischargingOtherLiabilities(), fillMode, 30571);
    RDMoney(f->GetRAndDCreditRemaining(), fillMode, 30572);
    if (f->GetWorkSubcontractedByLargeCompany() > 0.0) RDMoney(f->GetWorkSubcontractedByLargeCompany(), fillMode, 30573);
    if (f->GetSubsidisedAndCappedWork() > 0.0) RDMoney(f->GetSubsidisedAndCappedWork(), fillMode, 30574);
    RDNamedMoney(f->GetNotionalTaxDischarged(), fillMode, "RDECpreStep1DischargeAmount", kCT600LBoxL194, false);
    RDMoney(f->GetDischargedAgainstCorporationTaxLine(), fillMode, 30575);
    RDMoney(f->GetDischargedAgainstOtherLiabilitiesLine(), fillMode, 30576);
    RDMoney(f->GetRAndDCreditDischargingOtherLiabilitiesLine(), fillMode, 30577);
    RDMoney(f->GetTotalDischarged(), fillMode, 30578);
    return true;
}

bool FillResearchAndDevelopmentElements(int fillMode, int /*generationMode*/) {
    return WriteRDCompanyInformation(fillMode) && WriteRDECClaimAndSteps1To3(fillMode) &&
           WriteRDECSteps4To7(fillMode) && WriteRDPayableCredit(fillMode);
}
