/*
 * Lets the person key four coronavirus support amounts for a CTAP and stores them with a fifth,
 * the overpayments now due, which is worked out from them. Load fills the boxes for a CTAP and
 * makes it the one that Save writes to. Leaving a CTAP by the picker or closing with OK goes
 * through Check and then Save, and a failure in either keeps the person where they are. After a
 * store the CTAP's tax payable is refreshed if it has a return record.
 */
#include "screens/pages/return/CoronavirusSupportUI.h"

#include <array>

#include "busobjects/CoronavirusSupportSchemes.h"
#include "records/client/CTAPAccessors.h"
#include "records/client/ClientRecord.h"
#include "records/pages/framework/PageRecords.h"
#include "records/pages/return/ReturnPageReaders.h"
#include "records/pages/return/TaxPayable.h"
#include "screens/client/PageForms.h"
#include "forms/forms.h"
#include "recordstore/kqhelpers.h"
#include "windows/windows.h"
#include "winctl/boxes.h"

namespace {

constexpr const char* kTitle = "Coronavirus Support Schemes and Overpayments";

const fp_DIALOG_REGISTRATION kDialog{{kCoronavirusSupportDialog,
                                      kTitle,
                                      {{kCoronavirusPicker, "&Corporation Tax Accounting Period"},
                                       {kCoronavirusReceived, "CJRS and JSS received"},
                                       {kCoronavirusEntitlement, "CJRS and JSS entitlement"},
                                       {kCoronavirusOverpayment,
                                        "CJRS and JSS overpayment already assessed or voluntary disclosed"},
                                       {kCoronavirusJRB, "JRB and EOTHO overpayments"},
                                       {1, "OK"},
                                       {2, "Cancel"}}}};

class CoronavirusSupportSchemeAndOverpaymentsForm : public fp_FORM {
public:
    // The amounts' currency and no-negatives flags are set before Load puts figures in them. Load
    // is given the CTAP directly and does not read it from the picker, so both are set to the same
    // one here.
    CoronavirusSupportSchemeAndOverpaymentsForm(const PMCO_INT_REF& client, std::uint32_t periodId, CTAPNo ctap)
        : fp_FORM(kCoronavirusSupportDialog),
          picker_(kCoronavirusPicker, 0, 0, false),
          received_(kCoronavirusReceived, 15, 2),
          entitlement_(kCoronavirusEntitlement, 15, 2),
          overpayment_(kCoronavirusOverpayment, 15, 2),
          jrb_(kCoronavirusJRB, 15, 2),
          client_(client),
          periodId_(periodId) {
        FillCTAPPeriodCombo(static_cast<std::int32_t>(CCTAPEnumerationSupport::CTAPEnumToDvar1350Value(ctap, false)),
                            picker_);
        inhibit_form_data_changed_for_field(kCoronavirusPicker);
        set_refuse_money_out_of_range(true);
        open(true);
        takeover_key_in_form(VK_F8, "Clear");
        for (fp_MONEY_FIELD* f : Amounts()) {
            f->set_flag_show_currency(true);
            f->set_flag_no_negatives(true);
        }
        picker_.setSelectedCTAP(static_cast<int>(ctap));
        Load(ctap);
    }

    long field_exit(long field, unsigned long*, int exitCode, bool&) override {
        // Moving out of the picker without making a choice is ignored, as is choosing the CTAP
        // already shown, which would otherwise reload it over figures not yet stored.
        if (field != kCoronavirusPicker || exitCode != FP_EXIT_CHOICE) return 0;
        const auto chosen = static_cast<CTAPNo>(picker_.getSelectedCTAP());
        if (chosen == ctap_) return 0;
        // Check comes first, so figures that break the box rule are not stored. Both work on
        // ctap_, which is still the CTAP being left.
        if (!Check() || !Save()) {
            // The picker already shows the new choice and is set back, so that it agrees with
            // ctap_ and the amounts on the screen.
            picker_.setSelectedCTAP(static_cast<int>(ctap_));
            return kCoronavirusPicker;
        }
        set_form_data_changed(false);
        Load(chosen);
        return 0;
    }

    // OK stores the figures; a failed check or store keeps the form open.
    long form_exit() override { return Check() && Save() ? 0 : kCoronavirusReceived; }

