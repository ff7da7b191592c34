// The page dispatcher, the keying verb `page`, the navigation tree and CTAP picker, the required supplementary
// pages, the Autopilot and the module menus, on practices imported the way the host imports them.
#include <algorithm>
#include <cstring>
#include <iterator>
#include <map>

#include "records/client/CTAPAccessors.h"
#include "records/client/ClientRecord.h"
#include "outputs/ct600/CT600RequiredPages.h"
#include "records/pages/schedules/ShareReliefListsDataAccess.h"
#include "screens/navigation/Autopilot.h"
#include "screens/navigation/NavigationPanel.h"
#include "screens/navigation/PageDispatcher.h"
#include "screens/navigation/PageLaunchers.h"
#include "navigation_fixture.h"
#include "practice/links.h"
#include "practice/privileges.h"
#include "sharedstrings/StringTableDEvu.h"
#include "shell/ShellCommands.h"
#include "shell/CommandDispatch.h"
#include "shell/ModuleMenus.h"

namespace {

using navtest::ModuleFixture;

// Records every launch and answers what the test chooses per launcher (1 when not given).
struct LaunchRecorder {
    std::vector<PageLaunch> launches;
    // A launcher not named here answers 1, which counts as completed. A test sets 0 for the
    // launchers that are to look cancelled.
    std::map<std::string, long> answers;
    PageLauncherHook previous;
    LaunchRecorder() {
        // The hook holds a pointer to this recorder, so the recorder must stay where it was built
        // for as long as the hook is set. The launch is noted but no screen is opened.
        previous = SetPageLauncherHook([this](const PageLaunch& l) {
            launches.push_back(l);
            const auto it = answers.find(l.launcher);
            return it != answers.end() ? it->second : 1L;
        });
    }
    // Puts the former hook back; otherwise the next launch would call into a recorder that no
    // longer exists.
    ~LaunchRecorder() { SetPageLauncherHook(previous); }
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const PageLaunch& l : launches) names.push_back(l.launcher);
        return names;
    }
};

class NavigationTest : public ModuleFixture {
protected:
    // The clients differ in what decides the pages and menus: RECENT and OLDER fall under
    // different editions of the return, LONGER has two CTAPs, and CHARIT has another business
    // type.
    std::vector<host::ClientSpec> Clients() override {
        return {navtest::Company("RECENT", 8002, "2022-01-01", "2022-12-31"),
                navtest::Company("OLDER", 8002, "2013-01-01", "2013-12-31"),
                navtest::Company("LONGER", 8002, "2021-01-01", "2022-06-30"),
                navtest::Company("CHARIT", 8005, "2022-01-01", "2022-12-31")};
    }

    static SectionRunContext Context(CTAPNo ctap = CTAPNo(1)) {
        return SectionRunContext(g_CTaxCurrency.client_ref, g_CTaxCurrency.period_id, ctap);
    }
    static std::vector<std::string> TreeTexts() {
        std::vector<std::string> texts;
        for (const wp::TreeNode* n : wp_tree(GetNavigationTreeWindow())->Flatten()) texts.push_back(n->text);
        return texts;
    }
    // Answers null when the tree has no node with the id, which is how the tests recognise a
    // hidden page.
    static const wp::TreeNode* TreeNodeOf(std::int32_t id) {
        for (const wp::TreeNode* n : wp_tree(GetNavigationTreeWindow())->Flatten())
            if (n->param == id) return n;
        return nullptr;
    }
};

// ---- Page dispatcher ----

TEST_F(NavigationTest, PagesOpenTheirLaunchersWithTheirArguments) {
    WhileLoaded("RECENT", [&] {
        LaunchRecorder rec;
        SectionRunContext ctx = Context();
        const long p = static_cast<long>(g_CTaxCurrency.period_id);
        const long s = g_CTaxCurrency.period_start.GetDay();
        const long k = static_cast<long>(g_CTaxCurrency.client_ref.client_no);
        struct Case {
            DrilldownTarget target;
            std::string launcher;
            std::vector<long> args;
        };
        // Arguments are not simply handed on: pages 15 and 58 pass the 7, while page 14 replaces
        // it with 0. The CTAP goes to most launchers as number 1, but page 55 passes its code, 6.
        const Case cases[] = {
            {{15, 0, 7, 0}, "RunClaimsForCapitalAllowances", {p, s, k, 1, 2, 7}},
            {{58, 0, 7, 0}, "RunClaimsForCapitalAllowances", {p, s, k, 1, 2, 7}},
            {{14, 0, 7, 0}, "RunClaimsForCapitalAllowances", {p, s, k, 1, 1, 0}},
            {{22, 0, 0, 0}, "CT600Entry_CT600CGroupAndConsortium", {1, -1}},
            {{23, 0, 0, 0}, "CT600Entry_CT600CGroupAndConsortium", {1, 1}},
            {{24, 0, 0, 0}, "CT600Entry_CT600CGroupAndConsortium", {1, 2}},
            {{5, 0, 0, 0}, "EditIncome", {1, 1}},
            {{68, 0, 0, 0}, "EditIncome", {1, 1}},
            {{70, 0, 0, 0}, "EditIncome", {1, 3}},
            {{37, 2, 3, 4}, "ShowRingFenceTradesPage", {1, 2, 3, 4}},
            {{41, 1, 137, 0}, "ShowClientMaintenance", {1, 137, 0, 3}},
            {{55, 0, 9, 0}, "EditCVSAndUnquotedSharesLosses", {6, 9}},
            {{35, 0, 0, 0}, "ShowNorthernIrelandPage", {1, 0, 0}},
        };
        for (const Case& c : cases) {
            // Cleared for each case, so the single launch expected below belongs to this page.
            rec.launches.clear();
            EXPECT_TRUE(ctx.OpenDataEntrySection(c.target, nullptr, g_CTaxCurrency.period_start, CTAPNo(1)));
            ASSERT_EQ(rec.launches.size(), 1u) << c.target.pageId;
            EXPECT_EQ(rec.launches[0].launcher, c.launcher) << c.target.pageId;
            EXPECT_EQ(rec.launches[0].args, c.args) << c.target.pageId;
        }
    });
}

