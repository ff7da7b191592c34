#pragma once
// The computation-result record of a CTAP, its financial-year slices and its capital-allowance pool blocks.

#include <cstdint>

#include "sharedtypes/dates.h"

// One capital-allowance pool (general, motor or special-rate) of one CTAP, of one trade or of a whole
// period. Amounts are pounds; flags are bytes holding 0 or 1. Filled by the pool recalculation and the
// pool records file, read by the computation and the reports. A working block is a zero-filled one.
struct ap_data {
    double wdv_bf;                      // written-down value brought forward
    double add;                         // additions attracting neither FYA nor AIA
    double add_aia;                     // additions on which AIA is claimed
    double add_aia_fy1;                 // part of `add_aia` in the first AIA window
    double add_aia_fy2;                 // part in the second AIA window
    double add_aia_fy3;                 // part in the third AIA window
    double add_fya;                     // additions qualifying for FYA at 50 percent
    double add_fya40;                   // additions qualifying for FYA at 40 percent
    double add_fya100;                  // additions qualifying for FYA at 100 percent
    double disp;                        // disposal value
    double wda;                         // writing-down allowance
    double fya;                         // FYA at 50 percent
    double fya40;                       // FYA at 40 percent
    double fya100;                      // FYA at 100 percent
    double bchg;                        // balancing figure: positive a charge, negative an allowance
    double wdvcf;                       // written-down value carried forward
    double aia;                         // AIA given
    double fromLLP;                     // transfer from the long-life pool (special-rate pool only)
    std::uint8_t last_yr;               // 1 in the last trading CTAP when the trade ceases in it
    std::uint8_t alldisp;               // 1 when all assets of the pool have been disposed of
    std::uint8_t balca;                 // 1 when the pool was closed with a balancing adjustment
    std::int32_t mergeassets;           // non-zero when the motor pool is merged into the general pool
    double write_off_small_pool_value;  // value written off under the small-pool rule
};

// One financial year of a CTAP: days, apportioned limits, rates and marginal-relief fractions, and the
// profits taxed in it. The computation zeroes and fills both slices of a CTAP at every computation.
struct FinancialYearSlice {
    std::uint8_t spare_lead[3];          // never written; stays zero
    std::uint32_t days_in_year;          // days of the year (leap or not) used for the slice
    std::uint32_t limit_year_days;       // days of the year used to apportion the small-profits limits
    std::uint32_t starting_limit_year_days;  // days of the year used to apportion the starting-rate limits
    std::uint32_t days;                  // days of the CTAP in this financial year
    double upper_limit;                  // upper small-profits limit, apportioned
    double lower_limit;                  // lower small-profits limit, apportioned
    double rate_a;                       // rate of a company of kind 1 (rate row position 2)
    double rate;                         // rate applied (position 3, or the small-profits/starting rate)
    double small_profits_rate;           // rate row position 4
    std::int32_t fraction_numerator;     // marginal-relief fraction
    std::int32_t fraction_denominator;
    double profits;                      // profits chargeable of the slice
    double second_profits;               // a second profits figure; not written by the computation
    double fii;                          // franked investment income of the slice
    double starting_upper_limit;         // starting-rate limits, apportioned
    double starting_lower_limit;
    double starting_rate;                // rate row position 8
    std::int32_t starting_numerator;     // starting-rate marginal-relief fraction
    std::int32_t starting_denominator;
    double rate_b;                       // rate row position 11: lower rate on ring-fence profits
    std::int32_t ring_fence_numerator;   // marginal-relief fraction for ring-fence profits
    std::int32_t ring_fence_denominator;
    double rate_c;                       // rate row position 13
    double rate_d;                       // rate row position 14: higher rate on ring-fence profits
    double rate_e;                       // rate row position 15
    double rate_f;                       // rate row position 16: rate on Northern Ireland profits
    double ring_fence_upper_limit;       // the ring-fence profits' own small-profits limits, apportioned
    double ring_fence_lower_limit;
};

