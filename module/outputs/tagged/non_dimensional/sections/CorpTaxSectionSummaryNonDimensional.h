#pragma once
// The corporation tax summary of one CTAP, first of the CTAP's sections and parent of the others: one table from
// the CTAP's income through the deductions, reliefs, charges and group relief to the profits chargeable, then the
// corporation tax with its reliefs, the other liabilities, income tax, the tax credits and the amount due or
// repayable. Each figure another section details carries a reference to that section's note; the summary itself
// registers no note.

#include <string>

#include "sharedtypes/sharedtypes.h"
#include "outputs/tagged/non_dimensional/sections/CorpTaxSectionCTAPNonDimensional.h"

class CCorpTaxSectionSummaryNonDimensional : public CCorpTaxSectionCTAPNonDimensional {
public:
    static constexpr unsigned kFlagWord = 3;
    explicit CCorpTaxSectionSummaryNonDimensional(const CTAPNo& ctap)
        : CCorpTaxSectionCTAPNonDimensional(ctap, kFlagWord) {}
    void BuildContent(CXBRLReportContext* context) override;

    // The columns of the summary's table.
    enum Column { kDescription = 0, kNote = 1, kFirstMoney = 2, kSecondMoney = 3, kThirdMoney = 4 };

    // The element of the trade computation's row (index 0): the net trading profits, or for a property company
    // the adjusted profit of its UK land and buildings; empty for any other index.
    static std::string GetTradingProfitElement(int index, const G_CURRENCY& client);
    // The caption of the tax on loans to participators for a CTAP starting on the date.
    static std::string GetLoansToParticipatorsCaption(long date);

private:
    void BuildIncomeRows(CCorpTaxReportContextNonDimensional* report);
    void BuildProfitsChargeableRows(CCorpTaxReportContextNonDimensional* report);
    void BuildTaxChargeableRows(CCorpTaxReportContextNonDimensional* report);
    void BuildOtherLiabilitiesRows(CCorpTaxReportContextNonDimensional* report);
    void BuildIncomeTaxRows(CCorpTaxReportContextNonDimensional* report);
    void BuildTaxCreditRows(CCorpTaxReportContextNonDimensional* report);
    void BuildAmountDueRows(CCorpTaxReportContextNonDimensional* report);

    // A row with its label (bold when asked; none when empty).
    CXBRLTableRow* AddRow(const std::string& label, bool bold = false);
    // A row with its label, the note reference of a section key (none when empty) and the amount in the column.
    CXBRLDataValue* AddAmountRow(const std::string& label, const std::string& noteKey, int column, double amount,
                                 const CXBRLUsingString& layout, bool bold = false);
    // Tags the value with the element in the CTAP's year context (nothing for an empty element).
    void Tag(CXBRLDataValue* value, const std::string& element, const CXBRLAttributes* attributes, bool flag) const;

    CTAPReportDataNonDimensional* data_ = nullptr;
    CXBRLTable* table_ = nullptr;
    CXBRLTableColumn* description_column_ = nullptr;
    CXBRLTableColumn* note_column_ = nullptr;
    CXBRLTableColumn* first_money_column_ = nullptr;
    CXBRLTableColumn* second_money_column_ = nullptr;
    CXBRLTableColumn* third_money_column_ = nullptr;
};
