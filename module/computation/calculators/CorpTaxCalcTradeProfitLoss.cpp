// The trade profit/loss calculator: the record's figures operations, the driver, the profit per the accounts,
// the trade shares and apportionment factors, and the trading losses brought forward.

#include "computation/calculators/CorpTaxCalcTradeProfitLoss.h"

#include <algorithm>
#include <iterator>
#include <type_traits>
#include <vector>

#include "bustax/btshfunctions.h"
#include "bustax/bustaxerror.h"
#include "records/client/PostingMasterCTAX.h"
#include "bustaxaccounts/AccountTotals.h"
#include "bustaxperiod/AccountPeriod.h"
#include "busobjects/CorpTradingLosses.h"
#include "busobjects/PeriodData.h"
#include "records/capital_allowances/AssetCTAPDataAccess.h"
#include "computation/capital_allowances/AssetCTAPPasses.h"
#include "records/client/AccountPeriodSetup.h"
#include "records/client/CTAPAccessors.h"
#include "records/client/ClientRecord.h"
#include "computation/CTAPComputation.h"
#include "computation/CorporationTaxComputation.h"
#include "computation/FinancialYears.h"
#include "recordstore/kqhelpers.h"
#include "taxdata/CTAPEnumerationSupport.h"
#include "taxdata/LegislationDates.h"

using Orba::Tax::DAL::Wrappers::CMultipleTrade;
using Orba::Tax::DAL::Wrappers::CMultipleTradeAllocation;

// ---- TradeProfitLossFigures ----

double TradeProfitLossFigures::GetProfitOrLoss() const {
    // A loss is returned as it stands, because brought-forward losses are set only against a
    // profit; otherwise the result is what remains after them.
    return kqdoubcmp(adjusted_result, 0.0) < 0 ? adjusted_result : profit_after_losses;
}

// Only negative utilisation figures count, so this can lower the result but not raise it: 1,000
// with -200 and +50 gives 800.
double TradeProfitLossFigures::GetTaxableResult() const {
    return GetProfitOrLoss() + (utilised_against_other_trades < 0 ? utilised_against_other_trades : 0.0) +
           (bf_utilised_against_other_trades < 0 ? bf_utilised_against_other_trades : 0.0);
}

bool TradeProfitLossFigures::HasBuildingAllowances() const {
    // Each figure is tested by itself rather than as a sum, so an allowance of 100 and a balancing
    // figure of -100 still count as present.
    for (double v : {industrial_buildings_allowances, industrial_buildings_balancing_allowances,
                     industrial_buildings_result_allowances, agricultural_buildings_allowances,
                     agricultural_buildings_balancing_allowances, agricultural_buildings_result_allowances,
                     renovation_allowances})
        if (kqdoubcmp(v, 0.0) != 0) return true;
    return false;
}

// Has to run after the additions and deductions are totalled and before SetTradingCharges, which
// starts from the figure stored here.
void TradeProfitLossFigures::CalculateAdjustedProfit() {
    adjusted_profit_before_charges = ctap_profit_per_accounts + additions_total - deductions_total;
}

// Keeps the charges and the adjusted result in step. The losses used and the profit after them are
// not touched, so SetTradeLossesBroughtForward must follow each call.
void TradeProfitLossFigures::SetTradingCharges(double charges) {
    trading_charges = charges;
    adjusted_result = adjusted_profit_before_charges - charges;
}

// ---- The calculator ----

