// CT600E charities and CASCs: the four page records, their has-data flags, and the tabbed window's pages with their
// checks by edition.
#include "issue_pages_fixture.h"

#include <string>
#include <vector>

#include "bustax/validation.h"
#include "outputs/ct600/CT600RequiredPages.h"
#include "records/pages/schedules/CharitiesDataAccess.h"
#include "records/pages/schedules/SchedulePageReaders.h"
#include "records/pages/schedules/TonnageTaxDataAccess.h"
#include "screens/pages/schedules/CharitiesUI.h"
#include "useragent/agents.h"
#include "winctl/window.h"

namespace {

// The tests come at the charity pages from two sides: through the records, by setting, writing and
// reading the blocks of Return(6), and through the window, by playing a script with Run and then
// reading the records back. The CTAP's start date decides which edition of the form applies, so a
// test calls LoadVersion3 or LoadEarlier before anything else.
class CharitiesPages : public ReliefPagesFixture {
protected:
    void TearDown() override {
        // Windows left open by a script are closed while the data loaded by the fixture is still
        // there.
        wp_destroyall();
        ReliefPagesFixture::TearDown();
    }

    // One CTAP covers 2021. Two CTAPs split 2020 and 2021 in halves, which gives the window a
    // second CTAP to switch to.
    void LoadVersion3(int ctaps = 1) {
        if (ctaps == 1) LoadCTAPs(Day(2021, 1, 1), Day(2021, 12, 31), {1.0});
        else LoadCTAPs(Day(2020, 1, 1), Day(2021, 12, 31), {0.5, 0.5});
        // The start date is also put on the return itself and has to agree with the CTAP loaded
        // above: code 6 starts in 2021 when it is alone and in 2020 when code 7 follows it.
        Return(6).company_information.ctap_start.SetDay(static_cast<std::int32_t>(ctaps == 1 ? Day(2021, 1, 1) : Day(2020, 1, 1)));
        if (ctaps == 2) Return(7).company_information.ctap_start.SetDay(static_cast<std::int32_t>(Day(2021, 1, 1)));
    }
    // A CTAP of 2014: the earlier CT600E, before the post-April-2015 return.
    void LoadEarlier() {
        LoadCTAPs(Day(2014, 1, 1), Day(2014, 12, 31), {1.0});
        Return(6).company_information.ctap_start.SetDay(static_cast<std::int32_t>(Day(2014, 1, 1)));
    }

    // Plays the script against the window, opened on the given tab of the first CTAP. In these
    // tests the result is true when the script ends with an accepted OK, and false when the window
    // is cancelled or a step of the script fails. A false result therefore needs Failure or Boxes
    // to tell the two apart.
    bool Run(const std::string& script, int tab = 1) {
        agent_ = ua::ScriptAgent::FromText(script, "charities.key");
        ua::ScopedAgent scoped(agent_);
        return RunCharitiesCASCsUI(static_cast<std::int32_t>(g_CTaxCurrency.period_id), 0, g_CTaxCurrency.client_ref,
                                   static_cast<CTAPNo>(1), tab, 0);
    }
    // An empty text means that no step of the script failed.
    std::string Failure() const { return agent_.Failure() ? agent_.Failure()->Message() : ""; }
    std::vector<std::string> Boxes() const { return agent_.transcript().Of(ua::EntryKind::Box); }

    // Trading costs keyed without turnover: OK is refused with the message, and cancelling stores nothing.
    void ExpectTradingCostsMessage(const char* message) {
        // The first OK brings up the message, which is answered. The window is then cancelled, and
        // the last answer agrees to give up the amount keyed.
        EXPECT_FALSE(Run("set 10927 = 10\n"
                         "ok\n"
                         "answer OK\n"
                         "cancel\n"
                         "answer Yes\n",
                         3));
        const std::vector<std::string> boxes = Boxes();
        ASSERT_FALSE(boxes.empty());
        EXPECT_NE(boxes[0].find(message), std::string::npos) << boxes[0];
        // The record is read again before the check, so has_data speaks for what is stored and not
        // for what the window left in memory.
        ASSERT_EQ(ReadCharityIncomeExpenditure(6, true), 1);
        EXPECT_EQ(CharityIncomeExpenditureOf(Return(6)).has_data, 0);
    }

