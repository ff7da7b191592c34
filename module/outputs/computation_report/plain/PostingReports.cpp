/*
 * Prints the posting report and the trading period report, and supplies the frame the plain
 * reports run in: BeginPlainReport, then a PeriodReportPages object, then EndPostingsReport once
 * that object is gone. The posting report goes through the disallowed expenses, a list of posting
 * types and the directors' remuneration; each section tells whether it printed, so that an empty
 * report can say so. Those sections read the postings from the client's posting master, and all
 * but the directors' one use the column sets in g_PostingSets, which are filled only while
 * RunPostingReport is at work. The trading period report walks the chain of CTAP records and
 * prints the details of each.
 */
#include "outputs/computation_report/plain/PostingReports.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <optional>
#include <string>

#include "btba/btba010.h"
#include "bustax/btshfunctions.h"
#include "bustax/paths.h"
#include "bustaxperiod/BusinessTypes.h"
#include "helpers/kqhelpers.h"
#include "bustaxaccounts/PostingsHelper.h"
#include "forms/forms.h"
#include "outputs/computation_report/output/ReportOutput.h"
#include "outputs/computation_report/output/ReportOutputFile.h"
#include "computation/ComputationSteps.h"
#include "records/client/AccountPeriodSetup.h"
#include "records/client/ClientRecord.h"
#include "records/client/PostingMasterCTAX.h"
#include "records/schedules/directors/Directors.h"
#include "recordstore/kqerror.h"
#include "reporting/WrapReporting.h"
#include "reportwriter/ReportingHelper.h"
#include "reportwriter/taxi.h"
#include "winctl/boxes.h"

