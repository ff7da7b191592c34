// The note " LOANS TO PARTICIPATORS AND ASSOCIATES" of a CTAP: the participants' loans table, tagged in each
// participant's loan context (the loans outstanding at the CTAP's end as the CT600A states them, then what was
// repaid after the end), then the s455 (or s419) tax table, untagged.

#include <string>

#include "busobjects/CorpLoan.h"
#include "outputs/tagged/SharedNoteTables.h"
#include "outputs/tagged/TaggedReportConstants.h"
#include "outputs/tagged/dimensional/CorpTaxReportContext.h"
#include "outputs/tagged/dimensional/ElementNames.h"
#include "outputs/tagged/dimensional/sections/CorpTaxSections.h"

using namespace ctcomp;

namespace {

// Builds two tables for a CTAP from its loan record. BuildContent fetches the loan, keeps its
// totals in totals_ and then calls AddLoansTable and AddTaxTable, which both read them. The loans
// table has a row for each participant with data, directors first, and a total row once there are
// at least two. This helper puts an amount in a cell with its layout and hands back the value, so
// that a tag can be chained on.
CXBRLDataValue* Amount(CXBRLTableRow* row, int column, double amount, const CXBRLUsingString& layout) {
    CXBRLDataValue* value = row->AddValue(column, amount);
    value->SetUsingString(layout);
    return value;
}

// This and the two helpers below turn a missing context set into a null context.
const CXBRLContext* PeriodOf(const ContextSet* set) { return set != nullptr ? set->GetPeriodContext(NoQualifiers) : nullptr; }
const CXBRLContext* BroughtForwardOf(const ContextSet* set) {
    return set != nullptr ? set->GetBroughtForwardContext(NoQualifiers) : nullptr;
}
const CXBRLContext* CarriedForwardOf(const ContextSet* set) {
    return set != nullptr ? set->GetCarriedForwardContext(NoQualifiers) : nullptr;
}

}  // namespace

std::string CCorpTaxSectionDirectorLoans::RateText(double rate) { return tagged::LoanTaxRateText(rate); }

// The totals have to be taken before either table is built. The suppress option, a missing loan
// and a loan that needs no CT600A each end the method before a heading is started.
void CCorpTaxSectionDirectorLoans::BuildContent(CXBRLReportContext* context) {
    CCorpTaxReportContext* report = ReportContextOf(context);
    if (report->OptionsModel.getSuppressOverdrawnDirectorsLoanAccount()) return;
    loan_ = busobjects::GetCorpLoan(report->ClientRecordCopy.client_ref, report->ClientRecordCopy.period_id,
                                    static_cast<int>(GetCTAPNo()));
    if (loan_ == nullptr || !loan_->RequiredCT600A()) return;
    totals_ = loan_->GetCorpLoansTotals();
    StartNote(report, "DirectorLoans", " LOANS TO PARTICIPATORS AND ASSOCIATES", "Loans to Participators and Associates");
    AddLoansTable(report);
    AddTaxTable(report);
}

void CCorpTaxSectionDirectorLoans::AddLoansTable(CCorpTaxReportContext* report) {
    const std::int32_t ctap = static_cast<std::int32_t>(GetCTAPNo());
    // Number 0 is kept for the totals; participants are numbered from 1.
    const ContextSet* totalsSet = report->GetLoansToParticipatorsContextSet(ctap, 0, "Total");
    CXBRLTable* table = tagged::CreateLoansTable(*this);

    int rows = 0, number = 0;
    const auto addParticipant = [&](const CCorpLoanParticipant& p) {
        // The test comes before the counter moves, so a participant without data uses no number:
        // if the second of three is empty, the other two get 1 and 2.
        if (!p.HasData()) return;
        const ContextSet* set = report->GetLoansToParticipatorsContextSet(ctap, ++number, p.GetName());
        ++rows;
        CXBRLTableRow* row = table->CreateRow();
        row->AddValue(0, p.GetName())->SetTag(kNameOfParticipator, nullptr, PeriodOf(set), nullptr, false);
        // The brought-forward and end balances share one element and only the context tells them
        // apart, so the two contexts must not be exchanged.
        Amount(row, 1, p.GetBroughtForward().GetValue(), WholeAmountLayout)
            ->SetTag(kLoanBroughtForwardCarriedForward, report->MoneyAttributes.get(), BroughtForwardOf(set), nullptr,
                     false);
        Amount(row, 2, p.GetLoanOutstanding().GetValue(), WholeAmountLayout)
            ->SetTag(kLoansMadeAndOutstanding, report->MoneyAttributes.get(), PeriodOf(set), nullptr, false);
        Amount(row, 3, p.GetOutstandingAtEnd(), WholeAmountLayout)
            ->SetTag(kLoanBroughtForwardCarriedForward, report->MoneyAttributes.get(), CarriedForwardOf(set), nullptr,
                     false);
        // Repayments are printed untagged for each participant; their elements go on the total row
        // alone.
        Amount(row, 4, p.GetRepaymentWithin9MonthsTotal().GetTotal(), WholeAmountLayout);
        Amount(row, 5, p.GetRepaymentAfter9MonthsTotal().GetTotal(), WholeAmountLayout);
    };
    if (const auto directors = loan_->GetDirectors())
        for (const auto& d : *directors) addParticipant(*d);
    if (const auto others = loan_->GetOtherParticipants())
        for (const auto& p : *others) addParticipant(*p);

    // A single participant's row serves as its own total, so the rule and the total row are left
    // out, and with them the two repayment tags.
    if (rows > 1) {
        CXBRLTableRow* rules = table->CreateRow();
        for (int c = 1; c <= 5; ++c) rules->AddValue(c, new CXBRLSingleLine());
        CXBRLTableRow* row = table->CreateRow();
        // The totals come from the loan record, not from adding up the rows printed above.
        Amount(row, 1, totals_.GetTotalBroughtForward(), WholeCurrencyLayout);
        Amount(row, 2, totals_.GetTotalLoanOutstanding(0), WholeCurrencyLayout);
        Amount(row, 3, totals_.GetTotalOutstandingAtEnd(), WholeCurrencyLayout);
        Amount(row, 4, totals_.GetTotalRepaymentWithin9Months(0), WholeCurrencyLayout)
            ->SetTag(kTotalRepaidOrReleasedWithin9Months, report->MoneyAttributes.get(), PeriodOf(totalsSet), nullptr,
                     false);
        Amount(row, 5, totals_.GetTotalRepaymentAfter9Months(0), WholeCurrencyLayout)
            ->SetTag(kTotalRepaidOrReleasedAfter9Months, report->MoneyAttributes.get(), PeriodOf(totalsSet), nullptr,
                     false);
    }
    // The closing double rule is drawn whatever the number of rows; column 0 holds names and gets
    // none.
    CXBRLTableRow* doubles = table->CreateRow();
    for (int c = 1; c <= 5; ++c) doubles->AddValue(c, new CXBRLDoubleLine());
}

void CCorpTaxSectionDirectorLoans::AddTaxTable(CCorpTaxReportContext*) { tagged::AddLoansTaxTable(*this, totals_); }
