// The printed schedules that continue the directors' remuneration page (schedules 0-2), the loans to participators
// pages of the CT600A (schedules 3-5) and the group relief and EUFT pages of the CT600C (schedules 6-9) when their
// lists do not fit the facsimile.
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "bustax/DateFormatter.h"
#include "outputs/ct600/CT600A.h"
#include "outputs/ct600/CT600C.h"
#include "outputs/ct600/PrintedSchedules.h"
#include "outputs/ct600/ScheduleColumns.h"
#include "records/client/CTAPAccessors.h"
#include "records/client/ClientRecord.h"
#include "records/pages/losses/LossesPageReaders.h"
#include "records/pages/schedules/GroupReliefSurrendered.h"
#include "records/pages/schedules/SchedulePageReaders.h"
#include "records/schedules/DirectorsAndLeasedCars.h"
#include "recordstore/kqhelpers.h"
#include "reporting/WrapReporting.h"

using namespace ct600schedules;

namespace {

// Each set lists column numbers with their widths and closes with an empty entry. Cell, Heading
// and rp_gotocolumn address columns by these numbers, so renumbering one means changing the
// functions that print into it.
constexpr RP_COLUMN_ROW kRemunerationSet[] = {Left(1000, 25), Left(1001, 25), Left(1002, 20), Left(1003, 20), {}};
constexpr RP_COLUMN_ROW kAdjustmentsSet[] = {Left(1000, 25), Left(1001, 20), {}};
constexpr RP_COLUMN_ROW kDatesSet[] = {Left(1000, 25), Left(1001, 25), Left(1002, 11), Left(1003, 11), {}};
constexpr RP_COLUMN_ROW kCompanySet[] = {Left(1000, 25), Left(1001, 25), Left(1002, 20), Right(1003, 20), {}};
constexpr RP_COLUMN_ROW kLoansSet[] = {Left(1000, 25), Right(1001, 20), {}};
constexpr RP_COLUMN_ROW kRepaymentsSet[] = {Left(1000, 25), Right(1001, 20), Right(1002, 20), Left(1003, 20), {}};

// Stops at the first NUL or at the end of the array, so a field filled to its last byte without a
// NUL is read whole and not beyond.
template <std::size_t N>
std::string Field(const char (&field)[N]) {
    return std::string(field, strnlen(field, N));
}

// One row of a group relief or EUFT list as the schedules print it.
struct CompanyRow {
    // The texts are copies, so a row does not depend on the list it was made from.
    std::string name;
    // Day numbers, turned into date text only when the row is printed.
    long start = 0;
    long end = 0;
    std::string reference[3];
    double amount = 0;
};

// What differs between the four company lists. Their columns are shared, so the headings must
// follow the order of kCompanySet: name, period, reference, amount.
struct CompanySchedule {
    const char* title;
    const char* headings[4];
    const char* totalLabel;
};

// Prints the headings, one line per row in the order given, and a ruled total. An empty list still
// prints its headings and a total of 0, which is why the callers need no test for it.
void PrintCompanySchedule(const CompanySchedule& schedule, const std::vector<CompanyRow>& rows) {
    SetPeriod(13);
    StartSchedule(schedule.title, 13, kCompanySet, schedule.headings, 4, 2);
    double total = 0.0;
    for (const CompanyRow& row : rows) {
        Cell(1000, row.name);
        Cell(1001, kq::DateText(row.start) + " - " + kq::DateText(row.end));
        // The three parts always print with both slashes: parts 123, 45678 and 90123 give
        // 123/45678/90123, and an empty part leaves its slash standing.
        Cell(1002, row.reference[0] + "/" + row.reference[1] + "/" + row.reference[2]);
        Cell(1003, Pounds(row.amount));
        // Adds the amounts themselves, not the texts that Pounds makes of them.
        total += row.amount;
        rp_flushlb();
    }
    rp_flushlb();
    rp_gotocolumn(1003);
    // Kind 1 draws the single rule above the total; kind 2 further down draws the double rule
    // beneath it.
    rp_printIBM(1, 0, 0);
    rp_flushlb();
    Heading(1000, schedule.totalLabel, WidthOf(kCompanySet, 1000));
    Cell(1003, Pounds(total));
    rp_flushlb();
    rp_gotocolumn(1003);
    rp_printIBM(2, 0, 0);
    rp_flushlb();
}

// Serves any row type with these period and reference members. The name and amount are passed in
// because their members are called differently from list to list, such as surrendering_company and
// claimant_name. The name must be a 256-byte array or the call does not compile.
template <class Row>
CompanyRow CompanyRowOf(const Row& row, const char (&name)[256], double amount) {
    CompanyRow out;
    out.name = Field(name);
    out.start = row.period_start;
    out.end = row.period_end;
    out.reference[0] = Field(row.tax_reference_1);
    out.reference[1] = Field(row.tax_reference_2);
    out.reference[2] = Field(row.tax_reference_3);
    out.amount = amount;
    return out;
}

}  // namespace