    // Kept as a member so that the transcript and the failure outlive Run. Each Run replaces it,
    // so a test has to look at one run's messages before it starts the next.
    ua::ScriptAgent agent_;
};

// ---- Records ----

TEST_F(CharitiesPages, RecordsRoundTripAndSetTheirHasDataFlags) {
    LoadVersion3();
    ASSERT_EQ(ReadCharityExemptions(6, true), 1);
    EXPECT_EQ(CharityExemptionsOf(Return(6)).date_option, kCharityNoDateOption) << "a missing record chooses none";
    EXPECT_EQ(CharityExemptionsOf(Return(6)).has_data, 0);
    for (auto read : {&ReadCharityRepayments, &ReadCharityIncomeExpenditure, &ReadCharityAssets})
        ASSERT_EQ(read(6, true), 1);
    EXPECT_FALSE(HasCharityData(Return(6)));

    // Each of the first three blocks starts zeroed and gets a single amount, so one filled field
    // must be enough to raise its has_data flag.
    CharityRepaymentsBlock rep{};
    rep.income_tax_claimed = 40;
    SetCharityRepayments(Return(6), rep);
    ASSERT_TRUE(WriteCharityRepayments(6));
    CharityIncomeExpenditureBlock inc{};
    inc.deed_of_covenant = 75;
    SetCharityIncomeExpenditure(Return(6), inc);
    ASSERT_TRUE(WriteCharityIncomeExpenditure(6));
    CharityAssetsBlock assets{};
    assets.controlled_companies = 3;
    SetCharityAssets(Return(6), assets);
    ASSERT_TRUE(WriteCharityAssets(6));
    CharityExemptionsBlock ex{};
    // The size of the target field is passed along, so that the copy can respect the fixed length.
    CopyFixedText(ex.repayment_reference, sizeof ex.repayment_reference, "XR12345");
    CopyFixedText(ex.registration_number, sizeof ex.registration_number, "1234567");
    ex.date_option = 2;
    ex.exemption_claimed = 1;
    ex.all_exempt = 1;
    SetCharityExemptions(Return(6), ex);
    ASSERT_TRUE(WriteCharityExemptions(6));

    // Read afresh: every block as stored, each with data.
    ASSERT_EQ(ReadCharityRepayments(6, true), 1);
    ASSERT_EQ(ReadCharityIncomeExpenditure(6, true), 1);
    ASSERT_EQ(ReadCharityAssets(6, true), 1);
    ASSERT_EQ(ReadCharityExemptions(6, true), 1);
    EXPECT_DOUBLE_EQ(CharityRepaymentsOf(Return(6)).income_tax_claimed, 40);
    EXPECT_EQ(CharityRepaymentsOf(Return(6)).has_data, 1) << "stored amounts count on a version-3 CTAP too";
    EXPECT_DOUBLE_EQ(CharityIncomeExpenditureOf(Return(6)).deed_of_covenant, 75);
    EXPECT_EQ(CharityIncomeExpenditureOf(Return(6)).has_data, 1) << "the hidden deed of covenant still counts";
    EXPECT_EQ(CharityAssetsOf(Return(6)).controlled_companies, 3u);
    EXPECT_EQ(CharityExemptionsOf(Return(6)).date_option, 2);
    EXPECT_EQ(Return(6).charities.RegistrationNumber(), "1234567") << "read where the return checks look";

    // The loader below is not told which CTAP to work on; the test names it through this global
    // first.
    g_CurrentCTAPCode = 6;
    ASSERT_EQ(LoadCT600DataAndRequiredPages(true), 0);
    EXPECT_EQ(Return(6).summary.supplementary_page_required[kPageE], 1);
    // Page F was given no data here, so it shows that the loader does not simply require every
    // page.
    EXPECT_EQ(Return(6).summary.supplementary_page_required[kPageF], 0);
    // Without the claim to exemption the figures alone are not enclosed: the return's page E holds them only with it.
    ex.exemption_claimed = 0;
    // The block still holds the references, the date option and the other tick. The claim is the
    // one thing changed, so it alone decides whether page E is required.
    SetCharityExemptions(Return(6), ex);
    ASSERT_TRUE(WriteCharityExemptions(6));
    ASSERT_EQ(LoadCT600DataAndRequiredPages(true), 0);
    EXPECT_EQ(Return(6).summary.supplementary_page_required[kPageE], 0);

    // Emptied, the records go and the flags clear.
    for (auto clear : {+[] { SetCharityRepayments(Return(6), {}); }, +[] { SetCharityIncomeExpenditure(Return(6), {}); },
                       +[] { SetCharityAssets(Return(6), {}); }, +[] { SetCharityExemptions(Return(6), {}); }})
        clear();
    // Up to here the blocks are emptied in memory only. It takes these writes to carry the change
    // to the records.
    ASSERT_TRUE(WriteCharityRepayments(6));
    ASSERT_TRUE(WriteCharityIncomeExpenditure(6));
    ASSERT_TRUE(WriteCharityAssets(6));
    ASSERT_TRUE(WriteCharityExemptions(6));
    // The loader runs before the flags are checked, so they are judged on what the records now
    // hold.
    ASSERT_EQ(LoadCT600DataAndRequiredPages(true), 0);
    EXPECT_FALSE(HasCharityData(Return(6)));
    EXPECT_EQ(Return(6).summary.supplementary_page_required[kPageE], 0);
}

TEST_F(CharitiesPages, RepaymentReferenceCheck) {
    struct Case {
        const char* reference;
        bool length;
        bool form;
    };
    // Length and form are checked separately: "XR" is long enough but has no digits after its
    // letters, while "X" fails both. The forms accepted here are XR, CH or X followed by digits,
    // in capitals, so "xr12345" is refused. An empty reference passes both checks, which lets the
    // field be left blank.
    for (const Case c : {Case{"", true, true}, Case{"XR12345", true, true}, Case{"CH1", true, true},
                         Case{"X123456789", true, true}, Case{"AB12345", true, false}, Case{"XR", true, false},
                         Case{"X", false, false}, Case{"XR1234567890", false, false}, Case{"xr12345", true, false}}) {
        EXPECT_EQ(CValidation::ValidateCharityCASCRepaymentReferenceLength(c.reference), c.length) << c.reference;
        EXPECT_EQ(CValidation::ValidateCharityCASCRepaymentReference(c.reference), c.form) << c.reference;
    }
}

// ---- The tabbed window ----

TEST_F(CharitiesPages, EarlierRepaymentsAskForE3AndEqualAmountsAskNothing) {
    LoadEarlier();
    // Box E2 is field 10812 and box E1 is field 10809. With 100 against 40 the first OK is
    // refused. Once the message is answered, the difference of 60 goes into E3, field 10816, and
    // the second OK is accepted.
    EXPECT_TRUE(Run("set 10812 = 100\n"
                    "set 10809 = 40\n"
                    "ok\n"
                    "answer OK\n"
                    "set 10816 = 60\n"
                    "ok\n",
                    2))
        << Failure();
    const std::vector<std::string> boxes = Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("Box E3 must be completed if Box E2 is greater than Box E1. Please complete E3 accordingly."),
              std::string::npos)
        << boxes[0];
    EXPECT_NE(boxes[0].find("Error"), std::string::npos) << boxes[0];
    ASSERT_EQ(ReadCharityRepayments(6, true), 1);
    EXPECT_DOUBLE_EQ(CharityRepaymentsOf(Return(6)).income_tax_further, 60);