CorpTaxCalcTradeProfitLoss::CorpTaxCalcTradeProfitLoss(G_CURRENCY* client, CCTAP* ctap, CT600Struct* returnRecord,
                                                       AccountsExpenseTotalsSource* source, const Trades* trades,
                                                       const TradeAllocations* allocations)
    : client_(client), ctap_(ctap), return_record_(returnRecord), source_(source), trades_(trades),
      allocations_(allocations) {
    if (trades_ == nullptr || ctap_ == nullptr) return;
    // A trade is carried on if it overlaps the CTAP by at least one day; an end date of 0 means it
    // has not ended.
    const auto carriedOn = [&](const CMultipleTrade& t) {
        return t.GetStartDate() <= ctap_->GetEndDate() && (t.GetEndDate() == 0 || t.GetEndDate() >= ctap_->GetStartDate());
    };
    const auto first = std::find_if(trades_->begin(), trades_->end(), carriedOn);
    if (first == trades_->end()) return;
    // Trades outside the CTAP are mapped to the first one carried on in it, so their account
    // allocations still land somewhere. With trade 1 ended earlier and trades 2 and 3 running, 1
    // maps to 2. If no trade is carried on, the map stays empty and each trade stands for itself.
    for (const CMultipleTrade& t : *trades_)
        if (!carriedOn(t))
            carried_by_[static_cast<std::uint32_t>(t.GetMultipleTradeId())] =
                static_cast<std::uint32_t>(first->GetMultipleTradeId());
}

CorpTaxCalcTradeProfitLoss::~CorpTaxCalcTradeProfitLoss() = default;

// ---- What a recomputation per trade must leave as it found ----

static_assert(std::is_trivially_copyable_v<ctap_datastruct> && std::is_trivially_copyable_v<ap_data> &&
              std::is_trivially_copyable_v<FinancialYearSlice> && std::is_trivially_copyable_v<PERIOD_DATA>);

// A snapshot of the result records and global computation state, taken once before the first trade
// is computed. Records and globals are restored separately, because a recomputation must give back
// the globals while its results stay readable in the records. The snapshot holds pointers to the
// live records, so these must outlive it.
struct CorpTaxCalcTradeProfitLoss::SavedComputation {
    // One result record of the chain with its slices and pools, by value; `live` is the record itself.
    struct Record {
        ctap_datastruct* live;
        ctap_datastruct values;
        FinancialYearSlice slices[2];
        ap_data general, motor, special;
    };

    std::vector<Record> chain;
    std::uint32_t trade_no = 0;
    std::int32_t compute_code = 0, current_code = 0, report_code = 0, is_first = 0;
    PERIOD_DATA period_data{};
    ctap_datastruct current_data{};

    SavedComputation(const G_CURRENCY& client, ctap_datastruct* result)
        : trade_no(client.trade_no), compute_code(g_ComputeCTAPCode), current_code(g_CurrentCTAPCode),
          report_code(g_ReportCTAPCode), is_first(g_IsFirstCTAP), period_data(g_PeriodData),
          current_data(g_CurrentCTAPData) {
        // The whole chain: the pools' last-year flags and the merge note of a computation reach the other CTAPs.
        ctap_datastruct* head = result;
        while (head->previous != nullptr) head = head->previous;
        for (ctap_datastruct* r = head; r != nullptr; r = r->next) {
            Record saved{r, *r, {}, {}, {}, {}};
            // A block the record lacks is left at its default value here. If the record has gained
            // one by the time of restoring, that default is written into it.
            if (r->fy_slices != nullptr) std::copy(r->fy_slices, r->fy_slices + 2, saved.slices);
            if (r->general_pool != nullptr) saved.general = *r->general_pool;
            if (r->motor_pool != nullptr) saved.motor = *r->motor_pool;
            if (r->special_pool != nullptr) saved.special = *r->special_pool;
            chain.push_back(saved);
        }
    }

    // Every record of the chain back to its saved figures; its links and blocks stay its own.
    void RestoreRecords() const {
        for (const Record& saved : chain) {
            ctap_datastruct* r = saved.live;
            ctap_datastruct values = saved.values;
            // The links and block pointers are taken from the live record, not the snapshot, so a
            // block replaced since the copy was made is not lost or pointed to after it is gone.
            // The blocks' contents are then copied back separately.
            values.next = r->next;
            values.previous = r->previous;
            values.fy_slices = r->fy_slices;
            values.general_pool = r->general_pool;
            values.motor_pool = r->motor_pool;
            values.special_pool = r->special_pool;
            *r = values;
            if (r->fy_slices != nullptr) std::copy(std::begin(saved.slices), std::end(saved.slices), r->fy_slices);
            if (r->general_pool != nullptr) *r->general_pool = saved.general;
            if (r->motor_pool != nullptr) *r->motor_pool = saved.motor;
            if (r->special_pool != nullptr) *r->special_pool = saved.special;
        }
    }

