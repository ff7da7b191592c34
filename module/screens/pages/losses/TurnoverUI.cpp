/*
 * Shows one CTAP's turnover at a time, compares the amount in the box with the accounts figure and
 * stores the result in the turnover record and then in the CTAP's return record. EditTurnover
 * needs a return record before it opens the dialog. Within the dialog, Fill loads a CTAP and Save
 * stores it; a change of the picker is a Save of the CTAP being left followed by a Fill of the one
 * chosen. Fill also moves g_CurrentCTAPCode, so that shared code follows the picker. The banks
 * tick belongs to the company, so one Save may write the records of other CTAPs too.
 */
#include "screens/pages/losses/TurnoverUI.h"

#include <cstdio>

#include "bustaxperiod/AccountPeriod.h"
#include "records/client/CTAPAccessors.h"
#include "records/client/ClientRecord.h"
#include "records/client/PostingMasterCTAX.h"
#include "records/client/ReadAccountTotals.h"
#include "records/pages/framework/PageRecords.h"
#include "records/pages/losses/LossesPageReaders.h"
#include "records/pages/losses/TurnoverDataAccess.h"
#include "outputs/ct600/pages/framework/RelatedScreens.h"
#include "screens/client/PageForms.h"
#include "forms/forms.h"
#include "winctl/boxes.h"

namespace {

const fp_DIALOG_REGISTRATION kDialog{{kTurnoverDialog,
                                      "Turnover",
                                      {{9001, "Period details", fp_CONTROL_KIND::Group},
                                       {kTurnoverPicker, "&Corporation Tax Accounting Period"},
                                       {9002, "Turnover", fp_CONTROL_KIND::Group},
                                       {kTurnoverAmount, "Turnover"},
                                       {kTurnoverRecompute, "Recompute"},
                                       {kTurnoverEditSource, "Edit Source of Turnover"},
                                       {kTurnoverSourceText, "Source of turnover"},
                                       {9003, "Banks etc.", fp_CONTROL_KIND::Group},
                                       {kTurnoverBanksEtc,
                                        "Banks, building societies, insurance companies and other financial concerns"},
                                       {1, "OK"},
                                       {2, "Cancel"}}}};

// The picker and the CTAP loop count in CTAP numbers, while the records are reached by code; this
// is the step from one to the other.
std::int32_t CodeOfPick(int ctapNumber) {
    return static_cast<std::int32_t>(
        CCTAPEnumerationSupport::CTAPEnumToDvar1350Value(static_cast<CTAPNo>(ctapNumber), false));
}

// Answers true when there is no period, no collection or no such CTAP, so the fields are locked
// only for a CTAP positively marked as not trading.
bool CTAPIsTrading(std::int32_t code) {
    const CAccountPeriod* period = g_CTaxCurrency.account_period;
    const CCTAPCollection* ctaps = period != nullptr ? period->GetCTAPCollection() : nullptr;
    if (ctaps == nullptr) return true;
    const CCTAP* ctap = ctaps->Get(CCTAPEnumerationSupport::Dvar1350ValueToCTAPEnum(code));
    return ctap == nullptr || ctap->GetIsTrading();
}

class TurnoverDialog : public fp_FORM {
public:
    // The picker is filled before the form opens, and its own changes do not count as edits
    // because choosing a CTAP alters no figure. Fill comes last, as it sets and enables fields of
    // the open form.
    explicit TurnoverDialog(std::int32_t code)
        : fp_FORM(kTurnoverDialog),
          picker_(kTurnoverPicker, 0, 0, false),
          amount_(kTurnoverAmount, 14, 2, FP_FLAG_NO_NEGATIVES),
          recompute_(kTurnoverRecompute),
          source_(kTurnoverEditSource),
          text_(kTurnoverSourceText, 80, FP_FLAG_PROTECT),
          banks_(kTurnoverBanksEtc) {
        FillCTAPPeriodCombo(code, picker_);
        inhibit_form_data_changed_for_field(kTurnoverPicker);
        open(true);
        Fill(code);
    }

