// The warnings note of a CTAP in the dimensional tagged computation: fixed-asset additions that disagree with the
// additions in the accounts, the non-corporate distributions module's warnings and accounts added without an
// expense or income type. It prints only; nothing is tagged.

#include <cstddef>
#include <iterator>

#include "computation/calculators/CorpTaxCalcTradeProfitLoss.h"
#include "ncd/NCDMemos.h"
#include "outputs/computation_report/calculators/CorpTaxCalcWarnings.h"
#include "outputs/tagged/SharedNoteTables.h"
#include "outputs/tagged/dimensional/CTAPReportData.h"
#include "outputs/tagged/dimensional/CorpTaxReportContext.h"
#include "outputs/tagged/dimensional/sections/CorpTaxSections.h"
#include "outputs/tagged/dimensional/sections/NCDMemoFragment.h"

namespace {
constexpr const char* kFragmentName = "NonCorporateDistributionsWarnings";
}  // namespace

void CCorpTaxSectionWarnings::BuildContent(CXBRLReportContext* context) {
    CCorpTaxReportContext* report = ReportContextOf(context);
    data_ = CTAPDataOf(report);
    warnings_ = data_ != nullptr ? data_->warnings : nullptr;
    if (warnings_ == nullptr || report->OptionsModel.getSCAAW()) return;
    const bool additions = warnings_->additions_warning != 0;
    const bool distributions = warnings_->ncd_warnings != 0;
    const bool unallocated = tagged::HasUnallocatedAccounts(data_->tradeProfitLoss);
    if (!additions && !distributions && !unallocated) return;
    StartNote(report, "Warnings", " *** WARNINGS ***", "Warnings");
    table_ = tagged::AddWarningsTables(*this, *warnings_, data_->tradeProfitLoss, additions, distributions,
                                       kFragmentName);
    // A note whose only warning is the distributions one holds the module's fragment and no table of its own.
    for (CXBRLTableColumn*& column : columns_) column = nullptr;
    if (table_ == nullptr) return;
    std::size_t i = 0;
    for (const auto& column : table_->GetColumns()) {
        if (i == std::size(columns_)) break;
        columns_[i++] = column.get();
    }
}

void CCorpTaxSectionWarnings::PrintEmbededFragment(const std::string& name, CXBRLReportContext* context) {
    if (name != kFragmentName) return;
    static_cast<void>(PrintNCDMemoFragment(ReportContextOf(context), GetCTAPNo(), &RunNCDWarningsMemo));
}
