/*
 * Fills the four pages of the participators' loans supplement from one CTAP's loans object, either
 * into the facsimile's boxes (mode 1) or into the electronic return (mode 2). Each fetcher lists
 * box numbers against array indices, reads those boxes into a zeroed array and passes it to its
 * page's filler, so the indices on both sides must agree. The CTAP comes from the global
 * g_ComputeCTAPCode, which has to be set first. On pages 1 to 3 the filler counts the list, then
 * either walks a cursor along the row boxes or refers to a schedule, and writes the totals in both
 * cases.
 */
#include "outputs/ct600/CT600A.h"

#include <cstring>
#include <string>
#include <vector>

#include "busobjects/AboveTheLine.h"
#include "bustax/DateFormatter.h"
#include "outputs/ct600/CT600BoxWriters.h"
#include "outputs/ct600/CT600Fetch.h"
#include "outputs/ct600/PrintedSchedules.h"
#include "records/client/CTAPAccessors.h"
#include "records/client/ClientRecord.h"
#include "records/client/StringTableCTax.h"
#include "recordstore/kqhelpers.h"
#include "reportwriter/BoxHelper.h"
#include "taxdata/CTAPEnumerationSupport.h"

namespace {

constexpr const char* kSource = "CT600A";
constexpr const char* kTitle = "CT600A Form Error";
// These are ids of string table entries, not box numbers. Writers ending in ById take an id as it
// is; those ending in ByNames or ByStdNames take text already looked up through Name, which is
// what lets a row number be appended to it.
constexpr long kNull = 30511;
constexpr long kCompanyInformation = 30200;
constexpr long kLoansMade = 30210;
constexpr long kRepaidWithin = 30217;
constexpr long kRepaidAfter = 30220;
constexpr long kContinuationSheet = 30206;

std::string Name(long id) { return CStringTableCTax::GetString(static_cast<std::uint32_t>(id)).c_str(); }
std::string ListName(long id) { return Name(id) + Name(30486); }

// A participant's name as the row takes it: the electronic return's character set in fill mode 2.
std::string RowName(const std::string& name, int fillMode) {
    return fillMode == 2 ? SanitiseElementText(name.c_str()) : name;
}

// The list's rows go onto the schedule: the continuation tick, the schedule marked and its reference in the first
// row's name box.
void Overflow(TAXI_BOXDATA* boxes, int fillMode, int tickIndex, long tickParent, std::uint32_t schedule,
              int nameIndex, long nameParent) {
    (void)WriteStringBoxById(kBoxTick, boxes, tickIndex, fillMode, tickParent, kContinuationSheet, false, 0);
    (void)MarkScheduleRequired(schedule);
    (void)WriteStringBoxById(SeeScheduleText(schedule).c_str(), boxes, nameIndex, fillMode, nameParent, kNull, false,
                             0);
}

// The test is exact, so a negative amount or a fraction of a penny still goes to the writer.
void WriteIfNotZero(double amount, TAXI_BOXDATA* boxes, int index, int fillMode, long parent, long element) {
    if (amount != 0.0) (void)WriteMoneyBoxById(amount, boxes, index, fillMode, parent, element, false);
}

// Calls `write` for each director, then each other participant, of the loans object.
template <class Write>
void ForEachParticipant(const CCorpLoan& loans, Write write) {
    // Null lists and null entries are skipped before the callback, so they use up neither a row
    // number nor a box. The cast hands directors over as the base type, which lets one callback
    // serve both lists.
    if (const auto directors = loans.GetDirectors())
        for (const auto& d : *directors)
            if (d != nullptr) write(static_cast<const CCorpLoanParticipant&>(*d));
    if (const auto others = loans.GetOtherParticipants())
        for (const auto& p : *others)
            if (p != nullptr) write(*p);
}

// A repayment list of page 2 or 3: each participant `has` a repayment of, its figures from `get`.
template <class Has, class Get>
void WriteRepaymentRows(const CCorpLoan& loans, LoanRowCursor* cursor, long section, Has has, Get get) {
    const std::string parent = ListName(section);
    int row = 1;
    // Row number and cursor move only for participants that pass the test. If the first and third
    // of three qualify, they become rows 1 and 2 in adjacent boxes, with no gap between them.
    ForEachParticipant(loans, [&](const CCorpLoanParticipant& p) {
        if (!(p.*has)()) return;
        WriteLoanRepaymentRow((p.*get)(), p.GetName(), cursor, parent, row++);
        (void)AdvanceLoanRowCursor(cursor);
    });
}

}  // namespace

