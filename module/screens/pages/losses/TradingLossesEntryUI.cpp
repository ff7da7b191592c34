#include "screens/pages/losses/TradingLossesEntryUI.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "busobjects/PeriodData.h"
#include "bustaxdialogs/LossesModuleEntry.h"
#include "computation/CTAPComputation.h"
#include "computation/CarriedForwardClaims.h"
#include "computation/ComputationCurrency.h"
#include "computation/ComputationSteps.h"
#include "computation/KeptCarryBacks.h"
#include "computation/LaterLossBroughtBack.h"
#include "computation/LossCarryBack.h"
#include "computation/MultiPeriodSave.h"
#include "computation/ReliefCalculations.h"
#include "records/client/AccountPeriodSetup.h"
#include "records/client/CTAPAccessors.h"
#include "records/client/MultipleTradesHelper.h"
#include "records/client/ClientRecord.h"
#include "records/client/ComputationInputs.h"
#include "records/pages/losses/LossesLegislation.h"
#include "records/pages/losses/LossesPageReaders.h"
#include "records/pages/losses/ScheduleALosses.h"
#include "records/pages/losses/ScheduleDIII.h"
#include "records/pages/losses/TradingLosses.h"
#include "records/pages/return/DeductionsAndReliefs.h"
#include "records/pages/schedules/GroupReliefEntry.h"
#include "records/pages/schedules/GroupReliefSurrendered.h"
#include "records/pages/framework/PageRecords.h"
#include "records/schedules/bring_forward/BringForwardRecords.h"
#include "recordstore/btrieve.h"
#include "recordstore/kqhelpers.h"
#include "taxdata/DatesDataAccess.h"
#include "taxdata/PeriodPools.h"
#include "winctl/boxes.h"