namespace {

constexpr const char* kSource = "PostingReports.cpp";
// Every "%ulf" in a print format takes two arguments, the amount and then a spec text such as this
// one. Leaving out the spec would shift all the arguments after it.
constexpr const char* kRowSpec = "de:0 ne:ns ne:br ro:ne co:ye ze:bl";
constexpr const char* kTotalSpec = "de:0 ne:ns ne:br ro:ne co:ye ze:ni cs:uk";
// Types 10 and 11 have print functions of their own and so are missing from kReportedTypes. Types
// 13 and 2 are in that list but get a different use of column 1004.
constexpr int kDisallowedExpenses = 10;
constexpr int kDirectorsRemuneration = 11;
constexpr int kLoanRelationshipsTaxedAtSource = 13;
constexpr int kChargesOnIncome = 2;
// The posting types of the report, in print order, after the disallowed expense accounts.
constexpr int kReportedTypes[] = {3, 18, 5, 2, 4, 1, 15, 13, 8, 16};

constexpr RP_COLUMN_ROW kTitleSet[] = {{0, 80, 0, 40, 0, 0, 0, 1}, {}};
// The widths 40 + 12 + 28 make 80, the width of the title's single column; the three-figure set
// (25 + 25 + 30) and the four-figure set (4 x 20) keep to the same total.
constexpr RP_COLUMN_ROW kLabelSet[] = {
    {1000, 40, 1, 10, 10, 1, 4, 0}, {1001, 12, 1, 10, 10, 1, 4, 0}, {1002, 28, 1, 10, 10, 1, 4, 0}, {}};
constexpr RP_COLUMN_ROW kThreeFigureSet[] = {
    {1000, 25, 1, 10, 10, 1, 4, 0}, {1001, 25, 1, 10, 10, 1, 4, 0}, {1002, 30, 1, 10, 10, 1, 4, 0}, {}};
constexpr RP_COLUMN_ROW kFourFigureSet[] = {{1000, 20, 1, 10, 10, 1, 4, 0}, {1001, 20, 1, 10, 10, 1, 4, 0},
                                            {1002, 20, 1, 10, 10, 1, 4, 0}, {1003, 20, 1, 10, 10, 1, 4, 0}, {}};
constexpr const char* kFigureSpec = "le:16 de:0 ne:br ro:ne co:ye ju:ri ze:ni cs:uk";
// Column 1003 holds the amount, or the net figure for type 13. Column 1004 holds the gross figure
// for type 13 and the trade flag for type 2, and stays empty for the other types.
constexpr RP_COLUMN_ROW kPostingRowSet[] = {
    {1000, 8, 1, 10, 10, 1, 1, 0}, {1001, 6, 1, 10, 10, 1, 1, 0}, {1002, 33, 1, 10, 10, 1, 1, 0},
    {1003, 12, 1, 10, 10, 2, 4, 1}, {1004, 12, 1, 10, 10, 2, 4, 1}, {},
};
// Columns 1002 to 1006 take the five figures of a posting's directors array, in that order.
constexpr RP_COLUMN_ROW kDirectorsSet[] = {
    {1000, 30, 1, 10, 10, 1, 4, 0}, {1001, 15, 1, 10, 10, 1, 4, 0}, {1002, 8, 1, 10, 10, 1, 4, 0},
    {1003, 10, 1, 10, 10, 1, 4, 0}, {1004, 10, 1, 10, 10, 1, 4, 0}, {1005, 10, 1, 10, 10, 1, 4, 0},
    {1006, 10, 1, 10, 10, 1, 4, 0}, {},
};

// The column sets of one posting report run: made at its start, destroyed at its end.
struct PostingSets {
    std::uint16_t section_title = 0;
    std::uint16_t posting_row = 0;
};
// Shared because PrintAccountNumber and the section functions select these sets without being
// passed them. RunPostingReport has to fill it before calling them.
PostingSets g_PostingSets;

// The text is used as a print format: the caller supplies the values for its two "%a", 2 before
// the title and 0 after it. Types 8 and 13 share a title and differ only in their columns. A type
// not listed gives null, and its section is printed without a title.
const char* SectionTitle(int type) {
    switch (type) {
        case 1: return "%aMiscellaneous Income%a\n\n";
        case 2: return "%aCharges on Income%a\n\n";
        case 3: return "%aTrading Expenses Disallowed%a\n\n";
        case 4: return "%aTrade Income Disallowed%a\n\n";
        case 5: return "%aProperty Expenses%a\n\n";
        case 8: return "%aLoan Relationships%a\n\n";
        case 13: return "%aLoan Relationships%a\n\n";
        case 15: return "%aInvestment Income%a\n\n";
        case 16: return "%aTrading Expenses Allowable%a\n\n";
        case 18: return "%aProperty Income%a\n\n";
        default: return nullptr;
    }
}

// Expects the posting row set to be selected and column headings to be switched on. The second
// line puts the pound sign over the money columns only.
void PrintTypeHeadings(int type) {
    if (type == kLoanRelationshipsTaxedAtSource) {
        rp_print("@A/C@Post@Description@Net@Gross\n", 1000, 1001, 1002, 1003, 1004);
        rp_print("@£@£\n", 1003, 1004);
    } else if (type == kChargesOnIncome) {
        rp_print("@A/C@Post@Description@Amount@Trade?\n", 1000, 1001, 1002, 1003, 1004);
        rp_print("@£\n", 1003);
    } else {
        rp_print("@A/C@Post@Description@Amount\n", 1000, 1001, 1002, 1003);
        rp_print("@£\n", 1003);
    }
}

// The fixed-size fields of the records may fill their array with no terminator, so the length is
// capped at the array's size. The text must not be null.
std::string Bounded(const char* text, std::size_t size) { return std::string(text, strnlen(text, size)); }

// Returns a pointer to the posting master's own list, which callers read and do not free. Null
// means there is no client or no posting master; callers treat it like an empty list.
const PostingList* Postings(G_CURRENCY* client, int type) {
    if (client == nullptr || client->posting_master == nullptr) return nullptr;
    return &client->posting_master->GetPostingsForType(type);
}

// A zero prints as 0 here, so each figure column of a director's line is filled.
std::string Amount8(double amount) {
    char text[64];
    std::snprintf(text, sizeof text, "%8.0lf", amount);
    return text;
}

}  // namespace

