#pragma once
// The capital allowances schedule of one CTAP as the tagged computations print it: for the company's single trade,
// or for each trade of a client with several, a pool summary with one row per individually held asset, the car,
// general and special-rate pool rows and their column totals, the items scrapped, the 100% allowances, the hybrid
// rate workings, the restricted amounts and the seven summary figures; across the summaries the totals of those
// figures, the allowances total and the note line.
//
// Working out a summary loads the trade's pool figures of the CTAP into the CTAP's result record and sets the
// client record's current trade; both stay as the last trade filled left them.

#include <cstdint>
#include <list>
#include <map>
#include <string>
#include <vector>

#include "busobjects/Assets.h"
#include "busobjects/MultipleTrade.h"
#include "sharedtypes/sharedtypes.h"

class CCTAP;
struct CTAPWarningFlags;

// One row of the pool table: an asset's description, or empty for the three pool rows.
struct CapitalAllowancesPoolRow {
    std::string name;
    double wdv_bf = 0;
    double additions = 0;
    double disposals = 0;
    double balancing_charge = 0;
    double balancing_allowance = 0;
    double capital_allowances = 0;
    double wdv_cf = 0;
};

// One line of the 100% allowances.
struct HundredPercentAllowanceItem {
    static constexpr std::int32_t kFirstYear = 1;
    static constexpr std::int32_t kElectricChargePoint = 2;
    static constexpr std::int32_t kResearchAndDevelopment = 3;

    std::string description;
    double expenditure = 0;
    double allowance = 0;
    std::string rate_text;  // "@ 100%"
    std::string marker;     // "*" when the allowance claimed is below the full rate
    std::int32_t kind = kFirstYear;
};

// One line of the private use adjustment of a schedule.
struct CapitalAllowancesPrivateUseLine {
    std::string description;
    double amount = 0;
};

// The schedule of one trade (trade number 0: the company's single trade).
struct CapitalAllowancesPoolSummary {
    // Column totals and summary figures by place.
    enum Column { kWDVBf, kAdditions, kDisposals, kBalancingCharges, kBalancingAllowances, kCapitalAllowances,
                  kWDVCf };
    enum Figure { kBalancingChargeFigure, kBalancingAllowanceFigure, kHundredPercentFigure, kWritingDownFigure,
                  kAnnualInvestmentFigure, kSpecialRateWritingDownFigure, kSmallPoolWriteOffFigure };

    std::int32_t trade_number = 0;
    std::list<CapitalAllowancesPoolRow> asset_rows;
    CapitalAllowancesPoolRow car_pool;
    std::uint8_t car_pool_present = 0;
    CapitalAllowancesPoolRow general_pool;
    std::uint8_t general_pool_present = 0;
    std::uint8_t general_pool_other_allowances = 0;
    CapitalAllowancesPoolRow special_pool;
    std::uint8_t special_pool_present = 0;
    std::uint8_t special_pool_other_allowances = 0;
    double column_totals[7] = {};
    std::int32_t asset_row_count = 0;
    std::list<std::string> items_scrapped;
    std::list<HundredPercentAllowanceItem> hundred_percent_items;
    std::string hybrid_rate_text1;
    std::string hybrid_rate_text2;
    double hundred_percent_total = 0;
    double enterprise_zone_amount = 0;
    double zero_emission_goods_vehicles_amount = 0;
    double summary_figures[7] = {};  // balancing charges held negative
    // The private use adjustment the tagged computations show under the summary figures. Working the schedule out
    // keeps no such lines: the private-use shares of the assets stay in their pools' figures.
    std::list<CapitalAllowancesPrivateUseLine> private_use_lines;
    double private_use_total = 0;
    double net_allowances = 0;

