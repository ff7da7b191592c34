#pragma once
// The texts of the printed computation about the companies that share the company's profit limits: associated
// companies, or, for periods from 1 April 2015 to 31 March 2023, 51% group companies.

#include <string>

class CGroupCompanyText {
public:
    // The texts for a CTAP that starts on `ctapStart` (a day number).
    explicit CGroupCompanyText(long ctapStart);

    // The heading line (ending in a line feed).
    const std::string& GetBasicReportTitle() const { return title_; }
    // One financial year's line with two whole-number places ("%d"): the financial year and the number of
    // companies.
    const std::string& GetBasicReportFY1Info() const { return fy1_info_; }
    // The memo printed when the company has no such companies (ending in line feeds).
    const std::string& GetBasicReportMemo() const { return memo_; }
    // The same memo as one line of a table, without line feeds.
    std::string GetEnhancedMemo() const;
    // The lead of the quarterly-instalment workings' caption, followed by the financial year's number.
    const std::string& GetQIPNumberOfGroupCompaniesFYInfo() const { return qip_fy_info_; }

    // The item text of the companies brought forward ("Associated companies" or "51% group companies").
    const std::string& GetGroupCompaniesText() const { return companies_; }
    // The heading of the bring-forward report's section of those companies.
    const std::string& GetBringForwardReportGroupCompaniesHeader() const { return bring_forward_header_; }

private:
    std::string companies_;
    std::string bring_forward_header_;
    std::string title_;
    std::string fy1_info_;
    std::string memo_;
    std::string qip_fy_info_;
};
