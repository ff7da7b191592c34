// The building allowances note of a CTAP: registered, titled and placed here; printed and tagged by the
// buildings-allowance module when the framework renders the embedded fragment.

#include <cstring>

#include "bustaxperiod/AccountPeriod.h"
#include "computation/ComputationSteps.h"
#include "computation/calculators/CorpTaxCalcTradeProfitLoss.h"
#include "outputs/computation_report/printed/BasicComputationRun.h"
#include "outputs/tagged/dimensional/CTAPReportData.h"
#include "outputs/tagged/dimensional/CorpTaxReportContext.h"
#include "outputs/tagged/dimensional/sections/CorpTaxSections.h"

namespace {
// Ties the two halves of the note together: BuildContent creates the fragment under this name and
// PrintEmbededFragment ignores any other.
constexpr const char* kFragmentName = "BuildAllow";
}  // namespace

// Clearing the bytes leaves the text pointers null until BuildContent sets them. It also means the
// parameter structure has to stay plain data, without members that have constructors.
CCorpTaxSectionBuildingAllowances::CCorpTaxSectionBuildingAllowances(const CCTAPEnumerationSupport& ctap)
    : CCorpTaxSectionCTAP(ctap, kFlagWord) {
    std::memset(&parameters_, 0, sizeof parameters_);
}

void CCorpTaxSectionBuildingAllowances::BuildContent(CXBRLReportContext* context) {
    CCorpTaxReportContext* report = CCorpTaxReportContext::GetReportContext(context);
    const CTAPReportData* data = report->GetCTAPData(GetCTAPNo());
    const ctap_datastruct* result = data->ctap != nullptr ? data->ctap->GetCTAXResult() : nullptr;
    if (report->OptionsModel.getSuppressTradeComputation()) return;
    if (result == nullptr || HasBuildingAllowanceFigures(result)) return;
    if (data->tradeProfitLoss == nullptr || !data->tradeProfitLoss->HasBuildingAllowances()) return;

    // Registered only after the tests above, so a note that is left out takes no number.
    const std::string note = report->RegisterNote(NoteKey("BuildingAllowances"));
    heading_ = note + " BUILDING ALLOWANCES";
    SetSectionTitle("Note " + note + " - Building Allowances");
    CreateEmbededFragment(kFragmentName);
    const CXBRLContext* period = CompanyPeriodContext(report);
    context_id_ = period != nullptr ? period->GetContextRefId() : std::string();

    // The whole structure is assigned here, so the two pointers have to be set afterwards or they
    // would be overwritten. They point into the member strings heading_ and context_id_, which
    // must not change between this point and the printing of the fragment.
    parameters_ = MakeBuildingsAllowanceParameters(report->ClientRecordCopy, &session_);
    parameters_.context_id = context_id_.c_str();
    parameters_.heading = heading_.c_str();
}

// Depends on BuildContent having run first, because it hands over the parameters prepared there.
void CCorpTaxSectionBuildingAllowances::PrintEmbededFragment(const std::string& name, CXBRLReportContext* context) {
    if (name != kFragmentName) return;
    CCorpTaxReportContext* report = CCorpTaxReportContext::GetReportContext(context);
    const int ctapNumber = static_cast<int>(CCTAPEnumerationSupport::CTAPEnumToNumericValue(GetCTAPNo(), false));
    const CTAPReportData* data = report->GetCTAPData(GetCTAPNo());
    const ctap_datastruct* result = data->ctap != nullptr ? data->ctap->GetCTAXResult() : nullptr;
    // Only a result whose flag is 'Y' passes 0; any other flag, or no result at all, passes 1.
    const int includeAgricultural = result != nullptr && result->building_allowances_flag == 'Y' ? 0 : 1;
    static_cast<void>(btba010_report_core(&parameters_, ctapNumber, includeAgricultural));  // lines printed
}
