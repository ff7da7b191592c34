#pragma once
// The module's face for reading the figures of a computed CTAP of the loaded client: its tax lines as the return
// states them and its return record.

#include <cstdint>
#include <string>
#include <vector>

#include "sharedtypes/ct600struct.h"
#include "sharedtypes/sharedtypes.h"

// The net chargeable gains of the CTAP as its result record holds them: gains less the capital losses of the period
// and those brought forward, not below 0.
double GetNetChargeableGains(const ctap_datastruct* result);

// The CTAP's 51% group companies as its computation counts them: as keyed apart, else the associated companies (the
// larger year's count, never below none), which stand for them until they are keyed.
std::int32_t GroupCompaniesOf(const ctap_datastruct& r);

namespace ctax {

// One part of a financial year's profits as it is taxed: the profits in whole pounds, their rate and their tax.
struct TaxedPart {
    double profits = 0;
    double rate = 0;  // percent
    double tax = 0;
};

struct SliceTax {
    bool present = false;  // the CTAP reaches this financial year
    int financial_year = 0;
    double profits = 0;        // the year's share of the profits chargeable
    double taxed_profits = 0;  // that share in whole pounds, as it is taxed
    // Percent: the rate the year's tax was worked at (that of its one taxed part; with several parts, the main
    // profits' rate, each part's own in the parts below).
    double rate = 0;
    double main = 0;              // tax on the profits that are neither ring-fence nor Northern Ireland profits
    double ring_fence = 0;        // tax on the ring-fence profits
    double northern_ireland = 0;  // tax on the Northern Ireland profits
    double tax = 0;               // the year's tax as the chargeable figure takes it
    TaxedPart main_part, ring_fence_part, northern_ireland_part;
    // How many of the three parts have profits taxed.
    int TaxedParts() const {
        return (main_part.profits > 0) + (ring_fence_part.profits > 0) + (northern_ireland_part.profits > 0);
    }
};

// The tax of each financial year, the marginal relief and the corporation tax chargeable (each line to the penny,
// so that they add up), then the reliefs in terms of tax down to the tax payable.
struct TaxLines {
    SliceTax years[2];
    double corporation_tax = 0;  // the years' tax
    double marginal_relief = 0;
    bool ncd_tax_higher = false;  // the chargeable figure is the tax under the non-corporate distribution rules
    double chargeable = 0;        // corporation_tax - marginal_relief (or the NCD tax)
    bool payable_known = false;   // the CTAP has a return record, so the figures below were worked out
    double reliefs = 0;           // reliefs and deductions in terms of tax (ACT, double taxation relief, ...)
    double community_investment_relief = 0;  // box 445, no more than the tax it may relieve
    double double_taxation_relief = 0;       // box 450, no more than the tax left after box 445
    double group_relief = 0;                 // box 310, no more than the profits it may relieve
    double group_relief_carried_forward = 0;  // box 312
    // A claim or relief keyed above what it may relieve, one text each naming both figures and what is taken.
    std::vector<std::string> reliefs_limited;
    double net_liability = 0;     // max(0, chargeable - reliefs)
    double tax_chargeable = 0;    // net liability + tax on loans to participators, CFC tax, levies, supplementary charge
    double income_tax_deducted = 0;
    double tax_payable = 0;       // the self-assessment of tax payable (box 525), before the credits below
    double income_tax_repayable = 0;
    // The credits set against the tax payable and those paid out, as the return states them.
    double research_and_development_credit = 0;  // box 530
    double creatives_tax_credit = 0;             // box 540
    double total_credits = 0;                    // box 545
    double tax_outstanding = 0;                  // box 600: the tax payable less the credits and the tax paid
    double payable_rd_tax_credit = 0;            // box 875
    double payable_rd_expenditure_credit = 0;    // box 880
    double payable_creatives_tax_credit = 0;     // box 885: the creative credits the tax leaves, paid out
    double repayment_of_corporation_tax = 0;     // box 865: the tax overpaid less the credits paid out apart
};

// The tax lines of a computed CTAP of the loaded client.
TaxLines ReadTaxLines(G_CURRENCY* client, const ctap_datastruct& record);

// The return record of the CTAP of the loaded client; null without one.
const CT600Struct* ReturnRecordOf(const ctap_datastruct& record);

}  // namespace ctax
