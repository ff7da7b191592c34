#pragma once
// The income notes of one CTAP's computation: intra-group income, investment income, income from which income tax
// has been deducted, income from UK land and buildings, other income with its losses, and overseas income. Most
// list the CTAP's postings of one posting type as lines and total them.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "busobjects/MultipleTrade.h"
#include "busobjects/MultipleTradeAllocation.h"
#include "sharedtypes/sharedtypes.h"

class CCTAP;

// A line of an income note: the posting's description and its amount.
struct IncomeLine {
    std::string description;
    double amount = 0;
};

class CorpTaxCalcIntraGroupIncome {
public:
    explicit CorpTaxCalcIntraGroupIncome(CT600Struct* returnRecord) : return_record(returnRecord) {}
    void Calculate();

    CT600Struct* return_record = nullptr;
    double intra_group_income = 0;
};

// Investment income: the period's postings of posting type 15, each apportioned to the CTAP.
class CorpTaxCalcInvestmentIncome {
public:
    CorpTaxCalcInvestmentIncome(G_CURRENCY* client, CCTAP* ctap, CT600Struct* returnRecord)
        : client_record(client), ctap(ctap), return_record(returnRecord) {}
    void Calculate();

    G_CURRENCY* client_record = nullptr;
    CCTAP* ctap = nullptr;
    CT600Struct* return_record = nullptr;
    std::vector<IncomeLine> lines;
    double total = 0;
};

// Income from which income tax has been deducted: the CTAP's postings of posting type 13, grossed up where they
// were received net. Each line shows its own posting's gross amount; the total is the computation's.
class CorpTaxCalcUnfrankedIncome {
public:
    CorpTaxCalcUnfrankedIncome(G_CURRENCY* client, CCTAP* ctap, CT600Struct* returnRecord)
        : client_record(client), ctap(ctap), return_record(returnRecord) {}
    void Calculate();

    G_CURRENCY* client_record = nullptr;
    CCTAP* ctap = nullptr;
    CT600Struct* return_record = nullptr;
    std::vector<IncomeLine> lines;
    double total = 0;
};

class CorpTaxCalcLandBuildingsIncome {
public:
    using Trades = std::vector<Orba::Tax::DAL::Wrappers::CMultipleTrade>;
    using Allocations = std::vector<Orba::Tax::DAL::Wrappers::CMultipleTradeAllocation>;

    // Stores the pointers (none owned); `allocations` and `trades` may be null.
    CorpTaxCalcLandBuildingsIncome(G_CURRENCY* client, CCTAP* ctap, CT600Struct* returnRecord,
                                   const Allocations* allocations, const Trades* trades)
        : return_record(returnRecord), client_record(client), ctap(ctap), allocations(allocations), trades(trades) {}
    void Calculate();

    CT600Struct* return_record = nullptr;
    G_CURRENCY* client_record = nullptr;
    CCTAP* ctap = nullptr;
    const Allocations* allocations = nullptr;
    const Trades* trades = nullptr;
    std::vector<IncomeLine> expense_lines;
    std::uint8_t has_figures = 0;
    double rent_receivable = 0;
    std::map<long, double> allocated_rent;  // by trade id
    double net_income = 0;                  // not below 0
    double net_income_unclamped = 0;
    double income_and_charges_subtotal = 0;
    double total_deductions = 0;
    double land_remediation_enhanced_expenditure = 0;
    double capital_allowances = 0;
    double balancing_charges = 0;
    double annual_investment_allowance = 0;
    double business_premises_renovation_allowance = 0;
    double business_premises_renovation_charges = 0;
    double business_premises_renovation_aia = 0;
    double enterprise_zones_allowance = 0;
    double enterprise_zones_charges = 0;
    double zero_emission_goods_vehicles_allowance = 0;
    double zero_emission_goods_vehicles_charges = 0;
    double losses_utilised = 0;
    std::map<long, double> land_remediation_adjustment;  // by trade id
};

class CorpTaxCalcOtherIncome {
public:
    CorpTaxCalcOtherIncome(G_CURRENCY* client, CCTAP* ctap, CT600Struct* returnRecord)
        : client_record(client), ctap(ctap), return_record(returnRecord) {}
    void Calculate();
    // The other-losses summary has something to show.
    bool HasOtherLosses() const;

    G_CURRENCY* client_record = nullptr;
    CCTAP* ctap = nullptr;
    CT600Struct* return_record = nullptr;
    std::vector<IncomeLine> lines;
    double net_other_income = 0;
    double tonnage_tax_profits = 0;
    double spare_figure_1 = 0;
    double spare_figure_2 = 0;
    double non_trading_gains_on_intangibles = 0;
    double posting_total = 0;
    double losses_brought_forward = 0;  // negated
    double losses_utilised_against_other_profit = 0;
    double losses_unavailable_to_carry_forward = 0;
    double losses_carried_forward = 0;
    std::int32_t posting_count = 0;
};

// A row of the overseas income note. Dividend and interest rows use only the name and the first amount.
struct OverseasIncomeRow {
    std::string name;
    std::string captions[3];  // profit or loss, loss brought forward, loss carried forward
    double amounts[3] = {};
    double source_total = 0;  // what the source adds to the overseas income
    double net = 0;           // trade and property rows: the profit or loss less the loss brought forward
};

class CorpTaxCalcOverseasIncome {
public:
    CorpTaxCalcOverseasIncome(G_CURRENCY* client, CCTAP* ctap, CT600Struct* returnRecord)
        : client_record(client), ctap(ctap), return_record(returnRecord) {}
    void Calculate();

    G_CURRENCY* client_record = nullptr;
    CCTAP* ctap = nullptr;
    CT600Struct* return_record = nullptr;
    std::vector<OverseasIncomeRow> trades;
    std::vector<OverseasIncomeRow> dividends;
    std::vector<OverseasIncomeRow> interest_and_patents;
    std::vector<OverseasIncomeRow> property;
    double total = 0;
    double trades_total = 0;
    double dividends_total = 0;
    double interest_total = 0;
    double property_total = 0;
};

// The figures of the Schedule D case VI (other losses) page image held in the return record.
struct OtherLossesFigures {
    double brought_forward = 0;
    double unavailable = 0;
    double carried_forward = 0;
    double utilised = 0;
    bool utilised_given = false;
};
OtherLossesFigures ReadOtherLossesFigures(const CT600Struct& record);
