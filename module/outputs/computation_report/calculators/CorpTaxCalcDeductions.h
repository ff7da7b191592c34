#pragma once
// What the computation deducts from profits, for one CTAP: the deductions made specifically from trade profits and
// from non-trade profits, the deductions and reliefs set against total profits, and the summary of deficits on
// non-trading loan relationships. Deductions and reliefs are kept negated (a relief of 100 is held as -100).

#include <cstdint>

#include "sharedtypes/sharedtypes.h"

class CCTAP;
struct CTAPWarningFlags;

class CorpTaxCalcDeductions {
public:
    // Stores the pointers (none owned).
    CorpTaxCalcDeductions(CCTAP* ctap, CT600Struct* returnRecord);
    void Calculate();

    CT600Struct* return_record = nullptr;
    CCTAP* ctap = nullptr;
    double trade_profits_deductions = 0;
    double non_trade_profits_deductions = 0;
    double trading_losses_against_investment_income = 0;
    double trading_losses_against_non_trading_income = 0;
    double non_trade_deficits_against_non_trade_income = 0;
    double non_trade_deficits_against_trading_income = 0;
    std::uint8_t has_trade_profits_deductions = 0;
    std::uint8_t has_non_trade_profits_deductions = 0;
};

class CorpTaxCalcDeductionsAndReliefs {
public:
    // The lines in the order they are held and printed.
    enum Line : int {
        kUnquotedSharesLosses = 0,
        kCVSLossRelief,
        kManagementExpenses,
        kInterestDistributions,
        kIntangibleFixedAssetsLosses,
        kPropertyLosses,
        kManagementCapitalAllowances,
        kNonTradeDeficits,
        kCurrentYearTradingLosses,
        kLossesCarriedBack,
        kNonTradeCapitalAllowances,
        kSpareLine,
        kLineCount
    };

    // Stores the pointers (none owned); `flags` are the CTAP's display flags, shared with the later calculators.
    CorpTaxCalcDeductionsAndReliefs(G_CURRENCY* client, CCTAP* ctap, CT600Struct* returnRecord, CTAPWarningFlags* flags);
    void Calculate();

    G_CURRENCY* client_record = nullptr;
    CT600Struct* return_record = nullptr;
    CCTAP* ctap = nullptr;
    CTAPWarningFlags* warning_flags = nullptr;
    double total = 0;
    std::uint32_t line_count = 0;
    double lines[kLineCount] = {};
    double other_non_trading_capital_allowances = 0;     // not filled here
    double non_trading_annual_investment_allowance = 0;  // not filled here
};

class CorpTaxCalcDeficitsNonTradeLoans {
public:
    // Stores the pointers (none owned); `currentResult` is the report's copy of the CTAP's result record.
    CorpTaxCalcDeficitsNonTradeLoans(G_CURRENCY* client, CCTAP* ctap, CT600Struct* returnRecord,
                                     ctap_datastruct* currentResult);
    // Works out the summary and, unless the user gave the split, writes the carried-forward deficit's parts before
    // and after the losses reform into the return record.
    void Calculate();
    bool HasDeficits() const { return this_period_lines != 0 || brought_back_lines != 0 || brought_forward_lines != 0; }

    G_CURRENCY* client_record = nullptr;
    CCTAP* ctap = nullptr;
    CT600Struct* return_record = nullptr;
    ctap_datastruct* current_result = nullptr;
    double deficit_carried_forward = 0;  // never below 0
    std::int32_t this_period_lines = 0;
    std::int32_t brought_back_lines = 0;
    std::int32_t brought_forward_lines = 0;
    std::int32_t subtotal_count = 0;
    double deficits_for_period = 0;  // net of the loan-relationship postings; negative for a deficit
    double this_period_subtotal = 0;
    double brought_back_subtotal = 0;
    double brought_forward_subtotal = 0;
    double unavailable_to_carry_forward = 0;
    double pre_reform_fraction = 0;
    double post_reform_fraction = 0;
    std::uint8_t split_brought_forward = 0;  // the sections print "Pre" and "Post" columns
    std::uint8_t split_this_period = 0;
};
