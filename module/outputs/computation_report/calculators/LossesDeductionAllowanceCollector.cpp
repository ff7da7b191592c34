// Filling a CTAP's losses deduction allowance record from the allowance the wrapper works out, and the question of
// whether the CTAP used non-trade deficits brought forward.
#include <exception>
#include <string>

#include "bustax/bustaxerror.h"
#include "bustaxperiod/AccountPeriod.h"
#include "helpers/kqhelpers.h"
#include "outputs/computation_report/calculators/CorpTaxCalcDeductions.h"
#include "outputs/computation_report/calculators/LossesDeductionAllowanceReportData.h"
#include "taxdata/LegislationDates.h"

namespace {

constexpr const char* kSource = "LossesDeductionAllowanceCollector.cpp";

}  // namespace

// Assigning a newly constructed object returns every field to its default, so a field added later
// with an initialiser is cleared without a change here. The three pointers are carried across, as
// the record still belongs to the same CTAP.
void LossesDeductionAllowanceReportData::Reset() {
    G_CURRENCY* const client = client_record;
    CT600Struct* const record = return_record;
    CCTAP* const owner = ctap;
    *this = LossesDeductionAllowanceReportData(client, owner, record);
}

bool LossesDeductionAllowanceReportData::CollectLossesDeductionAllowanceData() {
    // Clearing first means a repeated call cannot keep earlier figures, and the early returns
    // below leave a blank record.
    Reset();
    if (client_record == nullptr || ctap == nullptr) return true;
    const auto start = static_cast<std::int32_t>(ctap->GetStartDate());
    const auto end = static_cast<std::int32_t>(ctap->GetEndDate());
    const int type = CBusinessTaxLegislation::GetLossesLegislationType(start, end);
    // Having nothing to report is not a failure, so the other legislation types return true with
    // the record blank.
    if (type != 1 && type != 2) return true;

    Orba::Tax::Wrappers::LossesDeductionAllowanceData figures{};
    // The figures must be filled before the wrapper is built, because its constructor takes them.
    LossesDeductionAllowanceHelper(return_record, ctap->GetCTAXResult()).FillLossesDeductionAllowanceData(figures);
    try {
        Orba::Tax::Wrappers::CorpLossesDeductionAllowanceWrapper wrapper(client_record->client_no,
                                                                         client_record->period_id, ctap->GetCTAPNo(),
                                                                         figures);
        straddles_reform_date = wrapper.GetIsStraddlingReformDate() ? 1 : 0;
        qualifies_for_relief_allocation = wrapper.GetQualifiesForReliefAllocation() ? 1 : 0;
        has_restricted_brought_forward_losses = wrapper.GetHasRestrictedBroughtForwardLosses() ? 1 : 0;
        uses_chargeable_gains = wrapper.GetIsUsingChargeableGains() ? 1 : 0;
        // Without a straddle the two range texts stay empty, so test the flag before showing them.
        if (straddles_reform_date != 0) {
            pre_reform_date_range = wrapper.GetPreReformDateRangeText();
            post_reform_date_range = wrapper.GetPostReformDateRangeText();
        }
        // Both branches set the deduction allowance and the group flag, from different getters.
        // The other profit and relief rows are filled in this branch alone and keep their defaults
        // otherwise, so readers should check this flag before using them.
        if (qualifies_for_relief_allocation != 0) {
            somp_pre_reform_profits = wrapper.GetSOMPPreReformProfits();
            somp_post_reform_profits = wrapper.GetSOMPPostReformProfits();
            corp_modified_profits = wrapper.GetCORPModifiedProfits();
            wrapper.GetCORPInYearReliefs(corp_in_year_reliefs);
            corp_in_year_reliefs_total = wrapper.GetCORPInYearReliefsTotal();
            corp_qualifying_profit = wrapper.GetCORPQualifyingProfit();
            // The getter's answer is kept beside the figure, which lets a reader tell an amount
            // that was not given from one of zero.
            corp_apportioned_qualifying_profit_given =
                wrapper.GetCORPApportionedQualifyingProfit(corp_apportioned_qualifying_profit) ? 1 : 0;
            uses_group_deduction_allowance = wrapper.GetIsUsingCORPGroupDeductionAllowance() ? 1 : 0;
            deduction_allowance = wrapper.GetCORPDeductionAllowance();
            corp_relevant_profits = wrapper.GetCORPRelevantProfits();
            corm_relevant_profits_50_percent = wrapper.GetCORMRelevantProfits50Percent();
            corm_relevant_maximum = wrapper.GetCORMRelevantMaximum();
        } else {
            deduction_allowance = wrapper.GetSODADeductionAllowance();
            uses_group_deduction_allowance = wrapper.GetIsUsingSODAGroupDeductionAllowance() ? 1 : 0;
        }
    } catch (const std::exception& e) {
        _BusTaxError(0, (std::string("The losses deduction allowance could not be worked out: ") + e.what()).c_str(),
                     0, kSource, __LINE__);
        // If, say, the qualifying profit getter throws, the modified profits and reliefs have
        // already been stored; this discards them along with the flags.
        Reset();
        return false;
    }
    return true;
}

// Either return field is enough for a yes, and the test is for any difference from zero, so a
// negative amount counts too. HasDeficits is asked first: without deficits the return fields are
// not consulted.
bool LossesDeductionAllowanceReportData::UsesNonTradeDeficits(const CorpTaxCalcDeficitsNonTradeLoans* calculator) {
    if (calculator == nullptr || calculator->return_record == nullptr || !calculator->HasDeficits()) return false;
    const CT600Struct& r = *calculator->return_record;
    // Against total profits (which include the trade's) first, then against non-trading profits.
    return kqdoubcmp(r.deductions_and_reliefs.CarriedForwardNonTradeDeficits, 0.0) != 0 ||
           kqdoubcmp(r.income.b.NonTradeDeficitsBroughtForward, 0.0) != 0;
}
