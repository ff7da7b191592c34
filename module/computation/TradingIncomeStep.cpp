// Step 3 of a CTAP's computation: the trading income (Schedule D Case I) of the CTAP, worked out from the
// accounts' net profit, the account groups, the business-tax postings, the capital allowances and the adjustments
// of the business objects and the return pages.

#include <algorithm>

#include "records/client/PostingMasterCTAX.h"
#include "btba/btba010.h"
#include "bustax/btshfunctions.h"
#include "bustax/ctaxlog.h"
#include "bustaxaccounts/AccountTotals.h"
#include "bustaxperiod/AccountPeriod.h"
#include "busobjects/AboveTheLine.h"
#include "busobjects/ClaimsForCapitalAllowances.h"
#include "busobjects/CorpTradingLosses.h"
#include "busobjects/MultipleTrade.h"
#include "computation/KeptTradeFigures.h"
#include "records/client/CTAPAccessors.h"
#include "records/client/ClientRecord.h"
#include "records/client/UITF40Spread.h"
#include "computation/CTAPComputation.h"
#include "computation/ComputationSteps.h"
#include "computation/FinancialYears.h"
#include "recordstore/kqhelpers.h"
#include "records/schedules/leased_cars/LeasedExpensiveCars1100.h"
#include "taxdata/LegislationDates.h"
#include "taxdata/TaxBusinessObjectBroker.h"

#include <cstring>

namespace {

using Orba::Tax::DAL::Wrappers::CMultipleTrade;

double Round(double v) { return BTSHFunctions::round(v); }

double SumOfBalances(const PostingList& group) {
    double sum = 0.0;
    for (const POSTING& account : group) sum += account.amount;
    return sum;
}

bool AccountInGroup(const PostingList& group, std::uint32_t accountNo) {
    return accountNo != 0 && std::any_of(group.begin(), group.end(), [&](const POSTING& account) {
               return account.account.account == accountNo;
           });
}

// The ledger account a posting resolves to (a link's or a total's); 0 for a specific posting.
std::uint32_t AccountOf(const POSTING& posting) {
    if (posting.account.account != 0) return posting.account.account;
    return posting.kind == kPostingKindTotal ? posting.number : 0;
}

// The sixteen enhanced-expenditure adjustments against trading income that the return record holds.
double EnhancedExpenditureAdjustments(const CT600EnhancedExpenditure& e) {
    const CT600EnhancedPair* pairs[] = {&e.Films,      &e.Drama,          &e.Documentary,     &e.Animation,
                                        &e.Television, &e.ChildrensProgramming, &e.VideoGames, &e.TheatreTouring,
                                        &e.TheatreMainRate, &e.Orchestra,  &e.TouringMuseum,   &e.PermanentMuseum};
    double sum = e.RAndDEnhancedExpenditureAdjDI + e.SubconResearchExpenditureAdjDI + e.VaccineResearchDeductionAdjDI +
                 e.LandRemEnhancedExpenditureAdjDI;
    for (const CT600EnhancedPair* p : pairs) sum += p->AdjDI;
    return sum;
}

// The leased cars of the last do_sdc1 could not be read.
bool g_leasedCarsUnread = false;

// The disallowed rentals of the client's leased cars that count for the accounting period, times the CTAP's
// share. False when the cars could not be read.
bool LeasedCarsDisallowance(double share, double* total) {
    *total = 0.0;
    if (!OpenLeasedCarsFile()) return false;
    const bool read = ReadLeasedCars() >= 0;
    if (read)
        for (const LeasedCarRecord* car = GetLeasedCarList()->cars; car != nullptr; car = car->next)
            if (LeasedCarCountsForPeriod(car->lease_start, car->lease_end))
                *total += CalculateLeasedCarDisallowance(car->lease_start, car->lease_end, car->retail_price,
                                                         car->rental, car->co2) *
                          share;
    CloseLeasedCarsFile();
    return read;
}

}  // namespace

