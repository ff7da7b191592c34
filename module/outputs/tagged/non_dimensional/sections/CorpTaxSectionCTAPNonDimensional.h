#pragma once
// The base of every per-CTAP section of the non-dimensional tagged computation, with the steps its sections share:
// the report context and the CTAP's record, the note (number, sub-heading and title) under the CTAP's note key, the
// table's usual columns and the cells of a row. Also the section keys and the print layouts of the family.

#include <string>

#include "outputs/tagged/TaggedReportConstants.h"
#include "taxdata/CTAPEnumerationSupport.h"
#include "xbrl/XBRL.h"

class CCorpTaxReportContextNonDimensional;
struct CTAPReportDataNonDimensional;

// The print layouts of the family's value cells: the shared layouts of both families under this family's names.
inline const CXBRLUsingString& Layout16D0Blank = WholeAmountLayout;
inline const CXBRLUsingString& Layout16D2Blank = PenceAmountLayout;
inline const CXBRLUsingString& Layout16D0Zero = WholeAmountZeroLayout;
inline const CXBRLUsingString& Layout16D0NilUK = WholeCurrencyLayout;
inline const CXBRLUsingString& Layout12D2Nil = NarrowPenceNilLayout;
inline const CXBRLUsingString& Layout14D2Zero = NarrowPenceZeroLayout;
inline const CXBRLUsingString& Layout16D2NilUK = PenceCurrencyLayout;
inline const CXBRLUsingString& LayoutD2NoNeg = InlineRateLayout;
inline const CXBRLUsingString& LayoutD0Dash = InlineWholeDashLayout;

// The section keys: each section's note is registered under "CTAP<n>." + its key; other sections refer to it by
// the same key.
namespace SectionKey {
inline constexpr const char* AboveTheLine = "AboveTheLine";
inline constexpr const char* AccountAnalysis = "AccountAnalysis";
inline constexpr const char* AdvanceCorporationTax = "AdvanceCorporationTax";
inline constexpr const char* AnnualProfitsGains = "AnnualProfitsGains";
inline constexpr const char* BuildingAllowances = "BuildingAllowances";
inline constexpr const char* CapitalAllowances = "CapitalAllowances";
inline constexpr const char* ChargeableGains = "ChargeableGains";
inline constexpr const char* ChargesPaid = "ChargesPaid";
inline constexpr const char* CorporationTaxChargeable = "CorporationTaxChargeable";
inline constexpr const char* DeductionsAndReliefs = "DeductionsAndReliefs";
inline constexpr const char* DeductionsSpecificallyFromNonTradeProfits = "DeductionsSpecificallyFromNonTradeProfits";
inline constexpr const char* DeficitsNonTradeLoans = "DeficitsNonTradeLoans";
inline constexpr const char* DirectorLoans = "DirectorLoans";
inline constexpr const char* DirectorsRemuneration = "DirectorsRemuneration";
inline constexpr const char* ExpensiveLeasedCars = "ExpensiveLeasedCars";
inline constexpr const char* GroupReliefClaim = "GroupReliefClaim";
inline constexpr const char* GroupReliefSurrender = "GroupReliefSurrender";
inline constexpr const char* GroupReliefEUFTClaim = "GroupReliefEUFTClaim";
inline constexpr const char* GroupReliefEUFTSurrender = "GroupReliefEUFTSurrender";
inline constexpr const char* IntraGroupIncome = "IntraGroupIncome";
inline constexpr const char* InvestmentIncome = "InvestmentIncome";
inline constexpr const char* LandBuildingsIncome = "LandBuildingsIncome";
inline constexpr const char* LossesOnIntangibleFixAssets = "LossesOnIntangibleFixAssets";
inline constexpr const char* ManagementExpenses = "ManagementExpenses";
inline constexpr const char* MemoPropertyLosses = "MemoPropertyLosses";
inline constexpr const char* NetTradingProfit = "NetTradingProfit";
inline constexpr const char* NonCorporateDistributions = "NonCorporateDistributions";
inline constexpr const char* NonTradingGainsOnIntangibleFixedAssets = "NonTradingGainsOnIntangibleFixedAssets";
inline constexpr const char* Notes = "Notes";
inline constexpr const char* OtherIncome = "OtherIncome";
inline constexpr const char* OtherLosses = "OtherLosses";
inline constexpr const char* OverseasIncome = "OverseasIncome";
inline constexpr const char* ProfitsAndGainsFromNonTradingLoanRelationships =
    "ProfitsAndGainsFromNonTradingLoanRelationships";
inline constexpr const char* TaxReliefsAndDeductions = "TaxReliefsAndDeductions";
inline constexpr const char* TradingLosses = "TradingLosses";
inline constexpr const char* UnfrankedIncome = "UnfrankedIncome";
inline constexpr const char* Warnings = "Warnings";
}  // namespace SectionKey

