/*
 * Takes the first year tax credit of each trade of a client, either as one total or, for a CTAP
 * that straddles the change date, as a part before and a part after it. ShowTradeCredit loads the
 * chosen trade's copy and decides which fields are offered. Leaving a field runs CheckTradeCredit
 * over the dates the field covers, and StoreTradeCredit puts accepted figures into the copy, not
 * yet into the records. Run stores the copies on OK and then writes their totals into the caller's
 * reconciliation, which the caller must keep itself.
 */
#include "screens/credits/MultipleTradeFirstYearTaxCreditUI.h"

#include "bustax/writeaccess.h"
#include "computation/UIAccess.h"
#include "computation/credits/FirstYearTaxCreditLimits.h"
#include "computation/credits/TradeReconciliationCopies.h"
#include "forms/forms.h"
#include "taxdata/TaxBusinessObjectBroker.h"
#include "winctl/boxes.h"

namespace {

constexpr unsigned kF8 = 119;
constexpr int kCreditChangeDate = 128;   // legislation date of the credit's change
constexpr long kPreCaption = 20104;
constexpr long kPostCaption = 20105;

const fp_DIALOG_REGISTRATION kDialog{{kMultipleTradeFYTaxCreditDialog,
                                      "Capital allowances first year tax credit",
                                      {{kMTFYTaxCreditPicker, "Trade Name"},
                                       {kMTFYTaxCreditPre, "Pre 1 April 2018"},
                                       {kMTFYTaxCreditPost, "Post 1 April 2018"},
                                       {kMTFYTaxCreditTotal, "Capital allowances first year tax credit total"},
                                       {1, "OK"},
                                       {2, "Cancel"}}}};

class MultipleTradeCapitalAllowancesFYTaxCreditUI : public fp_FORM {
public:
    // client_ is declared ahead of picker_, which is given its address, so that order has to stay.
    // The reconciliation passed in is only the target of the final totals; the figures edited are
    // those in copies_.
    MultipleTradeCapitalAllowancesFYTaxCreditUI(CTAPNo ctap, counted_ptr<CReconciliation> reconciliation,
                                                double overallMaximum, const PMCO_INT_REF& client, long ctapStart,
                                                long ctapEnd, long periodId)
        : fp_FORM(kMultipleTradeFYTaxCreditDialog),
          pre_(kMTFYTaxCreditPre, 14, 2),
          post_(kMTFYTaxCreditPost, 14, 2),
          total_(kMTFYTaxCreditTotal, 14, 2),
          client_(client),
          picker_(&client_, kMTFYTaxCreditPicker),
          ctap_(ctap),
          overall_(overallMaximum),
          caller_(std::move(reconciliation)),
          period_(periodId),
          start_(std::int32_t(ctapStart)),
          end_(std::int32_t(ctapEnd)),
          copies_(client, periodId, ctap, ctapStart, ctapEnd),
          section_({kPreCaption, kPostCaption, kMTFYTaxCreditPre, kMTFYTaxCreditPost}) {
        open_invisible(true);
        show_form(1);
        change_ = CTaxBusinessObjectBroker::GetBusinessTaxLegislationDates().GetDate(kCreditChangeDate);
        // Needs the open window's handle, and must come before ShowTradeCredit, which shows or
        // hides this section.
        section_.Initialise(fp_formwpid());
        takeover_key_in_form(kF8, "", 0, true);
        for (fp_MONEY_FIELD* f : {&pre_, &post_, &total_}) {
            f->set_flag_show_currency(true);
            f->set_flag_no_negatives(true);
        }
        picker_.clear();
        for (const auto& t : copies_.Trades()) picker_.add_mapping(t.GetName(), t.GetMultipleTradeId());
        static_cast<void>(picker_.set_index(0));  // no trades: nothing is chosen
        // Picking another trade only changes what is displayed, so it must not mark the form as
        // changed.
        inhibit_form_data_changed_for_field(kMTFYTaxCreditPicker, true);
        ShowTradeCredit();
    }

    // Runs while the section and the form beneath it still exist, as a destructor's body comes
    // before its members and base are destroyed.
    ~MultipleTradeCapitalAllowancesFYTaxCreditUI() override { section_.Uninitialise(); }

    // The total is tested against the whole CTAP and each part against its own side of the change.
    // An answer of 0 accepts the field; any other is the id of the field to go to.
    long field_exit(long field, unsigned long*, int exitCode, bool&) override {
        long result = 0;
        if (field == kMTFYTaxCreditTotal) {
            result = CheckTradeCredit(total_.get(), start_, end_);
            if (result == 0) StoreTradeCredit();
        } else if (field == kMTFYTaxCreditPicker) {
            if (exitCode == FP_EXIT_CHOICE) ShowTradeCredit();
        } else if (field == kMTFYTaxCreditPre) {
            // The part before ends the day before the change and the part after starts on it, so
            // no day falls in both. With a CTAP from day 1000 to day 1364 and the change on day
            // 1090, the windows are 1000 to 1089 and 1090 to 1364.
            result = CheckTradeCredit(pre_.get(), start_, change_ - 1);
        } else if (field == kMTFYTaxCreditPost) {
            result = CheckTradeCredit(post_.get(), change_, end_);
        } else {
            return 0;
        }
        if (straddles_) {
            // The sum must be in place before the check and the store below, as both read total_.
            // Two parts that pass alone can still be too much together, hence the second check
            // over the whole CTAP.
            total_.set(pre_.get() + post_.get());
            // The total of a straddling CTAP is display only and never left by the person: an accepted part
            // stores the trade's figures once the total they make passes too.
            if (result == 0 && (field == kMTFYTaxCreditPre || field == kMTFYTaxCreditPost)) {
                result = CheckTradeCredit(total_.get(), start_, end_);
                if (result == 0) StoreTradeCredit();
            }
        }
        return result;
    }