LoanRowCursor* AdvanceLoanRowCursor(LoanRowCursor* cursor) {
    if (cursor == nullptr) return cursor;
    // All four indices move, even those a list has no use for: the rows of page 1 read only the
    // name and first amount, and the other two just count up unread.
    ++cursor->name;
    ++cursor->first_amount;
    ++cursor->second_amount;
    ++cursor->date;
    return cursor;
}

counted_ptr<CCorpLoan> GetActiveCorpLoan() {
    // The loans are looked up by client, period and CTAP enumeration value, so the code held in
    // the global has to be converted first.
    const int ctap = static_cast<int>(CCTAPEnumerationSupport::Dvar1350ValueToCTAPEnum(g_ComputeCTAPCode));
    counted_ptr<CCorpLoan> loans = busobjects::GetCorpLoan(g_CTaxCurrency.client_ref, g_CTaxCurrency.period_id, ctap);
    // A CTAP whose loans were never kept has no loans object.
    if (loans == nullptr || !loans->IsPopulated()) return nullptr;
    return loans;
}

// The element names end in the row number while the box is found by the cursor's index. The two
// are counted separately, so the caller must move both on after each row.
void WriteLoanMadeRow(const CCorpLoanParticipant& participant, LoanRowCursor* cursor, const std::string& parent,
                      int row) {
    const std::string n = std::to_string(row);
    (void)WriteStdStringBoxByNames(RowName(participant.GetName(), cursor->fill_mode), cursor->boxes,
                                   static_cast<int>(cursor->name), cursor->fill_mode, parent, Name(30205) + n, false,
                                   0);
    (void)WriteMoneyBoxByStdNames(participant.GetLoanOutstanding().GetValue(), cursor->boxes,
                                  static_cast<int>(cursor->first_amount), cursor->fill_mode, parent, Name(30212) + n,
                                  false);
}

void WriteLoanRepaymentRow(const CCorpLoanRepayment& repayment, const std::string& name, LoanRowCursor* cursor,
                           const std::string& parent, int row) {
    const std::string n = std::to_string(row);
    const int mode = cursor->fill_mode;
    (void)WriteStdStringBoxByNames(RowName(name, mode), cursor->boxes, static_cast<int>(cursor->name), mode, parent,
                                   Name(30205) + n, false, 0);
    (void)WriteMoneyBoxByStdNames(repayment.GetRepaid(), cursor->boxes, static_cast<int>(cursor->first_amount), mode,
                                  parent, Name(30207) + n, false);
    (void)WriteMoneyBoxByStdNames(repayment.GetReleased(), cursor->boxes, static_cast<int>(cursor->second_amount),
                                  mode, parent, Name(30208) + n, false);
    // The electronic return is given the date itself, whereas the facsimile is given text already
    // formatted here.
    const std::string dateElement = Name(30209) + n;
    if (mode == 2)
        (void)WriteDateBoxByStdNames(repayment.GetDate(), cursor->boxes, static_cast<int>(cursor->date), mode, parent,
                                     dateElement);
    else
        (void)WriteStdStringBoxByNames(DateFormatter::FormatDate(repayment.GetDate()), cursor->boxes,
                                       static_cast<int>(cursor->date), mode, parent, dateElement, false, 0);
}

