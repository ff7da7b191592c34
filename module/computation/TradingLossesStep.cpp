// Step 12 of a CTAP's computation: the trading losses of the CTAP: brought forward from the previous CTAP, the
// loss of the period and what of it is set against total profits, what is left for group relief, the losses
// carried forward with their part that arose before 1 April 2017, and the loss kept for the cessation of the trade.

#include <vector>

#include "busobjects/CorpTradingLosses.h"
#include "busobjects/LossesCalculation.h"
#include "busobjects/MultipleTrade.h"
#include "bustax/btshfunctions.h"
#include "bustax/ctaxlog.h"
#include "computation/CTAPComputation.h"
#include "computation/ComputationSteps.h"
#include "computation/KeptTradeFigures.h"
#include "computation/ReliefCalculations.h"
#include "computation/capital_allowances/claims/FirstYearTaxCredit.h"
#include "records/client/CTAPAccessors.h"
#include "records/client/ClientRecord.h"
#include "records/pages/return/DeductionsAndReliefs.h"
#include "records/pages/return/IncomeDataAccess.h"
#include "records/pages/schedules/GroupReliefSurrendered.h"
#include "recordstore/kqhelpers.h"
#include "taxdata/DatesDataAccess.h"
#include "taxdata/LegislationDates.h"