    long key_pressed(long, unsigned long& key, bool&, bool&, bool&) override {
        if (key != kF8 || Current() == nullptr) return 0;  // without a trade's copy there is nothing to clear
        set_form_data_changed(true);
        total_.set(0.0);
        StoreTradeCredit();
        return 0;
    }

    // Repeats the form after a failed store so that the person can try again with the copies still
    // holding the figures. Cancel, a client without copies and a lack of write access end it with
    // false, before the caller's object is touched.
    bool Run() {
        for (;;) {
            if (!process()) return false;
            if (copies_.empty()) return false;  // nothing could be keyed, so nothing is stored
            if (copies_.StoreAll()) break;
            if (!write_access()) return false;  // the refusal has been said
            wp_messagebox("Error", "^eThe capital allowances first year tax credit could not be saved.");
        }
        // Only done once the trades are stored, so the caller never gets totals of figures that
        // failed to save.
        copies_.TotalInto(caller_);
        return true;
    }

private:
    long SelectedTrade() const { return picker_.GetSelectedTradeID(); }
    CReconciliation* Current() const { return copies_.Find(SelectedTrade()); }

    // Called on opening and on each choice of a trade. It reads only the copy, so figures of the
    // previous trade that were not accepted are dropped.
    void ShowTradeCredit() {
        const CReconciliation* r = Current();
        pre_.set(r != nullptr ? r->GetCapAllowTaxCreditPre() : 0.0);
        post_.set(r != nullptr ? r->GetCapAllowTaxCreditPost() : 0.0);
        total_.set(r != nullptr ? r->GetCapAllowTaxCredit() : 0.0);
        // Without a trade's copy nothing can be keyed or stored.
        for (fp_FIELD* f : std::initializer_list<fp_FIELD*>{&pre_, &post_, &total_, &picker_})
            f->enable(r != nullptr);
        // Depends on the CTAP's dates alone, so the answer is the same for whichever trade is
        // shown. field_exit relies on it to know whether the total is keyed or added up.
        straddles_ = CBusinessTaxLegislation::GetCapAllowFirstYearTaxCreditStraddles(start_, end_);
        if (straddles_) {
            section_.Show(0);
            total_.set_flag_display_only(true);
        } else {
            section_.Hide(0);
        }
    }

    // Writes the three amounts as they stand on screen, unchecked, so the caller has to test them
    // first. For a CTAP that does not straddle, the two hidden parts go back as they were loaded.
    void StoreTradeCredit() {
        CReconciliation* r = Current();
        if (r == nullptr) return;
        r->SetCapAllowTaxCreditPre(pre_.get());
        r->SetCapAllowTaxCreditPost(post_.get());
        r->SetCapAllowTaxCredit(total_.get());
    }

    // 0 when the credit may stand for the window from `from` to `to`; else the warning is shown and the answer
    // is the total's field, where the cursor goes.
    long CheckTradeCredit(double credit, std::int32_t from, std::int32_t to) const {
        // No copy means nothing will be stored, so there is nothing to refuse.
        if (Current() == nullptr) return 0;
        const long trade = SelectedTrade();
        const FirstYearTaxCreditFigures figures =
            TradeFirstYearTaxCreditFigures(client_, std::uint32_t(period_), ctap_, trade, start_, end_);
        // The maximum belongs to the window from `from` to `to`, although the figures are gathered
        // for the whole CTAP.
        const double maximum = MaximumTradeFirstYearTaxCredit(figures, start_, end_, from, to);
        // Weighs the credit against the trade's own maximum and, with the other trades' credit,
        // the overall one. The others come from copies_, where this form has put what was accepted
        // for them, so credits not yet saved count too.
        if (IsTradeFirstYearTaxCreditAllowed(credit, maximum, copies_.OtherTradesFirstYearCredit(trade), overall_))
            return 0;
        // The percentage is asked for the same window as the maximum, so the warning matches the
        // part that was refused.
        CTaxWarningMessages().ShowFYATaxCreditWarning(credit, figures.loss, maximum,
                                                      FirstYearTaxCreditPercentage(from, to));
        return kMTFYTaxCreditTotal;
    }

    fp_MONEY_FIELD pre_, post_, total_;
    PMCO_INT_REF client_;
    fp_MULTIPLETRADEPICKER_FIELD picker_;
    CTAPNo ctap_;
    double overall_;
    counted_ptr<CReconciliation> caller_;
    long period_;
    std::int32_t start_, end_;
    std::int32_t change_ = 0;
    bool straddles_ = false;
    TradeReconciliationCopies copies_;
    HideableFormSection section_;
};

}  // namespace

bool RunMultipleTradeFirstYearTaxCreditUI(CTAPNo ctap, counted_ptr<CReconciliation> reconciliation,
                                          double overallMaximum, const PMCO_INT_REF* client, long ctapStart,
                                          long ctapEnd, long periodId) {
    // The client is dereferenced to build the form and the reconciliation receives the totals
    // after OK, so a null one is turned away before anything opens.
    if (client == nullptr || reconciliation == nullptr) return false;
    MultipleTradeCapitalAllowancesFYTaxCreditUI form(ctap, std::move(reconciliation), overallMaximum, *client,
                                                     ctapStart, ctapEnd, periodId);
    return form.Run();
}
