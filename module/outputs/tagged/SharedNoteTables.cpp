/*
 * Lays out the note tables for directors' remuneration, leased cars, participator loans, warnings
 * and account analysis from figures that calculators and business objects have already worked out.
 * Each builder appends its tables to the section as it creates them, so creation order is page
 * order. Most return a pointer to a table or cell that the section's caller can go on to adjust.
 * Amounts are formatted here but not recalculated, and the choices made are about which rows,
 * rules and notes appear.
 */
#include "outputs/tagged/SharedNoteTables.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <list>
#include <string_view>
#include <utility>
#include <vector>

#include "bustaxaccounts/AccountTotals.h"
#include "computation/calculators/AccountsExpenseTotalsSource.h"
#include "computation/calculators/CorpTaxCalcTradeProfitLoss.h"
#include "outputs/computation_report/calculators/CorpTaxCalcDirectorsRemuneration.h"
#include "outputs/computation_report/calculators/CorpTaxCalcLeasedExpensiveCars.h"
#include "outputs/computation_report/calculators/CorpTaxCalcWarnings.h"
#include "outputs/tagged/TaggedReportConstants.h"
#include "records/client/FunctionalCurrency.h"
#include "recordstore/fac.h"
#include "recordstore/kqhelpers.h"
#include "reportwriter/ReportingHelper.h"
#include "sharedtypes/dates.h"

