#pragma once
// The printed basic computation's section printers, as one object the run calls CTAP by CTAP, and the small line
// printers and tests that the sections share.
//
// The object holds no state: its constructor sets the report-wide basic-report flag that the profits, losses set
// off and charges paid printers read. The sections built so far print through the functions of
// computation_report/basic; the trade computation (TradeComputation.cpp), the leased expensive cars schedule
// (LeasedCarsSchedule.cpp) and the account analysis (AccountAnalysis.cpp) by their own files.

#include <cstdint>
#include <list>
#include <string>

#include "reportwriter/rp.h"
#include "sharedtypes/sharedtypes.h"

class AccountsExpenseTotalsSource;
class CCTAP;
class CNCDAccountPeriod;
class CNCDCTAPData;

// One row of the account analysis table.
struct AccountAnalysisRow {
    std::string description;
    double amount = 0.0;
    double disallowed = 0.0;
};

// The business premises renovation allowance figures of the CTAP being printed, filled by PrintBPRALines and read
// by the trade computation: the buildings-allowance module's totals record, its renovation record and the last
// answer of PrintBPRALines (0 the result record's own figures, 1 the module's, 2 the structures and buildings
// allowance).
inline constexpr int kBPRATotalsCount = 30;
inline constexpr int kBPRAImprovementsCount = 10;
extern double BPRATotals[kBPRATotalsCount];
extern double BPRAImprovements[kBPRAImprovementsCount];
extern int BPRAState;

class BasicCorporationTaxReport {
public:
    explicit BasicCorporationTaxReport(bool basicReport);

    // ---- Section printers, in the run's order ----
    void PrintTradeComputation(G_CURRENCY* client, AccountsExpenseTotalsSource* expenses);
    void PrintNonTradingLoanRelationships(G_CURRENCY* client);
    void PrintInvestmentIncome(G_CURRENCY* client);
    void PrintOverseasIncome();
    void PrintOtherIncome(G_CURRENCY* client);
    void PrintTaxedIncome(G_CURRENCY* client);
    void PrintIntraGroupIncome();
    void PrintLandAndBuildingsIncome(G_CURRENCY* client);
    void PrintChargeableGains();
    void PrintProfits();
    void PrintNonTradeDeductions();
    void PrintLossesSetOff();
    void PrintChargesPaid(G_CURRENCY* client, std::int32_t code);
    void PrintFrankedInvestmentIncome(CCTAP* ctap);
    double PrintCorporationTaxChargeable(RP_INIT_t* block);
    void PrintShadowACTMemo();
    void PrintManagementExpensesMemo();
    void PrintComputationNotes(std::uint32_t periodId);
    void PrintNonTradeDeficitsMemo(G_CURRENCY* client);
    void PrintLeasedExpensiveCarsSchedule(G_CURRENCY* client);
    void PrintAccountAnalysis(G_CURRENCY* client, AccountsExpenseTotalsSource* expenses);

    // ---- Line printers and tests ----
    // The number of lines the trade computation's deductions block prints for the CTAP with these two amounts
    // (profit on disposals, remuneration now paid), counted by the block's own tests without printing anything.
    // Normalises the active CTAP code and brings the return record's capital allowances up to date first, as the
    // block does.
    static int PrintCapitalAllowancesLines(G_CURRENCY* client, ctap_datastruct* result, double profitOnDisposal,
                                           double secondAmount);
    // Fills BPRATotals and BPRAImprovements (zeroed first) and answers where the CTAP's buildings allowances come
    // from: 2 for a CTAP ending on or after the end of buildings allowances (nothing asked of the module), 0 when the
    // result record holds its own figures, else 1 with the buildings-allowance module's figures. Prints nothing.
    static int PrintBPRALines(G_CURRENCY* client, ctap_datastruct* result);
    // One adjustment line in the five-column set: the label, the text and the amount rounded to pounds in the
    // column; the label is emptied (a group label heads only its first line) and the four-column set made current.
    // A zero amount prints nothing, keeps the label and answers 0; otherwise the rounded amount.
    static double PrintAdjustmentLine(char* label, const char* text, int column, double amount);
    // The closing lines of the trading-loss memo: a trade that ceased on the CTAP's end date makes the whole amount
    // unavailable; a trade that ceased before the CTAP prints "Losses remaining" in place of "Losses carried
    // forward".
    static void PrintLossesCarriedForward(CCTAP* ctap, double carriedForward, double unavailable,
                                          std::uint16_t column);
    // The account analysis table in the four-column set: heading, one line per row, totals carried over a page
    // break ("Amount c/f", "Amount b/f") and the totals with their rules. The two words are passed to the heading,
    // which ignores them.
    static void PrintAccountAnalysisHeading(int first, int second, const char* title);
    static void PrintAccountAnalysisTable(int first, int second, const std::string& title,
                                          const std::list<AccountAnalysisRow>& rows);
    // Whole pounds with digit groups ("171,831"; brackets never).
    static void FormatPoundsText(std::string& out, double amount);
    // The pounds, " @ ", the rate in plain decimal ("19", "22.5") and "%".
    static const std::string& FormatRateText(std::string& out, double amount, double rate);
    static void PrintRateLine(int column, const std::string& text, double amount);
    // Whether the tax calculation has reliefs set off, other tax payable, income tax deducted or credits; each a
    // figure above zero of the return record or of the CTAP's result record (g_CurrentCTAPData).
    static bool HasTaxOffsetFigures(const CT600Struct* record);
    static bool HasOtherTaxPayableFigures(const CT600Struct* record);
    static bool HasIncomeTaxFigures(const CT600Struct* record);
    static bool HasTaxCreditFigures(const CT600Struct* record);
    static bool HasTaxCalculationAdjustments(const CT600Struct* record);
    // The non-corporate distributions of the client record's period and of the active CTAP; null when none.
    static void SetupNCDInformation(CNCDAccountPeriod** period, CNCDCTAPData** ctapData);
};

// The currency conversion note under the account analysis, in a one-column set that stays selected.
void PrintAccountAnalysisConversionNote();