// Allowances and charges of one restricted kind (enterprise zones, zero-emission goods vehicles, electric
// charge points, zero-emission cars, research and development allowance).
struct RestrictedAllowances {
    double pooled_allowance;
    double non_pooled_allowance;
    double charges;
};

// States of a result record's `computed`: pages clear it to kCTAPNotComputed after a change.
inline constexpr std::uint32_t kCTAPNotComputed = 0;
inline constexpr std::uint32_t kCTAPComputed = 1;
inline constexpr std::uint32_t kCTAPRefused = 2;  // the CTAP cannot be taxed: it reaches a year without tax rates

// The computation-result record of one CTAP, chained in CTAP order from the client record's `ctap_data`.
// The CTAP set-up allocates it zeroed with its slices and pool blocks; the computation fills it step by
// step; pages, the period apportionment, the pool records file, the CT600 updater and the reports read it
// and write some of its figures. Money is double, in pounds. Where a member carries a numbered field of the
// CTAP record of dvar1204.kql the comment names the field ("f53").
struct ctap_datastruct {
    // Chain, identity and dates.
    ctap_datastruct* next;               // next CTAP's record, null for the last
    ctap_datastruct* previous;           // previous CTAP's record, null for the first
    FinancialYearSlice* fy_slices;       // the CTAP's two financial-year slices (one allocation)
    ap_data* motor_pool;                 // motor-car pool block
    ap_data* general_pool;               // general (main) pool block
    ap_data* special_pool;               // special-rate pool block
    std::uint32_t computed;              // kCTAPNotComputed, kCTAPComputed or kCTAPRefused (above)
    std::uint32_t ctap_no;               // CTAP number 1 to 4, the record's place in the chain
    std::int8_t row_ctap_no;             // the CTAP number as the CTAP-dates row gives it
    fpw_DATE_VALUE ctap_start;
    fpw_DATE_VALUE ctap_end;
    fpw_DATE_VALUE period_start;         // the accounting period's first day
    fpw_DATE_VALUE period_end;           // the accounting period's last day
    double row_factor;                   // first apportionment value of the CTAP-dates row
    double trading_days_fraction;        // CTAP days / non-dormant days of the period when trading, else 0
    double period_share;                 // the CTAP's share of the accounting period's figures
    double year_factor;                  // the CTAP's length as a fraction of a year

    // Trading income and trading losses.
    double sch_d_case1;                  // trading income; negative for a loss
    double trading_losses_bf;            // f50: trading losses brought forward
    double trading_losses_bf_pre;        // f261: the part that arose before 1 April 2017
    double trading_losses_bf_post;       // f262: the part that arose from 1 April 2017
    double trading_losses_used;          // losses brought forward set against this CTAP's trading income
    double terminal_loss;                // loss kept for the cessation when the trade ends on the last day
    double trading_losses_cf;            // f51: trading losses carried forward
    double trading_losses_cf_pre;        // f263: the part that arose before 1 April 2017
    double trading_losses_cf_post;       // f264: the part that arose from 1 April 2017
    std::uint32_t losses_split_skipped;  // f265: non-zero when the before/after 1 April 2017 split is not made
    std::uint16_t fy1_year;              // financial years the CTAP falls in; `fy2_year` 0 for one year
    std::uint16_t fy2_year;
    double fy1_rate;                     // corporation-tax rate (percent) of each financial year
    double fy2_rate;
    std::uint32_t fy1_days;              // days of the CTAP in each financial year
    std::uint32_t fy2_days;
    double rd_credit_loss_surrendered;   // losses given up for the R&D tax credit
    double second_credit_loss_surrendered;  // losses given up for a second credit
    double land_remediation_loss_surrendered;  // losses given up for the land-remediation credit
    double losses_claimed_a;             // f52 (`loss_bb`): loss brought back into this CTAP from a later
                                         // period, the "losses carried back from later periods" of reports
    double losses_claimed_b;             // f53: loss of this CTAP carried back to an earlier period
    double loss_for_group_relief;        // trading loss left for group relief