namespace tagged {

namespace {

// Returns the cell so that the caller can add a prefix or bold to it.
CXBRLDataValue* AddAmount(CXBRLTableRow* row, int column, double amount, const CXBRLUsingString& layout) {
    CXBRLDataValue* value = row->AddValue(column, amount);
    value->SetUsingString(layout);
    return value;
}

// Each pair is a column's width and style. The position in the list is the index that later
// AddValue calls use, so inserting a column means renumbering those calls.
CXBRLTable* NewTable(CXBRLSection& section, std::initializer_list<std::pair<int, unsigned>> columns) {
    CXBRLTable* table = section.CreateTable();
    for (const auto& [width, style] : columns) table->CreateColumn(width, style);
    return table;
}

}  // namespace

// ---- Directors' remuneration ---------------------------------------------------------------------------------------

std::string FormatDirectorAmount(double amount) {
    if (kqdoubcmp(amount, 0.0) == 0) return "          -";
    constexpr std::size_t kWidth = 12;
    std::string text = format_pounds(convert_pounds(amount));
    // Blanks the figure does not need go, down to the width; a figure wider than it is kept whole.
    const std::size_t blanks = text.find_first_not_of(' ');
    // Takes off as many leading blanks as bring the text down to 12 characters. With 15 characters
    // and 8 blanks, min(8, 3) = 3 go and 12 remain. With 14 characters and 1 blank, only that
    // blank goes and 13 remain, so no digit is lost. Text that is all blanks is left alone.
    if (text.size() > kWidth && blanks != std::string::npos) text.erase(0, std::min(blanks, text.size() - kWidth));
    return text;
}

DirectorsTables AddDirectorsRemunerationTables(CXBRLSection& section, const CorpTaxCalcDirectorsRemuneration& calc) {
    DirectorsTables made;
    // The three tables are created before any is filled, which fixes their order on the page. The
    // period table exists even for a single CTAP, where it stays empty.
    made.period = NewTable(section, {{80, 17}});
    made.heading = NewTable(section, {{30, 17}, {76, 17}});
    made.figures = section.CreateTable();
    made.figureColumns[0] = made.figures->CreateColumn(34, 17);
    const char* headings[5] = {"this year", "B/fwd", "Now paid", "Unpaid this year", "C/fwd"};
    for (int c = 1; c <= 5; ++c) {
        made.figureColumns[c] = made.figures->CreateColumn(16, 4);
        // Column 0 holds the name, so a heading or figure at index n belongs to column n + 1.
        made.figureColumns[c]->AddToHeading(headings[c - 1]);
        made.figureColumns[c]->AddToHeading(kPoundSign);
    }

    if (calc.several_ctaps != 0) {
        made.period->CreateRow()->AddValue(0, "The remuneration section of this report relates to the");
        made.period->CreateRow()->AddValue(0, "entire company period from " + calc.period_text)->SetBold();
    }
    made.heading->CreateRow()->AddValue(
        1,
        "Remuneration voted<-------------------------------- Remuneration not paid by statutory period "
        "-------------------------------->");

    // The columns in print order: voted, brought forward, now paid, unpaid this year, carried forward.
    const auto amounts = [](const DirectorRemunerationRow& r) {
        // This order must match the headings above, because both are placed by position alone.
        return std::array<double, 5>{r.voted, r.brought_forward, r.now_paid, r.unpaid_this_year, r.carried_forward};
    };
    for (const DirectorRemunerationRow& director : calc.rows) {
        CXBRLTableRow* row = made.figures->CreateRow();
        row->AddValue(0, director.name);
        const auto figures = amounts(director);
        for (int c = 0; c < 5; ++c) row->AddValue(c + 1, FormatDirectorAmount(figures[static_cast<std::size_t>(c)]));
    }
    // A total needs at least two directors, since for one it would only repeat the row above. The
    // totals come from the calculator and are added as numbers, unlike the directors' own figures,
    // which are ready-made text.
    if (calc.rows.size() >= 2) {
        CXBRLTableRow* rules = made.figures->CreateRow();
        for (int c = 1; c <= 5; ++c) rules->AddValue(c, new CXBRLSingleLine());
        CXBRLTableRow* totals = made.figures->CreateRow();
        const auto figures = amounts(calc.totals);
        for (int c = 0; c < 5; ++c) AddAmount(totals, c + 1, figures[static_cast<std::size_t>(c)], WholeCurrencyLayout);
    }
    // The closing double line is drawn for a single director too, but not for an empty table.
    if (!calc.rows.empty()) {
        CXBRLTableRow* rules = made.figures->CreateRow();
        for (int c = 1; c <= 5; ++c) rules->AddValue(c, new CXBRLDoubleLine());
    }
    if (CAccountTotalHelper::GetPostingCurrency() != 0) {
        // From here made.period refers to the table with the currency note and no longer to the
        // one created first. A caller that wants the first table cannot get it from the result in
        // this case.
        made.period = NewTable(section, {{80, 17}});
        made.period->CreateRow()->AddValue(0, GetReportCurrencyConversionNote("Directors' remuneration figures"));
    }
    return made;
}

// ---- Leased expensive cars -----------------------------------------------------------------------------------------

namespace {

// The characters of a UTF-8 text (a continuation byte starts none).
std::size_t CharacterCount(std::string_view text) {
    // Continuation bytes have the bit pattern 10xxxxxx and are skipped, so a pound sign of two
    // bytes followed by "5" counts as 2 characters, not 3.
    std::size_t count = 0;
    for (const char c : text)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;
    return count;
}

}  // namespace

// Fills lines greedily, word by word, and a run of blanks between words shrinks to one. At width
// 10, "alpha beta gamma" gives "alpha beta", since 5 + 1 + 4 is exactly 10, and then "gamma".
std::vector<std::string> WrapToColumn(const std::string& text, std::size_t width) {
    std::vector<std::string> lines;
    std::string line;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t start = text.find_first_not_of(' ', at);
        if (start == std::string::npos) break;
        std::size_t end = text.find(' ', start);
        if (end == std::string::npos) end = text.size();
        const std::string word = text.substr(start, end - start);
        at = end;
        // The test for an empty line keeps a word wider than the column from pushing a blank line
        // before it. Such a word is not split and stands on a line of its own.
        if (!line.empty() && CharacterCount(line) + 1 + CharacterCount(word) > width) {
            lines.push_back(line);
            line.clear();
        }
        line += (line.empty() ? "" : " ") + word;
    }
    // Empty or blank text still gives one empty line, so the result has at least one element.
    if (!line.empty() || lines.empty()) lines.push_back(line);
    return lines;
}