// Reads the directors' page again, then prints one line per director in list order. The argument
// is not used: the CTAP comes from g_ComputeCTAPCode, as in the other schedules of directors and
// group relief.
void PrintDirectorsRemunerationSchedule(RP_INIT_t*) {
    const std::int32_t code = g_ComputeCTAPCode;
    (void)ReadDirectorsRemuneration(code);  // a CTAP without figures prints the headings alone
    static constexpr const char* kHeadings[] = {"%aName of director", "%aNational Insurance number", "%aSalary",
                                                "%aBonus, fee or commission"};
    StartSchedule("%aNet remuneration voted after adjustments\n", 21, kRemunerationSet, kHeadings, 4, 1);
    // The pound signs stand on a line of their own under the two money headings, so the amounts
    // below are printed without one.
    rp_gotocolumn(1002);
    (void)rp_print("%a      \u00a3", 21);
    rp_gotocolumn(1003);
    (void)rp_print("%a                \u00a3", 21);
    rp_flushlb();
    const CT600Struct* record = GetCT600StructForCTAP(code);
    // Tested only after the headings are out, so a CTAP without a return record still gets the
    // headed schedule.
    if (record == nullptr) return;
    for (const CT600DirectorNode* d = record->directors_remuneration.directors; d != nullptr; d = d->next) {
        char amount[64];
        Cell(1000, Field(d->name));
        Cell(1001, Field(d->niNumber));
        std::snprintf(amount, sizeof amount, "%.2f", d->salary);
        // The same buffer takes the bonus next, so the salary has to be handed over before the
        // second snprintf.
        Cell(1002, amount);
        std::snprintf(amount, sizeof amount, "%.2f", d->bonus);
        Cell(1003, amount);
        rp_flushlb();
    }
}

// Unlike the remuneration schedule, this one and the dates schedule do not call the reader. They
// print whatever directors' data the return record already holds, so that data must have been
// loaded before.
void PrintDirectorsAdjustmentsSchedule(RP_INIT_t*) {
    static constexpr const char* kHeadings[] = {"%aDescription", "%aAdjustment"};
    StartSchedule("%aAdjustments to reconcile\n", 21, kAdjustmentsSet, kHeadings, 2, 1);
    const CT600Struct* record = GetCT600StructForCTAP(g_ComputeCTAPCode);
    if (record == nullptr) return;
    for (const CT600DirectorsReconciliationRow* a = record->directors_remuneration.adjustments; a != nullptr;
         a = a->next) {
        char amount[64];
        // The pound sign goes with each amount here, as this schedule has no line of signs under
        // its headings. snprintf cuts a text too long for the buffer instead of overrunning it.
        std::snprintf(amount, sizeof amount, "\u00a3%.2f", static_cast<double>(a->amount));
        Cell(1000, Field(a->description));
        Cell(1001, amount);
        rp_flushlb();
    }
}