    // The CTAP codes, the first-CTAP flag, the period record and the copy of a result record.
    void RestoreGlobals() const {
        g_ComputeCTAPCode = compute_code;
        g_CurrentCTAPCode = current_code;
        g_ReportCTAPCode = report_code;
        g_IsFirstCTAP = is_first;
        g_PeriodData = period_data;
        g_CurrentCTAPData = current_data;
    }
};

ctap_datastruct* CorpTaxCalcTradeProfitLoss::Result() const {
    return ctap_ != nullptr ? ctap_->GetCTAXResult() : nullptr;
}

// Computes each trade carried on in the CTAP, then the company as a whole, and finally puts the
// shared records back. The rate and factors come first because the figures of every trade are
// divided and apportioned by them.
void CorpTaxCalcTradeProfitLoss::Calculate() {
    if (client_ == nullptr || ctap_ == nullptr || trades_ == nullptr) return;
    if (Result() == nullptr) {
        _BusTaxError(0, 373, 0, "CorpTaxCalcTradeProfitLoss", __LINE__);
        return;
    }
    trading_period_factor_ = ctap_->GetTradingPeriodFactor();
    exchange_rate_ = GetCTAPExchangeRate(GetCTAPCodeOfCTAPData(Result()));
    factor_over_rate_ = trading_period_factor_ / exchange_rate_;
    trading_days_ = client_->account_period != nullptr
                        ? static_cast<std::uint32_t>(client_->account_period->GetTradingDays())
                        : 0;

    if (!trades_->empty())
        uitf40_allocations_ = Orba::Tax::DAL::Wrappers::CMultipleTradeUITF40Allocation::ReadTradeUITF40AllocationList(
        client_->client_ref, ctap_->GetEndDate());
    // CalculateTradeFigures changes the client's selected trade, so the caller's selection is kept
    // here and put back at the end.
    const std::uint32_t tradeBefore = client_->trade_no;
    ctap_datastruct* result = Result();
    // Without trades no snapshot is taken, and RecomputeCTAPForTrade then returns at once, leaving
    // the caller's computation as it is.
    if (!trades_->empty() && result != nullptr) saved_ = std::make_unique<SavedComputation>(*client_, result);

    for (const CMultipleTrade& trade : *trades_) {
        // Set for any trade in the list, even a single one or one skipped below, so
        // GetNetTradingProfit then adds up the trade figures instead of using the company's
        // result.
        has_multiple_trades_ = 1;
        const long start = trade.GetStartDate(), end = trade.GetEndDate();
        if (start > ctap_->GetEndDate() || (end != 0 && end < ctap_->GetStartDate())) continue;
        double factor = 0;
        std::uint32_t days = 0;
        GetTradeApportionmentFactor(trade, factor, days);
        CalculateTradeFigures(FindOrCreateTradeFigures(static_cast<std::uint32_t>(trade.GetMultipleTradeId())),
                              factor, days);
    }
    // The company uses the factor and days of the whole trading period, where a trade uses those
    // of the CTAPs it was carried on in.
    CalculateTradeFigures(company_, trading_period_factor_, trading_days_);
    if (!trades_->empty()) RecomputeCTAPForTrade(company_);

    // The company computed last stores the company's figures where the computation keeps them (the trading
    // charges carried forward, the profit before group relief). The records go back to what the caller had:
    // a computation of this CTAP that is under way goes on from its own figures, not from a copy read from
    // the file, and the client's selected trade is kept.
    if (saved_ != nullptr) {
        saved_->RestoreRecords();
        saved_->RestoreGlobals();
        saved_.reset();
    }
    client_->trade_no = tradeBefore;
}

