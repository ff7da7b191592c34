// Step 13 of a CTAP's computation, run straight after the trading income (step 3) so that the profits, the losses
// and the pages take the income net of the charges: the charges on income of the CTAP (posting type 2) totalled
// into trading and non-trading charges and by charge kind, and the trading charges brought forward, set against
// the trading income and carried forward, with the carried-forward figure kept in the business objects' period
// data. Before the losses reform the trading income takes the charges only as far as its losses brought forward
// leave it, and the deductions set the rest of the period's charges against the total profits.

#include "records/client/PostingMasterCTAX.h"
#include "bustax/btshfunctions.h"
#include "bustax/ctaxlog.h"
#include "busobjects/MultipleTrade.h"
#include "busobjects/MultipleTradeAllocation.h"
#include "bustaxperiod/AccountPeriod.h"
#include "records/client/ClientSetup.h"
#include "computation/calculators/AccountsExpenseTotalsSource.h"
#include "computation/calculators/CorpTaxCalcChargesPaid.h"
#include "computation/calculators/CorpTaxCalcTradeProfitLoss.h"
#include "busobjects/PeriodData.h"
#include "records/client/CTAPAccessors.h"
#include "records/client/ExcessChargesSection.h"
#include "records/client/ClientRecord.h"
#include "computation/CTAPComputation.h"
#include "computation/ComputationSteps.h"
#include "records/client/MultipleTradesHelper.h"
#include "recordstore/kqhelpers.h"
#include "taxdata/LegislationDates.h"

#include <cstring>

namespace {

using Orba::Tax::DAL::Wrappers::CMultipleTrade;
using Orba::Tax::DAL::Wrappers::CMultipleTradeAllocation;

constexpr int kLossesReformDate = 120;

double AtLeastZero(double v) { return v > 0 ? v : 0.0; }
double Lesser(double a, double b) { return a < b ? a : b; }

// The trading losses the CTAP brings forward, as the trading-losses step takes them: what the CTAP before it in
// the period carries forward, else the record's own.
double TradingLossesBroughtForwardOf(const ctap_datastruct& result) {
    return AtLeastZero(result.previous != nullptr ? result.previous->trading_losses_cf : result.trading_losses_bf);
}

}  // namespace

bool ChargesComeOffTotalProfits(const ctap_datastruct& result) {
    return result.ctap_start.GetDay() < CBusinessTaxLegislationDates::GetDate(kLossesReformDate) &&
           !MultipleTradesHelper::DoesClientHaveMultipleTrades(g_CTaxCurrency.client_ref);
}

double TradeChargesOfThePeriodUsed(const ctap_datastruct& result) {
    return AtLeastZero(result.trade_charges_used - Lesser(result.trade_charges_bf, result.trade_charges_used));
}

double TradeChargesLeftForTotalProfits(const ctap_datastruct& result) {
    if (!ChargesComeOffTotalProfits(result)) return 0.0;
    return AtLeastZero(result.trade_charges - TradeChargesOfThePeriodUsed(result));
}

ChargesRelieved ChargesRelievedOf(const ctap_datastruct& result, double setAgainstProfits) {
    if (!ChargesComeOffTotalProfits(result)) return {result.trade_charges_used, setAgainstProfits};
    const double broughtForwardUsed = Lesser(result.trade_charges_bf, result.trade_charges_used);
    const double ofThePeriodUsed = result.trade_charges_used - broughtForwardUsed;
    // What goes forward beyond the charges brought forward and not used is of the period's trading charges.
    const double carriedOfThePeriod =
        AtLeastZero(result.trade_charges_cf - AtLeastZero(result.trade_charges_bf - broughtForwardUsed));
    const double tradeRelieved = AtLeastZero(result.trade_charges - carriedOfThePeriod);
    return {broughtForwardUsed + tradeRelieved, AtLeastZero(ofThePeriodUsed + setAgainstProfits - tradeRelieved)};
}

