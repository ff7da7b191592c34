/*
 * Shows the ring fence trades page for one CTAP and stores what was keyed. The caller first
 * supplies the record's read and write functions and the tax payable figures; ShowRingFenceTrades
 * then reads the record, fills a PageForm and runs it. The form checks the entries and writes them
 * through the function it was handed. A state shared by all wrappers remembers the last request,
 * how many were made and how many wrappers are alive.
 */
#include "busobjects/RingFenceTradesWrapper.h"

#include <utility>

#include "forms/forms.h"
#include "useragent/useragent.h"
#include "winctl/boxes.h"

namespace Orba::Tax::Wrappers {

namespace {

using W = RingFenceTradesWrapper;

// Captions are tied to fields by id, and form_exit uses a field's caption in its message about
// negative amounts.
const fp_DIALOG_REGISTRATION kPageDialog{
    {W::kDialogId,
     "Ring Fence Trades (CT600I)",
     {{W::kProfits, "Profits of ring fence trades"},
      {W::kLosses, "Losses of ring fence trades"},
      {W::kCostsRelated, "Disallowed financing costs related to the company"},
      {W::kCostsSurrendered, "Disallowed financing costs surrendered to the company"},
      {W::kLossesBroughtForward, "Losses brought forward deducted"},
      {W::kDecommissioningAdjustment, "Decommissioning adjustment"},
      {W::kDecommissioningReduction, "Decommissioning reduction"},
      {W::kFieldAllowance, "Field allowance"},
      {W::kTradeLossArising, "Trade loss arising in the period"},
      {W::kAssetAcquiredThisPeriod, "Asset acquired this period"},
      {W::kAssetDisposedThisPeriod, "Asset disposed of this period"},
      {W::kAssetAcquiredPreviousPeriod, "Asset acquired in a previous period"},
      {W::kAssetDisposedPreviousPeriod, "Asset disposed of in a previous period"},
      {W::kTotalDisallowedCosts, "Total disallowed financing costs"},
      {W::kAdjustedProfits, "Adjusted ring fence profits"},
      {W::kRevisedProfits, "Revised profits"},
      {W::kNetProfits, "Net profits subject to the supplementary charge"},
      {W::kTaxAtSupplementaryRate, "Tax at the supplementary charge rate"},
      {W::kSupplementaryChargeShown, "Supplementary charge of the CTAP"},
      {1, "OK"},
      {2, "Cancel"}}}};

// Record order of the sixteen amounts, by their field ids.
constexpr long kAmountIds[16] = {W::kProfits,
                                 W::kLosses,
                                 W::kCostsRelated,
                                 W::kCostsSurrendered,
                                 W::kLossesBroughtForward,
                                 W::kRingFenceCorporationTax,
                                 W::kTaxUnderS501A,
                                 W::kFieldAllowance,
                                 W::kTotalDisallowedCosts,
                                 W::kAdjustedProfits,
                                 W::kDecommissioningAdjustment,
                                 W::kRevisedProfits,
                                 W::kDecommissioningReduction,
                                 W::kNetProfits,
                                 W::kTaxAtSupplementaryRate,
                                 W::kTradeLossArising};
// The amounts a person keys; the others are worked out when the record is stored and only shown.
constexpr long kKeyedIds[] = {W::kProfits,           W::kLosses,          W::kCostsRelated,
                              W::kCostsSurrendered,  W::kLossesBroughtForward, W::kDecommissioningAdjustment,
                              W::kDecommissioningReduction, W::kFieldAllowance, W::kTradeLossArising};

// The page's form. Nine amounts and four ticks are keyed, five amounts are only displayed, and two
// of the record's sixteen amounts have no field at all, yet keep their values through stored_.
class PageForm : public fp_FORM {
public:
    PageForm() : fp_FORM(W::kDialogId) {
        for (fp_MONEY_FIELD* f : Keyed()) {
            f->set_flag_show_currency();
            f->set_flag_no_negatives();
        }
        for (fp_MONEY_FIELD* f : Shown()) {
            f->set_flag_show_currency();
            f->set_flag_display_only();
        }
        // The charge is set up apart from Shown() because it is not one of the record's amounts:
        // it comes from the tax payable figures, and neither Load nor Figures touches it.
        charge.set_flag_show_currency();
        charge.set_flag_display_only();
    }
    // Must cover the same fields as kKeyedIds, since Figures looks up each of those ids here and
    // uses the result without a null test.
    std::vector<fp_MONEY_FIELD*> Keyed() {
        return {&profits, &losses, &costsRelated, &costsSurrendered, &lossesBfwd, &decommissioningAdjustment,
                &decommissioningReduction, &fieldAllowance, &tradeLoss};
    }
    std::vector<fp_MONEY_FIELD*> Shown() { return {&totalCosts, &adjusted, &revised, &net, &tax}; }
    // Answers null for an id without a field, as for kRingFenceCorporationTax and kTaxUnderS501A;
    // Load relies on this to pass over them.
    fp_MONEY_FIELD* Amount(long id) {
        for (fp_MONEY_FIELD* f : Keyed())
            if (f->id() == id) return f;
        for (fp_MONEY_FIELD* f : Shown())
            if (f->id() == id) return f;
        return nullptr;
    }
    // The order is that of the record's four flags, and n must lie between 0 and 3.
    fp_TICK_FIELD* Flag(int n) { return std::vector<fp_TICK_FIELD*>{&acquired, &disposed, &acquiredBefore, &disposedBefore}[n]; }

