/*
 * Takes the trade and property parts of a CTAP's land remediation tax credit, holds each to the
 * most the loss allows, and passes the result on to the return record. Current picks the
 * reconciliation being edited: the caller's own, or the chosen trade's copy when the client has
 * several trades. An accepted field updates the total and goes straight into that object, so
 * switching trades needs no saving step. On OK, Run stores the trades' copies first, then totals
 * them into the caller's object, and last copies that object's credit to the return record.
 */
#include "screens/credits/LandRemediationTaxCreditForm.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "bustax/writeaccess.h"
#include "computation/credits/FirstYearTaxCreditLimits.h"
#include "computation/credits/TradeReconciliationCopies.h"
#include "forms/forms.h"
#include "records/client/MultipleTradesHelper.h"
#include "recordstore/kqhelpers.h"
#include "winctl/boxes.h"

namespace {

constexpr unsigned kF8 = 119;

const fp_DIALOG_REGISTRATION kDialog{{kLandRemediationDialog,
                                      "Land remediation tax credit",
                                      {{kLRTradePicker, "Trade Name"},
                                       {kLRTradeCredit, "Trade Tax credit"},
                                       {kLRPropertyCredit, "Property Tax credit"},
                                       {kLRTotal, "Total"},
                                       {1, "OK"},
                                       {2, "Cancel"}}}};

class LandRemediationTaxCreditForm : public fp_FORM {
public:
    // client_ is declared ahead of picker_, whose constructor takes its address; keep that order,
    // as members are built in the order of their declaration.
    LandRemediationTaxCreditForm(const PMCO_INT_REF& client, long periodId, CTAPNo ctap,
                                 counted_ptr<CReconciliation> reconciliation, long start, long end)
        : fp_FORM(kLandRemediationDialog),
          client_(client),
          caller_(std::move(reconciliation)),
          picker_(&client_, kLRTradePicker),
          trade_(kLRTradeCredit, 14, 2),
          property_(kLRPropertyCredit, 14, 2),
          total_(kLRTotal, 14, 2),
          ctap_(ctap),
          copies_(client, periodId, ctap, start, end) {
        open(true);
        takeover_key_in_form(kF8, "", 0, true);
        for (fp_MONEY_FIELD* f : {&trade_, &property_, &total_}) f->set_flag_show_currency(true);
        trade_.set_flag_no_negatives(true);
        property_.set_flag_no_negatives(true);
        // Settled before the picker is filled and ShowFigures runs, because Current chooses its
        // object by this flag. A client with a single trade gets an empty, hidden picker.
        multiple_ = MultipleTradesHelper::DoesClientHaveMultipleTrades(client_);
        picker_.clear();
        if (multiple_)
            for (const auto& t : copies_.Trades()) picker_.add_mapping(t.GetName(), t.GetMultipleTradeId());
        static_cast<void>(picker_.set_index(0));  // no trades: nothing is chosen
        total_.set_flag_display_only(true);
        picker_.show(multiple_);
        show_field(kLRTradeGroup, multiple_);
        ShowFigures();
    }

    // A refused figure is neither totalled nor stored: the answer is the field itself, which keeps
    // the person there. The total is set before StoreFigures, which reads it from the screen.
    long field_exit(long field, unsigned long*, int exitCode, bool&) override {
        if (field == kLRTradeCredit || field == kLRPropertyCredit) {
            if (const std::string refused = AboveTheMost(field); !refused.empty()) {
                wp_messagebox("Land remediation tax credit", ("^e" + refused).c_str());
                return field;
            }
            total_.set(property_.get() + trade_.get());
            if (CReconciliation* r = Current()) StoreFigures(*r);
        } else if (field == kLRTradePicker && exitCode == FP_EXIT_CHOICE) {
            ShowFigures();  // the figures shown so far were stored when their fields were left
        }
        return 0;
    }

    long key_pressed(long, unsigned long& key, bool&, bool&, bool&) override {
        CReconciliation* r = Current();
        // Only a client with several trades can lack an object here, since the caller's
        // reconciliation is never null.
        if (key != kF8 || r == nullptr) return 0;  // without a trade's copy there is nothing to clear
        set_form_data_changed(true);
        for (fp_MONEY_FIELD* f : {&property_, &trade_, &total_}) f->set(0.0);
        // Stored at once, because setting the fields from code does not pass through field_exit.
        // Zeros need no test against the limit.
        StoreFigures(*r);
        return 0;
    }

