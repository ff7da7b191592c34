/*
 * Assembles the non-dimensional tagged tax reports: the full computation, the capital allowances
 * report and the two topic reports. Each report owns a context built from the client record and
 * the chosen CTAP code, and its constructor sets the taxonomy prefix and namespace. BuildSections
 * then turns the code into a list of CTAPs, asks the context to collect each one, and adds
 * sections only for those it accepts. The hidden facts of the return period are added once, after
 * that loop. The topic reports share one BuildSections and differ in the AddCTAPSections override
 * it calls.
 */
#include "outputs/tagged/non_dimensional/CorpTaxReportNonDimensional.h"

#include <vector>

#include "bustaxperiod/AccountPeriod.h"
#include "records/client/CTAPAccessors.h"
#include "records/client/ClientRecord.h"
#include "outputs/tagged/TaggedReportConstants.h"
#include "outputs/tagged/TaggedReportDate.h"
#include "outputs/tagged/dimensional/CorpTaxReport.h"
#include "outputs/tagged/non_dimensional/sections/CorpTaxSectionSummaryNonDimensional.h"
#include "outputs/tagged/non_dimensional/sections/CorpTaxSectionsNonDimensional.h"
#include "outputs/tagged/non_dimensional/sections/CoverSheetAndContentsNonDimensional.h"

namespace {

// The taxonomy's element prefix and namespace on a report of the family.
void UseNonDimensionalTaxonomy(CXBRLReport& report) {
    // Both calls must use the same prefix, because a prefixed element name is resolved through the
    // namespace bound to that prefix.
    report.SetElementPrefix(kNonDimensionalElementPrefix);
    report.AddNamespace(kNonDimensionalElementPrefix, kNonDimensionalNamespace);
}

// The CTAPs a report of the family collects, each with its result record: the chosen CTAP, or the CTAPs of the
// result records from the first CTAP's on, as far as the chain goes.
struct CTAPToCollect {
    CTAPNo ctap;
    // Can be null only for a chosen CTAP; the walk over the whole period stops before it would
    // store a null record.
    const ctap_datastruct* result;
};
std::vector<CTAPToCollect> CTAPsToCollect(std::int32_t chosen) {
    std::vector<CTAPToCollect> out;
    if (chosen != 0) {
        // A code that maps to no CTAP leaves the list empty, so the caller's loop adds nothing but
        // the steps outside it still run.
        if (const CTAPNo ctap = CCTAPEnumerationSupport::Dvar1350ValueToCTAPEnum(chosen, false); ctap != CTAPNo_Invalid)
            out.push_back({ctap, GetCTAPDataForCTAP(chosen)});
        return out;
    }
    const ctap_datastruct* result = GetCTAPDataForCTAP(6);
    // The enumerator and the record chain advance in step, so a record is matched to its CTAP by
    // position alone: the first record goes with CTAPNo_1, the second with the CTAP after it.
    // Whichever runs out first ends the list, and a null first record gives an empty one.
    for (CCTAPEnumerationSupport ctap(CTAPNo_1); ctap.IsValid() && result != nullptr; ++ctap) {
        out.push_back({ctap.enumVal(), result});
        result = result->next;
    }
    return out;
}

}  // namespace

CCorpTaxReportNonDimensional::CCorpTaxReportNonDimensional(const G_CURRENCY* client, std::int32_t chosenCTAPCode)
    : CXBRLReport(kProductionSoftwareName, kNonDimensionalTaxonomyName, kNonDimensionalSchemaLocation),
      context_(client, chosenCTAPCode),
      chosen_(chosenCTAPCode) {
    UseNonDimensionalTaxonomy(*this);
}

// The context member is destroyed before the CXBRLReport base, so nothing run by the base
// destructor may use the context.
CCorpTaxReportNonDimensional::~CCorpTaxReportNonDimensional() = default;

// Works on the global client record, not on the context's own copy, so ClientRecord in the context
// does not receive the date from here.
void CCorpTaxReportNonDimensional::SetReportDate(const fpw_DATE_VALUE& date) { SetTaggedReportDate(&g_CTaxCurrency, date); }