TEST_F(NavigationTest, APageAnswersItsLaunchersResultOnlyWhereItHasOne) {
    WhileLoaded("RECENT", [&] {
        LaunchRecorder rec;
        for (const char* name : {"EditSummary", "RunCoronavirusSupportSchemeAndOverpaymentsForm", "EditLosses",
                                 "RunTaxAvoidanceListView", "ShowTradingProfitsOptions"})
            rec.answers[name] = 0;
        SectionRunContext ctx = Context();
        // The launchers named above all answer 0. Pages 2 and 17 pass that on as false, while 9,
        // 38 and 44 answer true regardless, so a caller cannot learn from them that the screen was
        // cancelled.
        const std::pair<int, bool> cases[] = {{2, false}, {9, true}, {17, false}, {38, true}, {44, true}};
        for (const auto& [page, answer] : cases)
            EXPECT_EQ(ctx.RunSection(page, nullptr, g_CTaxCurrency.period_start, CTAPNo(1)), answer) << page;
    });
}

// A page that does not apply is skipped and reported as completed, so a run over many pages does
// not stop there. In RECENT, 32 to 34 belong to the older edition and the remaining ids lie
// outside the pages; in OLDER it is 35, 39, 40 and 67 that open nothing.
TEST_F(NavigationTest, PagesOfTheOtherEditionAndIdsOutOfRangeOpenNothingAndAnswerTrue) {
    WhileLoaded("RECENT", [&] {
        LaunchRecorder rec;
        SectionRunContext ctx = Context();
        for (int page : {32, 33, 34, 0, -5, 100, 101, 102, 108})
            EXPECT_TRUE(ctx.RunSection(page, nullptr, g_CTaxCurrency.period_start, CTAPNo(1))) << page;
        EXPECT_TRUE(rec.launches.empty());
    });
    WhileLoaded("OLDER", [&] {
        LaunchRecorder rec;
        SectionRunContext ctx = Context();
        for (int page : {35, 39, 40, 67, 9})
            EXPECT_TRUE(ctx.RunSection(page, nullptr, g_CTaxCurrency.period_start, CTAPNo(1))) << page;
        // Only the coronavirus page has no edition condition.
        EXPECT_EQ(rec.Names(), std::vector<std::string>{"RunCoronavirusSupportSchemeAndOverpaymentsForm"});
        // The same id 32 that opened nothing for RECENT opens its screen here, so the edition
        // decides and not the id alone.
        rec.launches.clear();
        EXPECT_TRUE(ctx.RunSection(32, nullptr, g_CTaxCurrency.period_start, CTAPNo(1)));
        EXPECT_EQ(rec.Names(), std::vector<std::string>{"EditInvestmentRelief"});
    });
}

// Three pages are run and two host commands are expected: page 86 sends 19000 and page 99 sends
// 40018. Page 80 adds nothing to the list, yet still answers true.
TEST_F(NavigationTest, SA700PagesGoToTheHostsMenuAndPage80SendsNothing) {
    WhileLoaded("RECENT", [&] {
        CMainMenu::Reset();
        SectionRunContext ctx = Context();
        EXPECT_TRUE(ctx.RunSection(86, nullptr, g_CTaxCurrency.period_start, CTAPNo(1)));
        EXPECT_TRUE(ctx.RunSection(80, nullptr, g_CTaxCurrency.period_start, CTAPNo(1)));
        EXPECT_TRUE(ctx.RunSection(99, nullptr, g_CTaxCurrency.period_start, CTAPNo(1)));
        EXPECT_EQ(CMainMenu::Invoked(), (std::vector<int>{19000, 40018}));
    });
}

