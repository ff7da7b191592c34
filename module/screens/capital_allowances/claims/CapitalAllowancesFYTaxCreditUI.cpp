/*
 * Lets the user key the first year tax credit as two amounts, before and after 1 April 2018, and
 * stores them with their total in a reconciliation. The form opens on the figures the
 * reconciliation holds. Leaving either amount checks it against a limit apportioned by days from
 * the loss and the pooled and non-pooled figures, then refreshes the total. Accepting the form
 * writes all three amounts back and persists them, and the form comes up again if that fails while
 * write access is held.
 */
#include "screens/capital_allowances/claims/CapitalAllowancesFYTaxCreditUI.h"

#include "bustax/writeaccess.h"
#include "computation/capital_allowances/claims/FirstYearTaxCredit.h"
#include "computation/UIAccess.h"
#include "forms/forms.h"
#include "taxdata/TaxBusinessObjectBroker.h"
#include "winctl/boxes.h"

namespace {

// The Windows virtual key code of F8.
constexpr unsigned kF8 = 119;

const fp_DIALOG_REGISTRATION kDialog{{kFYTaxCreditDialog,
                                      "Capital allowances first year tax credit",
                                      {{kFYTaxCreditPre, "Pre 1 April 2018"},
                                       {kFYTaxCreditPost, "Post 1 April 2018"},
                                       {kFYTaxCreditTotal, "Capital allowances first year tax credit total"}}}};

// The constructor reads the reconciliation at once, so it must not be null; the caller checks
// this. The counted pointer keeps it alive while the form is open.
class CapitalAllowancesFYTaxCreditUI : public fp_FORM {
public:
    CapitalAllowancesFYTaxCreditUI(counted_ptr<CReconciliation> reconciliation, std::int32_t ctapStart,
                                   std::int32_t ctapEnd, double loss, double pooled, double nonPooled)
        : fp_FORM(kFYTaxCreditDialog),
          pre_(kFYTaxCreditPre, 14, 2, 0, 0),
          post_(kFYTaxCreditPost, 14, 2, 0, 0),
          total_(kFYTaxCreditTotal, 14, 2, 0, 0),
          reconciliation_(std::move(reconciliation)),
          start_(ctapStart),
          end_(ctapEnd),
          loss_(loss),
          pooled_(pooled),
          nonPooled_(nonPooled) {
        open_invisible(true);
        show_form(1);
        takeover_key_in_form(kF8, "", 0, true);
        for (fp_MONEY_FIELD* f : {&pre_, &post_, &total_}) {
            f->set_flag_show_currency(true);
            f->set_flag_no_negatives(true);
        }
        // The total is worked out from the two amounts and cannot be keyed.
        total_.set_flag_display_only(true);
        pre_.set(reconciliation_->GetCapAllowTaxCreditPre());
        post_.set(reconciliation_->GetCapAllowTaxCreditPost());
        total_.set(reconciliation_->GetCapAllowTaxCredit());
    }

    // True only once the figures are persisted. When `process()` returns false, nothing is written
    // to the reconciliation in that round.
    bool Run() {
        for (;;) {
            if (!process()) return false;
            reconciliation_->SetCapAllowTaxCreditPre(pre_.get());
            reconciliation_->SetCapAllowTaxCreditPost(post_.get());
            reconciliation_->SetCapAllowTaxCredit(total_.get());
            if (reconciliation_->EnsurePersisted()) return true;
            if (!write_access()) return false;  // nothing can be stored: the refusal has been said
            // Nothing was stored (the refusal has been reported): the figures stay on the form.
            wp_messagebox("Error", "^eThe capital allowances first year tax credit could not be saved.");
        }
    }

    // Answers 0 to accept the entry, or the field's own number to refuse it after a warning.
    long field_exit(long field, unsigned long*, int, bool&) override {
        long answer = 0;
        if (field == kFYTaxCreditPre || field == kFYTaxCreditPost) {
            // Each amount is tested against the part of the CTAP on its own side of the split, so
            // one side's unused limit does not help the other.
            const FirstYearTaxCreditWindow w = field == kFYTaxCreditPre
                                                   ? FirstYearTaxCreditPreSplitWindow(start_, end_)
                                                   : FirstYearTaxCreditPostSplitWindow(start_, end_);
            const CapAllowFirstYearTaxCreditValidation check;
            const double limit = check.ApportionByDays(loss_, pooled_, nonPooled_, start_, end_, w.from, w.to);
            // The cast holds because both fields let through by the test above are money fields.
            const double entry = static_cast<fp_MONEY_FIELD*>(find_field(field))->get();
            if (!check.IsWithinLegislatedLimit(entry, limit)) {
                // The percentage serves only the warning's text; the decision rests on the limit
                // alone.
                const double p = CTaxBusinessObjectBroker::GetBusinessTaxLegislation()
                                     .GetCapAllowFirstYearTaxCreditPercentage(w.from, w.to);
                CTaxWarningMessages().ShowFYATaxCreditWarning(entry, loss_, limit, p);
                answer = field;
            }
        }
        // Runs for a refused entry too, so the total matches what the fields show: 1000 and 250
        // give 1250.
        total_.set(pre_.get() + post_.get());
        return answer;
    }

    // F8 clears all three amounts. The form is marked as changed explicitly, since the values are
    // set by code rather than keyed, and the total is zeroed here because no field exit runs to
    // add it up.
    long key_pressed(long, unsigned long& key, bool&, bool&, bool&) override {
        if (key != kF8) return 0;
        set_form_data_changed(true);
        for (fp_MONEY_FIELD* f : {&pre_, &post_, &total_}) f->set(0.0);
        return 0;
    }

private:
    fp_MONEY_FIELD pre_, post_, total_;
    counted_ptr<CReconciliation> reconciliation_;
    // The CTAP's dates and the three base amounts are kept only for working out the limit at field
    // exit.
    std::int32_t start_, end_;
    double loss_, pooled_, nonPooled_;
};

}  // namespace

// False for a null reconciliation, a form left without accepting, or a failed store without write
// access.
bool RunCapitalAllowancesFYTaxCreditUI(CTAPNo /*ctap*/, counted_ptr<CReconciliation> reconciliation,
                                       double /*calculatedCredit*/, const PMCO_INT_REF* /*clientKey*/,
                                       std::int32_t ctapStart, std::int32_t ctapEnd, std::int32_t /*periodId*/,
                                       double loss, double pooled, double nonPooled) {
    if (!reconciliation) return false;
    CapitalAllowancesFYTaxCreditUI form(std::move(reconciliation), ctapStart, ctapEnd, loss, pooled, nonPooled);
    return form.Run();
}
