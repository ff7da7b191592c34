#pragma once
// The charges-paid calculator of one CTAP: the charges on income by kind, trading and non-trading charges
// brought forward, arising, utilised, surrendered and carried forward, and for a client with several trades each
// trade's charges set against that trade's profit.

#include <cstdint>
#include <list>
#include <map>
#include <string>
#include <vector>

#include "busobjects/MultipleTrade.h"
#include "sharedtypes/sharedtypes.h"

class CCTAP;
class CorpTaxCalcTradeProfitLoss;

struct ChargeRow {
    std::string description;
    double amount = 0;            // rounded
    std::int32_t codes[4] = {};   // classification codes of the posting; the last is the charge kind 0-5
};

// One trade's charges (key 0: the non-trading charges). Utilised and surrendered are negative.
struct TradeChargesRow {
    double brought_forward = 0;
    double arising = 0;
    double utilised = 0;
    double surrendered = 0;
    double unavailable = 0;
    double carry_forward = 0;
};

class CorpTaxCalcChargesPaid {
public:
    using Trades = std::vector<Orba::Tax::DAL::Wrappers::CMultipleTrade>;

    CorpTaxCalcChargesPaid(G_CURRENCY* client, CCTAP* ctap, CT600Struct* returnRecord, const Trades* trades,
                           CorpTaxCalcTradeProfitLoss* tradeProfitLoss);

    void Calculate();
    // The utilised figure of the trade's row (negative); 0 when the trade has no row.
    double GetTradeCharges(std::uint32_t tradeId) const;

    CT600Struct* return_record;
    CCTAP* ctap;
    G_CURRENCY* client;
    std::list<ChargeRow> charge_rows;
    double uk_charitable_donations = 0;
    double non_uk_charitable_donations = 0;
    double other_charges = 0;
    double non_trading_charges_arising = 0;
    double trading_charges_arising = 0;
    double total_charges = 0;
    double other_donations = 0;
    double uk_donations = 0;
    double casc_donations = 0;
    double trading_charges_utilised = 0;
    double trading_charges_bf = 0;
    double non_trading_charges_utilised = 0;
    double non_trading_charges_surrendered = 0;
    double trading_charges_unavailable = 0;
    double non_trading_charges_unavailable = 0;
    double trading_charges_available = 0;
    double charges_remaining_after_surrender = 0;
    double charges_remaining_after_utilisation = 0;
    const Trades* trades;
    CorpTaxCalcTradeProfitLoss* trade_profit_loss;
    std::uint8_t has_multiple_trades = 0;
    std::map<std::uint32_t, TradeChargesRow> trade_charges;
};
