// The note " LOANS TO PARTICIPATORS AND ASSOCIATES" of a CTAP: the participants' loans table, tagged in each
// participant's loan context, then the s455 (or s419) tax table, untagged.

#include <cmath>
#include <string>

#include "busobjects/CorpLoan.h"
#include "outputs/tagged/TaggedReportConstants.h"
#include "outputs/tagged/dimensional/CorpTaxReportContext.h"
#include "outputs/tagged/dimensional/ElementNames.h"
#include "outputs/tagged/dimensional/sections/CorpTaxSections.h"

using namespace ctcomp;

namespace {

constexpr const char* kMonthNames[12] = {"January", "February", "March",     "April",   "May",      "June",
                                         "July",    "August",   "September", "October", "November", "December"};

// The date as "6 April 2016" (no leading zero).
std::string LongDate(const fpw_DATE_VALUE& date) {
    const civil::CivilDate c = civil::ToCivil(date.GetDay());
    const char* month = c.month >= 1 && c.month <= 12 ? kMonthNames[c.month - 1] : "";
    return std::to_string(c.day) + " " + month + " " + std::to_string(c.year);
}

CXBRLDataValue* Amount(CXBRLTableRow* row, int column, double amount, const CXBRLUsingString& layout) {
    CXBRLDataValue* value = row->AddValue(column, amount);
    value->SetUsingString(layout);
    return value;
}

const CXBRLContext* PeriodOf(const ContextSet* set) { return set != nullptr ? set->GetPeriodContext(NoQualifiers) : nullptr; }
const CXBRLContext* BroughtForwardOf(const ContextSet* set) {
    return set != nullptr ? set->GetBroughtForwardContext(NoQualifiers) : nullptr;
}
const CXBRLContext* CarriedForwardOf(const ContextSet* set) {
    return set != nullptr ? set->GetCarriedForwardContext(NoQualifiers) : nullptr;
}

}  // namespace

std::string CCorpTaxSectionDirectorLoans::RateText(double rate) {
    // Formatted by hand so that no locale turns the decimal point into a comma. One decimal, or two for a rate
    // such as 33.75% that one decimal would misstate.
    const long hundredths = std::lround(std::fabs(rate) * 10000.0);
    std::string text = " x " + std::string(rate < 0 ? "-" : "") + std::to_string(hundredths / 100) + "." +
                       std::to_string(hundredths % 100 / 10);
    if (hundredths % 10 != 0) text += std::to_string(hundredths % 10);
    return text + "%";
}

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
    const ContextSet* totalsSet = report->GetLoansToParticipatorsContextSet(ctap, 0, "Total");
    CXBRLTable* table = CreateTable();
    table->SetBlankLineBeforeTable(true);
    static const std::vector<std::vector<const char*>> headings = {
        {"Name"},
        {"Loans", "Outstanding", "Brought", "Forward"},
        {"Loans", "Outstanding", "at end of", "CTAP"},
        {"Repaid", "Released or", "Written Off", "within 9", "months"},
        {"Repaid", "Released or", "Written Off", "after 9", "months"},
        {"Loans", "Outstanding", "Carried", "Forward"},
    };
    for (std::size_t c = 0; c < headings.size(); ++c) {
        CXBRLTableColumn* column = c == 0 ? table->CreateColumn(20, 17) : table->CreateColumn(13, 4);
        for (const char* line : headings[c]) column->AddToHeading(line);
        column->SetHeadingJustify(1);
    }

    int rows = 0, number = 0;
    const auto addParticipant = [&](const CCorpLoanParticipant& p) {
        if (!p.HasData()) return;
        const ContextSet* set = report->GetLoansToParticipatorsContextSet(ctap, ++number, p.GetName());
        ++rows;
        CXBRLTableRow* row = table->CreateRow();
        row->AddValue(0, p.GetName())->SetTag(kNameOfParticipator, nullptr, PeriodOf(set), nullptr, false);
        Amount(row, 1, p.GetBroughtForward().GetValue(), WholeAmountLayout)
            ->SetTag(kLoanBroughtForwardCarriedForward, report->MoneyAttributes.get(), BroughtForwardOf(set), nullptr,
                     false);
        Amount(row, 2, p.GetLoanOutstanding().GetValue(), WholeAmountLayout)
            ->SetTag(kLoansMadeAndOutstanding, report->MoneyAttributes.get(), PeriodOf(set), nullptr, false);
        Amount(row, 3, p.GetRepaymentWithin9MonthsTotal().GetTotal(), WholeAmountLayout);
        Amount(row, 4, p.GetRepaymentAfter9MonthsTotal().GetTotal(), WholeAmountLayout);
        Amount(row, 5, p.GetCarriedForward(), WholeAmountLayout)
            ->SetTag(kLoanBroughtForwardCarriedForward, report->MoneyAttributes.get(), CarriedForwardOf(set), nullptr,
                     false);
    };
    if (const auto directors = loan_->GetDirectors())
        for (const auto& d : *directors) addParticipant(*d);
    if (const auto others = loan_->GetOtherParticipants())
        for (const auto& p : *others) addParticipant(*p);

    if (rows > 1) {
        CXBRLTableRow* rules = table->CreateRow();
        for (int c = 1; c <= 5; ++c) rules->AddValue(c, new CXBRLSingleLine());
        CXBRLTableRow* row = table->CreateRow();
        Amount(row, 1, totals_.GetTotalBroughtForward(), WholeCurrencyLayout);
        Amount(row, 2, totals_.GetTotalLoanOutstanding(0), WholeCurrencyLayout);
        Amount(row, 3, totals_.GetTotalRepaymentWithin9Months(0), WholeCurrencyLayout)
            ->SetTag(kTotalRepaidOrReleasedWithin9Months, report->MoneyAttributes.get(), PeriodOf(totalsSet), nullptr,
                     false);
        Amount(row, 4, totals_.GetTotalRepaymentAfter9Months(0), WholeCurrencyLayout)
            ->SetTag(kTotalRepaidOrReleasedAfter9Months, report->MoneyAttributes.get(), PeriodOf(totalsSet), nullptr,
                     false);
        Amount(row, 5, totals_.GetTotalCarriedForward(), WholeCurrencyLayout);
    }
    CXBRLTableRow* doubles = table->CreateRow();
    for (int c = 1; c <= 5; ++c) doubles->AddValue(c, new CXBRLDoubleLine());
}

