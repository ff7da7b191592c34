/*
 * Fills sections of the dimensional tagged computation when BuildContent is called with the report
 * context. The cover sheet writes three subheadings from the company name and return period, and
 * the table of contents lists those of its subsections that have both a title and content. The
 * other sections here only pass the context through CCorpTaxReportContext::GetReportContext and
 * add nothing. What is shown comes from the context or the subsections; the bodies set no members
 * of their own.
 */
#include "tagged/dimensional/sections/CorpTaxSections.h"

#include "tagged/dimensional/CorpTaxReportContext.h"

// Neither part is checked: an empty section key gives "CTAP2." with the trailing dot.
std::string MakeCTAPNoteKey(CTAPNo ctap, const std::string& sectionKey) {
    return "CTAP" + std::to_string(static_cast<int>(ctap)) + "." + sectionKey;
}

namespace {

// "dd/mm/yyyy"; empty for no date.
std::string DateText(long day) {
    // Day 0 stands for no date and is caught before the conversion, so it does not print as a
    // calendar day.
    if (day == 0) return {};
    const civil::CivilDate d = civil::ToCivil(static_cast<std::int32_t>(day));
    // Three 32-bit ints of at most 11 characters each, two slashes and the terminator need 36
    // bytes.
    char text[40];  // room for any int the fields could hold
    // The widths are minimums that pad with zeros: 5 April 2024 becomes "05/04/2024".
    std::snprintf(text, sizeof text, "%02d/%02d/%04d", d.day, d.month, d.year);
    return text;
}

}  // namespace

void CCorpTaxSectionCoverSheet::BuildContent(CXBRLReportContext* context) {
    CCorpTaxReportContext* report = CCorpTaxReportContext::GetReportContext(context);
    CreateSubHeading(report->CompanyNameValue);
    CreateSubHeading("Corporation Tax Computation");
    // A period day of 0 leaves its place in the sentence blank, because DateText returns an empty
    // string for it.
    CreateSubHeading("for the period from " + DateText(report->GetReturnPeriodStart()) + " to " +
                     DateText(report->GetReturnPeriodEnd()));
}

void CCorpTaxSectionTableOfContents::BuildContent(CXBRLReportContext* context) {
    static_cast<void>(CCorpTaxReportContext::GetReportContext(context));
    // The heading and table are created at the first section that qualifies, so a report with
    // nothing to list gets no bare "Contents" heading.
    CXBRLTable* table = nullptr;
    for (const CXBRLSection* s : GetSubSections()) {
        if (s->GetSectionTitle().empty() || !s->HasContent()) continue;
        if (table == nullptr) {
            CreateSubHeading("Contents");
            table = CreateTable();
            table->CreateColumn(60, 2);
            table->SetBlankLineBeforeTable();
        }
        table->CreateRow()->AddValue(0, s->GetSectionTitle());
    }
}

// The account analysis and the per-CTAP sections below have no content in this version: each checks its context
// and builds nothing.
void CCorpTaxSectionAccountAnalysis::BuildContent(CXBRLReportContext* context) {
    static_cast<void>(CCorpTaxReportContext::GetReportContext(context));
}

// A section that gets real content needs its own BuildContent and must leave the list below, or
// the function would be defined twice.
#define CTAX_TAGGED_SECTION_WITHOUT_CONTENT(Name) \
    void Name::BuildContent(CXBRLReportContext* context) { static_cast<void>(CCorpTaxReportContext::GetReportContext(context)); }

