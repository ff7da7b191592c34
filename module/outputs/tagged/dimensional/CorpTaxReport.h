#pragma once
// The dimensional tagged tax computation: a report of the XBRL framework holding the dimensional report context;
// it lays down a cover sheet, a table of contents and, for the chosen CTAP or every CTAP of the period, the
// computation's sections in a fixed order, followed by the account analysis.

#include <cstdint>

#include "sharedtypes/sharedtypes.h"
#include "outputs/tagged/dimensional/CorpTaxReportContext.h"
#include "xbrl/XBRL.h"

inline constexpr const char* kTaggedComputationTitle = "Corporation Tax Computation";

class CCorpTaxReport : public CXBRLReport {
public:
    // The taxonomy of the date becomes the current one; `ctapCode` 6, 7, 13, 14 or 0 for every CTAP.
    CCorpTaxReport(G_CURRENCY* client, long date, long ctapCode);
    ~CCorpTaxReport() override;

    CXBRLReportContext* GetContext() override { return &context_; }
    void BuildSections() override;
    // The 42 sections of the CTAP, each under the contents.
    void AddCTAPSections(const CCTAPEnumerationSupport& ctap, CXBRLSection* contents);
    // The client record's report date; the practice manager hears of it in report modes 2 and 3.
    void SetReportDate(const fpw_DATE_VALUE& date);

    CCorpTaxReportContext& ReportContext() { return context_; }
    std::int32_t GetChosenCTAPCode() const { return chosen_; }

private:
    G_CURRENCY* client_;
    CCorpTaxReportContext context_;
    std::int32_t chosen_;
};