    // Runs the form again after a failed store, so the keyed figures are not lost, until the store
    // succeeds or the person cancels. Without write access another try would be pointless, so it
    // gives up.
    bool Run() {
        for (;;) {
            if (!process()) return false;
            if (multiple_ && copies_.empty()) return false;  // nothing could be keyed, so nothing is stored
            if (!multiple_ || copies_.StoreAll()) break;
            if (!write_access()) return false;  // the refusal has been said
            wp_messagebox("Error", "^eThe land remediation tax credit could not be saved.");
        }
        // Must come after the copies are stored and before the return record is written, which
        // takes its figures from this object. With a single trade the object already holds what
        // was keyed.
        if (multiple_) copies_.TotalInto(caller_);
        const auto code = static_cast<std::int32_t>(CCTAPEnumerationSupport::CTAPEnumToDvar1350Value(ctap_, false));
        CopyLandRemediationCreditToReturnRecord(code, *caller_);
        return true;
    }

private:
    // The credit is 16% of the qualifying land remediation loss at most (CTA 2009 s.1152(2), s.1154): the refusal of
    // the figure keyed into `field` naming the most it may be, with the other trades' credits beside it; empty when
    // it may stand.
    std::string AboveTheMost(long field) const {
        const LandRemediationCreditLimits most = MostLandRemediationCredits(
            static_cast<std::int32_t>(CCTAPEnumerationSupport::CTAPEnumToDvar1350Value(ctap_, false)));
        double otherTrades = 0.0, otherProperty = 0.0;
        if (multiple_)
            for (const auto& t : copies_.Trades()) {
                // The chosen trade is left out because its figures are taken from the screen;
                // adding its copy as well would count it twice.
                if (t.GetMultipleTradeId() == picker_.GetSelectedTradeID()) continue;
                if (const CReconciliation* r = copies_.Find(t.GetMultipleTradeId())) {
                    otherTrades += r->GetSchDITaxCredit();
                    otherProperty += r->GetSchATaxCredit();
                }
            }
        const bool trade = field == kLRTradeCredit;
        const double keyed = trade ? trade_.get() : property_.get();
        // The figure has two ceilings: that of its own kind, and what the joint total leaves after
        // the other trades and the other field. With limits of 1,600 trade, 800 property and 2,000
        // in total, other trades at 300 and 100, and 500 in the property field, a trade credit may
        // reach the lower of 1,300 and 1,100.
        const double own = (trade ? most.trade - otherTrades : most.property - otherProperty);
        const double together =
            most.total - otherTrades - otherProperty - (trade ? property_.get() : trade_.get());
        // Other credits may already exceed a limit, which would make the remainder negative; the
        // most allowed is then 0.
        const double allowed = std::max(0.0, std::min(own, together));
        // A figure equal to the limit may stand.
        if (kqdoubcmp(keyed, allowed) <= 0) return "";
        char text[400];
        std::snprintf(text, sizeof text,
                      "The land remediation tax credit of the %s (%.2f) is more than 16%% of the qualifying land "
                      "remediation loss (the loss no claim against the period's total profits, made or not, no "
                      "carry-back and no surrender relieves, and no more than the enhanced expenditure of box 685) "
                      "allows: at most %.2f may be claimed.",
                      trade ? "trade" : "property business", keyed, allowed);
        return text;
    }

    // The figures keyed: the picked trade's copy for a client with several trades (none when the trade has none),
    // otherwise the caller's reconciliation.
    CReconciliation* Current() const {
        return multiple_ ? copies_.Find(picker_.GetSelectedTradeID()) : caller_.get();
    }

    // A trade without a reconciliation shows zeros in disabled fields, so nothing can be keyed
    // that would have nowhere to go.
    void ShowFigures() {
        const CReconciliation* r = Current();
        property_.set(r != nullptr ? r->GetSchATaxCredit() : 0.0);
        trade_.set(r != nullptr ? r->GetSchDITaxCredit() : 0.0);
        total_.set(r != nullptr ? r->GetTotalSchedules() : 0.0);
        trade_.enable(r != nullptr);
        property_.enable(r != nullptr);
    }

    // Takes the total as shown and does not add it up, so total_ must be brought up to date before
    // the call.
    void StoreFigures(CReconciliation& r) const {
        r.SetSchDITaxCredit(trade_.get());
        r.SetSchATaxCredit(property_.get());
        r.SetTotalSchedules(total_.get());
    }

    PMCO_INT_REF client_;
    counted_ptr<CReconciliation> caller_;
    fp_MULTIPLETRADEPICKER_FIELD picker_;
    fp_MONEY_FIELD trade_, property_, total_;
    CTAPNo ctap_;
    bool multiple_ = false;
    TradeReconciliationCopies copies_;
};

}  // namespace

bool RunLandRemediationTaxCreditForm(const PMCO_INT_REF* client, long periodId, CTAPNo ctap,
                                     counted_ptr<CReconciliation> reconciliation, long start, long end) {
    // Both are dereferenced without further tests from here on.
    if (client == nullptr || reconciliation == nullptr) return false;
    LandRemediationTaxCreditForm form(*client, periodId, ctap, std::move(reconciliation), start, end);
    return form.Run();
}
