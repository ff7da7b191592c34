#include "records/pages/return/IncomeDataAccess.h"

#include "bustax/ctaxlog.h"
#include <algorithm>
#include <memory>
#include <vector>

#include "bustaxperiod/AccountPeriod.h"
#include "busobjects/CapitalAllowances.h"
#include "busobjects/ClaimsForCapitalAllowances.h"
#include "busobjects/CorpTradingLosses.h"
#include "busobjects/MultipleTrade.h"
#include "computation/KeptTradeFigures.h"
#include "records/client/Brokers.h"
#include "records/client/CTAPAccessors.h"
#include "records/client/ClientRecord.h"
#include "records/pages/PageHelpers.h"
#include "computation/CTAPComputation.h"
#include "computation/UpdateCT600Values.h"
#include "records/pages/framework/PageRecords.h"
#include "records/pages/losses/LossesPageReaders.h"
#include "records/pages/losses/ScheduleALosses.h"
#include "records/pages/losses/ScheduleDIII.h"
#include "records/pages/losses/TradingLosses.h"
#include "records/pages/return/ReturnPageReaders.h"
#include "records/pages/schedules/SchedulePageReaders.h"
#include "recordstore/kqhelpers.h"
#include "taxdata/LegislationDates.h"

using Orba::Tax::DAL::Wrappers::CMultipleTrade;

namespace {

constexpr const char* kSource = "IncomeDataAccess.cpp";

CT600IncomeBlockA g_ImageA{};
CT600IncomeBlockB g_ImageB{};
PerCTAPCache<CT600IncomeBlockA> g_CacheA;
PerCTAPCache<CT600IncomeBlockB> g_CacheB;

const FAC_ROW kFieldsA[] = {{3400, 8, kFacNumber, &g_ImageA.IntraGroupIncome}, {}};
const FAC_ROW kFieldsB[] = {{3500, 8, kFacNumber, &g_ImageB.LossesAgainstInvestmentIncome},
                            {3501, 8, kFacNumber, &g_ImageB.NonTradeDeficitsBroughtForward},
                            {}};

int CTAPNumberOf(int code) {
    return static_cast<int>(CCTAPEnumerationSupport::Dvar1350ValueToCTAPEnum(code));
}

double TonnageTaxProfits(const CT600Struct* r) { return BlockDouble(&r->tonnage_tax.profits, 0); }

int LossesLegislationTypeOf(int code) {
    return CBusinessTaxLegislation::GetLossesLegislationType(static_cast<std::int32_t>(GetCTAPStartDate(code)),
                                                            static_cast<std::int32_t>(GetCTAPEndDate(code)));
}

void WorkOutIncomeTotals(CT600Struct* R, int c, const ctap_datastruct* D, double G);

// The CTAP's figures of the capital-assets module; none without the module's collection.
CCapAssCTAPData* CapitalAssetsOf(int code) {
    CCapAssDataCollection* collection = GetCapAssDataCollection();
    if (collection == nullptr) return nullptr;
    const CTAPNo ctap = CCTAPEnumerationSupport::Dvar1350ValueToCTAPEnum(code);
    return ctap == CTAPNo_Invalid ? nullptr : collection->GetCapAssCTAPData(ctap);
}

}  // namespace

void ResetIncomeState() {
    g_ImageA = CT600IncomeBlockA{};
    g_ImageB = CT600IncomeBlockB{};
    g_CacheA.ClearAll();
    g_CacheB.ClearAll();
}

double GetIntangiblesGains(const CT600Struct* record) {
    return record != nullptr ? record->non_trading_intangible_fixed_assets.gains : 0.0;
}