double GetMultipleTradeScheduleDCaseOneFigure(const ctap_datastruct* result) {
    const G_CURRENCY& client = g_CTaxCurrency;
    if (result == nullptr || !CMultipleTrade::HasMultipleTrades(client.client_ref)) return 0.0;
    const long start = client.period_start.GetDay(), end = client.period_end.GetDay();
    const auto ctapNo = static_cast<int>(result->ctap_no);
    const TradeFigureKey key{TradeFigure::ScheduleDCaseOne, client.client_ref.kind, client.client_ref.client_no,
                             client.period_id, ctapNo, start, end};
    return KeptTradeFigure(key, [&]() -> std::optional<double> {
        double sum = 0.0;
        for (const CMultipleTrade& trade : CMultipleTrade::ReadTrades(client.client_ref, start, end)) {
            if (trade.GetMultipleTradeId() == 0) continue;
            const CCorpTradingLosses losses(client.client_ref, client.period_id, ctapNo, trade.GetMultipleTradeId());
            if (losses.GetTradingProfitLoss() > 0)
                sum += losses.GetTradingProfitLoss() + losses.GetLessUtilisedAgainstOtherMultipleTradesIncome();
        }
        return sum;
    });
}

double GetMultipleTradeLossesOfTheTrades(const ctap_datastruct* result) {
    const G_CURRENCY& client = g_CTaxCurrency;
    if (result == nullptr || !CMultipleTrade::HasMultipleTrades(client.client_ref)) return 0.0;
    const long start = client.period_start.GetDay(), end = client.period_end.GetDay();
    const auto ctapNo = static_cast<int>(result->ctap_no);
    double sum = 0.0;
    for (const CMultipleTrade& trade : CMultipleTrade::ReadTrades(client.client_ref, start, end)) {
        if (trade.GetMultipleTradeId() == 0) continue;
        const CCorpTradingLosses losses(client.client_ref, client.period_id, ctapNo, trade.GetMultipleTradeId());
        if (losses.GetTradingProfitLoss() < 0) sum -= losses.GetTradingProfitLoss();
    }
    return sum;
}

bool LeasedCarsUnreadInTradingIncome() { return g_leasedCarsUnread; }