// Nothing here limits the rows, so for the facsimile the caller must first have checked that the
// list fits. On page 1 a seventh name would land on index 11, which is the first loan amount.
void WriteLoansMadeRows(counted_ptr<CCorpLoan> loans, LoanRowCursor* cursor) {
    if (loans == nullptr || cursor == nullptr) return;
    const std::string parent = ListName(kLoansMade);
    int row = 1;
    ForEachParticipant(*loans, [&](const CCorpLoanParticipant& p) {
        if (!p.HasLoanOutstanding()) return;
        WriteLoanMadeRow(p, cursor, parent, row++);
        (void)AdvanceLoanRowCursor(cursor);
    });
}

void WriteRepaidWithinNineMonthsRows(counted_ptr<CCorpLoan> loans, LoanRowCursor* cursor) {
    if (loans == nullptr || cursor == nullptr) return;
    // The test and the getter are passed separately and must belong to the same period, otherwise
    // rows would be chosen by one list and filled with the figures of the other.
    WriteRepaymentRows(*loans, cursor, kRepaidWithin, &CCorpLoanParticipant::HasRepaymentWithin9Months,
                       &CCorpLoanParticipant::GetRepaymentWithin9MonthsTotal);
}

void WriteRepaidAfterNineMonthsRows(counted_ptr<CCorpLoan> loans, LoanRowCursor* cursor) {
    if (loans == nullptr || cursor == nullptr) return;
    WriteRepaymentRows(*loans, cursor, kRepaidAfter, &CCorpLoanParticipant::HasRepaymentAfter9Months,
                       &CCorpLoanParticipant::GetRepaymentAfter9MonthsTotal);
}

double GetLoansOutstandingAtPeriodEnd(CCorpLoanTotals totals, COverwriteValue<double> outstanding) {
    // The flag decides, not the amount: a total overwritten with 0 is returned as 0 and does not
    // fall back to the calculated one.
    if (outstanding.IsOverwritten()) return outstanding.GetOverwriting();
    return totals.GetTotalOutstandingAtEnd();
}

// Page 4 has no rows, so the cursor's name index is borrowed for the loans outstanding and
// first_amount for the tax due.
void WriteLoansOtherInformation(counted_ptr<CCorpLoan> loans, LoanRowCursor* cursor) {
    if (loans == nullptr || cursor == nullptr) return;
    const CCorpLoanTotals totals = loans->GetCorpLoansTotals();
    const double outstanding = GetLoansOutstandingAtPeriodEnd(totals, loans->GetTotalLoansOutstanding());
    // Only an amount above nil is written, so an overwriting 0 leaves this box alone. The tax due
    // below goes to the writer whatever its value.
    if (kqdoubcmp(outstanding, 0.0) > 0)
        (void)WriteMoneyBoxById(outstanding, cursor->boxes, static_cast<int>(cursor->name), cursor->fill_mode, 30228,
                                30229, false);
    (void)WriteMoneyBoxById(totals.GetTaxDue(0), cursor->boxes, static_cast<int>(cursor->first_amount),
                            cursor->fill_mode, 30230, 30231, false);
}

