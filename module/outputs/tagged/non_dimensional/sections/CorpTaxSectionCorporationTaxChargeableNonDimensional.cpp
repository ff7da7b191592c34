/*
 * Builds the corporation tax chargeable note for one CTAP from figures that three calculators have
 * already worked out; nothing is computed here beyond choosing rows, columns and tags.
 * BuildContent fetches the calculators, then fills up to three tables in turn: franked investment
 * income, associated companies and the tax calculation. The row helpers write to whichever table
 * table_ points at, so a table must be created before they are called, and the order of the calls
 * is the order of the printed rows. The facts are tagged in the CTAP's year context.
 */
#include "outputs/tagged/non_dimensional/sections/CorpTaxSectionCorporationTaxChargeableNonDimensional.h"

#include <string>

#include "outputs/computation_report/calculators/CorpTaxCalcAssociatedCompanies.h"
#include "outputs/computation_report/calculators/CorpTaxCalcCorporationTax.h"
#include "outputs/computation_report/calculators/CorpTaxCalcFinancialYears.h"
#include "outputs/tagged/TaggedReportConstants.h"
#include "outputs/tagged/TaggedTableRows.h"
#include "outputs/tagged/non_dimensional/CTAPReportDataNonDimensional.h"
#include "outputs/tagged/non_dimensional/CorpTaxReportContextNonDimensional.h"
#include "recordstore/kqhelpers.h"

namespace {

using Section = CCorpTaxSectionCorporationTaxChargeableNonDimensional;

bool NonZero(double v) { return kqdoubcmp(v, 0.0) != 0; }

// Elements that occur once in the note; those that differ by financial year are held in arrays
// indexed 0 for the first year and 1 for the second.
constexpr const char* kCTChargeable = "CalculationOfCTLiabilityCTChargeable";
constexpr const char* kFrankedInvestmentIncome = "CalculationOfCTLiabilityFIIFIDsArising";
constexpr const char* kAssociatedCompanies[2] = {"CalculationOfCTLiabilityFinancialYear1AssociatedCompaniesNumber",
                                                  "CalculationOfCTLiabilityFinancialYear2AssociatedCompaniesNumber"};

// The elements of a financial year's cells.
struct YearElements {
    const char* date;
    const char* firstProfit;
    const char* firstRate;
    const char* firstTax;
    // The second-rate elements serve the ring-fence line, or the Northern Ireland line when there
    // is no ring-fence line.
    const char* secondProfit;
    const char* secondRate;
    const char* secondTax;
};
// The initialisers are positional and all of one type, so two names swapped here would still
// compile and tag the wrong cells. Keep the order date, then profit, rate and tax for the first
// rate, then the same for the second.
constexpr YearElements kYearElements[2] = {
    {"CalculationOfCTLiabilityFinancialYear1Date", "CalculationOfCTLiabilityFinancialYear1AmountOfProfitChargeableAtFirstRate",
     "CalculationOfCTLiabilityFinancialYear1FirstRateOfTax", "CalculationOfCTLiabilityFinancialYear1TaxAtFirstRate",
     "CalculationOfCTLiabilityFinancialYear1AmountOfProfitChargeableAtSecondRate",
     "CalculationOfCTLiabilityFinancialYear1SecondRateOfTax", "CalculationOfCTLiabilityFinancialYear1TaxAtSecondRate"},
    {"CalculationOfCTLiabilityFinancialYear2Date", "CalculationOfCTLiabilityFinancialYear2AmountOfProfitChargeableAtFirstRate",
     "CalculationOfCTLiabilityFinancialYear2FirstRateOfTax", "CalculationOfCTLiabilityFinancialYear2TaxAtFirstRate",
     "CalculationOfCTLiabilityFinancialYear2AmountOfProfitChargeableAtSecondRate",
     "CalculationOfCTLiabilityFinancialYear2SecondRateOfTax", "CalculationOfCTLiabilityFinancialYear2TaxAtSecondRate"},
};

}  // namespace

// Chooses the money column for a financial year's figures. With no second year reported, both
// indexes give the total column; otherwise index 0 gives the first year's column and index 1 the
// second's.
int Section::PickedColumn(int index) const {
    if (tax_->second_year_reported == 0) return kTotal;
    return index == 0 ? kFirstYear : kSecondYear;
}

// Starts a row in the current table with its caption and hands the row back, so that the caller
// can chain an amount or a tag on to it.
CXBRLTableRow* Section::TextRow(const std::string& text) {
    CXBRLTableRow* row = table_->CreateRow();
    row->AddValue(kDescription, text);
    return row;
}

