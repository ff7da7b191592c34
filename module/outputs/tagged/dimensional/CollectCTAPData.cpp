// Collecting a CTAP's report data: the CTAP, its return record and its calculators, built in the order in which
// later ones read earlier ones.
#include "computation/ResearchAndDevelopmentCalculations.h"
#include "computation/UpdateCT600Values.h"
#include "records/client/CTAPAccessors.h"
#include "outputs/computation_report/calculators/ControlledForeignCompaniesData.h"
#include "outputs/computation_report/calculators/LossesDeductionAllowanceReportData.h"
#include "outputs/tagged/CTAPCalculators.h"
#include "outputs/tagged/ReportContextSupport.h"
#include "outputs/tagged/dimensional/CorpTaxReportContext.h"
#include "outputs/tagged/dimensional/GroupReliefData.h"
#include "outputs/tagged/dimensional/StructuresAndBuildingsAllowanceData.h"
#include "taxdata/TaxBusinessObjectBroker.h"

bool CCorpTaxReportContext::CollectCTAPData(const CCTAPEnumerationSupport& ctapNo) {
    CCTAP* ctap =
        tagged::ReportableCTAP(ClientRecordCopy, ctapNo.enumVal(), OptionsModel.getSuppressNonTradingCTAPReports());
    if (ctap == nullptr) return false;
    tagged::MakeCTAPCurrent(
        *ctap, static_cast<std::int32_t>(CCTAPEnumerationSupport::CTAPEnumToDvar1350Value(ctapNo.enumVal())));

    CTAPReportData& data = CTAPDataMap[static_cast<std::int32_t>(ctapNo.enumVal())];
    ReleaseCTAPReportData(data);
    data.ctap = ctap;
    data.returnRecord = GetCT600StructForCTAP(g_ComputeCTAPCode);
    WarningFlags.Clear();

    std::vector<Trade> trades = Trade::ReadTrades(ClientRecordCopy.client_ref);
    const counted_ptr<CAboveTheLine> aboveTheLine = busobjects::GetAboveTheLine(
        ClientRecordCopy.client_ref, ClientRecordCopy.period_id, static_cast<int>(ctapNo.enumVal()), 0);
    // A CTAP whose expenditure credit is set against its tax shows the tax and the credit as the computation now
    // stands.
    if (ClaimsExpenditureCredit(*aboveTheLine)) RefreshCT600TaxReconciliation(g_ComputeCTAPCode);
    tagged::BuildCTAPCalculators(data, {.Client = &ClientRecordCopy,
                                        .AccountsExpenses = &AccountsExpenses,
                                        .Trades = &trades,
                                        .TradeAllocations = &TradeAllocations,
                                        .Flags = &WarningFlags,
                                        .Options = &OptionsModel});
    // The credit's boxes set it against the CTAP's corporation tax chargeable, as the deductions page works it out.
    ApplyCorporationTaxLiability(*aboveTheLine, data.returnRecord);
    data.aboveTheLine = new counted_ptr<CAboveTheLine>(aboveTheLine);

    // The allowance and the companies come from the managed wrappers. A wrapper that fails is reported by the
    // collector and leaves its record as constructed: the CTAP is still reported, without those figures.
    data.lossesDeductionAllowance = new LossesDeductionAllowanceReportData(&ClientRecordCopy, ctap, data.returnRecord);
    if (!data.lossesDeductionAllowance->CollectLossesDeductionAllowanceData()) {
        // reported; nothing half read is kept
    }
    data.controlledForeignCompanies = new ControlledForeignCompaniesData(&ClientRecordCopy, ctap, data.returnRecord);
    if (!data.controlledForeignCompanies->CollectCFCTotals()) {
        // reported; nothing half read is kept
    }

    data.structuresAndBuildings = new StructuresAndBuildingsAllowanceData(&ClientRecordCopy, ctap, data.returnRecord);
    if (!data.structuresAndBuildings->Fill()) {
        // reported; the record is left empty, so the CTAP has no structures and buildings note
    }

    data.groupRelief = new std::map<int, GroupReliefData*>();
    for (std::uint32_t kind = kGroupReliefClaim; kind <= kGroupReliefEUFTSurrender; ++kind) {
        auto* record = new GroupReliefData(&ClientRecordCopy, ctap);
        (*data.groupRelief)[static_cast<int>(kind)] = record;
        record->Load(kind);
    }
    return true;
}