    // Checks the entries, then stores them. It returns the id of the field to correct, or 0 when
    // everything was accepted.
    long form_exit() override {
        for (fp_MONEY_FIELD* f : Keyed())
            if (f->get() < 0) {
                wp_messagebox(title().c_str(), (f->caption() + " cannot be negative.").c_str());
                return f->id();
            }
        // Profits of 100 with losses of 50 are refused, while both at zero pass.
        if (profits.get() > 0 && losses.get() > 0) {
            wp_messagebox(title().c_str(),
                          "The ring fence trades made either profits or losses in the period: key one of them.");
            return W::kLosses;
        }
        // Storing comes last, so nothing is written while a check fails. With no write function
        // set, the step is skipped and the form still ends with 0.
        if (write_ && !write_(Figures())) {
            wp_messagebox(title().c_str(), "The ring fence trades' figures could not be stored; nothing was changed.");
            return W::kProfits;
        }
        return 0;
    }

    // Starts from the record as loaded and overwrites only the keyed amounts and the flags, so
    // displayed amounts and those without a field go back unchanged.
    RingFenceTradesFigures Figures() {
        RingFenceTradesFigures out = stored_;
        for (int i = 0; i < 16; ++i)
            for (long id : kKeyedIds)
                if (id == kAmountIds[i]) out.amounts[i] = Amount(id)->get();
        // Flags are stored as 1 or 0, whatever nonzero value was loaded.
        for (int n = 0; n < 4; ++n) out.flags[n] = Flag(n)->get() ? 1 : 0;
        return out;
    }
    // Keeps the whole record in stored_ as the base for Figures, so it has to run before the form
    // is processed.
    void Load(const RingFenceTradesFigures& stored) {
        stored_ = stored;
        for (int i = 0; i < 16; ++i)
            if (fp_MONEY_FIELD* f = Amount(kAmountIds[i])) f->set(stored.amounts[i]);
        for (int n = 0; n < 4; ++n) Flag(n)->set(stored.flags[n] != 0);
    }

    std::function<bool(const RingFenceTradesFigures&)> write_;