// Points the members at this CTAP's data before any helper runs, since the helpers read them
// without null checks. The early return comes before StartNote, so a CTAP lacking a calculator
// gets no heading either.
void Section::BuildContent(CXBRLReportContext* context) {
    CCorpTaxReportContextNonDimensional* report = ReportContextOf(context);
    data_ = &CTAPDataOf(report);
    tax_ = data_->corporationTax;
    years_ = data_->financialYears;
    associated_ = data_->associatedCompanies;
    // The three calculators exist for every CTAP the report collected; a CTAP without them has nothing to show.
    if (tax_ == nullptr || years_ == nullptr || associated_ == nullptr) return;

    StartNote(report, SectionKey::CorporationTaxChargeable, " CORPORATION TAX CHARGEABLE",
              " - Corporation Tax Chargeable");

    if (years_->has_figures != 0) AddFrankedInvestmentIncomeRows(report);

    if (!report->OptionsModel.getSuppressAssociatedCompanies()) {
        table_ = CreateTable();
        description_column_ = table_->CreateColumn(40, 16);
        first_year_column_ = table_->CreateColumn(10, 1);
        // This table has only a caption and a count, so the column pointers that may remain from
        // the franked investment income table are cleared; the tax table sets them all again.
        second_year_column_ = total_column_ = rate_column_ = nullptr;
        AddAssociatedCompaniesRows(report);
        table_->CreateRow();
    }

    table_ = CreateTable();
    description_column_ = table_->CreateColumn(15, 32);
    rate_column_ = table_->CreateColumn(10, 17);
    first_year_column_ = table_->CreateColumn(10, 6);
    second_year_column_ = table_->CreateColumn(10, 6);
    total_column_ = table_->CreateColumn(10, 4);
    // Only the money columns take the pound sign; the rate cells carry their own percent suffix.
    for (CXBRLTableColumn* c : {first_year_column_, second_year_column_, total_column_}) c->AddToHeading(kPoundSign);

    // The non-corporate distribution override replaces the year-by-year blocks altogether. Without
    // the override and without profits neither branch runs, and the table goes on to the charge
    // row.
    const bool ncd = tax_->ncd_override != 0;
    if (ncd) {
        AddNCDRows();
    } else if (tax_->has_profits != 0) {
        AddFinancialYearBlock(report, 0);
        AddFinancialYearBlock(report, 1);
        AddSingleLineRow(table_, kTotal);
    }
    // The total is the charge the summary shows, so that the one fact of both agrees.
    AddAmount(table_->CreateRow(), kTotal, tax_->ChargedTax(), Layout14D2Zero)
        ->SetTag(kCTChargeable, report->MoneyAttributes.get(), data_->YearContext, nullptr, true);
    // AddNCDRows has already shown the S13AA and S13AB charges above the total, so adding these
    // rows as well would repeat them.
    if (!ncd) AddSection13Rows();
    AddDoubleLineRow(table_, kTotal);
}

// Must run before BuildContent adds the total row: the closing "Use higher amount" caption has no
// figure of its own and leads into that total. Both charges are shown even when zero, unlike in
// AddSection13Rows.
void Section::AddNCDRows() {
    // The charge under the non-corporate distribution rules, the higher: its lines, the two charges compared and
    // the higher taken, which the note's total is.
    const CorpTaxCalcCorporationTax& c = *tax_;
    for (const CorpTaxCalcCorporationTax::NCDLine& line : c.ncd_lines) {
        CXBRLTableRow* row = TextRow(line.label);
        AddAmount(row, kFirstYear, line.profits, Layout16D0Zero);
        AddAmount(row, kTotal, line.tax, Layout14D2Zero);
    }
    AddSingleLineRow(table_, kTotal);
    AddAmount(TextRow("Net corporation tax chargeable under S13AA ICTA 1988:"), kTotal, c.s13aa_amount, Layout14D2Zero);
    AddAmount(TextRow("Corporation tax chargeable under S13AB ICTA 1988:"), kTotal, c.s13ab_amount, Layout14D2Zero);
    TextRow("Use higher amount");
    AddSingleLineRow(table_, kTotal);
}