namespace {

using Orba::Tax::DAL::Wrappers::CMultipleTrade;

double Smaller(double a, double b) { return a > b ? b : a; }
double NotBelowZero(double v) { return v > 0 ? v : 0.0; }

std::uint8_t SchAOverridden(const CT600Struct* r) { return r->schedule_a_losses.record.utilisation_kept; }

// The CTAP's own trading loss (before any of it is used).
double OwnLossOf(const ctap_datastruct* c) {
    if (CMultipleTrade::HasMultipleTrades(g_CTaxCurrency.client_ref)) {
        const CT600Struct* r = GetCT600StructForCTAP(GetCTAPCodeOfCTAPData(c));
        return r != nullptr ? NotBelowZero(r->losses.TradingLossesCaseIArising) : 0.0;
    }
    return kqdoubcmp(c->sch_d_case1, 0.0) < 0 ? -c->sch_d_case1 : 0.0;
}

const ctap_datastruct* FirstOfPeriod(const ctap_datastruct* c) {
    while (c->previous != nullptr) c = c->previous;
    return c;
}

// The loss of the period carried back to earlier periods (every CTAP holds it) comes out of the losses carried
// forward once: in the first CTAP with a loss of its own, else in the last.
double LossCarriedBackOutOf(const ctap_datastruct* result) {
    for (const ctap_datastruct* c = FirstOfPeriod(result); c != result; c = c->next)
        if (kqdoubcmp(OwnLossOf(c), 0.0) > 0) return 0.0;
    return kqdoubcmp(OwnLossOf(result), 0.0) > 0 || result->next == nullptr ? result->losses_claimed_b : 0.0;
}

// What the CTAP's own loss, as far as its own claim leaves it, gives to the losses brought back into the earlier
// CTAPs of its period: a loss brought back into a CTAP comes from the later CTAPs of the same period first, in order.
double GivenBackWithinPeriod(const ctap_datastruct* result) {
    double pending = 0.0;
    for (const ctap_datastruct* c = FirstOfPeriod(result); c != nullptr; c = c->next) {
        const double own = OwnLossOf(c);
        const double given = Smaller(pending, NotBelowZero(own - Smaller(own, NotBelowZero(c->loss_against_total_profits))));
        if (c == result) return given;
        pending = NotBelowZero(pending - given) + NotBelowZero(c->losses_claimed_a);
    }
    return 0.0;
}

// The trades of a several-trades company carried on in the CTAP, each with its losses record, read once for the
// company's own run.
struct TradeLossesOfCTAP {
    long end = 0;  // the day the trade ceased, 0 while it is carried on
    CCorpTradingLosses losses;
};

std::vector<TradeLossesOfCTAP> ReadTradesLosses(const G_CURRENCY& client, const ctap_datastruct& result) {
    std::vector<TradeLossesOfCTAP> trades;
    for (const CMultipleTrade& trade :
         CMultipleTrade::ReadTrades(client.client_ref, result.ctap_start.GetDay(), result.ctap_end.GetDay())) {
        if (trade.GetMultipleTradeId() == 0) continue;
        trades.push_back({trade.GetEndDate(), CCorpTradingLosses(client.client_ref, client.period_id,
                                                                 static_cast<int>(result.ctap_no),
                                                                 trade.GetMultipleTradeId())});
    }
    return trades;
}

// A sum over the trades of the CTAP, kept while the losses file stands: every run of the computation (the company's
// and each trade's) asks for the same sums.
double SumOverTrades(const G_CURRENCY& client, const ctap_datastruct& result, TradeFigure figure,
                     double (*of)(const CCorpTradingLosses&)) {
    const long start = result.ctap_start.GetDay(), end = result.ctap_end.GetDay();
    const auto ctapNo = static_cast<int>(result.ctap_no);
    const TradeFigureKey key{figure, client.client_ref.kind, client.client_ref.client_no, client.period_id, ctapNo,
                             start, end};
    return KeptTradeFigure(key, [&]() -> std::optional<double> {
        double sum = 0.0;
        for (const TradeLossesOfCTAP& trade : ReadTradesLosses(client, result)) sum += of(trade.losses);
        return sum;
    });
}

// The losses a several-trades company's trades bring forward into the CTAP, and their part that arose before
// 1 April 2017.
double TradesLossesBroughtForward(const G_CURRENCY& client, const ctap_datastruct& result) {
    return SumOverTrades(client, result, TradeFigure::LossesBroughtForward,
                         [](const CCorpTradingLosses& l) { return NotBelowZero(l.GetBroughtForward()); });
}

double TradesLossesBroughtForwardPre(const G_CURRENCY& client, const ctap_datastruct& result) {
    return SumOverTrades(client, result, TradeFigure::LossesBroughtForwardPre, [](const CCorpTradingLosses& l) {
        return Smaller(NotBelowZero(l.GetBroughtForwardPre2017()), NotBelowZero(l.GetBroughtForward()));
    });
}

// The part of a several-trades company's loss of the CTAP that it may set against total profits: the losses of
// the trades that make the claim.
double ClaimableTradesLoss(const G_CURRENCY& client, const ctap_datastruct& result, double arising) {
    return NotBelowZero(arising - SumOverTrades(client, result, TradeFigure::LossesWithoutClaim,
                                                [](const CCorpTradingLosses& l) {
                                                    return l.GetNoS393AClaim()
                                                               ? NotBelowZero(l.GetLossesArisingInTheCTAP())
                                                               : 0.0;
                                                }));
}

bool SaveIfChanged(CCorpTradingLosses& losses, const CCorpTradingLosses& before) {
    const auto same = [](double a, double b) { return kqdoubcmp(a, b) == 0; };
    if (same(losses.GetLessUtilizedAgainstTotalProfits(), before.GetLessUtilizedAgainstTotalProfits()) &&
        same(losses.GetUtilisedAgainstTradingProfit(), before.GetUtilisedAgainstTradingProfit()) &&
        same(losses.GetLossCarriedBack(), before.GetLossCarriedBack()) &&
        same(losses.GetAmountToCarryForward(), before.GetAmountToCarryForward()) &&
        same(losses.GetAmountToCarryForwardPre2017(), before.GetAmountToCarryForwardPre2017()) &&
        same(losses.GetAmountToCarryForwardPost2017(), before.GetAmountToCarryForwardPost2017()) &&
        same(losses.GetLessUnavailableToCarryForward(), before.GetLessUnavailableToCarryForward()))
        return true;
    return losses.Save();
}

// A company with several trades: the loss it sets against total profits is taken from its trades' losses of the
// CTAP in trade order, each trade's share kept with its losses, and so is the loss it carries back to earlier
// periods or to the earlier CTAPs of its own period, out of what the claim against total profits leaves; the losses
// a profitable trade brings forward are used against its own profit. False when a trade's losses could not be stored.
bool KeepTradesLossesUsed(std::vector<TradeLossesOfCTAP>& trades, double againstTotalProfits, double carriedBack) {
    bool saved = true;
    double left = NotBelowZero(againstTotalProfits), back = NotBelowZero(carriedBack);
    for (TradeLossesOfCTAP& trade : trades) {
        CCorpTradingLosses& losses = trade.losses;
        const CCorpTradingLosses before = losses;
        const double arising = NotBelowZero(losses.GetLossesArisingInTheCTAP());
        const double share = losses.GetNoS393AClaim() ? 0.0 : Smaller(left, arising);
        left -= share;
        const double backOfTrade = losses.GetNoS393AClaim() ? 0.0 : Smaller(back, arising - share);
        back -= backOfTrade;
        const double profit = losses.GetTradingProfitLoss();
        const double used = kqdoubcmp(profit, 0.0) > 0 ? Smaller(NotBelowZero(losses.GetBroughtForward()), profit) : 0.0;
        losses.SetLessUtilizedAgainstTotalProfits(share);
        losses.SetLossCarriedBack(backOfTrade);
        losses.SetUtilisedAgainstTradingProfit(used);
        if (!SaveIfChanged(losses, before)) saved = false;
    }
    return saved;
}

// What each trade carries forward out of the CTAP: what its profit left of its losses brought forward and what the
// claims left of its own loss. The reliefs the company takes from the loss of the period as a whole (carried back,
// surrendered, given for credits) come out of the trades' losses of the period in trade order, so that the trades
// carry forward no more than the company (`companyCarriedForward`). A trade that ceased within the CTAP carries
// nothing forward: what it leaves is unrelieved on its cessation, and their sum is `ceased`. `pre` is the part of
// the trades' losses carried forward that arose before 1 April 2017.
struct TradesCarriedForward {
    double ceased = 0.0;
    double pre = 0.0;
    bool saved = true;
};

TradesCarriedForward KeepTradesCarriedForward(std::vector<TradeLossesOfCTAP>& trades, const ctap_datastruct& result,
                                              double companyCarriedForward) {
    TradesCarriedForward out;
    const long start = result.ctap_start.GetDay(), end = result.ctap_end.GetDay();
    double total = 0.0;
    std::vector<CCorpTradingLosses> before;
    before.reserve(trades.size());
    for (TradeLossesOfCTAP& trade : trades) {
        before.push_back(trade.losses);
        trade.losses.CalculateAmountToCarryForward(start, end);
        total += trade.losses.GetAmountToCarryForward();
    }
    // The excess comes off the trades with a loss of the period first, then the others; the part from 1 April 2017
    // before the older part.
    double excess = NotBelowZero(total - NotBelowZero(companyCarriedForward));
    for (int pass = 0; pass < 2 && kqdoubcmp(excess, 0.0) > 0; ++pass) {
        for (TradeLossesOfCTAP& trade : trades) {
            CCorpTradingLosses& l = trade.losses;
            if (l.GetAmountToCarryForwardOverridden()) continue;
            if (pass == 0 && kqdoubcmp(l.GetLossesArisingInTheCTAP(), 0.0) <= 0) continue;
            const double post = Smaller(excess, NotBelowZero(l.GetAmountToCarryForwardPost2017()));
            const double pre = Smaller(excess - post, NotBelowZero(l.GetAmountToCarryForwardPre2017()));
            excess -= post + pre;
            l.SetAmountToCarryForward(NotBelowZero(l.GetAmountToCarryForward() - post - pre),
                                      l.GetAmountToCarryForwardPre2017() - pre,
                                      l.GetAmountToCarryForwardPost2017() - post);
        }
    }
    for (size_t k = 0; k < trades.size(); ++k) {
        CCorpTradingLosses& l = trades[k].losses;
        const bool ceased = trades[k].end != 0 && trades[k].end <= end;
        if (ceased) {
            out.ceased += NotBelowZero(l.GetAmountToCarryForward());
            l.SetLessUnavailableToCarryForward(NotBelowZero(l.GetAmountToCarryForward()));
            l.SetAmountToCarryForward(0.0, 0.0, 0.0);
        }
        out.pre += NotBelowZero(l.GetAmountToCarryForwardPre2017());
        if (!SaveIfChanged(l, before[k])) out.saved = false;
    }
    return out;
}

// The loss the CTAP gives up for its first-year tax credit, at the credit's own percentage.
double FirstYearCreditLoss(const ctap_datastruct& result, const CT600Struct& r) {
    return FirstYearTaxCreditLossSurrendered(r.reconciliation.CapitalAllowancesTaxCredit, result.ctap_start.GetDay(),
                                             result.ctap_end.GetDay(), result.ctap_no);
}

// The loss of the CTAP given up for credits other than the SME payable R&D credit: the creative-sector credits (their
// tax adjustment), the land-remediation credits (16% of the loss, grossed up) and the capital-allowances credit.
double LossSurrenderedForOtherCredits(const ctap_datastruct& result, const CT600Struct& r) {
    return result.second_credit_loss_surrendered + result.land_remediation_loss_surrendered +
           FirstYearCreditLoss(result, r);
}

// The CTAP's own loss relieved by its claims to carry it back: to earlier periods, and to the earlier CTAPs of its
// own period.
double OwnLossCarriedBack(const ctap_datastruct& result) {
    return LossCarriedBackOutOf(&result) + GivenBackWithinPeriod(&result);
}

}  // namespace

