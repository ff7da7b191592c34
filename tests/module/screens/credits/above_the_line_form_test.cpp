// The above-the-line credit form by keying script: where it opens, Cancel and OK, the upgrade flag, the straddle
// headings, the notional tax and expenditure credit questions, box P and the SME claims.
#include "credits_fixture.h"

#include "busobjects/AboveTheLine.h"
#include "screens/credits/AboveTheLineTaxCreditUI.h"
#include "taxdata/TaxBusinessObjectBroker.h"

namespace {

// Drives the above-the-line credit form with keying scripts and checks what it shows, asks and
// stores. A test loads its period, seeds figures through business objects if it needs them, and
// calls Run, which fetches the caller's object, opens the form on it and plays the script.
// Afterwards the test compares the object kept in atl_ with a fresh one from Stored, and reads
// Failure, Boxes and Forms for what happened on screen. Two tests build a single page directly and
// look at its controls without a script.
class AboveTheLineFormTest : public CreditsFixture {
protected:
    // The result is true after Cancel, and even after a script that stopped on a refused action,
    // so it does not show that the keying worked. Tests that depend on the script must also check
    // Failure() or the figures. The dates are day numbers and need not be those of the loaded
    // CTAP.
    bool Run(CTAPNo ctap, long start, long end, const std::string& script, long page = 0, long field = 0) {
        atl_ = busobjects::GetAboveTheLine(Client(), Period(), int(ctap), 0);
        // The form takes the client by address, so the number is held in a local that lives until
        // the script has run.
        PMCO_INT_REF client = Client();
        return WithScript(script, [&] {
            return RunAboveTheLineTaxCreditTabbedUI(&client, long(Period()), ctap, fpw_DATE_VALUE::FromDay(std::int32_t(start)),
                                                    fpw_DATE_VALUE::FromDay(std::int32_t(end)), atl_, page, field);
        });
    }
    // Stored figures of CTAP 1 from 1 April 2023: 100,000 of expenditure and 10,000 of PAYE liabilities.
    void StoreBaseline() {
        CAboveTheLine atl(Client(), Period(), 1);
        atl.SetCTAPDates(Day(2023, 4, 1), Day(2024, 3, 31));
        atl.SetPreApril2020QualifyingExpenditure(100000);
        atl.SetPAYEAndClass1Liabilities(10000);
        ASSERT_TRUE(atl.EnsurePersisted());
    }
    // Reads through a new object, so a test sees what was written and not what the form left in
    // memory. The result of populating is dropped: without a record the amounts read as 0, and
    // IsPopulated() tells the two cases apart.
    static CAboveTheLine Stored(int ctap) {
        CAboveTheLine atl(Client(), Period(), ctap);
        static_cast<void>(atl.EnsurePopulated(false));
        return atl;
    }
    // Fetched anew by each Run and handed to the form, so it shows what the last run left in the
    // caller's object. Tests that build a page themselves do not set it.
    counted_ptr<CAboveTheLine> atl_;
};

TEST_F(AboveTheLineFormTest, ADrillDownOpensTheSecondPageAndPageZeroTheFirst) {
    LoadOne(Day(2023, 4, 1), Day(2024, 3, 31));
    const struct {
        long page, field;
        const char* tab;
    } cases[] = {{0, 0, "Calculated Tax Credit"},
                 {2, 20065, "Available Expenditure Credit / Notional Tax"},
                 {3, 50213, "Available Expenditure Credit / Notional Tax"}};
    // The page number is not a tab index: 2 and 3 both lead to the second tab, the field number
    // differing between them.
    for (const auto& c : cases) {
        EXPECT_TRUE(Run(CTAPNo_1, Day(2023, 4, 1), Day(2024, 3, 31), "cancel\n", c.page, c.field));
        EXPECT_NE(Forms().find(std::string("on tab \"") + c.tab + "\""), std::string::npos) << c.page << Forms();
    }
}

TEST_F(AboveTheLineFormTest, CancelAfterKeyingOnEveryPageLeavesTheStoredFiguresAndSetsTheUpgradeFlag) {
    LoadOne(Day(2023, 4, 1), Day(2024, 3, 31));
    g_CTaxCurrency.period_no = 1000;
    StoreBaseline();
    // Checked as clear beforehand, so that finding it set after the run proves that opening and
    // cancelling the form set it.
    ASSERT_FALSE(CTaxBusinessObjectBroker::GetDataFlags(Client(), Period(), 1).GetAboveTheLineTaxCreditVer3Upgrade());
    // One amount is changed on each of the three tabs, and the last is read back to show that the
    // keying took. The closing Yes answers the question Cancel asks once something has changed.
    EXPECT_TRUE(Run(CTAPNo_1, Day(2023, 4, 1), Day(2024, 3, 31),
                    "set 50210 = 5,000\ntab #2\nset 50212 = 50\ntab #3\nset 50219 = 20\n"
                    "expect field 50219 = 20.00\ncancel\nanswer Yes\n"));
    EXPECT_TRUE(Failure().empty()) << Failure();
    // The caller's object and the store both hold the figures as they were.
    EXPECT_DOUBLE_EQ(atl_->GetPreApril2020QualifyingExpenditure(), 100000);
    EXPECT_DOUBLE_EQ(atl_->GetPAYEAndClass1Liabilities(), 10000);
    EXPECT_DOUBLE_EQ(Stored(1).GetSurrenderedByGroupMember(), 0);
    EXPECT_DOUBLE_EQ(Stored(1).GetPreApril2020QualifyingExpenditure(), 100000);
    EXPECT_TRUE(CTaxBusinessObjectBroker::GetDataFlags(Client(), Period(), 1).GetAboveTheLineTaxCreditVer3Upgrade());
}

TEST_F(AboveTheLineFormTest, OKStoresThePagesAndBringsTheFiguresForwardEvenWhenNothingChanged) {
    LoadOne(Day(2023, 4, 1), Day(2024, 3, 31));
    StoreBaseline();
    CAboveTheLine second(Client(), Period(), 2);
    // A figure that cannot be the right one: reading 5,000 afterwards proves that OK on CTAP 1
    // rewrote CTAP 2.
    second.SetBfwdExpenditureCredit(1);
    ASSERT_TRUE(second.EnsurePersisted());
    EXPECT_TRUE(Run(CTAPNo_1, Day(2023, 4, 1), Day(2024, 3, 31), "ok\n"));
    EXPECT_TRUE(Failure().empty()) << Failure();
    // B 20,000, F 15,000 at 25%, G 15,000, K = 15,000 - 10,000.
    EXPECT_DOUBLE_EQ(Stored(1).GetExpenditureCreditCarriedForward(), 5000);
    EXPECT_DOUBLE_EQ(Stored(2).GetBfwdExpenditureCredit(), 5000);

    // The 1,000 surrendered on the second tab moves neither 50216 nor 50220. Doubling the
    // expenditure gives a credit of 40,000, less 25% is 30,000, and less the 10,000 of PAYE leaves
    // 20,000 to carry into CTAP 2.
    EXPECT_TRUE(Run(CTAPNo_1, Day(2023, 4, 1), Day(2024, 3, 31),
                    "tab #2\nset 50212 = 1,000\ntab #3\nexpect field 50216 = 15,000.00\nexpect field 50220 = 5,000.00\n"
                    "tab #1\nset 50210 = 200,000\ntab #3\nexpect field 50216 = 30,000.00\nok\n"));
    EXPECT_TRUE(Failure().empty()) << Failure();
    EXPECT_DOUBLE_EQ(Stored(1).GetSurrenderedByGroupMember(), 1000);
    EXPECT_DOUBLE_EQ(Stored(1).GetCalculatedTaxCredit(), 40000);
    EXPECT_DOUBLE_EQ(Stored(2).GetBfwdExpenditureCredit(), 20000);
}

TEST_F(AboveTheLineFormTest, AStraddleOfTheJanuary2018ChangeShowsItsHeadingsAndBothColumns) {
    LoadOne(Day(2017, 4, 1), Day(2018, 3, 31));
    const auto atl = busobjects::GetAboveTheLine(Client(), Period(), 1, 0);
    atl->SetCTAPDates(Day(2017, 4, 1), Day(2018, 3, 31));
    PMCO_INT_REF client = Client();
    ATLCalculatedTaxCreditUI page(&client, long(Period()), CTAPNo_1, fpw_DATE_VALUE::FromDay(std::int32_t(Day(2017, 4, 1))),
                                  fpw_DATE_VALUE::FromDay(std::int32_t(Day(2018, 3, 31))), atl);
    page.InitialiseForm();
    EXPECT_EQ(page.control_text(50171), "Pre 1 January 2018");
    EXPECT_EQ(page.control_text(50172), "Post 1 January 2018");
    EXPECT_EQ(page.control_text(50191), "Calculated tax credit");
    // Field numbers belong to their page: here 50212 is in the second column of the straddle,
    // while on the second tab it is the surrendered amount.
    EXPECT_TRUE(page.find_field(50212)->is_visible());
    EXPECT_NE(page.control_text(50192).find("12% for expenditure incurred on or after 1 January 2018"), std::string::npos);

    // The same object with other dates passed to the page: a CTAP that does not cross 1 January
    // 2018 hides the second column.
    ATLCalculatedTaxCreditUI single(&client, long(Period()), CTAPNo_1, fpw_DATE_VALUE::FromDay(std::int32_t(Day(2023, 4, 1))),
                                    fpw_DATE_VALUE::FromDay(std::int32_t(Day(2024, 3, 31))), atl);
    single.InitialiseForm();
    EXPECT_FALSE(single.find_field(50212)->is_visible());
    EXPECT_FALSE(single.find_field(50213)->is_visible());
}

TEST_F(AboveTheLineFormTest, NotionalTaxBroughtForwardThatDiffersAsksEachTime) {
    LoadCTAPs(Day(2023, 1, 1), Day(2024, 6, 30), {0.67, 0.33});
    g_CTaxCurrency.period_no = 1000;  // the client has an earlier period
    AboveTheLineReportFigures carried;
    carried.NotionalTaxCfwd = 100;
    // CTAP 1 carries 100 forward, which is the figure the form for CTAP 2 compares its field 20065
    // with.
    ASSERT_TRUE(CAboveTheLine::Store(Client(), Period(), 1, AboveTheLineFigures{}, carried));
    const long start = Day(2024, 1, 1), end = Day(2024, 6, 30);
    // No keeps the value and asks again at the next exit; Yes takes the carried-forward figure.
    EXPECT_TRUE(Run(CTAPNo_2, start, end,
                    "tab #2\nset 20065 = 1234.5\nset 50212 = 1\nanswer No\nexpect field 20065 = 1,234.50\n"
                    "set 20065 = 1234.5\nset 50213 = 1\nanswer Yes\nexpect field 20065 = 100.00\ncancel\nanswer Yes\n"));
    EXPECT_TRUE(Failure().empty()) << Failure();
    const std::string boxes = Boxes();
    EXPECT_NE(boxes.find("Notional tax"), std::string::npos) << boxes;
    EXPECT_NE(boxes.find("Amount brought forward (\u00A31234.50) does not match\ncarry forward figure (\u00A3100.00)."),
              std::string::npos)
        << boxes;
    EXPECT_EQ(agent_.transcript().Of(ua::EntryKind::Box).size(), 3u) << boxes;  // two questions and Cancel's

    // Cancel keeps the cursor in the field: the person's next action does not happen.
    EXPECT_TRUE(Run(CTAPNo_2, start, end, "tab #2\nset 20065 = 5\nset 50212 = 1\nanswer Cancel\n"));
    EXPECT_NE(Failure().find("kept the focus"), std::string::npos) << Failure();

    // In the client's first period, with a known date of incorporation, there is nothing to bring forward.
    g_CTaxCurrency.period_no = static_cast<std::uint32_t>(-1);
    EXPECT_TRUE(Run(CTAPNo_1, Day(2023, 1, 1), Day(2023, 12, 31), "tab #2\nset 20065 = 5\n"));
    EXPECT_NE(Failure().find("display only"), std::string::npos) << Failure();
}

TEST_F(AboveTheLineFormTest, ANegativeBoxPHoldsTheFormOnThePayablePage) {
    LoadOne(Day(2023, 4, 1), Day(2024, 3, 31));
    // The 500 is keyed on the third tab and OK pressed from the first. The script then sets 50222
    // without choosing a tab, which works only because the refused OK has brought the payable page
    // back.
    EXPECT_TRUE(Run(CTAPNo_1, Day(2023, 4, 1), Day(2024, 3, 31),
                    "tab #3\nset 50222 = 500\ntab #1\nok\nanswer OK\nset 50222 = 0\nok\n"));
    EXPECT_TRUE(Failure().empty()) << Failure();
    EXPECT_NE(Boxes().find("Values have been entered into boxes A to O that result in the calculated value at box "
                           "P\nbeing negative. Box P cannot be negative, please review the entries."),
              std::string::npos)
        << Boxes();
    EXPECT_NE(All(ua::EntryKind::Note).find("stays at field 50217"), std::string::npos) << All(ua::EntryKind::Note);
    EXPECT_DOUBLE_EQ(Stored(1).GetCorpTaxLiabilityDischargedAnyOtherPeriod(), 0);
    // Nothing was stored before the run, so the 0 above would also be read from a missing record.
    // This shows that the second OK did save.
    EXPECT_TRUE(Stored(1).IsPopulated());
}

TEST_F(AboveTheLineFormTest, TheSMEClaimsAndTheFootnoteFollowTheReturnsVersion) {
    LoadOne(Day(2014, 4, 1), Day(2015, 3, 31));
    const auto atl = busobjects::GetAboveTheLine(Client(), Period(), 1, 0);
    PMCO_INT_REF client = Client();
    const struct {
        long start, end;
        bool shown;
        const char* boxes[2];
    } cases[] = {{Day(2014, 4, 1), Day(2015, 3, 31), false, {"box 143.", "box 87."}},
                 {Day(2015, 4, 1), Day(2016, 3, 31), true, {"box 880.", "box 530."}}};
    for (const auto& c : cases) {
        // Both cases share one object and differ only in the dates given to the page, which decide
        // the SME rows and the box numbers quoted in the footnote.
        ATLPayableTaxCreditUI page(&client, long(Period()), CTAPNo_1, fpw_DATE_VALUE::FromDay(std::int32_t(c.start)),
                                   fpw_DATE_VALUE::FromDay(std::int32_t(c.end)), atl);
        page.InitialiseForm();
        EXPECT_EQ(page.find_field(50228)->is_visible(), c.shown);
        EXPECT_EQ(page.find_field(50226)->is_visible(), c.shown);
        for (const char* box : c.boxes) EXPECT_NE(page.control_text(20077).find(box), std::string::npos) << box;
    }
    EXPECT_EQ(ATLPayableTaxCreditUI::NoteMarker(0), "       ");
    EXPECT_EQ(ATLPayableTaxCreditUI::NoteMarker(2), "  ** ");
}

}  // namespace
