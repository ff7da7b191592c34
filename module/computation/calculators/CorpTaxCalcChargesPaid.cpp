/*
 * Works out the charges of one CTAP in a single pass of Calculate: totals come from the computed
 * result record, a row is built for each charge posting, and the amounts set off, surrendered and
 * left over are derived from them. For a client with trades, each trade's charges are then set
 * against the adjusted profit held by the trade profit/loss calculator, which gets the used amount
 * back and has its losses brought forward worked out again. That calculator must therefore have
 * run first, or there are no trade figures to relieve. Amounts accumulate in the members, so an
 * object serves one Calculate call.
 */
#include "computation/calculators/CorpTaxCalcChargesPaid.h"

#include <algorithm>
#include <cstring>

#include "records/client/PostingMasterCTAX.h"
#include "bustax/btshfunctions.h"
#include "bustax/bustaxerror.h"
#include "bustaxperiod/AccountPeriod.h"
#include "busobjects/PeriodData.h"
#include "records/client/CTAPAccessors.h"
#include "records/client/ExcessChargesSection.h"
#include "computation/CTAPComputation.h"
#include "computation/calculators/CorpTaxCalcTradeProfitLoss.h"
#include "recordstore/kqhelpers.h"
#include "taxdata/LegislationDates.h"

using Orba::Tax::DAL::Wrappers::CMultipleTrade;

namespace {

// Key of the legislation date that decides what happens to a trade's unused charges: a CTAP
// starting before that date carries them forward, one starting on or after it shows them as
// unavailable.
constexpr int kLossesReformDate = 120;

}  // namespace

CorpTaxCalcChargesPaid::CorpTaxCalcChargesPaid(G_CURRENCY* clientRecord, CCTAP* ctapObject, CT600Struct* returnRecord,
                                               const Trades* tradeList, CorpTaxCalcTradeProfitLoss* tradeProfitLoss)
    : return_record(returnRecord), ctap(ctapObject), client(clientRecord), trades(tradeList),
      trade_profit_loss(tradeProfitLoss) {}

// Uses find rather than the map's index operator, so asking about an unknown trade does not add an
// empty row.
double CorpTaxCalcChargesPaid::GetTradeCharges(std::uint32_t tradeId) const {
    const auto it = trade_charges.find(tradeId);
    return it != trade_charges.end() ? it->second.utilised : 0.0;
}

