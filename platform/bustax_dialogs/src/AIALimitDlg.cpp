/*
 * Runs two small modal forms, one to key an allowance limit and one to choose a trade. Each form
 * checks its input in form_exit, where 0 lets it close and a field id refuses the exit. The
 * callers read a field only after process() has returned true.
 */
#include "bustaxdialogs/AIALimitDlg.h"

#include "busobjects/MultipleTrade.h"
#include "winctl/boxes.h"

using Orba::Tax::DAL::Wrappers::CMultipleTrade;

namespace {

const fp_DIALOG_REGISTRATION kLimitDialog{{CAIALimitDlg::kDialogId,
                                           "Annual Investment Allowance Limit",
                                           {{CAIALimitDlg::kStatutory, "Statutory AIA limit"},
                                            {CAIALimitDlg::kLimit, "AIA limit in force"}}}};

const fp_DIALOG_REGISTRATION kTradeDialog{{CTradePicker::kDialogId, "Select Trade", {{CTradePicker::kTrade, "Trade"}}}};

class TradePickerForm : public fp_FORM {
public:
    TradePickerForm() : fp_FORM(CTradePicker::kDialogId) {}
    long form_exit() override {
        // A negative value counts as no choice, so after a confirmed form SelectTrade returns an
        // id of 0 or more.
        if (trade.get() >= 0) return 0;
        wp_messagebox("Select Trade", "Choose a trade.");
        return CTradePicker::kTrade;
    }
    fp_COMBO_FIELD trade{CTradePicker::kTrade, 40};
};

}  // namespace

CAIALimitDlg::CAIALimitDlg(const G_CURRENCY* /*client*/, double statutory) : fp_FORM(kDialogId) {
    statutory_.set(statutory);
    statutory_.set_flag_display_only();
    limit_.set_flag_no_negatives();
}

bool CAIALimitDlg::Show(double& limit) {
    limit_.set(limit);
    // On cancel the caller's limit keeps the value it came in with.
    if (!process()) return false;
    limit = limit_.get();
    return true;
}

long CAIALimitDlg::form_exit() {
    // Empty differs from a keyed zero: with a statutory limit of 1000, empty becomes 1000 while 0
    // stays 0.
    if (limit_.is_null()) {
        // Left empty: the limit in force is the statutory one, not nil.
        limit_.set(statutory_.get());
        const std::string kept = "\"AIA limit in force\" was left empty: the statutory limit of \xC2\xA3" +
                                 limit_.text() + " is kept.";
        wp_messagebox(title().c_str(), kept.c_str());
        return 0;
    }
    if (limit_.get() >= 0) return 0;
    wp_messagebox(title().c_str(), "The AIA limit cannot be negative.");
    return kLimit;
}

long CTradePicker::SelectTrade(const PMCO_INT_REF& client, long periodStart, long periodEnd) {
    const std::vector<CMultipleTrade> trades = CMultipleTrade::ReadTrades(client, periodStart, periodEnd);
    // The same -1 answers both no trades in the period and a cancelled form.
    if (trades.empty()) return -1;
    TradePickerForm form;
    for (const CMultipleTrade& t : trades) form.trade.add_mapping(t.GetName(), t.GetMultipleTradeId());
    if (!form.process()) return -1;
    return form.trade.get();
}
