#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bustax/bustaxerror.h"
#include "bustax/ctaxlog.h"
#include "bustaxperiod/AccountPeriod.h"
#include "bustaxaccounts/AccountTotals.h"
#include "busobjects/CorpTradingLosses.h"
#include "records/client/Brokers.h"
#include "records/client/CTAPAccessors.h"
#include "records/client/ClientRecord.h"
#include "records/client/ClientSetup.h"
#include "computation/CTAPComputation.h"
#include "computation/ComputationCurrency.h"
#include "computation/ResearchAndDevelopmentRead.h"
#include "computation/UpdateCT600Values.h"
#include "records/pages/losses/LossesPageReaders.h"
#include "records/pages/return/ReturnPageReaders.h"
#include "records/pages/schedules/GroupReliefSurrendered.h"
#include "records/pages/schedules/ScheduleC1DataAccess.h"
#include "records/pages/schedules/InvestmentReliefDataAccess.h"
#include "records/pages/schedules/ShareReliefListsDataAccess.h"
#include "records/pages/losses/CrossBorderRoyalties.h"
#include "records/pages/schedules/ScheduleDV.h"
#include "records/pages/schedules/SchedulePageReaders.h"
#include "records/pages/schedules/TonnageTaxDataAccess.h"
#include "recordstore/kqhelpers.h"
#include "records/schedules/DirectorsAndLeasedCars.h"
#include "records/schedules/directors/Directors.h"
#include "taxdata/CTAPEnumerationSupport.h"
#include "taxdata/TaxBusinessObjectBroker.h"
#include "winctl/window.h"

namespace {

constexpr const char* kSource = "ClientSetup";

ClientSetup::ReaderTrace& Trace() {
    static ClientSetup::ReaderTrace trace;
    return trace;
}

void Traced(const char* reader, std::int32_t code) {
    if (Trace()) Trace()(reader, code);
}

std::vector<std::pair<void*, std::size_t>>& WorkingBuffers() {
    static std::vector<std::pair<void*, std::size_t>> buffers;
    return buffers;
}

std::string g_progressText;

}  // namespace

void RegisterCT600WorkingBuffer(void* buffer, std::size_t size) {
    if (buffer == nullptr || size == 0) return;
    for (const auto& b : WorkingBuffers())
        if (b.first == buffer) return;
    WorkingBuffers().emplace_back(buffer, size);
}

void CT600ProgressOpen(const char* title, int steps) {
    g_progressText = title != nullptr ? title : "";
    CTaxLog::Write("%s (%d steps)\n", g_progressText.c_str(), steps);
}

void CT600ProgressStep(const std::string& text) {
    g_progressText = text;
    CTaxLog::Write("%s\n", text.c_str());
}

void CT600ProgressClose() { CTaxLog::Write("progress closed\n"); }

const std::string& CT600ProgressLastText() { return g_progressText; }

void ClientSetup::SetReaderTrace(ReaderTrace trace) { Trace() = std::move(trace); }

void ClientSetup::ClearAllCT600Structures() {
    for (const auto& [buffer, size] : WorkingBuffers()) std::memset(buffer, 0, size);
}

void ClientSetup::FreeDirList(CT600Struct* record) {
    if (record == nullptr) return;
    const bool version2 = record_ != nullptr && record_->version2 != 0;
    FreeDirectorsList(record->directors_remuneration.directors, version2);
    record->directors_remuneration.directors = nullptr;
}

void ClientSetup::FreeCTAPData(G_CURRENCY* record) {
    if (record == nullptr) return;
    NoteComputationInputsChanged();
    CT600Struct* r = record->ct600;
    while (r != nullptr) {
        CT600Struct* next = r->next;
        // List rows hang from the record: release them with it.
        FreeGroupReliefSurrenderedRows(&r->group_relief_surrendered);
        FreeScheduleDVRows(&r->schedule_d_case_5);
        FreeScheduleC1Rows(&r->schedule_c_part_1);
        FreeInvestmentReliefList(&r->investment_relief);
        FreeTonnageTaxShipList(&r->tonnage_tax.profits);
        FreeReliefForLossesList(&r->relief_for_losses_on_shares);
        FreeDeferralReliefList(&r->deferral_relief);
        FreeCrossBorderRoyalties(r->cross_border_royalties);
        FreeDirList(r);
        FreeReconcileAdjustments(r->directors_remuneration.adjustments);
        r->directors_remuneration.adjustments = nullptr;
        _kqbc_free_struct(nullptr, r, kSource, __LINE__);
        r = next;
    }
    record->ct600 = nullptr;
}

bool ClientSetup::AllocateCTAPData(G_CURRENCY* record, int count) {
    if (record == nullptr) return false;
    if (count > CCTAPEnumerationSupport::MAX_NUMBER_OF_CTAPS) count = CCTAPEnumerationSupport::MAX_NUMBER_OF_CTAPS;
    CT600Struct** link = &record->ct600;
    for (int i = 0; i < count; ++i) {
        auto* r = static_cast<CT600Struct*>(_kqbc_init_struct(nullptr, sizeof(CT600Struct), 0, kSource, __LINE__));
        if (r == nullptr) {
            // Readers expect a record for every CTAP: keep no partial chain.
            _BusTaxError(9001, 283, 0, kSource, __LINE__);
            FreeCTAPData(record);
            return false;
        }
        *link = r;
        link = &r->next;
    }
    return true;
}

