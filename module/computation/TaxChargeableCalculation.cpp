/*
 * Works out a CTAP's tax by financial year and picks a rate by a profit limit. CalculateChargeable
 * first decides whether the profits are split over two years, then fills both year lines and adds
 * up their tax. SelectRate stands apart and shares only the above-0 test.
 */
#include "computation/TaxChargeableCalculation.h"

#include "computation/CorporationTaxComputation.h"
#include "recordstore/kqhelpers.h"
#include "taxdata/CTAPEnumerationSupport.h"

namespace {

bool Above0(double v) { return kqdoubcmp(v, 0.0) > 0; }

double NotBelow0(double v) { return v < 0 ? 0.0 : v; }

// The tax of one line whose profit is above 0: profit × rate / 100, not below 0, when the amount the line stands
// for and the rate are both above 0; otherwise 0.
double LineTax(double profit, double amount, double rate) {
    // The amount only decides whether there is tax: a profit of 50,000 at rate 19 gives 9,500 for
    // any amount above 0.
    return Above0(amount) && Above0(rate) ? NotBelow0(profit * rate / 100.0) : 0.0;
}

}  // namespace

void TaxChargeableCalculation::CalculateChargeable(CTChargeStruct& out, double fy1Profit, double fy2Profit,
                                                   int fy1Year, int fy2Year, double singleProfit, double rate1,
                                                   double rate2, double fy1Amount, double fy2Amount,
                                                   double profitsChargeable) const {
    out.fy1_year = static_cast<std::uint16_t>(fy1Year);
    // With neither year's profit above 0, even a two-year CTAP is treated as a single line.
    const bool split = fy2Year != 0 && (Above0(fy1Profit) || Above0(fy2Profit));

    out.fy1_profit = split ? fy1Profit : singleProfit;
    out.fy1_rate = rate1;
    // A year without profits (nil or a loss) has no tax; nothing is kept from an earlier calculation.
    out.fy1_tax = 0.0;
    // Unsplit, the tax is worked on profitsChargeable, although the line shows singleProfit.
    if (Above0(out.fy1_profit))
        out.fy1_tax = split ? LineTax(fy1Profit, fy1Amount, rate1) : LineTax(profitsChargeable, singleProfit, rate1);

    if (split) {
        // Derived from the first year; fy2Year itself serves only in the split test.
        out.fy2_year = static_cast<std::uint16_t>(out.fy1_year + 1);
        out.fy2_profit = fy2Profit;
        out.fy2_rate = rate2;
        out.fy2_tax = Above0(fy2Profit) ? LineTax(fy2Profit, fy2Amount, rate2) : 0.0;
    } else {
        // Cleared so that a reused struct adds no earlier second-year tax to the total.
        out.fy2_year = 0;
        out.fy2_profit = 0.0;
        out.fy2_rate = 0.0;
        out.fy2_tax = 0.0;
    }

    if (kqdoubcmp(out.fy1_profit, 0.0) != 0 && kqdoubcmp(out.fy1_rate, 0.0) == 0) out.fy1_tax = 0.0;
    if (kqdoubcmp(out.fy2_profit, 0.0) != 0 && kqdoubcmp(out.fy2_rate, 0.0) == 0) out.fy2_tax = 0.0;
    out.total_tax = out.fy1_tax + out.fy2_tax;
}

double ProfitLimitRateSelector::SelectRate(double profit, double limit, double amount, double lowerRate,
                                           double higherRate, std::int32_t code) const {
    if (!Above0(profit) || !Above0(amount)) return 0.0;
    const int ctapNo = static_cast<int>(CCTAPEnumerationSupport::Dvar1350ValueToCTAPEnum(code));
    // A profit equal to the limit still gets the lower rate; the company's status matters only up
    // to the limit.
    if (kqdoubcmp(profit, limit) <= 0 && !CompanyIsCloseInvestmentHolding(ctapNo)) return lowerRate;
    return higherRate;
}
