/*
 * Lays out the tagged computation, either for one chosen CTAP or for each CTAP of the period in
 * turn. For each CTAP the context first collects the data, then begins the CTAP, which tags its
 * hidden facts, and only then are its sections added under the table of contents. When the CTAPs
 * are done, the context tags the end of the period of account and the account analysis closes the
 * report. The current taxonomy is set in the constructor, before anything is tagged.
 */
#include "outputs/tagged/dimensional/CorpTaxReport.h"

#include "records/client/CTAPAccessors.h"
#include "outputs/tagged/TaggedReportDate.h"
#include "outputs/tagged/dimensional/TaxonomyRegistry.h"
#include "outputs/tagged/dimensional/sections/CorpTaxSections.h"

// The base class needs the taxonomy's name and schema before the body runs, so both are worked out
// from the date and not from the current taxonomy, which is set only in the body.
CCorpTaxReport::CCorpTaxReport(G_CURRENCY* client, long date, long ctapCode)
    : CXBRLReport(kProductionSoftwareName, CCorpTaxReportContext::GetTaxonomyName(date),
                  CCorpTaxReportContext::GetSchemaLocation(date)),
      client_(client),
      context_(client, CCorpTaxReportContext::kReportComputation, ctapCode),
      chosen_(static_cast<std::int32_t>(ctapCode)) {
    // Comes before the namespace lookup, which reads the current taxonomy id. The id stays in
    // force until the context is destroyed.
    CCorpTaxReportContext::SetTaxonomyForDate(date);
    const std::string uri = GetTaxonomyNamespace(CCorpTaxReportContext::GetTaxonomyId());
    if (!uri.empty()) AddNamespace(GetElementPrefix(), uri);
}

CCorpTaxReport::~CCorpTaxReport() = default;

void CCorpTaxReport::SetReportDate(const fpw_DATE_VALUE& date) { SetTaggedReportDate(client_, date); }

// A chosen code of 0 takes the loop over the period's CTAPs; any other code takes the short
// branch, which returns before the loop.
void CCorpTaxReport::BuildSections() {
    SetReportTitle(kTaggedComputationTitle);
    AddSection(new CCorpTaxSectionCoverSheet());
    CXBRLSection* contents = AddSection(new CCorpTaxSectionTableOfContents());
    if (chosen_ != 0) {
        const ctap_datastruct* result = GetCTAPDataForCTAP(chosen_);
        const CCTAPEnumerationSupport ctap(CCTAPEnumerationSupport::Dvar1350ValueToCTAPEnum(chosen_, false));
        // A CTAP that is not reportable ends the build here, with just the cover sheet and the
        // contents laid down and no hidden facts tagged.
        if (!context_.CollectCTAPData(ctap)) return;
        if (result != nullptr) SetReportDate(result->ctap_end);
        context_.BeginCTAP(ctap.enumVal());
        AddCTAPSections(ctap, contents);
        context_.EndCTAPs();
        AddSubSection(contents, new CCorpTaxSectionAccountAnalysis(static_cast<int>(ctap.enumVal())));
        return;
    }
    // The results form a linked list that is walked in step with the CTAP numbers. It moves on
    // even when a CTAP is not collected: if CTAP 1 is skipped, CTAP 2 still gets the second
    // result's end date. The loop stops when either the numbers or the results run out.
    const ctap_datastruct* result = GetCTAPDataForCTAP(6);
    for (CCTAPEnumerationSupport ctap(CTAPNo_1); ctap.enumVal() != CTAPNo_End && result != nullptr; ++ctap) {
        if (context_.CollectCTAPData(ctap)) {
            context_.BeginCTAP(ctap.enumVal());
            SetReportDate(result->ctap_end);
            AddCTAPSections(ctap, contents);
        }
        result = result->next;
    }
    // Follows the last BeginCTAP, because the end date comes from the last CTAP begun.
    context_.EndCTAPs();
    AddSubSection(contents, new CCorpTaxSectionAccountAnalysis(-1));
}

