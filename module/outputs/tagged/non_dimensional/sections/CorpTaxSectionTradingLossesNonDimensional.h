#pragma once
// The summary of trading losses of a CTAP of the non-dimensional tagged computation: for the single trade a running
// account from the loss (or the losses brought forward) to the losses carried forward; for a client with trades in
// the CTAP one row per trade and a total row. Only the surrender to the group is tagged.

#include <cstdint>

#include "outputs/tagged/non_dimensional/sections/CorpTaxSectionCTAPNonDimensional.h"

class CorpTaxCalcTradingLosses;
struct TradingLossesFigures;

class CCorpTaxSectionTradingLossesNonDimensional : public CCorpTaxSectionCTAPNonDimensional {
public:
    static constexpr unsigned kFlagWord = 0;
    explicit CCorpTaxSectionTradingLossesNonDimensional(const CTAPNo& ctap)
        : CCorpTaxSectionCTAPNonDimensional(ctap, kFlagWord) {}
    void BuildContent(CXBRLReportContext* context) override;

    // The single trade's table: description, note, inner (M1) and outer (M2) money columns.
    enum Column { kDescription = 0, kNote = 1, kM1 = 2, kM2 = 3 };
    // The element of the loss surrendered to the group.
    static constexpr const char* kSurrenderedElement =
        "OtherIncomeAndReliefsLossesAvailableForSurrenderTradingLossesSurrendered";

private:
    void PrintTradingLosses(CCorpTaxReportContextNonDimensional* report, const TradingLossesFigures& r);
    void PrintMultipleTradeLosses(CCorpTaxReportContextNonDimensional* report, const TradingLossesFigures& total);
    void PrintLossesWithoutLoss(CCorpTaxReportContextNonDimensional* report, const TradingLossesFigures& r);
    void PrintTradingLoss(CCorpTaxReportContextNonDimensional* report, const TradingLossesFigures& r);
    const CXBRLContext* GetTradeContext(std::uint32_t tradeId) const;
    // A row with the description and, unless `column` is negative, the amount with the layout.
    CXBRLDataValue* AddAmountRow(const char* description, int column, double amount, const CXBRLUsingString& layout);

    CTAPReportDataNonDimensional* data_ = nullptr;
    CorpTaxCalcTradingLosses* calculator_ = nullptr;
    CXBRLTable* table_ = nullptr;
    CXBRLTableColumn* columns_[4] = {};
    CXBRLTable* trades_table_ = nullptr;
    CXBRLTableColumn* trades_columns_[13] = {};
};
