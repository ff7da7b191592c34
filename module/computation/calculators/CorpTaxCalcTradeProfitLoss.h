#pragma once

#include "busobjects/MultipleTradeUITF40Allocation.h"
// The trade profit/loss calculator of one CTAP: the adjusted trading profit or loss of the company, and of each
// of a multiple-trade client's trades active in the CTAP, recombined from the posting master, the account
// totals, the CTAP's result and return records, the leased cars, the buildings allowances and the business
// objects.

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "busobjects/MultipleTrade.h"
#include "busobjects/MultipleTradeAllocation.h"
#include "computation/calculators/TradeProfitLossFigures.h"
#include "sharedtypes/sharedtypes.h"

class AccountsExpenseTotalsSource;
class CCTAP;
struct POSTING;

class CorpTaxCalcTradeProfitLoss {
public:
    using Trades = std::vector<Orba::Tax::DAL::Wrappers::CMultipleTrade>;
    using TradeAllocations = std::vector<Orba::Tax::DAL::Wrappers::CMultipleTradeAllocation>;

    // Stores the pointers (none owned); `trades` must not be null, `allocations` and `source` may be.
    CorpTaxCalcTradeProfitLoss(G_CURRENCY* client, CCTAP* ctap, CT600Struct* returnRecord,
                               AccountsExpenseTotalsSource* source, const Trades* trades,
                               const TradeAllocations* allocations);
    ~CorpTaxCalcTradeProfitLoss();
    CorpTaxCalcTradeProfitLoss(const CorpTaxCalcTradeProfitLoss&) = delete;
    CorpTaxCalcTradeProfitLoss& operator=(const CorpTaxCalcTradeProfitLoss&) = delete;

    // Works out the company's figures and each active trade's. For a client with trades the CTAP is computed
    // again once per trade with that trade's pools; afterwards the CTAP's result records, the client record's
    // current trade, the CTAP codes, the first-CTAP flag and the period record are as they were before.
    void Calculate();

    bool HasBuildingAllowances() const;
    double GetTradingResult() const { return company_.GetProfitOrLoss(); }
    double GetNetTradingProfit() const;
    double GetMultipleTradesProfit() const;
    double GetMultipleTradesLoss() const;
    TradeProfitLossFigures* FindTradeFigures(std::uint32_t tradeId);
    void SetTradeLossFigures(TradeProfitLossFigures& figures, double charges);
    static double GetLossRemaining(double loss, double used);
    static void SetTradeLossesBroughtForward(TradeProfitLossFigures& figures, const G_CURRENCY* client,
                                             const CCTAP* ctap, const CT600Struct* returnRecord);

    double GetAgriculturalBuildingsBalancingAllowances() const {
        return company_.agricultural_buildings_balancing_allowances;
    }
    double GetBusinessPremisesRenovationAllowances() const { return company_.renovation_allowances; }
    double GetLongLifeAssetsAllowances() const { return company_.long_life_assets_allowances; }
    double GetAgriculturalBuildingsAllowances() const { return company_.agricultural_buildings_result_allowances; }
    double GetTotalDeductions() const { return company_.deductions_total; }

    const TradeProfitLossFigures& GetCompanyFigures() const { return company_; }
    const std::map<std::uint32_t, TradeProfitLossFigures>& GetTradeFigures() const { return trade_figures_; }
    // Puts figures in place of the calculated ones of the company, or of a trade (its id is the figures' trade id).
    void SetCompanyFigures(const TradeProfitLossFigures& figures) { company_ = figures; }
    void SetTradeFigures(const TradeProfitLossFigures& figures) { trade_figures_[figures.trade_id] = figures; }
    bool HasMultipleTrades() const { return has_multiple_trades_ != 0; }
    bool IsExpenseTypeMissing() const { return expense_type_missing_ != 0; }
    bool IsIncomeTypeMissing() const { return income_type_missing_ != 0; }
    // True when the leased cars could not be read: the figures then lack their disallowed rentals.
    bool AreLeasedCarsUnread() const { return leased_cars_unread_ != 0; }