void PrintDirectorsDatesSchedule(RP_INIT_t*) {
    static constexpr const char* kHeadings[] = {"%aName of director", "%aNational Insurance number",
                                                "%aDate commenced", "%aDate ceased"};
    StartSchedule("%aDate of commencement or cessation of directorship during period of account\n", 21, kDatesSet,
                  kHeadings, 4, 1);
    const CT600Struct* record = GetCT600StructForCTAP(g_ComputeCTAPCode);
    if (record == nullptr) return;
    // The bounds are those of the client's accounting period, not of the CTAP, so two CTAPs of one
    // period would list the same dates.
    const long start = g_CTaxCurrency.period_start.GetDay();
    const long end = g_CTaxCurrency.period_end.GetDay();
    // Both ends count: in a period from day 40000 to 40364, day 40364 is inside and 40365 is not.
    auto within = [&](long day) { return day >= start && day <= end; };
    for (const CT600DirectorNode* d = record->directors_remuneration.directors; d != nullptr; d = d->next) {
        // One date inside the period is enough to list the director. Both dates are then printed,
        // so the other may lie outside it.
        if (!within(d->dateCommenced) && !within(d->dateCeased)) continue;
        Cell(1000, Field(d->name));
        Cell(1001, Field(d->niNumber));
        Cell(1002, kq::DateText(d->dateCommenced));
        Cell(1003, kq::DateText(d->dateCeased));
        rp_flushlb();
    }
}

// Reads the claims, copies the linked list into rows and leaves layout and total to
// PrintCompanySchedule. The read has to come first, since the rows are taken from the record it
// fills.
void PrintGroupReliefClaimsSchedule(RP_INIT_t*) {
    const std::int32_t code = g_ComputeCTAPCode;
    (void)ReadScheduleC1(code, false);  // a CTAP without claims prints an empty list
    std::vector<CompanyRow> rows;
    if (const CT600Struct* record = GetCT600StructForCTAP(code))
        for (const CT600ScheduleC1Row* r = record->schedule_c_part_1.rows; r != nullptr; r = r->next)
            rows.push_back(CompanyRowOf(*r, r->surrendering_company, r->amount_claimed));
    PrintCompanySchedule({"%aClaims to group relief\n",
                          {"%aName of surrendering company", "%aAccounting period of surrendering co.",
                           "%aTax reference", "%aAmount claimed"},
                          "%aTotal C1"},
                         rows);
}

// Same path as the claims schedule, but over the surrendered rows, with the claimant as the
// company named.
void PrintGroupReliefSurrendersSchedule(RP_INIT_t*) {
    const std::int32_t code = g_ComputeCTAPCode;
    (void)ReadSurrenderedGroupRelief(code);  // a CTAP without surrenders prints an empty list
    std::vector<CompanyRow> rows;
    if (const CT600Struct* record = GetCT600StructForCTAP(code))
        for (const CT600GroupReliefSurrenderedRow* r = record->group_relief_surrendered.rows; r != nullptr; r = r->next)
            rows.push_back(CompanyRowOf(*r, r->claimant_name, r->amount));
    PrintCompanySchedule({"%aAmounts surrendered as group relief\n",
                          {"%aName of claimant company", "%aAccounting period of claimant co.", "%aTax reference",
                           "%aAmount surrendered"},
                          "%aTotal C2"},
                         rows);
}

// Here the rows come from EUFTClaimPrintRows and not from a list in the return record, so no
// record test is needed in this function.
void PrintEUFTClaimsSchedule(RP_INIT_t*) {
    const std::int32_t code = g_ComputeCTAPCode;
    (void)ReadScheduleCPart3(code, false);
    std::vector<CompanyRow> rows;
    // EUFTRow serves claims and surrenders alike, so company_name is the surrendering company here
    // and the claiming one in the surrenders schedule.
    for (const EUFTRow& r : EUFTClaimPrintRows(code)) rows.push_back(CompanyRowOf(r, r.company_name, r.amount));
    PrintCompanySchedule({"%aEUFT claimed\n",
                          {"%aName of company surrendering", "%aAccounting period of surrendering co.",
                           "%aTax reference", "%aAmount claimed"},
                          "%aTotal C3"},
                         rows);
}

