// The turnover page (record 20: the keyed figure, the override flag and the banks tick, with the turnover from the
// accounts worked out at every read in the CTAP's share) and the insurance page CT600D (record 90: the declaration
// tick and boxes D1 to D16 with the worked-out boxes), through their readers and their screens.
#include "issue_pages_fixture.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "bustaxperiod/AccountPeriod.h"
#include "records/client/PostingMasterCTAX.h"
#include "records/pages/losses/InsuranceDataAccess.h"
#include "records/pages/losses/LossesPageReaders.h"
#include "records/pages/losses/TurnoverDataAccess.h"
#include "records/pages/schedules/SchedulePageReaders.h"
#include "outputs/ct600/CT600BoxWriters.h"
#include "outputs/ct600/CT600RequiredPages.h"
#include "outputs/ct600/LossesBoxes.h"
#include "recordstore/kqerror.h"
#include "reportwriter/taxi.h"
#include "screens/pages/losses/InsuranceUI.h"
#include "screens/pages/losses/TurnoverUI.h"
#include "useragent/agents.h"
#include "winctl/window.h"

namespace {

// A posting master whose turnover account group holds the accounts a test gives.
class TurnoverMaster : public CPostingMasterCTAX {
public:
    // Each amount becomes a posting of its own with the other fields zeroed. The turnover from the
    // accounts is the sum of the group, so {70000, 50000} gives 120,000.
    TurnoverMaster(ctap_datastruct* first, std::vector<double> amounts) : CPostingMasterCTAX(8002, first) {
        for (double amount : amounts) {
            POSTING p{};
            p.amount = amount;
            group_.push_back(p);
        }
    }
    // The reference is to a member, so it holds for as long as this posting master does.
    PostingList& GetAccountGroup312() override { return group_; }

private:
    PostingList group_;
};

// What the turnover, insurance and losses tests share: a posting master with chosen turnover, and
// a way to run a page under a script. The posting master hangs on the global g_CTaxCurrency, so
// Accounts replaces it there and TearDown has to take it away again.
class ScriptedPage : public ReliefPagesFixture {
protected:
    void TearDown() override {
        ua::SetAgent(nullptr);
        wp_destroyall();
        delete g_CTaxCurrency.posting_master;
        // The pointer is cleared before the base fixture is taken down, so that nothing after this
        // line meets the deleted object.
        g_CTaxCurrency.posting_master = nullptr;
        ReliefPagesFixture::TearDown();
    }
    void Accounts(std::vector<double> amounts) {
        // Deleting a null pointer does nothing, so the first call in a test needs no check, and a
        // second call does not leak the earlier master.
        delete g_CTaxCurrency.posting_master;
        // The master takes the CTAP data as it stands now, which is why the tests call LoadCTAPs
        // before Accounts.
        g_CTaxCurrency.posting_master = new TurnoverMaster(g_CTaxCurrency.ctap_data, std::move(amounts));
    }
    // run is called while the agent is installed, and its answer is passed on. The agent is
    // replaced for each script, so Failure() speaks of the latest one.
    template <class Run>
    bool Script(const std::string& script, Run run) {
        agent_ = ua::ScriptAgent::FromText(script, "page.key");
        ua::ScopedAgent scoped(agent_);
        return run();
    }
    std::string Failure() const { return agent_.Failure() ? agent_.Failure()->Message() : ""; }