namespace {

using Orba::Tax::Wrappers::LoanRelationshipLossesEntry;
using Orba::Tax::Wrappers::LoanRelationshipLossesFigures;
using Orba::Tax::Wrappers::LossesModuleEntry;
using Orba::Tax::Wrappers::LossesModuleFigures;
using Orba::Tax::Wrappers::PropertyLossesEntry;
using Orba::Tax::Wrappers::PropertyLossesFigures;

constexpr const char* kTitle = "Trading Losses";

double Smaller(double a, double b) { return kqdoubcmp(a, b) > 0 ? b : a; }
double NotBelowZero(double v) { return kqdoubcmp(v, 0.0) < 0 ? 0.0 : v; }

std::string Date(long day) { return fpw_DATE_VALUE::FromDay(static_cast<std::int32_t>(day)).string_value(); }

// The CTAPs reached, earliest start to latest end ("01/10/2020 - 31/12/2021").
std::string Reached(const std::vector<CarryBackTarget>& targets) {
    if (targets.empty()) return {};
    return Date(targets.back().start) + " - " + Date(targets.front().end);
}

// The CTAP's code when a computed client is loaded and brought up to date; 0, said on the status line, when not.
std::int32_t ComputedCTAP(CTAPNo ctap, const char* title) {
    const auto code = static_cast<std::int32_t>(CCTAPEnumerationSupport::CTAPEnumToDvar1350Value(ctap, false));
    if (GetCT600StructForCTAP(code) == nullptr || GetCTAPDataForCTAP(code) == nullptr ||
        g_CTaxCurrency.ctap_data == nullptr) {
        wp_display((std::string(title) + ": no computed client is loaded.").c_str());
        return 0;
    }
    if (!EnsureComputationCurrentFromPage()) {
        wp_display((std::string(title) + ": the computation could not be brought up to date.").c_str());
        return 0;
    }
    return code;
}

// How an OK's figures went to the record files.
enum class Kept {
    Whole,    // every file took its part
    Nothing,  // a store refused: no file kept any of it
    Aside,    // a file took its part and another could not: the next command finishes the save from its journal
};

// The figures of one OK go to several record files (the CTAP's own, the shares of a carry-back the earlier CTAPs
// bring back, the claims of later periods cut): `store` writes them in one journaled batch, which keeps them all or
// none (false from `store` when a store refused, said by the store). Within a caller's batch, the caller commits.
Kept StoreTogether(const std::function<bool()>& store) {
    if (recordstore::InWriteBatch()) return store() ? Kept::Whole : Kept::Nothing;
    if (recordstore::BeginJournaledWriteBatch() != kBsOk) return Kept::Nothing;
    const bool stored = store();
    const std::uint32_t clientNo = g_CTaxCurrency.client_no, periodId = g_CTaxCurrency.period_id;
    if (recordstore::EndJournaledWriteBatch(stored, FormSaveJournalPath(clientNo, periodId)) == kBsOk && stored)
        return Kept::Whole;
    return FormSaveLeftUnfinished(clientNo, periodId) ? Kept::Aside : Kept::Nothing;
}

// The box of a save not kept whole: `what` ("The trading losses") could not be stored, or were kept in part aside;
// `cause` in words where a step of the save was refused. The run is told, so that it fails naming it.
void SayNotKept(const char* title, const std::string& what, Kept kept, const std::string& cause = {}) {
    const std::string said =
        what + (kept == Kept::Aside ? " could not all be stored: the rest is kept aside in the data folder, and the "
                                      "next command run on it stores the whole of what was keyed."
                                    : " could not be stored" + (cause.empty() ? std::string() : ": " + cause) +
                                          ": nothing of what was keyed is kept.");
    wp_messagebox(title, said.c_str());
    NoteSaveRefused(said);
}

// A page whose save reads and writes several periods, refused before anything is keyed on it: the other periods it
// needs could not be held or computed (`cause`). Said in a box, and the run fails naming it.
void SayRefused(const char* title, const std::string& cause) {
    const std::string said = std::string(title) + " cannot be opened: " +
                             (cause.empty() ? std::string("the computation could not be brought up to date") : cause) +
                             "; nothing was changed.";
    wp_messagebox(title, said.c_str());
    NoteSaveRefused(said);
}

// After a store: every CTAP is computed again. A store not kept whole is said in a box; one that was kept is said
// kept first, whatever the computation after it meets.
bool RecomputeAfterStore(Kept kept, const char* title, const char* what, const std::string& cause = {}) {
    if (kept == Kept::Whole) NotePageStored();
    NoteComputationInputsChanged();
    for (ctap_datastruct* c = g_CTaxCurrency.ctap_data; c != nullptr; c = c->next) c->computed = kCTAPNotComputed;
    const bool computed = EnsureComputationCurrentFromPage();
    if (kept != Kept::Whole) {
        SayNotKept(title, std::string("The ") + what, kept, cause);
        return false;
    }
    if (!computed) wp_display("The computation could not be brought up to date: reload the client (F5) before printing.");
    return computed;
}

}  // namespace

