#pragma once
// The sections of the printed basic computation of one CTAP, from the non-trading income down to the memos that
// explain the carried-forward figures. Each section reads the CTAP's figures afresh from g_CurrentCTAPData and from
// the return and result records of g_ComputeCTAPCode, prints through the report writer into the report in hand and
// prints nothing at all when it has nothing to show.
//
// The caller sets, before the sections of a CTAP: g_ComputeCTAPCode (the CTAP's code), g_IsFirstCTAP (1 for the
// first CTAP of the period), g_CurrentCTAPData (a copy of the CTAP's result record), and clears the group relief
// flag (SetBasicReportFlag (false)), g_LossesCarriedBackPrinted and g_CurrentYearLossesPrinted.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "reportwriter/rp.h"
#include "sharedtypes/sharedtypes.h"

class CCTAP;

namespace basic {

// Field specs of the printed computation.
inline constexpr const char* kBlankZeroSpec = "le:16 de:0 ne:br ro:ne co:ye ju:ri ze:bl";
inline constexpr const char* kZeroSpec = "le:16 de:0 ne:br ro:ne co:ye ju:ri ze:ze";
inline constexpr const char* kNilSpec = "le:16 de:0 ne:br ro:ne co:ye ju:ri ze:ni cs:uk";
inline constexpr const char* kPenceSpec = "le:14 de:2 ne:br ro:ne co:ye ju:ri ze:ze";
inline constexpr const char* kPenceNilSpec = "le:16 de:2 ne:br ro:ne co:ye ju:ri ze:ni cs:uk";
inline constexpr const char* kDashSpec = "de:0 ne:ns ne:br ro:ne co:ye ze:da";

inline constexpr int kHeadingAttribute = 11;

// The shared column sets (see the .cpp for their columns). Each Make... creates its set afresh (the old handle is
// destroyed first) and stores the handle.
extern std::uint16_t g_MainSet;
extern std::uint16_t g_HeadingSet;
extern std::uint16_t g_FiveColumnSet;
extern std::uint16_t g_WrappedSet;
extern std::uint16_t g_SecondMainSet;
void MakeMainSet();
void MakeHeadingSet();
void MakeFiveColumnSet();
void MakeWrappedSet();
void MakeSecondMainSet();
// The charges set: the main set's columns with the amount columns marked; stored as the main set.
void MakeChargesSet();
// Every set a section of the printed computation shares, destroyed and the handles cleared (end of a run).
void DestroySets();

// Printing helpers.
// A text longer than its column is broken at blanks into lines of the column (less one blank before the next
// column), joined by "\n", so that it never runs into the next column's figure or text; a word longer than the
// column stands on a line of its own.
std::string WrapToColumn(const std::string& text, std::size_t width);
// The width of the label column of the main and wrapped sets (1000).
inline constexpr std::size_t kLabelWidth = 40;
// The width of each amount column of those sets (1001 to 1003).
inline constexpr std::size_t kAmountWidth = 12;
void SingleRule(int column);
void DoubleRule(int column);
void NewLine();
void MoneyLine(const char* label, int column, double amount, const char* spec);
void TotalLine(int column, double amount, const char* spec);
void Heading(const char* text);  // "\n%a<text>\n" in the heading set, then the main set selected

// Rounding and comparison as the computation does them.
double Round(double value);
bool Above(double value);     // above zero
bool NonZero(double value);
bool Below(double value);     // below zero

// Fills a text whose only conversions may be %d or %i with the two integers (used in order); any other "%" prints
// as it stands. The result is cut at `limit` characters.
std::string FillIntegerText(const char* text, int first, int second, std::size_t limit = 63);

// The deductions from non-trade profits and the deductions and reliefs of the return record as it stands (the
// section reads the deductions page first).
void PrintDeductions(const CT600Struct& record);
// The part of the deficit brought back from a later period (CTA 2009 s.459(1)(b)) that the loan relationship profits
// `loanRelationships` of the CTAP of `record` take: the loan relationships section prints them less it, and the
// profits line, which follows that section, holds them so. 0 without profits or a deficit brought back.
double DeficitBroughtBackTaken(const CT600Struct* record, double loanRelationships);

// The amounts the tax calculation sets against the tax, in its printed order: the tax credits of the return record
// and, last, the corporation tax already paid of the result record.
std::vector<double> TaxCalculationCredits(const CT600Struct& record, const ctap_datastruct& result);

// The lines of the tax under the non-corporate distribution rules when it is the higher.
void PrintS13Lines(double tax, double distributionTax);

// The figures of the memo of deficits on non-trading loan relationships: this period's result (T, negative for a
// deficit), group relief (GR), brought-forward deficits surrendered (BS), carried back (CB), brought back (BB),
// brought forward (BF), unavailable to carry forward (UA), relieved in the CTAP (U), brought forward against trade
// (UT) and against non-trading profits (UNT), whether deficits brought back are set against the loan relationship
// profits (F), the profits left after them (NP) and the CTAP's loan relationship result (P).
struct DeficitFigures {
    double T = 0, GR = 0, BS = 0, CB = 0, BB = 0, BF = 0, UA = 0, U = 0, UT = 0, UNT = 0, NP = 0, P = 0;
    bool F = false;
};
void PrintDeficits(const DeficitFigures& figures);
// Losses on intangible fixed assets: brought forward, brought forward and incurred together, utilised, surrendered
// and brought-forward losses surrendered.
struct IntangibleFigures {
    double IBF = 0, ITOT = 0, IU = 0, IS = 0, IBS = 0;
};
void PrintIntangibles(const IntangibleFigures& figures);

}  // namespace basic