    // The window opens again on the figures just stored. E2 is lowered to 40, exactly E1, and E3
    // is emptied. This is the boundary of the check, which asks for more only when E2 is greater.
    EXPECT_TRUE(Run("set 10812 = 40\n"
                    "set 10816 = 0\n"
                    "ok\n",
                    2))
        << Failure();
    EXPECT_TRUE(Boxes().empty()) << "E2 equal to E1 needs neither E3 nor E4";
}

TEST_F(CharitiesPages, Version3RepaymentsShowOnlyTheTickAndCheckNothing) {
    LoadVersion3();
    // A script step on a hidden field fails and the run ends there, so the failure itself is what
    // is being checked.
    EXPECT_FALSE(Run("set 10812 = 100\n", 2));
    EXPECT_FALSE(Failure().empty()) << "the repayment boxes are hidden";
    // The tick is filed with the claim to exemption of the first tab (the return's CT600E starts with it).
    EXPECT_TRUE(Run("tick 10840\n"
                    "tab #1\n"
                    "tick 10714\n"
                    "tick 10715\n"
                    "ok\n",
                    2))
        << Failure();
    EXPECT_TRUE(Boxes().empty());
    ASSERT_EQ(ReadCharityRepayments(6, true), 1);
    EXPECT_EQ(CharityRepaymentsOf(Return(6)).included_or_over_claimed, 1);
}