TEST_F(NavigationTest, AnUnbuiltPageSaysSoOnTheStatusLineAndCountsAsCompleted) {
    // The client-details dialog and the building-allowances entry behind the shell's own commands are not in this
    // version: each page says so once.
    const int pages[] = {41, 66};
    WhileLoaded("RECENT", [&] {
        SectionRunContext ctx = Context();
        for (int page : pages) EXPECT_TRUE(ctx.RunSection(page, nullptr, g_CTaxCurrency.period_start, CTAPNo(1))) << page;
    });
    size_t shown = 0;
    // Goes on from one character after the last find, so the loop counts the notices in turn and
    // ends when no more are found.
    for (size_t at = transcript_.find(kNotAvailableText); at != std::string::npos;
         at = transcript_.find(kNotAvailableText, at + 1))
        ++shown;
    EXPECT_EQ(shown, std::size(pages)) << transcript_;
}

// Records every launch and runs those whose screens are built, so the launches they make in turn are seen too.
struct ForwardingRecorder {
    std::vector<PageLaunch> launches;
    PageLauncherHook previous;
    ForwardingRecorder() {
        // The launch is noted before its screen runs, so an outer launch stands ahead of those it
        // causes. A launcher without a screen answers 1 here and opens nothing.
        previous = SetPageLauncherHook([this](const PageLaunch& l) {
            launches.push_back(l);
            return IsPageLauncherBuilt(l.launcher) ? RunPageLauncher(l) : 1L;
        });
    }
    ~ForwardingRecorder() { SetPageLauncherHook(previous); }
    // Answers the first launch of that name, or null. The pointer leads into the list and is good
    // only until another launch is added, so the tests look up after the pages have run.
    const PageLaunch* Find(const std::string& launcher) const {
        for (const PageLaunch& l : launches)
            if (l.launcher == launcher) return &l;
        return nullptr;
    }
};

TEST_F(NavigationTest, LossesPagesRunTheLossesModuleInTheirModeFromTheirField) {
    struct Case {
        int page;
        std::int32_t mode;
    };
    // The three pages share one link and differ in the mode they pass: 0, 1 and 3. The field
    // argument is 40 plus the page id, so page 45 sends 85 and no two calls can be mistaken for
    // one another.
    const Case cases[] = {{45, 0}, {46, 1}, {57, 3}};
    std::uint32_t clientNo = 0;
    std::int32_t periodId = 0;
    // The list of link calls is shared, so calls left by earlier tests must go before this one
    // counts its own.
    practice::ClearLinkCalls();
    WhileLoaded("LONGER", [&] {
        ForwardingRecorder rec;
        // Client and period are noted while the client is loaded, because the calls are checked
        // after the module has been left.
        clientNo = g_CTaxCurrency.client_no;
        periodId = static_cast<std::int32_t>(g_CTaxCurrency.period_id);
        SectionRunContext ctx = Context(CTAPNo(2));
        for (const Case& c : cases)
            EXPECT_TRUE(ctx.OpenDataEntrySection(DrilldownTarget{c.page, 0, 40 + c.page, 0}, nullptr,
                                                 g_CTaxCurrency.period_start, CTAPNo(2)));
    });
    const std::vector<PracticeLinkCall>& calls = practice::LinkCalls();
    // The number of calls must match before the loop uses the same index for calls and cases.
    ASSERT_EQ(calls.size(), std::size(cases));
    for (size_t i = 0; i < calls.size(); ++i) {
        EXPECT_EQ(calls[i].link, 2465);
        // The size is checked before the bytes are copied into the block, since a shorter call
        // would make the copy read past its end.
        ASSERT_EQ(calls[i].block.size(), sizeof(LossesLinkBlock));
        LossesLinkBlock block;
        std::memcpy(&block, calls[i].block.data(), sizeof block);
        const std::uint32_t number = block.client.client_no;  // a packed member: read by value
        EXPECT_EQ(number, clientNo);
        EXPECT_EQ(block.period, periodId);
        EXPECT_EQ(block.mode, cases[i].mode) << cases[i].page;
        EXPECT_EQ(block.argument, 40 + cases[i].page) << cases[i].page;
    }
}

// The two pages name the second CTAP differently: Schedule D V gets its code, 7, and the fixed
// assets screen gets its number, 2, followed by the argument 4.
TEST_F(NavigationTest, ScheduleDVAndNonTradingFixedAssetsPagesOpenTheirScreensForTheRequestedCTAP) {
    WhileLoaded("LONGER", [&] {
        ForwardingRecorder rec;
        SectionRunContext ctx = Context(CTAPNo(2));
        EXPECT_TRUE(ctx.RunSection(47, nullptr, g_CTaxCurrency.period_start, CTAPNo(2)));
        EXPECT_TRUE(ctx.OpenDataEntrySection(DrilldownTarget{76, 0, 4, 0}, nullptr, g_CTaxCurrency.period_start,
                                             CTAPNo(2)));
        const PageLaunch* scheduleDV = rec.Find("EditScheduleDV");
        ASSERT_NE(scheduleDV, nullptr);
        EXPECT_EQ(scheduleDV->args, std::vector<long>{7}) << "the second CTAP's code";
        const PageLaunch* assets = rec.Find("NonTradingFixedAssetsDialog");
        ASSERT_NE(assets, nullptr);
        EXPECT_EQ(assets->args, (std::vector<long>{static_cast<long>(g_CTaxCurrency.client_no),
                                                   static_cast<long>(g_CTaxCurrency.period_id), 2, 4}));
    });
}

