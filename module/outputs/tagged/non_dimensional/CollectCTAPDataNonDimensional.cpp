// Collecting a CTAP's record: the CTAP, its return record, contexts and tuples, and its calculators, each built and
// calculated once in the order in which later ones read earlier ones and share the report flags.
#include "computation/ResearchAndDevelopmentCalculations.h"
#include "computation/UpdateCT600Values.h"
#include "records/client/CTAPAccessors.h"
#include "recordstore/kqerror.h"
#include "outputs/tagged/CTAPCalculators.h"
#include "outputs/tagged/ReportContextSupport.h"
#include "outputs/tagged/dimensional/GroupReliefData.h"
#include "outputs/tagged/non_dimensional/CorpTaxReportContextNonDimensional.h"
#include "taxdata/TaxBusinessObjectBroker.h"

namespace {

constexpr const char* kSource = "CollectCTAPDataNonDimensional.cpp";

}  // namespace

bool CCorpTaxReportContextNonDimensional::CollectCTAPData(CTAPNo ctapNo) {
    CCTAP* ctap = tagged::ReportableCTAP(ClientRecord, ctapNo, OptionsModel.getSuppressNonTradingCTAPReports());
    if (ctap == nullptr) return false;
    const auto code = static_cast<std::int32_t>(CCTAPEnumerationSupport::CTAPEnumToDvar1350Value(ctapNo));
    CT600Struct* returnRecord = GetCT600StructForCTAP(code);
    if (returnRecord == nullptr) {
        // The calculators read the return record throughout: a CTAP without one is not reported.
        _exgen_error(0, ("The tagged computation leaves out CTAP " + std::to_string(static_cast<int>(ctapNo)) +
                         ": it has no return record")
                            .c_str(),
                     0, kSource, __LINE__);
        return false;
    }

    tagged::MakeCTAPCurrent(*ctap, code);

    CTAPReportDataNonDimensional& data = CTAPData[static_cast<std::int32_t>(ctapNo)];
    ReleaseCTAPReportDataNonDimensional(data);
    data.ctap = ctap;
    data.returnRecord = returnRecord;
    ReportFlags.Clear();
    CreateTradeContexts(data, ctapNo);

    std::vector<Trade> trades = Trade::ReadTrades(ClientRecord.client_ref);
    const counted_ptr<CAboveTheLine> aboveTheLine = busobjects::GetAboveTheLine(
        ClientRecord.client_ref, ClientRecord.period_id, static_cast<int>(ctapNo), 0);
    // A CTAP whose expenditure credit is set against its tax shows the tax and the credit as the computation now
    // stands.
    if (ClaimsExpenditureCredit(*aboveTheLine)) RefreshCT600TaxReconciliation(code);
    tagged::BuildCTAPCalculators(data, {.Client = &ClientRecord,
                                        .AccountsExpenses = &AccountsExpenses,
                                        .Trades = &trades,
                                        .TradeAllocations = &TradeAllocations,
                                        .Flags = &ReportFlags,
                                        .Options = &OptionsModel});
    // The credit's boxes set it against the CTAP's corporation tax chargeable, as the deductions page works it out.
    ApplyCorporationTaxLiability(*aboveTheLine, data.returnRecord);
    data.aboveTheLine = new counted_ptr<CAboveTheLine>(aboveTheLine);

    data.groupRelief = new GroupReliefMap();
    for (std::uint32_t kind = 1; kind <= 4; ++kind) {
        auto* record = new GroupReliefData(&ClientRecord, ctap);
        (*data.groupRelief)[kind] = record;
        record->Load(kind);
    }
    return true;
}
