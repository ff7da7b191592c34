/*
 * Lets the user key restitution interest and tax withheld for one CTAP at a time and shows the tax
 * worked out from them. Load brings in the stored amounts, Fill recalculates and displays, and
 * Enable opens or hides fields by the result; they run in that order for the first CTAP and again
 * after each change of picker. Save stores the CTAP being left, or the one shown on OK. The CTAP
 * in hand is held both in code_ and in g_CurrentCTAPCode, which the caller's last-page code is
 * taken from.
 */
#include "screens/pages/return/RestitutionTaxUI.h"

#include <cstdint>

#include "records/client/CTAPAccessors.h"
#include "records/client/ClientRecord.h"
#include "screens/client/PageForms.h"
#include "forms/forms.h"
#include "helpers/kqhelpers.h"
#include "records/pages/framework/PageRecords.h"
#include "records/pages/return/RestitutionTaxDataAccess.h"
#include "records/pages/return/ReturnPageReaders.h"
#include "records/pages/schedules/SchedulePageReaders.h"
#include "winctl/boxes.h"

namespace {

const fp_DIALOG_REGISTRATION kDialog{{kRestitutionTaxDialog,
                                      "Restitution Tax (CT600K)",
                                      {{kRestitutionPicker, "Corporation Tax Accounting Period"},
                                       {kRestitutionK5, "Self-assessment of tax payable before restitution tax"},
                                       {kRestitutionK10, "Restitution interest"},
                                       {kRestitutionYear1, "Financial year"},
                                       {kRestitutionInterest1, "Amount of interest"},
                                       {kRestitutionRate1, "Rate of tax %"},
                                       {kRestitutionTax1, "Tax"},
                                       {kRestitutionYear2Label, "Financial year 2", fp_CONTROL_KIND::Static},
                                       {kRestitutionYear2, "Financial year"},
                                       {kRestitutionInterest2, "Amount of interest"},
                                       {kRestitutionRate2, "Rate of tax %"},
                                       {kRestitutionTax2, "Tax"},
                                       {kRestitutionK20, "Total restitution Tax"},
                                       {kRestitutionK25, "Tax already withheld"},
                                       {kRestitutionK30, "Self assessment of tax payable after restitution tax"},
                                       {kRestitutionK35, "Restitution tax now payable"},
                                       {1, "OK"},
                                       {2, "Cancel"}}}};

// The second financial year's row, shown only for a CTAP that spans two financial years.
HideableFormSection& YearTwoSection() {
    // A single static section serves each dialog that is opened, so the constructor's Initialise
    // has to be matched by the destructor's Uninitialise before another window can use it.
    static HideableFormSection section({kRestitutionYear2Label, kRestitutionYear2, kRestitutionInterest2,
                                        kRestitutionRate2, kRestitutionTax2});
    return section;
}

// The picker yields a CTAP enumeration number, while the record accessors are keyed by the code
// this conversion returns.
std::int32_t CodeOfPick(int ctapNumber) {
    return static_cast<std::int32_t>(
        CCTAPEnumerationSupport::CTAPEnumToDvar1350Value(static_cast<CTAPNo>(ctapNumber), false));
}

class RestitutionTaxDialog : public fp_FORM {
public:
    explicit RestitutionTaxDialog(std::int32_t code)
        : fp_FORM(kRestitutionTaxDialog),
          picker_(kRestitutionPicker, 0, 0, false),
          k5_(kRestitutionK5, 14, 2, FP_FLAG_PROTECT),
          k10_(kRestitutionK10, 14, 2, FP_FLAG_NO_NEGATIVES),
          year1_(kRestitutionYear1, 4, FP_FLAG_PROTECT),
          interest1_(kRestitutionInterest1, 14, 0, FP_FLAG_PROTECT),
          rate1_(kRestitutionRate1, 6, 2, FP_FLAG_PROTECT),
          tax1_(kRestitutionTax1, 14, 2, FP_FLAG_PROTECT),
          year2_(kRestitutionYear2, 4, FP_FLAG_PROTECT),
          interest2_(kRestitutionInterest2, 14, 0, FP_FLAG_PROTECT),
          rate2_(kRestitutionRate2, 6, 2, FP_FLAG_PROTECT),
          tax2_(kRestitutionTax2, 14, 2, FP_FLAG_PROTECT),
          k20_(kRestitutionK20, 14, 2, FP_FLAG_PROTECT),
          k25_(kRestitutionK25, 14, 2, FP_FLAG_NO_NEGATIVES),
          k30_(kRestitutionK30, 14, 2, FP_FLAG_PROTECT),
          k35_(kRestitutionK35, 14, 2, FP_FLAG_PROTECT) {
        // The picker is filled before the window opens. The last three calls depend on each other:
        // Load sets version3_ and the keyed amounts, Fill needs both to work out work_, and Enable
        // reads work_.year2. The picker is only the default starting field;
        // RunRestitutionTaxDialog may replace it afterwards.
        FillCTAPPeriodCombo(code, picker_);
        inhibit_form_data_changed_for_field(kRestitutionPicker);
        open(true);
        YearTwoSection().Initialise(window());
        start_processing_at_field(kRestitutionPicker);
        Load(code);
        Fill();
        Enable();
    }
    ~RestitutionTaxDialog() override { YearTwoSection().Uninitialise(); }