void do_sdc1(G_CURRENCY* client, ctap_datastruct* result) {
    CTaxLog log("do_sdc1", g_CTaxCurrency);
    g_leasedCarsUnread = false;
    if (client == nullptr || result == nullptr) return;
    if (CMultipleTrade::HasMultipleTrades(client->client_ref)) {
        result->sch_d_case1 = Round(GetMultipleTradeScheduleDCaseOneFigure(result));
        return;
    }
    CPostingMasterCTAX* master = client->posting_master;
    if (master == nullptr) return;

    const std::int32_t code = GetCTAPCodeOfCTAPData(result);
    const std::int32_t n = GetCTAPNumberOfCTAPCode(code);
    const double s = result->period_share;
    const double f = result->currency_factor;
    const double r = GetCTAPExchangeRate(code);

    // The net profit in sterling, without the dividends received.
    double p = g_net_profit / r;
    for (const POSTING& account : master->GetAccountGroup300()) p -= account.amount / r;

    // Profits and losses on disposals.
    double gains = 0.0, losses = 0.0;
    for (const POSTING& account : master->GetAccountGroup301()) {
        if (account.amount >= 0)
            gains += account.amount * f;
        else
            losses += -account.amount * f;
    }
    gains = Round(gains);
    losses = Round(losses);

    // Directors' remuneration paid after the period, and not paid by the statutory date.
    double paidNow = 0.0, notPaid = 0.0;
    for (const POSTING& director : master->GetPostingsForType(11)) {
        paidNow += Round(director.directors[4] * s);
        notPaid += Round(director.directors[1] * s);
    }

    p = Round(p * s);
    const double depreciation = Round(-SumOfBalances(master->GetAccountGroup305()) * f);
    p += depreciation + losses;

    // The UITF40 adjustment that the spread gives this CTAP; a negative one is not taken here.
    {
        CUITF40AdjustmentCTax uitf40(client->client_ref, 0.0);
        uitf40.SetReference(client->client_ref);
        UITF40AdjustmentHelper(uitf40).SpreadUITF40Adjustment();
        uitf40.Populate();
        uitf40.Compute();
        if (const CUITF40AdjustmentCTAP* ctap = uitf40.GetCTAP(static_cast<std::int32_t>(client->period_id), code))
            if (ctap->GetAdjustment() > 0) p += ctap->GetAdjustment();
    }

    if (client->version2 != 0) {
        for (PostingList* group : {&master->GetAccountGroup313(), &master->GetAccountGroup315(),
                                   &master->GetAccountGroup320(), &master->GetAccountGroup319()})
            p += Round(-SumOfBalances(*group) * f);
    }

    // Disallowed expenses; on a version-2 chart an account of group 313 is already added through the group.
    const PostingList& group313 = master->GetAccountGroup313();
    for (const POSTING& posting : master->GetType10PostingsForCTAP(n))
        if (client->version2 == 0 || !AccountInGroup(group313, AccountOf(posting))) p += Round(posting.amount);
    for (const POSTING& posting : master->GetType3PostingsForCTAP(n))
        if (client->version2 != 1 || !AccountInGroup(group313, AccountOf(posting))) p += Round(posting.amount);

    p += notPaid;

    // Patents: no asset register yet, so no patent allowances, charges or balancing allowances.
    const double patentAllowance = 0.0, patentCharges = 0.0, patentBalancingAllowances = 0.0;
    p += Round(result->motor_balancing_charges) + Round(result->balancing_charges) + Round(patentCharges);

    if (kqdoubcmp(s, 0.0) != 0) {
        double expenses = 0.0;
        for (const POSTING& posting : master->GetType5PostingsForCTAP(n))
            if (posting.not_trade == 0) expenses += Round(posting.amount);
        p += Round(expenses);
    }

    p -= gains;
    p -= Round(paidNow);
    for (const POSTING& posting : master->GetType4PostingsForCTAP(n)) p -= Round(posting.amount);
    for (const POSTING& posting : master->GetType16PostingsForCTAP(n)) p -= Round(posting.amount);

    const double tradingFactor = CTaxBusinessObjectBroker::GetFactorCalculation(
                                     result->row_factor, result->trading_days_fraction, r,
                                     CFactorCalculation::kTradingDaysShare)
                                     .CalculateFactor();
    for (PostingList* group : {&master->GetAccountGroup310(), &master->GetAccountGroup311()})
        for (const POSTING& account : *group) p -= Round(account.amount * tradingFactor);
    if (client->version2 == 1)
        for (PostingList* group : {&master->GetAccountGroup314(), &master->GetAccountGroup316()})
            for (const POSTING& account : *group) p -= Round(account.amount * f);
    for (PostingList* group : {&master->GetAccountGroup303(), &master->GetAccountGroup304()})
        for (const POSTING& account : *group) p -= Round(account.amount * f);
    if (client->subtype != 1) p -= Round(Round(SumOfBalances(master->GetAccountGroup306())) * f);

    p -= Round(result->motor_wda + result->wda + patentAllowance);
    p -= Round(result->motor_balancing_allowances + result->balancing_allowances + patentBalancingAllowances);
    p -= Round(GetIndustrialBuildingAllowances(result, client->client_no, client->period_id));
    p -= Round(GetAgriculturalBuildingAllowances(result, client->client_no, client->period_id));
    p -= result->sba_wda;

    if (result->ctap_start.GetDay() < CDatesDEvu::CA2008LTDStartDate)
        p -= Round(result->pre_date_adjustment_new - result->pre_date_adjustment_old);

    if (const CT600Struct* rr = GetCT600StructForCTAP(code))
        p -= EnhancedExpenditureAdjustments(rr->enhanced_expenditure);

    // The research and development expenditure credit taken above the line is added back to the profits.
    const counted_ptr<CAboveTheLine> aboveTheLine =
        busobjects::GetAboveTheLine(client->client_ref, client->period_id, static_cast<int>(n), 0);
    if (aboveTheLine->EnsurePopulated(false)) p += aboveTheLine->GetAdditionalAddBackToProfits();

    double leasedCars = 0.0;
    if (!LeasedCarsDisallowance(s, &leasedCars)) g_leasedCarsUnread = true;
    p += leasedCars;

    // Business premises renovation.
    unsigned char renovation[kBtbaRenovationSize];
    btba010_get_BPRA_improvements(client->client_no, client->period_id, static_cast<int>(result->ctap_no), renovation);
    double improvements = 0.0, allowance = 0.0;
    std::memcpy(&improvements, renovation + kBtbaRenovationImprovements, sizeof improvements);
    std::memcpy(&allowance, renovation + kBtbaRenovationAllowance, sizeof allowance);
    const double renovationAllowances = allowance + improvements;
    p -= renovationAllowances;
    const CClaimsForCapitalAllowances claims =
        GetClaimsForCapitalAllowances(client->client_ref, client->period_id, static_cast<int>(n));
    if (claims.IsPopulated() && !(renovationAllowances > 0)) p += claims.GetBusinessPremisesRenovationBC();

    // The trading charges set off by the charges step of the previous computation.
    p -= result->trade_charges_used;

    // The computation options' "Suppress Trade Computation" only leaves the trade's computation out of the printed
    // computation: the trade's profits are taxed whatever is printed.
    result->sch_d_case1 = Round(p);
}