void CCorpTaxReportNonDimensional::BuildSections() {
    SetReportTitle(kTaggedComputationTitle);
    AddSection(new CCorpTaxSectionCoverSheetNonDimensional());
    CXBRLSection* contents = AddSection(new CCorpTaxSectionTableOfContentsNonDimensional());
    for (const auto& [ctap, result] : CTAPsToCollect(chosen_)) {
        // Collection has to come before the sections are added, since the context gives an
        // all-null record for a CTAP never collected. A refused CTAP gets no sections, no report
        // date and no account analysis of its own.
        if (!context_.CollectCTAPData(ctap)) continue;
        // Runs for each collected CTAP that has a result, so with two CTAPs the second one's end
        // date is passed last.
        if (result != nullptr) SetReportDate(result->ctap_end);
        AddCTAPSections(ctap, contents);
        if (chosen_ != 0)
            AddSubSection(contents, new CCorpTaxSectionAccountAnalysisNonDimensional(static_cast<std::int32_t>(ctap)));
    }
    // When the whole period is reported, one account analysis with -1 in place of a CTAP follows
    // all the CTAPs' sections. It is added even if none was collected.
    if (chosen_ == 0) AddSubSection(contents, new CCorpTaxSectionAccountAnalysisNonDimensional(-1));
    context_.AddPeriodHiddenTags();
}

// Expects the CTAP to have been collected already. The summary hangs under the contents and
// becomes the parent of the rest, giving three levels: contents, summary, section.
void CCorpTaxReportNonDimensional::AddCTAPSections(CTAPNo ctap, CXBRLSection* contents) {
    CXBRLSection* summary = AddSubSection(contents, new CCorpTaxSectionSummaryNonDimensional(ctap));
    auto add = [&](CXBRLSection* section) { AddSubSection(summary, section); };
    add(new CCorpTaxSectionCorporationTaxChargeableNonDimensional(ctap));
    add(new CCorpTaxSectionDirectorLoansNonDimensional(ctap));
    add(new CCorpTaxSectionTradeProfitLossNonDimensional(ctap));
    add(new CCorpTaxSectionLeasedExpensiveCarsNonDimensional(ctap));
    add(new CCorpTaxSectionCapitalAllowancesNonDimensional(ctap));
    add(new CCorpTaxSectionBuildingAllowancesNonDimensional(ctap));
    add(new CCorpTaxSectionDirectorsRemunerationNonDimensional(ctap));
    add(new CCorpTaxSectionTradingLossesNonDimensional(ctap));
    add(new CCorpTaxSectionNotesNonDimensional(ctap));
    add(new CCorpTaxSectionProfitGainNonDimensional(ctap));
    add(new CCorpTaxSectionInvestmentIncomeNonDimensional(ctap));
    add(new CCorpTaxSectionDeficitsNonTradeLoansNonDimensional(ctap));
    add(new CCorpTaxSectionIntraGroupIncomeNonDimensional(ctap));
    add(new CCorpTaxSectionLandBuildingsIncomeNonDimensional(ctap));
    add(new CCorpTaxSectionPropertyLossesNonDimensional(ctap));
    add(new CCorpTaxSectionOverseasIncomeNonDimensional(ctap));
    add(new CCorpTaxSectionUnfrankedIncomeNonDimensional(ctap));
    add(new CCorpTaxSectionOtherIncomeNonDimensional(ctap));
    add(new CCorpTaxSectionOtherLossesNonDimensional(ctap));
    add(new CCorpTaxSectionChargeableGainsNonDimensional(ctap));
    add(new CCorpTaxSectionIntangibleFixedAssetsNonTradingGainsNonDimensional(ctap));
    add(new CCorpTaxSectionDeductionsNonDimensional(ctap));
    add(new CCorpTaxSectionDeductionsAndReliefsNonDimensional(ctap));
    add(new CCorpTaxSectionAnnualProfitsGainsNonDimensional(ctap));
    add(new CCorpTaxSectionChargesPaidNonDimensional(ctap));
    add(new CCorpTaxSectionTaxReliefsAndDeductionsNonDimensional(ctap));
    add(new CCorpTaxSectionShadowACTCalcNonDimensional(ctap));
    add(new CCorpTaxSectionAdvanceCorporationTaxNonDimensional(ctap));
    add(new CCorpTaxSectionManagementExpensesNonDimensional(ctap));
    add(new CCorpTaxSectionIntangibleFixedAssetsLossesNonDimensional(ctap));
    add(new CCorpTaxSectionNonCorporateDistributionsNonDimensional(ctap));
    // Adds four group relief sections, one for each kind from 1 to 4. The last argument is false
    // here and true in the separate group and consortium report, which places the same sections at
    // the top level.
    for (std::uint32_t kind = 1; kind <= 4; ++kind) add(new CCorpTaxSectionGroupReliefNonDimensional(ctap, kind, false));
    add(new CCorpTaxSectionWarningsNonDimensional(ctap));
    add(new CCorpTaxSectionAboveTheLineNonDimensional(ctap));
}

