#pragma once
// The trading-losses calculator of one CTAP: the losses brought forward and their use, the loss arising and its
// use (surrendered to the group, brought back, set against total profits, carried back, given up for tax
// credits), what cannot be carried forward and the losses carried forward, split at the losses reform of
// 1 April 2017. A client without multiple trades has one record from the CTAP's result and return records; a
// client with multiple trades has one record per trade active in the CTAP, from the trade's losses object, and
// the whole-company record holds their sums.

#include <cstdint>
#include <map>
#include <vector>

#include "busobjects/MultipleTrade.h"
#include "sharedtypes/sharedtypes.h"

class CCTAP;
class CCorpTradingLosses;

// Summary rows of the trading losses, by code, in the order a row order lists them.
enum TradingLossesRow : int {
    kLossesBroughtForwardRow = 0,
    kUsedAgainstSameTradeRow = 1,
    kUsedAgainstOtherTradesRow = 2,
    kUsedAgainstInvestmentIncomeRow = 3,
    kUsedAgainstNonTradingIncomeRow = 4,
    kAllocatedToOtherTradesRow = 5,
    kBroughtForwardSurrenderedRow = 6,
    kLossesArisingRow = 7,
    kLossesBroughtBackRow = 8,
    kUsedAgainstTotalProfitsRow = 9,
    kLossCarriedBackRow = 10,
    kSurrenderedToGroupRow = 11,
    kTaxCreditAdjustmentsRow = 12,
    kUnavailableToCarryForwardRow = 13,
    kLossesCarriedForwardRow = 14,
};

// The trading losses of the whole company (trade id 0) or of one trade. Used amounts marked negative are stored
// negative; the rest are positive.
struct TradingLossesFigures {
    std::uint32_t trade_id = 0;
    double trading_result = 0;                    // negative for a loss
    double losses_bf = 0;
    double losses_bf_pre = 0;                     // the part that arose before 1 April 2017
    double losses_bf_post = 0;                    // the part that arose from 1 April 2017
    double loss_brought_back = 0;                 // from a later period
    double loss_carried_back = 0;                 // to an earlier period
    double bf_used_against_same_trade_signed = 0; // single: negative; trade: positive
    double used_against_investment_income = 0;    // negative
    double used_against_total_profits = 0;        // negative
    double loss_arising = 0;
    double bf_available = 0;
    double bf_used_against_same_trade = 0;
    std::uint8_t utilisation_overridden = 0;
    double overridden_pre = 0;
    double overridden_post = 0;
    double loss_after_group_surrender = 0;
    double current_year_claim = 0;
    double loss_after_brought_back = 0;
    double loss_remaining = 0;
    double unavailable_to_carry_forward = 0;
    double losses_cf = 0;
    double trade_used_against_non_trading_income = 0;
    double bf_used_against_other_trades = 0;
    double trade_bf_surrendered_to_group = 0;
    double used_against_other_trades = 0;
    double losses_arising_in_ctap = 0;
    double losses_cf_pre = 0;
    double losses_cf_post = 0;
    std::uint8_t cf_post_given = 0;
    double bf_used_elsewhere = 0;                 // single: against investment income; trade: its own income
    double bf_used_elsewhere_pre = 0;
    double bf_used_elsewhere_post = 0;
    double loss_against_investment_income = 0;
    double surrendered_to_group = 0;
    double bf_surrendered_to_group = 0;
    std::uint8_t no_claim = 0;
    double overriding_current_year_claim = 0;
    double used_against_non_trading_income = 0;
    double tax_credit_adjustment = 0;
    double pre_2017_fraction = 0;
    double post_2017_fraction = 0;
    std::uint8_t trade_ended_before_ctap = 0;

    // A loss, or losses brought forward.
    bool HasData() const;
    double GetTaxCreditAdjustment() const { return tax_credit_adjustment; }
    double GetSurrenderedToGroup() const { return surrendered_to_group; }
    double GetLossBroughtBack() const { return loss_brought_back; }
    double GetLossCarriedBack() const { return loss_carried_back; }
    double GetUnavailableToCarryForward() const { return unavailable_to_carry_forward; }
    double GetLossesCarriedForward() const { return losses_cf; }
    double GetUsedAgainstTotalProfits() const { return used_against_total_profits; }
    // The loss set against the CTAP's total profits (s393A, current year), as a positive amount.
    double GetUtilisedCurrentYear() const { return -used_against_total_profits; }
};

class CorpTaxCalcTradingLosses {
public:
    using Trades = std::vector<Orba::Tax::DAL::Wrappers::CMultipleTrade>;

    // Stores the pointers (none owned); `trades` must not be null.
    CorpTaxCalcTradingLosses(G_CURRENCY* client, CCTAP* ctap, CT600Struct* returnRecord, const Trades* trades);

    // Works out the records once. A CTAP without a result record is reported (error 373) and keeps every figure 0.
    void Calculate();

    TradingLossesFigures* FindTradeLosses(std::uint32_t tradeId);
    bool HasTradingLosses() const;

    const TradingLossesFigures& GetCompanyLosses() const { return company_; }
    // The whole company's record to fill by hand (a report's figures given rather than worked out).
    TradingLossesFigures& GetCompanyLosses() { return company_; }
    const std::map<std::uint32_t, TradingLossesFigures>& GetTradeLosses() const { return trade_losses_; }
    const std::vector<int>& GetRowOrder() const { return row_order_; }
    double GetPre2017Fraction() const { return pre_2017_fraction_; }
    double GetPost2017Fraction() const { return post_2017_fraction_; }
    bool LossesReformApplies() const { return losses_reform_applies_ != 0; }
    bool LossesReformType1() const { return losses_reform_type1_ != 0; }

private:
    TradingLossesFigures& FindOrCreateTradeLosses(std::uint32_t id);
    void FillTradeLosses(TradingLossesFigures& record, const CCorpTradingLosses& losses);
    void SetRowOrder(int type);
    void CalculateLossColumns(TradingLossesFigures& record, const CCorpTradingLosses& losses);
    bool Single() const { return trades_->empty(); }

    G_CURRENCY* client_;
    CCTAP* ctap_;
    CT600Struct* return_record_;
    double pre_2017_fraction_ = 0;
    double post_2017_fraction_ = 0;
    std::uint8_t losses_reform_applies_ = 0;
    std::uint8_t losses_reform_type1_ = 0;
    const Trades* trades_;
    TradingLossesFigures company_;
    std::map<std::uint32_t, TradingLossesFigures> trade_losses_;
    std::vector<int> row_order_;
};
