/*
 * Warns that a CTAP has instalments due but no payments of them recorded, and remembers when the
 * person no longer wants to be told. The form takes its client, period and CTAP when it is built,
 * and both the tests and the stored dismissal use those three. The need test reads the dismissal
 * first, then the CTAP's result, the due-date options, the instalment finding and last the
 * recorded payments. The payments are read for the client in g_CTaxCurrency, so the form must be
 * built for the loaded client.
 */
#include "screens/instalments/QuarterlyInstalmentWarningUI.h"

#include <vector>

#include "computation/InstalmentFinding.h"
#include "records/client/CTAPAccessors.h"
#include "records/client/ClientRecord.h"
#include "records/client/ClientTransactions.h"
#include "records/computation_report/CorpTaxComputationOptionsModel.h"
#include "recordstore/kqhelpers.h"
#include "reporting/Reporting.h"
#include "winctl/boxes.h"

namespace {

constexpr int kInstalmentPaymentsClass = 3;

// The text is split after \xA3 because a hex escape takes every hex digit that follows: joined up,
// the 1 of 1.5 would be read as part of the escape.
const fp_DIALOG_REGISTRATION kWarningTable{
    {kQuarterlyInstalmentWarningDialog,
     "Quarterly Instalment Payment warning",
     {{1, "OK"},
      {-1,
       "As the profit is \xC2\xA3" "1.5 million or higher and the quarterly instalments have not been set up, the "
       "computation will not show the payment dates and amounts.\n\nThese need to be entered in "
       "Administration/Client Account.",
       fp_CONTROL_KIND::Static},
      {kQuarterlyInstalmentWarningTick, "Do not show this warning again for this CTAP"}}}};

}  // namespace

CQuarterlyInstalmentWarningUI::CQuarterlyInstalmentWarningUI(std::int32_t clientNo, std::int32_t periodId,
                                                             std::int32_t ctapCode)
    : fp_FORM(kQuarterlyInstalmentWarningDialog),
      tick_(kQuarterlyInstalmentWarningTick),
      client_no_(clientNo),
      period_id_(periodId),
      ctap_code_(ctapCode) {
    open_invisible(true);
}

CQuarterlyInstalmentWarningUI::~CQuarterlyInstalmentWarningUI() = default;

// Without the tick nothing is written, so a dismissal stored earlier stays. A failed save is only
// reported: the form still closes, and the CTAP is not dismissed.
long CQuarterlyInstalmentWarningUI::form_exit() {
    if (tick_.get()) {
        CCorpTaxComputationOptionsModel options(static_cast<std::uint32_t>(client_no_),
                                                static_cast<std::uint32_t>(period_id_),
                                                static_cast<std::uint32_t>(ctap_code_));
        options.setSuppressQuarterlyInstalmentWarning(true, true);
        if (!options.Save()) wp_display("The warning could not be dismissed: its option was not stored.");
    }
    return 0;
}

bool CQuarterlyInstalmentWarningUI::IsQuarterlyInstalmentWarningDismissed() {
    const CCorpTaxComputationOptionsModel options(static_cast<std::uint32_t>(client_no_),
                                                  static_cast<std::uint32_t>(period_id_),
                                                  static_cast<std::uint32_t>(ctap_code_));
    return options.getSuppressQuarterlyInstalmentWarning();
}

// The stored dismissal is tested first, so a dismissed CTAP costs no instalment finding and no
// reading of payments.
bool CQuarterlyInstalmentWarningUI::IsQuarterlyInstalmentWarningNeeded() {
    return !IsQuarterlyInstalmentWarningDismissed() && QuarterlyInstalmentsMissing();
}

bool CQuarterlyInstalmentWarningUI::IsPaymentDueDateSuppressed(std::int32_t clientNo, std::int32_t periodId,
                                                               std::int32_t ctapCode) {
    CComputationOptions practice;
    // Practice options that cannot be loaded count as not suppressing, and the CTAP's own option
    // then decides.
    if (practice.Load() && practice.GetSuppressPaymentDueDate()) return true;
    const CCorpTaxComputationOptionsModel options(static_cast<std::uint32_t>(clientNo),
                                                  static_cast<std::uint32_t>(periodId),
                                                  static_cast<std::uint32_t>(ctapCode));
    return options.getSuppressPaymentDueDateDetails();
}

bool CQuarterlyInstalmentWarningUI::QuarterlyInstalmentsMissing() {
    // Without the CTAP's result record there are no profits to test: no warning.
    const ctap_datastruct* result = GetCTAPDataForCTAP(ctap_code_);
    if (result == nullptr) return false;
    const double profits = result->pcct;
    if (kqdoubcmp(profits, 0) <= 0) return false;
    if (IsPaymentDueDateSuppressed(client_no_, period_id_, ctap_code_)) return false;
    // The warning says what the workings find: instalments are due from a large or very large company, by the
    // thresholds shared among the companies and cut for a short CTAP (not from one large for the first time, nor
    // from one whose liability is too small to be paid by instalments).
    const InstalmentFinding finding = FindInstalmentsOfCTAP(ctap_code_);
    // A finding that is not known gives no warning, the same as a company that is not large.
    if (!finding.known || finding.plan.size == instalments::CompanySize::NotLarge) return false;
    std::vector<ClientTransaction> payments;
    CollectClientTransactions(g_CTaxCurrency.client_ref, static_cast<std::uint32_t>(result->ctap_end.GetDay()),
                              payments, kInstalmentPaymentsClass);
    // One recorded payment is enough to stop the warning, whatever its amount.
    return payments.empty();
}
