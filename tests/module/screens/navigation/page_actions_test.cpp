// The page actions: option trees filled from their tables, the screens their item codes open, and the box 450 form
// storing the double taxation relief of a CTAP.
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "records/client/CTAPAccessors.h"
#include "records/client/ClientRecord.h"
#include "computation/CTAPComputation.h"
#include "forms/oldforms.h"
#include "screens/navigation/PageLaunchers.h"
#include "navigation_fixture.h"
#include "records/pages/return/ReturnPageReaders.h"
#include "practice/links.h"
#include "shell/PageActions.h"
#include "shell/ShellCommands.h"

namespace {

using navtest::ModuleFixture;

// Holds the launcher hook for its own lifetime: construction installs a hook that notes the launch
// and answers 1, destruction puts the earlier hook back. A test that leaves early through an
// ASSERT therefore still restores it.
struct LaunchRecorder {
    std::vector<PageLaunch> launches;
    PageLauncherHook previous;
    LaunchRecorder() {
        // The hook captures this, so the recorder has to stay at the address it was built at while
        // installed. A copy would also restore the previous hook a second time when it is
        // destroyed.
        previous = SetPageLauncherHook([this](const PageLaunch& l) {
            launches.push_back(l);
            return 1L;
        });
    }
    ~LaunchRecorder() { SetPageLauncherHook(previous); }
};

class PageActionsTest : public ModuleFixture {
protected:
    // The tests pick one of these by name in WhileLoaded. LONGER runs for 18 months, more than the
    // twelve a corporation tax accounting period may cover, so it has two CTAPs, with codes 6 and
    // 7 and numbers 1 and 2. Tests that need a CTAP other than the current one load it.
    std::vector<host::ClientSpec> Clients() override {
        return {navtest::Company("RECENT", 8002, "2022-01-01", "2022-12-31"),
                navtest::Company("OLDER", 8002, "2013-01-01", "2013-12-31"),
                navtest::Company("LONGER", 8002, "2021-01-01", "2022-06-30")};
    }
};

// Takes the texts of one level only; children are not visited, so a row hung under the wrong
// parent shows up as an extra or missing name.
std::vector<std::string> Texts(const std::vector<std::unique_ptr<wp::TreeNode>>& nodes) {
    std::vector<std::string> out;
    for (const auto& n : nodes) out.push_back(n->text);
    return out;
}

// ---- Filling a tree ----

TEST(OptionTreeFill, RowsGoUnderTheirParentsToAnyDepthWithTheirCodesNeitherExpandedNorSelected) {
    HWND tree = CreateWindowExA(0, "SysTreeView32", "", 0, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
    // A table ends at the row with the empty text. The tables are declared from the innermost
    // outwards because a row holds a pointer to its child table, and they are static so that those
    // addresses are constant expressions.
    static constexpr TreeItemDef kDeepest[] = {{"Leaf", 99, nullptr}, {"", 0, nullptr}};
    static constexpr TreeItemDef kMiddle[] = {{"Middle", 98, kDeepest}, {"", 0, nullptr}};
    // The row placed after the terminator must not reach the tree: the roots expected below stop
    // at "Second".
    static constexpr TreeItemDef kTop[] = {{"Top", 97, kMiddle}, {"Second", 96, nullptr},
                                           {"", 0, nullptr}, {"After the end", 95, nullptr}};
    FillTreeViewFromTable(tree, TradingProfitsOptionsTable());
    // The second fill goes into the same tree and appends: the three roots of the first table stay
    // in front of "Top" and "Second".
    FillTreeViewFromTable(tree, kTop);
    const wp::TreeModel* model = wp_tree(tree);
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(Texts(model->roots), (std::vector<std::string>{"Postings", "Capital Allowances", "Vazivudi Rur Accounts",
                                                             "Top", "Second"}));
    const wp::TreeNode& postings = *model->roots[0];
    // A node's param carries the item code of its table row, the number OpenScreenForItemCode
    // takes. Group rows have one too, here 16 and 15, and the next test checks that those two
    // codes open nothing.
    EXPECT_EQ(postings.param, 16);
    // An ASSERT rather than an EXPECT, because the lines below index up to child 10, the last of
    // the eleven.
    ASSERT_EQ(postings.children.size(), 11u);
    EXPECT_EQ(postings.children[1]->text, "Income disallowed");
    EXPECT_EQ(postings.children[1]->param, 1);
    EXPECT_EQ(postings.children[10]->param, 46);
    EXPECT_EQ(model->roots[1]->param, 15);
    EXPECT_EQ(model->roots[1]->children.back()->text, "Change annual investment allowance limit");
    EXPECT_EQ(model->roots[1]->children.back()->param, 47);
    // Find takes the texts from the root down, joined by slashes, so finding this path proves that
    // the nesting went three levels deep.
    const wp::TreeNode* leaf = model->Find("Top/Middle/Leaf");
    ASSERT_NE(leaf, nullptr);
    EXPECT_EQ(leaf->param, 99);
    EXPECT_EQ(model->selected, nullptr);
    for (const wp::TreeNode* n : model->Flatten()) EXPECT_FALSE(n->expanded) << n->text;
    DestroyWindow(tree);
}

// ---- Item codes ----

TEST_F(PageActionsTest, EachItemCodeOpensItsScreenAndGroupRowsOpenNothing) {
    WhileLoaded("RECENT", [&] {
        // The three values are converted to long because the recorded arguments are longs. They
        // are read inside WhileLoaded, as the period and client globals describe the loaded
        // client.
        const long p = static_cast<long>(g_CTaxCurrency.period_id);
        const long s = g_CTaxCurrency.period_start.GetDay();
        const long k = static_cast<long>(g_CTaxCurrency.client_no);
        // Fixes the code that the per-CTAP editors receive: the rows expecting {6} below get it
        // from here.
        g_CurrentCTAPCode = 6;
        struct Case {
            long code;
            const char* launcher;
            std::vector<long> args;
        };
        // Several codes share a screen: 3 and 37 both open the postings with 1, 8 and 35 both with
        // 2. Codes 14 and 40 open the same claims screen and differ only in a seventh argument of
        // 0, which the comparison of whole vectors tells apart.
        const Case cases[] = {
            {0, "OpenPostingScreen", {0, 0}},    {25, "OpenPostingScreen", {0, 0}},
            {1, "OpenPostingScreen", {4}},       {2, "OpenPostingScreen", {3}},
            {3, "OpenPostingScreen", {1}},       {4, "OpenPostingScreen", {5}},
            {5, "OpenPostingScreen", {13}},      {6, "OpenPostingScreen", {11}},
            {7, "OpenPostingScreen", {8}},       {8, "OpenPostingScreen", {2}},
            {35, "OpenPostingScreen", {2}},      {37, "OpenPostingScreen", {1}},
            {44, "OpenPostingScreen", {18}},     {45, "OpenPostingScreen", {15}},
            {46, "OpenPostingScreen", {16}},     {9, "RunCapitalAllowancesMenuOption", {0}},
            {13, "RunCapitalAllowancesMenuOption", {4}},
            {14, "RunClaimsForCapitalAllowances", {p, s, k, 1, 1, 0}},
            {40, "RunClaimsForCapitalAllowances", {p, s, k, 1, 1, 0, 0}},
            {19, "EditChargeableGainsTotals", {6}}, {36, "EditExcessChargesGroupRelief", {6}},
            {24, "EditScheduleDV", {6}},         {21, "EditAdvanceCorporationTax", {6}},
            {22, "EditShadowACT", {6}},          {28, "EditFIIAdjustment", {6}},
            {41, "CT600Entry_CT600CGroupAndConsortium", {1, -1}},
            {47, "EditAssetAIALimits", {}},
        };
        for (const Case& c : cases) {
            // A fresh recorder for each code keeps the launches apart, so exactly one launch is
            // expected each time and index 0 belongs to this case.
            LaunchRecorder rec;
            OpenScreenForItemCode(c.code, frame_);
            ASSERT_EQ(rec.launches.size(), 1u) << c.code;
            EXPECT_EQ(rec.launches[0].launcher, c.launcher) << c.code;
            EXPECT_EQ(rec.launches[0].args, c.args) << c.code;
        }
        // 15 and 16 are the group rows' own codes, and -1 lies below the codes in the table above.
        // None of these may reach a launcher.
        for (long code : {15L, 16L, 29L, 30L, 31L, 32L, 42L, 43L, 48L, -1L}) {
            LaunchRecorder rec;
            OpenScreenForItemCode(code, frame_);
            EXPECT_TRUE(rec.launches.empty()) << code;
        }
        EXPECT_EQ(g_CurrentCTAPCode, 6);
    });
}

// ---- The option tree form ----

TEST_F(PageActionsTest, ADoubleClickAndSelectOpenTheSameScreenAndTheGroupRowsNothing) {
    // The recorder is built before the form is shown, so the hook is in place while the script
    // runs. The steps give three launches: the first double click, the Select push on the same
    // row, and the last double click. The double click on Postings and the Select push on Capital
    // Allowances add none, which the list of exactly three names checks.
    LaunchRecorder rec;
    WhileLoaded("RECENT", [&] { ShowTradingProfitsOptions(); },
                "expect form Edit Menu\n"
                "dblclick Options = Postings/Income disallowed\n"
                "select Options = Postings/Income disallowed\n"
                "push Select\n"
                "dblclick Options = Postings\n"
                "select Options = Capital Allowances\n"
                "push Select\n"
                "dblclick Options = Capital Allowances/Re-calculate assets pools (current period)\n"
                "cancel\n");
    std::vector<std::string> names;
    for (const PageLaunch& l : rec.launches) names.push_back(l.launcher);
    ASSERT_EQ(names, (std::vector<std::string>{"OpenPostingScreen", "OpenPostingScreen",
                                               "RunCapitalAllowancesMenuOption"}))
        << transcript_;
    EXPECT_EQ(rec.launches[0].args, std::vector<long>{4});
    EXPECT_EQ(rec.launches[1].args, std::vector<long>{4});
    EXPECT_NE(rec.launches[0].parent, nullptr);  // the list's own window
    EXPECT_EQ(rec.launches[2].args, std::vector<long>{3});
}

// The current code is 6 while the tree is opened for 7. The launch argument of 7 shows that the
// tree's screens work on the requested CTAP, and the 6 read afterwards shows that the switch
// lasted only as long as the form.
TEST_F(PageActionsTest, TheGroupReliefChargesTreeWorksOnItsCTAPAndPutsTheCurrentCodeBack) {
    LaunchRecorder rec;
    std::int32_t after = 0;
    WhileLoaded(
        "LONGER",
        [&] {
            g_CurrentCTAPCode = 6;
            ShowGroupReliefChargesOptions(7);
            after = g_CurrentCTAPCode;
        },
        "expect form Edit Menu\ndblclick Options = Charges - group relief\ncancel\n");
    ASSERT_EQ(rec.launches.size(), 1u) << transcript_;
    EXPECT_EQ(rec.launches[0].launcher, "EditExcessChargesGroupRelief");
    EXPECT_EQ(rec.launches[0].args, std::vector<long>{7});
    EXPECT_EQ(after, 6);
}

// The dialog's arguments are the client, the period, 2 and 0, with no CTAP code among them. The
// only evidence that it works on CTAP 7 is the current code at the moment of launch, so this test
// installs its own hook to sample it.
TEST_F(PageActionsTest, TheNonTradingFixedAssetsDialogOfACTAPCodeWorksOnItAndPutsTheCurrentCodeBack) {
    std::vector<std::int32_t> codeDuring;
    std::vector<PageLaunch> launches;
    PageLauncherHook previous = SetPageLauncherHook([&](const PageLaunch& l) {
        launches.push_back(l);
        codeDuring.push_back(g_CurrentCTAPCode);
        return 1L;
    });
    std::int32_t after = 0;
    long clientNo = 0, periodId = 0;
    WhileLoaded("LONGER", [&] {
        clientNo = static_cast<long>(g_CTaxCurrency.client_no);
        periodId = static_cast<long>(g_CTaxCurrency.period_id);
        g_CurrentCTAPCode = 6;
        RunNonTradingFixedAssetsForCTAP(7);
        after = g_CurrentCTAPCode;
    });
    // The hook refers to local vectors, so it has to be removed before they go out of scope. This
    // is done ahead of the first ASSERT, which could otherwise leave the test with the hook still
    // installed.
    SetPageLauncherHook(previous);
    ASSERT_EQ(launches.size(), 1u);
    EXPECT_EQ(launches[0].launcher, "NonTradingFixedAssetsDialog");
    EXPECT_EQ(launches[0].args, (std::vector<long>{clientNo, periodId, 2, 0}));
    EXPECT_EQ(codeDuring, std::vector<std::int32_t>{7});
    EXPECT_EQ(after, 6);
}

// ---- The income and deductions pages' actions ----

// Marks every CTAP's results out of date, as a page does after a change.
void MarkEveryCTAPNotComputed() {
    // 6 and 7 are the two CTAPs of LONGER. A code without a result record is skipped here, whereas
    // EveryCTAPComputed counts a missing record as a failure.
    for (std::int32_t code : {6, 7})
        if (ctap_datastruct* r = GetCTAPDataForCTAP(code)) r->computed = kCTAPNotComputed;
}

bool EveryCTAPComputed() {
    for (std::int32_t code : {6, 7}) {
        const ctap_datastruct* r = GetCTAPDataForCTAP(code);
        if (r == nullptr || r->computed != kCTAPComputed) return false;
    }
    return true;
}

TEST_F(PageActionsTest, IncomeAndDeductionsActionsReachTheirScreensAndLeaveTheComputationCurrent) {
    struct Case {
        const char* name;
        std::function<void()> action;
        const char* launcher;  // a screen opened through its launcher, or null for the losses module
        std::vector<long> args;
        std::int32_t lossesMode;  // the losses module's mode when it is reached
    };
    // A row with a launcher name is checked against the recorded launch, and its mode of -1 is not
    // read. A row with a null launcher is checked against the recorded link call, where the mode
    // must be 0 for the losses and 1 for the loan relationship losses.
    const Case cases[] = {
        {"losses", [] { OpenLossesFromIncomePage(); }, nullptr, {}, 0},
        {"postings", [] { OpenPostingsFromIncomePage(); }, "OpenPostingScreen", {15}, -1},
        {"gains totals", [] { OpenTradingLossesFromIncomePage(); }, "EditChargeableGainsTotals", {6}, -1},
        {"loan relationship losses", [] { OpenLoanRelationshipLossesScreen(); }, nullptr, {}, 1},
        {"loan relationship losses of a CTAP", [] { OpenLoanRelationshipLossesForCTAP(7); }, nullptr, {}, 1},
    };
    std::uint32_t clientNo = 0;
    std::int32_t periodId = 0;
    WhileLoaded("LONGER", [&] {
        clientNo = g_CTaxCurrency.client_no;
        periodId = static_cast<std::int32_t>(g_CTaxCurrency.period_id);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            g_CurrentCTAPCode = 6;
            // Results are marked out of date and link calls cleared for each case; otherwise the
            // recomputation or the call of the case before could satisfy the checks of this one.
            MarkEveryCTAPNotComputed();
            practice::ClearLinkCalls();
            std::vector<PageLaunch> launches;
            std::vector<std::int32_t> codeDuring;
            PageLauncherHook previous = SetPageLauncherHook([&](const PageLaunch& l) {
                launches.push_back(l);
                codeDuring.push_back(g_CurrentCTAPCode);
                return 1L;
            });
            c.action();
            // Restored before the checks, since a failing ASSERT returns from the lambda and would
            // leave a hook that refers to this iteration's vectors.
            SetPageLauncherHook(previous);

            if (c.launcher != nullptr) {
                ASSERT_EQ(launches.size(), 1u);
                EXPECT_EQ(launches[0].launcher, c.launcher);
                EXPECT_EQ(launches[0].args, c.args);
                EXPECT_EQ(codeDuring[0], 6);
                EXPECT_TRUE(practice::LinkCalls().empty());
            } else {
                EXPECT_TRUE(launches.empty());
                ASSERT_EQ(practice::LinkCalls().size(), 1u);
                const PracticeLinkCall& call = practice::LinkCalls()[0];
                EXPECT_EQ(call.link, 2465);
                // The size must match before the copy below, which would otherwise read past the
                // end of a shorter block. Copying the bytes into a real LossesLinkBlock also
                // avoids reading them through a cast pointer.
                ASSERT_EQ(call.block.size(), sizeof(LossesLinkBlock));
                LossesLinkBlock block;
                std::memcpy(&block, call.block.data(), sizeof block);
                const std::uint32_t number = block.client.client_no;  // a packed member: read by value
                EXPECT_EQ(number, clientNo);
                EXPECT_EQ(block.period, periodId);
                EXPECT_EQ(block.mode, c.lossesMode);
                EXPECT_EQ(block.argument, 0);
            }
            EXPECT_EQ(g_CurrentCTAPCode, 6) << "the current CTAP code is put back";
            // Both CTAPs were marked not computed before the action, so finding them computed
            // means the action itself led to the recomputation.
            EXPECT_TRUE(EveryCTAPComputed()) << "the computation is made current afterwards";
        }
    });
}

// The income page's tabs and the deductions page as the page code opens them.
fp_FIELDDEF g_incomeRows[] = {{FPT_MONEY, nullptr, nullptr, 14, 0, 21002}};
fp_FIELDDEF g_gainsRows[] = {{FPT_MONEY, nullptr, nullptr, 14, 0, 21122}};
fp_FIELDDEF g_otherIncomeRows[] = {{FPT_MONEY, nullptr, nullptr, 14, 0, 21202}};
fp_FIELDDEF g_deductionsRows[] = {{FPT_MONEY, nullptr, nullptr, 14, 0, 7851}};
// Cut-down pages with one money field each. What matters is the dialog number: the test finds the
// income tab's window through kIncomePageDialog.
fp_FORMDEF g_incomeTab{kIncomePageDialog, g_incomeRows, 1, nullptr, nullptr};
fp_FORMDEF g_gainsTab{kChargeableGainsPageDialog, g_gainsRows, 1, nullptr, nullptr};
fp_FORMDEF g_otherIncomeTab{21200, g_otherIncomeRows, 1, nullptr, nullptr};
fp_FORMDEF g_deductionsPage{kDeductionsAndReliefsPageDialog, g_deductionsRows, 1, nullptr, nullptr};

TEST_F(PageActionsTest, ThePostingsOpenOverTheIncomeTabWhileItIsOpenAndOverTheFrameOtherwise) {
    std::vector<PageLaunch> launches;
    PageLauncherHook previous = SetPageLauncherHook([&](const PageLaunch& l) {
        launches.push_back(l);
        return 1L;
    });
    // Each opening of the postings is followed by one entry here, so launches[i] and seen[i]
    // describe the same step. The comparison waits until the client is closed again.
    struct Seen {
        HWND expected;
        const char* when;
    };
    std::vector<Seen> seen;
    WhileLoaded("LONGER", [&] {
        OpenPostingsFromIncomePage();
        seen.push_back({frame_, "no page open"});

        // An open deductions page is not the income page: the postings still open over the frame.
        ASSERT_EQ(fp_openVV(1, 0, &g_deductionsPage), 0);
        OpenPostingsFromIncomePage();
        seen.push_back({frame_, "only the deductions page open"});

        // The sheet is opened on top of the deductions page, so both are open for the third
        // launch. It is closed first, by fp_closeps, and the deductions page last, by fp_close.
        fp_PROPSHEET income{21000, {&g_incomeTab, &g_gainsTab, &g_otherIncomeTab}};
        ASSERT_EQ(fp_openpsVV(1, &income), 0);
        HWND incomeWindow = fp_formwpid(fp_findform(kIncomePageDialog));
        ASSERT_NE(incomeWindow, nullptr);
        // If the two windows were the same, the parent check could not tell the income page from
        // the frame.
        EXPECT_NE(incomeWindow, frame_);
        OpenPostingsFromIncomePage();
        seen.push_back({incomeWindow, "the income page open"});
        fp_closeps();

        OpenPostingsFromIncomePage();
        seen.push_back({frame_, "the income page closed"});
        fp_close();
    });
    SetPageLauncherHook(previous);
    // Equal sizes are required first, because the loop indexes launches with the positions of
    // seen.
    ASSERT_EQ(launches.size(), seen.size()) << transcript_;
    for (size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(launches[i].launcher, "OpenPostingScreen") << seen[i].when;
        EXPECT_EQ(launches[i].args, std::vector<long>{15}) << seen[i].when;
        EXPECT_EQ(launches[i].parent, seen[i].expected) << seen[i].when;
    }
}

// ---- The box 450 form ----

// Profits chargeable of 10,000 at 30% in the CTAP's result record: corporation tax chargeable 3,000, the limit of
// the box 450 form.
void GiveCorporationTaxOf3000(std::int32_t code) {
    ctap_datastruct* r = GetCTAPDataForCTAP(code);
    ASSERT_NE(r, nullptr);
    r->pcct = 10000;
    r->fy1_year = 2021;
    r->fy1_rate = 19;
    r->fy1_days = 365;
    // The slice's rate of 30 gives the limit: 10,000 * 30 / 100 = 3,000. At the 19 of fy1_rate it
    // would be 1,900, and the entry of 3,000.00 that the refusal test expects to be accepted would
    // be too high.
    FinancialYearSlice& s = r->fy_slices[0];
    s.days = 365;
    s.profits = 10000;
    s.lower_limit = 300000;
    s.ring_fence_lower_limit = 300000;  // the ring fence profits' own limit, as the computation fills it
    s.rate_b = 19;
    s.rate_d = 30;
    s.rate = 30;
}

TEST_F(PageActionsTest, Box450StoresTheReliefOnOKAndNothingOnCancel) {
    struct Seen {
        // Starts at -1, a value the form is never asked to store here, so a run that does not get
        // as far as reading back cannot pass as a stored amount.
        double dtr = -1, broughtBack = -1;
        std::int32_t code = 0;
        bool answer = false;
    };
    // One run loads LONGER, shows the form for the second CTAP while the first is current, and
    // reads the relief back. The result record is filled on each run because the form takes its
    // limit from it.
    const auto run = [&](const std::string& script, Seen* seen) {
        WhileLoaded(
            "LONGER",
            [&] {
                g_CurrentCTAPCode = 6;
                GiveCorporationTaxOf3000(7);
                seen->answer = ShowBox450Form(CTAPNo(2), 0);
                seen->code = g_CurrentCTAPCode;
                // Read back what the store holds.
                CT600Struct* r = GetCT600StructForCTAP(7);
                ASSERT_NE(r, nullptr);
                // The block in memory is blanked before ReadDeductions, so the amounts checked
                // come from the store and not from what the form left behind in the record.
                r->deductions = CT600Deductions{};
                (void)ReadDeductions(7);
                seen->dtr = r->deductions.DTRExcludingTrainingAllowance;
                seen->broughtBack = r->deductions.DTRBroughtBack;
            },
            script);
    };
    Seen ok;
    run("expect form Box 450\nset 24702 = 1,234.56\nset Double taxation relief brought back = 100\nok\n", &ok);
    EXPECT_TRUE(ok.answer) << transcript_;
    EXPECT_EQ(ok.code, 6);
    EXPECT_DOUBLE_EQ(ok.dtr, 1234.56);
    EXPECT_DOUBLE_EQ(ok.broughtBack, 100.0);

    Seen cancelled;
    // The second run depends on the first: the field must open with the stored 1,234.56. The 9
    // typed over it is dropped by the cancel and the yes to its question, so 1,234.56 is read back
    // again.
    run("expect form Box 450\nexpect field 24702 = 1,234.56\nset 24702 = 9\ncancel\nanswer yes\n", &cancelled);
    EXPECT_FALSE(cancelled.answer) << transcript_;
    EXPECT_EQ(cancelled.code, 6);
    EXPECT_DOUBLE_EQ(cancelled.dtr, 1234.56);
}

TEST_F(PageActionsTest, Box450RefusesATotalAboveTheCorporationTaxChargeable) {
    // Both start at the opposite of what is expected, so the checks fail if the form is not
    // reached. In the script, 3,000.00 in 24702 is accepted and 24703 still shows 3,000.00 just
    // after 0.01 is set in 24713. The error box comes with the next step, the second set of 24702,
    // and the total then reads 3,000.01.
    double dtr = -1;
    bool answer = true;
    WhileLoaded(
        "LONGER",
        [&] {
            GiveCorporationTaxOf3000(7);
            answer = ShowBox450Form(CTAPNo(2), 0);
            CT600Struct* r = GetCT600StructForCTAP(7);
            ASSERT_NE(r, nullptr);
            r->deductions = CT600Deductions{};
            (void)ReadDeductions(7);
            dtr = r->deductions.DTRExcludingTrainingAllowance;
        },
        // The limit itself is accepted; a penny more is refused, the total shown and the field kept.
        "expect form Box 450\nset 24702 = 3,000.00\nset 24713 = 0.01\nexpect field 24703 = 3,000.00\n"
        "set 24702 = 3,000.00\nexpect box Error\nanswer ok\nexpect field 24703 = 3,000.01\ncancel\nanswer yes\n");
    EXPECT_FALSE(answer) << transcript_;
    EXPECT_DOUBLE_EQ(dtr, 0.0) << "the stored block is unchanged";
}

// The period decides the form: OLDER, with a 2013 period, gets Box 73 and its EUFT field, while
// RECENT, with a 2022 period, gets Box 450 without it. Both runs end in cancel, so the form
// answers false.
TEST_F(PageActionsTest, Box450IsBox73WithTheEUFTForReturnsBeforeTheThirdEdition) {
    WhileLoaded("OLDER", [&] { EXPECT_FALSE(ShowBox450Form(CTAPNo(1), 0)); },
                "expect form Box 73\nexpect field EUFT claimed = 0.00\ncancel\n");
    EXPECT_NE(transcript_.find("24716 Edit EUFT"), std::string::npos) << transcript_;
    // The third edition has no EUFT on this form: the field and its button are hidden.
    WhileLoaded("RECENT", [&] { EXPECT_FALSE(ShowBox450Form(CTAPNo(1), 0)); },
                "expect form Box 450\ncancel\n");
    // The form's title is looked for first, since an empty transcript would pass the two checks
    // for absent fields. Those checks also rely on transcript_ holding only the latest run, as the
    // OLDER run did list the Edit EUFT button.
    EXPECT_NE(transcript_.find("form \"Box 450\""), std::string::npos) << transcript_;
    EXPECT_EQ(transcript_.find("24715 EUFT claimed"), std::string::npos) << transcript_;
    EXPECT_EQ(transcript_.find("24716 Edit EUFT"), std::string::npos) << transcript_;
}

}  // namespace
