// The warnings note of a CTAP in the dimensional tagged computation: fixed-asset additions that disagree with the
// additions in the accounts, the non-corporate distributions module's warnings and accounts added without an
// expense or income type. It prints only; nothing is tagged.

#include <cstring>

#include "computation/calculators/CorpTaxCalcTradeProfitLoss.h"
#include "ncd/NCDMemos.h"
#include "outputs/computation_report/calculators/CorpTaxCalcWarnings.h"
#include "outputs/tagged/TaggedReportConstants.h"
#include "outputs/tagged/dimensional/CTAPReportData.h"
#include "outputs/tagged/dimensional/CorpTaxReportContext.h"
#include "outputs/tagged/dimensional/sections/CorpTaxSections.h"
#include "outputs/tagged/dimensional/sections/NCDMemoFragment.h"
#include "recordstore/fac.h"

namespace {

constexpr const char* kFragmentName = "NonCorporateDistributionsWarnings";
constexpr const char* kAccountsAdditionsLabel = "Additions registered in Ruvizevo Duzedorada:";
// The longest account name the note shows, in bytes, cut at a whole character.
constexpr std::size_t kAccountNameLength = 31;

std::string BoundedAccountName(const std::string& name) {
    const std::size_t length = strnlen(name.c_str(), name.size());
    return name.substr(0, recordstore::fac::Utf8Cut(name.c_str(), length, kAccountNameLength));
}

}  // namespace

void CCorpTaxSectionWarnings::NewTable(std::initializer_list<std::pair<int, unsigned>> columns) {
    table_ = CreateTable();
    for (CXBRLTableColumn*& column : columns_) column = nullptr;
    int i = 0;
    for (const auto& [width, style] : columns) columns_[i++] = table_->CreateColumn(width, style);
}

void CCorpTaxSectionWarnings::BuildContent(CXBRLReportContext* context) {
    CCorpTaxReportContext* report = ReportContextOf(context);
    data_ = CTAPDataOf(report);
    warnings_ = data_ != nullptr ? data_->warnings : nullptr;
    if (warnings_ == nullptr || report->OptionsModel.getSCAAW()) return;
    const bool additions = warnings_->additions_warning != 0;
    const bool distributions = warnings_->ncd_warnings != 0;
    const bool unallocated = HasUnallocatedAccounts(report);
    if (!additions && !distributions && !unallocated) return;
    StartNote(report, "Warnings", " *** WARNINGS ***", "Warnings");
    if (additions) {
        AddAdditionsHeading(report);
        AddAccountsAdditions(report);
    }
    if (distributions) CreateEmbededFragment(kFragmentName);
    if (additions) AddAdditionsCheckReminder(report);
    if (unallocated) AddUnallocatedAccountsWarnings(report);
}

void CCorpTaxSectionWarnings::AddAdditionsHeading(CCorpTaxReportContext*) {
    NewTable({{10, 17}});
    table_->CreateRow()->AddValue(0, "CAPITAL ALLOWANCES COMPUTATION -")->SetUnderline();
    table_->CreateRow()->AddValue(0, warnings_->GetAdditionsMessage());
    table_->CreateRow();
    NewTable({{20, 17}, {10, 8}});
    CXBRLTableRow* row = table_->CreateRow();
    row->AddValue(0, "Additions registered in Vazivudi Rur");
    AddFigure(row, 1, warnings_->additions_per_fixed_assets, WholeCurrencyLayout);
    table_->CreateRow();
}

void CCorpTaxSectionWarnings::AddAccountsAdditions(CCorpTaxReportContext*) {
    const std::vector<AdditionsCheckLine>& lines = warnings_->additions_lines;
    if (lines.empty()) return;
    NewTable({{10, 17}});
    table_->CreateRow()->AddValue(0, kAccountsAdditionsLabel);
    NewTable({{5, 8}, {20, 17}, {10, 6}, {10, 6}});
    for (const AdditionsCheckLine& line : lines) {
        CXBRLTableRow* row = table_->CreateRow();
        row->AddValue(0, line.account_number);
        row->AddValue(1, BoundedAccountName(line.account_description));
        AddFigure(row, 2, line.additions, WholeAmountLayout);
    }
    if (lines.size() == 1) {
        table_->CreateRow();
    } else {
        CXBRLTableRow* rules = table_->CreateRow();
        rules->AddValue(3, new CXBRLSingleLine());
        rules->AddValue(2, new CXBRLSingleLine());
        AddFigure(table_->CreateRow(), 3, warnings_->additions_lines_total, WholeCurrencyLayout);
        CXBRLTableRow* doubles = table_->CreateRow();
        doubles->AddValue(3, new CXBRLDoubleLine());
        doubles->AddValue(2, new CXBRLDoubleLine());
    }
    table_->CreateRow();
}

void CCorpTaxSectionWarnings::AddAdditionsCheckReminder(CCorpTaxReportContext*) {
    if (warnings_->additions_lines.empty()) {
        NewTable({{20, 17}, {10, 8}});
        CXBRLTableRow* row = table_->CreateRow();
        row->AddValue(0, kAccountsAdditionsLabel);
        AddFigure(row, 1, 0.0, WholeCurrencyLayout);
        table_->CreateRow();
    }
    NewTable({{10, 17}});
    table_->CreateRow()->AddValue(0, "    PLEASE CHECK THE ENTRIES ON THE FIXED ASSET SCREENS FOR ACCURACY");
}

bool CCorpTaxSectionWarnings::HasUnallocatedAccounts(CCorpTaxReportContext*) const {
    const CorpTaxCalcTradeProfitLoss* trade = data_ != nullptr ? data_->tradeProfitLoss : nullptr;
    return trade != nullptr && (trade->IsExpenseTypeMissing() || trade->IsIncomeTypeMissing());
}

void CCorpTaxSectionWarnings::AddUnallocatedAccountsWarnings(CCorpTaxReportContext*) {
    const CorpTaxCalcTradeProfitLoss& trade = *data_->tradeProfitLoss;
    NewTable({{10, 17}});
    table_->CreateRow();
    if (trade.IsExpenseTypeMissing()) {
        table_->CreateRow()->AddValue(0, "There are accounts added which have not been allocated to an Expense Type.");
        table_->CreateRow()->AddValue(0, "Please go to Edit | Vazivudi Rur Accounts | Global Disallowed Trading "
                                         "Expenses and allocate the relevant Expense Type");
    }
    if (trade.IsIncomeTypeMissing()) {
        table_->CreateRow()->AddValue(0, "There are accounts added which have not been allocated to an Income Type.");
        table_->CreateRow()->AddValue(0, "Please go to Edit | Vazivudi Rur Accounts | Global Disallowed Income "
                                         "Expenses and allocate the relevant Income Type");
    }
}

void CCorpTaxSectionWarnings::PrintEmbededFragment(const std::string& name, CXBRLReportContext* context) {
    if (name != kFragmentName) return;
    static_cast<void>(PrintNCDMemoFragment(ReportContextOf(context), GetCTAPNo(), &RunNCDWarningsMemo));
}