    // Non-trading income.
    double loan_relationships;           // non-trading loan-relationship result (negative for a deficit)
    double sch_d_case6;                  // Schedule D Case VI income
    double investment_income;
    double taxed_income;                 // loan relationships taxed at source, grossed up (unfranked income)
    double property_income_accounts;     // property income taken from the accounts
    double sch_a_net;                    // property business result (may be negative)
    double sch_a_profit;                 // property business profit, not below 0
    double rents;                        // property income
    double property_expenses;
    double property_allowances;          // capital allowances set against property income
    double property_charges;             // balancing charges on property assets
    double sch_a_losses_bf;              // f80: property losses brought forward
    double sch_a_losses_entered;         // f81: property losses used (a figure of the return)
    double sch_a_losses_entered_prev;    // `sch_a_losses_entered` before this computation, rounded
    double sch_a_losses_cf;              // f82: property losses carried forward
    double sch_a_losses_other;           // a further property-losses figure of the return
    double gains_for_period;             // f40: chargeable gains of the period ("Gain for period")
    double capital_loss_for_period;      // f41: allowable loss of the period ("Loss for Period")
    double capital_losses_bf;            // f42: capital losses brought forward
    double capital_losses_cf;            // f43: capital losses carried forward
    double capital_losses_held_back;     // not stored: capital losses brought forward the restriction of losses
                                         // brought forward keeps from the gains (carried forward instead)

    // Profits, charges and profits chargeable.
    double total_profits;                // profits before charges and losses of the same period
    double loss_against_total_profits;   // trading loss set against total profits of the same CTAP
    double trade_charges;                // charges paid wholly for the trade
    double non_trade_charges;            // other charges
    double trade_charges_kind0;          // the two sums split by charge kinds 0 and 1
    double non_trade_charges_kind0;
    double trade_charges_kind1;
    double non_trade_charges_kind1;
    double trade_charges_excess_post;    // trading charges not relieved (CTAP from legislation date 120)
    double charges_unrelieved;           // non-trading charges neither relieved nor surrendered
    double trade_charges_used;           // trading charges set against trading income
    double trade_charges_cf;             // trading charges carried forward (before legislation date 120)
    double trade_charges_bf;             // trading charges brought forward
    double pcct;                         // profits chargeable to corporation tax
    double fii_fy1;                      // franked investment income of each slice
    double fii_fy2;
    double charges_kind3;                // charges of kinds 3, 4 and 5
    double charges_kind4;
    double charges_kind5;
    std::int32_t associates_fy1;         // f13: associated companies entered for each financial year
    std::int32_t associates_fy2;         // f14
    std::int32_t associates_used_fy1;    // associated companies used for the limits of each year
    std::int32_t associates_used_fy2;
    // f17: the CTAP's 51% group companies (they share the quarterly instalment thresholds from 1 April 2015);
    // f18: 1 once they are kept apart from the associated companies. Until then the associated companies' count
    // (a period keyed before the two were kept apart holds only that one) stands for both.
    std::int32_t group_companies;
    std::int32_t group_companies_apart;
    double marginal_relief;              // marginal relief of the CTAP
    double marginal_relief_starting;     // marginal relief total when the starting-rate band applied

    // Advance corporation tax.
    double act_paid;                     // f70: "Paid for year"
    double act_bf;                       // f72: "Brought Forward"
    double act_carried_back;             // f74: "Carried Back"
    double act_brought_back;             // f73: "Brought Back"
    double act_bf_excess;                // part of the set-off beyond the ACT paid for the year
    double act_surplus;                  // ACT paid for the year not set off
    double act_set_off;                  // ACT set against corporation tax (the ACT utilised)
    double act_cf;                       // f71: "Carried Forward"
    double tax_calculation_figure;       // f60: income tax suffered by deduction
    double reconciliation_figure;        // f61: corporation tax already paid

    // Capital allowances (the capital-allowances step clears and fills them).
    double motor_balancing_charges;
    double motor_balancing_allowances;   // positive
    double motor_wda;                    // includes individually treated motor assets
    double balancing_charges;
    double balancing_allowances;         // positive
    double wda;                          // includes individually treated other assets
    double sba_wda;                      // structures and buildings allowance
    double fya_expenditure;              // additions qualifying for first-year allowance
    double non_fya_expenditure;          // additions not qualifying