bool StoreHeldTradesLosses(CCorpTradingLossesHold& hold, G_CURRENCY* client) {
    if (hold.Store()) return true;
    NoteComputationWriteFailed();
    if (client != nullptr)
        for (ctap_datastruct* r = client->ctap_data; r != nullptr; r = r->next)
            if (r->computed == kCTAPComputed) r->computed = kCTAPNotComputed;
    return false;
}

double TradingLossCarriedBackOf(const ctap_datastruct* result) {
    return result != nullptr ? OwnLossCarriedBack(*result) : 0.0;
}

double TradesLossesArisingOf(const ctap_datastruct& result) {
    return SumOverTrades(g_CTaxCurrency, result, TradeFigure::LossesArising,
                         [](const CCorpTradingLosses& l) { return l.GetLossesArisingInTheCTAP(); });
}

namespace {

// The CTAP's trading loss less what its claims carry back or surrender for credits and, with `lessClaimAgainstProfits`,
// what its claim sets against its total profits.
double TradingLossLeft(const ctap_datastruct* result, const CT600Struct* r, bool lessClaimAgainstProfits) {
    if (result == nullptr || r == nullptr) return 0.0;
    double left = 0.0;
    if (CMultipleTrade::HasMultipleTrades(g_CTaxCurrency.client_ref)) {
        // Each trade's loss less what its claims set against total profits (with `lessClaimAgainstProfits`) or
        // carried back.
        left = lessClaimAgainstProfits
                   ? SumOverTrades(g_CTaxCurrency, *result, TradeFigure::LossesLeftToSurrender,
                                   [](const CCorpTradingLosses& l) {
                                       return l.GetLossesArisingInTheCTAP() - l.GetLessUtilizedAgainstTotalProfits() -
                                              l.GetLossCarriedBack();
                                   })
                   : SumOverTrades(g_CTaxCurrency, *result, TradeFigure::LossesSurrenderableAtMost,
                                   [](const CCorpTradingLosses& l) {
                                       return l.GetLossesArisingInTheCTAP() - l.GetLossCarriedBack();
                                   });
        left = BTSHFunctions::round(left);
    } else {
        const double own = OwnLossOf(result);
        left = own - (lessClaimAgainstProfits ? Smaller(own, NotBelowZero(result->loss_against_total_profits)) : 0.0) -
               OwnLossCarriedBack(*result);
    }
    return NotBelowZero(left - result->rd_credit_loss_surrendered - LossSurrenderedForOtherCredits(*result, *r));
}

}  // namespace