int ReadIncome(int code) {
    CT600Struct* r = GetCT600StructForCTAP(code);
    if (r == nullptr) return 1;
    CT600IncomeBlockA* cacheA = g_CacheA.For(code);
    CT600IncomeBlockB* cacheB = g_CacheB.For(code);
    // The section is worked out from the stored figures of this CTAP only: a part already loaded gives its cached
    // figures before the other part is read and the section worked out.
    if (r->income.a.loaded == 1 && cacheA != nullptr) g_ImageA = *cacheA;
    if (r->income.b.loaded == 1 && cacheB != nullptr) g_ImageB = *cacheB;

    // Each part not yet loaded is read, then the section is worked out once from both: worked out between the
    // two reads it would only be worked out again from the second part.
    bool read = false;
    if (r->income.a.loaded != 1) {
        r->income.a.loaded = 1;
        ReadPageRecord(kIncomeRecordTypeA, code, 0, kFieldsA, kSource);
        if (cacheA != nullptr) *cacheA = g_ImageA;
        read = true;
    }
    int status = 1;
    if (r->income.b.loaded != 1) {
        r->income.b.loaded = 1;
        status = ReadPageRecord(kIncomeRecordTypeB, code, 0, kFieldsB, kSource);
        if (cacheB != nullptr) *cacheB = g_ImageB;
        read = true;
    }
    if (read) CalculateIncome(r, code);
    return status;
}

bool WriteIncome(int code) {
    bool stored = true;
    if (CT600Struct* r = GetCT600StructForCTAP(code); r != nullptr) {
        g_ImageA = r->income.a;
        const PageStore a = WritePageRecord(kIncomeRecordTypeA, code, 0, kFieldsA, kSource);
        if (IsStored(a)) r->income.a.loaded = 0;
        g_ImageB = r->income.b;
        const PageStore b = WritePageRecord(kIncomeRecordTypeB, code, 0, kFieldsB, kSource);
        if (IsStored(b)) r->income.b.loaded = 0;
        stored = a != PageStore::Failed && b != PageStore::Failed;
    }
    g_CurrentCTAPCode = code;
    g_ComputeCTAPCode = code;
    if (!RecomputeCTAPAfterPageSave(code, stored)) stored = false;
    return stored;
}

void SaveIncome(int code) {
    if (const ctap_datastruct* result = GetCTAPDataForCTAP(code); result != nullptr) g_CurrentCTAPData = *result;
    // The store has shown the person what it could not write; the page keeps its figures to be saved again.
    if (!WriteIncome(code)) CTaxLog::Write("SaveIncome: the income page could not be stored\n");
}