void PrintEUFTSurrendersSchedule(RP_INIT_t*) {
    const std::int32_t code = g_ComputeCTAPCode;
    (void)ReadEUFTSurrender(code, false);
    std::vector<CompanyRow> rows;
    for (const EUFTRow& r : EUFTSurrenderPrintRows(code)) rows.push_back(CompanyRowOf(r, r.company_name, r.amount));
    PrintCompanySchedule({"%aEUFT surrendered\n",
                          {"%aName of company claiming", "%aAccounting period of claimant co.", "%aTax reference",
                           "%aAmount surrendered"},
                          "%aTotal C4"},
                         rows);
}

// ---- Loans to participators (schedules 3-5) ---------------------------------------------------------------------

namespace {

// A single (1) or double (2) rule under each of the columns.
void Rules(int kind, std::initializer_list<int> columns) {
    for (int column : columns) {
        rp_gotocolumn(column);
        rp_printIBM(kind, 0, 0);
    }
}

// The foot of a loans schedule: rules over the totals, "Total" and the totals at their columns, double rules.
void LoanTotals(const std::vector<std::pair<int, double>>& totals, const RP_COLUMN_ROW* set) {
    // Taken from the totals themselves, so the rules fall under exactly the columns that get a
    // figure.
    std::vector<int> columns;
    for (const auto& t : totals) columns.push_back(t.first);
    rp_flushlb();
    for (int column : columns) Rules(1, {column});
    rp_flushlb();
    Heading(1000, "%aTotal", WidthOf(set, 1000));
    // The figures are the caller's and are not added up here, unlike in PrintCompanySchedule.
    for (const auto& [column, amount] : totals) Cell(column, Pounds(amount));
    rp_flushlb();
    for (int column : columns) Rules(2, {column});
    rp_flushlb();
}

// Used for both the heading and the cells of the date column, which keeps them in line with each
// other. The spaces take up part of that column's width of 20.
constexpr int kDateIndent = 2;

const char* const kLoanRepaymentHeadings[] = {"%aName of participator or associate", "%aAmount repaid",
                                              "%aAmount released or written off",
                                              "%aDate of repayment, release or write off"};

// Has and Get are pointers to member functions of CCorpLoanParticipant, so both repayment
// schedules share this code and differ only in the repayment they ask about. A null loans pointer
// prints the headings and the totals passed in, with no rows between.
template <class Has, class Get>
void PrintLoanRepaymentSchedule(const char* title, Has has, Get get, double repaid, double released,
                                const CCorpLoan* loans) {
    // The dates stand apart from the amounts released, whose column ends where theirs begins.
    StartSchedule(title, 13, kRepaymentsSet, kLoanRepaymentHeadings, 3, 0);
    // StartSchedule was given a count of 3, which leaves the fourth heading to be set here with
    // its indent.
    Heading(1003, kLoanRepaymentHeadings[3], WidthOf(kRepaymentsSet, 1003), kDateIndent);
    rp_flushlb();
    rp_flushlb();
    if (loans != nullptr) {
        // The Has test comes first, so the repayment is fetched only from a participant that
        // reports having one.
        auto row = [&](const CCorpLoanParticipant& p) {
            if ((p.*has)()) PrintLoanRepaymentRow(p, (p.*get)());
        };
        // Directors are printed before the other participants. A missing list or a null entry is
        // passed over without a line.
        if (const auto directors = loans->GetDirectors())
            for (const auto& d : *directors)
                if (d != nullptr) row(*d);
        if (const auto others = loans->GetOtherParticipants())
            for (const auto& o : *others)
                if (o != nullptr) row(*o);
    }
    LoanTotals({{1001, repaid}, {1002, released}}, kRepaymentsSet);
}

}  // namespace