double TradingLossAvailableForGroupRelief(const ctap_datastruct* result, const CT600Struct* r) {
    return TradingLossLeft(result, r, true);
}

double TradingLossSurrenderableAtMost(const ctap_datastruct* result, const CT600Struct* r) {
    return TradingLossLeft(result, r, false);
}

namespace {

// The CTAP's own loss less the relief it has, or could have, otherwise; the creative reliefs' surrender counted
// among the other credits' only with `withCreative`.
double LossLeftAfterOtherReliefs(const ctap_datastruct* result, const CT600Struct* r, double furtherDeduction,
                                 bool withCreative) {
    double available = NotBelowZero(ReliefCalculations().AmountOfProfitLeftAvailableForUtilisation(
        ReliefCalculations::TRADING_LOSSES, GetCTAPCodeOfCTAPData(result)));
    double own = OwnLossOf(result);
    if (furtherDeduction != 0.0 && !CMultipleTrade::HasMultipleTrades(g_CTaxCurrency.client_ref)) {
        // The profits available held the trade's own profit, net of the losses brought forward set against it; the
        // trade's result with the further deduction is what is left of it, or the loss it makes.
        available = NotBelowZero(available - NotBelowZero(result->sch_d_case1 - result->trading_losses_used));
        const double trade = result->sch_d_case1 - furtherDeduction;
        own = kqdoubcmp(trade, 0.0) < 0 ? -trade : 0.0;
    }
    // The relief the loss has, or could have, against the total profits of its own CTAP counts alike.
    const double couldBeSet =
        ReliefCalculations::LossAgainstTotalProfitsAtMost(GetCTAPCodeOfCTAPData(result), *r, own, available);
    const double setAgainstProfits = Smaller(own, NotBelowZero(result->loss_against_total_profits));
    const double relieved = (couldBeSet > setAgainstProfits ? couldBeSet : setAgainstProfits) +
                            OwnLossCarriedBack(*result) +
                            NotBelowZero(r->trading_losses.record.surrendered_group_relief) +
                            LossSurrenderedForOtherCredits(*result, *r) -
                            (withCreative ? 0.0 : result->second_credit_loss_surrendered);
    return own - relieved;
}

}  // namespace

