// The non-corporate distributions note of a CTAP in the dimensional tagged computation, and the memo printing that
// it shares with the warnings note: the non-corporate distributions module prints its memo into the note's fragment.

#include "ncd/NCDMemos.h"
#include "outputs/tagged/dimensional/CorpTaxReportContext.h"
#include "outputs/tagged/dimensional/sections/CorpTaxSections.h"
#include "outputs/tagged/dimensional/sections/NCDMemoFragment.h"
#include "records/client/Brokers.h"
#include "reportwriter/rp.h"

namespace {
constexpr const char* kFragmentName = "NonCorporateDistributions";

// The columns the module's memos print in: the text, then three amount columns.
constexpr RP_COLUMN_ROW kMemoColumns[] = {
    {1000, 64, 1, 10, 10, 1, 4, 0}, {1001, 12, 1, 10, 10, 2, 4, 0}, {1002, 12, 1, 10, 10, 2, 4, 0},
    {1003, 12, 1, 10, 10, 2, 4, 0}, {0, 0, 0, 0, 0, 0, 0, 0},
};
}  // namespace

CNCDCTAPData* NCDDataForReportCTAP(CCorpTaxReportContext* report, CTAPNo ctap) {
    CNCDAccountPeriod* period = CNCDBroker::Instance().GetAccountPeriod(&report->ClientRecordCopy);
    return period != nullptr ? period->Get(static_cast<int>(ctap)) : nullptr;
}

bool PrintNCDMemoFragment(CCorpTaxReportContext* report, CTAPNo ctap,
                          void (*memo)(const CNCDCTAPData*, RP_INIT_t*)) {
    CNCDCTAPData* data = NCDDataForReportCTAP(report, ctap);
    // The data may be gone since the note was built: nothing to print then.
    if (data == nullptr) return false;
    const bool titleWas = data->GetSuppressTitle();
    data->SetSuppressTitle(true);
    const std::uint16_t set = rp_columnset(0, kMemoColumns, 0, 0, 2);
    const std::uint16_t previous = rp_selectset(set);
    memo(data, report->GetRPInit());
    rp_selectset(previous);
    rp_destroyset(set, 0);
    // The printed computation shares the module's data: it keeps its own title.
    data->SetSuppressTitle(titleWas);
    return true;
}

void CCorpTaxSectionNonCorporateDistributions::BuildContent(CXBRLReportContext* context) {
    CCorpTaxReportContext* report = ReportContextOf(context);
    const CNCDCTAPData* data = NCDDataForReportCTAP(report, GetCTAPNo());
    if (data == nullptr) return;
    if (!data->DoesNCDApply() && !data->GetNoDistributionsPaidInCTAP() && !data->GetAllDistributionsCorporate())
        return;
    StartNote(report, "NonCorporateDistributions", " NON CORPORATE DISTRIBUTIONS", "Non Corporate Distributions");
    CreateEmbededFragment(kFragmentName);
}

void CCorpTaxSectionNonCorporateDistributions::PrintEmbededFragment(const std::string& name,
                                                                     CXBRLReportContext* context) {
    if (name != kFragmentName) return;
    static_cast<void>(PrintNCDMemoFragment(ReportContextOf(context), GetCTAPNo(), &RunNonCorporateDistributionMemo));
}
