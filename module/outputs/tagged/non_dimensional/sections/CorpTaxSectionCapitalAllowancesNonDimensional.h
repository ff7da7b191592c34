#pragma once
// The capital allowances note of a CTAP of the non-dimensional tagged computation (for a property company, its
// property capital allowances): for the single trade, or for each of the client's trades begun before the CTAP's
// end, the pool table, the items scrapped, the first-year allowances and the hybrid rate workings, and for the
// single trade the summary of the allowances, the private use adjustment and the net allowances; across several
// trades a summary table; then the annual investment allowance limit workings and the note line. The pool cells
// carry the pool elements of the taxonomy in the trade's contexts.

#include <cstdint>
#include <string>

#include "outputs/tagged/non_dimensional/CTAPReportDataNonDimensional.h"
#include "outputs/tagged/non_dimensional/sections/CorpTaxSectionCTAPNonDimensional.h"

class CorpTaxCalcCapitalAllowances;
struct CapitalAllowancesPoolSummary;
struct CapitalAllowancesPoolRow;

class CCorpTaxSectionCapitalAllowancesNonDimensional : public CCorpTaxSectionCTAPNonDimensional {
public:
    static constexpr unsigned kFlagWord = 0;
    explicit CCorpTaxSectionCapitalAllowancesNonDimensional(const CTAPNo& ctap)
        : CCorpTaxSectionCTAPNonDimensional(ctap, kFlagWord) {}
    void BuildContent(CXBRLReportContext* context) override;

    // The element of a pool code (0 the trade's name, 1 to 6 the general pool, 7 to 12 the special rate pool, 13
    // and 14 the totals' charges and allowances) for a property company or any other client; empty for a code
    // without one. The report-context form reads the client's kind from the context's copy of the client record.
    static std::string GetPoolTagName(int code, bool propertyCompany);
    static std::string GetPoolTagName(int code, const CCorpTaxReportContextNonDimensional& report);

    // The element of the net allowances, for every client.
    static constexpr const char* kTotalAllowancesElement =
        "TradingProfitsIndividualTradeCapitalAllowancesSummaryTotalAllowances";
    static constexpr const char* kZeroEmissionElement =
        "CTCapitalAllowanceStatistics100PerCentFYAZeroEmissionGoodsVehicles";

private:
    // The brought-forward, carried-forward and year contexts of a trade (the CTAP's own for the single trade or a
    // trade without contexts), and its tuple.
    YearContextsNonDimensional GetTradeContexts(std::int32_t tradeId) const;
    const CXBRLTuple* GetTradeTuple(std::int32_t tradeId) const;

    void PrintPoolSummary(CCorpTaxReportContextNonDimensional* report, const CapitalAllowancesPoolSummary& s);
    void PrintPoolTable(CCorpTaxReportContextNonDimensional* report, const CapitalAllowancesPoolSummary& s);
    void PrintScrappedAndFirstYear(CCorpTaxReportContextNonDimensional* report, const CapitalAllowancesPoolSummary& s);
    void PrintHybridRate(const CapitalAllowancesPoolSummary& s);
    void PrintAllowanceSummary(const CapitalAllowancesPoolSummary& s);
    void PrintPrivateUse(const CapitalAllowancesPoolSummary& s);
    void PrintNetAllowances(CCorpTaxReportContextNonDimensional* report, const CapitalAllowancesPoolSummary& s);
    void PrintTradesSummary(CCorpTaxReportContextNonDimensional* report);
    void PrintAIALimit();
    void PrintNoteText();

    // A pool row: the name and the seven cells, tagged by the codes (0: untagged) in the contexts of `contexts`.
    void AddPoolRow(CCorpTaxReportContextNonDimensional* report, const std::string& name,
                    const CapitalAllowancesPoolRow& pool, const int (&codes)[7], const YearContextsNonDimensional& c);
    // A table of the summary blocks' columns: description, note, three amounts.
    void CreateSummaryTable();

    CTAPReportDataNonDimensional* data_ = nullptr;
    CorpTaxCalcCapitalAllowances* calculator_ = nullptr;
    bool property_ = false;
    CXBRLTable* table_ = nullptr;
};