double LossSurrenderableForPayableCredit(const ctap_datastruct* result, const CT600Struct* r,
                                         double furtherDeduction) {
    if (result == nullptr || r == nullptr) return 0.0;
    return NotBelowZero(LossLeftAfterOtherReliefs(result, r, furtherDeduction, true));
}

double TradingLossUnrelievedForLandRemediation(const ctap_datastruct* result, const CT600Struct* r) {
    if (result == nullptr || r == nullptr) return 0.0;
    // What the land remediation credit itself surrendered is the loss the cap is for; what the R&D credit took is
    // relief the loss has had.
    return NotBelowZero(LossLeftAfterOtherReliefs(result, r, 0.0, true) + result->land_remediation_loss_surrendered -
                        result->rd_credit_loss_surrendered);
}

double LossSurrenderableForCreativeCredits(const ctap_datastruct* result, const CT600Struct* r) {
    if (result == nullptr || r == nullptr) return 0.0;
    return NotBelowZero(LossLeftAfterOtherReliefs(result, r, 0.0, false) - result->rd_credit_loss_surrendered);
}

double SumOfOverriddenUtilisations(const CT600Struct* r) {
    if (r == nullptr) return 0.0;
    const CT600DeductionsAndReliefs& d = r->deductions_and_reliefs;
    return d.NonTradeDeficits.GetOverride() + r->management_expenses.utilised_override +
           d.IntangiblesUtilisedOverride + (SchAOverridden(r) == 1 ? d.ScheduleALosses : 0.0);
}

double GetProfitAvailableForTradingLosses(const CT600Struct* r) {
    if (r == nullptr) return 0.0;
    const CT600DeductionsAndReliefs& d = r->deductions_and_reliefs;
    const double overridden = SumOfOverriddenUtilisations(r);
    const double management = r->management_expenses.utilised_overridden != 0 ? 0.0 : d.ManagementExpenses;
    const double property = SchAOverridden(r) != 0 ? 0.0 : d.ScheduleALosses;
    const double deficits = d.NonTradeDeficits.GetOverridden() ? 0.0 : d.NonTradeDeficits.GetOriginal();
    const double intangibles =
        d.IntangiblesUtilisedOverridden != 0 ? 0.0 : d.NonTradingLosses - d.IntangiblesUtilisedAgainstGains;
    return NotBelowZero(d.ProfitsBeforeOtherDeductionsAndReliefs - ReliefCalculations::TonnageTaxProfitsIncluded(*r) -
                        overridden - d.CVSLossRelief - management -
                        d.InterestDistributions - property - d.CapitalAllowances - deficits -
                        d.IntangiblesUtilisedAgainstGains - intangibles);
}

