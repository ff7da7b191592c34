/*
 * Lets the person key the 2002 return's extra figures for one CTAP and move between CTAPs on the
 * same screen. Load fills the controls and keeps the reconciliation that came with the figures;
 * Save gathers the controls and hands both to the store. The form's changed flag is cleared after
 * a load and after a successful save, so OK stores only when something has been keyed since.
 */
#include "screens/pages/return/LegacyCT600DataEntry2002UI.h"

#include <array>

#include "computation/pages/return/LegacyCT600Figures2002.h"
#include "records/client/CTAPAccessors.h"
#include "screens/client/PageForms.h"
#include "forms/forms.h"
#include "windows/windows.h"
#include "winctl/boxes.h"

namespace {

constexpr const char* kTitle = "CT600 (2002) Data Entry";

const fp_DIALOG_REGISTRATION kDialog{{kLegacyCT600Dialog2002,
                                      kTitle,
                                      {{kLegacy2002Picker, "&Corporation Tax Accounting Period"},
                                       {kLegacy2002IntraGroupIncome, "Intra-group income under S247(4)"},
                                       {kLegacy2002CISDeductions, "Construction industry deductions"},
                                       {kLegacy2002ACTOnForeignDividends, "ACT on foreign dividends"},
                                       {kLegacy2002RepaymentAmount, "Repayment amount"},
                                       {kLegacy2002RepayCompany, "The company"},
                                       {kLegacy2002RepayNominee, "The nominee"},
                                       {1, "OK"},
                                       {2, "Cancel"},
                                       {9, "Help"}}}};

std::int32_t CodeOf(CTAPNo ctap) {
    return static_cast<std::int32_t>(CCTAPEnumerationSupport::CTAPEnumToDvar1350Value(ctap, false));
}

class LegacyCT600DataEntry2002Screen : public fp_FORM {
public:
    LegacyCT600DataEntry2002Screen(std::uint32_t /*periodId*/, CTAPNo ctap)
        : fp_FORM(kLegacyCT600Dialog2002),
          picker_(kLegacy2002Picker, 0, 0, false),
          intraGroup_(kLegacy2002IntraGroupIncome, 14, 2),
          cis_(kLegacy2002CISDeductions, 14, 2),
          act_(kLegacy2002ACTOnForeignDividends, 14, 2),
          repayment_(kLegacy2002RepaymentAmount, 14, 2),
          company_(kLegacy2002RepayCompany, 1, repayTo_),
          nominee_(kLegacy2002RepayNominee, 2, repayTo_) {
        FillCTAPPeriodCombo(CodeOf(ctap), picker_);
        inhibit_form_data_changed_for_field(kLegacy2002Picker);
        set_refuse_money_out_of_range(true);
        open(true);
        for (fp_MONEY_FIELD* f : Amounts()) f->set_flag_show_currency(true);
        picker_.setSelectedCTAP(static_cast<int>(ctap));
        Load(ctap);
    }

    // Changing CTAP stores the CTAP shown first; a refused store stays on it.
    long field_exit(long field, unsigned long*, int exitCode, bool&) override {
        if (field != kLegacy2002Picker || exitCode != FP_EXIT_CHOICE) return 0;
        const auto chosen = static_cast<CTAPNo>(picker_.getSelectedCTAP());
        if (chosen == ctap_) return 0;
        if (!Save()) {
            // The picker has already moved to the new CTAP, so it is put back to match the figures
            // still on the screen.
            picker_.setSelectedCTAP(static_cast<int>(ctap_));
            return kLegacy2002Picker;
        }
        Load(chosen);
        return 0;
    }

    // OK stores what changed; a refused store keeps the screen open.
    long form_exit() override {
        if (!has_form_data_changed()) return 0;
        return Save() ? 0 : kLegacy2002IntraGroupIncome;
    }

private:
    std::array<fp_MONEY_FIELD*, 4> Amounts() { return {&intraGroup_, &cis_, &act_, &repayment_}; }

    void Load(CTAPNo ctap) {
        ctap_ = ctap;
        const std::int32_t code = CodeOf(ctap);
        LegacyCT600Figures2002 f;
        // The reconciliation belongs to the figures loaded with it and is passed back when they
        // are stored, so it has to be replaced whenever ctap_ changes.
        reconciliation_ = LoadLegacyCT600Figures2002(code, &f);
        intraGroup_.set(f.intra_group_income);
        cis_.set(f.cis_deductions);
        act_.set(f.act_on_foreign_dividends);
        repayment_.set(f.repayment_amount);
        company_.set(f.repay_to == 1);
        nominee_.set(f.repay_to == 2);
        // The start date of the CTAP decides whether the repayment amount, the construction
        // industry deductions and the choice of whom to repay can be keyed; the other two amounts
        // stay open. Closed entries still show what was loaded, and Save reads them with the rest.
        const bool open = LegacyCT600RepaymentEntriesOpen(static_cast<std::int32_t>(GetCTAPStartDate(code)));
        repayment_.enable(open);
        cis_.enable(open);
        repayTo_.enable(open);
        // Filling the controls must not count as keying, or OK on an untouched screen would store.
        set_form_data_changed(false);
    }

    // Stores the CTAP shown. False, said, when a store failed: the screen keeps the figures keyed.
    bool Save() {
        LegacyCT600Figures2002 f;
        f.intra_group_income = intraGroup_.get();
        f.cis_deductions = cis_.get();
        f.act_on_foreign_dividends = act_.get();
        f.repayment_amount = repayment_.get();
        const long chosen = repayTo_.get();
        // With neither button chosen 0 is stored, and Load turns 0 back into two clear buttons.
        f.repay_to = chosen == 1 || chosen == 2 ? static_cast<std::uint32_t>(chosen) : 0U;
        if (!StoreLegacyCT600Figures2002(CodeOf(ctap_), f, reconciliation_.get())) {
            wp_messagebox(kTitle, "^eThe CT600 (2002) figures could not be saved.");
            return false;
        }
        // Reached only when the store succeeded. After a failure the form still counts as changed,
        // so the next OK tries again.
        set_form_data_changed(false);
        return true;
    }

    fp_CTAPPICKER_FIELD picker_;
    fp_MONEY_FIELD intraGroup_;
    fp_MONEY_FIELD cis_;
    fp_MONEY_FIELD act_;
    fp_MONEY_FIELD repayment_;
    // The group has to be declared before company_ and nominee_, which take it in the constructor;
    // members are built in declaration order.
    fp_RADIO_GROUP repayTo_;
    fp_RADIO_FIELD company_;
    fp_RADIO_FIELD nominee_;
    CTAPNo ctap_ = CTAPNo_1;
    counted_ptr<CReconciliation> reconciliation_;
};

}  // namespace

bool RunLegacyCT600DataEntry2002Screen(std::uint32_t, CTAPNo ctap, std::uint32_t periodId) {
    LegacyCT600DataEntry2002Screen screen(periodId, ctap);
    return screen.process();
}