    double iba_allowances;               // f91: industrial buildings allowances
    double iba_charges;                  // f92: industrial buildings balancing charges
    double aba_allowances;               // f93: agricultural buildings allowances
    double aba_charges;                  // f94: agricultural buildings balancing charges
    double pre_date_adjustment_old;      // two period-data figures whose difference the trading step
    double pre_date_adjustment_new;      // deducts for CTAPs starting before a legislation date
    double act_written_off;              // f75: ACT "Written off"
    double shadow_act_bf;                // f76: shadow ACT "Brought Forward"
    double shadow_act_cf;                // f77: "Carried Forward"
    double shadow_act_brought_back;      // f78: "Brought Back"
    double shadow_act_carried_back;      // f79: "Carried Back"
    double shadow_act_paid;              // f300: "Treated as paid for year"
    double shadow_act_excess;
    double shadow_act_surplus;
    double shadow_act_set_off;           // shadow ACT set off (utilised)
    std::uint8_t act_limited;            // 1 when the corporation tax chargeable held the ACT set off down
    std::uint8_t spare_after_act_limited[4];  // not used by the computation
    std::uint32_t environmental_fya;     // f226 of the period: pooled environmentally friendly expenditure
    std::uint32_t environmental_fya_kept;  // f227 of the period: `environmental_fya` is not recomputed
    double pooled_additions_100;         // f248 (`pooled_additions_at_100_percent`): pooled additions at 100%
    RestrictedAllowances restricted_allowances[5];  // enterprise zones (kind 32), zero-emission goods
                                         // vehicles (2), electric charge points (64), zero-emission cars
                                         // (256), R&D allowance (128)
    double exchange_rate;                // posting currency to sterling for the CTAP (1.0 for sterling)
    char building_allowances_flag;       // f249: 'Y' when the agricultural-buildings figures are the
                                         // record's own (the reports' agricultural-figures flag)
    double currency_factor;              // `period_share` / `exchange_rate` (rate above 0), else `period_share`

    // Members that the capital-allowance passes, the pool records file and the pages read or write.
    char field_10[4];                    // f10: CT200 reference: tax office prefix
    char field_11[6];                    // f11: CT200 reference: tax district
    char field_12[6];                    // f12: CT200 reference: tax reference
    double field_96;                     // f96: long-life assets: capital allowances
    double field_97;                     // f97: long-life assets: balancing charges
    double field_98;                     // f98
    double field_200;                    // f200 (CTAP record only)
    std::int32_t override_gp_wdvbf;      // f216: pools brought forward keyed or taken from a trade list
                                         // (first CTAP)
    std::uint8_t field_229;              // f229: bring-forward marker
    double aia_limit;                    // f245: AIA limit confirmed by the user, else 0
    double aia_used;                     // f246: AIA used
    std::int32_t aia_limit_override;     // f247: 1 when the confirmed AIA limit differs from the statutory one
    double field_254;                    // f254
    std::int32_t merge_cut_off;          // first CTAP: 1 when the period is the first on or after the
                                         // cut-off date for merging the motor pool
    double aia_additions_40_percent;     // AIA additions of assets marked as 40-percent AIA additions
    double deficitBroughtBackUsed;       // loan-relationship deficit brought back from a later period and used
    std::uint32_t capital_gains_collected;  // 1: the CTAP's gains and capital losses of the period were taken from
                                            // the capital-assets module's results, not keyed for the CTAP
    std::uint8_t gains_totals_only;      // f45: 1 when "Record totals only" is ticked: the CTAP's gains are the
                                         // totals keyed (nil ones too), never the capital-assets module's
    double gains_before_april_2020;      // f46: of a CTAP across 1 April 2020, the chargeable gains accruing before
                                         // that date less the allowable losses accruing then, as stated
    std::uint8_t gains_before_april_2020_stated;  // f47: 1 once that figure is stated (nil ones too)
};