std::string ClientSetup::BuildCTAPPreamble(long /*start*/, long /*end*/) {
    return "Corporation Tax Period " + kq::DateText(GetCTAPStartDate(g_CurrentCTAPCode)) + " to " +
           kq::DateText(GetCTAPEndDate(g_CurrentCTAPCode)) + " - ";
}

bool ClientSetup::SetUpCT600Structure(bool reset) {
    CTaxLog log("SetUpCT600Structure");
    G_CURRENCY* record = record_;
    if (record == nullptr) return false;
    const int n = record->account_period != nullptr
                      ? record->account_period->GetCTAPCollection()->GetNumberOfCTAPs()
                      : 0;
    wp_proceasynowait();
    CT600ProgressOpen("CTAP Information", 22 * n);
    CT600ProgressStep("Initialising");

    if (reset) {
        ClearAllCT600Structures();
        GetLeasedCarList()->loaded = 0;
        FreeCTAPData(record);
        g_SavedCTAPCode = g_CurrentCTAPCode;
    }
    bool allocated = true;
    if (reset || EnsureComputationCurrentFromPage()) {
        if (reset) allocated = AllocateCTAPData(record, n);
        if (allocated) {
            CNCDBroker::Instance().Reset(record);
            // The trades' losses records the computations below work out step by step are written once, as the
            // last of them leaves each.
            CCorpTradingLossesHold tradesLosses;
            const bool wholeRunFollows = reset && record->account_period != nullptr;
            {
                // What the pages' computations would store of the group relief is stored by the whole run below.
                const GroupReliefValuesHeldBack heldBack(wholeRunFollows);
                for (CCTAPEnumerationSupport it; it.IsValid() && it.enumVal() <= n; ++it) {
                    const auto code =
                        static_cast<std::int32_t>(CCTAPEnumerationSupport::CTAPEnumToDvar1350Value(it.enumVal()));
                    g_CurrentCTAPCode = code;
                    g_ComputeCTAPCode = code;
                    const std::string preamble = BuildCTAPPreamble(GetCTAPStartDate(code), GetCTAPEndDate(code));
                    CT600ReadAll(code, preamble);
                }
            }
            // The computation that ran before the return records were read, and the recomputations of single
            // CTAPs while their pages were read, saw a return only partly read: a later CTAP can have started
            // from a CTAP's balances that its own later pages changed. Every CTAP is worked out again on the
            // whole return, in order, so the figures do not depend on the order the pages were read in. A CTAP
            // that cannot be computed is marked so in its result record, where the callers look.
            if (wholeRunFollows && !RunComputationForAllCTAPs(record))
                CTaxLog::Write("SetUpCT600Structure: a CTAP of the period could not be computed\n");
            if (!StoreHeldTradesLosses(tradesLosses, record))
                CTaxLog::Write("SetUpCT600Structure: the trades' losses records could not be stored\n");
        }
    }
    g_CurrentCTAPCode = g_SavedCTAPCode;
    CT600ProgressClose();
    return allocated;
}