// Matches the whole title exactly. A null or unknown title gives -1, which is passed on as the
// report kind without stopping the report.
int PostingsReportKind(const char* title) {
    if (title == nullptr) return -1;
    if (std::strcmp(title, kPostingReportTitle) == 0) return 1;
    if (std::strcmp(title, kFixedAssetReportTitle) == 0) return 2;
    if (std::strcmp(title, kTradingPeriodReportTitle) == 0) return 5;
    return -1;
}

// The period given to the wrapper is that of the first CTAP record only, even when the chain has
// more; without a client or a record both dates are 0.
void BeginPostingsReport(RP_INIT_t* block, G_CURRENCY* client, const char* title) {
    const ctap_datastruct* first = client != nullptr ? client->ctap_data : nullptr;
    BeginPlainReport(block, client, PostingsReportKind(title), first != nullptr ? first->ctap_start.GetDay() : 0,
                     first != nullptr ? first->ctap_end.GetDay() : 0);
}

void BeginPlainReport(RP_INIT_t* block, G_CURRENCY* client, int reportKind, long start, long end) {
    // A stop request left from an earlier report would otherwise end this one at its first
    // rp_userquit test.
    rp_clearuserquit();
    // The old output file is removed before the run begins. Only a refused deletion is reported,
    // and the report goes on all the same.
    if (block != nullptr && block->output_file[0] != '\0' &&
        DeleteReportOutputFile(rp_outputfolder(), block->output_file) == ReportFileDeletion::Refused)
        _exgen_error(0, (std::string("The old report file was left in place: ") + block->output_file).c_str(), 0,
                     kSource, __LINE__);
    g_ReportTime.time = std::time(nullptr);
    localtime_r(&g_ReportTime.time, &g_ReportTime.local);
    IWrapReporting* wrapper = WrapReportingFactory::GetWrapReporting();
    if (wrapper != nullptr) {
        // The run is opened before the report inside it; EndPostingsReport closes the two in the
        // opposite order.
        wrapper->BeginReportRun(block);
        wrapper->BeginReport(block);
    }
    if (block != nullptr && (block->output_flags & kRpOutputShow) != 0) rp_initshow();
    else dsp("Report in progress...");
    if (wrapper != nullptr && client != nullptr) wrapper->SetReportPeriod(reportKind, client->client_ref, start, end, 1);
}

// The title is stored before the header function is registered, so that no page can be headed with
// the title of an earlier report.
PeriodReportPages::PeriodReportPages(const char* title) {
    SetPeriodReportTitle(title);
    rp_throwpage();
    rp_setheader(PrintPeriodReportHeader);
}

// The last page is thrown while the header and title are still in place; only then are both
// cleared, so that nothing printed later picks them up.
PeriodReportPages::~PeriodReportPages() {
    rp_throwpage();
    rp_setheader(nullptr);
    SetPeriodReportTitle(std::string());
}

// Expects the PeriodReportPages to be gone already. A run the user stopped is still closed through
// the wrapper, and differs only in the final message.
void EndPostingsReport(RP_INIT_t* /*block*/) {
    rp_throwpage();
    IWrapReporting* wrapper = WrapReportingFactory::GetWrapReporting();
    // The stop state is saved before it is cleared, since the closing message still depends on it.
    const bool stopped = rp_userquit() != 0;
    if (stopped) rp_clearuserquit();
    if (wrapper != nullptr) {
        wrapper->EndReport();
        // When the run cannot be ended properly, the early return keeps "Report completed" from
        // being shown after the error.
        if (!wrapper->EndReportRun()) {
            _exgen_error(0, "The report could not be written", 0, kSource, __LINE__);
            dsp("Report aborted");
            return;
        }
    }
    dsp(stopped ? "Report aborted" : "Report completed");
}