// CCorpTaxSectionGroupRelief at the end of the list is declared by hand in the header, not by
// macro, but takes the same body.
CTAX_TAGGED_SECTION_WITHOUT_CONTENT(CCorpTaxSectionSummary)
CTAX_TAGGED_SECTION_WITHOUT_CONTENT(CCorpTaxSectionCorporationTaxChargeable)
CTAX_TAGGED_SECTION_WITHOUT_CONTENT(CCorpTaxSectionDirectorLoans)
CTAX_TAGGED_SECTION_WITHOUT_CONTENT(CCorpTaxSectionTradeProfitLoss)
CTAX_TAGGED_SECTION_WITHOUT_CONTENT(CCorpTaxSectionLeasedExpensiveCars)
CTAX_TAGGED_SECTION_WITHOUT_CONTENT(CCorpTaxSectionCapitalAllowances)
CTAX_TAGGED_SECTION_WITHOUT_CONTENT(CCorpTaxSectionBuildingAllowances)
CTAX_TAGGED_SECTION_WITHOUT_CONTENT(CCorpTaxSectionStructuresAndBuildingsAllowance)
CTAX_TAGGED_SECTION_WITHOUT_CONTENT(CCorpTaxSectionDirectorsRemuneration)
CTAX_TAGGED_SECTION_WITHOUT_CONTENT(CCorpTaxSectionTradingLosses)
CTAX_TAGGED_SECTION_WITHOUT_CONTENT(CCorpTaxSectionNotes)
CTAX_TAGGED_SECTION_WITHOUT_CONTENT(CCorpTaxSectionProfitGain)
CTAX_TAGGED_SECTION_WITHOUT_CONTENT(CCorpTaxSectionInvestmentIncome)
CTAX_TAGGED_SECTION_WITHOUT_CONTENT(CCorpTaxSectionDeficitsNonTradeLoans)
CTAX_TAGGED_SECTION_WITHOUT_CONTENT(CCorpTaxSectionIntraGroupIncome)
CTAX_TAGGED_SECTION_WITHOUT_CONTENT(CCorpTaxSectionLandBuildingsIncome)
CTAX_TAGGED_SECTION_WITHOUT_CONTENT(CCorpTaxSectionPropertyLosses)
CTAX_TAGGED_SECTION_WITHOUT_CONTENT(CCorpTaxSectionOverseasIncome)
CTAX_TAGGED_SECTION_WITHOUT_CONTENT(CCorpTaxSectionUnfrankedIncome)
CTAX_TAGGED_SECTION_WITHOUT_CONTENT(CCorpTaxSectionOtherIncome)
CTAX_TAGGED_SECTION_WITHOUT_CONTENT(CCorpTaxSectionOtherLosses)
CTAX_TAGGED_SECTION_WITHOUT_CONTENT(CCorpTaxSectionChargeableGains)
CTAX_TAGGED_SECTION_WITHOUT_CONTENT(CCorpTaxSectionIntangibleFixedAssetsNonTradingGains)
CTAX_TAGGED_SECTION_WITHOUT_CONTENT(CCorpTaxSectionDeductionsTradeProfits)
CTAX_TAGGED_SECTION_WITHOUT_CONTENT(CCorpTaxSectionDeductionsNonTradeProfits)
CTAX_TAGGED_SECTION_WITHOUT_CONTENT(CCorpTaxSectionDeductionsAndReliefs)
CTAX_TAGGED_SECTION_WITHOUT_CONTENT(CCorpTaxSectionAnnualProfitsGains)
CTAX_TAGGED_SECTION_WITHOUT_CONTENT(CCorpTaxSectionChargesPaid)
CTAX_TAGGED_SECTION_WITHOUT_CONTENT(CCorpTaxSectionTaxReliefsAndDeductions)
CTAX_TAGGED_SECTION_WITHOUT_CONTENT(CCorpTaxSectionShadowACTCalc)
CTAX_TAGGED_SECTION_WITHOUT_CONTENT(CCorpTaxSectionManagementExpenses)
CTAX_TAGGED_SECTION_WITHOUT_CONTENT(CCorpTaxSectionIntangibleFixedAssetsLosses)
CTAX_TAGGED_SECTION_WITHOUT_CONTENT(CCorpTaxSectionNonCorporateDistributions)
CTAX_TAGGED_SECTION_WITHOUT_CONTENT(CCorpTaxSectionControlledForeignCompanies)
CTAX_TAGGED_SECTION_WITHOUT_CONTENT(CCorpTaxSectionLossesDeductionAllowance)
CTAX_TAGGED_SECTION_WITHOUT_CONTENT(CCorpTaxSectionWarnings)
CTAX_TAGGED_SECTION_WITHOUT_CONTENT(CCorpTaxSectionGroupRelief)

#undef CTAX_TAGGED_SECTION_WITHOUT_CONTENT