// Fills one record from start to end. The order matters: the recomputation puts this trade's
// figures into the result record before they are read, and the loss figures at the end need the
// apportioned profit and the totals of additions and deductions.
void CorpTaxCalcTradeProfitLoss::CalculateTradeFigures(TradeProfitLossFigures& record, double factor,
                                                       std::uint32_t days) {
    client_->trade_no = record.trade_id;
    FillAnalysedAccounts(record);
    RecomputeCTAPForTrade(record);
    SetBuildingAllowancesSource(record);
    record.apportionment_factor = factor;
    record.apportionment_days = days;
    // Dividends are taken out and the currency converted before apportionment: a profit of 130,000
    // with dividends of 13,000 at a rate of 1.3 gives 90,000, and a factor of 0.5 makes that
    // 45,000.
    record.profit_per_accounts =
        GetNetProfitForTrade(record.trade_id) / exchange_rate_ - GetDividendsForTrade(record.trade_id) / exchange_rate_;
    record.ctap_profit_per_accounts = BTSHFunctions::round(record.profit_per_accounts * factor);
    CalculateAdditions(record);
    CalculateDeductions(record);
    const ctap_datastruct* result = Result();
    // A trade starts with no charges here; CorpTaxCalcChargesPaid sets them later from the trade's
    // own profit. Only the company takes the amount used from the result record, read after its
    // recomputation.
    const double charges = record.trade_id == 0 && result != nullptr ? result->trade_charges_used : 0.0;
    SetTradeLossFigures(record, charges);
}

// Runs the CTAP's tax computation with the pools of one trade, or of the company, and leaves the
// outcome in the live result record for the caller to read. That outcome lasts until the next
// recomputation or the final restore in Calculate.
void CorpTaxCalcTradeProfitLoss::RecomputeCTAPForTrade(const TradeProfitLossFigures& record) {
    if (trades_->empty() || saved_ == nullptr) return;
    ctap_datastruct* result = Result();
    if (result == nullptr) return;
    // Each trade starts from the records as the caller had them, so nothing of an earlier trade stays behind.
    saved_->RestoreRecords();

    const CTAPNo number = ctap_->GetCTAPNo();
    const bool singleCTAP = g_CTaxCurrency.account_period != nullptr &&
                            g_CTaxCurrency.account_period->GetCTAPCollection()->GetNumberOfCTAPs() == 1;
    // CTAP numbers start at 1 and the code table at 0; a number outside the table ends the
    // recomputation before the table is read.
    const int index = static_cast<int>(number) - 1;
    if (index < 0 || index >= static_cast<int>(std::size(kCTAPPoolRecordCodes))) return;
    const std::uint16_t code = number == CTAPNo_1 && singleCTAP ? 1 : kCTAPPoolRecordCodes[index];
    const bool read = AssetCTAPDataAccess().Read(client_, result, code, record.trade_id);
    // A single CTAP's record is the period record, which keeps no pools; a trade without a record of its own
    // has no pools there either. Either way the trade's pools are those of its period data.
    if (singleCTAP || !read)
        LoadOneCTAPPoolsFromPeriodData(GetPeriodData(client_->client_ref, client_->period_id,
                                                     static_cast<int>(number), static_cast<long>(record.trade_id),
                                                     singleCTAP),
                                       client_, result);

    // The computation works on the CTAP of the result record; what it leaves in the period-wide figures is given
    // back.
    batch_corp_tax(client_, result, false);
    // Only the globals go back at this point. Restoring the records too would wipe out the figures
    // just computed for this trade.
    saved_->RestoreGlobals();
}

// The factor is this CTAP's share of the days of all CTAPs the trade overlaps, each counted in
// full. With CTAPs of 365 and 181 days, a trade running through both has 546 days and a factor of
// 365/546 in the first; a trade that begins during the second has 181 days and a factor of 1
// there.
void CorpTaxCalcTradeProfitLoss::GetTradeApportionmentFactor(const CMultipleTrade& trade, double& factor,
                                                             std::uint32_t& days) const {
    days = 0;
    if (g_CTaxCurrency.account_period != nullptr) {
        const CCTAPCollection* ctaps = g_CTaxCurrency.account_period->GetCTAPCollection();
        for (int n = 1; n <= ctaps->GetNumberOfCTAPs(); ++n) {
            const CCTAP* c = ctaps->Get(static_cast<CTAPNo>(n));
            if (c == nullptr) continue;
            if (c->GetEndDate() > trade.GetStartDate() &&
                (trade.GetEndDate() == 0 || trade.GetEndDate() > c->GetStartDate()))
                days += static_cast<std::uint32_t>(c->GetDays());
        }
    }
    // When no CTAP was counted, the factor of the whole trading period is used, which also avoids
    // dividing by zero.
    factor = days >= 1 ? static_cast<double>(ctap_->GetDays()) / days : trading_period_factor_;
}