bool RunLoanRelationshipLossesEntry(CTAPNo ctap) {
    constexpr const char* title = "Loan Relationship Losses";
    // The deficit's shares are read from the earlier periods and written into them: they are held to the end.
    const MultiPeriodSave save(g_CTaxCurrency.client_no);
    if (!save.Held()) {
        SayRefused(title, save.Cause());
        return false;
    }
    const std::int32_t code = ComputedCTAP(ctap, title);
    if (code == 0) return false;
    // The CTAPs the deficit can be carried back to (earlier periods are computed for it, the loaded one again after).
    int ctapNo = 1;
    for (const ctap_datastruct* c = g_CTaxCurrency.ctap_data; c != nullptr && c != GetCTAPDataForCTAP(code);
         c = c->next)
        ++ctapNo;
    // Only a CTAP with a deficit (or one carried back before) has anything to carry back.
    const ctap_datastruct* own = GetCTAPDataForCTAP(code);
    const CT600Struct* kept = GetCT600StructForCTAP(code);
    const bool deficit = (own != nullptr && kqdoubcmp(own->loan_relationships, 0.0) < 0) ||
                         (kept != nullptr && kqdoubcmp(kept->schedule_d_case_3.record.carried_back, 0.0) != 0);
    // (The targets' loan-relationship profits and deficits brought back are what a deficit uses: no trading loss of
    // this CTAP is claimed here.)
    std::vector<CarryBackTarget> all;
    if (deficit && !FindCarryBackTargets(ctapNo, 0.0, &all, false)) {
        SayRefused(title, save.Cause());
        return false;
    }
    CT600Struct* r = GetCT600StructForCTAP(code);
    const ctap_datastruct* result = GetCTAPDataForCTAP(code);
    if (r == nullptr || result == nullptr) return false;
    static_cast<void>(ReadScheduleDIII(code));  // a CTAP without the record reads as no figures
    CT600ScheduleDIIIRecord& d = r->schedule_d_case_3.record;
    const CarriedForwardClaims claims = CarriedForwardClaimsOf(code);
    LoanRelationshipLossesFigures figures;
    figures.broughtForward = d.bf_total;
    figures.usedAgainstNonTrading = r->income.b.NonTradeDeficitsBroughtForward;
    figures.available = claims.deficits_available;
    figures.claimed = d.bf_utilised_against_total_profits;
    figures.claimMost = claims.deficits_most;
    // The deficit of the period, what it leaves once surrendered (and set against the period's profits when that
    // figure is keyed: otherwise the set-off takes what the carry-back leaves), and the room in the 12 months before.
    const DeficitTargets deficitTargets = DeficitCarryBackTargets(all, result->ctap_start.GetDay(), d.carried_back);
    const ORValue& setOff = r->deductions_and_reliefs.NonTradeDeficits;
    figures.deficitOfPeriod = NotBelowZero(-result->loan_relationships);
    figures.deficitLeft = NotBelowZero(figures.deficitOfPeriod - d.surrendered_group_relief -
                                       (setOff.GetOverridden() ? setOff.GetOverride() : 0.0));
    figures.carryBackMost = Smaller(figures.deficitLeft, CarryBackRoom(deficitTargets.targets));
    figures.carriedBack = d.carried_back;
    figures.previousPeriod = Reached(deficitTargets.targets);
    LoanRelationshipLossesEntry entry(figures);
    if (!entry.Run()) return false;
    const LoadedLossFiguresKept before;  // put back when the save is not kept
    d.bf_utilised_against_total_profits = entry.Figures().claimed;
    // The deficit carried back, latest CTAP first: each CTAP reached brings back its share beside the deficits of
    // other later periods it brings back.
    const std::vector<double> shares = ShareCarryBack(deficitTargets.targets, entry.Figures().carriedBack);
    const Kept saved = StoreTogether([&] {
        double carried = 0.0;
        for (std::size_t i = 0; i < deficitTargets.targets.size(); ++i) {
            const CarryBackTarget& t = deficitTargets.targets[i];
            carried += shares[i];
            const double broughtBack = kqround(deficitTargets.others[i] + shares[i], 2, 2);
            if (kqdoubcmp(broughtBack, t.deficits_brought_back) != 0 && !StoreDeficitsBroughtBack(t, broughtBack))
                return false;
        }
        d.carried_back = kqround(carried, 2, 2);
        return WriteScheduleDIII(code) != 0;
    });
    if (saved == Kept::Nothing) before.PutBack();
    return RecomputeAfterStore(saved, title, "loan relationship losses", save.Cause());
}

bool RunPropertyLossesEntry(CTAPNo ctap) {
    constexpr const char* title = "Property Losses";
    const std::int32_t code = ComputedCTAP(ctap, title);
    if (code == 0) return false;
    CT600Struct* r = GetCT600StructForCTAP(code);
    if (r == nullptr) return false;
    static_cast<void>(ReadScheduleALosses(code));  // a CTAP without the record reads as no figures
    CT600ScheduleALossesRecord& p = r->schedule_a_losses.record;
    const bool split = GetLossesLegislationTypeForCTAP(code) != 0;
    PropertyLossesFigures figures;
    figures.broughtForward = p.brought_forward;
    figures.broughtForwardPost = split ? p.bf_post : 0.0;
    figures.splitShown = split;
    figures.broughtForwardKeyed = code == 6;
    figures.utilisationKept = p.utilisation_kept == 1;
    figures.utilised = r->deductions_and_reliefs.ScheduleALosses;
    PropertyLossesEntry entry(figures);
    if (!entry.Run()) return false;
    const PropertyLossesFigures& keyed = entry.Figures();
    if (figures.broughtForwardKeyed) {
        p.brought_forward = keyed.broughtForward;
        p.bf_post = split ? keyed.broughtForwardPost : 0.0;
        p.bf_pre = p.brought_forward - p.bf_post;
    }
    p.utilisation_kept = keyed.utilisationKept ? 1 : 0;
    return RecomputeAfterStore(WriteScheduleALosses(code) != 0 ? Kept::Whole : Kept::Nothing, title,
                               "property losses");
}