// From the April 2015 return a charity page's figures go on the return only with the claim to exemption, which the
// return's CT600E cannot be made without: each page refuses its content alone, naming the claim, and keeps the focus;
// nothing is stored. Without content nothing is asked.
TEST_F(CharitiesPages, AVersion3PageRefusesItsContentWithoutTheClaimToExemption) {
    const struct {
        int tab;
        const char* keys;
        const char* focus;
    } cases[] = {{2, "tick 10840\n", "10840"},      // box E45 alone
                 {3, "set 10909 = 1029\n", "10909"}, // turnover
                 {4, "set 11011 = 1030\n", "11011"}}; // disposals of tangible fixed assets
    LoadVersion3();
    // The three cases share one loaded CTAP. Each depends on the cancelled run before it having
    // left nothing behind, as does the run without content after the loop.
    for (const auto& c : cases) {
        // The message is answered with OK, the window is cancelled and the final Yes gives up the
        // entry, so Run returns false.
        EXPECT_FALSE(Run(std::string(c.keys) + "ok\nanswer OK\ncancel\nanswer Yes\n", c.tab)) << c.keys;
        const std::vector<std::string> boxes = Boxes();
        ASSERT_FALSE(boxes.empty()) << c.keys;
        EXPECT_NE(boxes[0].find("is filed with its claim to exemption: on the Claims to Exemption tab tick"),
                  std::string::npos)
            << boxes[0];
        // The transcript notes the field where the focus stays after a refusal. It has to be the
        // field just filled in, not the tick on the first tab that the message asks for.
        EXPECT_NE(agent_.transcript().Text().find(std::string("stays at field ") + c.focus), std::string::npos)
            << c.keys;
        EXPECT_FALSE(HasCharityData(Return(6))) << c.keys;
    }
    EXPECT_TRUE(Run("tab #2\nok\n", 1)) << Failure();
    EXPECT_TRUE(Boxes().empty()) << "a page without content asks nothing";
    // The earlier return's pages take their figures alone (EarlierRepaymentsAskForE3AndEqualAmountsAskNothing).
}

// This test and the next one play the same keys on the two editions. The field and the rule are
// the same; the box numbers in the message change from E14 and E5 to E95 and E50.
TEST_F(CharitiesPages, TradingCostsWithoutTurnoverBeforeTheVersion3Date) {
    LoadEarlier();
    ExpectTradingCostsMessage(
        "Box E14 can only be completed if Box E5 is greater than 0 (zero). Please complete E5 accordingly.");
}

TEST_F(CharitiesPages, TradingCostsWithoutTurnoverOnTheVersion3Form) {
    LoadVersion3();
    ExpectTradingCostsMessage(
        "Box E50 must be greater than 0 (zero) if Box E95 is completed. Please complete E50 accordingly.");
}

TEST_F(CharitiesPages, GiftAidIsRoundedToPoundsAndTotalIncomeFollows) {
    LoadVersion3();
    // 20.60 is rounded up to 21, and the total is built from the rounded figure: 100 + 21 = 121,
    // not 120.60. The ticks on the first tab are there because this edition refuses the page's
    // figures without the claim to exemption.
    EXPECT_TRUE(Run("set 10909 = 100\n"
                    "set 10916 = 20.60\n"
                    "set 10918 = 0\n"
                    "expect field 10916 = 21.00\n"
                    "expect field 10938 = 121.00\n"
                    "tab #1\n"
                    "tick 10714\n"
                    "tick 10716\n"
                    "ok\n",
                    3))
        << Failure();
    ASSERT_EQ(ReadCharityIncomeExpenditure(6, true), 1);
    EXPECT_DOUBLE_EQ(CharityIncomeExpenditureOf(Return(6)).gift_aid, 21);
    EXPECT_DOUBLE_EQ(CharityIncomeExpenditureOf(Return(6)).total_income, 121);
}

TEST_F(CharitiesPages, F8ClearsOnlyTheTabShown) {
    LoadVersion3();
    // The tick on the second tab is made before F8 is pressed on the third, and is looked at again
    // afterwards. The claim on the first tab is ticked because that remaining tick could not be
    // filed without it.
    EXPECT_TRUE(Run("tab #2\n"
                    "tick 10840\n"
                    "tab #3\n"
                    "set 10909 = 500\n"
                    "set 10939 = 7\n"
                    "press F8\n"
                    "expect field 10909 = 0.00\n"
                    "tab #1\n"
                    "tick 10714\n"
                    "tick 10715\n"
                    "tab #2\n"
                    "expect field 10840 = ticked\n"
                    "ok\n"))
        << Failure();
    ASSERT_EQ(ReadCharityRepayments(6, true), 1);
    EXPECT_EQ(CharityRepaymentsOf(Return(6)).included_or_over_claimed, 1);
    ASSERT_EQ(ReadCharityIncomeExpenditure(6, true), 1);
    // This covers the 7 keyed in field 10939 too, which the script does not look at after F8: any
    // amount left on the tab would have set the flag.
    EXPECT_EQ(CharityIncomeExpenditureOf(Return(6)).has_data, 0);
}