    long field_exit(long field, unsigned long*, int exitCode, bool&) override {
        if (field == kTurnoverPicker) {
            if (exitCode != FP_EXIT_CHOICE) return 0;
            // code_ still names the CTAP being left until Fill runs, so Save stores the boxes
            // under the right CTAP. Choosing the CTAP already shown does nothing, which keeps
            // figures keyed but not yet stored.
            const std::int32_t chosen = CodeOfPick(picker_.getSelectedCTAP());
            if (chosen == code_) return 0;
            if (!Save()) {
                // The picker has already moved to the new choice, so it is put back to match the
                // figures still on the screen.
                picker_.setSelectedCTAP(static_cast<int>(CCTAPEnumerationSupport::Dvar1350ValueToCTAPEnum(code_)));
                return kTurnoverPicker;
            }
            Fill(chosen);
            return 0;
        }
        // The text changes as soon as the amount differs by TurnoverOverrideFlag's test; when it
        // does not, the text is left as it stands.
        if (field == kTurnoverAmount && TurnoverOverrideFlag(amount_.get(), fromAccounts_) != 0)
            text_.set(TurnoverOverriddenText(fromAccounts_));
        return 0;
    }

    long field_pushed(long field, bool&) override {
        if (field == kTurnoverRecompute) {
            // Changes the screen alone; the figure reaches the records at the next Save.
            amount_.set(fromAccounts_);
            text_.set(kTurnoverImportedText);
        } else if (field == kTurnoverEditSource) {
            // The business-tax accounts screen may change which accounts feed the groups: the groups are built
            // again and the turnover from the accounts worked out afresh.
            static_cast<void>(OpenRelatedScreen("JumpBusinessTaxAccounts", {}));
            // The order matters: the old table is freed before the new one is built, the posting
            // master then reloads its groups, and only after that is the turnover worked out from
            // them.
            FreeAccountGroupTable();
            BuildAccountGroupTable(&g_CTaxCurrency);
            if (g_CTaxCurrency.posting_master != nullptr) g_CTaxCurrency.posting_master->ReloadAccountGroups();
            fromAccounts_ = TurnoverFromAccountsForCTAP(code_);
            // The amount in the box is kept and judged against the new accounts figure. With
            // 50,000 in the box and the accounts now giving 60,000, a non-zero flag leaves 50,000
            // showing and the text quotes 60,000; a zero flag shows the accounts figure.
            ShowFigures(CT600TurnoverFigures{amount_.get(), fromAccounts_,
                                             TurnoverOverrideFlag(amount_.get(), fromAccounts_),
                                             static_cast<std::uint16_t>(banks_.get() ? 1 : 0)});
        }
        return 0;
    }

    // Zero lets the form close; a failed Save returns the amount's field id, which keeps the form
    // open.
    long form_exit() override { return Save() ? 0 : kTurnoverAmount; }

private:
    // Makes the given CTAP the current one, both here and in g_CurrentCTAPCode, and refreshes
    // every field from its return record. With no return record the default figures are shown.
    void Fill(std::int32_t code) {
        code_ = code;
        g_CurrentCTAPCode = code;
        static_cast<void>(ReadTurnover(code));  // always 1
        trading_ = CTAPIsTrading(code);
        CT600TurnoverFigures figures;
        if (const CT600Struct* r = GetCT600StructForCTAP(code)) figures = GetCT600Turnover(*r);
        fromAccounts_ = figures.from_accounts;
        // Enabling is set both ways on each call, so the fields come back when the picker goes
        // from a non-trading CTAP to a trading one.
        for (fp_FIELD* f : std::initializer_list<fp_FIELD*>{&amount_, &banks_, &recompute_, &source_}) f->enable(trading_);
        if (!trading_) {
            // These blanks are for display: Save returns early for a non-trading CTAP and so does
            // not write them over its stored figures.
            amount_.set(0);
            text_.set(kTurnoverNonTradingText);
            banks_.set(false);
            return;
        }
        // The tick shown is the first CTAP's as stored: the question is asked of the company, not of each CTAP, and a
        // tick keyed on any CTAP is stored on all of them. A first CTAP's record that cannot be read (reported by
        // the store) leaves the CTAP's own tick shown.
        const std::int32_t first = CodeOfPick(CTAPNo_1);
        if (TurnoverRecord stored; code != first && ReadTurnoverRecord(first, stored))
            figures.banks_etc = stored.banks_etc;
        ShowFigures(figures);
        // Filling the fields is not an edit by the person, so the changed mark is cleared after
        // it.
        set_form_data_changed(false);
    }

    void ShowFigures(const CT600TurnoverFigures& figures) {
        if (figures.overridden == 0) {
            amount_.set(figures.from_accounts);
            text_.set(kTurnoverImportedText);
        } else {
            amount_.set(figures.keyed);
            text_.set(TurnoverOverriddenText(figures.from_accounts));
        }
        banks_.set(figures.banks_etc != 0);
    }

