#pragma once
// The non-dimensional tagged tax computation, for CTAPs that start before the dimensional taxonomies apply: a report
// of the XBRL framework against the taxonomy "ct-2013-07-21" (prefix "gtctcomp", no dimensions) holding a cover
// sheet, a table of contents, the sections of the chosen CTAP or of every CTAP of the period, and the account
// analysis, then the hidden facts of the return period.

#include <cstdint>

#include "sharedtypes/sharedtypes.h"
#include "outputs/tagged/non_dimensional/CorpTaxReportContextNonDimensional.h"
#include "taxdata/CTAPEnumerationSupport.h"
#include "xbrl/XBRL.h"

// The element prefix and namespace of the non-dimensional computation.
inline constexpr const char* kNonDimensionalElementPrefix = "gtctcomp";
inline constexpr const char* kNonDimensionalNamespace = "http://www.govtalk.gov.uk/taxation/CT/Comp";

class CCorpTaxReportNonDimensional : public CXBRLReport {
public:
    // `chosenCTAPCode` 6, 7, 13 or 14 for one CTAP, 0 for every CTAP of the period.
    CCorpTaxReportNonDimensional(const G_CURRENCY* client, std::int32_t chosenCTAPCode);
    ~CCorpTaxReportNonDimensional() override;

    CXBRLReportContext* GetContext() override { return &context_; }
    void BuildSections() override;

    // Keeps the date as the client record's report date and tells the practice manager of it in report status
    // 3 (event 1002) and 2 (event 1001).
    static void SetReportDate(const fpw_DATE_VALUE& date);
    // The CTAP's sections: the summary under `contents`, every other section under the summary.
    void AddCTAPSections(CTAPNo ctap, CXBRLSection* contents);

    CCorpTaxReportContextNonDimensional& ReportContext() { return context_; }
    std::int32_t GetChosenCTAPCode() const { return chosen_; }

private:
    CCorpTaxReportContextNonDimensional context_;
    std::int32_t chosen_;
};

// The capital allowances report of this family: for the chosen CTAP, or every CTAP the context collects, the
// capital allowances section and the warnings section, each a top-level section started on a new page, then the
// hidden facts of the return period.
class CCorpTaxCapAllowReportNonDimensional : public CXBRLReport {
public:
    // `chosenCTAPCode` 6, 7, 13 or 14 for one CTAP, 0 for every CTAP of the period.
    CCorpTaxCapAllowReportNonDimensional(const G_CURRENCY* client, std::int32_t chosenCTAPCode);
    ~CCorpTaxCapAllowReportNonDimensional() override;

    CXBRLReportContext* GetContext() override { return &context_; }
    void BuildSections() override;

    CCorpTaxReportContextNonDimensional& ReportContext() { return context_; }

private:
    void AddCTAP(CTAPNo ctap);

    CCorpTaxReportContextNonDimensional context_;
    std::int32_t chosen_;
};

// The group and consortium and the loans to participators reports of this family: for the chosen CTAP, or every
// CTAP the context collects, the topic's sections at the top level (each on a new page when every CTAP is
// reported), then the hidden facts of the return period.
class CCorpTaxTopicReportNonDimensional : public CXBRLReport {
public:
    ~CCorpTaxTopicReportNonDimensional() override;
    CXBRLReportContext* GetContext() override { return &context_; }
    void BuildSections() override;
    CCorpTaxReportContextNonDimensional& ReportContext() { return context_; }

protected:
    CCorpTaxTopicReportNonDimensional(const G_CURRENCY* client, std::int32_t chosenCTAPCode, const char* title);
    virtual void AddCTAPSections(CTAPNo ctap, bool newPage) = 0;

private:
    CCorpTaxReportContextNonDimensional context_;
    std::int32_t chosen_;
    const char* title_;
};

class CGroupAndConsortiumReportNonDimensional : public CCorpTaxTopicReportNonDimensional {
public:
    CGroupAndConsortiumReportNonDimensional(const G_CURRENCY* client, std::int32_t chosenCTAPCode)
        : CCorpTaxTopicReportNonDimensional(client, chosenCTAPCode, "Group and Consortium") {}

protected:
    void AddCTAPSections(CTAPNo ctap, bool newPage) override;
};

class CLoansToParticipatorsReportNonDimensional : public CCorpTaxTopicReportNonDimensional {
public:
    CLoansToParticipatorsReportNonDimensional(const G_CURRENCY* client, std::int32_t chosenCTAPCode)
        : CCorpTaxTopicReportNonDimensional(client, chosenCTAPCode, "Loans to Participators") {}

protected:
    void AddCTAPSections(CTAPNo ctap, bool newPage) override;
};