CXBRLDataValue* AddLeasedCarsSchedule(CXBRLSection& section, const CorpTaxCalcLeasedExpensiveCars& calc,
                                      const LeasedCarScheduleTable& schedule) {
    constexpr int kWorkingWidth = 45;
    CXBRLTable* table = NewTable(section, {{20, 17}, {kWorkingWidth, 17}, {10, 4}});
    table->GetColumns().at(2)->AddToHeading(kPoundSign);
    constexpr int kCar = 0, kRestriction = 1, kAmount = 2;
    // The period is named only when there is more than one CTAP to tell apart.
    if (calc.number_of_ctaps > 1)
        table->CreateRow()->AddValue(kRestriction, calc.period_text)->SetUsingString(WholeAmountLayout);
    for (const LeasedCarScheduleRow& car : schedule.rows) {
        // A working wider than its column goes on over the lines below; the disallowed amount stands on its last.
        const std::vector<std::string> working = WrapToColumn(car.working, kWorkingWidth);
        CXBRLTableRow* row = table->CreateRow();
        row->AddValue(kCar, car.description);
        // The first line of the working shares the row with the car's description, and row moves
        // down with each further line. For a working of three lines the description stands on the
        // first row and the amount on the third.
        for (std::size_t i = 0; i < working.size(); ++i) {
            if (i > 0) row = table->CreateRow();
            row->AddValue(kRestriction, working[i]);
        }
        AddAmount(row, kAmount, car.amount, WholeAmountZeroLayout);
    }
    table->CreateRow()->AddValue(kAmount, new CXBRLSingleLine());
    // The total is taken from the schedule and not added up here. Its cell is returned so that the
    // caller can work on it further.
    CXBRLDataValue* total = AddAmount(table->CreateRow(), kAmount, schedule.total, WholeAmountLayout);
    table->CreateRow()->AddValue(kAmount, new CXBRLDoubleLine());
    return total;
}

// ---- Loans to participators ----------------------------------------------------------------------------------------

CXBRLTable* CreateLoansTable(CXBRLSection& section) {
    CXBRLTable* table = section.CreateTable();
    table->SetBlankLineBeforeTable(true);
    // One inner list per column, with one heading line per string. The position in the outer list
    // is the column number, and the lists may differ in length. Being static, the headings are
    // built once, on the first call.
    static const std::vector<std::vector<const char*>> headings = {
        {"Name"},
        {"Loans", "Outstanding", "Brought", "Forward"},
        {"Loans Made", "in CTAP and", "Outstanding", "at its end"},
        {"Loans", "Outstanding", "at end of", "CTAP"},
        {"Repaid", "Released or", "Written Off", "after CTAP", "within 9", "months"},
        {"Repaid", "Released or", "Written Off", "after CTAP", "after 9", "months"},
    };
    // The name column is wider and has another style than the five amount columns. No rows are
    // added here, so the returned table has headings only.
    for (std::size_t c = 0; c < headings.size(); ++c) {
        CXBRLTableColumn* column = c == 0 ? table->CreateColumn(20, 17) : table->CreateColumn(13, 4);
        for (const char* line : headings[c]) column->AddToHeading(line);
        column->SetHeadingJustify(1);
    }
    return table;
}

std::string LoanTaxRateText(double rate) {
    // Formatted by hand so that no locale turns the decimal point into a comma. One decimal, or two for a rate
    // such as 33.75% that one decimal would misstate.
    const long hundredths = std::lround(std::fabs(rate) * 10000.0);
    // A rate of 0.3375 becomes 3375 hundredths of a percent: 33 before the point, 7 after it and a
    // last digit of 5, giving " x 33.75%". For 0.25 the last digit is 0 and is dropped, giving " x
    // 25.0%". The sign is written separately because the digits come from the absolute value, so
    // -0.25 gives " x -25.0%".
    std::string text = " x " + std::string(rate < 0 ? "-" : "") + std::to_string(hundredths / 100) + "." +
                       std::to_string(hundredths % 100 / 10);
    if (hundredths % 10 != 0) text += std::to_string(hundredths % 10);
    return text + "%";
}

std::string LongDateText(long day) {
    static constexpr const char* kMonthNames[12] = {"January",   "February", "March",    "April",
                                                    "May",       "June",     "July",     "August",
                                                    "September", "October",  "November", "December"};
    const civil::CivilDate c = civil::ToCivil(static_cast<std::int32_t>(day));
    // A month outside 1 to 12 gives an empty name, which keeps the index inside the table.
    const char* month = c.month >= 1 && c.month <= 12 ? kMonthNames[c.month - 1] : "";
    return std::to_string(c.day) + " " + month + " " + std::to_string(c.year);
}