// The order of these calls is the order of the sections in the report. Sections are given the CTAP
// and not its data, so the CTAP has to be collected before this is called.
void CCorpTaxReport::AddCTAPSections(const CCTAPEnumerationSupport& ctap, CXBRLSection* contents) {
    AddSubSection(contents, new CCorpTaxSectionSummary(ctap));
    AddSubSection(contents, new CCorpTaxSectionCorporationTaxChargeable(ctap));
    AddSubSection(contents, new CCorpTaxSectionDirectorLoans(ctap));
    AddSubSection(contents, new CCorpTaxSectionTradeProfitLoss(ctap));
    AddSubSection(contents, new CCorpTaxSectionLeasedExpensiveCars(ctap));
    AddSubSection(contents, new CCorpTaxSectionCapitalAllowances(ctap));
    AddSubSection(contents, new CCorpTaxSectionBuildingAllowances(ctap));
    AddSubSection(contents, new CCorpTaxSectionStructuresAndBuildingsAllowance(ctap));
    AddSubSection(contents, new CCorpTaxSectionDirectorsRemuneration(ctap));
    AddSubSection(contents, new CCorpTaxSectionTradingLosses(ctap));
    AddSubSection(contents, new CCorpTaxSectionNotes(ctap));
    AddSubSection(contents, new CCorpTaxSectionProfitGain(ctap));
    AddSubSection(contents, new CCorpTaxSectionInvestmentIncome(ctap));
    AddSubSection(contents, new CCorpTaxSectionDeficitsNonTradeLoans(ctap));
    AddSubSection(contents, new CCorpTaxSectionIntraGroupIncome(ctap));
    AddSubSection(contents, new CCorpTaxSectionLandBuildingsIncome(ctap));
    AddSubSection(contents, new CCorpTaxSectionPropertyLosses(ctap));
    AddSubSection(contents, new CCorpTaxSectionOverseasIncome(ctap));
    AddSubSection(contents, new CCorpTaxSectionUnfrankedIncome(ctap));
    AddSubSection(contents, new CCorpTaxSectionOtherIncome(ctap));
    AddSubSection(contents, new CCorpTaxSectionOtherLosses(ctap));
    AddSubSection(contents, new CCorpTaxSectionChargeableGains(ctap));
    AddSubSection(contents, new CCorpTaxSectionIntangibleFixedAssetsNonTradingGains(ctap));
    AddSubSection(contents, new CCorpTaxSectionDeductionsTradeProfits(ctap));
    AddSubSection(contents, new CCorpTaxSectionDeductionsNonTradeProfits(ctap));
    AddSubSection(contents, new CCorpTaxSectionDeductionsAndReliefs(ctap));
    AddSubSection(contents, new CCorpTaxSectionAnnualProfitsGains(ctap));
    AddSubSection(contents, new CCorpTaxSectionChargesPaid(ctap));
    AddSubSection(contents, new CCorpTaxSectionTaxReliefsAndDeductions(ctap));
    AddSubSection(contents, new CCorpTaxSectionShadowACTCalc(ctap));
    AddSubSection(contents, new CCorpTaxSectionAdvanceCorporationTax(ctap));
    AddSubSection(contents, new CCorpTaxSectionManagementExpenses(ctap));
    AddSubSection(contents, new CCorpTaxSectionIntangibleFixedAssetsLosses(ctap));
    AddSubSection(contents, new CCorpTaxSectionNonCorporateDistributions(ctap));
    AddSubSection(contents, new CCorpTaxSectionControlledForeignCompanies(ctap));
    // The kinds are the keys 1 to 4 under which CollectCTAPData stores the group relief records.
    for (int kind = 1; kind <= 4; ++kind) AddSubSection(contents, new CCorpTaxSectionGroupRelief(ctap, kind, false));
    AddSubSection(contents, new CCorpTaxSectionLossesDeductionAllowance(ctap));
    AddSubSection(contents, new CCorpTaxSectionWarnings(ctap));
    AddSubSection(contents, new CCorpTaxSectionAboveTheLine(ctap));
}