void CalculateIncome(CT600Struct* R, int c) {
    if (R == nullptr) return;
    // 1. The sources.
    ReadScheduleDVAll(c, false);
    // The CTAP is computed below (5.) once the other sources are read.
    if (GetCTAPDataForCTAP(c) != nullptr)
        ReadTradingLossesBeforeComputing(c);
    else
        ReadTradingLosses(c);
    ReadScheduleDVI(c);
    ReadScheduleALosses(c);
    ReadTonnageTaxProfits(c, false);
    ReadNonTradingIntangibleFixedAssets(c);
    ctap_datastruct none{};
    ctap_datastruct* result = GetCTAPDataForCTAP(c);
    ctap_datastruct* D = result != nullptr ? result : &none;
    CT600IncomeBlockA& A = R->income.a;
    CT600IncomeBlockB& B = R->income.b;

    // 2. The stored figures.
    A.IntraGroupIncome = g_ImageA.IntraGroupIncome;
    B.LossesAgainstInvestmentIncome = R->trading_losses.record.set_against_interest;
    // The trading losses brought forward claimed against total profits, as the deductions last took them.
    B.TradingLossesAgainstTotalProfits = R->deductions_and_reliefs.TradingLossesCarriedForwardClaimed;
    B.NonTradeDeficitsBroughtForward = g_ImageB.NonTradeDeficitsBroughtForward;
    // The computation below (5.) counts the tonnage tax profits among the total profits: the ships' profits as
    // now read, not those of the CTAP last computed.
    A.TonnageTaxProfits = TonnageTaxProfits(R);

    // 3. The Schedule D case III section.
    ReadScheduleDIII(c);

    // 4. The enhanced expenditure and the renovation claims of the CTAP's business objects, into this CTAP's own
    // return record whichever CTAP the pages happen to be computing. The capital-allowance boxes taken from the
    // result record are left as the client set-up filled them.
    {
        const int ctapNo = CTAPNumberOf(c);
        const UpdateCT600Values update;
        update.UpdateCT600CapAllowancesFromBusinessObject(
            c, busobjects::GetCapitalAllowances(g_CTaxCurrency.client_ref, g_CTaxCurrency.period_id, ctapNo));
        update.UpdateCT600CapAllowancesClaimsFromBusinessObject(
            c, std::make_shared<CClaimsForCapitalAllowances>(
                   GetClaimsForCapitalAllowances(g_CTaxCurrency.client_ref, g_CTaxCurrency.period_id, ctapNo)));
    }

    // 5. The full computation of the CTAP with the multiple-trade charges carried.
    if (result != nullptr) batch_corp_tax(&g_CTaxCurrency, result, true);

    // 6. Trading profits (whatever the printed computation leaves out).
    A.TradingProfits = FloorAtZero(D->sch_d_case1);

    // 7. Trading losses brought forward.
    if (!CMultipleTrade::HasMultipleTrades(g_CTaxCurrency.client_ref)) {
        // The trade's own profits take the losses brought forward first; a claim against total profits takes
        // what they leave.
        const double v = D->trading_losses_bf - B.LossesAgainstInvestmentIncome;
        double a2 = kqdoubcmp(v, A.TradingProfits) > 0 ? A.TradingProfits : v;
        const int type = LossesLegislationTypeOf(c);
        if ((type == 1 || type == 2) && R->trading_losses.record.used_entered == 1)
            a2 = R->trading_losses.record.used_pre + R->trading_losses.record.used_post;
        A.TradingLossesBroughtForward = FloorAtZero(a2);
    } else {
        A.TradingLossesBroughtForward = GetMultipleTradeLossesBroughtForwardUsed(D);
    }

    // 8. Net trading profits and the non-trading income.
    A.NetTradingProfits = FloorAtZero(A.TradingProfits - A.TradingLossesBroughtForward);
    A.LoanRelationshipProfits = D->loan_relationships;
    A.AnnualPayments = D->investment_income;
    A.NonExemptDividends = FloorAtZero(GetOverseasIncome(c));
    A.IncomeTaxDeducted = FloorAtZero(D->taxed_income);
    // The property business's profit, after its expenses and allowances: a loss gives 0 here and is set against
    // the profits by the deductions cascade.
    A.PropertyIncome = FloorAtZero(D->sch_a_profit);
    A.OtherIncome = GetOtherIncome(CTAPNumberOf(c));

    // 9. Chargeable gains.
    B.GrossChargeableGains = D->gains_for_period;
    // The capital losses brought forward the gains take (no more than the gains less the losses of the period),
    // less those the restriction of losses brought forward holds back.
    const double heldBack = D->capital_losses_held_back > 0 ? D->capital_losses_held_back : 0.0;
    const double usable =
        heldBack > 0 ? std::min(D->capital_losses_bf, FloorAtZero(D->gains_for_period - D->capital_loss_for_period))
                     : D->capital_losses_bf;
    const double L = D->capital_loss_for_period + FloorAtZero(usable - heldBack);
    B.AllowableLosses = kqdoubcmp(B.GrossChargeableGains, L) <= 0 ? B.GrossChargeableGains : L;
    B.NetChargeableGains = kqdoubcmp(B.GrossChargeableGains, 0.0) == 0 && kqdoubcmp(L, 0.0) == 0
                               ? 0.0
                               : FloorAtZero(B.GrossChargeableGains - L);

    // 10. The source of the gains.
    double G = 0.0;
    R->capital_assets = CT600CapitalAssetsFigures{};
    if (!HasCapitalAssetsGains(c)) {
        B.CapitalAssetsGrossGains = 0.0;
        B.CapitalAssetsNetGains = 0.0;
        if (const CCapAssCTAPData* assets = CapitalAssetsOf(c); assets != nullptr) {
            const CAPASS_RESULTS& f = assets->GetResults();
            B.CapitalAssetsGrossGains = f.gains;
            B.CapitalAssetsNetGains = assets->GetNetChargeableGains();
            R->capital_assets.LossesOfPeriod = f.losses_of_period;
            R->capital_assets.FurtherFigure = f.further;
            R->capital_assets.AllowableLosses = assets->GetAllowableLosses();
            R->capital_assets.LossesOverridden = f.override_flag != 0 ? 1 : 0;
            R->capital_assets.OverriddenAllowableLosses = f.overridden_allowable_losses;
            R->capital_assets.SecondFigure = f.further_1;
            R->capital_assets.ThirdFigure = f.further_2;
        }
        B.GainsFromCapitalAssets = 1;
        G = B.CapitalAssetsNetGains;
    } else {
        B.CapitalAssetsGrossGains = 0.0;
        B.CapitalAssetsNetGains = 0.0;
        B.GainsFromCapitalAssets = 0;
        G = B.NetChargeableGains;
    }

    WorkOutIncomeTotals(R, c, D, G);
}