namespace {

// Column numbers of the table that AddLoansTaxTable creates, and they must follow its column list.
constexpr int kLabel = 0, kWorkings = 1, kTaxAmount = 2;

CXBRLDataValue* PoundAmount(CXBRLTableRow* row, double amount) {
    CXBRLDataValue* value = AddAmount(row, kTaxAmount, amount, NarrowPenceZeroLayout);
    value->SetPrefix(kPoundSign);
    return value;
}

// One block of the tax table (all loans, or those before or after the split date); true when it added a row. "Not
// zero" is an exact comparison: the business objects give the figures as they are to print.
bool AddLoansTaxBlock(CXBRLTable* table, const CCorpLoanTotals& totals, int type) {
    std::string label;
    long date = 0;
    // This rate serves both the undivided case and the loans after the split. Only the block
    // before the split replaces it.
    double rate = totals.GetTaxRate();
    if (type == CCorpLoanTotals::PreSplit) {
        label = "Loans made before ";
        date = totals.GetDateToSplitTax().GetDay();
        rate = totals.GetTaxRatePreSpllt();
    } else if (type == CCorpLoanTotals::PostSplit) {
        label = "Loans made after ";
        date = totals.GetDateToSplitTax().GetDay();
    }
    bool added = false;
    // Undivided loans have no label and so no heading, and a split date of zero leaves the heading
    // out as well. A heading alone is enough for the block to count as added, even when no step
    // follows.
    if (date != 0 && !label.empty()) {
        CXBRLDataValue* heading = table->CreateRow()->AddValue(kLabel, label + LongDateText(date));
        heading->SetBold();
        heading->SetUnderline();
        added = true;
    }
    const std::string rateText = LoanTaxRateText(rate);
    // The chargeable type changes only the wording of the label. The figures are read in the same
    // way for both.
    const bool s455 = totals.GetTaxChargeableType() == CCorpLoanTotals::S455;
    // Each step pairs the base shown in the workings column with the tax or relief on it. Both
    // come from the totals, so the printed amount is not the product of the printed base and rate
    // worked out here.
    const struct {
        std::string label;
        double base;
        double amount;
    } steps[] = {
        {s455 ? "s455 tax chargeable" : "s419 tax chargeable", totals.GetTotalLoanOutstanding(type),
         totals.GetTaxBeforeRelief(type)},
        {"Less Relief Due within 9 months of CTAP", totals.GetTotalRepaymentWithin9Months(type),
         totals.GetReliefWithin9Months(type)},
        {"Less Relief Due 9 months after CTAP", totals.GetTotalRepaymentAfter9Months(type),
         totals.GetReliefAfter9Months(type)},
    };
    for (const auto& step : steps) {
        // The amount decides, not the base: a step with a base but no tax or relief is left out,
        // along with its label.
        if (step.amount == 0.0) continue;
        table->CreateRow()->AddValue(kLabel, step.label)->SetBold();
        CXBRLTableRow* row = table->CreateRow();
        auto* base = new CXBRLDoubleValue(step.base);
        base->SetUsingString(NarrowPenceZeroLayout);
        base->SetPrefix(kPoundSign);
        // The base and the rate share one cell, so the workings read as the pound amount followed
        // by text such as " x 33.75%".
        row->StreamTo(kWorkings) << base << rateText;
        PoundAmount(row, step.amount);
        added = true;
    }
    return added;
}

}  // namespace