    fp_MONEY_FIELD profits{W::kProfits, 14, 2};
    fp_MONEY_FIELD losses{W::kLosses, 14, 2};
    fp_MONEY_FIELD costsRelated{W::kCostsRelated, 14, 2};
    fp_MONEY_FIELD costsSurrendered{W::kCostsSurrendered, 14, 2};
    fp_MONEY_FIELD lossesBfwd{W::kLossesBroughtForward, 14, 2};
    fp_MONEY_FIELD decommissioningAdjustment{W::kDecommissioningAdjustment, 14, 2};
    fp_MONEY_FIELD decommissioningReduction{W::kDecommissioningReduction, 14, 2};
    fp_MONEY_FIELD fieldAllowance{W::kFieldAllowance, 14, 2};
    fp_MONEY_FIELD tradeLoss{W::kTradeLossArising, 14, 2};
    fp_TICK_FIELD acquired{W::kAssetAcquiredThisPeriod};
    fp_TICK_FIELD disposed{W::kAssetDisposedThisPeriod};
    fp_TICK_FIELD acquiredBefore{W::kAssetAcquiredPreviousPeriod};
    fp_TICK_FIELD disposedBefore{W::kAssetDisposedPreviousPeriod};
    fp_MONEY_FIELD totalCosts{W::kTotalDisallowedCosts, 14, 2};
    fp_MONEY_FIELD adjusted{W::kAdjustedProfits, 14, 2};
    fp_MONEY_FIELD revised{W::kRevisedProfits, 14, 2};
    fp_MONEY_FIELD net{W::kNetProfits, 14, 2};
    fp_MONEY_FIELD tax{W::kTaxAtSupplementaryRate, 14, 2};
    fp_MONEY_FIELD charge{W::kSupplementaryChargeShown, 14, 2};

private:
    RingFenceTradesFigures stored_;
};

// What the static queries answer from: the last request, the number of requests and the number of
// living wrappers.
struct State {
    RingFenceTradesWrapper::Shown last;
    int shown = 0;
    int live = 0;
};

State& S() {
    static State state;
    return state;
}

}  // namespace

RingFenceTradesWrapper::RingFenceTradesWrapper(long clientNo, long periodNo, int ctapNo) {
    shown_.client_no = clientNo;
    shown_.period_no = periodNo;
    shown_.ctap_no = ctapNo;
    ++S().live;
}

RingFenceTradesWrapper::~RingFenceTradesWrapper() { --S().live; }

// A second call for the same CTAP replaces the first. Only figures added before
// ShowRingFenceTrades reach the page.
void RingFenceTradesWrapper::AddTaxPayable(int ctapNo, const TaxPayableStructWrapper& figures) {
    shown_.tax_payable[ctapNo] = figures;
}

void RingFenceTradesWrapper::SetRecordAccess(RingFenceTradesRecordAccess access) { access_ = std::move(access); }

// Returns false when the record functions are missing or reading fails, and otherwise what the
// form's process() answers.
bool RingFenceTradesWrapper::ShowRingFenceTrades(long page, long field, long extra) {
    shown_.page = page;
    shown_.field = field;
    shown_.extra = extra;
    // Noted before any check, so LastShown and ShownCount also cover requests for which no page
    // could be opened.
    S().last = shown_;
    ++S().shown;
    if (!access_.read || !access_.write) {
        ua::ShowStatus("The ring fence trades page has no record to show.");
        return false;
    }
    RingFenceTradesFigures stored;
    if (!access_.read(&stored)) {
        wp_messagebox("Ring Fence Trades (CT600I)", "The ring fence trades' figures could not be read.");
        return false;
    }
    PageForm form;
    form.Load(stored);
    // Looked up with find so that a CTAP without figures is not added to the map; its charge is
    // shown as 0.
    const auto own = shown_.tax_payable.find(shown_.ctap_no);
    form.charge.set(own != shown_.tax_payable.end() ? own->second.SupplementaryCharge : 0.0);
    form.write_ = access_.write;
    return form.process();
}

const RingFenceTradesWrapper::Shown& RingFenceTradesWrapper::LastShown() { return S().last; }
int RingFenceTradesWrapper::ShownCount() { return S().shown; }
// The live count is carried over because wrappers still in being will count themselves down later.
// Reset to 0 with one alive, it would end at -1.
void RingFenceTradesWrapper::ForgetShown() {
    const int live = S().live;
    S() = State{};
    S().live = live;
}
int RingFenceTradesWrapper::LiveCount() { return S().live; }

}  // namespace Orba::Tax::Wrappers