double GetUtilisedAgainstTradingIncome(const ctap_datastruct* result, const CT600Struct* r) {
    CTaxLog log("GetUtilisedAgainstTradingIncome", g_CTaxCurrency);
    if (result == nullptr) return 0.0;
    if (CMultipleTrade::HasMultipleTrades(g_CTaxCurrency.client_ref))
        return GetMultipleTradeLossesBroughtForwardUsed(result);
    double used = result->trading_losses_bf;
    if (r != nullptr) {
        const int type =
            CBusinessTaxLegislation::GetLossesLegislationType(result->ctap_start.GetDay(), result->ctap_end.GetDay());
        if ((type == 1 || type == 2) && r->trading_losses.record.used_entered == 1)
            used = r->trading_losses.record.used_pre + r->trading_losses.record.used_post;
    }
    return NotBelowZero(used);
}

bool ZeroAnyMultipleTradesSurrenderToGroupReliefData(const ctap_datastruct* result) {
    CTaxLog log("ZeroAnyMultipleTradesSurrenderToGroupReliefData", g_CTaxCurrency);
    const G_CURRENCY& client = g_CTaxCurrency;
    if (result == nullptr || !CMultipleTrade::HasMultipleTrades(client.client_ref)) return true;
    const long date = result->ctap_start.GetDay();
    const auto ctapNo = static_cast<int>(result->ctap_no);
    const TradeFigureKey key{TradeFigure::SurrenderToGroupCleared, client.client_ref.kind, client.client_ref.client_no,
                             client.period_id, ctapNo, date, date};
    // Once every trade's surrender is cleared, it stays so until the losses file is written again.
    bool saved = true;
    static_cast<void>(KeptTradeFigure(key, [&]() -> std::optional<double> {
        for (const CMultipleTrade& trade : CMultipleTrade::ReadTrades(client.client_ref, date)) {
            if (trade.GetMultipleTradeId() == 0) continue;
            CCorpTradingLosses losses(client.client_ref, client.period_id, ctapNo, trade.GetMultipleTradeId());
            if (kqdoubcmp(losses.GetSurrenderedToGroup(), 0.0) > 0) {
                losses.SetSurrenderedToGroup(0);
                if (!losses.Save()) saved = false;
            }
        }
        if (!saved) return std::nullopt;
        return 1.0;
    }));
    return saved;
}

