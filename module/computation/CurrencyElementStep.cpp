// Step 17 of a CTAP's computation, the non-corporate-distribution figures into the currency element of the
// return record; and, last for every CTAP, the write-back of the group relief and of the CTAP's profit and losses
// before group relief into the business objects.

#include "bustax/ctaxlog.h"
#include "bustax/writeaccess.h"
#include "busobjects/GroupReliefValues.h"
#include "records/client/Brokers.h"
#include "records/client/CTAPAccessors.h"
#include "records/client/ClientRecord.h"
#include "computation/CTAPComputation.h"
#include "computation/ReliefCalculations.h"
#include "recordstore/kqhelpers.h"

void DoMapToCurrencyElement(ctap_datastruct* result) {
    CTaxLog log("DoMapToCurrencyElement", g_CTaxCurrency);
    // The record's CTAP; without a record, the CTAP the readers work on.
    const std::int32_t code = result != nullptr ? GetCTAPCodeOfCTAPData(result) : g_ComputeCTAPCode;
    CT600Struct* r = GetCT600StructForCTAP(code);
    if (r == nullptr) return;
    const int n = static_cast<int>(CCTAPEnumerationSupport::Dvar1350ValueToCTAPEnum(code));
    // The distributions are charged on the profits and slices this computation has just worked out: the account
    // period is built afresh from them (a period kept from before would charge the profits of an earlier
    // computation, or none when it was built before the return's pages were read).
    CNCDAccountPeriod* period = CNCDBroker::Instance().Reset(&g_CTaxCurrency);
    if (period == nullptr) return;
    if (const CNCDCTAPData* data = period->GetCTAPData(n)) data->MapToCurrencyElement(&r->non_corporate_distributions);
    // What the CTAP's profits could not cover is kept for the CTAP, for the next period's bring forward. Without
    // write access the computation works in memory only.
    if (write_access() && !period->SaveCarriedForward(n)) NoteComputationWriteFailed();
}

namespace {
int g_groupReliefHeldBack = 0;
}  // namespace

GroupReliefValuesHeldBack::GroupReliefValuesHeldBack(bool hold) : hold_(hold) {
    if (hold_) ++g_groupReliefHeldBack;
}

GroupReliefValuesHeldBack::~GroupReliefValuesHeldBack() {
    if (hold_) --g_groupReliefHeldBack;
}

void UpdateProfitAndLossWithoutGroupRelief(CT600Struct* r, G_CURRENCY* client, int ctapNo, ctap_datastruct* result) {
    CTaxLog log("UpdateProfitAndLossWithoutGroupRelief", g_CTaxCurrency);
    (void)result;
    if (r == nullptr || client == nullptr) return;
    const ReliefCalculations relief;
    relief.SaveGroupReliefToMainReturn(
        static_cast<int>(CCTAPEnumerationSupport::CTAPEnumToDvar1350Value(static_cast<CTAPNo>(ctapNo))));

    // Held back while the return is still being read: the computation of the whole return stores them.
    if (g_groupReliefHeldBack > 0) return;

    // Group relief is not set against the tonnage tax profits.
    const double beforeCharges =
        r->deductions_and_reliefs.ProfitsBeforeChargesAndGroupRelief - ReliefCalculations::TonnageTaxProfitsIncluded(*r);
    const double profit = kqdoubcmp(beforeCharges, 0.0) >= 0 ? beforeCharges : 0.0;
    const CT600Losses& l = r->losses;
    const double loss = relief.GetLossesWithoutGroupRelief(
        l.TradingLossesCaseIMaxAvail, l.NonTradeDeficitsOnLoanRelationshipsMaxAvail, l.ScheduleALossesMaxAvail,
        l.NonTradingLossesOnIntangiableFixedAssetsMaxAvail, l.ExcessNonTradeCapitalAllowancesMaxAvail,
        l.ExcessChargesMaxAvail, l.ExcessManagementExpensesMaxAvail);

    CGroupReliefValues v = GetGroupReliefValues(client->client_ref, client->period_id, ctapNo);
    const bool same = kqdoubcmp(profit, v.GetProfitWithoutGroupRelief()) == 0 &&
                      kqdoubcmp(loss, v.GetLossWithoutGroupRelief()) == 0 &&
                      kqdoubcmp(l.TradingLossesCaseIMaxAvail, v.GetTradingLossMaxGR()) == 0 &&
                      kqdoubcmp(l.NonTradingLossesOnIntangiableFixedAssetsMaxAvail,
                                v.GetNonTradingLossOnFixedAssetsGR()) == 0 &&
                      kqdoubcmp(l.NonTradeDeficitsOnLoanRelationshipsMaxAvail, v.GetNonTradingDeficitOnLoanGR()) == 0 &&
                      kqdoubcmp(l.ExcessChargesMaxAvail, v.GetExcessChargesOverProfitsGR()) == 0 &&
                      kqdoubcmp(l.ScheduleALossesMaxAvail, v.GetExcessOfPropertyLossOverProfitGR()) == 0 &&
                      kqdoubcmp(l.ExcessManagementExpensesMaxAvail, v.GetExcessOfManagementExpOverProfitGR()) == 0 &&
                      kqdoubcmp(l.ExcessNonTradeCapitalAllowancesMaxAvail,
                                v.GetExcessNonTradeCapitalAllowancesGR()) == 0;
    if (same && v.GetGroupReliefValuesCalculated() == 1) return;

    v.SetProfitWithoutGroupRelief(profit);
    v.SetLossWithoutGroupRelief(loss);
    v.SetTradingLossMaxGR(l.TradingLossesCaseIMaxAvail);
    v.SetNonTradingLossOnFixedAssetsGR(l.NonTradingLossesOnIntangiableFixedAssetsMaxAvail);
    v.SetNonTradingDeficitOnLoanGR(l.NonTradeDeficitsOnLoanRelationshipsMaxAvail);
    v.SetExcessChargesOverProfitsGR(l.ExcessChargesMaxAvail);
    v.SetExcessOfPropertyLossOverProfitGR(l.ScheduleALossesMaxAvail);
    v.SetExcessOfManagementExpOverProfitGR(l.ExcessManagementExpensesMaxAvail);
    v.SetExcessNonTradeCapitalAllowancesGR(l.ExcessNonTradeCapitalAllowancesMaxAvail);
    v.SetGroupReliefValuesCalculated(1);
    // Without write access the computation works in memory only: nothing the user asked to keep is lost, so the
    // store is skipped without a word rather than reported on every CTAP of every computation.
    if (!write_access()) return;
    if (!v.EnsurePersisted()) NoteComputationWriteFailed();
}