void AddLoansTaxTable(CXBRLSection& section, const CCorpLoanTotals& totals) {
    CXBRLTable* table = NewTable(section, {{5, 32}, {10, 33}, {13, 4}});
    table->SetBlankLineBeforeTable(true);
    const bool split = totals.HasSplitTax();
    bool shown = false;
    if (split) {
        // Each block's result is stored before the two are combined. Calling both inside one ||
        // would skip the second block whenever the first had added a row.
        const bool before = AddLoansTaxBlock(table, totals, CCorpLoanTotals::PreSplit);
        if (before) table->CreateRow();
        const bool after = AddLoansTaxBlock(table, totals, CCorpLoanTotals::PostSplit);
        shown = before || after;
    } else {
        shown = AddLoansTaxBlock(table, totals, CCorpLoanTotals::AllLoans);
    }
    // The single rule closes the steps, so it is drawn only when some block added a row.
    if (shown) table->CreateRow()->AddValue(kTaxAmount, new CXBRLSingleLine());
    CXBRLTableRow* row = table->CreateRow();
    // The tax due is read for all loans together, even when the workings above are split by date.
    // When it is zero the table ends with the empty row just created.
    const double due = totals.GetTaxDue(CCorpLoanTotals::AllLoans);
    if (due == 0.0) return;
    // With split workings one more row is added, so two rows separate the rule from the tax due
    // line and the first stays empty.
    if (split && shown) row = table->CreateRow();
    const bool s455 = totals.GetTaxChargeableType() == CCorpLoanTotals::S455;
    row->AddValue(kLabel, s455 ? "s455 Tax Due" : "s419 Tax Due")->SetBold();
    PoundAmount(row, due)->SetBold();
    table->CreateRow()->AddValue(kTaxAmount, new CXBRLDoubleLine());
}

// ---- Warnings ------------------------------------------------------------------------------------------------------

namespace {

constexpr const char* kAccountsAdditionsLabel = "Additions registered in Ruvizevo Duzedorada:";
// The longest account name the note shows, in bytes, cut at a whole character.
constexpr std::size_t kAccountNameLength = 31;

std::string BoundedAccountName(const std::string& name) {
    // The name ends at its first NUL or at its size, whichever comes first, and only then is the
    // limit of 31 bytes applied.
    const std::size_t length = strnlen(name.c_str(), name.size());
    return name.substr(0, recordstore::fac::Utf8Cut(name.c_str(), length, kAccountNameLength));
}

}  // namespace

bool HasUnallocatedAccounts(const CorpTaxCalcTradeProfitLoss* trade) {
    // A null trade counts as having nothing missing. AddWarningsTables depends on this, as it uses
    // the pointer without another check once this returns true.
    return trade != nullptr && (trade->IsExpenseTypeMissing() || trade->IsIncomeTypeMissing());
}