TEST_F(NavigationTest, TheCapitalAssetsPageTellsOfGainsEnteredAsTotalsForItsOwnCTAPOnly) {
    const std::string totalsText = CStringTableDEvu::GetString(394).c_str();
    std::int32_t codeAfterSecond = 0;
    WhileLoaded("LONGER", [&] {
        ctap_datastruct* second = GetCTAPDataForCTAP(7);
        ASSERT_NE(second, nullptr);
        const double kept = second->gains_for_period;
        // Gains are put on the second CTAP alone, so the message may appear for that page run and
        // must not for the two that follow on the first CTAP.
        second->gains_for_period = 1200.0;
        SectionRunContext ctx = Context(CTAPNo(2));
        EXPECT_TRUE(ctx.RunSection(54, nullptr, g_CTaxCurrency.period_start, CTAPNo(2)));
        // Running the page also makes its CTAP the current one, code 7. The value is kept here
        // because the code is put back to 6 before the module is left.
        codeAfterSecond = g_CurrentCTAPCode;
        // The first CTAP has no gains entered as totals; Edit > Capital Assets works on the first CTAP too.
        EXPECT_TRUE(ctx.RunSection(54, nullptr, g_CTaxCurrency.period_start, CTAPNo(1)));
        FindMenuCommand(20510)->handler(nullptr, false);
        second->gains_for_period = kept;
        g_CurrentCTAPCode = 6;
    });
    EXPECT_EQ(codeAfterSecond, 7);
    // The message must be found once and no more. A second one would mean that the first CTAP, or
    // the menu command, had looked at the second CTAP's gains.
    const size_t box = transcript_.find(totalsText);
    ASSERT_NE(box, std::string::npos) << transcript_;
    EXPECT_EQ(transcript_.find(totalsText, box + 1), std::string::npos) << "only the second CTAP has gains as totals";
    // The search starts at the message, so the notices found come after it. At least two are
    // required, showing that the page runs went on beyond the message.
    const size_t first = transcript_.find(kNotAvailableText, box);
    ASSERT_NE(first, std::string::npos);
    EXPECT_NE(transcript_.find(kNotAvailableText, first + 1), std::string::npos);
}

// ---- Commands of the shell behind the pages ----

class UITF40CommandTest : public ModuleFixture {
protected:
    std::vector<host::ClientSpec> Clients() override {
        return {navtest::Company("EARLY", 8002, "2004-01-01", "2004-12-31"),
                navtest::Company("FIRST05", 8002, "2005-01-01", "2005-12-31"),
                navtest::Company("RECENT", 8002, "2022-01-01", "2022-12-31")};
    }
};

// The menu command either tells the user that no adjustment is required or opens the screen. Both
// texts are looked for in each case, so showing both or neither fails the test.
TEST_F(UITF40CommandTest, OnlyAPeriodAfterTheAdoptionAndTheFirstYearOfTradingGoesOnToTheScreen) {
    const std::string notRequired = "not required to calculate a UITF40 adjustment";
    struct Case {
        const char* client;
        bool told;
    };
    const Case cases[] = {
        {"EARLY", true},     // ends before 22 June 2005
        {"FIRST05", true},   // holds the date, but is the first year of trading
        {"RECENT", false},   // no period of the client holds the date: the screen's turn
    };
    for (const Case& c : cases) {
        // Calls the command's handler directly, while the client is loaded and with no script: the
        // agent's transcript shows what came up.
        WhileLoaded(c.client, [] { FindMenuCommand(20517)->handler(nullptr, false); });
        EXPECT_EQ(transcript_.find(notRequired) != std::string::npos, c.told) << c.client << transcript_;
        EXPECT_EQ(transcript_.find("form \"UITF40 Adjustment\"") != std::string::npos, !c.told) << c.client << transcript_;
    }
}

// ---- The keying verb `page` ----

TEST_F(NavigationTest, ThePageVerbOpensThePageAndRefusesIdsOutsideTheRange) {
    WhileLoaded("RECENT", [] {}, "page 1\nexpect form Company Information\ncancel\npage 0\n");
    EXPECT_NE(transcript_.find("Company Information"), std::string::npos);
    EXPECT_NE(transcript_.find("page 0 could not be opened"), std::string::npos) << transcript_;
    // 100 is a node of the tree but not a page, so it marks the upper end of what the verb
    // accepts, as 0 marks the lower.
    WhileLoaded("RECENT", [] {}, "page 100\n");
    EXPECT_NE(transcript_.find("page 100 could not be opened"), std::string::npos);
}

