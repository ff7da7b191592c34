#include "bustax/ctaxlog.h"
#include "bustaxaccounts/PostingsHelper.h"
#include "bustaxperiod/AccountPeriod.h"
#include "records/client/AccountPeriodSetup.h"
#include "records/client/CTAPAccessors.h"
#include "records/client/ClientRecord.h"
#include "computation/CTAPComputation.h"
#include "computation/ComputationCurrency.h"
#include "computation/FinancialYears.h"
#include "computation/UpdateCT600Values.h"
#include "records/pages/framework/PageRecords.h"
#include "taxdata/CTAPEnumerationSupport.h"

namespace {
int g_computationDepth = 0;
std::uint64_t g_computationRuns = 0;
std::uint64_t g_computationWriteFailures = 0;

struct ComputationScope {
    ComputationScope() { ++g_computationDepth; }
    ~ComputationScope() { --g_computationDepth; }
    ComputationScope(const ComputationScope&) = delete;
    ComputationScope& operator=(const ComputationScope&) = delete;
};

// After a page save, the page framework has the CTAP computed again here: the period and pool records are gathered
// and written after it.
bool RecomputeAfterPageSave(ctap_datastruct* result) {
    batch_corp_tax(&g_CTaxCurrency, result, false);
    // What the CTAP's expenditure credit carries forward follows the tax the page's figures gave it.
    const bool settled =
        result->computed != kCTAPComputed || SettleExpenditureCreditCarriedForward(GetCTAPCodeOfCTAPData(result));
    const bool gathered = GatherCTAPDataIntoPeriodData(&g_PeriodData, &g_CTaxCurrency);
    return WriteAssetCTAPDataForCurrentTrade(&g_CTaxCurrency) && gathered && settled;
}

[[maybe_unused]] const bool kPageSaveRecomputeRegistered = [] {
    SetPageSaveRecompute(&RecomputeAfterPageSave);
    return true;
}();

}  // namespace

bool IsCTAPComputationRunning() { return g_computationDepth > 0; }

std::uint64_t CTAPComputationRunCount() { return g_computationRuns; }

void NoteComputationWriteFailed() { ++g_computationWriteFailures; }

int batch_corp_tax(G_CURRENCY* client, ctap_datastruct* result, bool carryMultipleTradeCharges) {
    // The log names the client computed, which need not be the loaded one.
    CTaxLog log("batch_corp_tax", client != nullptr ? *client : g_CTaxCurrency);
    const ComputationScope scope;
    // The page readers the steps run name the CTAP they read; the CTAP the pages show is theirs again afterwards.
    const CTAPCodesRestorer pagesCTAP;
    if (client == nullptr || result == nullptr) return 0;
    ++g_computationRuns;
    // A CTAP computed on its own changes its result record and what later CTAPs start from: the last run of every
    // CTAP no longer stands for the period.
    NoteComputationInputsChanged();

    CCTAPCollection* ctaps = client->account_period != nullptr ? client->account_period->GetCTAPCollection() : nullptr;
    CCTAP* ctap = ctaps != nullptr ? ctaps->Get(static_cast<CTAPNo>(result->ctap_no)) : nullptr;

    // The CTAP is the one the result record belongs to, whatever CTAP the pages show (g_ComputeCTAPCode), so that
    // a page may compute any CTAP of the period.
    const std::int32_t code = GetCTAPCodeOfCTAPData(result);
    CT600Struct* returnRecord = GetCT600StructForCTAP(code);
    const CTAPNo ctapNo = CCTAPEnumerationSupport::Dvar1350ValueToCTAPEnum(code);
    g_ReportCTAPCode = static_cast<std::int32_t>(CCTAPEnumerationSupport::CTAPEnumToDvar1204Value(ctapNo));

    int ran = 0;
    if (CPostingsHelper::FindPostings(client)) {
        // The financial-year set-up and the steps that take the CTAP need it; without one the CTAP cannot be
        // computed, and the record is not marked computed.
        if (ctap == nullptr) return 0;
        if (SetUpCTAPFinancialYears(ctap)) {
            const std::uint64_t writeFailures = g_computationWriteFailures;
            ApplyExchangeRateToNetProfit(result);
            do_capallow(client, result, &g_PeriodData);
            do_sdc1(client, result);
            if (LeasedCarsUnreadInTradingIncome()) {
                // The trading income would lack the leased cars' add-back: no figure of the CTAP stands.
                result->computed = kCTAPRefused;
                return 0;
            }
            // The charges on income are set off against the trading income before anything takes the income (before
            // the losses reform, against what the trading losses brought forward leave of it).
            do_charges(client, result, carryMultipleTradeCharges);
            DoLoanRelationshipsTotal(client, result);
            DoPostingType15Total(client, result);
            DoScheduleDCaseVI(client, result);
            DoPostingsByFinancialYear(client, ctap);
            do_sa(client, result);
            DoLossCarriedForward(result);
            DoScheduleDCaseVTotal(code);
            DoProfits(result);
            do_trade_loss(client, result);
            DoPCCT(result);
            do_fii(client, ctap);
            DoACT(client, result);
            DoMapToCurrencyElement(result);
            if (g_computationWriteFailures != writeFailures) {
                // What a step worked out is not all in the files: the CTAP is left to be computed again.
                result->computed = kCTAPNotComputed;
                return 0;
            }
            ran = 1;
            result->computed = kCTAPComputed;
        } else {
            // No figure of this CTAP can be relied on: it is marked so that no one takes it as computed.
            result->computed = kCTAPRefused;
            return 0;
        }
    }
    UpdateProfitAndLossWithoutGroupRelief(returnRecord, client, static_cast<int>(ctapNo), result);
    return ran;
}