bool FillCT600APage1(TAXI_BOXDATA* boxes, int fillMode) {
    const std::int32_t code = g_ComputeCTAPCode;
    const CT600Struct* record = GetCT600StructForCTAP(code);
    if (record == nullptr) return true;
    const CT600CompanyInformation& company = record->company_information;
    (void)WriteStringBoxById(FlattenMultiLineText(company.company_name), boxes, 0, fillMode, kCompanyInformation, kNull,
                             false, 0);
    (void)WriteTaxReferenceBoxById(company.tax_office_prefix, company.tax_district, company.tax_reference, boxes, 1,
                                   fillMode, kCompanyInformation, 30202);
    (void)WriteDateBoxById(GetCTAPStartDate(code), boxes, 2, fillMode, kCompanyInformation, 30013);
    (void)WriteDateBoxById(GetCTAPEndDate(code), boxes, 3, fillMode, kCompanyInformation, 30014);
    const counted_ptr<CCorpLoan> loans = GetActiveCorpLoan();
    if (loans == nullptr) return true;  // the company information alone
    if (loans->GetReleasedDuringReturnPeriod())
        (void)WriteStringBoxById(kBoxTick, boxes, 4, fillMode, kLoansMade, 30211, false, 0);
    // This count alone decides whether the rows fit, while WriteLoansMadeRows picks them by
    // HasLoanOutstanding. The two have to agree, or rows would run into the next column.
    const unsigned int n = loans->NumberOfItemsWithOutstanding();
    // Five loans are printed on the page; with six the facsimile prints no rows and names schedule
    // 3 instead. The electronic return takes the rows at any count, and above five it marks the
    // schedule as well.
    if (fillMode == 2 || n <= kCT600ALoanRows) {
        // Names start at index 5 and amounts at 11, as laid out in FetchCT600APage1Boxes. The
        // zeros are indices that loan rows do not read.
        LoanRowCursor cursor{5, 11, 0, 0, boxes, fillMode};
        WriteLoansMadeRows(loans, &cursor);
        if (fillMode == 2 && n > kCT600ALoanRows) (void)MarkScheduleRequired(3);
    } else {
        Overflow(boxes, fillMode, 18, kLoansMade, 3, 5, kNull);
    }
    // The totals follow either branch, so a page whose list went onto the schedule still carries
    // them.
    const CCorpLoanTotals totals = loans->GetCorpLoansTotals();
    (void)WriteMoneyBoxById(totals.GetTotalLoanOutstanding(0), boxes, 17, fillMode, kLoansMade, 30213, false);
    (void)WriteMoneyBoxById(totals.GetTaxBeforeRelief(0), boxes, 19, fillMode, kLoansMade, 30214, false);
    return true;
}

bool FillCT600APage2(TAXI_BOXDATA* boxes, int fillMode) {
    if (GetCT600StructForCTAP(g_ComputeCTAPCode) == nullptr) return true;
    const counted_ptr<CCorpLoan> loans = GetActiveCorpLoan();
    // Without a loans object this page stays empty, since the company details are written on page
    // 1 only.
    if (loans == nullptr) return true;
    const unsigned int n = loans->NumberOfItemsWithRepaidWithin9Months();
    if (fillMode == 2 || n <= kCT600ARepaymentRows) {
        // The columns lie six indices apart, one for each row: names 0 to 5, repaid 6 to 11,
        // released 12 to 17 and dates 18 to 23. The totals and the continuation tick take 24 to
        // 28.
        LoanRowCursor cursor{0, 6, 12, 18, boxes, fillMode};
        WriteRepaidWithinNineMonthsRows(loans, &cursor);
        if (fillMode == 2 && n > kCT600ARepaymentRows) (void)MarkScheduleRequired(4);
    } else {
        Overflow(boxes, fillMode, 26, kRepaidWithin, 4, 0, kRepaidWithin);
    }
    const CCorpLoanTotals totals = loans->GetCorpLoansTotals();
    // Nil totals leave their boxes untouched here, whereas page 1 passes its totals to the writer
    // whatever they are.
    WriteIfNotZero(totals.GetTotalRepaidWithin9Months(0), boxes, 24, fillMode, kRepaidWithin, 30215);
    WriteIfNotZero(totals.GetTotalReleasedWithin9Months(0), boxes, 25, fillMode, kRepaidWithin, 30216);
    WriteIfNotZero(totals.GetTotalRepaymentWithin9Months(0), boxes, 27, fillMode, kRepaidWithin, 30218);
    WriteIfNotZero(totals.GetReliefWithin9Months(0), boxes, 28, fillMode, kRepaidWithin, 30219);
    return true;
}