    long field_exit(long field, unsigned long*, int exitCode, bool&) override {
        if (field == kRestitutionPicker) {
            if (exitCode != FP_EXIT_CHOICE) return 0;
            const std::int32_t chosen = CodeOfPick(picker_.getSelectedCTAP());
            if (chosen == code_) return 0;
            // The fields still hold the amounts of code_, so they are stored before Load
            // overwrites them. A failed store puts the picker back on code_, keeping picker and
            // amounts on the same CTAP. A successful one stands from this moment, whether or not
            // the dialog is confirmed later.
            if (!Save()) {
                picker_.setSelectedCTAP(static_cast<int>(CCTAPEnumerationSupport::Dvar1350ValueToCTAPEnum(code_)));
                return kRestitutionPicker;
            }
            Load(chosen);
            Fill();
            Enable();
            return 0;
        }
        if (field == kRestitutionK10) k10_.set(kqround(k10_.get(), 0, 2));
        // The comparison is with the total Fill last displayed. With a total of 100.00, a withheld
        // amount of 120.00 is refused and the field keeps the focus, while exactly 100.00 is
        // accepted. A CTAP before version 3 skips the check.
        if (field == kRestitutionK25 && version3_ && kqdoubcmp(k25_.get(), k20_.get()) > 0) {
            wp_messagebox("Warning",
                          "Tax already withheld cannot exceed the total restitution tax.\nPlease amend this entry.");
            return kRestitutionK25;
        }
        Fill();
        return 0;
    }

    // Returning a field id rather than 0 signals that the dialog is not to close, after Save has
    // shown its message.
    long form_exit() override { return Save() ? 0 : kRestitutionK10; }

private:
    void Load(std::int32_t code) {
        code_ = code;
        g_CurrentCTAPCode = code;
        version3_ = !CTAPStartsBeforeLegislationDate(code);
        // Clearing the block first means that a CTAP without version 3, or without a return
        // record, does not inherit the previous CTAP's figures. Enable then sees year2 as 0 and
        // hides the second row.
        work_ = RestitutionTaxBlock{};
        if (!version3_) return;
        // The self-assessment before restitution tax is the tax payable (box 525) as the figures now stand: the tax
        // chargeable and the deductions are worked out again first, as the Tax Outstanding page does.
        static_cast<void>(CalculateTaxChargeable(code));              // always 1
        static_cast<void>(ReadControlledForeignCompanies(code, false));  // always 1
        static_cast<void>(ReadDeductions(code));  // always 1; reads the restitution tax again too
        if (const CT600Struct* r = GetCT600StructForCTAP(code)) work_ = RestitutionTaxBlockOf(*r);
        k10_.set(work_.interest);
        k25_.set(work_.k25);
    }