// Lays out the table in one of two ways: a single financial year is written here, leaving out zero
// figures, while two years go to the shared row builder. The local column numbers are needed
// because this table has no rate column, so its money columns do not sit where the tax table's do.
void Section::AddFrankedInvestmentIncomeRows(CCorpTaxReportContextNonDimensional* report) {
    // This table's money columns: first year 1, second year 2, total 3.
    constexpr int first = 1, second = 2;
    const CorpTaxCalcFinancialYears& f = *years_;
    table_ = CreateTable();
    description_column_ = table_->CreateColumn(20, 17);
    first_year_column_ = table_->CreateColumn(10, 4);
    second_year_column_ = table_->CreateColumn(10, 4);
    total_column_ = table_->CreateColumn(10, 4);
    rate_column_ = nullptr;
    table_->CreateRow();
    TextRow("FRANKED INVESTMENT INCOME");
    if (f.single_year != 0) {
        if (NonZero(f.profit1)) AddAmount(TextRow("Profit"), second, f.profit1, Layout16D0Zero);
        if (NonZero(f.franked_investment_income1))
            AddAmount(TextRow("Franked investment income"), second, f.franked_investment_income1, Layout16D0Zero)
                ->SetTag(kFrankedInvestmentIncome, report->MoneyAttributes.get(), data_->YearContext, nullptr, false);
        // The total is the calculator's own figure, not a sum of the rows above, and its rules are
        // left out with it when it is zero.
        if (NonZero(f.augmented_profits1)) {
            AddSingleLineRow(table_, second);
            AddAmount(table_->CreateRow(), second, f.augmented_profits1, Layout16D0NilUK);
            AddDoubleLineRow(table_, second);
        }
    } else {
        tagged::AddTwoYearFrankedInvestmentIncomeRows(table_, f, "Franked investment income (apportioned)", first,
                                                      second);
    }
    table_->CreateRow();
}

// Shows either the memo line or a count per financial year. The count goes in column 1, directly
// after the caption, as this table has no rate column.
void Section::AddAssociatedCompaniesRows(CCorpTaxReportContextNonDimensional* report) {
    constexpr int count = 1;
    const CorpTaxCalcAssociatedCompanies& a = *associated_;
    if (a.has_associated_companies == 0) {
        TextRow("MEMO: THERE ARE NO ASSOCIATED COMPANIES");
        return;
    }
    TextRow("ASSOCIATED COMPANIES");
    TextRow(a.GetFinancialYear1Text())
        ->AddValue(count, a.financial_year_count1)
        ->SetTag(kAssociatedCompanies[0], report->IntegerAttributes.get(), data_->YearContext, nullptr, false);
    // The second year's row and its tagged fact depend on the calculator giving a caption for that
    // year; the first year's row has no such test.
    if (!a.GetFinancialYear2Text().empty())
        TextRow(a.GetFinancialYear2Text())
            ->AddValue(count, a.financial_year_count2)
            ->SetTag(kAssociatedCompanies[1], report->IntegerAttributes.get(), data_->YearContext, nullptr, false);
}

// Writes one financial year's rows: captions, rate lines, marginal relief, then the year's tax.
// BuildContent calls it for both indexes even when one year is reported, so the captions and rate
// lines are held back by tests on their own text or flag.
void Section::AddFinancialYearBlock(CCorpTaxReportContextNonDimensional* report, int index) {
    const CorpTaxCalcCorporationTax& c = *tax_;
    const int column = PickedColumn(index);
    const std::string year = c.GetFinancialYearText(index);
    if (!year.empty()) {
        TextRow("Financial Year")->AddValue(column, year);
        // The visible cell holds the calculator's wording for the year, so the plain year number
        // is tagged separately as a hidden fact, for example "2023" for a stored 2023.
        report->CreateHiddenTag(std::to_string(c.financial_year[index]), kYearElements[index].date, nullptr,
                                data_->YearContext, nullptr);
    }
    const std::string days = c.GetApportionedDaysText(index);
    if (!days.empty()) TextRow("Apportioned days")->AddValue(column, days);
    AddRateRows(report, index);
    AddMarginalReliefRows(index);
    if (c.has_financial_year_taxes != 0) {
        // One tax per financial year calculated; a year not calculated shows nothing of its own.
        const auto at = static_cast<std::size_t>(index);
        // The list may be shorter than the two indexes asked for: with one entry, index 1 fails
        // the test 1 < 1 and takes 0.0 instead of reading past the end.
        const double tax = at < c.financial_year_taxes.size() ? c.financial_year_taxes[at] : 0.0;
        AddAmount(table_->CreateRow(), kTotal, tax, Layout14D2Zero);
    }
}

