// Printed schedules 10 to 14: the ships of the CT600F beyond the eighth, and the three CT600G lists that do not fit
// their page (schedule 11 prints each list whose page marked it).
#include <cstdio>
#include <cstring>
#include <string>

#include "bustax/DateFormatter.h"
#include "outputs/ct600/CT600F.h"
#include "outputs/ct600/CT600G.h"
#include "outputs/ct600/PrintedSchedules.h"
#include "outputs/ct600/ScheduleColumns.h"
#include "records/client/CTAPAccessors.h"
#include "records/client/ClientRecord.h"
#include "records/pages/schedules/InvestmentReliefDataAccess.h"
#include "records/pages/schedules/SchedulePageReaders.h"
#include "records/pages/schedules/ShareReliefListsDataAccess.h"
#include "records/pages/schedules/TonnageTaxDataAccess.h"
#include "reportwriter/rp.h"

using namespace ct600schedules;

namespace {

// Only the profits column is right-aligned, so that the amounts and their total line up under each
// other.
constexpr RP_COLUMN_ROW kShipsSet[] = {Left(1000, 25), Left(1001, 20),  Left(1002, 20), Left(1003, 20),
                                       Left(1004, 20), Right(1005, 20), {}};
// Dates ("dd/mm/yyyy") and amounts have columns wide enough for them in the fixed-pitch page; the investment relief
// total stands in its own column after the table's.
constexpr RP_COLUMN_ROW kInvestmentReliefSet[] = {Left(1000, 25), Left(1001, 12), Left(1002, 12), Left(1003, 11),
                                                  Left(1004, 12), Left(1005, 20), Left(1006, 12), Left(1007, 14),
                                                  {}};
// The four date columns, 1003 to 1006, are 11 wide: ten characters of date and one blank.
constexpr RP_COLUMN_ROW kReliefForLossesSet[] = {Left(1000, 25), Left(1001, 14), Left(1002, 10), Left(1003, 11),
                                                 Left(1004, 11), Left(1005, 11), Left(1006, 11), Left(1007, 12),
                                                 {}};
constexpr RP_COLUMN_ROW kDeferralReliefSet[] = {Left(1000, 25), Left(1001, 25), Left(1002, 11),
                                                Left(1003, 12), Left(1004, 16), Left(1005, 11), {}};

template <std::size_t N>
std::string Field(const char (&field)[N]) {
    return std::string(field, strnlen(field, N));
}

// The format must take exactly one double. The text is cut at 63 characters and gets no commas,
// unlike the amounts from Pounds.
std::string Format(const char* format, double amount) {
    char text[64];
    std::snprintf(text, sizeof text, format, amount);
    return text;
}

std::string DateCell(long day) { return DateFormatter::FormatDate(day); }

// Draws the rule at the column and flushes, so it stands on a line of its own. The ships' total
// has style 1 above it and style 2 below.
void Rule(int column, int style) {
    rp_gotocolumn(column);
    rp_printIBM(style, 0, 0);
    rp_flushlb();
}

void Blank() {
    rp_gotocolumn(1000);
    (void)rp_print("%s", "\n\n");
    rp_flushlb();
}

}  // namespace

// The reader runs before the record is fetched, so that the rows it loads are the ones walked.
// With no record the title, the headings and a total of £0 are still printed.
void PrintTonnageTaxShipsSchedule(RP_INIT_t*) {
    SetPeriod(14);
    (void)ReadTonnageTaxProfits(g_ComputeCTAPCode, false);  // 1
    static constexpr const char* kHeadings[] = {"%aName of ship",   "%aIMO number",
                                                "%aInterest in ship", "%aNet tonnage",
                                                "%aNumber of days operated", "%aTonnage tax profits"};
    StartSchedule("%aComputation of Tonnage Tax Profits (Excess details only)\n", 13, kShipsSet, kHeadings, 6, 2);
    const CT600Struct* record = GetCT600StructForCTAP(g_ComputeCTAPCode);
    double total = 0.0;
    int r = 0;
    for (const TonnageTaxShipRow* s = record != nullptr ? record->tonnage_tax.profits.ships : nullptr; s != nullptr;
         s = s->next) {
        // The counter goes up before the test, so the first ship printed is number kCT600FShipRows
        // + 1. Skipped ships do not enter the total either.
        if (++r <= kCT600FShipRows) continue;  // on the facsimile page
        Cell(1000, Field(s->name));
        Cell(1001, Field(s->imo_number));
        Cell(1002, Field(s->interest));
        Cell(1003, std::to_string(s->net_tonnage));
        Cell(1004, std::to_string(s->days_operated));
        Cell(1005, Pounds(s->profits));
        // Adds the unrounded profits, so the total can differ from the sum of the printed cells:
        // two ships at 100.4 print as £100 each and total £201.
        total += s->profits;
        rp_flushlb();
    }
    rp_flushlb();
    Rule(1005, 1);
    // In a column 25 wide this breaks after "continuation", because adding "sheet" would make 27
    // characters against the 24 allowed.
    Heading(1000, "%aTotal of continuation sheet", WidthOf(kShipsSet, 1000));
    Cell(1005, Pounds(total));
    rp_flushlb();
    Rule(1005, 2);
}