void SetupTradingChargesCarriedForward(ctap_datastruct* result, double charges) {
    CTaxLog log("do_charges->SetupTradingChargesCarriedForward", g_CTaxCurrency);
    if (result == nullptr) return;
    const G_CURRENCY& client = g_CTaxCurrency;
    const int n = static_cast<int>(result->ctap_no);
    CPeriodData data = GetPeriodData(client.client_ref, client.period_id, n, 0,
                                     HasSingleCTAP(client.client_ref, client.period_start.GetDay(),
                                                   client.period_end.GetDay()));

    result->trade_charges_bf = data.GetTradingChargesBroughtForward();
    const double total = charges + result->trade_charges_bf;
    // The trading income before charges: the trading step took off what the previous computation set off.
    const double incomeBeforeCharges = result->sch_d_case1 + result->trade_charges_used;
    // Before the losses reform the trading losses brought forward take the trading income first (they go against
    // nothing else), and the charges come off what they leave; the charges brought forward are a loss of the trade
    // and the current charges come off the total profits as well.
    const bool offTotalProfits = ChargesComeOffTotalProfits(*result);
    const double lossesTaken =
        offTotalProfits ? Lesser(TradingLossesBroughtForwardOf(*result), AtLeastZero(incomeBeforeCharges)) : 0.0;
    const double room = AtLeastZero(incomeBeforeCharges - lossesTaken);
    const double used = Lesser(total, room);

    // Non-trading charges neither relieved on the deductions page nor surrendered as group relief. They are the
    // record's own, whichever CTAP the process-wide copy of a result record last held.
    const CT600Struct* r = GetCT600StructForCTAP(CCTAPEnumerationSupport::CTAPEnumToDvar1350Value(
        static_cast<CTAPNo>(result->ctap_no)));
    const double setAgainstProfits = r != nullptr ? r->deductions_and_reliefs.QualifyingDonations : 0.0;
    const double surrendered = r != nullptr ? ExcessChargesSurrendered(*r) : 0.0;
    if (r != nullptr) {
        const double unrelieved = result->non_trade_charges - (setAgainstProfits + surrendered);
        result->charges_unrelieved = unrelieved > 0 ? unrelieved : 0.0;
    } else {
        result->charges_unrelieved = 0;
    }

    result->trade_charges_used = used > 0 ? used : 0.0;
    // The trading income is net of the charges this step sets off, not of those of the previous computation:
    // the profits, the losses and the pages read after this step take the figure as it now stands. A company of
    // several trades has its trades' charges set off by the trades' own figures.
    if (!MultipleTradesHelper::DoesClientHaveMultipleTrades(client.client_ref))
        result->sch_d_case1 = incomeBeforeCharges - result->trade_charges_used;
    const double excess = total - result->trade_charges_used > 0 ? total - result->trade_charges_used : 0.0;
    if (offTotalProfits) {
        // The charges of the period beyond the total profits (the deductions' charges paid took what the profits
        // allowed, the other charges first in their figure) are carried forward up to the trading charges among
        // them; the rest of the excess, of the other charges, is lost unless surrendered. The charges brought
        // forward that the trading income could not take go forward again.
        const double broughtForwardUsed = Lesser(result->trade_charges_bf, result->trade_charges_used);
        const double ofThePeriodUsed = result->trade_charges_used - broughtForwardUsed;
        const double overProfits =
            AtLeastZero(charges + result->non_trade_charges - ofThePeriodUsed - setAgainstProfits);
        const double tradeCarried = Lesser(overProfits, AtLeastZero(charges));
        result->trade_charges_cf = AtLeastZero(result->trade_charges_bf - broughtForwardUsed) + tradeCarried;
        result->trade_charges_excess_post = 0;
        if (r != nullptr) result->charges_unrelieved = AtLeastZero(overProfits - tradeCarried - surrendered);
    } else if (result->ctap_start.GetDay() < CBusinessTaxLegislationDates::GetDate(kLossesReformDate)) {
        result->trade_charges_cf = excess;
        result->trade_charges_excess_post = 0;
    } else {
        result->trade_charges_cf = 0;
        result->trade_charges_excess_post = excess;
    }

    if (kqdoubcmp(data.GetTradingChargesCarriedForward(), result->trade_charges_cf) != 0) {
        data.SetTradingChargesCarriedForward(result->trade_charges_cf);
        if (!data.EnsurePersisted()) NoteComputationWriteFailed();
    }
}