void CorpTaxCalcChargesPaid::Calculate() {
    if (client == nullptr || ctap == nullptr) return;
    const ctap_datastruct* result = ctap->GetCTAXResult();
    if (result == nullptr) {
        _BusTaxError(0, 373, 0, "CorpTaxCalcChargesPaid", __LINE__);
        return;
    }
    const int n = static_cast<int>(ctap->GetCTAPNo());
    const bool single = HasSingleCTAP(client->client_ref, client->period_start.GetDay(), client->period_end.GetDay());

    // 1. Totals of the result record.
    const double total = result->trade_charges + result->non_trade_charges;
    const double ukCharitable = result->trade_charges_kind0 + result->non_trade_charges_kind0;
    const double nonUkCharitable = result->trade_charges_kind1 + result->non_trade_charges_kind1;
    const double others = total - ukCharitable - nonUkCharitable - result->charges_kind3 - result->charges_kind4 -
                          result->charges_kind5;
    // Both unavailable figures are set before the early return below, so they are filled even when
    // there are no charges to show. Step 6 may replace the non-trading one.
    trading_charges_unavailable = result->trade_charges_excess_post;
    non_trading_charges_unavailable = result->charges_unrelieved;

    // 2. Trading charges brought forward.
    trading_charges_bf = GetPeriodData(client->client_ref, client->period_id, n, 0, single).GetTradingChargesBroughtForward();

    // 3. The charge postings of the CTAP.
    static const PostingList kNone;
    const PostingList& postings =
        client->posting_master != nullptr ? client->posting_master->GetType2PostingsForCTAP(n) : kNone;
    const bool hasTrades = trades != nullptr && !trades->empty();
    // Postings alone are a reason to go on only when there are trades, because the per-trade rows
    // are built from them.
    if (!(total > 0) && !(trading_charges_bf > 0) && !(!postings.empty() && hasTrades)) return;

    // 4. Charge rows, and each trade's charges arising.
    for (const POSTING& p : postings) {
        ChargeRow row;
        row.description = p.description;
        // Only the listed row is rounded; the trade's arising amount below adds up the unrounded
        // posting.
        row.amount = BTSHFunctions::round(p.amount);
        row.codes[3] = p.tag;
        charge_rows.push_back(row);
        if (p.trade_no != 0) {
            // A posting with a trade number but without the 'Y' flag counts as non-trading and
            // goes to key 0. One without a trade number is listed but reaches no trade row.
            const std::uint32_t key = p.trade_flag == 'Y' ? p.trade_no : 0;
            trade_charges[key].arising += p.amount;
        }
    }

    // 5. Totals and what was set off.
    total_charges = total;
    uk_charitable_donations = ukCharitable;
    non_uk_charitable_donations = nonUkCharitable;
    other_donations = result->charges_kind3;
    uk_donations = result->charges_kind4;
    casc_donations = result->charges_kind5;
    other_charges = others;
    non_trading_charges_arising = result->non_trade_charges;
    trading_charges_arising = result->trade_charges;
    const double setAgainstProfits =
        return_record != nullptr ? return_record->deductions_and_reliefs.QualifyingDonations : 0.0;
    const ChargesRelieved relieved = ChargesRelievedOf(*result, setAgainstProfits);
    trading_charges_utilised = -relieved.trade;
    const double surrendered = return_record != nullptr ? ExcessChargesSurrendered(*return_record) : 0.0;
    non_trading_charges_utilised = -relieved.non_trade;
    // With charges of 1,000, 600 set off and 300 surrendered, 400 remains after utilisation and
    // 100 after surrender.
    double running = total - setAgainstProfits;
    const double remainder =
        return_record != nullptr ? non_trading_charges_arising - (relieved.non_trade + surrendered) : 0.0;
    trading_charges_available = result->trade_charges_cf;

    // 6. Surrendered and unrelieved.
    if (surrendered > 0) {
        charges_remaining_after_utilisation = running;
        non_trading_charges_surrendered = -surrendered;
        running -= surrendered;
    }
    if (remainder > 0) {
        charges_remaining_after_surrender = running;
        non_trading_charges_unavailable = remainder;
    }

    // 7. Each trade's charges against its own profit.
    if (!hasTrades) return;
    has_multiple_trades = 1;
    const bool beforeReform = ctap->GetStartDate() < CBusinessTaxLegislationDates::GetDate(kLossesReformDate);
    for (const CMultipleTrade& trade : *trades) {
        // An end date of 0 means the trade is still running.
        if (trade.GetStartDate() > ctap->GetEndDate() ||
            (trade.GetEndDate() != 0 && trade.GetEndDate() < ctap->GetStartDate()))
            continue;
        const auto id = static_cast<std::uint32_t>(trade.GetMultipleTradeId());
        TradeChargesRow& row = trade_charges[id];
        row.brought_forward +=
            GetPeriodData(client->client_ref, client->period_id, n, trade.GetMultipleTradeId(), single)
                .GetTradingChargesBroughtForward();
        TradeProfitLossFigures* figures =
            trade_profit_loss != nullptr ? trade_profit_loss->FindTradeFigures(id) : nullptr;
        if (figures == nullptr) continue;
        figures->CalculateAdjustedProfit();
        const double available = row.brought_forward + row.arising;
        // With 500 available and a profit of 300, 300 is used and 200 is left; a trade with a loss
        // uses nothing.
        const double used = std::max(0.0, std::min(available, figures->adjusted_profit_before_charges));
        figures->SetTradingCharges(used);
        row.utilised = -used;
        if (available > 0) {
            const double carry = std::max(0.0, available - used);
            if (beforeReform) {
                row.carry_forward = carry;
                row.unavailable = 0;
            } else {
                row.unavailable = carry;
                row.carry_forward = 0;
            }
        }
        // The charges have just changed the adjusted result, so the losses set against it must be
        // worked out again. The return record can be null because only the company's figures read
        // it.
        CorpTaxCalcTradeProfitLoss::SetTradeLossesBroughtForward(*figures, client, ctap, nullptr);
    }
    TradeChargesRow& nonTrading = trade_charges[0];
    nonTrading.utilised = non_trading_charges_utilised;
    nonTrading.surrendered = non_trading_charges_surrendered;
    // Utilised and surrendered are negative, so adding them leaves the rest: 1,000 - 600 - 300 =
    // 100.
    nonTrading.unavailable = nonTrading.arising + nonTrading.utilised + nonTrading.surrendered;
}
