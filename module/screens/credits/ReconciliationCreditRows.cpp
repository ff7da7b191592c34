/*
 * Fills the credit rows of the tax reconciliation screen from other forms and from the CT600's box
 * texts. The first-year credit's figures are looked up afresh at each call, so the maximum, the
 * check on leaving the row and the form behind its Edit button rest on the same lookup. Both edit
 * functions run their form on a clone of the reconciliation and copy it back after OK alone, then
 * store it. A cancelled form therefore leaves the caller's object as it was.
 */
#include "screens/credits/ReconciliationCreditRows.h"

#include "computation/UIAccess.h"
#include "computation/credits/FirstYearTaxCreditLimits.h"
#include "screens/capital_allowances/claims/CapitalAllowancesFYTaxCreditUI.h"
#include "screens/credits/LandRemediationTaxCreditForm.h"
#include "screens/credits/MultipleTradeFirstYearTaxCreditUI.h"
#include "taxdata/TaxBusinessObjectBroker.h"

namespace {

std::int32_t CodeOf(CTAPNo ctap) {
    return static_cast<std::int32_t>(CCTAPEnumerationSupport::CTAPEnumToDvar1350Value(ctap, false));
}

// The box-number label and the description of each row, in the rows' order (the CT600 box types 0 to 19).
struct RowLabel {
    long number;
    long description;
};
// A pair's index is also the box type asked of the broker, so the order carries meaning: {20043,
// 50150} stands at index 9 and gets the texts of type 9. A pair moved or inserted would shift the
// texts of the rows after it.
constexpr RowLabel kRowLabels[] = {
    {20053, 50162}, {20035, 50151}, {20036, 50157}, {20037, 50492}, {20038, 50147}, {20039, 50148}, {20040, 50166},
    {20041, 50169}, {20042, 50149}, {20043, 50150}, {20044, 50223}, {20045, 50152}, {20046, 50153}, {20054, 50165},
    {20047, 50154}, {20048, 50155}, {20049, 50156}, {20050, 50158}, {20051, 50167}, {20052, 50159}};
constexpr long kPayableCaptionEarlier = 50541;  // row 570's caption on the return before the version-3 pages
constexpr int kPayableRow = 9;

}  // namespace

void SetFirstYearTaxCreditEntryMode(fp_MONEY_FIELD& row, fp_BUTTON_FIELD& edit, const ReconciliationCTAP& c) {
    const bool viaForm =
        c.multipleTrades || CBusinessTaxLegislation::GetCapAllowFirstYearTaxCreditStraddles(c.start, c.end);
    // The row stays enabled in both modes; the display-only flag is what keeps figures from being
    // keyed past the form.
    row.set_flag_display_only(viaForm);
    row.enable(true);
    edit.show(viaForm);
    edit.enable(viaForm);
}

double GetMaximumFirstYearTaxCredit(const ReconciliationCTAP& c) {
    return MaximumFirstYearTaxCredit(CTAPFirstYearTaxCreditFigures(CodeOf(c.ctap)), c.start, c.end);
}

long ValidateFirstYearTaxCredit(double entered, const ReconciliationCTAP& c, long rowField) {
    // Read once, so that the warning quotes the same loss and maximum the amount was checked
    // against.
    const FirstYearTaxCreditFigures figures = CTAPFirstYearTaxCreditFigures(CodeOf(c.ctap));
    const double maximum = MaximumFirstYearTaxCredit(figures, c.start, c.end);
    if (IsFirstYearTaxCreditWithinLimit(entered, maximum)) return 0;
    CTaxWarningMessages().ShowFYATaxCreditWarning(entered, figures.loss, maximum,
                                                  FirstYearTaxCreditPercentage(c.start, c.end));
    return rowField;
}

bool EditFirstYearTaxCredit(CReconciliation& reconciliation, const ReconciliationCTAP& c) {
    const FirstYearTaxCreditFigures figures = CTAPFirstYearTaxCreditFigures(CodeOf(c.ctap));
    const double maximum = MaximumFirstYearTaxCredit(figures, c.start, c.end);
    const counted_ptr<CReconciliation> copy = reconciliation.Clone();
    const bool confirmed =
        c.multipleTrades
            ? RunMultipleTradeFirstYearTaxCreditUI(c.ctap, copy, maximum, &c.client, c.start, c.end, long(c.period))
            : RunCapitalAllowancesFYTaxCreditUI(c.ctap, copy, maximum, &c.client, c.start, c.end,
                                                std::int32_t(c.period), figures.loss, figures.pooled,
                                                figures.nonPooled);
    // Cancel counts as success: nothing was to be stored, and false is kept for a refused store.
    if (!confirmed) return true;
    reconciliation.Copy(*copy);
    return reconciliation.EnsurePersisted();
}

bool EditLandRemediationTaxCredit(CReconciliation& reconciliation, const ReconciliationCTAP& c) {
    const counted_ptr<CReconciliation> copy = reconciliation.Clone();
    if (!RunLandRemediationTaxCreditForm(&c.client, long(c.period), c.ctap, copy, c.start, c.end)) return true;
    reconciliation.Copy(*copy);
    return reconciliation.EnsurePersisted();
}

void SetReconciliationBoxLabels(fp_FORM& form, std::int32_t start) {
    const CCT600BoxNumbers boxes = CTaxBusinessObjectBroker::GetCT600BoxNumbers();
    for (int type = 0; type < int(std::size(kRowLabels)); ++type) {
        form.set_control_text(kRowLabels[type].number, boxes.GetBoxNumber(type, start));
        form.set_control_text(kRowLabels[type].description, boxes.GetBoxDescription(type, start));
    }
    // Both captions of the payable row get the same description; the start date then decides which
    // one shows.
    form.set_control_text(kPayableCaptionEarlier, boxes.GetBoxDescription(kPayableRow, start));
    const bool post2015 = CBusinessTaxLegislation::GetIsUsingPostApril2015CT600(start);
    form.show_field(kRowLabels[kPayableRow].description, post2015);
    form.show_field(kPayableCaptionEarlier, !post2015);
}