void CCorpTaxSectionDirectorLoans::AddTaxTable(CCorpTaxReportContext*) {
    CXBRLTable* table = CreateTable();
    table->SetBlankLineBeforeTable(true);
    table->CreateColumn(5, 32);
    table->CreateColumn(10, 33);
    table->CreateColumn(13, 4);
    const bool split = totals_.HasSplitTax();
    bool shown = false;
    if (split) {
        const bool before = AddTaxBlock(CCorpLoanTotals::PreSplit, table);
        if (before) table->CreateRow();
        const bool after = AddTaxBlock(CCorpLoanTotals::PostSplit, table);
        shown = before || after;
    } else {
        shown = AddTaxBlock(CCorpLoanTotals::AllLoans, table);
    }
    if (shown) AddSingleLineRow(table, 2);
    CXBRLTableRow* row = table->CreateRow();
    const double due = totals_.GetTaxDue(CCorpLoanTotals::AllLoans);
    if (due == 0.0) return;
    if (split && shown) row = table->CreateRow();
    const bool s455 = totals_.GetTaxChargeableType() == CCorpLoanTotals::S455;
    row->AddValue(0, s455 ? "s455 Tax Due" : "s419 Tax Due")->SetBold();
    CXBRLDataValue* amount = Amount(row, 2, due, NarrowPenceZeroLayout);
    amount->SetBold();
    amount->SetPrefix("\u00a3");
    AddDoubleLineRow(table, 2);
}

bool CCorpTaxSectionDirectorLoans::AddTaxBlock(int type, CXBRLTable* table) {
    std::string label;
    long date = 0;
    double rate = totals_.GetTaxRate();
    if (type == CCorpLoanTotals::PreSplit) {
        label = "Loans made before ";
        date = totals_.GetDateToSplitTax().GetDay();
        rate = totals_.GetTaxRatePreSpllt();
    } else if (type == CCorpLoanTotals::PostSplit) {
        label = "Loans made after ";
        date = totals_.GetDateToSplitTax().GetDay();
    }
    bool added = false;
    if (date != 0 && !label.empty()) {
        CXBRLDataValue* heading =
            table->CreateRow()->AddValue(0, label + LongDate(fpw_DATE_VALUE::FromDay(static_cast<std::int32_t>(date))));
        heading->SetBold();
        heading->SetUnderline();
        added = true;
    }
    const std::string rateText = RateText(rate);
    const bool s455 = totals_.GetTaxChargeableType() == CCorpLoanTotals::S455;
    const struct {
        std::string label;
        double base;
        double amount;
    } steps[] = {
        {s455 ? "s455 tax chargeable" : "s419 tax chargeable", totals_.GetTotalLoanOutstanding(type),
         totals_.GetTaxBeforeRelief(type)},
        {"Less Relief Due within 9 months of CTAP", totals_.GetTotalRepaymentWithin9Months(type),
         totals_.GetReliefWithin9Months(type)},
        {"Less Relief Due 9 months after CTAP", totals_.GetTotalRepaymentAfter9Months(type),
         totals_.GetReliefAfter9Months(type)},
    };
    for (const auto& step : steps) {
        if (step.amount == 0.0) continue;
        table->CreateRow()->AddValue(0, step.label)->SetBold();
        CXBRLTableRow* row = table->CreateRow();
        auto* base = new CXBRLDoubleValue(step.base);
        base->SetUsingString(NarrowPenceZeroLayout);
        base->SetPrefix("\u00a3");
        row->StreamTo(1) << base << rateText;
        Amount(row, 2, step.amount, NarrowPenceZeroLayout)->SetPrefix("\u00a3");
        added = true;
    }
    return added;
}
