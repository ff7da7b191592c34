#pragma once
// "Creative enhanced expenditure": the creative-industry enhanced expenditure of one CTAP, for the whole business or
// for one trade, relief by relief, each with its adjustment to trading profits and its amount on the CT600 (totalled
// in box 665). It works on the capital allowances object its caller hands in: television expenditure is moved into
// animation as the form opens, and closing it after a change stores the figures. Leaving a relief's CT600 amount
// checks that the amount still allows the tax credit the reconciliation holds for that relief.

#include <array>
#include <cstdint>

#include "busobjects/CapitalAllowances.h"
#include "busobjects/Reconciliation.h"
#include "forms/forms.h"
#include "screens/credits/ResearchAndDevelopmentUI.h"
#include "sharedtypes/dates.h"
#include "sharedtypes/recordkeys.h"
#include "taxdata/CTAPEnumerationSupport.h"

inline constexpr int kCreativeEnhancedExpenditureDialog = 31093;
inline constexpr long kCEETotalAdjDI = 20067;
inline constexpr long kCEETotalCT600 = 20068;
inline constexpr long kCEEBox665Label = 20070;
inline constexpr long kCEEBox665Frame = 20053;

class CCreativeEnhancedExpenditureUI : public fp_FORM {
public:
    // One relief's row: its category, caption, the two amounts and where they are kept.
    struct Row {
        CreativeCategory category;
        long caption;
        long adjField;
        long ct600Field;
        EnhancedSector sector;
        CreativeSector creditSector;
    };
    static constexpr int kRowCount = 11;
    static const std::array<Row, kRowCount>& Rows();

    CCreativeEnhancedExpenditureUI(long periodId, PMCO_INT_REF client, fpw_DATE_VALUE ctapStart,
                                   fpw_DATE_VALUE ctapEnd, CTAPNo ctap, counted_ptr<CCapitalAllowances> allowances,
                                   bool multipleTrades);
    ~CCreativeEnhancedExpenditureUI() override;

    long field_exit(long field, unsigned long* key, int exitCode, bool& flag) override;
    long form_exit() override;
    long key_pressed(long field, unsigned long& key, bool& a, bool& b, bool& c) override;

    // Whether the CT600 amount of a category still allows the credit the reconciliation holds; when not, the person
    // is told and the answer is false.
    bool IsWithinMaximumCredit(CreativeCategory category);
    fp_MONEY_FIELD* Money(long id);

private:
    void LoadFields();
    void CalculateTotals();
    void ShowSectionsForLegislation();
    void GetCreditFigures(CreativeCategory category, double* credit, double* rate, double* entered);
    double GetLossForCredit() const;
    void RoundField(long field);
    [[nodiscard]] bool Save();
    const Row* RowOfCT600Field(long field) const;
    bool RowApplies(const Row& row) const;

    // Adjustment column then CT600 column, each ending with its total.
    std::array<fp_MONEY_FIELD, 24> money_;
    PMCO_INT_REF client_;
    counted_ptr<CReconciliation> reconciliation_;
    counted_ptr<CCapitalAllowances> allowances_;
    CTAPNo ctap_;
    std::uint32_t periodId_;
    fpw_DATE_VALUE start_;
    fpw_DATE_VALUE end_;
    bool multipleTrades_;
    std::array<HideableFormSection, 6> sections_;
};

// Runs the form on the caller's object (of one trade, or of the whole business) of the CTAP; true when it was
// confirmed. The period's start is not used.
bool RunCreativeEnhancedExpenditureUI(long periodId, long periodStart, PMCO_INT_REF client, fpw_DATE_VALUE ctapStart,
                                      fpw_DATE_VALUE ctapEnd, CTAPNo ctap, counted_ptr<CCapitalAllowances> allowances,
                                      bool multipleTrades);