// ---- Tree and picker ----

TEST_F(NavigationTest, TheTreeListsThePagesOfTheCTAPsEditionWithTheirImages) {
    WhileLoaded("RECENT", [&] {
        ASSERT_NE(GetNavigationTreeWindow(), nullptr);
        const std::vector<std::string> texts = TreeTexts();
        EXPECT_EQ(texts.front(), "RECENT Ltd");
        EXPECT_EQ(TreeNodeOf(104), nullptr);  // no SA700 part for a company
        for (int hidden : {103, 32, 33, 34}) EXPECT_EQ(TreeNodeOf(hidden), nullptr) << hidden;
        for (int shown : {9, 35, 39, 40}) EXPECT_NE(TreeNodeOf(shown), nullptr) << shown;
        // A node's state is its image: none for the root, the group image for a heading, and for a
        // page whether it holds data.
        EXPECT_EQ(TreeNodeOf(100)->state, kImageNone);
        EXPECT_EQ(TreeNodeOf(102)->state, kImageGroup);
        EXPECT_EQ(TreeNodeOf(1)->state, kImageHasData);
        EXPECT_EQ(TreeNodeOf(7)->state, kImageHasData);  // the computation set the financial year
        EXPECT_EQ(TreeNodeOf(20)->state, kImageNoData);
        EXPECT_TRUE(TreeNodeOf(100)->expanded);
        EXPECT_TRUE(TreeNodeOf(101)->expanded);
    });
    WhileLoaded("OLDER", [&] {
        for (int shown : {103, 32, 33, 34}) EXPECT_NE(TreeNodeOf(shown), nullptr) << shown;
        for (int hidden : {9, 35, 39, 40}) EXPECT_EQ(TreeNodeOf(hidden), nullptr) << hidden;
        EXPECT_EQ(TreeNodeOf(32)->parent, TreeNodeOf(103));
    });
}

// The parent matters as well as the id, because page 93 stands in two places: under 107 it shows
// for 2019, and under 108 for 2020.
TEST_F(NavigationTest, SA700NodesFollowTheToolbarsTaxYear) {
    // The SA700 part of the node table, as the tree hides it for an SA700 client by the toolbar's year.
    struct Case {
        std::int32_t year;
        std::vector<std::pair<std::int32_t, std::int32_t>> shown, hidden;  // {id, parent}
    };
    const Case cases[] = {
        {2019, {{93, 107}, {106, 107}, {87, 106}}, {{108, 107}, {92, 108}, {93, 108}}},
        {2020, {{108, 107}, {92, 108}, {93, 108}, {106, 107}}, {{93, 107}}},
        {2021, {{108, 107}, {92, 108}}, {{93, 107}, {106, 107}, {87, 106}, {90, 106}}},
    };
    for (const Case& c : cases) {
        // Only the toolbar record is set; the module is not entered. The year has to reach
        // IsNodeHidden through that record, as the call itself passes just the node and the
        // business type.
        Select("RECENT", c.year);
        for (const auto& [id, parent] : c.shown)
            EXPECT_FALSE(CorporationTaxTreeview::IsNodeHidden({id, "", parent}, 8004)) << c.year << " " << id;
        for (const auto& [id, parent] : c.hidden)
            EXPECT_TRUE(CorporationTaxTreeview::IsNodeHidden({id, "", parent}, 8004)) << c.year << " " << id;
        // A company never shows them.
        EXPECT_TRUE(CorporationTaxTreeview::IsNodeHidden({104, "", 100}, 8002));
        EXPECT_TRUE(CorporationTaxTreeview::IsNodeHidden({86, "", 104}, 8002));
    }
}

// Eighteen months make two CTAPs, one of twelve months and one of six. Picker entries count from
// 0, CTAP numbers from 1 and CTAP codes from 6, so entry 1 is CTAP 2 with code 7.
TEST_F(NavigationTest, ThePickerListsEveryCTAPAndDrivesTheTree) {
    WhileLoaded("LONGER", [&] {
        CorporationTaxTreeviewPanel* panel = GetCorporationTaxTreeviewPanel();
        const wp::ComboModel* combo = wp_combo(panel->Picker().window);
        ASSERT_NE(combo, nullptr);
        ASSERT_EQ(combo->entries.size(), 2u);
        EXPECT_EQ(combo->entries[0].text, "1: 01/01/2021 - 31/12/2021");
        EXPECT_EQ(combo->entries[1].text, "2: 01/01/2022 - 30/06/2022");
        EXPECT_EQ(combo->selected, 0);
        panel->SelectPickerEntry(1);
        EXPECT_EQ(GetSelectedTreeviewCTAP(), CTAPNo(2));
        EXPECT_EQ(g_CurrentCTAPCode, 7);
        // A refresh of the same period (a reload, a computation) stays on the CTAP chosen, the tree with it.
        panel->Refresh();
        EXPECT_EQ(GetSelectedTreeviewCTAP(), CTAPNo(2));
        EXPECT_EQ(g_CurrentCTAPCode, 7);
        // The keying verb "ctap" chooses as the person does, and refuses a CTAP the period does not have.
        EXPECT_EQ(panel->ChooseCTAPForScript(1), "");
        EXPECT_EQ(GetSelectedTreeviewCTAP(), CTAPNo(1));
        EXPECT_EQ(panel->ChooseCTAPForScript(3), "CTAP 3 is not a CTAP of the period, which has CTAPs 1 to 2");
        EXPECT_EQ(GetSelectedTreeviewCTAP(), CTAPNo(1));
    });
}

