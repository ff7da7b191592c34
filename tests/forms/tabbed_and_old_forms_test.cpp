// Tabbed containers, old-style form tables run by fp_proceasy, list and tree controls, and bad keying lines.
#include <gtest/gtest.h>

#include "forms/oldforms.h"
#include "sample_form.h"
#include "useragent/agents.h"
#include "useragent/useragent.h"
#include "winctl/controls.h"
#include "winctl/window.h"

namespace {

// ---- A tabbed container with two pages ----

const fp_DIALOG_REGISTRATION kTabs{{9100, "Sample Pages", {}}};
// Each page is a dialog of its own, and its title is the name the script's tab lines use: "tab
// Costs" picks 9120. Field labels work the same way, so "set Rent" reaches field 9111.
const fp_DIALOG_REGISTRATION kPage1{{9110, "Income", {{9111, "Rent"}}}};
const fp_DIALOG_REGISTRATION kPage2{{9120, "Costs", {{9121, "Repairs"}, {9122, "Agreed"}}}};

// Nothing here names the container. A page belongs to SampleTabs because it is built as one of its
// members, after the fp_TABBED_FORM base exists.
struct IncomePage : fp_FORM {
    IncomePage() : fp_FORM(9110) {}
    fp_MONEY_FIELD rent{9111};
};

struct CostsPage : fp_FORM {
    CostsPage() : fp_FORM(9120) {}
    fp_MONEY_FIELD repairs{9121};
    fp_TICK_FIELD agreed{9122};
    // Zero lets the form close; any other value is the id of the field to stay at. With the tick
    // unset this returns 9122, which the transcript reports as "stays at field 9122".
    long form_exit() override { return agreed.get() ? 0 : 9122; }
};

// C++ builds members in declaration order, and that order becomes the tab order: income is page 0
// and costs page 1. Swapping the two members would swap the tabs and break scripts that say "tab
// #1".
struct SampleTabs : fp_TABBED_FORM {
    SampleTabs() : fp_TABBED_FORM(9100) {}
    IncomePage income;
    CostsPage costs;
    std::vector<std::string> changes;
    // Records each move as "from>to" by page title, so the test can check moves made by the
    // container as well as those the script asked for.
    void page_has_changed(fp_FORM* from, fp_FORM* to) override { changes.push_back(from->title() + ">" + to->title()); }
};

// Income is showing when the first ok is keyed, yet the Costs page still gets to refuse it. The
// container then turns to the refusing page, which is why "tick Agreed" works without a tab line
// before it.
TEST(TabbedFormTest, PagesJoinInTabOrderAndOkAsksEveryPage) {
    SampleTabs tabs;
    ASSERT_EQ(tabs.pages().size(), 2u);
    EXPECT_EQ(tabs.pages()[0], &tabs.income);
    auto agent = ua::ScriptAgent::FromText(
        "set Rent = 500\n"
        "tab Costs\n"
        "set Repairs = 20\n"
        "tab #1\n"
        "ok\n"            // the costs page refuses: its tick is not set
        "tick Agreed\n"   // the container now shows the costs page
        "ok\n",
        "tabs.key");
    // process() takes no agent argument, so the agent has to be in place before the call.
    ua::ScopedAgent scoped(agent);
    EXPECT_TRUE(tabs.process()) << (agent.Failure() ? agent.Failure()->Message() : "");
    EXPECT_DOUBLE_EQ(tabs.income.rent.get(), 500);
    EXPECT_DOUBLE_EQ(tabs.costs.repairs.get(), 20);
    // Three moves for two tab lines: the last "Income>Costs" comes from the refused ok, not from
    // the script.
    EXPECT_EQ(tabs.changes, (std::vector<std::string>{"Income>Costs", "Costs>Income", "Income>Costs"}));
    EXPECT_TRUE(agent.transcript().Contains("form \"Sample Pages\" (9100) opened on tab \"Income\""));
    EXPECT_TRUE(agent.transcript().Contains("stays at field 9122"));
    wp_destroyall();
}

// The change is made on Costs, but cancel is keyed with Income showing. The question must still
// appear, so the check for changes covers the pages that are not in view. Answering Yes abandons
// the form and process() returns false.
TEST(TabbedFormTest, CancelAsksWhenAnyPageChanged) {
    SampleTabs tabs;
    auto agent = ua::ScriptAgent::FromText("tab Costs\nset Repairs = 1\ntab Income\ncancel\nanswer Yes\n");
    ua::ScopedAgent scoped(agent);
    EXPECT_FALSE(tabs.process());
    EXPECT_TRUE(agent.transcript().Contains("Changes have been made"));
    wp_destroyall();
}

// ---- An old-style form table ----

long g_handler_calls[3] = {0, 0, 0};
// Runs when the tick is pushed and sets field 9203 from the new state: 100.0 when ticked, 0.0 when
// not. A null handle stands for the current form here, so the read and the poke reach the same
// table. The other events pass through uncounted.
long TickHandler(long, long, int event) {
    if (event == FP_EXIT_PUSHED) {
        ++g_handler_calls[0];
        fp_pokemoney(fp_currentform(), 9203, fp_getcheckbox(nullptr, 9202) ? 100.0 : 0.0);
    }
    return 0;
}
// Counts choices only, so filling the list or selecting an entry from the program must not raise
// this event if the count of 1 in the test is to hold.
long ListHandler(long, long, int event) {
    if (event == FP_EXIT_CHOICE) ++g_handler_calls[1];
    return 0;
}
// Asked on each ok. The count goes up before the reference is looked at, so refused attempts are
// counted too. An empty reference returns 9201 to hold the form at that field.
long FormExit() {
    ++g_handler_calls[2];
    // Turns a field id into its row index, here 9201 into 0. The id has to be in the table,
    // because an unknown one gives -1, which is no index into fields.
    const int i = fp_fieldid2arrayelement(fp_currentform(), 9201);
    const char* name = static_cast<const char*>(fp_currentform()->fields[i].value);
    return name[0] == '\0' ? 9201 : 0;
}

// The rows give no storage for their values: fp_openVV provides it and fp_close sets the pointers
// back to null. The type of a row decides how value must be cast: char for text, int for a tick,
// double for money, int for the chosen list index and long for a date's day number.
fp_FIELDDEF g_rows[] = {
    {FPT_TEXT, nullptr, nullptr, 10, 0, 9201},
    {FPT_TICK, TickHandler, nullptr, 0, 0, 9202},
    {FPT_MONEY, nullptr, nullptr, 14, FP_FLAG_PROTECT, 9203},
    {FPT_LIST, ListHandler, nullptr, 20, 0, 9204},
    {FPT_DATE, nullptr, nullptr, 0, 0, 9205},
};
// The 5 is the number of rows in g_rows and must change with it.
fp_FORMDEF g_old{9200, g_rows, 5, FormExit, nullptr};
const fp_DIALOG_REGISTRATION kOld{{9200, "Old Layout", {{9201, "Reference"}, {9202, "Claim"}, {9203, "Amount"},
                                                       {9204, "Period"}, {9205, "Date"}}}};

// Two runs over one open form. The first stops at a protected field, the second finishes, and the
// values set in the first are still there at the end, because the form stays open in between.
TEST(OldFormTest, TableDrivenByFpProceasy) {
    // The counters are globals and the checks below want exact totals, so they start from zero
    // even when the test is repeated in one process.
    std::fill(std::begin(g_handler_calls), std::end(g_handler_calls), 0);
    ASSERT_EQ(fp_openVV(1, 0, &g_old), 0);
    ASSERT_NE(g_rows[0].value, nullptr);
    fp_pushstring(&g_old, 9204, "1: 01/04/2023 - 31/03/2024");
    fp_pushstring(&g_old, 9204, "2: 01/04/2024 - 31/12/2024");
    // Selects the first entry by its text, index 0, so that "choose Period = #2" later is a real
    // change to index 1.
    fp_pokeliststring(&g_old, 9204, "1: 01/04/2023 - 31/03/2024");
    // The program writes a value and redisplays it.
    *static_cast<long*>(g_rows[4].value) = 45000;
    // Day 45000 is 15/03/2023, the text that the first line of the script expects to find in the
    // field.
    fp_dispfield(&g_old, 9205);

    // Ticking Claim runs TickHandler, which pokes 100.00 into Amount although that field is
    // protected: the flag stops the person, not the program. The attempt to key 5 is what fails.
    auto agent = ua::ScriptAgent::FromText(
        "expect field Date = 15/03/2023\n"
        "tick Claim\n"
        "expect field Amount = 100.00\n"
        "set Amount = 5\n"  // protected: the run stops here
        "ok\n",
        "old.key");
    {
        ua::ScopedAgent scoped(agent);
        // A run stopped by a bad line returns 0. The ok after it is never reached, so FormExit has
        // not been called yet.
        EXPECT_EQ(fp_proceasy(0, 0), 0);
    }
    ASSERT_TRUE(agent.Failure().has_value());
    EXPECT_EQ(agent.Failure()->line, 4);
    EXPECT_NE(agent.Failure()->reason.find("display only"), std::string::npos);
    EXPECT_EQ(g_handler_calls[0], 1);

    // The first ok calls FormExit with an empty reference and is refused; the run carries on,
    // since a refusal is not a bad line. The final ok succeeds with the reference filled in.
    auto agent2 = ua::ScriptAgent::FromText(
        "ok\n"  // refused: no reference
        "set Reference = AB12\n"
        "choose Period = #2\n"
        "set Date = 1/2/2024\n"
        "ok\n");
    {
        ua::ScopedAgent scoped(agent2);
        EXPECT_EQ(fp_proceasy(0, 0), 1) << (agent2.Failure() ? agent2.Failure()->Message() : "");
    }
    EXPECT_EQ(g_handler_calls[1], 1);
    // One call for the refused ok and one for the accepted ok.
    EXPECT_EQ(g_handler_calls[2], 2);
    EXPECT_STREQ(static_cast<const char*>(g_rows[0].value), "AB12");
    // Ticked by the first agent and untouched by the second, as is the 100.0 in the next check.
    EXPECT_EQ(*static_cast<int*>(g_rows[1].value), 1);
    EXPECT_DOUBLE_EQ(*static_cast<double*>(g_rows[2].value), 100.0);
    // Scripts count list entries from 1 and the stored value counts from 0, so "#2" is held as 1.
    EXPECT_EQ(*static_cast<int*>(g_rows[3].value), 1);
    // Dates are read day first and need no leading zeros: 1/2/2024 is 1 February, 28 days before
    // 29/02/2024, which is day 45351.
    EXPECT_EQ(*static_cast<long*>(g_rows[4].value), 45323);  // 01/02/2024
    EXPECT_EQ(fp_fieldid2arrayelement(nullptr, 9999), -1);
    // The values have to be read before this call, because closing sets the row pointers to null.
    fp_close();
    EXPECT_EQ(g_rows[0].value, nullptr);
    EXPECT_EQ(fp_currentform(), nullptr);
    wp_destroyall();
}

// Each change is made through a call that takes a field id and is then looked up on the live form
// object, to show that the calls reach the open form and not just the table it was built from.
TEST(OldFormTest, FlagsAndAppearanceChangeWhatThePersonCanDo) {
    ASSERT_EQ(fp_openVV(1, 0, &g_old), 0);
    fp_fifclear(nullptr, 9203, FP_FLAG_PROTECT);
    fp_disablefield(nullptr, 9201, 1, 0);
    fp_appearance(nullptr, 9205, 2, 2);
    const fp_FORM* form = fp_formobject(nullptr);
    ASSERT_NE(form, nullptr);
    EXPECT_FALSE(form->find_field(9203)->is_display_only());
    EXPECT_FALSE(form->find_field(9201)->is_enabled());
    EXPECT_FALSE(form->find_field(9205)->is_visible());
    // Disabling the field also sets the greyed bit in its table row, so the table and the form
    // object agree.
    EXPECT_EQ(g_rows[0].flags & FP_FLAG_GREYED, FP_FLAG_GREYED);
    fp_enablefield(nullptr, 9201, 1);
    EXPECT_TRUE(form->find_field(9201)->is_enabled());
    fp_close();
    // g_rows is shared with the table-driven test and flag changes outlive fp_close. Without
    // putting the protect flag back, "set Amount = 5" would no longer be refused there if that
    // test ran afterwards.
    g_rows[2].flags = FP_FLAG_PROTECT;
    g_rows[0].flags = 0;
    wp_destroyall();
}

// ---- Finding an open form by its dialog id ----

fp_FIELDDEF g_sheetRentRows[] = {{FPT_MONEY, nullptr, nullptr, 14, 0, 9411}};
fp_FIELDDEF g_sheetCostRows[] = {{FPT_MONEY, nullptr, nullptr, 14, 0, 9421}};
fp_FORMDEF g_sheetRent{9410, g_sheetRentRows, 1, nullptr, nullptr};
fp_FORMDEF g_sheetCosts{9420, g_sheetCostRows, 1, nullptr, nullptr};
fp_FIELDDEF g_otherOldRows[] = {{FPT_TEXT, nullptr, nullptr, 10, 0, 9201}};
fp_FORMDEF g_otherOld{9200, g_otherOldRows, 1, nullptr, nullptr};  // a second table over the same dialog
const fp_DIALOG_REGISTRATION kSheet{{9400, "Sheet", {}}};
const fp_DIALOG_REGISTRATION kSheetRent{{9410, "Rent", {{9411, "Rent"}}}};
const fp_DIALOG_REGISTRATION kSheetCosts{{9420, "Costs", {{9421, "Costs"}}}};

// Builds a stack of g_old, then a sheet of two pages, then a second form over dialog 9200, and
// takes it down from the top. At each step fp_findform must answer for what is still open.
TEST(OldFormTest, AnOpenFormOrSheetPageIsFoundByItsDialogIdUntilItCloses) {
    EXPECT_EQ(fp_findform(9200), nullptr);
    ASSERT_EQ(fp_openVV(1, 0, &g_old), 0);
    fp_PROPSHEET sheet{9400, {&g_sheetRent, &g_sheetCosts}};
    ASSERT_EQ(fp_openpsVV(1, &sheet), 0);
    // The sheet's own id, 9400, gives null because a sheet is not a form; only its pages have
    // handles. Ids that nothing has opened, 9999 and 0, give null as well.
    struct Case {
        int dialog;
        FP_FORMHANDLE expected;
    };
    // A page of the open sheet is found whether or not it is the page shown; a form under the sheet too.
    for (const Case& c : {Case{9200, &g_old}, Case{9410, &g_sheetRent}, Case{9420, &g_sheetCosts}, Case{9400, nullptr},
                          Case{9999, nullptr}, Case{0, nullptr}})
        EXPECT_EQ(fp_findform(c.dialog), c.expected) << c.dialog;
    HWND costs = fp_formwpid(fp_findform(9420));
    ASSERT_NE(costs, nullptr);
    // The two pages and the form beneath each have a window of their own, so a handle leads to one
    // window only.
    EXPECT_NE(costs, fp_formwpid(fp_findform(9410)));
    EXPECT_NE(costs, fp_formwpid(fp_findform(9200)));

    // Of two open forms over one dialog, the one opened last.
    ASSERT_EQ(fp_openVV(1, 0, &g_otherOld), 0);
    EXPECT_EQ(fp_findform(9200), &g_otherOld);
    // Closes the form opened last, after which the older g_old answers for 9200 again.
    fp_close();
    EXPECT_EQ(fp_findform(9200), &g_old);

    // Takes both pages with it and leaves the form under the sheet open.
    fp_closeps();
    EXPECT_EQ(fp_findform(9420), nullptr);
    EXPECT_EQ(fp_findform(9200), &g_old);
    fp_close();
    EXPECT_EQ(fp_findform(9200), nullptr);
    wp_destroyall();
}

// The entry of the page a sheet opens on fills that page: the sheet is open when the entry runs, whichever page it
// starts on, so what the entry pokes is what the page shows.
TEST(OldFormTest, TheEntryOfTheStartPageFillsThePageItOpensOn) {
    // Static, so that the lambdas below can use it without capturing anything.
    static double entered[2];
    // Start 0 opens the first page. Start 2 is turned into start_page 1, because start_page counts
    // from 0.
    for (int start : {0, 2}) {
        SCOPED_TRACE(start);
        // Cleared on each pass, so a figure left by the previous pass cannot satisfy the checks.
        entered[0] = entered[1] = 0;
        // Reading the value back inside the entry shows that the form is already open at that
        // moment. The same value is read again after fp_openpsVV to show that opening does not
        // wipe it.
        fp_formentryfn_persist(&g_sheetRent, [](long) -> long {
            fp_pokemoney(&g_sheetRent, 9411, 1250.5);
            entered[0] = fp_getmoney(&g_sheetRent, 9411);
            return 1;
        });
        fp_formentryfn_persist(&g_sheetCosts, [](long) -> long {
            fp_pokemoney(&g_sheetCosts, 9421, 310.25);
            entered[1] = fp_getmoney(&g_sheetCosts, 9421);
            return 1;
        });
        fp_PROPSHEET sheet{9400, {&g_sheetRent, &g_sheetCosts}};
        sheet.start_page = start == 2 ? 1 : 0;
        ASSERT_EQ(fp_openpsVV(1, &sheet), 0);
        // Only the entry of the page the sheet starts on is checked; nothing is claimed about when
        // the other page's entry runs.
        if (start == 2) {
            EXPECT_DOUBLE_EQ(entered[1], 310.25);
            EXPECT_DOUBLE_EQ(fp_getmoney(&g_sheetCosts, 9421), 310.25);
        } else {
            EXPECT_DOUBLE_EQ(entered[0], 1250.5);
            EXPECT_DOUBLE_EQ(fp_getmoney(&g_sheetRent, 9411), 1250.5);
        }
        fp_closeps();
    }
    // The form definitions are globals, so the entries are removed to keep them out of later tests
    // that open the same pages.
    fp_formentryfn_persist(&g_sheetRent, nullptr);
    fp_formentryfn_persist(&g_sheetCosts, nullptr);
    wp_destroyall();
}

// ---- The oldest forms ----

char g_desc[11] = "Van";
// This kind of form keeps a tick as the text "N" or "Y", so the buffer holds one letter and its
// terminator.
char g_pool[2] = "N";
double g_cost = 2500;
// Unlike g_rows, each row points straight at a variable of the program. Keying changes g_desc,
// g_pool and g_cost themselves, so they must outlive the form.
fpg_FIELD g_oldest_rows[] = {
    {10, FPT_TEXT, 0, nullptr, nullptr, nullptr, g_desc, 3903},
    {1, FPT_TICK, 0, nullptr, nullptr, nullptr, g_pool, 3918},
    {15, FPT_MONEY, 0, nullptr, nullptr, nullptr, &g_cost, 3910},
};
fpg_FORM g_oldest{"3923", 3923, g_oldest_rows, 3, nullptr};

// The first run saves and the second escapes, both over the same open form. Fields are named by id
// in the scripts.
TEST(OldestFormTest, ProcFormKeepsValuesInTheProgramsData) {
    ASSERT_EQ(open_form(&g_oldest), 0);
    auto agent = ua::ScriptAgent::FromText("expect field 3903 = Van\ntick 3918\nset 3910 = 99.99\nok\n");
    ua::ScopedAgent scoped(agent);
    EXPECT_EQ(proc_form(&g_oldest, 0), FPG_SAVE);
    EXPECT_STREQ(g_pool, "Y");
    EXPECT_DOUBLE_EQ(g_cost, 99.99);
    // Rows are counted from 1: row 1 is the description, which was only looked at, and row 2 is
    // the tick, which was changed.
    EXPECT_EQ(field_changed(&g_oldest, 1), 0);
    EXPECT_EQ(field_changed(&g_oldest, 2), 1);
    g_cost = 1;
    // Changing the variable does not by itself put the new figure in the field; row 3 is displayed
    // again so that the second script finds 1.00.
    disp_field(&g_oldest, 3);
    // An answer line fails when no box is open, so a run without failure shows that cancel did
    // ask. The lower-case "yes" is accepted like "Yes".
    auto agent2 = ua::ScriptAgent::FromText("expect field 3910 = 1.00\ncancel\nanswer yes\n");
    ua::ScopedAgent scoped2(agent2);
    EXPECT_EQ(proc_form(&g_oldest, 0), FPG_ESCAPE);
    EXPECT_FALSE(agent2.Failure().has_value()) << agent2.Failure()->Message();
    close_form(&g_oldest);
    wp_destroyall();
}

// ---- List and tree views of a form ----

const fp_DIALOG_REGISTRATION kListDialog{{9300,
                                          "Edit Menu",
                                          {{9301, "Items", fp_CONTROL_KIND::ListView},
                                           {9302, "Pages", fp_CONTROL_KIND::TreeView}}}};

struct ListForm : fp_FORM {
    ListForm() : fp_FORM(9300) {}
    std::vector<std::string> events;
    // Handles the notices sent by both controls. Returning true to LVN_ITEMCHANGING refuses the
    // change of selection; everything else returns false and goes ahead.
    bool dialog_procedure(unsigned message, unsigned long, long lparam) override {
        if (message != WM_NOTIFY) return false;
        // Every notification structure starts with an NMHDR, so the code is read first and the
        // pointer is cast to NMLISTVIEW only once the code shows it is one.
        const auto* hdr = reinterpret_cast<const NMHDR*>(lparam);
        if (hdr->code == LVN_ITEMCHANGING) {
            const auto* nm = reinterpret_cast<const NMLISTVIEW*>(lparam);
            wpc_LISTVIEW list;
            list.attach(window(), 9301);
            // True when the text starts with "*", so "*Bank" is refused and "Sales" is not.
            if (list.get_cell(nm->iItem, 0).rfind("*", 0) == 0) {
                events.push_back("refused");
                return true;
            }
        }
        if (hdr->code == NM_DBLCLK) {
            // Rows count from 0 here, so the script's "#2" is recorded as row 1.
            if (hdr->idFrom == 9301) events.push_back("dblclick row " + std::to_string(wp_listview(hdr->hwndFrom)->selected));
            if (hdr->idFrom == 9302) {
                wpc_TREEVIEW tree;
                tree.attach(window(), 9302);
                // The number is the one given as the last argument of tree.insert, 41 for "Rents".
                events.push_back("open page " + std::to_string(tree.param(tree.selected())));
            }
        }
        return false;
    }
};

TEST(FormControlsTest, ListViewRowsAndTreeNodesAreSelectedAndDoubleClicked) {
    ListForm form;
    // The form is opened before process() because the controls must exist to be attached and
    // filled.
    form.open(true);
    wpc_LISTVIEW list;
    ASSERT_TRUE(list.attach(form.window(), 9301));
    list.insert_column(0, "Account", 100);
    list.insert_row("*Bank");
    list.insert_row("Sales");
    wpc_TREEVIEW tree;
    ASSERT_TRUE(tree.attach(form.window(), 9302));
    HTREEITEM income = tree.insert(nullptr, "Income", 0);
    tree.insert(income, "Rents", 41);
    auto agent = ua::ScriptAgent::FromText(
        "select Items = *Bank\n"
        "dblclick 9301 = #2\n"
        "dblclick Pages = Income/Rents\n"
        "ok\n");
    ua::ScopedAgent scoped(agent);
    EXPECT_TRUE(form.process()) << (agent.Failure() ? agent.Failure()->Message() : "");
    // A refused selection is recorded but does not stop the script: the later lines still run and
    // ok closes the form.
    EXPECT_EQ(form.events, (std::vector<std::string>{"refused", "dblclick row 1", "open page 41"}));
    wp_destroyall();
}

// ---- Bad keying lines ----

struct BadLine {
    const char* script;
    int line;
    // A part of the reason, not the whole text.
    const char* reason;
};

class BadLineTest : public ::testing::TestWithParam<BadLine> {};

TEST_P(BadLineTest, StopsTheRunWithFileLineAndReason) {
    const BadLine& c = GetParam();
    sample::SampleForm form;
    auto agent = ua::ScriptAgent::FromText(c.script, "bad.key");
    ua::ScopedAgent scoped(agent);
    // A bad line ends the form as if it had been cancelled, so process() returns false.
    EXPECT_FALSE(form.process());
    ASSERT_TRUE(agent.Failure().has_value());
    EXPECT_EQ(agent.Failure()->file, "bad.key");
    EXPECT_EQ(agent.Failure()->line, c.line);
    EXPECT_NE(agent.Failure()->reason.find(c.reason), std::string::npos) << agent.Failure()->reason;
    EXPECT_NE(agent.Failure()->Message().find("bad.key:" + std::to_string(c.line) + ": "), std::string::npos);
    // Nothing after the bad line ran, and the bad line itself changed nothing.
    EXPECT_DOUBLE_EQ(form.turnover.get(), 0);
    EXPECT_TRUE(agent.transcript().Contains("closed: Cancel"));
    wp_destroyall();
}

// The first two scripts go on to set Turnover to 1, which would show up in the test's check for 0
// if the run did not stop. The over-long name has 23 characters against a limit of 20.
INSTANTIATE_TEST_SUITE_P(
    Lines, BadLineTest,
    ::testing::Values(BadLine{"set Name = a\nfrobnicate Name\nset Turnover = 1\n", 2, "unknown verb \"frobnicate\""},
                      BadLine{"# comment\nset Nonesuch = 1\nset Turnover = 1\n", 2, "has no field \"Nonesuch\""},
                      BadLine{"set 12345 = 1\n", 1, "has no field 12345"},
                      BadLine{"set Turnover = twelve\n", 1, "\"twelve\" is not an amount"},
                      BadLine{"set Turnover = 1.234\n", 1, "more than 2 decimal places"},
                      BadLine{"tick Turnover\n", 1, "is a money, not a tick box"},
                      BadLine{"choose Kind = Partnership\n", 1, "no entry \"Partnership\""},
                      BadLine{"set Name = far too long for twenty\n", 1, "longer than the field's 20 characters"},
                      BadLine{"push Name\n", 1, "not a button"},
                      BadLine{"answer OK\n", 1, "no box is open"},
                      BadLine{"menu 11842\n", 1, "cannot be done while form"},
                      BadLine{"expect form Another Form\n", 1, "but \"Sample Figures\" is showing"},
                      BadLine{"expect field Turnover = 5\n", 1, "shows \"0.00\""},
                      BadLine{"set Turnover\n", 1, "needs \"= VALUE\""},
                      BadLine{"press F13\n", 1, "unknown key"},
                      BadLine{"tab Costs\n", 1, "has no tabs"}));

// A value of 10,000 characters keyed into a field is quoted in part, and the whole cause follows it: the reason
// names the field, the start of the value with its size, and why it was refused.
TEST(HugeKeyedValueTest, TheValueIsQuotedInPartAndTheCauseIsKeptWhole) {
    const std::string huge(10000, 'n');
    // For set, the cause follows the quoted value and so begins with its closing quote. For
    // choose, it comes before the value and ends with the opening quote.
    const struct {
        const char* verb;
        const char* field;
        const char* cause;
    } cases[] = {
        {"set", "Name", "\" is longer than the field's 20 characters"},
        {"set", "Turnover", "\" is not an amount"},
        {"choose", "Kind", "the list has no entry \""},
    };
    for (const auto& c : cases) {
        sample::SampleForm form;
        const std::string script = std::string(c.verb) + " " + c.field + " = " + huge + "\n";
        auto agent = ua::ScriptAgent::FromText(script, "huge.key");
        ua::ScopedAgent scoped(agent);
        EXPECT_FALSE(form.process()) << c.field;
        ASSERT_TRUE(agent.Failure().has_value()) << c.field;
        const std::string reason = agent.Failure()->reason;
        EXPECT_NE(reason.find(c.cause), std::string::npos) << c.field << ": " << reason;
        // The first 80 characters are quoted, then the full size. The limit of 400 below shows
        // that the rest of the value is left out.
        EXPECT_NE(reason.find(std::string(80, 'n') + "... (10000 bytes)"), std::string::npos) << reason;
        EXPECT_LT(reason.size(), 400u) << c.field;
        wp_destroyall();
    }
}

// A reason that is still long keeps its head and its tail, cut between whole characters: its cause stays.
TEST(HugeKeyedValueTest, ALongReasonKeepsItsStartAndItsCause) {
    EXPECT_EQ(ua::ShortenedReason("field 3 (Name): too long"), "field 3 (Name): too long");
    std::string accented;  // two bytes a character, after an odd number of bytes: a cut must not split one
    // 50,000 characters of two bytes make 100,000 bytes, the same size as the plain filler.
    for (int k = 0; k < 50000; ++k) accented += "\u00e9";
    for (const std::string& filler : {std::string(100000, 'x'), accented}) {
        // The text before the filler is 17 bytes long, so each accented character starts at an odd
        // offset and a cut after an even number of bytes would split one.
        const std::string reason = "field 3 (Name): \"" + filler + "\" is longer than the field's 40 characters";
        const std::string shown = ua::ShortenedReason(reason);
        EXPECT_EQ(shown.rfind("field 3 (Name): \"", 0), 0u) << shown.substr(0, 40);
        EXPECT_NE(shown.find("\" is longer than the field's 40 characters"), std::string::npos);
        EXPECT_NE(shown.find("bytes left out"), std::string::npos);
        EXPECT_LT(shown.size(), 1000u);
        // Whole characters only: every continuation byte follows a lead byte or another continuation byte.
        for (std::size_t k = 0; k < shown.size(); ++k)
            if ((static_cast<unsigned char>(shown[k]) & 0xC0) == 0x80)
                EXPECT_GE(static_cast<unsigned char>(shown[k - 1]), 0x80u) << k;
    }
}

}  // namespace