namespace {

// A deficit of the loaded period carried back is relieved after its trading loss carried back (CTA 2009 s.463E(2),
// s.463F(1)): once the loss is kept, each deficit carried back is held to what the loss leaves of the earlier
// periods' profits, the rest carried forward, and said. False (said) when that could not be done.
bool FitDeficitsAfterLossCarriedBack() {
    bool deficitCarriedBack = false;
    int n = 1;
    for (const ctap_datastruct* c = g_CTaxCurrency.ctap_data; c != nullptr; c = c->next, ++n) {
        const std::int32_t code =
            static_cast<std::int32_t>(CCTAPEnumerationSupport::CTAPEnumToDvar1350Value(static_cast<CTAPNo>(n), false));
        static_cast<void>(ReadScheduleDIII(code));  // a CTAP without the record reads as no figures
        const CT600Struct* r = GetCT600StructForCTAP(code);
        if (r != nullptr && kqdoubcmp(r->schedule_d_case_3.record.carried_back, 0.0) > 0) deficitCarriedBack = true;
    }
    if (!deficitCarriedBack) return true;
    std::vector<ctax::CarryBackFitted> fitted;
    if (!ctax::FitKeptCarryBacks(&fitted)) {
        wp_display("Trading Losses: the deficit carried back could not be held to what the loss carried back leaves; "
                   "reload the client (F5) and open the Loan Relationship Losses screen.");
        return false;
    }
    for (const ctax::CarryBackFitted& f : fitted) {
        if (!f.deficit) continue;
        char text[300];
        std::snprintf(text, sizeof text,
                      "The deficit carried back is now %.2f (%.2f less): the loss carried back takes the earlier "
                      "periods' profits first, and the rest of the deficit is carried forward.",
                      f.now, f.kept - f.now);
        wp_messagebox(kTitle, text);
    }
    return true;
}

}  // namespace

