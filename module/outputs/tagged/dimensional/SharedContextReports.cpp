/*
 * Builds the small tagged reports, which differ in the sections they add for one CTAP. The base
 * constructor fixes the taxonomy and namespace from the date, and BuildSections later chooses the
 * CTAPs. For each one it loads the shared context first and calls the derived AddCTAPSections when
 * that load succeeds, so a CTAP without data leaves no sections behind.
 */
#include "outputs/tagged/dimensional/SharedContextReports.h"

#include "records/client/CTAPAccessors.h"
#include "outputs/tagged/TaggedReportConstants.h"
#include "outputs/tagged/dimensional/TaxonomyRegistry.h"
#include "outputs/tagged/dimensional/sections/CorpTaxSections.h"

// The name and schema location come from class-level functions of the date, because the
// CXBRLReport base is initialised before context_ exists.
CCorpTaxSharedContextReport::CCorpTaxSharedContextReport(G_CURRENCY* client, long date, long ctapCode, int reportType,
                                                         const char* title, bool newPageForChosenCTAP)
    : CXBRLReport(kProductionSoftwareName, CCorpTaxReportContext::GetTaxonomyName(date),
                  CCorpTaxReportContext::GetSchemaLocation(date)),
      context_(client, reportType, ctapCode),
      chosen_(static_cast<std::int32_t>(ctapCode)),
      title_(title),
      new_page_for_chosen_(newPageForChosenCTAP) {
    // The date's taxonomy is set first, since the namespace below is looked up from the id read
    // back from the context class.
    CCorpTaxReportContext::SetTaxonomyForDate(date);
    const std::string uri = GetTaxonomyNamespace(CCorpTaxReportContext::GetTaxonomyId());
    // The namespace is empty for a taxonomy without a schema location, such as id 4, and then no
    // prefix is declared.
    if (!uri.empty()) AddNamespace(GetElementPrefix(), uri);
}

void CCorpTaxSharedContextReport::AddTopSection(CXBRLSection* section, bool newPage) {
    section->SetStartOnNewPage(newPage);
    AddSection(section);
}

void CCorpTaxSharedContextReport::BuildSections() {
    SetReportTitle(title_);
    if (chosen_ != 0) {
        const CCTAPEnumerationSupport ctap(CCTAPEnumerationSupport::Dvar1350ValueToCTAPEnum(chosen_, false));
        if (context_.CollectCTAPData(ctap)) AddCTAPSections(ctap, new_page_for_chosen_);
        return;
    }
    // The CTAPs of the period, as far as the chain of result records goes.
    const ctap_datastruct* result = GetCTAPDataForCTAP(6);
    // The result records serve as a count: the chain moves on one step with each CTAP, even when
    // that CTAP's data could not be collected. With two records, the first two CTAPs are tried and
    // the loop stops.
    for (CCTAPEnumerationSupport ctap(CTAPNo_1); ctap.enumVal() != CTAPNo_End && result != nullptr; ++ctap) {
        // Each CTAP starts a new page here, so new_page_for_chosen_ matters to a single chosen
        // CTAP alone.
        if (context_.CollectCTAPData(ctap)) AddCTAPSections(ctap, true);
        result = result->next;
    }
}

CCorpTaxCapAllowReport::CCorpTaxCapAllowReport(G_CURRENCY* client, long date, long ctapCode)
    : CCorpTaxSharedContextReport(client, date, ctapCode, CCorpTaxReportContext::kReportCapitalAllowances,
                                  "Capital Allowances", true) {}

void CCorpTaxCapAllowReport::AddCTAPSections(const CCTAPEnumerationSupport& ctap, bool newPage) {
    AddTopSection(new CCorpTaxSectionCapitalAllowances(ctap), newPage);
    AddTopSection(new CCorpTaxSectionWarnings(ctap), newPage);
}

CGroupAndConsortiumReport::CGroupAndConsortiumReport(G_CURRENCY* client, long date, long ctapCode)
    : CCorpTaxSharedContextReport(client, date, ctapCode, CCorpTaxReportContext::kReportGroupAndConsortium,
                                  "Group and Consortium", false) {}

void CGroupAndConsortiumReport::AddCTAPSections(const CCTAPEnumerationSupport& ctap, bool newPage) {
    // The page flag goes to each of the four sections, so a run over every CTAP gives each kind
    // its own page, while a single chosen CTAP runs them on without forced breaks.
    for (int kind = 1; kind <= 4; ++kind) AddTopSection(new CCorpTaxSectionGroupRelief(ctap, kind, true), newPage);
}

CLoansToParticipatorsReport::CLoansToParticipatorsReport(G_CURRENCY* client, long date, long ctapCode)
    : CCorpTaxSharedContextReport(client, date, ctapCode, CCorpTaxReportContext::kReportLoansToParticipators,
                                  "Loans to Participators", false) {}

void CLoansToParticipatorsReport::AddCTAPSections(const CCTAPEnumerationSupport& ctap, bool newPage) {
    AddTopSection(new CCorpTaxSectionDirectorLoans(ctap), newPage);
}

CStructuresAndBuildingsAllowancesReport::CStructuresAndBuildingsAllowancesReport(G_CURRENCY* client, long date,
                                                                                 long ctapCode)
    : CCorpTaxSharedContextReport(client, date, ctapCode, CCorpTaxReportContext::kReportStructuresAndBuildings,
                                  "Structures and Buildings Allowance computation", false) {}

void CStructuresAndBuildingsAllowancesReport::AddCTAPSections(const CCTAPEnumerationSupport& ctap, bool newPage) {
    AddTopSection(new CCorpTaxSectionStructuresAndBuildingsAllowance(ctap), newPage);
}