    // Stores the figures of the CTAP shown; a non-trading CTAP keeps what it had. False, said, when the store
    // failed: the return record then keeps what it held.
    bool Save() {
        // Also reached when the picker leaves a non-trading CTAP; true lets the change go ahead
        // with nothing stored.
        if (!trading_) return true;
        CT600Struct* r = GetCT600StructForCTAP(code_);
        if (r == nullptr) return true;
        TurnoverRecord record;
        record.keyed = amount_.get();
        // The flag is worked out afresh from the amount in the box, so it does not depend on which
        // text is showing.
        record.overridden = TurnoverOverrideFlag(record.keyed, fromAccounts_);
        record.banks_etc = banks_.get() ? 1 : 0;
        if (!WriteTurnoverRecord(code_, record)) {
            wp_messagebox("Turnover", "^eThe turnover could not be saved.");
            return false;
        }
        SetCT600Turnover(*r, {record.keyed, fromAccounts_, record.overridden, record.banks_etc});
        // The shown CTAP's own figures are already stored here; false then means that the tick did
        // not reach another CTAP.
        return SaveBanksTickOnOtherCTAPs(record.banks_etc);
    }

    // The banks tick is the company's answer, shown from the first CTAP: a tick keyed on any CTAP is stored on every
    // CTAP of the period, each of whose returns carries it. False, said, when a CTAP's record could not be stored.
    bool SaveBanksTickOnOtherCTAPs(std::uint16_t banks) {
        const CAccountPeriod* period = g_CTaxCurrency.account_period;
        const CCTAPCollection* ctaps = period != nullptr ? period->GetCTAPCollection() : nullptr;
        if (ctaps == nullptr) return true;
        for (int n = CTAPNo_1; n <= CTAPNo_4; ++n) {
            const std::int32_t other = CodeOfPick(n);
            CT600Struct* r = GetCT600StructForCTAP(other);
            // Skips the CTAP just stored by Save, numbers the period does not have and CTAPs
            // without a return record. With CTAPs 1 and 2 and the tick keyed on 2, only 1 is left
            // to write.
            if (other == code_ || ctaps->Get(static_cast<CTAPNo>(n)) == nullptr || r == nullptr) continue;
            TurnoverRecord kept;
            // The whole record is read first because the write replaces it whole: the other CTAP's
            // keyed amount and override flag must survive a change of the tick.
            bool stored = ReadTurnoverRecord(other, kept);
            if (stored && kept.banks_etc == banks) continue;
            kept.banks_etc = banks;
            // After a failed read nothing is written, since kept would then hold defaults and not
            // that CTAP's turnover.
            stored = stored && WriteTurnoverRecord(other, kept);
            if (!stored) {
                wp_messagebox("Turnover", "^eThe banks, building societies and other financial concerns tick could "
                                          "not be stored on every CTAP of the period.");
                return false;
            }
            CT600TurnoverFigures figures = GetCT600Turnover(*r);
            figures.banks_etc = banks;
            SetCT600Turnover(*r, figures);
        }
        return true;
    }

    std::int32_t code_ = 6;
    bool trading_ = true;
    // The accounts figure the amount is compared with; it must be renewed whenever the CTAP or the
    // accounts behind it change, or the override flag is judged against the wrong value.
    double fromAccounts_ = 0.0;
    fp_CTAPPICKER_FIELD picker_;
    fp_MONEY_FIELD amount_;
    fp_BUTTON_FIELD recompute_;
    fp_BUTTON_FIELD source_;
    fp_STRING_FIELD text_;
    fp_TICK_FIELD banks_;
};

}  // namespace

std::string TurnoverOverriddenText(double fromAccounts) {
    char text[128];
    // The figure is rounded to whole units and padded to eight places: 1234.56 gives four spaces
    // and then 1235.
    std::snprintf(text, sizeof text, "Turnover value has been overridden from the accounts value of %8.0lf", fromAccounts);
    return text;
}

bool EditTurnover(CTAPNo ctap, long startField) {
    const auto code = static_cast<std::int32_t>(CCTAPEnumerationSupport::CTAPEnumToDvar1350Value(ctap, false));
    if (GetCT600StructForCTAP(code) == nullptr) return false;
    bool confirmed = false;
    {
        TurnoverDialog dialog(code);
        if (startField != 0) dialog.start_processing_at_field(startField);
        confirmed = dialog.process();
    }
    // Done on Cancel as well, and takes the CTAP last shown: opened on CTAP 1 and moved to CTAP 2,
    // it records the code of 2.
    g_LastPageCTAPCode = g_CurrentCTAPCode;
    return confirmed;
}
