#pragma once
// The losses deduction allowance of one CTAP as the tagged computation reports it, and the questions that decide
// whether the report shows it: whether the CTAP used losses of each kind brought in from elsewhere.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "busobjects/LossesDeductionAllowance.h"
#include "busobjects/MultipleTrade.h"
#include "outputs/computation_report/calculators/CorpTaxCalcChargeableGains.h"
#include "outputs/computation_report/calculators/CorpTaxCalcLosses.h"
#include "outputs/computation_report/calculators/CorpTaxCalcTradingLosses.h"
#include "sharedtypes/sharedtypes.h"

class CCTAP;

// One figure line of the allowance: a label, four amounts and two flags.
using LossesDeductionAllowanceValueRow = Orba::Tax::Wrappers::LossesDeductionAllowanceValueRow;

class CorpTaxCalcDeficitsNonTradeLoans;

class LossesDeductionAllowanceReportData {
public:
    using Trades = std::vector<Orba::Tax::DAL::Wrappers::CMultipleTrade>;

    // Stores the pointers (none owned); flags clear, texts and rows empty.
    LossesDeductionAllowanceReportData(G_CURRENCY* client, CCTAP* ctap, CT600Struct* returnRecord)
        : client_record(client), return_record(returnRecord), ctap(ctap) {}

    // Fills the record from the allowance worked out for the CTAP; for a CTAP wholly before the losses reform the
    // record stays as constructed. False when the allowance could not be worked out part way: the failure is
    // reported and the record is left as constructed, so that nothing half read is reported as whole.
    [[nodiscard]] bool CollectLossesDeductionAllowanceData();

    // True when the CTAP used trading losses: in the single trade's figures, losses brought forward used against
    // the same trade, against investment income or against non-trade income; otherwise, for the client's trades, a
    // trade's positive result or its losses used against investment or non-trade income. A trade the calculator
    // holds no figures for counts as having used nothing.
    static bool UsesTradingLosses(CorpTaxCalcTradingLosses* calculator, const Trades* trades);
    // The same over the calculator's figures: the single trade's and those of each trade by its id.
    static bool UsesTradingLosses(const TradingLossesFigures& single,
                                  const std::map<std::uint32_t, TradingLossesFigures>& byTrade, const Trades* trades);

    // The other kinds of loss, each false without its calculator: property losses utilised above the CTAP's own
    // property loss; management expenses utilised (deductions and reliefs) above those incurred in the CTAP;
    // non-trading losses on intangible fixed assets utilised above those incurred; capital losses brought forward
    // set against the gains of a CTAP that starts on or straddles the date from which their use is restricted.
    // True when the CTAP used non-trade deficits brought forward, against total profits or non-trading profits.
    static bool UsesNonTradeDeficits(const CorpTaxCalcDeficitsNonTradeLoans* calculator);
    static bool UsesPropertyLosses(const CorpTaxCalcPropertyLosses* calculator);
    static bool UsesManagementExpenses(const CorpTaxCalcManagementExpenses* calculator);
    static bool UsesIntangibleFixedAssetLosses(const CorpTaxCalcIntangibleFixedAssets* calculator);
    static bool UsesChargeableGains(const CorpTaxCalcChargeableGains* calculator);

    G_CURRENCY* client_record = nullptr;
    CT600Struct* return_record = nullptr;
    CCTAP* ctap = nullptr;
    std::uint8_t straddles_reform_date = 0;
    std::uint8_t qualifies_for_relief_allocation = 0;
    std::uint8_t has_restricted_brought_forward_losses = 0;
    std::uint8_t uses_chargeable_gains = 0;
    std::string pre_reform_date_range;
    std::string post_reform_date_range;
    LossesDeductionAllowanceValueRow somp_pre_reform_profits;
    LossesDeductionAllowanceValueRow somp_post_reform_profits;
    LossesDeductionAllowanceValueRow corp_modified_profits;
    std::vector<LossesDeductionAllowanceValueRow> corp_in_year_reliefs;
    LossesDeductionAllowanceValueRow corp_in_year_reliefs_total;
    LossesDeductionAllowanceValueRow corp_qualifying_profit;
    LossesDeductionAllowanceValueRow corp_apportioned_qualifying_profit;
    std::uint8_t corp_apportioned_qualifying_profit_given = 0;
    LossesDeductionAllowanceValueRow deduction_allowance;
    std::uint8_t uses_group_deduction_allowance = 0;
    LossesDeductionAllowanceValueRow corp_relevant_profits;
    LossesDeductionAllowanceValueRow corm_relevant_profits_50_percent;
    LossesDeductionAllowanceValueRow corm_relevant_maximum;

private:
    void Reset();
};