// A field of 8 bytes holds 7 bytes of text and the closing zero. The limit counts bytes, so a
// character of two or three bytes could be split at the end, leaving text that is not valid UTF-8.
TEST(TextCut, FixedFieldsAreCutAtAWholeCharacter) {
    char field[8];
    // The text is 9 bytes, and the cut at 7 falls after "12". The literal is written in two parts
    // because a hex escape would otherwise take in the digits that follow it.
    CopyTextCut(field, sizeof field, "abc\xC2\xA3" "1234");  // "abc£1234": the pound sign is two bytes
    EXPECT_STREQ(field, "abc\xC2\xA3" "12");
    // Six letters and the two-byte sign make 8, one too many, so the field ends after 6 bytes with
    // one place unused.
    CopyTextCut(field, sizeof field, "abcdef\xC2\xA3");  // the pound sign would be split: it is left out
    EXPECT_STREQ(field, "abcdef");
    // Two ticks fill 6 bytes and the seventh would be the first byte of the third tick, so that
    // one is dropped whole.
    CopyTextCut(field, sizeof field, "\xE2\x9C\x93\xE2\x9C\x93\xE2\x9C\x93");  // three ticks of three bytes
    EXPECT_STREQ(field, "\xE2\x9C\x93\xE2\x9C\x93");
}

// ---- Required supplementary pages ----

TEST_F(NavigationTest, RequiredPagesFollowTheDataAndThePrintChoices) {
    WhileLoaded("RECENT", [&] {
        g_CurrentCTAPCode = 6;
        CT600Struct* r = GetCT600StructForCTAP(6);
        ASSERT_NE(r, nullptr);
        struct Case {
            std::uint16_t choiceG;
            std::uint16_t choiceI;
            double ringFence;
            bool requiredG, requiredI;
        };
        const Case cases[] = {
            {20, 0, 0.0, false, false},   // never: not required even with data
            {0, 0, 0.0, true, false},     // no choice, data present: required
            {19, 37, 12.5, true, true},   // page I never, but a first-year ring-fence profit
            {21, 37, 0.0, true, false},   // never and no ring-fence profit
        };
        // A stored relief-for-losses row: the page's reader marks the CTAP as holding CT600G data.
        auto* row = new ReliefForLossesRow{};
        std::strcpy(row->company_name, "Loss Ltd");
        row->row_number = 1;
        // The rows already held are released before the list is pointed at the new one, as
        // assigning over them would lose them.
        FreeReliefForLossesList(&r->relief_for_losses_on_shares);
        r->relief_for_losses_on_shares.rows = row;
        ASSERT_EQ(WriteReliefForLosses(6), 1);
        for (const Case& c : cases) {
            r->summary.supplementary_page_included[kPageG] = c.choiceG;
            r->summary.supplementary_page_included[kPageI] = c.choiceI;
            r->tax_calculation.ring_fence_fy1.profit = c.ringFence;
            // Set beforehand to a value the load must undo. Without it, the 0 expected below could
            // simply be what was there already.
            r->summary.supplementary_page_required[kPageB] = 1;  // cleared by the load
            EXPECT_EQ(LoadCT600DataAndRequiredPages(false), 0);
            EXPECT_EQ(r->summary.supplementary_page_required[kPageG] == 1, c.requiredG) << c.choiceG;
            EXPECT_EQ(r->summary.supplementary_page_required[kPageI] == 1, c.requiredI) << c.choiceI;
            EXPECT_EQ(r->summary.supplementary_page_required[kPageB], 0);
        }
        // A CTAP without a return record: nothing is loaded and no flag is touched.
        r->summary.supplementary_page_required[kPageB] = 1;
        // Code 14 has no return record here. The load still answers 0, and the flag set just above
        // stays 1, because no flags are cleared for a CTAP that cannot be loaded.
        g_CurrentCTAPCode = 14;
        EXPECT_EQ(LoadCT600DataAndRequiredPages(false), 0);
        EXPECT_EQ(r->summary.supplementary_page_required[kPageB], 1);
        r->summary.supplementary_page_required[kPageB] = 0;
        r->tax_calculation.ring_fence_fy1.profit = 0;
        g_CurrentCTAPCode = 6;
        // Takes the stored row away and reads again: the data mark must go back to 0, so it
        // follows the store and does not stay set from the earlier read.
        ASSERT_TRUE(DeleteStoredReliefForLossesRow(1));
        EXPECT_EQ(ReadReliefForLosses(6), 1);
        EXPECT_EQ(r->relief_for_losses_on_shares.has_data, 0);
    });
}