TEST_F(CharitiesPages, PageTwentyEightOpensOnRepaymentsWithTheFocusInItsPicker) {
    LoadVersion3();
    // Nothing was changed, so cancelling asks no question and the script needs no answer.
    EXPECT_FALSE(Run("cancel\n", 2));
    const auto forms = agent_.transcript().Of(ua::EntryKind::FormOpened);
    ASSERT_FALSE(forms.empty());
    // The opening entry of the transcript names both the tab shown and the field with the focus,
    // so one line serves for both checks.
    EXPECT_NE(forms.front().find("on tab \"Repayments\""), std::string::npos) << forms.front();
    EXPECT_NE(forms.front().find("10841"), std::string::npos) << forms.front();
}

TEST_F(CharitiesPages, AllExemptGreysSomeNotExemptOnThePostApril2015Form) {
    LoadVersion3();
    // Ticking 10715 disables 10716, so the second step is the one that fails. The next test plays
    // the same two ticks on the earlier form, where both are accepted.
    EXPECT_FALSE(Run("tick 10715\n"
                     "tick 10716\n"));
    EXPECT_NE(Failure().find("disabled"), std::string::npos) << Failure();
}

TEST_F(CharitiesPages, BothExemptionTicksMayBeSetOnTheEarlierForm) {
    LoadEarlier();
    EXPECT_TRUE(Run("tick 10715\n"
                    "tick 10716\n"
                    "ok\n"))
        << Failure();
    ASSERT_EQ(ReadCharityExemptions(6, true), 1);
    EXPECT_EQ(CharityExemptionsOf(Return(6)).all_exempt, 1u);
    EXPECT_EQ(CharityExemptionsOf(Return(6)).some_not_exempt, 1u);
}

TEST_F(CharitiesPages, AnInvalidReferenceKeepsTheCTAP) {
    LoadVersion3(2);
    // "BAD" has none of the accepted beginnings, so choosing the second CTAP in field 10725 brings
    // up a message instead of switching. The cancel and the Yes then drop the entry.
    EXPECT_FALSE(Run("set 10710 = BAD\n"
                     "choose 10725 = #2\n"
                     "answer OK\n"
                     "cancel\n"
                     "answer Yes\n"));
    ASSERT_FALSE(Boxes().empty());
    ASSERT_EQ(ReadCharityExemptions(6, true), 1);
    EXPECT_EQ(CharityExemptionsOf(Return(6)).has_data, 0) << "nothing saved by the refused switch";

    // With a valid reference the switch goes through and saves the CTAP being left. The later
    // cancel asks nothing and does not undo that save, so the reference is still found under code
    // 6.
    EXPECT_FALSE(Run("set 10710 = XR123\n"
                     "choose 10725 = #2\n"
                     "cancel\n"));
    ASSERT_EQ(ReadCharityExemptions(6, true), 1);
    EXPECT_STREQ(CharityExemptionsOf(Return(6)).repayment_reference, "XR123") << "the switch saved the CTAP it left";
}

TEST_F(CharitiesPages, TheQualifyingTickAndTheNonQualifyingValueLockEachOther) {
    LoadVersion3();
    // The result of Run is dropped on purpose, since the script is meant to stop at a locked field
    // and Failure tells why. Here the value of 50 is what disables the tick in field 11022.
    static_cast<void>(Run("set 11026 = 50\n"
                    "set 11020 = 2\n"
                    "tick 11022\n",
                    4));
    EXPECT_NE(Failure().find("disabled"), std::string::npos) << Failure();

    // The other direction. The first run never reached an OK, so its 50 was not stored and the
    // tick is free again. Setting it leaves the value at 0 and locks it, so keying 9 fails.
    static_cast<void>(Run("tick 11022\n"
                    "expect field 11026 = 0\n"
                    "set 11026 = 9\n",
                    4));
    EXPECT_FALSE(Failure().empty()) << "the value is locked while the tick is set";
}

}  // namespace