CXBRLTable* AddWarningsTables(CXBRLSection& section, const CorpTaxCalcWarnings& warnings,
                              const CorpTaxCalcTradeProfitLoss* trade, bool additions, bool distributions,
                              const std::string& fragment) {
    // Reused for each table in turn, so the return value is the last one created. It stays null
    // when neither additions nor unallocated accounts are shown, even if the distributions
    // fragment was added.
    CXBRLTable* table = nullptr;
    const std::vector<AdditionsCheckLine>& lines = warnings.additions_lines;
    if (additions) {
        table = NewTable(section, {{10, 17}});
        table->CreateRow()->AddValue(0, "CAPITAL ALLOWANCES COMPUTATION -")->SetUnderline();
        table->CreateRow()->AddValue(0, warnings.GetAdditionsMessage());
        table->CreateRow();
        table = NewTable(section, {{20, 17}, {10, 8}});
        CXBRLTableRow* row = table->CreateRow();
        row->AddValue(0, "Additions registered in Vazivudi Rur");
        AddAmount(row, 1, warnings.additions_per_fixed_assets, WholeCurrencyLayout);
        table->CreateRow();
        if (!lines.empty()) {
            table = NewTable(section, {{10, 17}});
            table->CreateRow()->AddValue(0, kAccountsAdditionsLabel);
            table = NewTable(section, {{5, 8}, {20, 17}, {10, 6}, {10, 6}});
            for (const AdditionsCheckLine& line : lines) {
                CXBRLTableRow* addition = table->CreateRow();
                addition->AddValue(0, line.account_number);
                addition->AddValue(1, BoundedAccountName(line.account_description));
                AddAmount(addition, 2, line.additions, WholeAmountLayout);
            }
            // A single line needs no total and is followed by an empty row. With two or more, the
            // total goes in column 3, next to the amounts in column 2, and both columns are ruled.
            if (lines.size() == 1) {
                table->CreateRow();
            } else {
                CXBRLTableRow* rules = table->CreateRow();
                rules->AddValue(3, new CXBRLSingleLine());
                rules->AddValue(2, new CXBRLSingleLine());
                AddAmount(table->CreateRow(), 3, warnings.additions_lines_total, WholeCurrencyLayout);
                CXBRLTableRow* doubles = table->CreateRow();
                doubles->AddValue(3, new CXBRLDoubleLine());
                doubles->AddValue(2, new CXBRLDoubleLine());
            }
            table->CreateRow();
        }
    }
    // The fragment stands between the additions figures and the reminder that closes them, which
    // is why the additions are handled in two separate blocks.
    if (distributions) section.CreateEmbededFragment(fragment);
    if (additions) {
        // Without lines the label appears here, after the fragment, with a zero beside it. With
        // lines it was already printed as a heading above them.
        if (lines.empty()) {
            table = NewTable(section, {{20, 17}, {10, 8}});
            CXBRLTableRow* row = table->CreateRow();
            row->AddValue(0, kAccountsAdditionsLabel);
            AddAmount(row, 1, 0.0, WholeCurrencyLayout);
            table->CreateRow();
        }
        table = NewTable(section, {{10, 17}});
        table->CreateRow()->AddValue(0, "    PLEASE CHECK THE ENTRIES ON THE FIXED ASSET SCREENS FOR ACCURACY");
    }
    // The two messages are independent, so a trade that lacks both types gets both in the same
    // table, expenses first.
    if (HasUnallocatedAccounts(trade)) {
        table = NewTable(section, {{10, 17}});
        table->CreateRow();
        if (trade->IsExpenseTypeMissing()) {
            table->CreateRow()->AddValue(0,
                                         "There are accounts added which have not been allocated to an Expense Type.");
            table->CreateRow()->AddValue(0,
                                         "Please go to Edit | Vazivudi Rur Accounts | Global Disallowed Trading "
                                         "Expenses and allocate the relevant Expense Type");
        }
        if (trade->IsIncomeTypeMissing()) {
            table->CreateRow()->AddValue(0,
                                         "There are accounts added which have not been allocated to an Income Type.");
            table->CreateRow()->AddValue(0,
                                         "Please go to Edit | Vazivudi Rur Accounts | Global Disallowed Income "
                                         "Expenses and allocate the relevant Income Type");
        }
    }
    return table;
}

// ---- Account analysis ----------------------------------------------------------------------------------------------

namespace {

// One narrative line of an account table.
struct AnalysisLine {
    // Common form for both kinds of narrative, so that one function can lay out either. The trade
    // is 0 for the lines of a selected total, whose rows are given no trade id.
    std::string narrative;
    double amount;
    double disallowed;
    long trade;
};

// Column numbers of the account table. The currency note at the end of the analysis uses the first
// of them for its only column.
constexpr int kAnalysisDescription = 0, kAnalysisTrade = 1, kAnalysisAmount = 2, kAnalysisDisallowed = 3;

// An account of 0 marks an analysed account, whose amounts are shown without apportioning. Any
// other number marks a selected total, which is apportioned when the CTAP is a true part of the
// period. Days of {90, 365} apportion, while {365, 365} and {0, 365} do not.
CXBRLTotalingTable* AddAccountTable(CXBRLSection& section, std::uint32_t account, const std::string& name,
                                    const std::vector<AnalysisLine>& lines, std::pair<long, long> days,
                                    const std::function<std::string(long)>& tradeName) {
    CXBRLTotalingTable* table = section.CreateTotalingTable();
    table->SetBlankLineBeforeTable();
    table->SetTotalUsingString(WholeAmountZeroLayout);
    CXBRLTableColumn* description = table->CreateColumn(20, 17);
    CXBRLTableColumn* trade = table->CreateColumn(15, 18);
    CXBRLTableColumn* amount = table->CreateColumn(13, 4);
    CXBRLTableColumn* disallowed = table->CreateColumn(13, 4);
    table->SetDescriptionColumn(kAnalysisDescription);
    table->SetDescriptionColumn(kAnalysisTrade);
    description->AddToHeading(name);
    description->SetHeadingJustify(1);
    description->SetHeadingAttribute(41);
    trade->AddToHeading("Trade");
    amount->AddToHeading("Amount");
    amount->AddToHeading(new CXBRLSingleLine());
    amount->AddToHeading(kPoundSign);
    disallowed->AddToHeading("Disallowed");
    disallowed->AddToHeading(new CXBRLSingleLine());
    disallowed->AddToHeading(kPoundSign);

    // A selected total is the period's: a CTAP that is only part of the period shows its share of it.
    if (account != 0 && days.first >= 1 && days.first < days.second) table->AddApportioning(days.first, days.second);
    for (const AnalysisLine& line : lines) {
        CXBRLTableRow* row = table->CreateRow();
        row->AddValue(kAnalysisDescription, line.narrative);
        AddAmount(row, kAnalysisAmount, line.amount, WholeAmountZeroLayout);
        AddAmount(row, kAnalysisDisallowed, line.disallowed, WholeAmountLayout);
        // The callback may be unset, and calling an empty std::function would throw. Without it,
        // or when it returns no name, the trade cell is not created.
        const std::string trading = tradeName ? tradeName(line.trade) : std::string();
        if (!trading.empty()) row->AddValue(kAnalysisTrade, trading);
    }
    return table;
}

}  // namespace