void ClientSetup::CT600ReadAll(std::int32_t code, const std::string& preamble) {
    CT600Struct* record = GetCT600StructForCTAP(code);
    if (record == nullptr) return;  // no return record for this CTAP: nothing to read into
    NoteComputationInputsChanged();
    auto step = [&](const char* label) { CT600ProgressStep(preamble + label); };

    // The CTAP's dates, which the period predicates read, until the company information gives them.
    record->company_information.ctap_start.SetDay(static_cast<std::int32_t>(GetCTAPStartDate(code)));
    record->company_information.ctap_end.SetDay(static_cast<std::int32_t>(GetCTAPEndDate(code)));

    CompanyInformationDataAccess companyInformation;
    Traced("CT600Read_CompanyInformation", code);
    companyInformation.CT600Read_CompanyInformation(code, false);
    Traced("CT600Check_CompanyType", code);
    companyInformation.CT600Check_CompanyType(code);
    Traced("ReadSummary", code);
    ReadSummary(code);
    Traced("ReadDeclaration", code);
    ReadDeclaration(code);
    Traced("CT600Read_ExchangeRate", code);
    CT600Read_ExchangeRate(code);
    Traced("ReadTurnover", code);
    ReadTurnover(code);
    step("Income");
    Traced("ReadIncome", code);
    ReadIncome(code);
    step("Relief");
    Traced("ReadDeductionsAndReliefs", code);
    ReadDeductionsAndReliefs(code);
    step("Tax Calculation");
    Traced("ReadTaxCalculation", code);
    ReadTaxCalculation(code);
    step("Chargeable");
    Traced("CalculateTaxChargeable", code);
    CalculateTaxChargeable(code);
    step("Deductions");
    Traced("ReadDeductions", code);
    ReadDeductions(code);
    step("Reconciliation");
    Traced("CT600Read_Reconciliation", code);
    CT600Read_Reconciliation(code);
    step("Indicators");
    Traced("ReadIndicators", code);
    ReadIndicators(code);
    step("Charges Allowances");
    Traced("CT600Read_ChargesAllowances", code);
    CT600Read_ChargesAllowances(code);
    step("Losses");
    Traced("ReadLosses", code);
    ReadLosses(code);
    step("Repayment");
    Traced("ReadRepayments", code);
    ReadRepayments(code);
    step("Repayment Claims");
    Traced("ReadRepaymentClaims", code);
    ReadRepaymentClaims(code);
    step("Repayments To Person");
    Traced("ReadPaymentToPerson", code);
    ReadPaymentToPerson(code);
    step("Remuneration Details");
    Traced("ReadDirectorsRemunerationDetails", code);
    ReadDirectorsRemunerationDetails(code);
    step("Directors' Remuneration");
    Traced("ReadDirectorsRemuneration", code);
    ReadDirectorsRemuneration(code);
    step("Directors Reconcile");
    Traced("ReadDirectorsReconciliation", code);
    ReadDirectorsReconciliation(code);
    step("Schedule DIII");
    Traced("ReadScheduleDIII", code);
    ReadScheduleDIII(code);
    step("CT600G");
    Traced("ReadReliefForLosses", code);
    ReadReliefForLosses(code);
    step("CT600G Northern Ireland");
    Traced("ReadNorthernIreland", code);
    ReadNorthernIreland(code, false);
    step("CT600H");
    Traced("ReadCrossBorderRoyalties", code);
    ReadCrossBorderRoyalties(code, false);
    step("CT600I");
    Traced("ReadRingFenceTrades", code);
    ReadRingFenceTrades(code, false);
    step("CT600L");
    Traced("CT600ReadResearchAndDevelopment", code);
    CT600ReadResearchAndDevelopment(code, false);
    step("CT600 Non Trading Intangible Fixed Assets");
    Traced("ReadNonTradingIntangibleFixedAssets", code);
    ReadNonTradingIntangibleFixedAssets(code);
    step("CT600 Non Corporate Distributions");
    Traced("CT600Read_NCD", code);
    CT600Read_NCD(code);
}

void ClientSetup::CT600Read_ExchangeRate(std::int32_t code) {
    CT600Struct* record = GetCT600StructForCTAP(code);
    if (record == nullptr || record_ == nullptr) return;
    // The business objects keep the CTAP's rate (units of the posting currency per pound); none kept is sterling.
    const CTAPNo ctapNo = CCTAPEnumerationSupport::Dvar1350ValueToCTAPEnum(code);
    UpdateCT600Values().UpdateCT600ExchangeRateFromBusinessObject(
        code, std::make_shared<CExchangeRate>(CTaxBusinessObjectBroker::GetExchangeRate(
                  record_->client_ref, record_->period_id, static_cast<std::uint32_t>(ctapNo))));
    // Postings in another currency are converted at the rate just read: load them again.
    if (CAccountTotalHelper::GetPostingCurrency() != 0) RefreshPostings();
}

void ClientSetup::CT600Read_Reconciliation(std::int32_t code) {
    CT600Struct* record = GetCT600StructForCTAP(code);
    if (record == nullptr || record_ == nullptr) return;
    const CTAPNo ctapNo = CCTAPEnumerationSupport::Dvar1350ValueToCTAPEnum(code);
    const ctap_datastruct* result = GetCTAPDataForCTAP(code);
    const long start = result != nullptr ? result->ctap_start.GetDay() : 0;
    const long end = result != nullptr ? result->ctap_end.GetDay() : 0;
    const UpdateCT600Values update;
    update.UpdateCT600ReconciliationFromBusinessObject(
        code, busobjects::GetReconciliation(record_->client_ref, record_->period_id, int(ctapNo), start, end, 0));
    update.UpdateCT600Reconciliation(code);
}

void ClientSetup::CT600Read_ChargesAllowances(std::int32_t code) {
    CT600Struct* record = GetCT600StructForCTAP(code);
    if (record == nullptr || record_ == nullptr) return;
    const CTAPNo ctapNo = CCTAPEnumerationSupport::Dvar1350ValueToCTAPEnum(code);
    const UpdateCT600Values update;
    update.UpdateCT600CapAllowancesFromBusinessObject(
        code, busobjects::GetCapitalAllowances(record_->client_ref, record_->period_id, int(ctapNo)));
    update.UpdateCT600CapitalAllowances(code);
}

void ClientSetup::CT600Read_NCD(std::int32_t code) {
    CT600Struct* record = GetCT600StructForCTAP(code);
    if (record == nullptr || record_ == nullptr) return;
    CNCDAccountPeriod* period = CNCDBroker::Instance().GetAccountPeriod(record_);
    if (period == nullptr) return;
    const CTAPNo ctapNo = CCTAPEnumerationSupport::Dvar1350ValueToCTAPEnum(code);
    if (const CNCDCTAPData* data = period->GetCTAPData(static_cast<int>(ctapNo)))
        data->MapToCurrencyElement(&record->non_corporate_distributions);
}