// Starts a posting line and leaves it open: no line end is printed, so the caller goes on with the
// other columns of the same row.
void PrintAccountNumber(const BT_ORBA_ACCOUNT& account) {
    rp_selectset(g_PostingSets.posting_row);
    char text[48] = "";
    // Account 1200 with sub-account 3 prints as "1200/3", and with sub-account 0 as "1200"; when
    // both are 0 the column stays blank. The sub-account is tested as a signed number, so a
    // negative one is left off as well.
    if (account.account == 0 && account.sub_account == 0) text[0] = '\0';
    else if (static_cast<std::int32_t>(account.sub_account) < 1)
        std::snprintf(text, sizeof text, "%ld", static_cast<long>(account.account));
    else
        std::snprintf(text, sizeof text, "%ld/%ld", static_cast<long>(account.account),
                      static_cast<long>(account.sub_account));
    rp_print("@%s", 1000, text);
}

bool PrintDisallowedExpenseAccounts(G_CURRENCY* client) {
    const PostingList* list = Postings(client, kDisallowedExpenses);
    // Leaving here, before buffering starts, means an empty section prints nothing and has no
    // buffer to close.
    if (list == nullptr || list->empty()) return false;
    double total = 0.0;
    bool first = true;
    for (const POSTING& entry : *list) {
        if (first) {
            // Started with the first entry and matched by rp_bufferoff after the totals. The list
            // is known not to be empty, so the pair always balances.
            rp_bufferon(-1, 0);
            rp_selectset(g_PostingSets.section_title);
            rp_print("%aDisallowed Expense Accounts%a\n\n", 2, 0);
            rp_selectset(g_PostingSets.posting_row);
            // Only what is printed between this call and rp_columnheadingoff counts as column
            // heading; the posting lines must come after the latter.
            rp_columnheadingon();
            rp_print("@A/C@Description@Amount\n", 1000, 1002, 1003);
            rp_print("@@@%a£\n\n", 1000, 1002, 1003, 1);
            rp_columnheadingoff();
            first = false;
        }
        // Disallowed expenses are posted as credits: the report shows them as the amounts added back.
        const double amount = BTSHFunctions::round(-entry.amount);
        PrintAccountNumber(entry.account);
        const std::string description = Bounded(entry.description, sizeof entry.description);
        rp_print("@%s@%ulf\n", 1002, description.c_str(), 1003, amount, kRowSpec);
        // Adds up the rounded amounts, so the total agrees with the lines printed above it.
        total += amount;
    }
    CReportingHelper::RuleOffColumn(1003);
    rp_print("@%ulf\n", 1003, total, kTotalSpec);
    CReportingHelper::DoubleRuleOffColumns(1003, 1003);
    CReportingHelper::Blanklines(2);
    rp_bufferoff(0);
    return true;
}

