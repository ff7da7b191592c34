// The building allowances note of a CTAP in the non-dimensional tagged computation, printed by the buildings
// allowance module into an embedded fragment, and the note of annual profits and gains not falling under any other
// heading (the non-trading balancing charges).

#include <cstring>

#include "bustaxperiod/AccountPeriod.h"
#include "computation/ComputationSteps.h"
#include "computation/calculators/CorpTaxCalcTradeProfitLoss.h"
#include "outputs/computation_report/calculators/AnnualProfitsGainsData.h"
#include "outputs/computation_report/printed/BasicComputationRun.h"
#include "outputs/tagged/non_dimensional/CTAPReportDataNonDimensional.h"
#include "outputs/tagged/non_dimensional/CorpTaxReportContextNonDimensional.h"
#include "outputs/tagged/non_dimensional/sections/CorpTaxSectionsNonDimensional.h"
#include "outputs/tagged/non_dimensional/sections/NoteRowsNonDimensional.h"

using namespace notesnd;

namespace {
// Ties the two halves of the building allowances section together: BuildContent creates the
// fragment under this name and PrintEmbededFragment answers to it, so both must use the same
// constant.
constexpr const char* kBuildAllowFragment = "BuildAllow";
constexpr const char* kNonTradingBalancingCharges = "NonTradingCapitalAllowancesBalancingCharges";
constexpr const char* kManagementBalancingCharges = "ManagementExpensesCapitalAllowancesSummaryTotalBalancingCharges";

// Null stands for either no CTAP or a CTAP without a result; callers test once and need not tell
// them apart.
const ctap_datastruct* ResultOf(const CTAPReportDataNonDimensional& data) {
    return data.ctap != nullptr ? data.ctap->GetCTAXResult() : nullptr;
}
}  // namespace

// ---- Building allowances -------------------------------------------------------------------------------------------

CCorpTaxSectionBuildingAllowancesNonDimensional::CCorpTaxSectionBuildingAllowancesNonDimensional(const CTAPNo& ctap)
    : CCorpTaxSectionCTAPNonDimensional(ctap, kFlagWord) {
    // Clears the raw parameter block so that it holds no stray pointers before BuildContent fills
    // it. This is valid only while the struct stays trivial: a member with a constructor, such as
    // a std::string, would be corrupted.
    std::memset(&parameters_, 0, sizeof parameters_);
}

// Only prepares the note: it registers it, reserves the fragment and fills parameters_. The lines
// themselves come from the module in PrintEmbededFragment, which needs this method to have run
// first.
void CCorpTaxSectionBuildingAllowancesNonDimensional::BuildContent(CXBRLReportContext* context) {
    CCorpTaxReportContextNonDimensional* report = ReportContextOf(context);
    const CTAPReportDataNonDimensional& data = CTAPDataOf(report);
    const ctap_datastruct* result = ResultOf(data);
    // Each test returns before the note is registered, so a suppressed computation or a CTAP
    // without building allowances leaves neither a note nor a fragment.
    if (report->OptionsModel.getSuppressTradeComputation()) return;
    // Figures held in the result record itself are shown by the trade computation.
    if (result == nullptr || HasBuildingAllowanceFigures(result)) return;
    if (data.tradeProfitLoss == nullptr || !data.tradeProfitLoss->HasBuildingAllowances()) return;

    // StartNote is not used, because it would add a sub-heading; here the heading goes to the
    // module through parameters_, and only the title is set on the section.
    const std::string note = report->RegisterNote(NoteKey(SectionKey::BuildingAllowances));
    heading_ = note + " BUILDING ALLOWANCES";
    SetSectionTitle("Note " + note + " - Building Allowances");
    CreateEmbededFragment(kBuildAllowFragment);
    context_id_ = data.YearContext != nullptr ? data.YearContext->GetContextRefId() : std::string();
    // This assigns the whole struct, so the context id and heading must be set after it or they
    // would be overwritten.
    parameters_ = MakeBuildingsAllowanceParameters(report->ClientRecord, &session_);
    // These are borrowed pointers into the section's own strings. Neither context_id_ nor heading_
    // may be changed, and the section must stay alive, until the fragment has been printed;
    // pointers to local strings would dangle by then.
    parameters_.context_id = context_id_.c_str();
    parameters_.heading = heading_.c_str();
}

