// The account analysis that closes the tagged computation: the expense accounts of the period, each with the
// narratives behind it, through the report context's accounts-expense totals.
#include <list>

#include "bustaxaccounts/AccountTotals.h"
#include "computation/calculators/AccountsExpenseTotalsSource.h"
#include "outputs/tagged/TaggedReportConstants.h"
#include "outputs/tagged/dimensional/CorpTaxReportContext.h"
#include "outputs/tagged/dimensional/sections/CorpTaxSections.h"
#include "records/client/FunctionalCurrency.h"

namespace {

constexpr int kDescriptionColumn = 0;
constexpr int kTradeColumn = 1;
constexpr int kAmountColumn = 2;
constexpr int kDisallowedColumn = 3;

}  // namespace

void CCorpTaxSectionAccountAnalysis::BuildContent(CXBRLReportContext* context) {
    CCorpTaxReportContext* report = CCorpTaxReportContext::GetReportContext(context);
    const AccountsExpenseTotalsSource& source = report->AccountsExpenses;
    std::list<AccountsExpenseTotalsSource::AccountDetailsRow> analysed;
    source.GetAccountDetails(analysed);
    if (source.selected_totals.empty() && analysed.empty()) return;

    const std::string number = report->RegisterNote("AccountAnalysis");
    CreateSubHeading(number + " ACCOUNT ANALYSIS");
    SetSectionTitle("Note " + number + " - Account Analysis");

    for (const AccountsExpenseTotalsSource::TotalsRow& total : source.selected_totals) {
        std::list<AccountsExpenseTotalsSource::TotalsNarrativeRow> narratives;
        source.GetTotalsAccountNarratives(narratives, total.first_key, total.second_key);
        std::vector<WorkingRow> rows;
        for (const auto& n : narratives) rows.push_back(WorkingRow{n.narrative, n.amount, n.disallowed_amount, 0});
        AddAccountTable(total.first_key, total.second_key, total.account_name, rows, report);
    }
    for (const AccountsExpenseTotalsSource::AccountDetailsRow& account : analysed) {
        std::list<AccountsExpenseTotalsSource::PostingNarrativeRow> narratives;
        source.GetAnalysisAccountNarratives(narratives, account.account_number);
        std::vector<WorkingRow> rows;
        for (const auto& n : narratives) {
            // A report of one CTAP leaves out the postings of the period's other CTAPs.
            if (ctap_number_ != -1 && n.ctap_no != 0 && static_cast<std::int32_t>(n.ctap_no) != ctap_number_) continue;
            rows.push_back(WorkingRow{n.narrative, n.amount, n.disallowed_amount, n.trade_id});
        }
        AddAccountTable(0, 0, account.account_name, rows, report);
    }
    if (CAccountTotalHelper::GetPostingCurrency() != 0) AddCurrencyNote();
}

void CCorpTaxSectionAccountAnalysis::AddAccountTable(std::uint32_t firstKey, std::uint32_t /*secondKey*/,
                                                     const std::string& accountName,
                                                     const std::vector<WorkingRow>& rows,
                                                     CCorpTaxReportContext* report) {
    table_ = CreateTotalingTable();
    table_->SetBlankLineBeforeTable();
    table_->SetTotalUsingString(WholeAmountZeroLayout);
    description_column_ = table_->CreateColumn(20, 17);
    trade_column_ = table_->CreateColumn(15, 18);
    amount_column_ = table_->CreateColumn(13, 4);
    disallowed_column_ = table_->CreateColumn(13, 4);
    table_->SetDescriptionColumn(kDescriptionColumn);
    table_->SetDescriptionColumn(kTradeColumn);

    description_column_->AddToHeading(accountName);
    description_column_->SetHeadingJustify(1);
    description_column_->SetHeadingAttribute(41);
    trade_column_->AddToHeading("Trade");
    amount_column_->AddToHeading("Amount");
    amount_column_->AddToHeading(new CXBRLSingleLine());
    amount_column_->AddToHeading(kPoundSign);
    disallowed_column_->AddToHeading("Disallowed");
    disallowed_column_->AddToHeading(new CXBRLSingleLine());
    disallowed_column_->AddToHeading(kPoundSign);

    // A selected total is the period's: a report of one CTAP shows the CTAP's share of it.
    if (firstKey != 0) {
        const auto [ctapDays, periodDays] = report->GetCTAPDays(ctap_number_, false);
        if (ctapDays >= 1 && ctapDays < periodDays) table_->AddApportioning(ctapDays, periodDays);
    }

    for (const WorkingRow& working : rows) {
        CXBRLTableRow* row = table_->CreateRow();
        row->AddValue(kDescriptionColumn, working.narrative);
        row->AddValue(kAmountColumn, working.amount)->SetUsingString(WholeAmountZeroLayout);
        row->AddValue(kDisallowedColumn, working.disallowed)->SetUsingString(WholeAmountLayout);
        if (const CCorpTaxReportContext::Trade* trade = report->FindTrade(static_cast<long>(working.trade_id)))
            row->AddValue(kTradeColumn, trade->GetName());
    }
}

void CCorpTaxSectionAccountAnalysis::AddCurrencyNote() {
    table_ = CreateTotalingTable();
    table_->SetBlankLineBeforeTable();
    description_column_ = table_->CreateColumn(85, 17);
    table_->SetDescriptionColumn(kDescriptionColumn);
    table_->CreateRow()->AddValue(kDescriptionColumn, GetReportCurrencyConversionNote("Account Analysis figures"));
}