    // Any asset row, or any pool row present.
    bool HasData() const;
    // Whether the net allowances carry the total allowances element: the totals row tags neither the balancing
    // allowances nor the allowances (both non-zero) and there is no balancing charge.
    bool NetAllowancesCarryTotal() const;
    // Adds the row's seven figures to the column totals (its WDV c/f only when `withCarriedForward`).
    void AddToTotals(const CapitalAllowancesPoolRow& row, bool withCarriedForward = true);

    std::int32_t GetTradeNumber() const { return trade_number; }
    double GetWDVBroughtForward() const { return column_totals[kWDVBf]; }
    double GetAdditions() const { return column_totals[kAdditions]; }
    double GetDisposals() const { return column_totals[kDisposals]; }
    double GetBalancingCharges() const { return column_totals[kBalancingCharges]; }
    double GetBalancingAllowances() const { return column_totals[kBalancingAllowances]; }
    double GetCapitalAllowances() const { return column_totals[kCapitalAllowances]; }
    double GetWDVCarriedForward() const { return column_totals[kWDVCf]; }
    std::string GetHybridRateText1() const { return hybrid_rate_text1; }
    std::string GetHybridRateText2() const { return hybrid_rate_text2; }
};

class CorpTaxCalcCapitalAllowances {
public:
    using Trade = Orba::Tax::DAL::Wrappers::CMultipleTrade;
    static constexpr const char* kNoAllowancesNote = "NO CAPITAL ALLOWANCES CLAIMED";

    CorpTaxCalcCapitalAllowances(G_CURRENCY* client, CCTAP* ctap, CT600Struct* returnRecord, CTAPWarningFlags* flags,
                                 std::vector<Trade>* trades)
        : client_record(client), ctap(ctap), return_record(returnRecord), trades(trades), warning_flags(flags) {}

    // Works the schedule out; called once, straight after construction. The trade list is not read afterwards.
    void Calculate();

    bool HasAllowances() const;
    // The summary of a trade, null when no asset and no trade filled one; never inserts.
    const CapitalAllowancesPoolSummary* FindTradeSummary(int tradeId) const;
    std::string GetNoteText() const { return note_text; }
    double GetSummaryTotal() const { return summary_total; }

    // Filling one summary from the CTAP's pool figures of its trade: the pool rows, the allowance details and the
    // additions check, then the restricted amounts.
    void FillPoolSummary(CapitalAllowancesPoolSummary& summary);
    void AddPoolRows(CapitalAllowancesPoolSummary& summary);
    // Items scrapped, 100% items, hybrid-rate texts and the summary figures; the net allowances.
    double AddAllowanceDetails(CapitalAllowancesPoolSummary& summary);
    void SetHybridRateTexts(std::int32_t businessType, CapitalAllowancesPoolSummary& summary);

    G_CURRENCY* client_record = nullptr;
    CCTAP* ctap = nullptr;
    CT600Struct* return_record = nullptr;
    std::vector<Trade>* trades = nullptr;
    CTAPWarningFlags* warning_flags = nullptr;
    double allowances_total = 0;
    std::string note_text;
    std::uint8_t first_year_allowance_flag = 0;
    double summary_totals[7] = {};
    double summary_total = 0;
    CapitalAllowancesPoolSummary single_trade_summary;
    std::map<int, CapitalAllowancesPoolSummary> trade_summaries;

private:
    CapitalAllowancesPoolSummary& GetTradeSummary(int tradeId);
    void AddIndividualAssets();
    void AddIndividualAsset(const CAsset& asset, const CAssetPeriod& period);
    void SetNoteText();
    void AddItemsScrapped(CapitalAllowancesPoolSummary& summary, const CAssetCollection* assets,
                          const CAssetPeriodCollection* periods) const;
    double AddHundredPercentAssets(const CAssetCollection* assets, const CAssetPeriodCollection* periods,
                                   CapitalAllowancesPoolSummary& summary);
    void CheckAdditionsAgainstTrialBalance();
    // The check is of the company's additions as a whole: made once, however many trades' summaries are filled.
    bool additions_checked_ = false;
};