// Fills the columns of kLoansSet, so that schedule must already be started. It prints whatever
// loan it is given; leaving out those with nothing outstanding is up to the caller.
void PrintLoanParticipantRow(const CCorpLoanParticipant& participant) {
    Cell(1000, participant.GetName());
    Cell(1001, Pounds(participant.GetLoanOutstanding().GetValue()));
    rp_flushlb();
}

// Fills the four columns of kRepaymentsSet. The repayment is passed separately because one
// participant can have one within nine months and another after.
void PrintLoanRepaymentRow(const CCorpLoanParticipant& participant, const CCorpLoanRepayment& repayment) {
    Cell(1000, participant.GetName());
    Cell(1001, Pounds(repayment.GetRepaid()));
    Cell(1002, Pounds(repayment.GetReleased()));
    Cell(1003, std::string(kDateIndent, ' ') + DateFormatter::FormatDate(repayment.GetDate()));
    rp_flushlb();
}

// Lists the participants with a loan outstanding, directors first. The foot is printed even
// without an active loan record, with a total of 0.
void PrintLoansMadeSchedule(RP_INIT_t*) {
    SetPeriod(12);
    static constexpr const char* kHeadings[] = {"%aName of participator or associate", "%aAmount of loan"};
    StartSchedule("%aPart 1: Loans Made During The Return Period\n", 13, kLoansSet, kHeadings, 2, 2);
    const counted_ptr<CCorpLoan> loans = GetActiveCorpLoan();
    double total = 0.0;
    if (loans != nullptr) {
        auto row = [](const CCorpLoanParticipant& p) {
            if (p.HasLoanOutstanding()) PrintLoanParticipantRow(p);
        };
        if (const auto directors = loans->GetDirectors())
            for (const auto& d : *directors)
                if (d != nullptr) row(*d);
        if (const auto others = loans->GetOtherParticipants())
            for (const auto& o : *others)
                if (o != nullptr) row(*o);
        // Taken from the loan record's own totals and not summed from the rows printed above.
        total = loans->GetCorpLoansTotals().GetTotalLoanOutstanding(0);
    }
    LoanTotals({{1001, total}}, kLoansSet);
}

void PrintLoansRepaidWithinNineMonthsSchedule(RP_INIT_t*) {
    SetPeriod(12);
    const counted_ptr<CCorpLoan> loans = GetActiveCorpLoan();
    // Without an active loan record a default totals object is used, so the calls below need no
    // null test and the schedule still prints its headings and foot.
    const CCorpLoanTotals totals = loans != nullptr ? loans->GetCorpLoansTotals() : CCorpLoanTotals();
    // The counted_ptr above stays in scope for the whole call, so the raw pointer passed as the
    // last argument remains valid while the rows print.
    PrintLoanRepaymentSchedule(
        "%aPart 2: Loans made during the return period - Relief for amounts repaid, released or written off after "
        "the end of the period but earlier than 9 months and 1 day after the end of the period\n",
        &CCorpLoanParticipant::HasRepaymentWithin9Months, &CCorpLoanParticipant::GetRepaymentWithin9Months,
        totals.GetTotalRepaidWithin9Months(0), totals.GetTotalReleasedWithin9Months(0), loans.get());
}

void PrintLoansRepaidAfterNineMonthsSchedule(RP_INIT_t*) {
    SetPeriod(12);
    const counted_ptr<CCorpLoan> loans = GetActiveCorpLoan();
    const CCorpLoanTotals totals = loans != nullptr ? loans->GetCorpLoansTotals() : CCorpLoanTotals();
    // The Has and Get pair and both totals must be of the same kind, here after nine months;
    // mixing in one from the other schedule would make the foot disagree with the rows.
    PrintLoanRepaymentSchedule(
        "%aPart 3: Loans made during the return period which have been repaid, released or written off more than 9  "
        "months after the end of the period and where relief is due now\n",
        &CCorpLoanParticipant::HasRepaymentAfter9Months, &CCorpLoanParticipant::GetRepaymentAfter9Months,
        totals.GetTotalRepaidAfter9Months(0), totals.GetTotalReleasedAfter9Months(0), loans.get());
}
