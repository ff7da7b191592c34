#pragma once
// One trade's (or the whole company's) adjusted trading profit or loss of a CTAP as the computation prints it:
// the profit per the accounts, the items added back, the items deducted and allowances, charges and losses.

#include <array>
#include <cstdint>
#include <list>
#include <map>
#include <string>

#include "sharedtypes/postings.h"

struct TradeAdjustmentLine {
    std::string description;
    double amount = 0;
    BT_ORBA_ACCOUNT account{};  // account, sub-account, third word, expense or income type (0: none)
};

// An account that the account analysis shows: the adjustments on it gather here rather than in the lines.
struct AnalysedAccountAdjustment {
    std::string description;
    double amount = 0;
    std::uint32_t account = 0;
    std::uint32_t word2 = 0;
    std::uint32_t word3 = 0;
    std::int32_t type = -1;  // -1 until an amount arrives, then the first line's type, 0 once types differ
};

using TradeAdjustmentLines = std::list<TradeAdjustmentLine>;

struct TradeProfitLossFigures {
    std::uint32_t trade_id = 0;                // 0 for the whole company
    double profit_per_accounts = 0;            // for the accounting period, in sterling
    double ctap_profit_per_accounts = 0;       // rounded share of the CTAP
    // Items added back.
    double leased_cars_disallowed = 0;         // unrounded
    double depreciation = 0;
    double loss_on_disposal = 0;
    double uitf40_adjustment = 0;              // unrounded
    TradeAdjustmentLines disallowed_expense_lines;  // account group 313
    double disallowed_expense_total = 0;
    double group315_total = 0;
    TradeAdjustmentLines group320_lines;
    double group320_total = 0;
    TradeAdjustmentLines type10_lines;
    double type10_total = 0;
    TradeAdjustmentLines type3_lines;
    double type3_total = 0;
    double directors_remuneration_not_paid = 0;
    TradeAdjustmentLines group310_addback_lines;
    double group310_addback_total = 0;
    double balancing_charges = 0;
    double industrial_buildings_balancing_charges = 0;
    double other_buildings_balancing_charges = 0;
    double renovation_balancing_charge = 0;
    double property_expense = 0;
    std::map<std::uint32_t, AnalysedAccountAdjustment> analysed_accounts;
    double additions_total = 0;
    // Items deducted and allowances.
    double profit_on_disposal = 0;
    TradeAdjustmentLines type4_lines;
    double type4_total = 0;
    TradeAdjustmentLines type16_lines;
    double type16_total = 0;
    double remuneration_now_paid = 0;
    TradeAdjustmentLines group310_deduction_lines;
    double group310_deduction_total = 0;
    TradeAdjustmentLines group311_lines;
    double group311_total = 0;
    TradeAdjustmentLines group303_lines;
    double group303_total = 0;
    double franked_investment_income = 0;
    double group_undertakings_income = 0;
    double written_back_on_investments = 0;
    TradeAdjustmentLines disallowed_income_lines;  // account group 319
    double disallowed_income_total = 0;
    double rent_receivable = 0;
    double capital_allowances = 0;
    double structures_allowance = 0;
    double rd_enhanced_deduction = 0;
    double rd_expenditure_credit_addback = 0;  // added back
    double films = 0, drama = 0, documentary = 0, animation = 0, childrens_programming = 0, video_games = 0,
           theatre_touring = 0, theatre_main_rate = 0, orchestra = 0, museums_touring = 0, museums_main_rate = 0,
           subcontracted_research = 0, vaccine_research = 0, land_remediation_adjustment = 0;
    double balancing_allowance = 0;
    double industrial_buildings_allowances = 0;
    double industrial_buildings_balancing_allowances = 0;
    double industrial_buildings_result_allowances = 0;
    double agricultural_buildings_allowances = 0;
    double agricultural_buildings_balancing_allowances = 0;
    double agricultural_buildings_result_allowances = 0;
    double renovation_allowances = 0;
    double long_life_assets_allowances = 0;
    double deductions_total = 0;
    // Charges and losses.
    double adjusted_result = 0;                // adjusted profit before charges - trading charges; < 0 a loss
    double losses_bf_used = 0;
    double profit_after_losses = 0;
    double land_remediation_property = 0;
    double utilised_against_other_trades = 0;
    double bf_utilised_against_other_trades = 0;
    double adjusted_profit_before_charges = 0;
    double trading_charges = 0;
    double apportionment_factor = 0;
    std::uint32_t apportionment_days = 0;

    double GetProfitOrLoss() const;
    double GetTaxableResult() const;
    bool HasBuildingAllowances() const;
    void CalculateAdjustedProfit();
    void SetTradingCharges(double charges);
};

// The creative-industry enhanced deductions of a trade's figures, each with its caption, in the order the
// computations print them.
struct CaptionedAmount {
    const char* label;
    double amount;
};
inline std::array<CaptionedAmount, 11> CreativeEnhancedDeductions(const TradeProfitLossFigures& f) {
    return {{{"Film tax enhanced deduction", f.films},
             {"Drama enhanced deduction", f.drama},
             {"Documentary enhanced deduction", f.documentary},
             {"Animation enhanced deduction", f.animation},
             {"Children's programming enhanced deduction", f.childrens_programming},
             {"Video Games enhanced deduction", f.video_games},
             {"Theatre (touring production) enhanced deduction", f.theatre_touring},
             {"Theatre (main rate) enhanced deduction", f.theatre_main_rate},
             {"Orchestra enhanced deduction", f.orchestra},
             {"Museums (touring) enhanced deduction", f.museums_touring},
             {"Museums (main rate) enhanced deduction", f.museums_main_rate}}};
}