// Prints the lists whose overflow flag is 1, in the order of this array. Rows 12 to 14 of the
// schedule table reach the same printers directly, without looking at these flags.
void PrintCT600GSchedules(RP_INIT_t* block) {
    struct List {
        std::int32_t* flag;
        PrintedSchedulePrinter printer;
    };
    const List lists[] = {{&g_CT600GInvestmentReliefOverflow, PrintInvestmentReliefSchedule},
                          {&g_CT600GReliefForLossesOverflow, PrintReliefForLossesSchedule},
                          {&g_CT600GDeferralReliefOverflow, PrintDeferralReliefSchedule}};
    for (const List& list : lists)
        if (*list.flag == 1) {
            // The flag is reset once its list is printed, so a later run prints the list again
            // only after the flag has been set anew.
            list.printer(block);
            *list.flag = 0;
        }
}

// Prints every row of the list, including those the page has room for, unlike the ships' schedule,
// which starts after the page's last ship.
void PrintInvestmentReliefSchedule(RP_INIT_t*) {
    SetPeriod(15);
    (void)ReadInvestmentRelief(g_ComputeCTAPCode, false);  // 1
    static constexpr const char* kHeadings[] = {
        "%aName of qualifying company",        "%aNumber of shares subscribed for",
        "%aNominal value of shares subscribed for", "%aDate of issue of shares",
        "%aAmount subscribed for the shares",  "%aAmount of investment relief claimed",
        "%aCorporate Venturing Unit reference"};
    // Seven headings for a set of eight columns: 1007 is left without one because only the total
    // uses it.
    StartSchedule("%aInvestment Relief\n", 13, kInvestmentReliefSet, kHeadings, 7, 1);
    const CT600Struct* record = GetCT600StructForCTAP(g_ComputeCTAPCode);
    for (const InvestmentReliefRow* r = record != nullptr ? record->investment_relief.rows : nullptr; r != nullptr;
         r = r->next) {
        Cell(1000, Field(r->company_name));
        Cell(1001, std::to_string(r->shares));
        Cell(1002, Format("\u00a3%.0f", r->nominal_value));
        Cell(1003, DateCell(r->date_of_issue));
        Cell(1004, Format("\u00a3%.0f", r->amount_subscribed));
        Cell(1005, Format("\u00a3%.2f", r->investment_relief));
        Cell(1006, Field(r->cvu_reference));
        rp_flushlb();
    }
    rp_flushlb();
    // Moves to the total's column and flushes without text, which puts space between the table and
    // the total.
    rp_gotocolumn(1007);
    rp_flushlb();
    // At width 20 the label breaks after "investment", which brings the line to exactly the 19
    // characters allowed.
    Heading(1005, "%aTotal of investment relief   ", WidthOf(kInvestmentReliefSet, 1005));
    // The total is the one held in the record, not a sum of the rows printed above; without a
    // record it is £0.00.
    Cell(1007, Format("\u00a3%.2f", record != nullptr ? record->investment_relief.total : 0.0));
    rp_flushlb();
    Blank();
}

// Like the investment relief schedule, it lists all rows, and with no record it leaves the title
// and headings standing alone.
void PrintReliefForLossesSchedule(RP_INIT_t*) {
    (void)ReadReliefForLosses(g_ComputeCTAPCode);
    static constexpr const char* kHeadings[] = {
        "%aName of qualifying company", "%aDescription of shares disposed of", "%aNumber of shares disposed of",
        "%aDate of issue of shares",    "%aDate of disposal of shares",        "%aStart of account period",
        "%aEnd of account period",      "%aAccount period loss"};
    StartSchedule("%aRelief for losses\n", 13, kReliefForLossesSet, kHeadings, 8, 1);
    const CT600Struct* record = GetCT600StructForCTAP(g_ComputeCTAPCode);
    for (const ReliefForLossesRow* r = record != nullptr ? record->relief_for_losses_on_shares.rows : nullptr;
         r != nullptr; r = r->next) {
        Cell(1000, Field(r->company_name));
        Cell(1001, Field(r->shares_disposed));
        // The number of shares is a text field in this list, so it is printed as stored, whereas
        // the investment relief list converts a number.
        Cell(1002, Field(r->number_of_shares));
        Cell(1003, DateCell(r->date_of_issue));
        Cell(1004, DateCell(r->date_of_disposal));
        Cell(1005, DateCell(r->period_from));
        Cell(1006, DateCell(r->period_to));
        Cell(1007, Format("\u00a3%.0f", r->period_loss));
        rp_flushlb();
    }
    Blank();
}

// Loads the list, starts the schedule and prints one line per row. The cells below must keep the
// order of the headings, since both are matched to the set only by column number.
void PrintDeferralReliefSchedule(RP_INIT_t*) {
    (void)ReadDeferralRelief(g_ComputeCTAPCode, false);
    static constexpr const char* kHeadings[] = {"%aName of qualifying company",
                                                "%aName of company on which original gain arose",
                                                "%aDate of disposal",
                                                "%aAmount of chargeable gain",
                                                "%aName of qualifying issuing company",
                                                "%aDate of issue"};
    StartSchedule("%aDeferral Relief\n", 13, kDeferralReliefSet, kHeadings, 6, 1);
    const CT600Struct* record = GetCT600StructForCTAP(g_ComputeCTAPCode);
    for (const DeferralReliefRow* r = record != nullptr ? record->deferral_relief.rows : nullptr; r != nullptr;
         r = r->next) {
        Cell(1000, Field(r->company_name));
        Cell(1001, Field(r->original_name));
        Cell(1002, DateCell(r->date_of_disposal));
        // Printed in whole pounds without commas; "%.0f" rounds, so a gain of 1234.6 shows as
        // £1235.
        Cell(1003, Format("\u00a3%.0f", r->chargeable_gain));
        Cell(1004, Field(r->issuing_company));
        Cell(1005, DateCell(r->date_of_issue));
        rp_flushlb();
    }
    Blank();
}