// ---- Autopilot ----

TEST_F(NavigationTest, CancellingTheContinueScreenAsksAndNoGoesOnWithTheSupplementaryPages) {
    // The Continue screen answers 0, as if cancelled. The Autopilot then asks whether to quit, and
    // the scripted No sends it on through the supplementary pages, all twelve of them in order.
    WhileLoaded(
        "RECENT",
        [&] {
            LaunchRecorder rec;
            rec.answers["RunContinueAutoPilotUI"] = 0;
            SectionRunContext ctx = Context();
            ctx.RunAutopilot(nullptr, g_CTaxCurrency.period_start);
            std::vector<std::string> names = rec.Names();
            const auto at = std::find(names.begin(), names.end(), "RunContinueAutoPilotUI");
            ASSERT_NE(at, names.end());
            // Starts just after the Continue screen, so the pages opened before it do not enter
            // the comparison.
            const std::vector<std::string> after(at + 1, names.end());
            // Pages 20, 21, 22, 25, 26, 31, 35-40 of a post-2015 CTAP (32-34 open nothing).
            const std::vector<std::string> expected = {
                "CT600Entry_CT600AParticipantLoans", "ShowControlledForeignCompaniesPage",
                "CT600Entry_CT600CGroupAndConsortium", "EditInsurance", "RunCharitiesCASCsUI",
                "RunTonnageTaxTabbedUI", "ShowNorthernIrelandPage", "EditCrossBorderRoyalties",
                "ShowRingFenceTradesPage", "RunTaxAvoidanceListView", "RunRestitutionTaxDialog",
                "OpenResearchAndDevelopmentFromSection"};
            EXPECT_EQ(after, expected);
            EXPECT_EQ(names.front(), "ShowCompanyInformation");
        },
        "answer No\n");
    EXPECT_NE(transcript_.find(kAutopilotQuitText), std::string::npos);
}

// The declaration page answers 0, the Autopilot asks, and Yes ends it. The list is compared whole:
// a single launch after EditDeclaration, the Continue screen included, would fail the test.
TEST_F(NavigationTest, AFalsePageAsksAndYesEndsTheAutopilot) {
    WhileLoaded(
        "RECENT",
        [&] {
            LaunchRecorder rec;
            rec.answers["EditDeclaration"] = 0;
            SectionRunContext ctx = Context();
            ctx.RunAutopilot(nullptr, g_CTaxCurrency.period_start);
            EXPECT_EQ(rec.Names(), (std::vector<std::string>{"ShowCompanyInformation", "EditSummary", "EditDeclaration"}));
        },
        "answer Yes\n");
}

TEST_F(NavigationTest, ViewingTheSelectedSectionsOpensThoseAndEnds) {
    WhileLoaded(
        "RECENT",
        [&] {
            LaunchRecorder rec;
            // Replaces the recorder's own hook with one that really runs the Continue screen, so
            // the script can tick its boxes, while the other pages are merely noted. The call
            // hands back the recorder's first hook, which lands in previous.
            rec.previous = SetPageLauncherHook([&rec](const PageLaunch& l) {
                rec.launches.push_back(l);
                return l.launcher == "RunContinueAutoPilotUI" ? RunPageLauncher(l) : 1L;
            });
            SectionRunContext ctx = Context();
            ctx.RunAutopilot(nullptr, g_CTaxCurrency.period_start);
            std::vector<std::string> names = rec.Names();
            const auto at = std::find(names.begin(), names.end(), "RunContinueAutoPilotUI");
            ASSERT_NE(at, names.end());
            // Just the two ticked sections may follow, in page order, and nothing after them:
            // choosing sections ends the run without going through the rest.
            EXPECT_EQ(std::vector<std::string>(at + 1, names.end()),
                      (std::vector<std::string>{"ShowControlledForeignCompaniesPage", "EditInsurance"}));
            // At this point previous holds a hook that points to this recorder. Left so, the
            // destructor would install it again for a recorder that is gone; null leaves no hook
            // set.
            rec.previous = nullptr;
        },
        "expect form Continue with Autopilot?\ntick View the section selected below\n"
        "tick CT600B - Controlled Foreign Companies\ntick CT600D - Insurance\nok\n");
}

// ---- Menus ----