void SetupMultipleTradeChargesCarriedForward(ctap_datastruct* result) {
    CTaxLog log("do_charges->SetupMultipleTradeChargesCarriedForward", g_CTaxCurrency);
    if (result == nullptr) return;
    G_CURRENCY& client = g_CTaxCurrency;
    const int n = static_cast<int>(result->ctap_no);
    const std::vector<CMultipleTrade> trades = CMultipleTrade::ReadTrades(client.client_ref, result->ctap_start.GetDay());
    const std::vector<CMultipleTradeAllocation> allocations =
        CMultipleTradeAllocation::ReadTradeAllocationList(client.client_ref, client.posting_entry_no);
    if (client.account_period == nullptr) return;
    CCTAP* ctap = client.account_period->GetCTAPCollection()->Get(static_cast<CTAPNo>(n));
    if (ctap == nullptr) return;
    CT600Struct* returnRecord =
        GetCT600StructForCTAP(CCTAPEnumerationSupport::CTAPEnumToDvar1350Value(static_cast<CTAPNo>(n)));

    AccountsExpenseTotalsSource source(client.client_ref, client.client_no, client.posting_entry_no,
                                       &g_AutoDisallowedList);
    CorpTaxCalcTradeProfitLoss profitLoss(&client, ctap, returnRecord, &source, &trades, &allocations);
    profitLoss.Calculate();
    CorpTaxCalcChargesPaid charges(&client, ctap, returnRecord, &trades, &profitLoss);
    charges.Calculate();

    const bool single = HasSingleCTAP(client.client_ref, client.period_start.GetDay(), client.period_end.GetDay());
    for (const auto& [tradeId, row] : charges.trade_charges) {
        if (tradeId == 0) continue;
        CPeriodData data = GetPeriodData(client.client_ref, client.period_id, n, static_cast<long>(tradeId), single);
        if (kqdoubcmp(data.GetTradingChargesCarriedForward(), row.carry_forward) != 0) {
            data.SetTradingChargesCarriedForward(row.carry_forward);
            if (!data.EnsurePersisted()) NoteComputationWriteFailed();
        }
    }
}

void do_charges(G_CURRENCY* client, ctap_datastruct* result, bool carryMultipleTradeCharges) {
    CTaxLog log("do_charges", g_CTaxCurrency);
    if (client == nullptr || result == nullptr || client->posting_master == nullptr) return;
    const int n = GetCTAPNumberOfCTAPCode(GetCTAPCodeOfCTAPData(result));

    double trade = 0, nonTrade = 0, trade0 = 0, nonTrade0 = 0, trade1 = 0, nonTrade1 = 0, kind3 = 0, kind4 = 0,
           kind5 = 0;
    for (const POSTING& posting : client->posting_master->GetType2PostingsForCTAP(n)) {
        const double a = BTSHFunctions::round(posting.amount);
        if (posting.trade_flag == 'Y') {
            trade += a;
            if (posting.tag == 0) trade0 += a;
            if (posting.tag == 1) trade1 += a;
        } else {
            nonTrade += a;
            if (posting.tag == 0) nonTrade0 += a;
            if (posting.tag == 1) nonTrade1 += a;
        }
        if (posting.tag == 3) kind3 += a;
        if (posting.tag == 4) kind4 += a;
        if (posting.tag == 5) kind5 += a;
    }
    result->trade_charges = trade;
    result->non_trade_charges = nonTrade;
    result->trade_charges_kind0 = trade0;
    result->non_trade_charges_kind0 = nonTrade0;
    result->trade_charges_kind1 = trade1;
    result->non_trade_charges_kind1 = nonTrade1;
    result->charges_kind3 = kind3;
    result->charges_kind4 = kind4;
    result->charges_kind5 = kind5;

    SetupTradingChargesCarriedForward(result, result->trade_charges);
    if (carryMultipleTradeCharges && MultipleTradesHelper::DoesClientHaveMultipleTrades(client->client_ref))
        SetupMultipleTradeChargesCarriedForward(result);
}