// Prints one posting type under its title and returns false, with nothing printed, when it has no
// postings. The entry's kind decides the layout: kind 3 has a dash for both account and posting
// number, kind 4 has both numbers, and kind 5 has the account and a dash.
bool PrintPostingTypeSection(G_CURRENCY* client, int postingType) {
    const PostingList* list = Postings(client, postingType);
    if (list == nullptr || list->empty()) return false;
    double net = 0.0;
    double gross = 0.0;
    bool first = true;
    const bool taxedAtSource = postingType == kLoanRelationshipsTaxedAtSource;
    for (const POSTING& entry : *list) {
        if (first) {
            rp_bufferon(-1, 0);
            rp_selectset(g_PostingSets.section_title);
            if (const char* title = SectionTitle(postingType)) rp_print(title, 2, 0);
            rp_selectset(g_PostingSets.posting_row);
            rp_columnheadingon();
            PrintTypeHeadings(postingType);
            first = false;
        }
        // A copy, because the sign may be turned below and the posting itself must stay as it is.
        double amount = entry.amount;
        rp_columnheadingoff();
        const std::string description = Bounded(entry.description, sizeof entry.description);
        // Applies to kinds 4 and 5 only: for type 13 their amounts are gross and go to column
        // 1004, while kind 3 always prints in 1003.
        const int amountColumn = taxedAtSource ? 1004 : 1003;
        if (entry.kind == 3) {
            rp_print("@-@-@%s@%ulf", 1000, 1001, 1002, description.c_str(), 1003, amount, kRowSpec);
        } else if (entry.kind == 4 || entry.kind == 5) {
            // Kind 4 amounts are shown and totalled without their sign, so -75 counts as 75; kinds
            // 3 and 5 keep theirs.
            if (entry.kind == 4 && amount < 0.0) amount = -amount;
            PrintAccountNumber(entry.account);
            if (entry.kind == 4) {
                const std::string number = std::to_string(entry.number);
                rp_print("@%s@%s@%ulf", 1001, number.c_str(), 1002, description.c_str(), amountColumn, amount,
                         kRowSpec);
            } else {
                rp_print("@-@%s@%ulf", 1001, 1002, description.c_str(), amountColumn, amount, kRowSpec);
            }
            // The amount is taken off net here because the end of the loop adds it for every
            // entry. A kind 3 entry of 80 makes net 80; a kind 4 entry of 100 then makes gross
            // 100, while net goes to -20 and back to 80.
            if (taxedAtSource) {
                gross += amount;
                net -= amount;
            }
        }
        // Completes the row still open from above, so it has to come before the line end. Any flag
        // other than 'Y' prints as 'N'.
        if (postingType == kChargesOnIncome) rp_print("@%c", 1004, entry.trade_flag == 'Y' ? 'Y' : 'N');
        rp_print("\n");
        net += amount;
    }
    // Type 13 closes with two totals, net and gross; the other types have only the one in column
    // 1003.
    if (taxedAtSource) {
        CReportingHelper::RuleOffColumns(1003, 1004);
        rp_print("@%ulf@%ulf\n", 1003, net, kTotalSpec, 1004, gross, kTotalSpec);
        CReportingHelper::DoubleRuleOffColumns(1003, 1004);
    } else {
        CReportingHelper::RuleOffColumn(1003);
        rp_print("@%ulf\n", 1003, net, kTotalSpec);
        CReportingHelper::DoubleRuleOffColumns(1003, 1003);
    }
    CReportingHelper::Blanklines(2);
    rp_bufferoff(0);
    return true;
}

// Uses column sets of its own, made and destroyed here, and so does not depend on g_PostingSets.
// Returns whether any director's line was printed.
bool PrintDirectorsRemunerationPostings(G_CURRENCY* client) {
    const std::uint16_t directors = rp_columnset(0, kDirectorsSet, 0, 0, 2);
    const std::uint16_t title = rp_columnset(0, kTitleSet, 0, 0, 2);
    // Called before the loop, which takes the directors' names from g_DirectorsTable.
    ReadDirectorsSorted();
    const PostingList* list = Postings(client, kDirectorsRemuneration);
    bool any = false;
    if (list != nullptr) {
        for (const POSTING& entry : *list) {
            if (!any) {
                static_cast<void>(rp_currentwidth());
                rp_bufferon(-1, 0);
                rp_selectset(title);
                rp_print("%aDirectors' Remuneration%a\n\n", 2, 0);
                rp_selectset(directors);
                rp_print("@Name@NI No.@Bonus", 1000, 1001, 1002);
                rp_print("@Unpaid@No PAYE@Unpaid B/F@Now Paid\n", 1003, 1004, 1005, 1006);
                rp_print("@£@£@£@£@£\n", 1002, 1003, 1004, 1005, 1006);
                any = true;
            }
            rp_selectset(directors);
            rp_columnheadingoff();
            // The director's number counts from 1 in the directors' table; a number outside it has no name.
            const std::uint32_t number = entry.number;
            const std::string name = number >= 1 && number <= static_cast<std::uint32_t>(kDirectorsTableSize)
                                         ? Bounded(g_DirectorsTable[number - 1].name, sizeof g_DirectorsTable[0].name)
                                         : std::string();
            // For this posting type the description field supplies the text of the "NI No."
            // column.
            const std::string ni = Bounded(entry.description, sizeof entry.description);
            std::string amounts[5];
            // The order matches the headings: bonus, unpaid, no PAYE, unpaid brought forward, now
            // paid.
            for (int i = 0; i < 5; ++i) amounts[i] = Amount8(entry.directors[i]);
            rp_print("@%d %s@%s@%s@%s@%s@%s@%s\n", 1000, static_cast<int>(number), name.c_str(), 1001, ni.c_str(), 1002,
                     amounts[0].c_str(), 1003, amounts[1].c_str(), 1004, amounts[2].c_str(), 1005, amounts[3].c_str(),
                     1006, amounts[4].c_str());
        }
    }
    // Buffering was started only with the first entry, so it is ended only if there was one.
    if (any) {
        CReportingHelper::Blanklines(2);
        rp_bufferoff(0);
    }
    rp_columnheadingoff();
    rp_destroyset(directors, 0);
    rp_destroyset(title, 0);
    return any;
}

