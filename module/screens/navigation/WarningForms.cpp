#include "screens/navigation/WarningForms.h"

#include "records/computation_report/CorpTaxComputationOptionsModel.h"
#include "winctl/boxes.h"

namespace {

const fp_DIALOG_REGISTRATION kPostingDateWarningTable{
    {kPostingDateWarningDialog,
     "Posting Date Warning",
     {{-1,
       "The way in which postings are allocated to CTAPs has changed. As this computation contains Schedule A and / "
       "or Non-Trading Loan Relationships it may now be different to the computation as printed in previous "
       "versions of Vazivudi Rur. Click the help for more information.",
       fp_CONTROL_KIND::Static},
      {kPostingDateWarningTick, "Do not show this warning again for this client"},
      {1, "OK"}}}};

const fp_DIALOG_REGISTRATION kAboveTheLineUpgradeWarningTable{
    {kAboveTheLineUpgradeWarningDialog,
     "ORBA Vazivudi Rur",
     {{-1,
       "Changes have been made to the calculation of the Above the Line Tax Credit in this version of ORBA "
       "Vazivudi Rur. Please review the Above the Line data entry screen and the Enhanced Tax computation.",
       fp_CONTROL_KIND::Static},
      {kAboveTheLineUpgradeWarningTick, "Do not show this warning again for this CTAP"},
      {1, "OK"}}}};

}  // namespace

CPostingDateWarningUI::CPostingDateWarningUI(std::uint32_t clientNo, std::uint32_t periodId)
    : fp_FORM(kPostingDateWarningDialog), tick_(kPostingDateWarningTick), client_no_(clientNo), period_id_(periodId) {
    open(true);
}

CPostingDateWarningUI::~CPostingDateWarningUI() = default;

long CPostingDateWarningUI::form_exit() {
    if (tick_.get()) {
        CCorpTaxComputationOptionsModel options(client_no_, period_id_, 0);
        options.setSuppressPostingDateWarning(true, true);
        if (!options.Save()) wp_display("The warning could not be dismissed: its option was not stored.");
    }
    return 0;
}

void ShowPostingDateWarning(std::uint32_t clientNo, std::uint32_t periodId) {
    CPostingDateWarningUI form(clientNo, periodId);
    (void)form.process();  // OK or cancel both close it; the tick is stored on the way out
}

AboveTheLineUpgradeWarningUI::AboveTheLineUpgradeWarningUI()
    : fp_FORM(kAboveTheLineUpgradeWarningDialog), tick_(kAboveTheLineUpgradeWarningTick) {
    open_invisible(true);
    show_form(1);
}

AboveTheLineUpgradeWarningUI::~AboveTheLineUpgradeWarningUI() = default;