void do_trade_loss(G_CURRENCY* client, ctap_datastruct* result) {
    CTaxLog log("do_trade_loss", g_CTaxCurrency);
    if (client == nullptr || result == nullptr) return;
    const std::int32_t code = GetCTAPCodeOfCTAPData(result);
    CT600Struct* r = GetCT600StructForCTAP(code);
    if (r == nullptr) return;
    const CT600TradingLossesRecord& page = r->trading_losses.record;

    // Brought forward: the previous CTAP's carried forward replaces what the record held (kept in s). A company with
    // several trades holds its losses brought forward in its trades' records, the company's being their sum.
    const bool multipleTrades = CMultipleTrade::HasMultipleTrades(client->client_ref);
    double s = result->trading_losses_bf;
    if (multipleTrades) {
        result->trading_losses_bf = TradesLossesBroughtForward(*client, *result);
        result->trading_losses_bf_pre = Smaller(TradesLossesBroughtForwardPre(*client, *result), result->trading_losses_bf);
        result->trading_losses_bf_post = NotBelowZero(result->trading_losses_bf - result->trading_losses_bf_pre);
    } else if (result->previous != nullptr) {
        result->trading_losses_bf = result->previous->trading_losses_cf;
    }
    if (kqdoubcmp(result->trading_losses_bf, 0.0) < 0) result->trading_losses_bf = 0;

    // The losses brought forward that the CTAP's trading income takes: each trade's own profit takes its own; a
    // single trade's are the lesser of the losses and the profit, or the figures the person entered in their place
    // (a restriction to the deductions allowance is keyed so), which the losses and the profit still bound.
    const double usedAgainstTrade =
        multipleTrades ? GetMultipleTradeLossesBroughtForwardUsed(result)
        : kqdoubcmp(result->sch_d_case1, 0.0) > 0
            ? Smaller(Smaller(GetUtilisedAgainstTradingIncome(result, r), result->trading_losses_bf),
                      result->sch_d_case1)
            : 0.0;
    // The trade's own loss of the CTAP (single trade), before any of it is used.
    const double ownLoss = kqdoubcmp(result->sch_d_case1, 0.0) <= 0 ? -result->sch_d_case1 : 0.0;

    // The loss of the period.
    double loss = 0.0;
    if (multipleTrades) {
        loss = r->losses.TradingLossesCaseIArising;
        // The trades bring their own losses forward, and those their own profits take are not carried forward
        // again.
        s = result->trading_losses_bf - usedAgainstTrade;
    } else if (kqdoubcmp(result->sch_d_case1, 0.0) <= 0) {
        loss = -result->sch_d_case1;
    } else {
        s -= usedAgainstTrade;
    }
    // The return's trading loss arising in the period, which the deductions set against total profits; a client with
    // several trades has it from its trades.
    if (!multipleTrades) r->losses.TradingLossesCaseIArising = loss;
    loss += result->losses_claimed_a;

    const double available =
        ReliefCalculations().AmountOfProfitLeftAvailableForUtilisation(ReliefCalculations::TRADING_LOSSES,
                                                                       code);

    // The loss set against total profits: the trading-losses page's override, else as much as the profits allow of
    // what the group relief entry does not surrender (a loss surrendered is not the company's to use as well), the
    // ring fence profits kept from a loss of a trade outside the ring fence.
    static_cast<void>(ReadGroupRelief(code));
    const double claimable =
        NotBelowZero((multipleTrades ? ClaimableTradesLoss(*client, *result, loss) : loss) -
                     r->group_relief_surrendered.trading_losses);
    result->loss_against_total_profits =
        page.utilised_overridden != 0
            ? page.utilised_override
            : ReliefCalculations::LossAgainstTotalProfitsAtMost(code, *r, claimable, available);
    // A loss brought back from a later period takes only what the CTAP's own loss and its group relief leave: the
    // claimant's profits for group relief are not reduced by relief from a later period (CTA 2010 s.137(4)).
    double broughtBack = 0.0;
    if (page.utilised_overridden == 0 && kqdoubcmp(result->losses_claimed_a, 0.0) > 0) {
        const double arising = loss - result->losses_claimed_a;
        const double own = Smaller(
            NotBelowZero((multipleTrades ? ClaimableTradesLoss(*client, *result, arising) : arising) -
                         r->group_relief_surrendered.trading_losses),
            Smaller(available, result->loss_against_total_profits));
        result->loss_against_total_profits =
            Smaller(result->loss_against_total_profits,
                    own + LossBroughtBackRoom(code, NotBelowZero(available - own), own));
        broughtBack = NotBelowZero(result->loss_against_total_profits - own);
    }
    loss -= result->loss_against_total_profits;
    // Only the company's own run (no trade selected) keeps the trades' figures: a trade's run works on that trade's
    // figures alone.
    const bool keepTrades = multipleTrades && client->trade_no == 0;
    std::vector<TradeLossesOfCTAP> trades;
    if (keepTrades) {
        trades = ReadTradesLosses(*client, *result);
        if (!KeepTradesLossesUsed(trades, result->loss_against_total_profits, OwnLossCarriedBack(*result)))
            NoteComputationWriteFailed();
    }
    // The deductions set the same loss against total profits, so that it comes off the profits chargeable as it
    // comes off the losses carried forward, whether or not a page has read the deductions since.
    SetTradingLossesAgainstTotalProfits(code, *result, broughtBack);

    ReliefCalculations().SaveGroupReliefToMainReturn(code);
    if (kqdoubcmp(page.surrendered_group_relief, 0.0) == 0 && !ZeroAnyMultipleTradesSurrenderToGroupReliefData(result))
        NoteComputationWriteFailed();

    // Of the loss brought back, only what the profits did not take goes back to the CTAP it came from; the loss of
    // the period carried back to earlier periods comes out once (LossCarriedBackOutOf), with what this CTAP gives
    // to the earlier CTAPs of its period.
    const double broughtBackUnused = NotBelowZero(
        result->losses_claimed_a -
        NotBelowZero(result->loss_against_total_profits - Smaller(OwnLossOf(result), result->loss_against_total_profits)));
    double cf = s + loss - page.surrendered_group_relief - page.cf_surrendered_group_relief - LossCarriedBackOutOf(result) -
                GivenBackWithinPeriod(result) - broughtBackUnused - result->rd_credit_loss_surrendered -
                result->land_remediation_loss_surrendered - result->second_credit_loss_surrendered -
                FirstYearCreditLoss(*result, *r);
    cf -= r->schedule_d_case_3.record.set_against_interest;
    // The losses brought forward that a claim sets against total profits (CTA 2010 s.45A), as far as the profits
    // take them: the deductions have just worked the claim out with the loss of the period.
    cf -= r->deductions_and_reliefs.TradingLossesCarriedForwardClaimed;
    result->trading_losses_cf = cf;
    if (kqdoubcmp(result->trading_losses_cf, 0.0) < 0) {
        result->trading_losses_cf = 0;
        result->trading_losses_cf_pre = 0;
        result->trading_losses_cf_post = 0;
    }
    // Each trade's losses carried forward; those of a trade that ceased are not carried forward but kept as the
    // loss unrelieved on its cessation.
    std::optional<double> tradesPre;
    if (keepTrades) {
        const TradesCarriedForward carried = KeepTradesCarriedForward(trades, *result, result->trading_losses_cf);
        if (!carried.saved) NoteComputationWriteFailed();
        result->terminal_loss = Smaller(carried.ceased, result->trading_losses_cf);
        tradesPre = carried.pre;
    }

    const long ended = CDatesDataAccess::GetDateTradeEnded(client->client_ref);
    if (ended != 0 && ended == result->ctap_end.GetDay()) {
        if (kqdoubcmp(result->trading_losses_cf, 0.0) > 0) result->terminal_loss = result->trading_losses_cf;
        result->trading_losses_cf = 0;
        result->trading_losses_cf_pre = 0;
        result->trading_losses_cf_post = 0;
    } else {
        result->trading_losses_cf = NotBelowZero(result->trading_losses_cf - result->terminal_loss);
        const std::int32_t start = result->ctap_start.GetDay(), end = result->ctap_end.GetDay();
        const int type = CBusinessTaxLegislation::GetLossesLegislationType(start, end);
        if (result->losses_split_skipped == 0 && type == 0) {
            // Every loss of a CTAP that ends before 1 April 2017 arose before that date.
            result->trading_losses_cf_pre = result->trading_losses_cf;
            result->trading_losses_cf_post = 0;
        } else if (result->losses_split_skipped == 0) {
            // The CTAP's own loss: the trade's result when it made a loss (the losses page's figure for a company
            // with several trades), of which the part set against total profits has been used.
            const double lossOfPeriod = multipleTrades ? r->losses.TradingLossesCaseIArising : ownLoss;
            const double usedAgainstProfits =
                Smaller(NotBelowZero(result->loss_against_total_profits),
                        NotBelowZero(lossOfPeriod + result->losses_claimed_a - page.surrendered_group_relief));
            // Losses brought forward set against the trading income use up the older, pre-reform losses first,
            // unless the page gives the parts used.
            const double usedPre =
                page.used_entered == 1 ? page.used_pre : Smaller(usedAgainstTrade, result->trading_losses_bf_pre);
            const double credits =
                r->reconciliation.SurrenderedTaxLoss + r->reconciliation.TaxAdjustment +
                FirstYearCreditLoss(*result, *r) +
                CReconciliationCalculations::CalculateLandAndRemediationTaxCreditAdjustment(
                    r->reconciliation.SchDITaxCredit + r->reconciliation.SchATaxCredit);
            const double pre = CCorpLossesCalculation(start, end).CalcTradingLossesCFwdPre(
                result->trading_losses_bf_pre, page.set_against_interest_pre, usedPre, lossOfPeriod,
                usedAgainstProfits, result->losses_claimed_b, page.surrendered_group_relief, credits,
                result->terminal_loss);
            // The two parts always make up the losses carried forward; a company with several trades has the older
            // part from its trades, which keep it apart.
            result->trading_losses_cf_pre =
                Smaller(NotBelowZero(tradesPre ? *tradesPre : pre), result->trading_losses_cf);
            result->trading_losses_cf_post = NotBelowZero(result->trading_losses_cf - result->trading_losses_cf_pre);
        }
    }

    result->trading_losses_used = usedAgainstTrade;
    // What may be surrendered as group relief, as the return states it.
    result->loss_for_group_relief = TradingLossAvailableForGroupRelief(result, r);
    r->losses.TradingLossesCaseIMaxAvail = result->loss_for_group_relief;
}