// An id of 0, or one not in the trade list, gives the company's record, so the trade map holds
// listed trades only.
TradeProfitLossFigures& CorpTaxCalcTradeProfitLoss::FindOrCreateTradeFigures(std::uint32_t id) {
    if (id != 0 && std::any_of(trades_->begin(), trades_->end(), [&](const CMultipleTrade& t) {
            return static_cast<std::uint32_t>(t.GetMultipleTradeId()) == id;
        })) {
        TradeProfitLossFigures& record = trade_figures_[id];
        record.trade_id = id;
        return record;
    }
    return company_;
}

// Returns null for a trade that was not computed, such as one outside the CTAP, and for id 0,
// since the company's record is kept apart from the map.
TradeProfitLossFigures* CorpTaxCalcTradeProfitLoss::FindTradeFigures(std::uint32_t tradeId) {
    const auto it = trade_figures_.find(tradeId);
    return it != trade_figures_.end() ? &it->second : nullptr;
}

bool CorpTaxCalcTradeProfitLoss::GetTASASFlag(const BT_ORBA_ACCOUNT& key) const {
    // An account whose totals are kept by sub-account is shared between the trades by sub-account.
    return key.sub_account != 0;
}

// With at most one trade the whole net profit belongs to it and no allocation is read. With
// several, each account total is split by its allocation: 10,000 allocated 60 to 40 gives the
// first trade 6,000.
double CorpTaxCalcTradeProfitLoss::GetNetProfitForTrade(std::uint32_t id) const {
    if (trades_->size() <= 1) return GetNetProfit();
    // Every total of the block is a profit-and-loss account: the net profit is their sum.
    double total = 0;
    const int count = CAccountTotalHelper::GetNumberOfTotalsInAccBlock();
    for (int i = 0; i < count; ++i) {
        // The key is cleared for each total, so no sub-account is left over from the one before.
        BT_ORBA_ACCOUNT key{};
        double amount = 0;
        std::uint32_t flags = 0;
        if (!CAccountTotalHelper::GetTotalAt(i, &key, &amount, &flags)) break;
        const bool bySub = GetTASASFlag(key);
        if (key.sub_account == 0)
            total += GetAllocationShare(key, id, bySub) * amount;
        else if (bySub)
            total += GetAllocationShare(key, id, true) * amount;
    }
    return total;
}

// Follows the same rule as the net profit, so that the two can be subtracted: everything for at
// most one trade, otherwise each posting multiplied by the trade's share of it.
double CorpTaxCalcTradeProfitLoss::GetDividendsForTrade(std::uint32_t id) const {
    if (trades_->size() <= 1) return GetTaxDividend();
    double total = 0;
    if (client_->posting_master != nullptr)
        for (const POSTING& entry : client_->posting_master->GetAccountGroup300())
            total += GetTradeShare(entry, id) * entry.amount;
    return total;
}

// A posting's own trade number outranks the allocation of its account and gives the whole posting
// to one trade. Only a posting without a number is split by allocation.
double CorpTaxCalcTradeProfitLoss::GetTradeShare(const POSTING& entry, std::uint32_t tradeId) const {
    if (trades_ == nullptr || trades_->empty()) return 1.0;
    if (entry.trade_no != 0) return ResolveTrade(entry.trade_no) == tradeId ? 1.0 : 0.0;
    return GetAllocationShare(entry.account, tradeId, GetTASASFlag(entry.account));
}

