/*
 * Yes-or-no tests over figures that the loss calculators and the return record already hold; no
 * amount is worked out or stored here. The calculators must have run beforehand, since a record
 * still at its zeros reads as no losses used. A missing calculator gives false, so a caller may
 * pass null for a kind of loss that does not apply. Amounts are compared through kqdoubcmp, whose
 * result is read by its sign.
 */
#include "outputs/computation_report/calculators/LossesDeductionAllowanceReportData.h"

#include <algorithm>

#include "bustaxperiod/AccountPeriod.h"
#include "helpers/kqhelpers.h"
#include "taxdata/LegislationDates.h"

namespace {

bool AboveZero(double amount) { return kqdoubcmp(amount, 0.0) > 0; }

}  // namespace

bool LossesDeductionAllowanceReportData::UsesTradingLosses(CorpTaxCalcTradingLosses* calculator,
                                                           const Trades* trades) {
    if (calculator == nullptr) return false;
    return UsesTradingLosses(calculator->GetCompanyLosses(), calculator->GetTradeLosses(), trades);
}

bool LossesDeductionAllowanceReportData::UsesTradingLosses(
    const TradingLossesFigures& single, const std::map<std::uint32_t, TradingLossesFigures>& byTrade,
    const Trades* trades) {
    // Nothing to report unless the CTAP has a loss or losses brought forward somewhere.
    const bool hasLosses =
        single.HasData() || std::any_of(byTrade.begin(), byTrade.end(), [](const auto& e) { return e.second.HasData(); });
    if (!hasLosses) return false;
    // The loss_against_investment_income field is the one to test: used_against_investment_income
    // is stored negative and could not pass AboveZero.
    if (single.HasData() && (AboveZero(single.bf_used_against_same_trade) ||
                             AboveZero(single.loss_against_investment_income) ||
                             AboveZero(single.used_against_non_trading_income)))
        return true;
    // Reached also when the single record has data but shows no use, so the trades can still give
    // a yes.
    if (trades == nullptr) return false;
    for (const auto& trade : *trades) {
        const auto it = byTrade.find(static_cast<std::uint32_t>(trade.GetMultipleTradeId()));
        if (it == byTrade.end()) continue;
        const TradingLossesFigures& figures = it->second;
        // The trade's own HasData is not asked. Once some record has passed the check above, a
        // trade with a result of 500 gives true even if it has no losses itself.
        if (AboveZero(figures.trading_result) || AboveZero(figures.loss_against_investment_income) ||
            AboveZero(figures.used_against_non_trading_income))
            return true;
    }
    return false;
}

bool LossesDeductionAllowanceReportData::UsesPropertyLosses(const CorpTaxCalcPropertyLosses* calculator) {
    // Use beyond the current year's loss must have come from elsewhere: 1000 utilised against a
    // loss of 400 gives true, 400 against 400 gives false.
    return calculator != nullptr && kqdoubcmp(calculator->losses_utilised, calculator->losses_in_current_year) > 0;
}

bool LossesDeductionAllowanceReportData::UsesManagementExpenses(const CorpTaxCalcManagementExpenses* calculator) {
    if (calculator == nullptr || calculator->return_record == nullptr) return false;
    const CT600Struct& r = *calculator->return_record;
    // Both amounts come from the return record rather than the calculator's own fields, so the
    // return must be filled first.
    return kqdoubcmp(r.deductions_and_reliefs.ManagementExpenses, r.management_expenses.incurred_total) > 0;
}

bool LossesDeductionAllowanceReportData::UsesIntangibleFixedAssetLosses(
    const CorpTaxCalcIntangibleFixedAssets* calculator) {
    return calculator != nullptr && kqdoubcmp(calculator->losses_utilised, calculator->losses_incurred) > 0;
}

bool LossesDeductionAllowanceReportData::UsesChargeableGains(const CorpTaxCalcChargeableGains* calculator) {
    constexpr int kCapitalLossesRestrictionDate = 125;
    if (calculator == nullptr || calculator->ctap == nullptr) return false;
    if (!AboveZero(calculator->losses_brought_forward)) return false;
    const ctap_datastruct* result = calculator->ctap->GetCTAXResult();
    if (result == nullptr) return false;
    const std::int32_t start = result->ctap_start.GetDay();
    const std::int32_t end = result->ctap_end.GetDay();
    // A CTAP that ends before the restriction date meets neither condition, so its use of capital
    // losses gives false.
    const bool restricted = start >= CBusinessTaxLegislationDates::GetDate(kCapitalLossesRestrictionDate) ||
                            CBusinessTaxLegislationDates::DoesPeriodStraddleDate(kCapitalLossesRestrictionDate, start, end);
    // The allowable losses are the capital-assets module's: none when the figures came from the result record.
    const double allowable = calculator->taken_from_result != 0 ? 0.0 : calculator->losses_utilised;
    return restricted && kqdoubcmp(allowable, 0.0) != 0;
}