void RunPostingReport(RP_INIT_t* block) {
    G_CURRENCY* client = &g_CTaxCurrency;
    // Leaves before the run is opened, so there is nothing to close.
    if (!CPostingsHelper::FindPostings(client)) return;
    const bool timing = IsSQLTimingActive();
    // std::clock measures processor time, so the figure shown at the end leaves out time spent
    // waiting.
    const std::clock_t started = std::clock();
    BeginPostingsReport(block, client, kPostingReportTitle);
    std::optional<PeriodReportPages> pages(std::in_place, "Posting report");
    g_PostingSets.section_title = rp_columnset(0, kTitleSet, 0, 0, 2);
    g_PostingSets.posting_row = rp_columnset(0, kPostingRowSet, 0, 0, 2);
    bool printed = false;
    // The stop request is tested before each section and not inside it, so a section once begun is
    // finished with its totals. The "|=" keeps an earlier true when a later section is empty.
    if (rp_userquit() == 0) printed |= PrintDisallowedExpenseAccounts(client);
    for (int type : kReportedTypes)
        if (rp_userquit() == 0) printed |= PrintPostingTypeSection(client, type);
    if (rp_userquit() == 0) printed |= PrintDirectorsRemunerationPostings(client);
    // A stopped run must not claim that there are no postings, since some sections may not have
    // been tried.
    if (rp_userquit() == 0 && !printed) {
        rp_selectset(g_PostingSets.section_title);
        rp_print("\nNo postings\n");
    }
    if (timing) {
        char text[96];
        std::snprintf(text, sizeof text, "Time Taken to run posting report : %f\n",
                      static_cast<double>(std::clock() - started) / CLOCKS_PER_SEC);
        wp_messagebox("Time", text);
    }
    rp_destroyset(g_PostingSets.posting_row, 0);
    rp_destroyset(g_PostingSets.section_title, 0);
    // Back to 0, so that the numbers of destroyed sets are not kept for a later run.
    g_PostingSets = PostingSets{};
    // Closes the pages while the run is still open; EndPostingsReport has to come after.
    pages.reset();
    EndPostingsReport(block);
}

namespace {

// One block of three figures under its title and labels.
void FigureBlock(std::uint16_t title, std::uint16_t figures, const char* heading, const char* labels, double a,
                 double b, double c) {
    // Heading and labels are both print formats: the heading must hold two "%a" and the labels
    // three "@" fields, to match the arguments passed here.
    rp_selectset(title);
    rp_print(heading, 2, 0);
    rp_selectset(figures);
    rp_print(labels, 1000, 1001, 1002);
    rp_print("@%ulf@%ulf@%ulf\n\n", 1000, a, kFigureSpec, 1001, b, kFigureSpec, 1002, c, kFigureSpec);
}

// An advance corporation tax block: brought forward, brought back, paid; then carried back and carried forward.
void ACTBlock(std::uint16_t title, std::uint16_t figures, const char* heading, double broughtForward,
              double broughtBack, double paid, double carriedBack, double carriedForward) {
    // Used for both advance corporation tax and its shadow counterpart. The second row fills only
    // the first two columns of the three-figure set.
    rp_selectset(title);
    rp_print(heading, 2, 0);
    rp_selectset(figures);
    rp_print("@Surplus brought forward@Surplus brought back@Paid in year\n", 1000, 1001, 1002);
    rp_print("@%ulf@%ulf@%ulf\n", 1000, broughtForward, kFigureSpec, 1001, broughtBack, kFigureSpec, 1002, paid,
             kFigureSpec);
    rp_print("@Surplus carried back@Surplus carried forward\n", 1000, 1001);
    rp_print("@%ulf@%ulf\n\n", 1000, carriedBack, kFigureSpec, 1001, carriedForward, kFigureSpec);
}

double ReadDouble(const unsigned char* bytes, int offset) {
    double value = 0.0;
    // Copied byte by byte because a double at this offset of a byte array need not be aligned. The
    // caller must make sure that offset + sizeof(double) stays within the array.
    std::memcpy(&value, bytes + offset, sizeof value);
    return value;
}

}  // namespace