// Allocation amounts act as weights, not as money to be handed out: 300 for one trade and 100 for
// another give shares of 0.75 and 0.25, whatever the account's balance.
double CorpTaxCalcTradeProfitLoss::GetAllocationShare(const BT_ORBA_ACCOUNT& key, std::uint32_t tradeId,
                                                      bool bySubAccount) const {
    if (allocations_ == nullptr) return 1.0;
    double total = 0, part = 0;
    for (const CMultipleTradeAllocation& a : *allocations_) {
        if (a.GetAccountNumber() != key.account) continue;
        if (bySubAccount && a.GetSubAccountNumber() != key.sub_account) continue;
        const double amount = a.GetAmount();
        if (kqdoubcmp(amount, 0.0) == 0) continue;
        total += amount;
        // An allocation to a trade outside the CTAP counts for the trade carrying it, while the
        // total still includes it, so the shares keep adding up.
        if (tradeId != 0 && CarryingTrade(static_cast<std::uint32_t>(a.GetMultipleTradeId())) == tradeId)
            part += amount;
    }
    // With no allocated amounts there is nothing to divide by, so the first trade takes the whole
    // account and the others nothing.
    if (kqdoubcmp(total, 0.0) == 0) return IsFirstTrade(tradeId) ? 1.0 : 0.0;
    return part / total;
}

// A trade missing from the map is carried on in the CTAP, or no trade is, and stands for itself.
std::uint32_t CorpTaxCalcTradeProfitLoss::CarryingTrade(std::uint32_t tradeId) const {
    const auto found = carried_by_.find(tradeId);
    return found != carried_by_.end() ? found->second : tradeId;
}

// Without any trades, id 0, the company, takes the place of the first trade.
bool CorpTaxCalcTradeProfitLoss::IsFirstTrade(std::uint32_t id) const {
    if (trades_ == nullptr || trades_->empty()) return id == 0;
    return static_cast<std::uint32_t>(trades_->front().GetMultipleTradeId()) == id;
}

// A number that is no longer in the trade list falls to the first trade, so the posting is still
// counted once; without trades it falls to the company, 0.
std::uint32_t CorpTaxCalcTradeProfitLoss::ResolveTrade(std::uint32_t tradeNumber) const {
    if (trades_ == nullptr || trades_->empty()) return 0;
    for (const CMultipleTrade& t : *trades_)
        if (static_cast<std::uint32_t>(t.GetMultipleTradeId()) == tradeNumber) return tradeNumber;
    return static_cast<std::uint32_t>(trades_->front().GetMultipleTradeId());
}

bool CorpTaxCalcTradeProfitLoss::HasBuildingAllowances() const {
    if (company_.HasBuildingAllowances()) return true;
    for (const auto& [id, figures] : trade_figures_)
        if (figures.HasBuildingAllowances()) return true;
    return false;
}

// A loss is reported as 0 here. With trades, the sum covers only those with a profit, so one
// trade's loss does not reduce another's profit except through the utilisation figures.
double CorpTaxCalcTradeProfitLoss::GetNetTradingProfit() const {
    if (has_multiple_trades_ != 0) return GetMultipleTradesProfit();
    const double result = GetTradingResult();
    return result >= 0 ? result : 0.0;
}

double CorpTaxCalcTradeProfitLoss::GetMultipleTradesProfit() const {
    double sum = 0;
    for (const auto& [id, f] : trade_figures_)
        if (kqdoubcmp(f.GetProfitOrLoss(), 0.0) >= 0)
            sum += f.GetProfitOrLoss() + f.utilised_against_other_trades +
                   (f.bf_utilised_against_other_trades < 0 ? f.bf_utilised_against_other_trades : 0.0);
    return sum;
}

// Counterpart of GetMultipleTradesProfit: each trade falls into one of the two sums by the sign of
// its result, a result of zero counting as profit.
double CorpTaxCalcTradeProfitLoss::GetMultipleTradesLoss() const {
    double sum = 0;
    for (const auto& [id, f] : trade_figures_)
        if (kqdoubcmp(f.GetProfitOrLoss(), 0.0) < 0) sum += f.GetProfitOrLoss() + f.utilised_against_other_trades;
    return sum;
}

