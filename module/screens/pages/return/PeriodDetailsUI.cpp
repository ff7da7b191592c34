/*
 * Shows the loaded period's end date with two ticks, trade commenced and trade ceased, and on OK
 * turns them into stored flags and pool settings. The constructor loads the ticks from
 * g_PeriodData; form_exit queries a new cessation, sets the CTAPs up again, computes, writes the
 * flags, and only then marks the pools. The work runs on the globals g_CTaxCurrency and
 * g_PeriodData, so a period has to be loaded before RunPeriodDetailsScreen is called.
 */
#include "screens/pages/return/PeriodDetailsUI.h"

#include "bustaxperiod/AccountPeriod.h"
#include "computation/CTAPComputation.h"
#include "computation/capital_allowances/AssetCTAPPasses.h"
#include "computation/capital_allowances/CapitalAllowanceArithmetic.h"
#include "forms/forms.h"
#include "forms/format.h"
#include "records/client/AccountPeriodSetup.h"
#include "records/client/CTAPAccessors.h"
#include "records/client/ClientRecord.h"
#include "taxdata/CTAPEnumerationSupport.h"
#include "taxdata/TaxBusinessObjectBroker.h"
#include "winctl/boxes.h"

namespace {

constexpr int kDialog = 101;
constexpr long kPeriodEnding = 1014;
constexpr long kCommenced = 1012;
constexpr long kCeased = 1013;

const fp_DIALOG_REGISTRATION kDialogTable{
    {kDialog,
     "Account Period Details",
     {{kPeriodEnding, "Period ending"},
      {kCommenced, "Trade commenced \n in this period:"},
      {kCeased, "Trade ceased \n in this period:"},
      {1015,
       "Vazivudi Rur now uses the \"trading ceased\" date to trigger a balancing event on the general pool. Use the F8 "
       "key to remove a tick in this field if required. See the help for further information.",
       fp_CONTROL_KIND::Static},
      {1, "OK"},
      {2, "Cancel"}}}};

class PeriodDetailsScreen : public fp_FORM {
public:
    // The dialog is opened before its fields are given values. The ceased tick is read back last,
    // so that form_exit can tell a tick added in this session from one that was already stored.
    PeriodDetailsScreen()
        : fp_FORM(kDialog), ending_(kPeriodEnding, 128, FP_FLAG_PROTECT), commenced_(kCommenced), ceased_(kCeased) {
        open(true);
        ending_.set("Period ending - " + fp::FormatDate(g_CTaxCurrency.period_end.GetDay()));
        commenced_.set(g_PeriodData.field_15 == 'Y');
        ceased_.set(g_PeriodData.last_yr == 'Y');
        ceasedWhenOpened_ = ceased_.get();
    }

    long field_pushed(long, bool&) override { return 0; }

    long form_exit() override {
        const bool ceased = ceased_.get();
        // Asked only for a fresh tick: with last_yr 'Y' on opening, ceasedWhenOpened_ is true and
        // the question is skipped. If the answer is not Yes, the tick is taken out and the field's
        // id is returned instead of 0, so nothing has been written by then.
        if (ceased && ceased != ceasedWhenOpened_ && HasLaterAccountingPeriod(&g_CTaxCurrency)) {
            if (MessageBoxA(nullptr, "Later period are registered in ORBA. Did trade really cease in this period?",
                            "Periods", MB_YESNO) != IDYES) {
                ceased_.set(false);
                return kCeased;
            }
        }
        if (!CTAPsInitialisation().InitialiseCTAPs(&g_CTaxCurrency)) {
            (void)wp_messagebox("Account Period Details", "^eThe period's CTAPs could not be set up again.");
            return kCeased;
        }
        g_CurrentCTAPCode = 6;
        g_ComputeCTAPCode = 6;
        if (g_CTaxCurrency.ctap_data != nullptr) static_cast<void>(batch_corp_tax(&g_CTaxCurrency, g_CTaxCurrency.ctap_data, false));
        // The snapshot lets a failed write put both flags back, so that g_PeriodData does not
        // claim a cessation that was not stored.
        const PERIOD_DATA before = g_PeriodData;
        g_PeriodData.last_yr = ceased ? 'Y' : 'N';
        g_PeriodData.field_15 = commenced_.get() ? 'Y' : 'N';
        if (!BusinessTaxPeriods().WritePeriodData(&g_CTaxCurrency, g_PeriodData.trade_no)) {
            g_PeriodData = before;
            (void)wp_messagebox("Account Period Details", "^eThe period details could not be saved.");
            return kCeased;
        }
        // Sent only after the write succeeded; the failure path above has already returned.
        CTaxBusinessObjectBroker::Event(9, g_CTaxCurrency.client_ref, g_CTaxCurrency.chart_code,
                                        g_CTaxCurrency.period_id);
        SetBalancingEvent(ceased);
        // The CTAP was computed above before the flags changed: its figures no longer stand, and the next caller
        // that needs the computation current runs every CTAP again, the last trading CTAP's pools then closing (or
        // not) by the flag stored.
        if (g_CTaxCurrency.ctap_data != nullptr) g_CTaxCurrency.ctap_data->computed = kCTAPNotComputed;
        return 0;
    }

private:
    // The general and motor pools of the last trading CTAP close with a balancing event when the trade ceased.
    static void SetBalancingEvent(bool ceased) {
        // Each lookup may give null, for the period, its collection, the last trading CTAP or its
        // result, and the method then ends without touching a pool.
        CAccountPeriod* period = g_CTaxCurrency.account_period;
        CCTAPCollection* ctaps = period != nullptr ? period->GetCTAPCollection() : nullptr;
        const CCTAP* last = ctaps != nullptr ? ctaps->GetLastTrading() : nullptr;
        if (last == nullptr) return;
        ctap_datastruct* result = GetCTAPDataForCTAP(
            static_cast<std::int32_t>(CCTAPEnumerationSupport::CTAPEnumToDvar1350Value(last->GetCTAPNo(), false)));
        if (result == nullptr) return;
        for (ap_data* pool : {result->general_pool, result->motor_pool})
            if (pool != nullptr) pool->balca = ceased ? 1 : 0;
        // With the tick removed, clearing balca is enough here, since form_exit then marks the
        // CTAP as not computed. With it set, both pools are carried forward at once, and this has
        // to follow the loop because balca must already be 1.
        if (!ceased) return;
        if (result->general_pool != nullptr) CarryForwardPool(result->general_pool, 1);
        if (result->motor_pool != nullptr) CarryForwardPool(result->motor_pool, 2);
        if (!RefreshPeriodPoolsFromCTAPs(&g_CTaxCurrency, &g_PeriodData))
            (void)wp_messagebox("Account Period Details", "^eThe period's pools could not be stored.");
    }

    fp_STRING_FIELD ending_;
    fp_TICK_FIELD commenced_;
    fp_TICK_FIELD ceased_;
    bool ceasedWhenOpened_ = false;
};

}  // namespace

// A period number of -1 stands for no following period. The record is read without a null check,
// so the caller must pass a loaded one.
bool HasLaterAccountingPeriod(const G_CURRENCY* record) {
    return AccountPeriodHelper().GetFollowingPeriodNumber(record, record->period_end.GetDay()) != -1;
}

bool RunPeriodDetailsScreen() {
    bool confirmed = false;
    {
        PeriodDetailsScreen screen;
        confirmed = screen.process();
    }
    return confirmed;
}