    ua::ScriptAgent agent_;
};

// ---- Turnover ----------------------------------------------------------------------------------------------------

class TurnoverPage : public ScriptedPage {
protected:
    static TurnoverRecord Stored(std::int32_t code) {
        TurnoverRecord r;
        // EXPECT rather than ASSERT, as a fatal assertion can stand only in a function that
        // returns void.
        EXPECT_TRUE(ReadTurnoverRecord(code, r));
        return r;
    }
    bool Edit(const std::string& script, int ctap = 1) {
        return Script(script, [&] { return EditTurnover(static_cast<CTAPNo>(ctap), 0); });
    }
};

TEST_F(TurnoverPage, ImportedTurnoverShowsUntilAnotherFigureIsKeyedAndTheReturnFollowsTheOverride) {
    LoadCTAPs(Day(2021, 1, 1), Day(2021, 12, 31), {1.0});
    Accounts({70000, 50000});
    ASSERT_EQ(ReadTurnover(6), 1);
    EXPECT_DOUBLE_EQ(GetCT600Turnover(Return(6)).from_accounts, 120000);
    EXPECT_DOUBLE_EQ(GetCT600Turnover(Return(6)).OnReturn(), 120000);

    // 120,000 is imported, then 100,000 is keyed. The untick of 5011 takes the script off the
    // figure before the text in 5009 is checked, which by then names the accounts' 120,000 as
    // overridden.
    EXPECT_TRUE(Edit("expect field 5007 = 120,000.00\nexpect field 5009 = " + std::string(kTurnoverImportedText) +
                     "\nset 5007 = 100,000\nuntick 5011\nexpect field 5009 = " + TurnoverOverriddenText(120000) + "\nok\n"))
        << Failure();
    // The figure in the text is padded with blanks and has neither separators nor pence.
    EXPECT_EQ(TurnoverOverriddenText(120000), "Turnover value has been overridden from the accounts value of   120000");
    TurnoverRecord r = Stored(6);
    EXPECT_DOUBLE_EQ(r.keyed, 100000);
    EXPECT_EQ(r.overridden, 1u);
    EXPECT_DOUBLE_EQ(GetCT600Turnover(Return(6)).OnReturn(), 100000);

    // Read again as at the next set-up, and shown as overridden.
    ASSERT_EQ(ReadTurnover(6), 1);
    EXPECT_DOUBLE_EQ(GetCT600Turnover(Return(6)).OnReturn(), 100000);
    EXPECT_TRUE(Edit("expect field 5007 = 100,000.00\nexpect field 5009 = " + TurnoverOverriddenText(120000) +
                     "\nok\n"))
        << Failure();

    // "Recompute" puts the accounts' figure back; confirming it clears the override.
    EXPECT_TRUE(Edit("push 5013\nexpect field 5007 = 120,000.00\nok\n")) << Failure();
    EXPECT_EQ(Stored(6).overridden, 0u);
    EXPECT_DOUBLE_EQ(GetCT600Turnover(Return(6)).OnReturn(), 120000);
}

TEST_F(TurnoverPage, KeyingTheImportedFigureStoresNoOverrideAndCancelStoresNothing) {
    LoadCTAPs(Day(2021, 1, 1), Day(2021, 12, 31), {1.0});
    Accounts({120000});
    EXPECT_TRUE(Edit("set 5007 = 120,000\ntick 5011\nok\n")) << Failure();
    TurnoverRecord r = Stored(6);
    // The keyed figure equals the one from the accounts, so it does not count as an override,
    // while the tick made in the same visit is stored.
    EXPECT_EQ(r.overridden, 0u);
    EXPECT_EQ(r.banks_etc, 1u);

    // The changed figure makes Cancel ask for confirmation, hence "answer Yes".
    EXPECT_FALSE(Edit("set 5007 = 5\ncancel\nanswer Yes\n")) << Failure();
    EXPECT_EQ(Stored(6).overridden, 0u);
    EXPECT_DOUBLE_EQ(GetCT600Turnover(Return(6)).OnReturn(), 120000);
    // A figure that is not an amount stops the keying.
    EXPECT_FALSE(Edit("set 5007 = lots\nok\n"));
    EXPECT_NE(Failure().find("is not an amount"), std::string::npos) << Failure();
    EXPECT_EQ(Stored(6).overridden, 0u);
}

TEST_F(TurnoverPage, EachCTAPOfAPeriodTakesItsShareAndTheSecondShowsTheFirstsBanksTick) {
    LoadCTAPs(Day(2021, 1, 1), Day(2022, 6, 30), {0.67, 0.33});
    Accounts({150000});
    ASSERT_EQ(ReadTurnover(6), 1);
    ASSERT_EQ(ReadTurnover(7), 1);
    // The expected share is taken from the CTAP's own currency_factor. The tolerance allows for
    // the rounding of floating-point products.
    EXPECT_NEAR(GetCT600Turnover(Return(6)).from_accounts, 150000 * Result(1)->currency_factor, 1e-6);
    EXPECT_NEAR(GetCT600Turnover(Return(7)).from_accounts, 150000 * Result(2)->currency_factor, 1e-6);
    // The two shares together must give back the whole 150,000, so nothing is lost or counted
    // twice between the CTAPs.
    EXPECT_NEAR(GetCT600Turnover(Return(6)).from_accounts + GetCT600Turnover(Return(7)).from_accounts, 150000, 1e-6);

    EXPECT_TRUE(Edit("tick 5011\nok\n", 1)) << Failure();
    // The second CTAP has had no tick of its own at this point. Confirming the page stores the
    // tick it shows under code 7.
    EXPECT_TRUE(Edit("expect field 5011 = ticked\nok\n", 2)) << Failure();
    EXPECT_EQ(Stored(7).banks_etc, 1u);
}

TEST_F(TurnoverPage, NonTradingCTAPShowsNothingToKey) {
    LoadCTAPs(Day(2021, 1, 1), Day(2022, 6, 30), {0.67, 0.33});
    Accounts({150000});
    // The flag is set after loading and on the second CTAP alone; its share of the 150,000 is then
    // shown as 0.00.
    g_CTaxCurrency.account_period->GetCTAPCollection()->Get(CTAPNo_2)->SetIsTrading(false);
    EXPECT_TRUE(Edit("expect field 5009 = This is a non-trading CTAP\nexpect field 5007 = 0.00\nok\n", 2)) << Failure();
    EXPECT_FALSE(Edit("set 5007 = 10\nok\n", 2));
    EXPECT_EQ(Stored(7).keyed, 0);
}

TEST_F(TurnoverPage, WithoutAccountsOrRecordTheTurnoverIsNil) {
    LoadCTAPs(Day(2021, 1, 1), Day(2021, 12, 31), {1.0});
    // Accounts is not called here, so there is no turnover to import, and the read still succeeds
    // with nil figures.
    ASSERT_EQ(ReadTurnover(6), 1);
    const CT600TurnoverFigures f = GetCT600Turnover(Return(6));
    EXPECT_EQ(f.OnReturn(), 0);
    EXPECT_EQ(f.overridden, 0u);
    EXPECT_EQ(f.banks_etc, 0u);
}

// ---- Insurance ---------------------------------------------------------------------------------------------------

TEST(InsuranceBoxesRule, D13IsTheSmallerOfXAndD9WhenNeitherIsNegative) {
    struct Case {
        double x, d9, d13;
    };
    // A negative on either side gives 0 and not the smaller figure: x = -10 with D9 = 500 gives 0,
    // as does x = 100 with D9 = -5. Equal figures give that figure, and pence are kept.
    for (const Case& c : {Case{300, 500, 300}, Case{800, 500, 500}, Case{-10, 500, 0}, Case{500, 500, 500},
                          Case{100, -5, 0}, Case{0, 0, 0}, Case{0.01, 1000, 0.01}})
        EXPECT_DOUBLE_EQ(InsuranceD13(c.x, c.d9), c.d13) << c.x << " " << c.d9;
}

class InsurancePage : public ScriptedPage {
protected:
    void OneCTAP(int year) {
        LoadCTAPs(Day(year, 1, 1), Day(year, 12, 31), {1.0});
        Return(6).company_information.ctap_start.SetDay(static_cast<std::int32_t>(Day(year, 1, 1)));
    }
    // The box number is the index, so D1 is d[1] and D16 is d[16]. The record is replaced as a
    // whole: a box not named here does not keep the amount of an earlier Store.
    static void Store(std::initializer_list<std::pair<int, double>> boxes, std::uint32_t tick = 0) {
        InsuranceFigures f;
        f.declaration = tick;
        for (const auto& [box, amount] : boxes) f.d[box] = amount;
        ASSERT_TRUE(WriteInsurance(6, f));
    }
    static InsuranceFigures Read() {
        // The read is forced, as the worked-out boxes are filled by reading and not by Store.
        EXPECT_EQ(ReadInsurance(6, true), 1);
        return InsuranceOf(Return(6));
    }
    bool Edit(const std::string& script) {
        return Script(script, [] { return EditInsurance(CTAPNo_1); });
    }
};

TEST_F(InsurancePage, WorkedOutBoxesFollowTheKeyedOnes) {
    OneCTAP(2003);
    Store({{1, 100}, {2, 50}, {14, 20}});
    InsuranceFigures f = Read();
    // D3 = D1 + D2 = 100 + 50. D15 = D13 + D14 = 0 + 20, and D16 = D3 - D15 = 150 - 20 = 130.
    EXPECT_DOUBLE_EQ(f.d[3], 150);
    EXPECT_DOUBLE_EQ(f.d[13], 0);  // x = 50, D9 = 0
    EXPECT_DOUBLE_EQ(f.d[15], 20);
    EXPECT_DOUBLE_EQ(f.d[16], 130);
    EXPECT_EQ(f.has_data, 1);
    EXPECT_EQ(f.loaded, 1);

    // D15 above D3: nothing due.
    Store({{1, 10}, {14, 20}});
    // D3 is 10 and D15 is 20. The difference of -10 is held at 0.
    EXPECT_DOUBLE_EQ(Read().d[16], 0);

    // D9 = 500 (D4 + D5 + D7 + D8) against x = D2 + D10 - D11 - D12.
    Store({{4, 100}, {5, 100}, {7, 200}, {8, 100}, {10, 400}, {11, 50}, {12, 50}});
    f = Read();
    // D6 = D4 + D5 = 200, and D9 adds 200 and 100 to it. x = 0 + 400 - 50 - 50 = 300 is below 500,
    // so D13 is 300, and with D14 at 0 so is D15.
    EXPECT_DOUBLE_EQ(f.d[6], 200);
    EXPECT_DOUBLE_EQ(f.d[9], 500);
    EXPECT_DOUBLE_EQ(f.d[13], 300);
    EXPECT_DOUBLE_EQ(f.d[15], 300);
}

TEST_F(InsurancePage, WhatMarksThePageAsHoldingData) {
    OneCTAP(2003);
    EXPECT_EQ(Read().has_data, 0);
    Store({{7, 5}});  // only D7: through D9
    EXPECT_EQ(Read().has_data, 1);
    Store({}, 1);  // only the tick
    EXPECT_EQ(Read().has_data, 1);
    Store({{11, 5}});  // a keyed box that feeds no worked-out box above 0
    // D11 = 5 makes x = -5, which leaves D13 at 0, so no worked-out box shows an amount.
    EXPECT_EQ(Read().has_data, 0);

    // The return asks for CT600D exactly when the page holds data.
    g_CurrentCTAPCode = 6;
    // The record still holds D11 alone from the step above, so the page is not asked for although
    // a record exists.
    ASSERT_EQ(LoadCT600DataAndRequiredPages(true), 0);
    EXPECT_EQ(Return(6).summary.supplementary_page_required[kPageD], 0);
    Store({{1, 5}});
    ASSERT_EQ(LoadCT600DataAndRequiredPages(true), 0);
    EXPECT_EQ(Return(6).summary.supplementary_page_required[kPageD], 1);
}

TEST_F(InsurancePage, ScreenWorksOutTheBoxesAndStoresOnOkOnly) {
    OneCTAP(2003);
    // A box's figures are worked out again as the person leaves it.
    EXPECT_TRUE(Edit("set 10608 = 100\nset 10640 = 50\nset 10632 = 20\nexpect field 10610 = 150.00\n"
                     "set 10608 = 100\nexpect field 10634 = 20.00\nexpect field 10636 = 130.00\nok\n"))
        << Failure();
    InsuranceFigures f = Read();
    EXPECT_DOUBLE_EQ(f.d[1], 100);
    EXPECT_DOUBLE_EQ(f.d[16], 130);

    EXPECT_FALSE(Edit("set 10608 = 999\ncancel\nanswer Yes\n")) << Failure();
    EXPECT_DOUBLE_EQ(Read().d[1], 100);
}

TEST_F(InsurancePage, ThirdEditionCTAPStoresOnlyTheTick) {
    OneCTAP(2021);
    // Figures are stored first, so the zeros checked below show that OK on this edition clears old
    // amounts rather than merely keying none.
    Store({{1, 100}, {2, 50}});
    EXPECT_TRUE(Edit("tick 10607\nok\n")) << Failure();
    const InsuranceFigures f = Read();
    EXPECT_EQ(f.declaration, 1u);
    for (int box = 1; box <= 16; ++box) EXPECT_EQ(f.d[box], 0) << "D" << box;
}

TEST_F(InsurancePage, UnforcedReadOfALoadedBlockKeepsItsFiguresAndAStoreMarksItForReading) {
    OneCTAP(2003);
    Store({{1, 100}});
    EXPECT_DOUBLE_EQ(Read().d[3], 100);
    // Another store behind the page's back is seen only by a forced read or once the block is marked unread.
    InsuranceFigures other;
    other.d[1] = 40;
    ASSERT_TRUE(WriteInsurance(6, other));
    // The store has marked the block unread, which is what lets the unforced read below go to the
    // file and find D3 = 40 in place of 100.
    EXPECT_EQ(InsuranceOf(Return(6)).loaded, 0);
    ASSERT_EQ(ReadInsurance(6, false), 1);
    EXPECT_DOUBLE_EQ(InsuranceOf(Return(6)).d[3], 40);
}

// ---- The earlier edition's losses boxes (callback 35) --------------------------------------------------------

class LossesBoxesFetch : public ScriptedPage {
protected:
    // The layout is loaded and made current before each test, because the callback takes no
    // arguments and the test looks for its boxes on this layout.
    void SetUp() override {
        ScriptedPage::SetUp();
        const char* root = std::getenv("CTAX_TEST_SOURCE_DIR");
        const std::string path =
            std::string(root != nullptr ? root : ".") + "/platform/reportwriter/layouts/losses_boxes_test.layout";
        layout_ = taxi_loadlayout(path.c_str(), 0);
        ASSERT_GT(layout_, 0);
        taxi_setcurrentlayout(layout_);
    }
    void TearDown() override {
        taxi_freelayout(layout_);
        // The test asks for the full return through a global flag, which must not carry over into
        // the next test.
        SetFullReturnRequested(false);
        ScriptedPage::TearDown();
    }
    int layout_ = 0;
};

TEST_F(LossesBoxesFetch, EveryBoxKeepsItsPlaceWhenOneCannotBeFetched) {
    LoadCTAPs(Day(2001, 1, 1), Day(2001, 12, 31), {1.0});
    CT600Losses& l = Return(6).losses;
    // Each amount is the number of its own box, so a figure that slipped into a neighbouring box
    // would show at once.
    l.TradingLossesCaseIArising = 96;
    l.NonTradeDeficitsOnLoanRelationshipsMaxAvail = 100;  // box 100: not on the layout
    l.ScheduleALossesArising = 101;
    l.CapitalLossesArising = 105;
    l.ExcessInterestDistributionsArising = 110;
    l.NonTradingLossesOnIntangiableFixedAssetsArising = 172;
    l.NonTradingLossesOnIntangiableFixedAssetsMaxAvail = 173;
    g_ComputeCTAPCode = 6;
    SetFullReturnRequested(true);
    kq::ClearErrors();
    // The one answer is for the message about box 100. The check on the number of boxes below
    // makes sure that no second message came up.
    agent_ = ua::ScriptAgent::FromText("answer OK\n", "boxes.key");
    ua::ScopedAgent scoped(agent_);
    // A box that cannot be fetched does not make the callback fail: it answers 0 and goes on to
    // the boxes after it.
    EXPECT_EQ(FindCT600Callback(35)(), 0);
    const std::vector<std::string> shown = agent_.transcript().Of(ua::EntryKind::Box);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].find("Box 100 could not be retrieved"), std::string::npos) << shown[0];
    // The layout numbers its boxes with a 9 in front of the return's own number: box 96 is 996 and
    // box 101 is 9101.
    EXPECT_EQ(taxi_boxtext(layout_, 996), "96.00");
    EXPECT_EQ(taxi_boxtext(layout_, 9101), "101.00");
    EXPECT_EQ(taxi_boxtext(layout_, 9105), "105.00");
    EXPECT_EQ(taxi_boxtext(layout_, 9110), "110.00");
    // Boxes 172 and 173 come after the one that could not be fetched, and still hold their own
    // figures.
    EXPECT_EQ(taxi_boxtext(layout_, 9172), "172.00");
    EXPECT_EQ(taxi_boxtext(layout_, 9173), "173.00");
}

}  // namespace