bool FillCT600APage3(TAXI_BOXDATA* boxes, int fillMode) {
    if (GetCT600StructForCTAP(g_ComputeCTAPCode) == nullptr) return true;
    const counted_ptr<CCorpLoan> loans = GetActiveCorpLoan();
    if (loans == nullptr) return true;
    const unsigned int n = loans->NumberOfItemsWithRepaidAfter9Months();
    if (fillMode == 2 || n <= kCT600ARepaymentRows) {
        // Index 0 is a separate box on this page, so each column starts one later than on page 2.
        // The sixth date is therefore at 24 and the totals begin at 25.
        LoanRowCursor cursor{1, 7, 13, 19, boxes, fillMode};
        WriteRepaidAfterNineMonthsRows(loans, &cursor);
        if (fillMode == 2 && n > kCT600ARepaymentRows) (void)MarkScheduleRequired(5);
    } else {
        Overflow(boxes, fillMode, 27, kRepaidAfter, 5, 1, kRepaidAfter);
    }
    const CCorpLoanTotals totals = loans->GetCorpLoansTotals();
    // These two totals depend on the list having entries, not on their amounts. With one repayment
    // of 500 and nothing released, the released total is still passed on as 0, while the two boxes
    // after them are tested on their own amounts.
    if (n > 0) {
        (void)WriteMoneyBoxById(totals.GetTotalRepaidAfter9Months(0), boxes, 25, fillMode, kRepaidAfter, 30215, true);
        (void)WriteMoneyBoxById(totals.GetTotalReleasedAfter9Months(0), boxes, 26, fillMode, kRepaidAfter, 30216,
                                true);
    }
    WriteIfNotZero(totals.GetTotalRepaymentAfter9Months(0), boxes, 28, fillMode, kRepaidAfter, 30226);
    WriteIfNotZero(totals.GetReliefAfter9Months(0), boxes, 29, fillMode, kRepaidAfter, 30227);
    return true;
}

bool FillCT600APage4(TAXI_BOXDATA* boxes, int fillMode) {
    if (GetCT600StructForCTAP(g_ComputeCTAPCode) == nullptr) return true;
    // The loans object needs no null check here, because WriteLoansOtherInformation returns at
    // once when it is null.
    LoanRowCursor cursor{0, 1, 0, 0, boxes, fillMode};
    WriteLoansOtherInformation(GetActiveCorpLoan(), &cursor);
    return true;
}

// ---- Fetching ---------------------------------------------------------------------------------------------------

namespace {

// One box to fetch: its place in the page's array, its number in the layout and its label for the
// failure message. CT600B.cpp has a different struct of the same name, so both must stay in
// unnamed namespaces.
struct BoxSpec {
    int index;
    long box;
    std::string label;
};

// The array is taken by reference so that N is its real length, and the range test follows the
// page's box count. Every failure reports the same source line, so the label is what tells the
// boxes apart.
template <std::size_t N>
void FetchAll(const std::vector<BoxSpec>& specs, TAXI_BOXDATA (&boxes)[N]) {
    for (const BoxSpec& s : specs) {
        if (s.index < 0 || static_cast<std::size_t>(s.index) >= N) continue;
        // A box the layout lacks is reported there; the others are still fetched and the page still filled.
        (void)FetchFacsimileBox(s.box, &boxes[s.index], "<" + s.label + ">", kTitle, kSource, __LINE__);
    }
}

std::string BoxLabel(long box) { return "Box " + std::to_string(box); }

// The rows of a repayment page, fetched row by row: name, repaid, released, date. `first` is the name box of row
// 1; the page's boxes of a column lie in order from it.
void RepaymentRows(std::vector<BoxSpec>* specs, int nameIndex, long nameBox, long repaidBox, long releasedBox,
                   long dateBox, const std::string& part, bool pageTwo) {
    // For row 3 of page 2, r is 2: the name goes from box 205 to index 2, the repaid amount from
    // 212 to 8, the released amount from 220 to 14 and the date from 228 to 20.
    for (int r = 0; r < static_cast<int>(kCT600ARepaymentRows); ++r) {
        const std::string n = std::to_string(r + 1);
        // The fifth date box of page 2 is labelled without its blank.
        const std::string date = pageTwo && r == 4 ? part + "Date" + n : part + " Date" + n;
        specs->push_back({nameIndex + r, nameBox + r, part + " Name" + n});
        // The steps of 6, 12 and 18 repeat kCT600ARepaymentRows as plain numbers. If that constant
        // changes, they and the cursors of pages 2 and 3 must change with it, or the columns would
        // overlap.
        specs->push_back({nameIndex + 6 + r, repaidBox + r, part + " Repaid" + n});
        specs->push_back({nameIndex + 12 + r, releasedBox + r, part + " Released" + n});
        specs->push_back({nameIndex + 18 + r, dateBox + r, date});
    }
}

}  // namespace

