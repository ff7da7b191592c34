// The account analysis printed after the computations: account by account, the narratives of the expense
// accounts the client analyses for tax, with each narrative's amount and its disallowed part.
#include <list>
#include <string>

#include "bustaxaccounts/AccountTotals.h"
#include "computation/calculators/AccountsExpenseTotalsSource.h"
#include "outputs/computation_report/basic/BasicComputation.h"
#include "outputs/computation_report/printed/BasicCorporationTaxReport.h"
#include "records/client/FunctionalCurrency.h"
#include "reportwriter/rp.h"

using namespace basic;

namespace {

// Prints one table for each account that an AccountsExpenseTotalsSource supplies: first the
// accounts in its selected_totals, then those returned by GetAccountDetails, and last a conversion
// note when there is a posting currency. Each account's narratives are fetched just before its
// table is printed. RowsOf turns both kinds of narrative row into the one row type the table
// printer takes, which works because both carry the same three field names.
template <typename Narratives>
std::list<AccountAnalysisRow> RowsOf(const Narratives& narratives) {
    std::list<AccountAnalysisRow> rows;
    for (const auto& n : narratives) rows.push_back(AccountAnalysisRow{n.narrative, n.amount, n.disallowed_amount});
    return rows;
}

}  // namespace

void PrintAccountAnalysisConversionNote() {
    static const RP_COLUMN_ROW rows[] = {{0, 85, 0, 40, 0, 0, 0, 1}, {0, 0, 0, 0, 0, 0, 0, 0}};
    // The set stays selected for what follows.
    rp_selectset(rp_columnset(0, rows, 0, 0, 2));
    // The note is printed through %s and not as the format itself, so a percent sign in its text
    // cannot be taken for a format code.
    const std::string note = GetReportCurrencyConversionNote("Account Analysis figures");
    rp_print("\n");
    rp_print("%s%a\n", note.c_str(), 0);
}

void BasicCorporationTaxReport::PrintAccountAnalysis(G_CURRENCY* /*client*/, AccountsExpenseTotalsSource* source) {
    if (source == nullptr) return;
    std::list<AccountsExpenseTotalsSource::AccountDetailsRow> details;
    source->GetAccountDetails(details);
    // Tested before the column set and the heading are touched, so a client with neither kind of
    // account gets no bare heading.
    if (source->selected_totals.empty() && details.empty()) return;
    // The main column set is made only when it does not exist yet.
    if (!rp_setexists(g_MainSet)) MakeMainSet();
    rp_selectset(g_MainSet);
    rp_print("@%aAccount Analysis\n", 1000, 41);
    for (const AccountsExpenseTotalsSource::TotalsRow& row : source->selected_totals) {
        std::list<AccountsExpenseTotalsSource::TotalsNarrativeRow> narratives;
        source->GetTotalsAccountNarratives(narratives, row.first_key, row.second_key);
        PrintAccountAnalysisTable(static_cast<int>(row.first_key), static_cast<int>(row.second_key), row.account_name,
                                  RowsOf(narratives));
    }
    for (const AccountsExpenseTotalsSource::AccountDetailsRow& row : details) {
        std::list<AccountsExpenseTotalsSource::PostingNarrativeRow> narratives;
        source->GetAnalysisAccountNarratives(narratives, row.account_number);
        // These rows are found by a single account number, so zeros stand in place of the two
        // keys.
        PrintAccountAnalysisTable(0, 0, row.account_name, RowsOf(narratives));
    }
    if (CAccountTotalHelper::GetPostingCurrency() != 0) PrintAccountAnalysisConversionNote();
}