    // F8 clears the four boxes on the screen; the stored figures stay until the next Save. The
    // form is marked as changed because the zeros are set by code and not keyed. Four zeros pass
    // the box check.
    long key_pressed(long, unsigned long& key, bool&, bool&, bool&) override {
        if (key != VK_F8) return 0;
        set_form_data_changed(true);
        for (fp_MONEY_FIELD* f : Amounts()) f->set(0.0);
        return 0;
    }

private:
    // Box 471 against boxes 472 and 473; said when it fails.
    bool Check() {
        if (CoronavirusBoxesConsistent(received_.get(), entitlement_.get(), overpayment_.get())) return true;
        wp_messagebox(kTitle, "Box 471 must be equal to or greater than the sum of boxes 472 and 473");
        return false;
    }

    // Stores the CTAP's figures with the overpayments now due worked out from them (box 526), then refreshes the
    // CTAP's tax payable. False, said, when the store failed.
    bool Save() {
        CoronavirusSupportFigures f;
        f.cjrs_received = received_.get();
        f.cjrs_entitlement = entitlement_.get();
        f.cjrs_overpayment = overpayment_.get();
        f.jrb_overpayments = jrb_.get();
        // Worked out at each store from the same four amounts, so the stored total cannot lag
        // behind them.
        f.overpayments_now_due =
            CoronavirusOverpaymentsNowDue(f.cjrs_received, f.cjrs_entitlement, f.cjrs_overpayment, f.jrb_overpayments);
        if (!CCoronavirusSupportSchemesAndOverpayments::Store(client_, periodId_, static_cast<int>(ctap_), f)) {
            wp_messagebox(kTitle, "^eThe coronavirus support figures could not be saved.");
            return false;
        }
        const auto code = static_cast<std::int32_t>(CCTAPEnumerationSupport::CTAPEnumToDvar1350Value(ctap_, false));
        // Without a return record there is no tax payable to refresh, and the store still counts
        // as done.
        if (GetCT600StructForCTAP(code) != nullptr) {
            // The section is read before it is written, so that the write starts from the CTAP's
            // current figures.
            static_cast<void>(ReadDeductions(code));
            // The tax payable section's store reports its own failures; the figures themselves are stored.
            static_cast<void>(WriteDeductions(code, true));
        }
        return true;
    }

    // The one list of amount fields, used for setting their flags and for clearing them; an amount
    // added to the form belongs here too.
    std::array<fp_MONEY_FIELD*, 4> Amounts() { return {&received_, &entitlement_, &overpayment_, &jrb_}; }

    void Load(CTAPNo ctap) {
        // Set together with the amounts so that a later Save writes them to the CTAP they came
        // from.
        ctap_ = ctap;
        const auto figures =
            busobjects::GetCoronavirusSupportSchemesAndOverpayments(client_, periodId_, static_cast<int>(ctap));
        // A CTAP with nothing stored shows zeros, so the figures of the CTAP shown before do not
        // stay in the boxes and get saved under this one.
        received_.set(figures ? figures->GetCJRSAndJSSReceived() : 0.0);
        entitlement_.set(figures ? figures->GetCJRSAndJSSEntitlement() : 0.0);
        overpayment_.set(figures ? figures->GetCJRSAndJSSOverpayment() : 0.0);
        jrb_.set(figures ? figures->GetJRBAndOTHOOverpayments() : 0.0);
    }

    fp_CTAPPICKER_FIELD picker_;
    fp_MONEY_FIELD received_;
    fp_MONEY_FIELD entitlement_;
    fp_MONEY_FIELD overpayment_;
    fp_MONEY_FIELD jrb_;
    PMCO_INT_REF client_;
    std::uint32_t periodId_;
    CTAPNo ctap_ = CTAPNo_1;
};

}  // namespace

bool CoronavirusBoxesConsistent(double received, double entitlement, double overpayment) {
    // The sum is rounded as well as the amount received, so tiny binary fractions cannot fail an
    // exact match. Received 1,000.00 against 700.10 and 299.90 is equal and passes; against 700.10
    // and 300.00 the sum is 1,000.10 and it fails.
    return kqdoubcmp(kqround(received, 2, 2), kqround(entitlement + overpayment, 2, 2)) >= 0;
}

bool RunCoronavirusSupportSchemeAndOverpaymentsForm(std::uint32_t clientNo, CTAPNo ctap, std::uint32_t periodId,
                                                    long startField) {
    // The number alone does not identify the client: the business object is asked by kind and
    // number together, and this form is for companies.
    const PMCO_INT_REF client{kClientKindCompany, clientNo};
    CoronavirusSupportSchemeAndOverpaymentsForm form(client, periodId, ctap);
    if (startField != 0) form.start_processing_at_field(startField);
    // True covers the CTAP shown at OK; one left earlier by the picker was stored at that moment.
    return form.process();
}