    // The share of an account-group entry or posting that belongs to a trade.
    double GetTradeShare(const POSTING& entry, std::uint32_t tradeId) const;
    double GetAllocationShare(const BT_ORBA_ACCOUNT& key, std::uint32_t tradeId, bool bySubAccount) const;

private:
    // What the recomputations per trade change and the caller relies on afterwards (the calculator may run from
    // inside the computation of the same CTAP).
    struct SavedComputation;

    void CalculateTradeFigures(TradeProfitLossFigures& record, double factor, std::uint32_t days);
    void RecomputeCTAPForTrade(const TradeProfitLossFigures& record);
    void GetTradeApportionmentFactor(const Orba::Tax::DAL::Wrappers::CMultipleTrade& trade, double& factor,
                                     std::uint32_t& days) const;
    TradeProfitLossFigures& FindOrCreateTradeFigures(std::uint32_t id);
    double GetNetProfitForTrade(std::uint32_t id) const;
    double GetDividendsForTrade(std::uint32_t id) const;
    bool IsFirstTrade(std::uint32_t id) const;
    std::uint32_t ResolveTrade(std::uint32_t tradeNumber) const;
    // The trade that takes a share allocated to `tradeId` in this CTAP: the trade itself while it is carried on in
    // the CTAP, else the first trade that is, so that no share leaves the computation.
    std::uint32_t CarryingTrade(std::uint32_t tradeId) const;
    bool GetTASASFlag(const BT_ORBA_ACCOUNT& key) const;

    // Items added back (TradeProfitLossAdditions.cpp).
    void FillAnalysedAccounts(TradeProfitLossFigures& record);
    void CalculateAdditions(TradeProfitLossFigures& record);
    void AddAdjustmentLine(const POSTING& entry, double amount, TradeAdjustmentLines& lines,
                           TradeProfitLossFigures& record);
    double GetIndustrialBuildingsBalancingCharge() const;
    double GetOtherBuildingsBalancingCharge() const;
    double PostingLinesTotal(TradeProfitLossFigures& record, const std::vector<POSTING>& postings,
                             TradeAdjustmentLines& lines, bool roundFirst);

    // Deductions and allowances (TradeProfitLossDeductions.cpp).
    void SetBuildingAllowancesSource(TradeProfitLossFigures& record);
    void CalculateDeductions(TradeProfitLossFigures& record);

    ctap_datastruct* Result() const;
    double BlockDouble(int offset) const;

    G_CURRENCY* client_;
    CCTAP* ctap_;
    CT600Struct* return_record_;
    AccountsExpenseTotalsSource* source_;
    const Trades* trades_;
    const TradeAllocations* allocations_;
    // The parts of the CTAP's UITF40 adjustment allocated to the trades, read by Calculate.
    std::vector<Orba::Tax::DAL::Wrappers::CMultipleTradeUITF40Allocation> uitf40_allocations_;
    TradeProfitLossFigures company_;
    std::map<std::uint32_t, TradeProfitLossFigures> trade_figures_;
    // The trades not carried on in the CTAP, each with the trade that takes what is allocated to it.
    std::map<std::uint32_t, std::uint32_t> carried_by_;
    std::uint32_t building_allowance_source_ = 2;  // 0 the result record's figures, 1 the buildings module, 2 none
    unsigned char building_totals_[240] = {};
    double trading_period_factor_ = 0;
    std::uint32_t trading_days_ = 0;
    double exchange_rate_ = 1.0;
    double factor_over_rate_ = 0;
    std::uint8_t expense_type_missing_ = 0;
    std::uint8_t income_type_missing_ = 0;
    std::uint8_t leased_cars_unread_ = 0;
    std::uint8_t has_multiple_trades_ = 0;
    std::unique_ptr<SavedComputation> saved_;  // set only while Calculate runs for a client with trades
};