// Prints one CTAP. The column sets are made and destroyed on each call, so nothing is carried over
// to the next record; index is the record's place in the chain, counted from 1, and serves only
// the buildings allowances lookup.
void PrintTradingPeriodDetails(G_CURRENCY* client, const ctap_datastruct* record, int index) {
    if (client == nullptr || record == nullptr) return;
    const std::uint16_t title = rp_columnset(0, kTitleSet, 0, 0, 2);
    const std::uint16_t label = rp_columnset(0, kLabelSet, 0, 0, 2);
    const std::uint16_t three = rp_columnset(0, kThreeFigureSet, 0, 0, 2);
    const std::uint16_t four = rp_columnset(0, kFourFigureSet, 0, 0, 2);
    // From here to rp_bufferoff there is no early return, so the buffer and the four column sets
    // are always released.
    rp_bufferon(-1, 0);

    int fd = 0, fm = 0, fy = 0, td = 0, tm = 0, ty = 0;
    static_cast<void>(int_to_date(record->ctap_start.GetDay(), &fd, &fm, &fy));
    static_cast<void>(int_to_date(record->ctap_end.GetDay(), &td, &tm, &ty));
    char heading[128];
    std::snprintf(heading, sizeof heading, "Corporation tax accounting period from %d/%d/%d to %d/%d/%d", fd, fm, fy,
                  td, tm, ty);
    rp_selectset(title);
    rp_print("\n%a%s%a\n\n", 2, heading, 0);

    rp_selectset(label);
    // District and reference come from the shared period data and not from the record, unlike the
    // CT203 reference below.
    const std::string district = Bounded(g_PeriodData.paye_district, sizeof g_PeriodData.paye_district);
    const std::string reference = Bounded(g_PeriodData.paye_reference, sizeof g_PeriodData.paye_reference);
    rp_print("@PAYE district@%s\n", 1000, 1001, district.c_str());
    rp_print("@PAYE reference@%s\n", 1000, 1001, reference.c_str());
    const std::string ct1 = Bounded(record->field_10, sizeof record->field_10);
    const std::string ct2 = Bounded(record->field_11, sizeof record->field_11);
    const std::string ct3 = Bounded(record->field_12, sizeof record->field_12);
    rp_print("@CT203 reference@%s %s %s\n", 1000, 1001, ct1.c_str(), ct2.c_str(), ct3.c_str());
    rp_print("@No. of associated companies@%d (year 1)  @%d (year 2)\n\n", 1000, 1001,
             static_cast<int>(record->associates_fy1), 1002, static_cast<int>(record->associates_fy2));

    FigureBlock(title, three, "%aChargeable gains%a\n", "@Losses brought forward@Gross gains@Allowable losses\n",
                record->capital_losses_bf, record->gains_for_period, record->capital_loss_for_period);
    FigureBlock(title, three, "%aTrading losses%a\n", "@Loss brought forward@Loss brought back@Loss carried back\n",
                record->trading_losses_bf, record->losses_claimed_a, record->losses_claimed_b);
    FigureBlock(title, three, "%aSchedule A losses%a\n", "@Loss brought forward@Loss used@Loss carried forward \n",
                record->sch_a_losses_bf, record->sch_a_losses_entered, record->sch_a_losses_cf);
    ACTBlock(title, three, "%aAdvance corporation tax%a\n", record->act_bf, record->act_brought_back,
             record->act_paid, record->act_carried_back, record->act_cf);
    ACTBlock(title, three, "%aShadow advance corporation tax%a\n", record->shadow_act_bf,
             record->shadow_act_brought_back, record->shadow_act_paid, record->shadow_act_carried_back,
             record->shadow_act_cf);

    rp_selectset(label);
    rp_print("@Income tax suffered by dedn.@%ulf\n", 1000, 1001, record->tax_calculation_figure, kFigureSpec);
    rp_print("@Corporation tax paid@%ulf\n\n", 1000, 1001, record->reconciliation_figure, kFigureSpec);

    rp_selectset(four);
    // Heads only columns 1002 and 1003; the first two columns of the rows below hold labels.
    rp_print("@Bal. charges@Cap. allow\n", 1002, 1003);
    // The record's own four figures are the first choice. If it has none, all four are replaced
    // together by the totals of the buildings allowances module, so the two sources are never
    // mixed.
    double industrialCharges = record->iba_charges;
    double industrialAllowances = record->iba_allowances;
    double agriculturalCharges = record->aba_charges;
    double agriculturalAllowances = record->aba_allowances;
    if (!HasBuildingAllowanceFigures(record)) {
        unsigned char totals[kBtbaTotalsSize] = {};
        // A CTAP the buildings allowances module keeps no figures for leaves the totals at 0.
        static_cast<void>(btba010_get_totals(client->client_no, client->period_id, index, totals));
        industrialCharges = ReadDouble(totals, kBtbaTotalsIndustrialCharges);
        industrialAllowances = ReadDouble(totals, kBtbaTotalsIndustrialAllowances);
        agriculturalCharges = ReadDouble(totals, kBtbaTotalsAgriculturalCharges);
        agriculturalAllowances = ReadDouble(totals, kBtbaTotalsAgriculturalAllowances);
    }
    rp_print("@Capital allowances @: industrial@%ulf@%ulf\n", 1000, 1001, 1002, industrialCharges, kFigureSpec, 1003,
             industrialAllowances, kFigureSpec);
    rp_print("@: agricultural@%ulf@%ulf\n", 1001, 1002, agriculturalCharges, kFigureSpec, 1003,
             agriculturalAllowances, kFigureSpec);
    // The long life figures are taken from the record in either case. The balancing charge is
    // field_97 and the allowance field_96, so the columns run against the order of the field
    // numbers.
    rp_print("@: long life@%ulf@%ulf\n", 1001, 1002, record->field_97, kFigureSpec, 1003, record->field_96,
             kFigureSpec);
    rp_bufferoff(0);
    rp_destroyset(four, 0);
    rp_destroyset(three, 0);
    rp_destroyset(label, 0);
    rp_destroyset(title, 0);
}

void RunTradingPeriodReport(RP_INIT_t* block) {
    G_CURRENCY* client = &g_CTaxCurrency;
    // Only a corporation-tax business has CTAPs to report.
    if (!IsCorporationTaxBusinessType(client->business_type)) return;
    const bool timing = IsSQLTimingActive();
    const std::clock_t started = std::clock();
    BeginPostingsReport(block, client, kTradingPeriodReportTitle);
    // Only the call matters here; the width it returns is not used.
    static_cast<void>(rp_currentwidth());
    {
        const PeriodReportPages pages("Trading period report");
        // The chain is followed from its first record and the count starts at 1. The number is
        // narrowed to 8 bits when passed on, so it is exact up to 255. A client without records
        // gets a run with no details.
        int index = 1;
        for (const ctap_datastruct* record = client->ctap_data; record != nullptr; record = record->next)
            PrintTradingPeriodDetails(client, record, static_cast<std::uint8_t>(index++));
    }
    if (timing) {
        char text[96];
        std::snprintf(text, sizeof text, "Time Taken to run trading period details : %f\n",
                      static_cast<double>(std::clock() - started) / CLOCKS_PER_SEC);
        wp_messagebox("Time", text);
    }
    EndPostingsReport(block);
}