namespace {

// Steps 11 to 13: the totals of the section, from its figures as worked out above, the loan relationship profits net
// of the deficits of later periods brought back as far as the profits take them.
void WorkOutIncomeTotals(CT600Struct* R, int c, const ctap_datastruct* D, double G) {
    CT600IncomeBlockA& A = R->income.a;
    CT600IncomeBlockB& B = R->income.b;
    const double intangibles = GetIntangiblesGains(R);
    if (kqdoubcmp(D->total_profits, 0.0) == 0 && kqdoubcmp(D->loss_against_total_profits, 0.0) == 0 &&
        kqdoubcmp(G, 0.0) == 0) {
        // 11. No profits, no losses set against them and no gains.
        B.ProfitsBeforeOtherDeductions = 0.0;
    } else {
        // 12.
        const CT600ScheduleDIIIRecord& deficits = R->schedule_d_case_3.record;
        const double deficitBroughtBack = DeficitsBroughtBackNetted(R->schedule_d_case_3);
        A.LoanRelationshipProfits = FloorAtZero(D->loan_relationships - deficitBroughtBack);
        A.NetOfDeficitCarriedBack =
            kqdoubcmp(D->loan_relationships, 0.0) > 0 && kqdoubcmp(deficitBroughtBack, 0.0) != 0 ? 1 : 0;
        A.TonnageTaxProfits = TonnageTaxProfits(R);
        A.OtherIncomeSubtotal = FloorAtZero(A.TonnageTaxProfits + A.OtherIncome + intangibles);
        const bool legacyEmpty = RefreshCT600AfterPageSave(c);
        const double legacy = legacyEmpty ? 0.0 : FloorAtZero(A.IntraGroupIncome);
        A.TotalIncome = FloorAtZero(A.NetTradingProfits + A.LoanRelationshipProfits + A.AnnualPayments +
                                    A.NonExemptDividends + A.IncomeTaxDeducted + A.PropertyIncome + intangibles +
                                    A.TonnageTaxProfits + A.OtherIncome) +
                        legacy;
        const double P = GetProfitsBeforeOtherDeductions(R, c);
        if (deficits.bf_utilised_overridden == 0) {
            B.NonTradeDeficitsBroughtForward = kqdoubcmp(deficits.bf_total, P) < 0 ? deficits.bf_total : P;
        } else {
            const int type = LossesLegislationTypeOf(c);
            B.NonTradeDeficitsBroughtForward =
                type < 1 || type > 2 ? deficits.bf_utilised : deficits.bf_utilised_pre + deficits.bf_utilised_post;
        }
        B.TotalProfitsAndGains = FloorAtZero(A.NetTradingProfits + A.LoanRelationshipProfits + A.AnnualPayments +
                                             A.NonExemptDividends + A.IncomeTaxDeducted + A.PropertyIncome + G +
                                             A.OtherIncomeSubtotal) +
                                 legacy;
        // The losses and deficits brought forward come off the other profits, never the tonnage tax profits.
        B.ProfitsBeforeOtherDeductions =
            FloorAtZero(A.NetTradingProfits + A.LoanRelationshipProfits + A.IncomeTaxDeducted + A.PropertyIncome +
                        A.OtherIncome + G + A.AnnualPayments + intangibles + A.NonExemptDividends -
                        (B.LossesAgainstInvestmentIncome + B.NonTradeDeficitsBroughtForward)) +
            FloorAtZero(A.TonnageTaxProfits) + legacy;
    }
    // 13.
    A.TonnageTaxProfits = TonnageTaxProfits(R);
    A.OtherIncomeSubtotal = FloorAtZero(A.TonnageTaxProfits + A.OtherIncome + intangibles);
}

}  // namespace