// ---- The capital allowances report ---------------------------------------------------------------------------

CCorpTaxCapAllowReportNonDimensional::CCorpTaxCapAllowReportNonDimensional(const G_CURRENCY* client,
                                                                           std::int32_t chosenCTAPCode)
    : CXBRLReport(kProductionSoftwareName, kNonDimensionalTaxonomyName, kNonDimensionalSchemaLocation),
      context_(client, chosenCTAPCode),
      chosen_(chosenCTAPCode) {
    UseNonDimensionalTaxonomy(*this);
}

CCorpTaxCapAllowReportNonDimensional::~CCorpTaxCapAllowReportNonDimensional() = default;

// Unlike the full computation, this leaves the client's report date untouched and ignores the
// result record in each entry.
void CCorpTaxCapAllowReportNonDimensional::BuildSections() {
    SetReportTitle("Capital Allowances");
    for (const auto& entry : CTAPsToCollect(chosen_))
        if (context_.CollectCTAPData(entry.ctap)) AddCTAP(entry.ctap);
    context_.AddPeriodHiddenTags();
}

void CCorpTaxCapAllowReportNonDimensional::AddCTAP(CTAPNo ctap) {
    AddSection(new CCorpTaxSectionCapitalAllowancesNonDimensional(ctap))->SetStartOnNewPage();
    AddSection(new CCorpTaxSectionWarningsNonDimensional(ctap))->SetStartOnNewPage();
}

// Only the title pointer is kept, so the text must outlive the report; the derived reports pass
// string literals.
CCorpTaxTopicReportNonDimensional::CCorpTaxTopicReportNonDimensional(const G_CURRENCY* client,
                                                                     std::int32_t chosenCTAPCode, const char* title)
    : CXBRLReport(kProductionSoftwareName, kNonDimensionalTaxonomyName, kNonDimensionalSchemaLocation),
      context_(client, chosenCTAPCode),
      chosen_(chosenCTAPCode),
      title_(title) {
    UseNonDimensionalTaxonomy(*this);
}

CCorpTaxTopicReportNonDimensional::~CCorpTaxTopicReportNonDimensional() = default;

void CCorpTaxTopicReportNonDimensional::BuildSections() {
    SetReportTitle(title_);
    // AddCTAPSections is pure virtual here, so it is called while building and not from the
    // constructor, where the derived override could not yet be reached. With code 0 newPage is
    // true; with a single CTAP such as code 6 it is false.
    for (const auto& entry : CTAPsToCollect(chosen_))
        if (context_.CollectCTAPData(entry.ctap)) AddCTAPSections(entry.ctap, chosen_ == 0);
    context_.AddPeriodHiddenTags();
}

// Each collected CTAP yields four top-level sections, so a period with two CTAPs gives eight, each
// started on a new page.
void CGroupAndConsortiumReportNonDimensional::AddCTAPSections(CTAPNo ctap, bool newPage) {
    for (std::uint32_t kind = 1; kind <= 4; ++kind)
        AddSection(new CCorpTaxSectionGroupReliefNonDimensional(ctap, kind, true))->SetStartOnNewPage(newPage);
}

void CLoansToParticipatorsReportNonDimensional::AddCTAPSections(CTAPNo ctap, bool newPage) {
    AddSection(new CCorpTaxSectionDirectorLoansNonDimensional(ctap))->SetStartOnNewPage(newPage);
}