bool HasAccountAnalysis(const AccountsExpenseTotalsSource& source) {
    // Looks at the same two sources that AddAccountAnalysisTables walks, so the two must change
    // together. The currency note is not counted as analysis.
    std::list<AccountsExpenseTotalsSource::AccountDetailsRow> analysed;
    source.GetAccountDetails(analysed);
    return !source.selected_totals.empty() || !analysed.empty();
}

CXBRLTotalingTable* AddAccountAnalysisTables(CXBRLSection& section, const AccountsExpenseTotalsSource& source,
                                             std::int32_t ctapNumber, std::pair<long, long> days,
                                             const std::function<std::string(long)>& tradeName) {
    // Points to the latest table throughout and is returned at the end. Selected totals come
    // first, then analysed accounts, then the currency note. It is null when none of them gives a
    // table.
    CXBRLTotalingTable* table = nullptr;
    for (const AccountsExpenseTotalsSource::TotalsRow& total : source.selected_totals) {
        std::list<AccountsExpenseTotalsSource::TotalsNarrativeRow> narratives;
        source.GetTotalsAccountNarratives(narratives, total.first_key, total.second_key);
        std::vector<AnalysisLine> lines;
        for (const auto& n : narratives) lines.push_back(AnalysisLine{n.narrative, n.amount, n.disallowed_amount, 0});
        table = AddAccountTable(section, total.first_key, total.account_name, lines, days, tradeName);
    }
    std::list<AccountsExpenseTotalsSource::AccountDetailsRow> analysed;
    source.GetAccountDetails(analysed);
    for (const AccountsExpenseTotalsSource::AccountDetailsRow& account : analysed) {
        std::list<AccountsExpenseTotalsSource::PostingNarrativeRow> narratives;
        source.GetAnalysisAccountNarratives(narratives, account.account_number);
        std::vector<AnalysisLine> lines;
        // A ctapNumber of -1 keeps everything, and a posting with CTAP 0 is kept in any report.
        // For ctapNumber 2, postings numbered 0 and 2 stay and those numbered 1 are dropped.
        for (const auto& n : narratives) {
            // A report of one CTAP leaves out the postings of the period's other CTAPs.
            if (ctapNumber != -1 && n.ctap_no != 0 && static_cast<std::int32_t>(n.ctap_no) != ctapNumber) continue;
            lines.push_back(AnalysisLine{n.narrative, n.amount, n.disallowed_amount, static_cast<long>(n.trade_id)});
        }
        // The table is added even when the filter above left no lines, so the account then appears
        // with its headings alone.
        table = AddAccountTable(section, 0, account.account_name, lines, days, tradeName);
    }
    if (CAccountTotalHelper::GetPostingCurrency() != 0) {
        // The note gets a table of its own, which becomes the one returned in place of the last
        // account's table.
        table = section.CreateTotalingTable();
        table->SetBlankLineBeforeTable();
        table->CreateColumn(85, 17);
        table->SetDescriptionColumn(kAnalysisDescription);
        table->CreateRow()->AddValue(kAnalysisDescription, GetReportCurrencyConversionNote("Account Analysis figures"));
    }
    return table;
}

}  // namespace tagged