void WorkOutIncomeWithDeficitsTaken(int code, double taken) {
    CT600Struct* r = GetCT600StructForCTAP(code);
    if (r == nullptr) return;
    SetDeficitsBroughtBackTaken(r->schedule_d_case_3, taken);
    ctap_datastruct none{};
    const ctap_datastruct* result = GetCTAPDataForCTAP(code);
    const CT600IncomeBlockB& b = r->income.b;
    WorkOutIncomeTotals(r, code, result != nullptr ? result : &none,
                        b.GainsFromCapitalAssets != 0 ? b.CapitalAssetsNetGains : b.NetChargeableGains);
}

double GetNonTradingIncomeAndGains(CT600Struct* R, int c) {
    if (R == nullptr) return 0.0;
    const CT600IncomeBlockA& A = R->income.a;
    const CT600IncomeBlockB& B = R->income.b;
    double G = 0.0;
    if (HasCapitalAssetsGains(c)) {
        G = B.NetChargeableGains;
    } else if (const CCapAssCTAPData* assets = CapitalAssetsOf(c); assets != nullptr) {
        G = assets->GetNetChargeableGains();
    }
    double S = G + A.AnnualPayments + A.NonExemptDividends + A.IncomeTaxDeducted;
    double property = A.PropertyIncome;
    if (R->schedule_a_losses.record.utilisation_kept == 0) property -= R->schedule_a_losses.record.brought_forward;
    S += FloorAtZero(property) + A.OtherIncome + GetIntangiblesGains(R) -
         R->deductions_and_reliefs.IntangiblesUtilisedAgainstGains - B.LossesAgainstInvestmentIncome;
    if (!RefreshCT600AfterPageSave(c)) S += FloorAtZero(A.IntraGroupIncome);
    return S;
}

double GetProfitsBeforeOtherDeductions(CT600Struct* R, int c) {
    if (R == nullptr) return 0.0;
    return FloorAtZero(GetNonTradingIncomeAndGains(R, c) + R->income.a.LoanRelationshipProfits);
}

double GetMultipleTradeLossesBroughtForwardUsed(const ctap_datastruct* D) {
    if (D == nullptr) return 0.0;
    const PMCO_INT_REF& client = g_CTaxCurrency.client_ref;
    const std::uint32_t periodId = g_CTaxCurrency.period_id;
    const long start = D->ctap_start.GetDay(), end = D->ctap_end.GetDay();
    const auto ctapNo = static_cast<int>(D->ctap_no);
    const TradeFigureKey key{TradeFigure::LossesBroughtForwardUsed, client.kind, client.client_no, periodId, ctapNo,
                             start, end};
    return KeptTradeFigure(key, [&]() -> std::optional<double> {
        double total = 0.0;
        for (const CMultipleTrade& trade : CMultipleTrade::ReadTrades(client, start, end)) {
            if (trade.GetMultipleTradeId() == 0) continue;
            const CCorpTradingLosses losses(client, periodId, ctapNo, trade.GetMultipleTradeId());
            const double profit = losses.GetTradingProfitLoss();
            if (kqdoubcmp(profit, 0.0) <= 0) continue;
            const double x = losses.GetLessUtilisedAgainstOtherMultipleTradesIncome();
            const double b = losses.GetBroughtForward() + (kqdoubcmp(x, 0.0) < 0 ? -x : 0.0);
            // The trading-losses object keeps no overriding amount utilised against trading income: the
            // brought-forward losses are used up to the trade's profit.
            if (kqdoubcmp(b, 0.0) <= 0) continue;
            total += kqdoubcmp(b, profit) <= 0 ? b : profit;
        }
        return total;
    });
}

double GetOverseasIncome(int code) {
    ReadScheduleDVAll(code, false);
    return SumScheduleDVIncome(code);
}

double GetOtherIncome(int ctapNo) { return GetScheduleDVIIncome(ctapNo); }
