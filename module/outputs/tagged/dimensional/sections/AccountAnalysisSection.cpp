// The account analysis that closes the tagged computation: the expense accounts of the period, each with the
// narratives behind it, through the report context's accounts-expense totals.
#include "computation/calculators/AccountsExpenseTotalsSource.h"
#include "outputs/tagged/SharedNoteTables.h"
#include "outputs/tagged/dimensional/CorpTaxReportContext.h"
#include "outputs/tagged/dimensional/sections/CorpTaxSections.h"

// The test for an analysis stands before RegisterNote, so a computation without one registers no
// note and gets no heading, and the table and column members are left as they were.
void CCorpTaxSectionAccountAnalysis::BuildContent(CXBRLReportContext* context) {
    CCorpTaxReportContext* report = CCorpTaxReportContext::GetReportContext(context);
    const AccountsExpenseTotalsSource& source = report->AccountsExpenses;
    if (!tagged::HasAccountAnalysis(source)) return;

    const std::string number = report->RegisterNote("AccountAnalysis");
    CreateSubHeading(number + " ACCOUNT ANALYSIS");
    SetSectionTitle("Note " + number + " - Account Analysis");
    // An id the report does not know gives an empty name, so the table builder can call this
    // without a null test of its own.
    const auto tradeName = [report](long id) {
        const CCorpTaxReportContext::Trade* trade = report->FindTrade(id);
        return trade != nullptr ? trade->GetName() : std::string();
    };
    table_ = tagged::AddAccountAnalysisTables(*this, source, ctap_number_, report->GetCTAPDays(ctap_number_, false),
                                              tradeName);
    if (table_ == nullptr) return;
    const auto& columns = table_->GetColumns();
    // The builder decides how many columns there are, and the last three pointers are null where a
    // column is absent: with two columns the trade column is set, while amount and disallowed are
    // null.
    description_column_ = columns.at(0).get();
    trade_column_ = columns.size() > 1 ? columns[1].get() : nullptr;
    amount_column_ = columns.size() > 2 ? columns[2].get() : nullptr;
    disallowed_column_ = columns.size() > 3 ? columns[3].get() : nullptr;
}