// True unless the result record carries the flag 'Y'. A missing result counts as true, though
// BuildContent returns early in that case and creates no fragment.
bool CCorpTaxSectionBuildingAllowancesNonDimensional::ModuleSuppliesAgriculturalFigures(CXBRLReportContext* context) {
    const ctap_datastruct* result = ResultOf(CTAPDataOf(ReportContextOf(context)));
    return result == nullptr || result->building_allowances_flag != 'Y';
}

void CCorpTaxSectionBuildingAllowancesNonDimensional::PrintEmbededFragment(const std::string& name,
                                                                           CXBRLReportContext* context) {
    // Fragments of any other name are ignored, so an unexpected call prints nothing.
    if (name != kBuildAllowFragment) return;
    // The module takes the CTAP as a one-byte number, so the enumeration is converted by its
    // support class, not cast directly.
    const auto ctapNumber =
        static_cast<std::uint8_t>(CCTAPEnumerationSupport::CTAPEnumToNumericValue(GetCTAPNo(), false));
    static_cast<void>(btba010_report_core(&parameters_, ctapNumber,  // the number of lines printed
                                          ModuleSuppliesAgriculturalFigures(context) ? 1 : 0));
}

// ---- Annual profits and gains --------------------------------------------------------------------------------------

void CCorpTaxSectionAnnualProfitsGainsNonDimensional::BuildContent(CXBRLReportContext* context) {
    CCorpTaxReportContextNonDimensional* report = ReportContextOf(context);
    const CTAPReportDataNonDimensional& data = CTAPDataOf(report);
    const AnnualProfitsGainsData* figures = data.annualProfitsGains;
    // The count is the calculator's and also settles the layout below, so it must match the number
    // of figures above nil.
    if (figures == nullptr || figures->count == 0) return;
    StartNote(report, SectionKey::AnnualProfitsGains, " ANNUAL PROFITS AND GAINS NOT FALLING UNDER ANY OTHER HEADING",
              " - Annual profits and gains not falling under any other heading");
    CXBRLTable* table = CreateTable();
    AddDescriptionColumn(table);
    AddNoteColumn(table);
    AddInnerMoneyColumn(table);
    AddTotalMoneyColumn(table);
    // The note column takes index 1, which puts the inner money column at 2 and the right-most at
    // 3.
    constexpr int kM1 = 2, kM2 = 3;
    const NoteRows rows(table);

    // One figure stands alone in the right-hand column; two are added up there from the inner one.
    const int column = figures->count > 1 ? kM1 : kM2;
    // Each figure is tagged where it stands, so the tag follows it into either column and does not
    // depend on the total.
    if (IsAbove(figures->other_non_trading))
        Tag(rows.Item("Non trade charges added to total profits", column, figures->other_non_trading, Layout16D0Blank),
            kNonTradingBalancingCharges, report->MoneyAttributes.get(), data.YearContext, false);
    if (IsAbove(figures->management))
        Tag(rows.Item("Balancing charges for the purposes of the management of the business", column,
                      figures->management, Layout16D0Blank),
            kManagementBalancingCharges, report->MoneyAttributes.get(), data.YearContext, false);
    // With figures of 300 and 200 the inner column shows both and the right-hand one shows
    // figures->total, which is read, not added up here. The total carries no tag; only its parts
    // do.
    if (figures->count > 1) {
        rows.Single(kM1);
        AddAmount(rows.Row(), kM2, figures->total, Layout16D0Zero);
        rows.Double(kM2);
    }
}