bool RunTradingLossesEntry(CTAPNo ctap) {
    G_CURRENCY& client = g_CTaxCurrency;
    // What the earlier and later periods bring back is read from them and written into them: they are held from the
    // first read to the last write, and no other save of the client's periods comes between.
    const MultiPeriodSave save(client.client_no);
    if (!save.Held()) {
        SayRefused(kTitle, save.Cause());
        return false;
    }
    const auto code = static_cast<std::int32_t>(CCTAPEnumerationSupport::CTAPEnumToDvar1350Value(ctap, false));
    if (GetCT600StructForCTAP(code) == nullptr || GetCTAPDataForCTAP(code) == nullptr || client.ctap_data == nullptr) {
        wp_display("Trading Losses: no computed client is loaded.");
        return false;
    }
    if (!EnsureComputationCurrentFromPage()) {
        wp_display("Trading Losses: the computation could not be brought up to date.");
        return false;
    }
    int ctapNo = 1;
    for (const ctap_datastruct* c = client.ctap_data; c != nullptr && c != GetCTAPDataForCTAP(code); c = c->next) ++ctapNo;
    // Carried back now: to earlier periods (the period's figure) and into the earlier CTAPs of the period.
    double carriedBack = client.ctap_data->losses_claimed_b;
    for (const ctap_datastruct* c = client.ctap_data; c != nullptr && c != GetCTAPDataForCTAP(code); c = c->next)
        carriedBack += c->losses_claimed_a;
    // The CTAPs the loss can go back to, with what their profits and the other losses' shares leave (earlier periods
    // are computed for it, and the loaded one again after).
    std::vector<CarryBackTarget> targets;
    std::vector<LaterCarryBack> later;
    if (!FindCarryBackTargets(ctapNo, carriedBack, &targets, true, &later)) {
        SayRefused(kTitle, save.Cause());
        return false;
    }
    // The later periods held beside this one whose loss the CTAP brings back (each computed for it, and the loaded
    // period again after).
    LaterLossesBroughtBack sources;
    if (!FindLaterLossesBroughtBack(ctapNo, &sources)) {
        wp_display("Trading Losses: the computation could not be brought up to date.");
        return false;
    }
    CT600Struct* r = GetCT600StructForCTAP(code);
    ctap_datastruct* result = GetCTAPDataForCTAP(code);
    ctap_datastruct* first = client.ctap_data;
    if (r == nullptr || result == nullptr || first == nullptr) {
        wp_display("Trading Losses: no computed client is loaded.");
        return false;
    }
    static_cast<void>(ReadTradingLosses(code));  // a CTAP without the record reads as no override
    CT600TradingLossesRecord& t = r->trading_losses.record;
    const bool declined = t.utilised_overridden == 1 && kqdoubcmp(t.utilised_override, 0.0) == 0;

    LossesModuleFigures figures;
    figures.lossOfPeriod = r->losses.TradingLossesCaseIArising;
    // What the period's total profits take of the loss with the claim made.
    const double available = ReliefCalculations().AmountOfProfitLeftAvailableForUtilisation(
        ReliefCalculations::TRADING_LOSSES, code);
    figures.setAgainstTotalProfits =
        declined ? Smaller(figures.lossOfPeriod, NotBelowZero(available))
                 : Smaller(figures.lossOfPeriod, NotBelowZero(result->loss_against_total_profits));
    figures.claimAgainstTotalProfits = !declined;
    // A loss surrendered as group relief is the group's: no part of it is carried back as well.
    static_cast<void>(ReadGroupRelief(code));
    figures.surrendered = NotBelowZero(r->group_relief_surrendered.trading_losses);
    figures.carriedBack = carriedBack;
    figures.broughtBack = result->losses_claimed_a;
    // The deficits of later periods brought back take only what a loss brought back leaves (CTA 2009 s.463E(2)):
    // what they take now is the loss's to take.
    const double laterDeficits = DeficitsBroughtBackTakenNow(code);
    figures.broughtBackRoom = NotBelowZero(available) + laterDeficits;
    {
        const double own = Smaller(figures.lossOfPeriod, figures.broughtBackRoom);
        const double left = NotBelowZero(figures.broughtBackRoom - own);
        // The ring fence profits its own loss leaves take none of a loss brought back (CTA 2010 s.304); the group
        // relief takes what is left of the rest first.
        figures.broughtBackRingFence = Smaller(left, ReliefCalculations::RingFenceProfitsLeft(code, *r, own));
        figures.broughtBackGroupRelief = NotBelowZero(
            kqround(left - figures.broughtBackRingFence -
                        LossBroughtBackRoom(code, NotBelowZero(left - laterDeficits), own),
                    2, 2));
    }
    // Where a later period held beside this one carries a loss back to the CTAP, the loss brought back is its
    // carry-back: one such period takes the figure keyed as its share here; with more than one (or a later CTAP of
    // this period losing too) the figure is theirs to share, and is keyed on their Edit > Losses.
    const LaterLossSource* source = nullptr;
    if (!sources.periods.empty()) {
        std::string from = sources.periods.size() > 1 ? "the periods ending " : "the period ending ";
        for (std::size_t i = 0; i < sources.periods.size(); ++i)
            from += (i == 0 ? "" : i + 1 == sources.periods.size() ? " and " : ", ") + Date(sources.periods[i].end);
        figures.broughtBackFrom = from;
        if (sources.periods.size() == 1 && !sources.own_period_loss) {
            source = &sources.periods.front();
            figures.broughtBackLeast = source->lowerable ? 0.0 : source->share;
            figures.broughtBackMost = source->raisable ? source->most : source->share;
            figures.broughtBackMostOfLoss = source->raisable;
        } else {
            figures.broughtBackLeast = figures.broughtBack;
            figures.broughtBackMost = figures.broughtBack;
        }
    }
    figures.previousPeriod = Reached(targets);
    figures.carryBackRoom = CarryBackRoom(targets);
    figures.carryBackRingFence = CarryBackRingFenceProfits(targets);
    const CarriedForwardClaims claims = CarriedForwardClaimsOf(code);
    figures.broughtForwardAvailable = claims.trading_losses_available;
    figures.broughtForwardClaimed = t.claimed_against_total_profits;
    figures.broughtForwardClaimMost = claims.trading_losses_most;
    figures.broughtForwardClaimMostWith = [code](bool entered, double pre, double post) {
        return CarriedForwardClaimsWithUsed(code, entered, pre, post).trading_losses_most;
    };
    // The losses brought forward the trade's profits take: entered in place of the calculated ones where the losses
    // are split by when they arose and the company has one trade (only there does the computation take them).
    figures.usedShown = GetLossesLegislationTypeForCTAP(code) != 0 &&
                        !MultipleTradesHelper::DoesClientHaveMultipleTrades(client.client_ref);
    figures.usedEntered = figures.usedShown && t.used_entered == 1;
    figures.usedPre = t.used_pre;
    figures.usedPost = t.used_post;
    figures.broughtForwardPre = NotBelowZero(result->trading_losses_bf_pre);
    figures.broughtForwardPost = NotBelowZero(result->trading_losses_bf_post);
    figures.tradingProfits = NotBelowZero(result->sch_d_case1);
    const double calculated = Smaller(NotBelowZero(result->trading_losses_bf), figures.tradingProfits);
    figures.calculatedPre = Smaller(calculated, figures.broughtForwardPre);
    figures.calculatedPost = NotBelowZero(calculated - figures.calculatedPre);
    // The trade's losses come first of every loss brought forward: they take at most the relevant maximum, and the
    // kinds after them what they leave.
    if (const BroughtForwardRestriction b = BroughtForwardRestrictionOf(BroughtForwardKind::Trading, *result, *r);
        b.reaches) {
        figures.restrictionMost = b.room;
        figures.deductionsAllowance = b.allowance;
    }

    LossesModuleEntry entry(figures);
    if (!entry.Run()) return false;
    const LossesModuleFigures& keyed = entry.Figures();
    const LoadedLossFiguresKept before;  // put back when the save is not kept

    // The claim of the CTAP: declined, the loss set against total profits is overridden to none.
    t.utilised_overridden = keyed.claimAgainstTotalProfits ? 0 : 1;
    t.utilised_override = 0.0;
    // The losses of earlier periods brought forward claimed against the total profits of this one.
    t.claimed_against_total_profits = keyed.broughtForwardClaimed;
    // The losses brought forward set against the trading profits as entered; unticked, the calculated ones.
    if (figures.usedShown) {
        t.used_entered = keyed.usedEntered ? 1 : 0;
        t.used_pre = keyed.usedEntered ? keyed.usedPre : 0.0;
        t.used_post = keyed.usedEntered ? keyed.usedPost : 0.0;
    }
    // The loss carried back, latest CTAP first: each CTAP reached brings back its share; what goes to earlier
    // periods is the period's loss carried back.
    const std::vector<double> shares = ShareCarryBack(targets, keyed.carriedBack);
    // The losses of later periods carried back to the same CTAPs take what this one leaves (CTA 2010 s.37: the
    // earlier loss first): their shares move, and what no longer finds room comes off their claims, said below.
    const LaterPlacement moved = PlaceLaterCarryBacks(
        targets, shares, later, static_cast<std::int32_t>(CDatesDataAccess::GetDateTradeEnded(client.client_ref)));
    const bool single = first->next == nullptr;
    // What each later period carries back now: the cuts of the carry-backs this loss displaces, and the later period
    // whose carry-back the loss brought back keyed is (its share here replaced by the figure keyed).
    std::vector<std::pair<const LaterCarryBack*, double>> cuts;
    for (std::size_t j = 0; j < later.size(); ++j)
        if (kqdoubcmp(moved.cut[j], 0.0) > 0)
            cuts.emplace_back(&later[j], NotBelowZero(kqround(later[j].claim - moved.cut[j], 2, 2)));
    double sourceNow = -1.0;
    if (source != nullptr && kqdoubcmp(kqround(keyed.broughtBack, 2, 2), source->share) != 0) {
        double from = source->carried_back;
        for (auto& [l, now] : cuts)
            if (l->period_id == source->period_id) {
                from = now;
                now = -1.0;  // stored once, below
            }
        sourceNow = NotBelowZero(kqround(from + keyed.broughtBack - source->share, 2, 2));
    }
    // A later period's carry-back changes what it carries forward: it is marked changed since computed with it, so
    // that a bring forward from it computes it first.
    const auto storeCarriedBack = [](std::uint32_t periodId, double amount) {
        PERIOD_DATA period{};
        period.field_53 = amount;
        const std::vector<FAC_ROW> rows = bringforward::PeriodRecordRows(period, {53});
        return bringforward::StorePeriodPoolsFields(periodId, taxdata::periodpools::kPeriodRecordCode, rows.data()) &&
               bringforward::ClearPeriodComputedMark(periodId);
    };
    // Every figure of the OK is kept, or none: a store refused stops the rest, which the batch would undo.
    std::string cut;
    const Kept saved = StoreTogether([&] {
        bool stored = true;
        double toEarlierPeriods = 0.0;
        for (std::size_t i = 0; i < targets.size(); ++i) {
            const CarryBackTarget& target = targets[i];
            CPeriodData data =
                GetPeriodData(client.client_ref, target.period_id, target.ctap_no, 0, target.ctap_count <= 1);
            // What the CTAP brings back is this loss's share beside the shares of the other losses carried back to it.
            const double broughtBack = kqround(shares[i] + target.brought_back + moved.taken[i], 2, 2);
            if (kqdoubcmp(data.GetLoss_bb(), broughtBack) != 0) {
                data.SetLoss_bb(broughtBack);
                stored = stored && data.EnsurePersisted();
                // An earlier period's profits now take another share: its figures are worked out again before
                // anything is taken from them.
                if (!target.loaded_period) stored = stored && bringforward::ClearPeriodComputedMark(target.period_id);
            }
            if (!target.loaded_period) {
                toEarlierPeriods += shares[i];
                continue;
            }
            ctap_datastruct* c = first;
            for (int n = 1; c != nullptr && n < target.ctap_no; ++n) c = c->next;
            if (c != nullptr) c->losses_claimed_a = broughtBack;
        }
        g_PeriodData.field_53 = toEarlierPeriods;
        for (ctap_datastruct* c = first; c != nullptr; c = c->next) c->losses_claimed_b = toEarlierPeriods;
        // The loss brought back into this CTAP from a later one.
        result->losses_claimed_a = keyed.broughtBack;
        CPeriodData own = GetPeriodData(client.client_ref, client.period_id, ctapNo, 0, single);
        own.SetLoss_bb(keyed.broughtBack);
        stored = stored && own.EnsurePersisted();
        stored = stored && WriteTradingLosses(code) == 1;
        // What the period carries forward changes with its carry-back: the period brought forward from it is
        // brought forward again.
        stored = stored && bringforward::MarkNextPeriodToBringForwardAgain(client.period_id);
        for (const auto& [l, now] : cuts) {
            if (!stored) break;
            if (now < 0) continue;
            stored = storeCarriedBack(l->period_id, now);
            char text[160];
            std::snprintf(text, sizeof text, "%sThe loss carried back from the period ending %s is now %.2f",
                          cut.empty() ? "" : "\n", Date(l->end).c_str(), now);
            cut += text;
        }
        // The later period carries back what the CTAP now brings back of its loss.
        if (stored && sourceNow >= 0) stored = storeCarriedBack(source->period_id, sourceNow);
        return stored;
    });
    if (saved == Kept::Whole) {
        if (!cut.empty()) wp_messagebox(kTitle, (cut + ": this earlier loss takes the profits first.").c_str());
        if (sourceNow >= 0) {
            char text[200];
            std::snprintf(text, sizeof text,
                          "The loss carried back by the period ending %s is now %.2f: the rest of its loss stays "
                          "with it.",
                          Date(source->end).c_str(), sourceNow);
            wp_display(text);
        }
        NotePageStored();  // kept, whatever the computation after it meets
    }
    // Nothing kept: the period is computed again from the figures it holds, not from those keyed.
    if (saved == Kept::Nothing) before.PutBack();

    NoteComputationInputsChanged();
    for (ctap_datastruct* c = first; c != nullptr; c = c->next) c->computed = kCTAPNotComputed;
    const bool computed = EnsureComputationCurrentFromPage();
    if (saved != Kept::Whole) {
        SayNotKept(kTitle, "The trading losses", saved, save.Cause());
        return false;
    }
    if (!computed) {
        wp_display("The computation could not be brought up to date: reload the client (F5) before printing.");
        return false;
    }
    return FitDeficitsAfterLossCarriedBack();
}