void Section::AddRateRows(CCorpTaxReportContextNonDimensional* report, int index) {
    // The first rate is the calculator's main-rate line; the second its ring-fence line (or, with none, its
    // Northern Ireland line).
    const CorpTaxCalcCorporationTax& c = *tax_;
    const YearElements& names = kYearElements[index];
    const CXBRLContext* year = data_->YearContext;
    // Prints profit, rate and tax across one row, with the profit in the description column, so
    // that it reads as a profit "@" a rate "%" and then the tax. `first` picks the first-rate or
    // second-rate elements; an untagged line is still printed in full.
    const auto line = [&](double profit, double rate, double tax, bool first, bool tagged, int taxColumn) {
        CXBRLTableRow* row = table_->CreateRow();
        CXBRLDataValue* p = AddAmount(row, kDescription, profit, Layout16D0Blank);
        CXBRLDataValue* r = AddAmount(row, kRate, rate, LayoutD2NoNeg);
        r->SetPrefix("@ ");
        r->SetSuffix("%");
        CXBRLDataValue* t = AddAmount(row, taxColumn, tax, Layout14D2Zero);
        if (!tagged) return;
        p->SetTag(first ? names.firstProfit : names.secondProfit, report->MoneyAttributes.get(), year, nullptr, false);
        r->SetTag(first ? names.firstRate : names.secondRate, report->PercentAttributes.get(), year, nullptr, false);
        t->SetTag(first ? names.firstTax : names.secondTax, report->MoneyAttributes.get(), year, nullptr, false);
    };
    // This case prints the main-rate line alone and returns, so no ring-fence or Northern Ireland
    // line follows. Its column depends on marginal relief rather than on PickedColumn: the first
    // year's column when relief applies, otherwise the total column.
    if (c.ncd_rate_line[index] != 0) {
        line(c.main_rate_profit[index], c.main_rate[index], c.main_rate_tax[index], true, true,
             c.marginal_relief_applies != 0 ? kFirstYear : kTotal);
        return;
    }
    const int column = PickedColumn(index);
    if (c.has_main_line[index] != 0)
        line(c.main_rate_profit[index], c.main_rate[index], c.main_rate_tax[index], true, true, column);
    if (c.has_ring_fence_line[index] != 0)
        line(c.ring_fence_profit[index], c.ring_fence_rate[index], c.ring_fence_tax[index], false, true, column);
    // Both this line and the ring-fence line use the second-rate elements. When both are present
    // only the ring-fence line is tagged, as otherwise the same elements would be reported twice
    // for one year with different figures.
    if (c.has_northern_ireland_line[index] != 0)
        line(c.northern_ireland_profit[index], c.northern_ireland_rate[index], c.northern_ireland_tax[index], false,
             c.has_ring_fence_line[index] == 0, column);
}

// Adds up to two independent groups, each shown only if its leading caption is not empty; the
// captions that follow in a group are printed without a test of their own. The non-ring-fence
// group gives just the relief, while the other also carries the tax after relief into the total
// column.
void Section::AddMarginalReliefRows(int index) {
    const CorpTaxCalcCorporationTax& c = *tax_;
    const int column = PickedColumn(index);
    const std::string nonRingFence = c.GetRateLineText4(index);
    if (!nonRingFence.empty()) {
        AddAmount(TextRow(nonRingFence), column, c.non_ring_fence_marginal_relief[index], Layout14D2Zero);
        TextRow(c.GetRateLineText5(index));
        TextRow(c.GetRateLineText6(index));
        table_->CreateRow();
    }
    const std::string relief = c.GetRateLineText1(index);
    if (!relief.empty()) {
        AddAmount(TextRow(relief), column, c.marginal_relief[index], Layout14D2Zero);
        AddSingleLineRow(table_, column);
        AddAmount(TextRow(c.GetRateLineText2(index)), kTotal, c.tax_after_marginal_relief[index], Layout14D2Zero);
        TextRow(c.GetRateLineText3(index));
        table_->CreateRow();
    }
}

// Adds the S13AB, S13AA and higher amounts, each only when it is not zero, so a CTAP without such
// figures gets no rows here. BuildContent calls it after the charge row and before the closing
// double line. The higher amount sits on a row of its own beneath its caption.
void Section::AddSection13Rows() {
    const CorpTaxCalcCorporationTax& c = *tax_;
    if (NonZero(c.s13ab_amount))
        AddAmount(TextRow("Corporation tax chargeable under S13AB ICTA 1988:"), kFirstYear, c.s13ab_amount,
                  Layout16D2NilUK);
    if (NonZero(c.s13aa_amount))
        AddAmount(TextRow("Net corporation tax chargeable under S13AA ICTA 1988:"), kFirstYear, c.s13aa_amount,
                  Layout16D2NilUK);
    if (NonZero(c.use_higher_amount)) {
        TextRow("Use higher amount");
        AddAmount(table_->CreateRow(), kTotal, c.use_higher_amount, Layout16D2NilUK);
    }
}