// The note key of a CTAP's section: "CTAP" + the CTAP number + "." + the section key ("CTAP1.AdvanceCorporationTax").
std::string MakeNoteKeyNonDimensional(CTAPNo ctap, const std::string& sectionKey);

class CCorpTaxSectionCTAPNonDimensional : public CXBRLSection {
public:
    // The usual columns: description (20, 17), note reference (6, 10), inner money (10, 6), right-most money (10, 4).
    static constexpr int kDescriptionWidth = 20;
    static constexpr unsigned kDescriptionSpacing = 17;
    static constexpr int kNoteWidth = 6;
    static constexpr unsigned kNoteSpacing = 10;
    static constexpr int kMoneyWidth = 10;
    static constexpr unsigned kInnerMoneySpacing = 6;
    static constexpr unsigned kTotalMoneySpacing = 4;

    CCorpTaxSectionCTAPNonDimensional(const CTAPNo& ctap, unsigned flagWord)
        : CXBRLSection(flagWord), CTAPNo_(ctap) {}
    ~CCorpTaxSectionCTAPNonDimensional() override = default;
    void BuildContent(CXBRLReportContext* context) override = 0;

    CTAPNo GetCTAPNo() const { return CTAPNo_; }

protected:
    // Step 1: the family's report context (throws "Invalid report context" for any other).
    static CCorpTaxReportContextNonDimensional* ReportContextOf(CXBRLReportContext* context);
    // Step 2: this CTAP's record.
    CTAPReportDataNonDimensional& CTAPDataOf(CCorpTaxReportContextNonDimensional* report) const;
    // This CTAP's note key of a section key.
    std::string NoteKey(const std::string& sectionKey) const { return MakeNoteKeyNonDimensional(CTAPNo_, sectionKey); }
    // Steps 4 to 6: registers this CTAP's note of the section key, adds the sub-heading (the number followed by
    // `heading`, which begins with a blank) and sets the title "Note " + number + `title` (which begins with
    // " - "); returns the number.
    std::string StartNote(CCorpTaxReportContextNonDimensional* report, const std::string& sectionKey,
                          const std::string& heading, const std::string& title);

    // Columns of the usual widths; money columns are headed "£".
    static CXBRLTableColumn* AddDescriptionColumn(CXBRLTable* table);
    static CXBRLTableColumn* AddNoteColumn(CXBRLTable* table);
    static CXBRLTableColumn* AddInnerMoneyColumn(CXBRLTable* table);
    static CXBRLTableColumn* AddTotalMoneyColumn(CXBRLTable* table);

    // Cells: a figure printed with the layout; the number of another section's note of this CTAP; rules.
    static CXBRLDataValue* AddAmount(CXBRLTableRow* row, int column, double amount, const CXBRLUsingString& layout);
    CXBRLDataValue* AddNoteRef(CXBRLTableRow* row, int column, const std::string& sectionKey) const;
    static void AddSingleLineRow(CXBRLTable* table, int column);
    static void AddDoubleLineRow(CXBRLTable* table, int column);

private:
    CTAPNo CTAPNo_;
};
