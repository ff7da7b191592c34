#pragma once
// The smaller tagged reports on the dimensional report context, each showing one topic of the computation for the
// chosen CTAP or for every CTAP of the period: capital allowances, group and consortium relief, loans to
// participators and the structures and buildings allowance. They have no cover sheet, contents or account
// analysis, write no hidden facts and never begin a CTAP.

#include <cstdint>

#include "sharedtypes/sharedtypes.h"
#include "outputs/tagged/dimensional/CorpTaxReportContext.h"
#include "xbrl/XBRL.h"

// The common part: the report context of the report type and the chosen CTAP code (0 for every CTAP).
class CCorpTaxSharedContextReport : public CXBRLReport {
public:
    CXBRLReportContext* GetContext() override { return &context_; }
    void BuildSections() override;
    CCorpTaxReportContext& ReportContext() { return context_; }
    std::int32_t GetChosenCTAPCode() const { return chosen_; }

protected:
    CCorpTaxSharedContextReport(G_CURRENCY* client, long date, long ctapCode, int reportType, const char* title,
                                bool newPageForChosenCTAP);
    // Adds the CTAP's sections at the top level, each starting a new page when asked.
    virtual void AddCTAPSections(const CCTAPEnumerationSupport& ctap, bool newPage) = 0;
    void AddTopSection(CXBRLSection* section, bool newPage);

private:
    CCorpTaxReportContext context_;
    std::int32_t chosen_;
    const char* title_;
    bool new_page_for_chosen_;
};

// "Capital Allowances": the capital allowances and warnings sections, each on a new page.
class CCorpTaxCapAllowReport : public CCorpTaxSharedContextReport {
public:
    CCorpTaxCapAllowReport(G_CURRENCY* client, long date, long ctapCode);

protected:
    void AddCTAPSections(const CCTAPEnumerationSupport& ctap, bool newPage) override;
};

// "Group and Consortium": the four group relief sections of each CTAP, whatever the option suppressing group
// relief in the computation.
class CGroupAndConsortiumReport : public CCorpTaxSharedContextReport {
public:
    CGroupAndConsortiumReport(G_CURRENCY* client, long date, long ctapCode);

protected:
    void AddCTAPSections(const CCTAPEnumerationSupport& ctap, bool newPage) override;
};

// "Loans to Participators".
class CLoansToParticipatorsReport : public CCorpTaxSharedContextReport {
public:
    CLoansToParticipatorsReport(G_CURRENCY* client, long date, long ctapCode);

protected:
    void AddCTAPSections(const CCTAPEnumerationSupport& ctap, bool newPage) override;
};

// "Structures and Buildings Allowance computation".
class CStructuresAndBuildingsAllowancesReport : public CCorpTaxSharedContextReport {
public:
    CStructuresAndBuildingsAllowancesReport(G_CURRENCY* client, long date, long ctapCode);

protected:
    void AddCTAPSections(const CCTAPEnumerationSupport& ctap, bool newPage) override;
};