    void Fill() {
        // Load leaves the two input fields alone for such a CTAP, so the amounts of the CTAP shown
        // before are wiped here.
        if (!version3_) {
            for (fp_MONEY_FIELD* f : {&k5_, &k10_, &interest1_, &tax1_, &interest2_, &tax2_, &k20_, &k25_, &k30_, &k35_})
                f->set(0);
            year1_.set(0);
            year2_.set(0);
            rate1_.set(0);
            rate2_.set(0);
            return;
        }
        // Interest of zero or less is put back as 0 before it is used. Only interest and k25 go
        // into work_ from the screen; the other figures displayed below come out of the
        // calculation, which is why this runs again when an input field is left.
        if (kqdoubcmp(k10_.get(), 0.0) <= 0) k10_.set(0);
        work_.interest = k10_.get();
        work_.k25 = k25_.get();
        CalculateRestitutionTax(code_, work_);
        k5_.set(work_.k5);
        year1_.set(static_cast<long>(work_.year1));
        interest1_.set(work_.interest1);
        rate1_.set(work_.rate1);
        tax1_.set(work_.tax1);
        year2_.set(static_cast<long>(work_.year2));
        interest2_.set(work_.interest2);
        rate2_.set(work_.rate2);
        tax2_.set(work_.tax2);
        k20_.set(work_.k20);
        k30_.set(work_.k30);
        k35_.set(work_.k35);
    }

    void Enable() {
        // Both amounts can be keyed only for version 3, matching Save, which stores nothing for
        // other CTAPs.
        k10_.enable(version3_);
        k25_.enable(version3_);
        YearTwoSection().OnlyShowIf(work_.year2 > 0);
        for (long id : YearTwoSection().Controls()) show_field(id, work_.year2 > 0);
    }

    // Stores the two amounts of the CTAP shown; nothing before the version-3 return. False, said, when the store
    // failed.
    bool Save() {
        // Having nothing to store counts as success, so that the picker and OK still work for a
        // CTAP of the earlier return or one without a record.
        if (!version3_) return true;
        CT600Struct* r = GetCT600StructForCTAP(code_);
        if (r == nullptr) return true;
        const double interest = k10_.get();
        const double withheld = k25_.get();
        if (!WriteRestitutionTax(code_, interest, withheld)) {
            wp_messagebox("Restitution Tax (CT600K)", "^eThe restitution tax could not be saved.");
            return false;
        }
        // The record in memory is updated only once the write has succeeded. The block is taken
        // afresh from the record and just the two stored amounts are changed, so the figures in
        // work_ are not copied back.
        RestitutionTaxBlock block = RestitutionTaxBlockOf(*r);
        block.stored_interest = interest;
        block.stored_withheld = withheld;
        SetRestitutionTaxBlock(*r, block);
        // The next read works the tax out again from what was stored.
        static_cast<void>(ReadRestitutionTax(code_, true));  // always 1
        return true;
    }

    std::int32_t code_ = 6;
    bool version3_ = false;
    RestitutionTaxBlock work_{};
    fp_CTAPPICKER_FIELD picker_;
    fp_MONEY_FIELD k5_;
    fp_MONEY_FIELD k10_;
    fp_INTEGER_FIELD year1_;
    fp_MONEY_FIELD interest1_;
    fp_NUMBER_FIELD rate1_;
    fp_MONEY_FIELD tax1_;
    fp_INTEGER_FIELD year2_;
    fp_MONEY_FIELD interest2_;
    fp_NUMBER_FIELD rate2_;
    fp_MONEY_FIELD tax2_;
    fp_MONEY_FIELD k20_;
    fp_MONEY_FIELD k25_;
    fp_MONEY_FIELD k30_;
    fp_MONEY_FIELD k35_;
};

}  // namespace

bool RunRestitutionTaxDialog(CTAPNo ctap, long startField, long /*periodDate*/) {
    const auto code = static_cast<std::int32_t>(CCTAPEnumerationSupport::CTAPEnumToDvar1350Value(ctap, false));
    // A CTAP without a return record gets no dialog, and g_LastPageCTAPCode keeps its value.
    if (GetCT600StructForCTAP(code) == nullptr) return false;
    bool confirmed = false;
    {
        RestitutionTaxDialog dialog(code);
        if (startField != 0) dialog.start_processing_at_field(startField);
        confirmed = dialog.process();
    }
    // Taken from the global rather than from ctap because the picker may have moved to another
    // CTAP. It is set after Cancel too.
    g_LastPageCTAPCode = g_CurrentCTAPCode;
    return confirmed;
}