// ---- Flags carried from one section to the next within one CTAP's print ----
extern bool g_LossesSetOffPresent;
extern bool g_ChargesPresent;
extern bool g_DeductionsPresent;
extern bool g_CurrentYearLossesPrinted;
extern bool g_LossesCarriedBackPrinted;

// ---- Non-trading income ----
void PrintNonTradingLoanRelationships(G_CURRENCY* client);
void PrintInvestmentIncome(G_CURRENCY* client);
void PrintOverseasIncome();
void PrintOtherIncome(G_CURRENCY* client);
void PrintTaxedIncome(G_CURRENCY* client);
void PrintIntraGroupIncome();
void PrintLandAndBuildingsIncome(G_CURRENCY* client);

// ---- Gains, profits, deductions, losses and charges ----
void PrintChargeableGains();
void PrintProfits();
void PrintNonTradeDeductions();
void PrintLossesSetOff();
void PrintChargesPaid(G_CURRENCY* client, std::int32_t code);
void PrintFrankedInvestmentIncome(CCTAP* ctap);
void PrintFrankedInvestmentIncomeWorkings(CCTAP* ctap);
void PrintAssociatedCompaniesText(CCTAP* ctap);
void PrintGroupReliefLines();
bool IsOnOrAfterCA2010LTDStartDate(fpw_DATE_VALUE date);

// ---- Corporation tax chargeable and the tax calculation ----
// The net amount of the tax calculation: negative when tax is repayable.
double PrintCorporationTaxChargeable(RP_INIT_t* block);

// ---- Memos ----
void PrintShadowACTMemo();
void PrintManagementExpensesMemo();
void PrintComputationNotes(std::uint32_t periodId);
// Prints a notes text of `length` bytes: each NUL-ended line on a line of its own (a lone NUL an empty line); the
// walk never passes `length`, also when the last byte is not NUL.
void PrintNotesText(const char* text, std::size_t length);
void PrintNonTradeDeficitsMemo(G_CURRENCY* client);

// ---- Tax postings to the client account ----
// The printed computation hands the tax of each CTAP to the client account through this interface; by default
// it goes to the client account module (WriteTaxPostingsToClientAccount), tests may set a writer of their own.
class TaxPostingsWriter {
public:
    virtual ~TaxPostingsWriter() = default;
    // The CTAP's tax (`code`); false when it could not be written.
    [[nodiscard]] virtual bool WriteCTAP(G_CURRENCY* client, std::int32_t code) = 0;
};
// The writer in use (never null): the one set, else one that does nothing.
TaxPostingsWriter& GetTaxPostingsWriter();
// Sets the writer (null: the one that does nothing). The caller keeps it alive while it is set.
void SetTaxPostingsWriter(TaxPostingsWriter* writer);