TEST_F(NavigationTest, TheMenuFitsTheCTAPsEditionAndTheClient) {
    // An item that does not fit the edition or period is taken out of the menu, so it is looked
    // for by position -1 or by a null command. For the charity, items stay in the menu and are
    // greyed.
    WhileLoaded("OLDER", [&] {
        HMENU dataEntry = FindCT600SubMenu(g_ModuleMenu, "Data Entry");
        ASSERT_NE(dataEntry, nullptr);
        EXPECT_GE(FindMenuItemPosition(dataEntry, "Corporate Venturing Scheme (CT600G)"), 0);
        for (UINT id : {11909u, 11910u, 19035u}) EXPECT_EQ(wp::FindMenuCommand(dataEntry, id), nullptr) << id;
        EXPECT_EQ(FindMenuItemPosition(dataEntry, "Research and Development (CT600L)"), -1);
        // The period ends before the structures and buildings allowance: the older item, no popup.
        HMENU edit = FindCT600SubMenu(g_ModuleMenu, "Edit");
        // The two captions differ by one letter, so the search has to match the whole caption. A
        // match on the beginning alone would find the older item under the newer name.
        EXPECT_GE(FindMenuItemPosition(edit, "Building Allowances"), 0);
        EXPECT_EQ(FindMenuItemPosition(edit, "Building Allowance"), -1);
    });
    WhileLoaded("RECENT", [&] {
        HMENU dataEntry = FindCT600SubMenu(g_ModuleMenu, "Data Entry");
        EXPECT_EQ(FindMenuItemPosition(dataEntry, "Corporate Venturing Scheme (CT600G)"), -1);
        for (UINT id : {11909u, 11910u, 19035u}) EXPECT_NE(wp::FindMenuCommand(dataEntry, id), nullptr) << id;
        HMENU edit = FindCT600SubMenu(g_ModuleMenu, "Edit");
        EXPECT_EQ(FindMenuItemPosition(edit, "Building Allowances"), -1);
        EXPECT_GE(FindMenuItemPosition(edit, "Building Allowance"), 0);
        EXPECT_GE(FindMenuItemPosition(edit, "Research and Development"), 0);
        EXPECT_EQ(wp::FindMenuCommand(g_ModuleMenu, 20507), nullptr);
        const int deferred = FindMenuItemPosition(edit, "Deferred Tax");
        EXPECT_FALSE(edit->items[static_cast<size_t>(deferred)].flags & MF_GRAYED);
    });
    WhileLoaded("CHARIT", [&] {
        for (const char* top : {"Edit", "Reports"}) {
            HMENU popup = FindCT600SubMenu(g_ModuleMenu, top);
            const int deferred = FindMenuItemPosition(popup, "Deferred Tax");
            ASSERT_GE(deferred, 0) << top;
            // The item must still exist at its position and carry the greyed flag; the ASSERT
            // before it keeps a missing item, -1, from being used as an index.
            EXPECT_TRUE(popup->items[static_cast<size_t>(deferred)].flags & MF_GRAYED) << top;
        }
        for (UINT id : {11863u, 20518u}) EXPECT_TRUE(wp::FindMenuCommand(g_ModuleMenu, id)->flags & MF_GRAYED) << id;
    });
}

TEST_F(NavigationTest, WithdrawnRightsGreyTheirItemsAndAScriptCannotSendThem) {
    // The rights are withdrawn before the module is entered, so its menu is made without them. The
    // second entry, after they are given back, shows that the greying follows the rights and is
    // not kept from the first.
    ASSERT_TRUE(SetPrivilegeByte(113, false));
    ASSERT_TRUE(SetAllowedToChangeReportOptions(false));
    WhileLoaded("RECENT", [&] {
        EXPECT_TRUE(wp::FindMenuCommand(g_ModuleMenu, 18878)->flags & MF_GRAYED);
        EXPECT_TRUE(wp::FindMenuCommand(g_ModuleMenu, 40006)->flags & MF_GRAYED);
    }, "menu 18878\n");
    // A greyed command must be refused to the script as it is to a person: the transcript names
    // the command and its caption, and says why it was not sent.
    EXPECT_NE(transcript_.find("menu command 18878 (Bulk Delete) is greyed: it cannot be chosen now"), std::string::npos);
    ASSERT_TRUE(SetPrivilegeByte(113, true));
    ASSERT_TRUE(SetAllowedToChangeReportOptions(true));
    WhileLoaded("RECENT", [&] {
        EXPECT_FALSE(wp::FindMenuCommand(g_ModuleMenu, 18878)->flags & MF_GRAYED);
        EXPECT_FALSE(wp::FindMenuCommand(g_ModuleMenu, 40006)->flags & MF_GRAYED);
    });
}

TEST_F(NavigationTest, SA700CommandsRunTheirHostCommands) {
    WhileLoaded("RECENT", [&] {
        // Empties the list of host commands, so it holds just the three sent here. They are
        // compared in order: 50228 gives 40019, 50239 gives 40027 and 50252 gives 11845.
        CMainMenu::Reset();
        for (std::uint32_t command : {50228u, 50239u, 50252u}) DispatchMenuCommand(frame_, command, nullptr, 0);
        EXPECT_EQ(CMainMenu::Invoked(), (std::vector<int>{40019, 40027, 11845}));
    });
}

}  // namespace