// Takes the loss as a negative and the used amount as a positive number: -500 with 200 used leaves
// 300. A profit, or more used than was lost, leaves 0.
double CorpTaxCalcTradeProfitLoss::GetLossRemaining(double loss, double used) {
    return std::max(0.0, -loss - used);
}

void CorpTaxCalcTradeProfitLoss::SetTradeLossFigures(TradeProfitLossFigures& figures, double charges) {
    figures.CalculateAdjustedProfit();
    figures.SetTradingCharges(charges);
    SetTradeLossesBroughtForward(figures, client_, ctap_, return_record_);
}

// Needs an up-to-date adjusted result, so it runs after SetTradingCharges. It is called again once
// a trade's charges are known, and therefore overwrites each figure it sets instead of adding to
// it.
void CorpTaxCalcTradeProfitLoss::SetTradeLossesBroughtForward(TradeProfitLossFigures& figures,
                                                              const G_CURRENCY* client, const CCTAP* ctap,
                                                              const CT600Struct* returnRecord) {
    if (client == nullptr || ctap == nullptr) return;
    const CCorpTradingLosses losses(client->client_ref, client->period_id, static_cast<int>(ctap->GetCTAPNo()),
                                    static_cast<long>(figures.trade_id));
    figures.utilised_against_other_trades = losses.GetLessUtilisedAgainstOtherMultipleTradesIncome();
    figures.bf_utilised_against_other_trades = losses.GetLessBroughtForwardUtilisedAgainstOtherMultipleTradesIncome();
    // A loss cannot absorb earlier losses. Both figures are cleared because a former call may have
    // filled them while the result was still a profit.
    if (kqdoubcmp(figures.adjusted_result, 0.0) < 0) {
        figures.losses_bf_used = 0;
        figures.profit_after_losses = 0;
        return;
    }
    double used = 0;
    if (figures.trade_id != 0) {
        // The trade's utilisation as overridden on its losses page, else its result for the CTAP; never more
        // than it brought forward.
        if (losses.GetBroughtForward() > 0) {
            used = losses.GetLessUtilizedAgainstTradingIncomeOverridden()
                       ? losses.GetLessUtilizedAgainstTradingIncomePre2017() +
                             losses.GetLessUtilizedAgainstTradingIncomePost2017()
                       : losses.GetTradingProfitLoss();
            // With 400 brought forward and overridden amounts of 100 and 500, the 600 is cut to
            // 400.
            used = std::min(used, losses.GetBroughtForward());
        }
        used = std::max(used, 0.0);
    } else if (returnRecord != nullptr) {
        const ctap_datastruct* result = ctap->GetCTAXResult();
        const CT600TradingLossesRecord& page = returnRecord->trading_losses.record;
        // The trade's own profits take the losses brought forward before a claim against total profits.
        const double available = (result != nullptr ? result->trading_losses_bf : 0.0) - page.set_against_interest;
        // With an adjusted result of 1,000, losses brought forward of 800 and 300 set against
        // interest, 500 is used. If the amount set against interest is the larger, this turns
        // negative and is raised to 0 below.
        used = std::min(figures.adjusted_result, available);
        const int type = CBusinessTaxLegislation::GetLossesLegislationType(static_cast<std::int32_t>(ctap->GetStartDate()),
                                                                           static_cast<std::int32_t>(ctap->GetEndDate()));
        // Under these two legislation types, amounts entered on the return's losses page replace
        // the derived figure. They are not held to the available losses, only to the adjusted
        // result below.
        if ((type == 1 || type == 2) && page.used_entered == 1) used = page.used_pre + page.used_post;
        used = std::max(used, 0.0);
    }
    // The final limit for trades and company alike: losses can bring the profit down to zero but
    // not turn it into a loss.
    figures.losses_bf_used = std::min(figures.adjusted_result, used);
    figures.profit_after_losses = figures.adjusted_result - figures.losses_bf_used;
}