int FetchCT600APage1Boxes() {
    std::vector<BoxSpec> specs;
    for (int i = 0; i < 4; ++i) specs.push_back({i, 120L + i, BoxLabel(120L + i)});
    specs.push_back({4, 124, "Box A1"});
    // Five rows are fetched but the columns start six indices apart, so indices 10 and 16 are not
    // fetched and stay zeroed.
    for (int r = 0; r < static_cast<int>(kCT600ALoanRows); ++r) {
        const std::string n = std::to_string(r + 1);
        specs.push_back({5 + r, 126L + r, "Name " + n});
        specs.push_back({11 + r, 132L + r, "Loan " + n});
    }
    specs.insert(specs.end(), {{17, 137, "Box A2"}, {18, 138, "Box A2A"}, {19, 139, "Box A3"}});
    TAXI_BOXDATA boxes[kCT600APage1BoxCount] = {};
    // The fetch has to come before the fill, because the filler writes into the boxes this call
    // places in the array.
    FetchAll(specs, boxes);
    (void)FillCT600APage1(boxes, 1);
    return 0;
}

int FetchCT600APage2Boxes() {
    std::vector<BoxSpec> specs;
    // Each column's boxes are followed directly by the box that belongs under it: the repaid
    // amounts use 210 to 215 and their total is 216.
    RepaymentRows(&specs, 0, 203, 210, 218, 226, "Part2", true);
    specs.insert(specs.end(),
                 {{24, 216, "Box A4"}, {25, 224, "Box A5"}, {26, 232, "Box A5A"}, {27, 233, "Box A6"},
                  {28, 234, "Box A7"}});
    TAXI_BOXDATA boxes[kCT600APage2BoxCount] = {};
    FetchAll(specs, boxes);
    (void)FillCT600APage2(boxes, 1);
    return 0;
}

int FetchCT600APage3Boxes() {
    std::vector<BoxSpec> specs{{0, 330, "Part3 Loan Made During Period"}};
    // The first name index of 1 must match the cursor in FillCT600APage3, as index 0 is taken by
    // the entry above.
    RepaymentRows(&specs, 1, 335, 342, 350, 358, "Part3", false);
    specs.insert(specs.end(),
                 {{25, 348, "Box A8"}, {26, 356, "Box A9"}, {27, 364, "Box A9A"}, {28, 365, "Box A10"},
                  {29, 366, "Box A11"}});
    TAXI_BOXDATA boxes[kCT600APage3BoxCount] = {};
    FetchAll(specs, boxes);
    (void)FillCT600APage3(boxes, 1);
    return 0;
}

int FetchCT600APage4Boxes() {
    // Indices 0 and 1 are the two that FillCT600APage4 puts into its cursor.
    const std::vector<BoxSpec> specs{{0, 440, "Box A12"}, {1, 441, "Box A13"}};
    TAXI_BOXDATA boxes[kCT600APage4BoxCount] = {};
    FetchAll(specs, boxes);
    (void)FillCT600APage4(boxes, 1);
    return 0;
}
