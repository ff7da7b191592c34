#pragma once
// The printed "Quarterly Instalment Payments Workings" of a CTAP: the profits of the current and the comparative
// period, the corporation tax of each financial year with marginal relief and its worked formula, the tax payable
// and the quarterly instalments with their due dates; then, on a page of its own, the same for ring fence profits
// when there are any. Another module of the suite calls it with the figures record it filled.

#include <cstdint>

#include "computation/ClientAccountFigures.h"
#include "sharedtypes/recordkeys.h"

class QuarterlyInstalmentWorkings;

class CQuarterlyPaymentsReport {
public:
    // Prints the report for the CTAP: true when it was written to the output chosen; false when the person declined
    // the output (nothing is printed) or an output could not be written (reported by the report writer).
    [[nodiscard]] static bool PrintQuarterlyPaymentsReport(const PMCO_INT_REF& client, long periodId, int ctapCode,
                                                           const ClientAccountFigures& figures);

    CQuarterlyPaymentsReport(PMCO_INT_REF client, long periodId, int ctapCode, const ClientAccountFigures& figures);
    ~CQuarterlyPaymentsReport() = default;
    CQuarterlyPaymentsReport(const CQuarterlyPaymentsReport&) = delete;
    CQuarterlyPaymentsReport& operator=(const CQuarterlyPaymentsReport&) = delete;

    bool Written() const { return written_; }

private:
    void Print();
    void PrintMainSection();
    void PrintRingFenceSection();
    void PrintFrankedInvestmentIncome(bool ringFence);
    void PrintAssociatedCompanies();
    void PrintYearsTax(bool ringFence);
    void PrintInstalments(bool ringFence);
    void PrintColumnHeadings();
    // The company's size for the CTAP, the thresholds and how they were worked, the reason and, with no
    // instalments, the one due date.
    void PrintFinding();

    PMCO_INT_REF client_;
    [[maybe_unused]] std::int32_t period_id_;  // the period the figures are of: the report names it by its dates
    std::int32_t ctap_code_;
    std::int32_t period_start_ = 0;
    std::int32_t period_end_ = 0;
    const QuarterlyInstalmentWorkings* workings_ = nullptr;
    bool written_ = false;
};

// The column sets of the report, registered on every print.
extern std::uint16_t g_QipSetHeadings;
extern std::uint16_t g_QipSetBody;
extern std::uint16_t g_QipSetYearTax;
extern std::uint16_t g_QipSetFrankedInvestmentIncome;
extern std::uint16_t g_QipSetInstalmentHeading;
extern std::uint16_t g_QipSetInstalmentLines;
extern std::uint16_t g_QipSetFinding;
