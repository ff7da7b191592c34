// The creative and input enhanced expenditure forms, on their own and opened from the enhanced expenditure page:
// the cap a CT600 amount puts on a creative credit, television kept with animation, the rows by date and trades,
// the split of R&D, sub-contracted and vaccine expenditure by company size and legislation year, and the rows the
// page hides for the company's size.
#include "credits_fixture.h"

#include "busobjects/CapitalAllowances.h"
#include "busobjects/CorpTradingLosses.h"
#include "busobjects/Reconciliation.h"
#include "forms/FormHelper.h"
#include "screens/credits/CreativeEnhancedExpenditureUI.h"
#include "screens/credits/EnhancedExpenditureUI.h"
#include "screens/credits/InputEnhancedExpenditureUI.h"

namespace {

// Runs the creative and input expenditure forms by script, first alone and then from the enhanced
// expenditure page, and compares the fields with the objects, the store and the return record.
// Each fixture loads a period, stores starting figures and passes a clone or the page's own data
// to the form. The creative form saves on OK, whereas the input form changes only the caller's
// object and leaves storing to the page. The page tests therefore follow an amount from a form's
// field through the page to the store and the return. A run yields true when the form or page
// closes with OK, and false when it is cancelled or the script stops.
class CreativeEnhancedExpenditureFormTest : public CreditsFixture {
protected:
    // The business's (trade 0) object of CTAP 1 as the page hands it over, with film figures stored.
    counted_ptr<CCapitalAllowances> Allowances(long trade = 0) {
        // The clone gives each call a copy of its own, so what a cancelled run changed in one
        // object does not reach the next test step.
        return busobjects::GetCapitalAllowances(Client(), Period(), 1, trade)->Clone();
    }
    // Sets up the limit that the film amount is checked against: the rate, in per cent, of the
    // smaller of the amount and the loss must not fall below the credit. A credit of 1,000 at 25
    // therefore needs an amount and a loss of at least 4,000 each. Trade 0 is the business itself.
    void StoreFilmCredit(double credit, double rate, std::uint32_t trade = 0) {
        CReconciliation r(Client(), Period(), 1, trade);
        r.SetFilmTaxCredit(credit);
        r.SetFilmPayableCreditRate(rate);
        ASSERT_TRUE(r.EnsurePersisted());
    }
    // Runs the form with the script; `inspect` sees the form as it opens.
    template <class Inspect>
    bool Run(const std::string& script, const counted_ptr<CCapitalAllowances>& a, bool multipleTrades,
             Inspect inspect) {
        // The form is built inside the script's scope and inspected before process() starts, so
        // `inspect` sees the opening state and none of the keying. The dates come from start_ and
        // end_, which must be set first.
        return WithScript(script, [&] {
            CCreativeEnhancedExpenditureUI form(long(Period()), Client(),
                                                fpw_DATE_VALUE::FromDay(std::int32_t(start_)),
                                                fpw_DATE_VALUE::FromDay(std::int32_t(end_)), CTAPNo_1, a,
                                                multipleTrades);
            inspect(form);
            return form.process();
        });
    }
    bool Run(const std::string& script, const counted_ptr<CCapitalAllowances>& a, bool multipleTrades = false) {
        return Run(script, a, multipleTrades, [](CCreativeEnhancedExpenditureUI&) {});
    }
    // Keeps the dates for Run as well as loading the CTAP; calling LoadOne alone would leave the
    // form with dates of 0.
    void Load(long start, long end, double loss) {
        start_ = start;
        end_ = end;
        LoadOne(start, end, loss);
    }
    // The dates the form is told, which a test may set apart from the loaded CTAP to try other
    // years.
    long start_ = 0, end_ = 0;
};

TEST_F(CreativeEnhancedExpenditureFormTest, AnAmountThatWouldLeaveTheCreditAboveItsMaximumHoldsTheCursor) {
    // The loss of 10,000 is above the amounts keyed below, so the amount itself is the base of the
    // maximum: 3,000 x 25/100 = 750, short of the credit of 1,000.
    Load(Day(2016, 4, 1), Day(2017, 3, 31), 10000);
    StoreFilmCredit(1000, 25);
    const auto a = Allowances();
    // Leaving the amount for another field: the message, and the amount keeps the cursor, so the run stops there.
    EXPECT_FALSE(Run("set 20049 = 3,000\nset 20041 = 1\n", a));
    EXPECT_NE(Failure().find("field 20049"), std::string::npos) << Failure();
    EXPECT_NE(Failure().find("kept the focus"), std::string::npos) << Failure();
    const std::string message =
        "The enhanced deduction value entered \u00A33000.00 would cause the\ntax credit to exceed the maximum allowed "
        "of \u00A3750.00 (3000.00 x 25/100).\n\nPlease change the value entered or change the tax credit value\n"
        "via Data Entry | Tax Reconciliation";
    EXPECT_NE(Boxes().find(message), std::string::npos) << Boxes();
    EXPECT_NE(Boxes().find("Warning"), std::string::npos) << Boxes();
    EXPECT_FALSE(CCapitalAllowances(Client(), Period(), 1).IsPopulated()) << "nothing stored";

    // OK from the amount runs the same check: the form stays in it until an amount the credit allows is keyed.
    EXPECT_TRUE(Run("set 20049 = 3,000\nok\nanswer OK\nset 20049 = 4,000\nset 20041 = 4,250.60\nok\n", a));
    EXPECT_TRUE(Failure().empty()) << Failure();
    const CCapitalAllowances stored(Client(), Period(), 1);
    // 4,000 x 25/100 is exactly the credit of 1,000, so an amount that just reaches the limit is
    // accepted.
    EXPECT_DOUBLE_EQ(stored.GetFilmsEnhancedExpenditureCT600(), 4000);
    EXPECT_DOUBLE_EQ(stored.GetFilmsEnhancedExpenditureAdjDI(), 4251) << "kept in whole pounds";
    EXPECT_DOUBLE_EQ(a->GetFilmsEnhancedExpenditureCT600(), 4000) << "the caller's object is the one stored";
}

TEST_F(CreativeEnhancedExpenditureFormTest, TheLossBelowTheAmountIsTheBaseAndNoCreditMeansNoCheck) {
    Load(Day(2016, 4, 1), Day(2017, 3, 31), 2000);
    StoreFilmCredit(1000, 25);
    // The loss of 2,000 is smaller than the 50,000 keyed and so becomes the base: 2,000 x 25/100 =
    // 500, still below the credit of 1,000.
    EXPECT_FALSE(Run("set 20049 = 50,000\nset 20041 = 1\n", Allowances()));
    EXPECT_NE(Boxes().find("maximum allowed of \u00A3500.00 (50000.00 x 25/100)"), std::string::npos) << Boxes();
    // Drama has no credit in the reconciliation: any amount is taken.
    EXPECT_TRUE(Run("set 20051 = 50,000\nset 20050 = 1\nok\n", Allowances()));
    EXPECT_TRUE(Failure().empty()) << Failure();
    EXPECT_DOUBLE_EQ(CCapitalAllowances(Client(), Period(), 1).GetEnhancedExpenditureCT600(EnhancedSector::Drama),
                     50000);
}

TEST_F(CreativeEnhancedExpenditureFormTest, TelevisionIsShownAndKeptWithAnimation) {
    Load(Day(2016, 4, 1), Day(2017, 3, 31), 0);
    CCapitalAllowances s(Client(), Period(), 1);
    // Four different amounts, so that a mix-up of the two columns would show: the CT600 column
    // folds to 500 + 100 = 600 and the other to 700 + 200 = 900. The totals show the same sums
    // because no other sector has a figure.
    s.SetEnhancedExpenditureCT600(EnhancedSector::Television, 500);
    s.SetEnhancedExpenditureAdjDI(EnhancedSector::Television, 700);
    s.SetEnhancedExpenditureCT600(EnhancedSector::Animation, 100);
    s.SetEnhancedExpenditureAdjDI(EnhancedSector::Animation, 200);
    ASSERT_TRUE(s.EnsurePersisted());
    const auto a = Allowances();
    // Cancelled unchanged: the object is folded at once, the store untouched.
    EXPECT_FALSE(Run("expect field 20057 = 600.00\nexpect field 20056 = 900.00\nexpect field 20068 = 600.00\n"
                     "expect field 20067 = 900.00\ncancel\n",
                     a));
    EXPECT_TRUE(Failure().empty()) << Failure();
    EXPECT_DOUBLE_EQ(a->GetEnhancedExpenditureCT600(EnhancedSector::Television), 0);
    EXPECT_DOUBLE_EQ(a->GetEnhancedExpenditureCT600(EnhancedSector::Animation), 600);
    EXPECT_DOUBLE_EQ(CCapitalAllowances(Client(), Period(), 1).GetEnhancedExpenditureCT600(EnhancedSector::Television),
                     500);
    // Saved: television is stored as 0 and animation holds both.
    EXPECT_TRUE(Run("set 20041 = 10\nok\n", Allowances()));
    const CCapitalAllowances stored(Client(), Period(), 1);
    EXPECT_DOUBLE_EQ(stored.GetEnhancedExpenditureCT600(EnhancedSector::Television), 0);
    EXPECT_DOUBLE_EQ(stored.GetEnhancedExpenditureAdjDI(EnhancedSector::Television), 0);
    EXPECT_DOUBLE_EQ(stored.GetEnhancedExpenditureCT600(EnhancedSector::Animation), 600);
    EXPECT_DOUBLE_EQ(stored.GetEnhancedExpenditureAdjDI(EnhancedSector::Animation), 900);
}

TEST_F(CreativeEnhancedExpenditureFormTest, RowsFollowTheCTAPsDatesAndBox665TheBusinessAndTheReturnVersion) {
    // The years run forward and each adds rows to the one before, which places the start of each
    // relief between two cases. Box 665 has a flag of its own because it follows the return
    // version and not a relief.
    const struct {
        const char* name;
        long start, end;
        bool drama, theatre, childrens, orchestra, museums, box665;
    } cases[] = {
        {"before the television reliefs", Day(2012, 4, 1), Day(2013, 3, 31), false, false, false, false, false, false},
        {"2014-15: theatre from September 2014", Day(2014, 4, 1), Day(2015, 3, 31), true, true, false, false, false,
         false},
        {"2015-16 on the April 2015 return", Day(2015, 4, 1), Day(2016, 3, 31), true, true, true, false, false, true},
        {"2017-18: every relief", Day(2017, 4, 1), Day(2018, 3, 31), true, true, true, true, true, true},
    };
    // The form takes the CTAP's dates from its caller.
    LoadOne(Day(2017, 4, 1), Day(2018, 3, 31), 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        start_ = c.start;
        end_ = c.end;
        CCapitalAllowances s(Client(), Period(), 1);
        // Stored again for each year, so a year without the orchestra relief has something to
        // suppress. The 800 must show where the relief is in force and 0 where it is not.
        s.SetEnhancedExpenditureCT600(EnhancedSector::Orchestra, 800);  // kept earlier, not for this CTAP
        ASSERT_TRUE(s.EnsurePersisted());
        // The result is not looked at, since a cancelled form returns false anyway; the checks are
        // the ones inside the callback.
        Run("cancel\n", Allowances(), false, [&](CCreativeEnhancedExpenditureUI& f) {
            EXPECT_TRUE(f.Money(20049)->is_visible());
            EXPECT_EQ(f.Money(20051)->is_visible(), c.drama);
            EXPECT_EQ(f.Money(20063)->is_visible(), c.drama);
            EXPECT_EQ(f.Money(20059)->is_visible(), c.theatre);
            EXPECT_EQ(f.Money(20064)->is_visible(), c.childrens);
            EXPECT_EQ(f.Money(20084)->is_visible(), c.orchestra);
            EXPECT_EQ(f.Money(20089)->is_visible(), c.museums);
            EXPECT_DOUBLE_EQ(f.Money(20084)->get(), c.orchestra ? 800.0 : 0.0) << "a relief not in force shows 0";
            EXPECT_TRUE(f.Money(kCEETotalCT600)->is_display_only());
            EXPECT_TRUE(f.Money(kCEETotalAdjDI)->is_display_only());
            // The box number's section: its controls are statics, hidden through the form's window.
            HWND label = GetDlgItem(f.window(), static_cast<int>(kCEEBox665Label));
            // A failed ASSERT leaves only this callback, but that is enough to keep the next line
            // from reading through a null handle.
            ASSERT_NE(label, nullptr);
            EXPECT_EQ(label->visible, c.box665);
        });
    }
}

TEST_F(CreativeEnhancedExpenditureFormTest, SeveralTradesShowTheBusinessTotalReadOnlyAndATradeWithoutBox665) {
    Load(Day(2017, 4, 1), Day(2018, 3, 31), 0);
    // The business total of several trades: every amount display only.
    const bool ok = Run("set 20049 = 5\n", Allowances(0), true, [](CCreativeEnhancedExpenditureUI& f) {
        // Going through the form's own row table makes a row added later subject to this check
        // too, in both of its columns.
        for (const auto& r : CCreativeEnhancedExpenditureUI::Rows()) {
            EXPECT_TRUE(f.Money(r.adjField)->is_display_only());
            EXPECT_TRUE(f.Money(r.ct600Field)->is_display_only());
        }
    });
    EXPECT_FALSE(ok);
    EXPECT_NE(Failure().find("display only"), std::string::npos) << Failure();
    // Box 665 belongs to the business's total, so it stays visible here with several trades, while
    // the run for a single trade below expects it hidden.
    Run("cancel\n", Allowances(0), true, [&](CCreativeEnhancedExpenditureUI& f) {
        HWND label = GetDlgItem(f.window(), static_cast<int>(kCEEBox665Label));
        ASSERT_NE(label, nullptr);
        EXPECT_TRUE(label->visible);
    });

    // One trade: keyed, checked against that trade's credit and its own loss arising, box 665 hidden.
    StoreFilmCredit(400, 25, 2);
    CCorpTradingLosses losses(Client(), Period(), 1, 2);
    losses.SetLossesArisingInTheCTAP(2000);
    ASSERT_TRUE(losses.EnsurePersisted());
    const auto trade = Allowances(2);
    EXPECT_FALSE(Run("set 20049 = 1,000\nset 20041 = 1\n", trade, true,
                     [](CCreativeEnhancedExpenditureUI& f) {
                         HWND l = GetDlgItem(f.window(), static_cast<int>(kCEEBox665Label));
                         ASSERT_NE(l, nullptr);
                         EXPECT_FALSE(l->visible);
                         EXPECT_FALSE(f.Money(20049)->is_display_only());
                     }));
    // 25% of the smaller of the trade's loss (2,000) and the amount.
    EXPECT_NE(Boxes().find("maximum allowed of \u00A3250.00 (1000.00 x 25/100)"), std::string::npos) << Boxes();
    // The trade's loss of 2,000 now limits the base: 2,000 x 25/100 = 500 covers the credit of
    // 400. The loaded loss of the business is 0, so using that instead would have refused the
    // amount.
    EXPECT_TRUE(Run("set 20049 = 4,000\nset 20041 = 3\nok\n", trade, true));
    EXPECT_DOUBLE_EQ(CCapitalAllowances(Client(), Period(), 1, 2).GetFilmsEnhancedExpenditureCT600(), 4000);
    EXPECT_DOUBLE_EQ(CCapitalAllowances(Client(), Period(), 1).GetFilmsEnhancedExpenditureCT600(), 0)
        << "the business's own figures are not touched";
}

TEST_F(CreativeEnhancedExpenditureFormTest, F8ZeroesEveryAmountAndARefusedStoreKeepsTheFormOpen) {
    Load(Day(2017, 4, 1), Day(2018, 3, 31), 0);
    CCapitalAllowances s(Client(), Period(), 1);
    // One amount in each column and in different sectors, so that F8 has to clear more than the
    // row with the cursor.
    s.SetEnhancedExpenditureCT600(EnhancedSector::Films, 300);
    s.SetEnhancedExpenditureAdjDI(EnhancedSector::PermanentMuseum, 400);
    ASSERT_TRUE(s.EnsurePersisted());
    EXPECT_TRUE(Run("expect field 20067 = 400.00\npress F8\nexpect field 20049 = 0.00\nexpect field 20088 = 0.00\n"
                    "expect field 20067 = 0.00\nexpect field 20068 = 0.00\nok\n",
                    Allowances()));
    EXPECT_TRUE(Failure().empty()) << Failure();
    const CCapitalAllowances stored(Client(), Period(), 1);
    EXPECT_DOUBLE_EQ(stored.GetFilmsEnhancedExpenditureCT600(), 0);
    EXPECT_DOUBLE_EQ(stored.GetEnhancedExpenditureAdjDI(EnhancedSector::PermanentMuseum), 0);

    bustax::WithdrawWriteAccess(true);
    // The refused OK leaves the form open, which is why the script still has to cancel it and
    // confirm. If the form had closed on OK, those steps would have had no form to act on.
    EXPECT_FALSE(Run("set 20041 = 1,000\nok\ncancel\nanswer Yes\n", Allowances()));
    // The switch outlasts the run, so it is put back before anything else. The check above is an
    // EXPECT and not an ASSERT, so that a failure there cannot skip this line.
    bustax::WithdrawWriteAccess(false);
    EXPECT_DOUBLE_EQ(CCapitalAllowances(Client(), Period(), 1).GetFilmsEnhancedExpenditureAdjDI(), 0);
}

// The input form has a before and an after amount for R&D, sub-contracted and vaccine expenditure.
// OK writes them to the object passed in and not to the store, so these tests read `a` after a
// run.
class InputEnhancedExpenditureFormTest : public CreditsFixture {
protected:
    // The size goes to the form separately from the one held in the object, so both have to be
    // given alike. The date that splits the amounts is worked out by the object from the same
    // start and end.
    template <class Inspect>
    bool Run(const std::string& script, int size, long start, long end, const counted_ptr<CCapitalAllowances>& a,
             Inspect inspect) {
        return WithScript(script, [&] {
            CInputEnhancedExpenditureUI form(size, a, long(Period()), 1, Client(), start, end,
                                             a->GetLegislationDateAllYears(start, end));
            inspect(form);
            return form.process();
        });
    }
    // The first three amounts are those before the legislation date and the last three those after
    // it. The clone returned is the caller's object for the form, while the store keeps the
    // figures given here for comparison.
    counted_ptr<CCapitalAllowances> Stored(double rd, double subcon, double vaccine, double rdPost, double subconPost,
                                           double vaccinePost, std::int16_t size) {
        CCapitalAllowances s(Client(), Period(), 1);
        s.SetCompanySize(size);
        s.SetRAndDEnhancedExpenditureCT600(rd);
        s.SetSubconResearchExpenditureCT600(subcon);
        s.SetVaccineResearchDeductionCT600(vaccine);
        s.SetRAndDPostLegislation(rdPost);
        s.SetSubConResExpPost2008Legislation(subconPost);
        s.SetVaccineResearchPostLegislation(vaccinePost);
        // An EXPECT because gtest's ASSERT macros return without a value and cannot be used in a
        // function that returns one.
        EXPECT_TRUE(s.EnsurePersisted());
        return busobjects::GetCapitalAllowances(Client(), Period(), 1, 0)->Clone();
    }
    static FormRect Rect(const fp_FORM& f, long id) { return FormHelper::ControlRect(f.window(), id); }
};

TEST_F(InputEnhancedExpenditureFormTest, ALargeCompanyHasNoSubcontractedAmountAfterTheDate) {
    const long start = Day(2007, 10, 1), end = Day(2008, 9, 30);  // across the large company's 1 April 2008
    LoadOne(start, end);
    // The 500 of sub-contracted expenditure after the date is there to be suppressed: the form
    // must show 0 in 31059 and, on OK, write 0 to the object.
    const auto a = Stored(1000, 2000, 300, 400, 500, 60, kCompanySizeLarge);
    EXPECT_TRUE(Run("expect field 31058 = 2,000.00\nexpect field 31059 = 0.00\nexpect field 31057 = 400.00\n"
                    "expect field 1233 = Before 1/4/2008\nexpect field 1234 = From 1/4/2008\n"
                    "set 31056 = 1,500.49\nok\n",
                    kCompanySizeLarge, start, end, a, [](CInputEnhancedExpenditureUI& f) {
                        // Disabled but visible: for a large company the row stays because its
                        // amount before the date is still keyed. For an SME in the later years the
                        // whole row is hidden instead.
                        EXPECT_FALSE(f.Amount(kIEESubconAfter).is_enabled());
                        EXPECT_TRUE(f.Amount(kIEESubconAfter).is_visible());
                    }));
    EXPECT_TRUE(Failure().empty()) << Failure();
    // 1,500.49 is rounded to whole pounds, here downwards.
    EXPECT_DOUBLE_EQ(a->GetRAndDEnhancedExpenditureCT600(), 1500);
    EXPECT_DOUBLE_EQ(a->GetSubconResearchExpenditureCT600(), 2000);
    EXPECT_DOUBLE_EQ(a->GetSubConResExpPost2008Legislation(), 0) << "a large company keeps none after the date";
    EXPECT_DOUBLE_EQ(a->GetRAndDPostLegislation(), 400);
    // The form changes the caller's object only: the caller stores it.
    EXPECT_DOUBLE_EQ(CCapitalAllowances(Client(), Period(), 1).GetRAndDEnhancedExpenditureCT600(), 1000);
    // Keying the disabled amount is refused.
    EXPECT_FALSE(Run("set 31059 = 5\n", kCompanySizeLarge, start, end, a, [](CInputEnhancedExpenditureUI&) {}));
    EXPECT_NE(Failure().find("disabled"), std::string::npos) << Failure();
}

TEST_F(InputEnhancedExpenditureFormTest, AnSMEsLegislationYearChoosesTheRowsAndHeadings) {
    // Each case is a year crossing one change date, with the legislation code expected for it. The
    // flags show what disappears: sub-contracted rows after code 30, the later vaccine amount in
    // code 33, and both vaccine amounts in code 38. Code 34 splits the amounts but has no
    // headings.
    const struct {
        const char* name;
        long start, end;
        int code;
        const char *before, *after;
        bool subcon, vaccineBefore, vaccineAfter;
    } cases[] = {
        {"code 30: across 1 August 2008", Day(2008, 4, 1), Day(2009, 3, 31), 30, "Before 1/8/2008", "From 1/8/2008",
         true, true, true},
        {"code 32: across 1 April 2011", Day(2010, 10, 1), Day(2011, 9, 30), 32, "Before 1/4/2011", "From 1/4/2011",
         false, true, true},
        {"code 33: across 1 April 2012", Day(2011, 10, 1), Day(2012, 9, 30), 33, "Before 1/4/2012", "From 1/4/2012",
         false, true, false},
        {"code 34: across 1 April 2014, no headings", Day(2013, 10, 1), Day(2014, 9, 30), 34, "", "", false, true,
         true},
        {"code 38: across 1 April 2023", Day(2022, 10, 1), Day(2023, 9, 30), 38, "Before 1/4/2023", "From 1/4/2023",
         false, false, false},
    };
    LoadOne(Day(2022, 10, 1), Day(2023, 9, 30));  // the form takes the CTAP's dates from its caller
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto a = Stored(1000, 2000, 300, 400, 500, 60, kCompanySizeSmall);
        // Confirms that the dates do select the code of the case; otherwise the checks on the rows
        // would be testing another year.
        ASSERT_EQ(a->GetLegislationYear(c.start, c.end), c.code);
        EXPECT_FALSE(Run("cancel\n", kCompanySizeSmall, c.start, c.end, a, [&](CInputEnhancedExpenditureUI& f) {
            EXPECT_EQ(f.Text(kIEEHeadingBefore).get(), c.before);
            EXPECT_EQ(f.Text(kIEEHeadingAfter).get(), c.after);
            EXPECT_TRUE(f.Amount(kIEERAndDBefore).is_visible());
            EXPECT_TRUE(f.Amount(kIEERAndDAfter).is_visible());
            EXPECT_EQ(f.Amount(kIEESubconBefore).is_visible(), c.subcon);
            EXPECT_EQ(f.Amount(kIEESubconAfter).is_visible(), c.subcon);
            EXPECT_EQ(f.Amount(kIEEVaccineBefore).is_visible(), c.vaccineBefore);
            EXPECT_EQ(f.Amount(kIEEVaccineAfter).is_visible(), c.vaccineAfter);
            // The label goes with the amount before the date: in code 33 it stays although the
            // amount after the date is hidden.
            EXPECT_EQ(f.Text(kIEEVaccineLabel).is_visible(), c.vaccineBefore);
            EXPECT_EQ(f.Text(kIEEGroupBox).get(), "Input Enhanced Expenditure");
        }));
        // Code 33: the vaccine amount after the date is 0 in the object as soon as the form opens.
        EXPECT_DOUBLE_EQ(a->GetVaccineResearchPostLegislation(), c.code == 33 ? 0.0 : 60.0);
        EXPECT_DOUBLE_EQ(a->GetRAndDPostLegislation(), 400);
    }
}

TEST_F(InputEnhancedExpenditureFormTest, TheHiddenSubcontractedRowsGapIsClosed) {
    const long start = Day(2011, 10, 1), end = Day(2012, 9, 30);  // code 33
    LoadOne(start, end);
    const auto a = Stored(0, 0, 0, 0, 0, 0, kCompanySizeMedium);
    Run("cancel\n", kCompanySizeMedium, start, end, a, [&](CInputEnhancedExpenditureUI& f) {
        // The hidden row still reports its position, which gives the place the vaccine row must
        // have moved up to.
        const int subconTop = Rect(f, kIEESubconBefore).y;
        EXPECT_EQ(Rect(f, kIEEVaccineBefore).y, subconTop) << "the vaccine row sits where the sub-contracted was";
        EXPECT_EQ(Rect(f, kIEEVaccineAfter).y, subconTop);
        EXPECT_EQ(Rect(f, 1).y, Rect(f, 2).y);
        // With the sub-contracted row taken out the box is 26 lower than its 122, giving 96. The
        // form's height must follow, ending 50 below the buttons, or the gap would only have moved
        // to the bottom.
        EXPECT_EQ(Rect(f, kIEEGroupBox).height, 122 - 26);
        EXPECT_EQ(FormHelper::FormSize(f.window()).height, Rect(f, 1).y + Rect(f, 1).height + 50);
        EXPECT_LT(FormHelper::FormSize(f.window()).height, 216);
    });
}

TEST_F(InputEnhancedExpenditureFormTest, KeyedAmountsAreStoredInWholePoundsAndF8StoresZeros) {
    const long start = Day(2008, 4, 1), end = Day(2009, 3, 31);  // code 30: every amount
    LoadOne(start, end);
    auto a = Stored(0, 0, 0, 0, 0, 0, kCompanySizeSmall);
    // The amounts with pence test both sides of the half: 1,000.50 becomes 1,001, 2,000.49 becomes
    // 2,000 and 60.5 becomes 61.
    EXPECT_TRUE(Run("set 31056 = 1,000.50\nset 31057 = 2,000.49\nset 31058 = 300\nset 31059 = 400\n"
                    "set 31060 = 50\nset 31061 = 60.5\nok\n",
                    kCompanySizeSmall, start, end, a, [](CInputEnhancedExpenditureUI&) {}));
    EXPECT_TRUE(Failure().empty()) << Failure();
    EXPECT_DOUBLE_EQ(a->GetRAndDEnhancedExpenditureCT600(), 1001);
    EXPECT_DOUBLE_EQ(a->GetRAndDPostLegislation(), 2000);
    EXPECT_DOUBLE_EQ(a->GetSubconResearchExpenditureCT600(), 300);
    EXPECT_DOUBLE_EQ(a->GetSubConResExpPost2008Legislation(), 400);
    EXPECT_DOUBLE_EQ(a->GetVaccineResearchDeductionCT600(), 50);
    EXPECT_DOUBLE_EQ(a->GetVaccineResearchPostLegislation(), 61);

    // Runs on the same object, which now holds six amounts other than 0, so each 0 found
    // afterwards is the work of F8 and OK.
    EXPECT_TRUE(Run("press F8\nok\n", kCompanySizeSmall, start, end, a, [](CInputEnhancedExpenditureUI&) {}));
    for (double v : {a->GetRAndDEnhancedExpenditureCT600(), a->GetRAndDPostLegislation(),
                     a->GetSubconResearchExpenditureCT600(), a->GetSubConResExpPost2008Legislation(),
                     a->GetVaccineResearchDeductionCT600(), a->GetVaccineResearchPostLegislation()})
        EXPECT_DOUBLE_EQ(v, 0);
}

TEST_F(InputEnhancedExpenditureFormTest, ASubcontractedRowTheYearTakesOutKeepsTheObjectsFigures) {
    // An SME's sub-contracted amount is keyed on the page for a CTAP after the 2008 change; confirming the split
    // of a later change leaves it as it was.
    LoadOne(Day(2022, 10, 1), Day(2023, 9, 30));
    // These are the years of codes 33 and 38, both of which hide the sub-contracted row. The first
    // pair is spelled out so that the list's type can be deduced; the second converts to it.
    for (const auto& [start, end] : {std::pair{Day(2011, 10, 1), Day(2012, 9, 30)}, {Day(2022, 10, 1), Day(2023, 9, 30)}}) {
        const auto a = Stored(0, 2000, 0, 0, 2000, 0, kCompanySizeSmall);
        EXPECT_TRUE(Run("set 31057 = 700\nok\n", kCompanySizeSmall, start, end, a, [](CInputEnhancedExpenditureUI&) {}));
        EXPECT_TRUE(Failure().empty()) << Failure();
        EXPECT_DOUBLE_EQ(a->GetRAndDPostLegislation(), 700);
        // Unlike the large company, whose amount after the date is written as 0 on OK, an SME
        // keeps both figures when its row is hidden. Writing the hidden fields back here would
        // lose what was keyed on the page.
        EXPECT_DOUBLE_EQ(a->GetSubconResearchExpenditureCT600(), 2000);
        EXPECT_DOUBLE_EQ(a->GetSubConResExpPost2008Legislation(), 2000);
    }
}

// The enhanced expenditure page's buttons to the two forms and the rows it hides for the company's size.
class EnhancedExpenditurePageFormsTest : public CreditsFixture {
protected:
    // The page takes its dates from the current period in g_CTaxCurrency, so the CTAP has to be
    // loaded before this is called.
    bool RunPage(const std::string& script) {
        return WithScript(script, [&] {
            return RunEnhancedExpenditureUI(long(Period()), g_CTaxCurrency.period_start.GetDay(),
                                            g_CTaxCurrency.period_end.GetDay(), Client(), 1, 0);
        });
    }
    // The page finds the company's size in the stored allowances, so this must come before
    // RunPage; the size decides which rows and buttons the page offers.
    void StoreSize(std::int16_t size) {
        CCapitalAllowances s(Client(), Period(), 1);
        s.SetCompanySize(size);
        ASSERT_TRUE(s.EnsurePersisted());
    }
};

TEST_F(EnhancedExpenditurePageFormsTest, TheCreativeFormsFiguresReachThePageTheStoreAndTheReturnRecord) {
    LoadOne(Day(2017, 4, 1), Day(2018, 3, 31));
    StoreSize(kCompanySizeSmall);
    // 1137 is keyed before the form is opened, to show that coming back with the creative figures
    // does not wipe other unsaved amounts. The CT600 amounts 2,000 and 300 arrive as 2,300 in
    // 1130, and the film adjustment of 5,000 in 1131. The 250 is an adjustment and does not enter
    // the CT600 total in 1132.
    EXPECT_TRUE(RunPage("set 1137 = 250\npush 20054\nexpect form Creative enhanced expenditure\n"
                        "set 20041 = 5,000\nset 20049 = 2,000\nset 20089 = 300\nok\n"
                        "expect field 1130 = 2,300.00\nexpect field 1131 = 5,000.00\nexpect field 1137 = 250.00\n"
                        "expect field 1132 = 2,300.00\nok\n"));
    EXPECT_TRUE(Failure().empty()) << Failure();
    const CCapitalAllowances stored(Client(), Period(), 1);
    EXPECT_DOUBLE_EQ(stored.GetFilmsEnhancedExpenditureAdjDI(), 5000);
    EXPECT_DOUBLE_EQ(stored.GetEnhancedExpenditureCT600(EnhancedSector::PermanentMuseum), 300);
    EXPECT_DOUBLE_EQ(stored.GetLandRemEnhancedExpenditureAdjDI(), 250) << "what was keyed first is kept";
    // The return record is checked besides the store, since the page's OK has to update both.
    EXPECT_DOUBLE_EQ(Return(6).enhanced_expenditure.Films.AdjDI, 5000);
    EXPECT_DOUBLE_EQ(Return(6).enhanced_expenditure.Films.EnhancedExpenditure, 2000);
    EXPECT_EQ(GetCTAPDataForCTAP(6)->computed, 0u);
}

TEST_F(EnhancedExpenditurePageFormsTest, AnSMECTAPAcrossTheDateKeysItsSplitOnTheInputForm) {
    LoadOne(Day(2011, 10, 1), Day(2012, 9, 30));  // across 1 April 2012
    StoreSize(kCompanySizeSmall);
    // The 100 in 1137 is read back after the input form closes, because the page must keep its own
    // unsaved amounts while it takes over the split.
    EXPECT_TRUE(RunPage("set 1137 = 100\nset 1136 = 300\n"
                        "push Input Enhanced Expenditure\nexpect form Enhanced Expenditure\n"
                        "set 31056 = 1,000\nset 31057 = 2,000\nok\nexpect field 1137 = 100.00\nok\n"));
    EXPECT_TRUE(Failure().empty()) << Failure();
    const CCapitalAllowances stored(Client(), Period(), 1);
    EXPECT_DOUBLE_EQ(stored.GetRAndDEnhancedExpenditureCT600(), 1000);
    EXPECT_DOUBLE_EQ(stored.GetRAndDPostLegislation(), 2000);
    EXPECT_DOUBLE_EQ(stored.GetLandRemEnhancedExpenditureAdjDI(), 100);
    // Shows that the split was keyed on the separate form, which the log lists under its number
    // 31055.
    EXPECT_NE(Forms().find("(31055) opened"), std::string::npos) << Forms();
}

TEST_F(EnhancedExpenditurePageFormsTest, ALargeCompanyAcrossIts2008ChangeKeysSubcontractedResearchOnTheInputForm) {
    LoadOne(Day(2007, 10, 1), Day(2008, 9, 30));  // across the large company's 1 April 2008
    StoreSize(kCompanySizeLarge);
    // The page's own amount is display only; a cancelled input form changes nothing and closing saves nothing.
    EXPECT_FALSE(RunPage("set 1102 = 5\n"));
    EXPECT_NE(Failure().find("display only"), std::string::npos) << Failure();
    // The first cancel closes the input form and needs a Yes because 3,000 had been keyed. The
    // second closes the page and is asked nothing, which shows that the page does not count itself
    // as changed.
    EXPECT_FALSE(RunPage("push Input Enhanced Expenditure\nset 31058 = 3,000\ncancel\nanswer Yes\n"
                         "expect field 1102 = 0.00\ncancel\n"));
    EXPECT_TRUE(Failure().empty()) << Failure();
    EXPECT_DOUBLE_EQ(Return(6).enhanced_expenditure.SubconResearchExpenditure, 0);
    // The amount passes through two OKs: the input form's puts 3,000 in the page's display-only
    // field, and the page's writes it to the store and the return record.
    EXPECT_TRUE(RunPage("push Input Enhanced Expenditure\nexpect field 31059 = 0.00\nset 31058 = 3,000\nok\n"
                        "expect field 1102 = 3,000.00\nok\n"));
    EXPECT_TRUE(Failure().empty()) << Failure();
    EXPECT_DOUBLE_EQ(CCapitalAllowances(Client(), Period(), 1).GetSubconResearchExpenditureCT600(), 3000);
    EXPECT_DOUBLE_EQ(Return(6).enhanced_expenditure.SubconResearchExpenditure, 3000);
}

TEST_F(EnhancedExpenditurePageFormsTest, ACTAPEndingTheDayBeforeTheDateHasNoInputButton) {
    // The CTAP starts on the change of 1 April 2011 and ends the day before that of 1 April 2012.
    // Neither date falls inside it, so there is nothing to split.
    LoadOne(Day(2011, 4, 1), Day(2012, 3, 31));
    StoreSize(kCompanySizeSmall);
    EXPECT_FALSE(RunPage("push Input Enhanced Expenditure\n"));
    EXPECT_NE(Failure().find("not shown"), std::string::npos) << Failure();
}

// One CTAP and company size, with the two rows expected on the page. The name also becomes part of
// the test's name, so it must be unique and made of letters and digits.
struct PageRowsCase {
    const char* name;
    long start, end;
    std::int16_t size;
    bool subcon, vaccine;
};

// gtest finds this by the argument's type and prints the case's name in failures instead of the
// bytes of the struct. It has to stay in the namespace of PageRowsCase to be found.
void PrintTo(const PageRowsCase& c, std::ostream* os) { *os << c.name; }

// WithParamInterface adds the parameter to the existing page fixture, which already brings the
// gtest base class; TestWithParam would bring in a second one.
class EnhancedExpenditurePageRowsTest : public EnhancedExpenditurePageFormsTest,
                                        public ::testing::WithParamInterface<PageRowsCase> {};

TEST_P(EnhancedExpenditurePageRowsTest, TheSubcontractedAndVaccineRowsFollowTheSizeAndTheCTAPsStart) {
    const PageRowsCase& c = GetParam();
    LoadOne(c.start, c.end);
    CCapitalAllowances s(Client(), Period(), 1);
    s.SetCompanySize(c.size);
    // Four different amounts, so that a field showing its neighbour's figure would be noticed.
    s.SetSubconResearchExpenditureCT600(700);
    s.SetSubconResearchExpenditureAdjDI(70);
    s.SetVaccineResearchDeductionCT600(900);
    s.SetVaccineResearchDeductionAdjDI(90);
    ASSERT_TRUE(s.EnsurePersisted());
    // A row that does not apply is hidden and holds 0.
    const std::string subcon = c.subcon ? "expect field 1102 = 700.00\nexpect field 1133 = 70.00\n"
                                        : "expect field 1102 = 0.00\nexpect field 1133 = 0.00\n";
    const std::string vaccine = c.vaccine ? "expect field 1134 = 900.00\nexpect field 1135 = 90.00\n"
                                          : "expect field 1134 = 0.00\nexpect field 1135 = 0.00\n";
    // False because the page is cancelled. No answer is scripted, as reading the fields changes
    // nothing and no question should come.
    EXPECT_FALSE(RunPage(subcon + vaccine + "cancel\n"));
    EXPECT_TRUE(Failure().empty()) << Failure();
    for (long id : {1102L, 1133L, 1134L, 1135L}) {
        const bool shown = (id == 1102 || id == 1133) ? c.subcon : c.vaccine;
        // For a hidden field the script stops at the set with "not shown"; for a visible one it
        // runs on to the cancel and its question. The result is false either way, so only the
        // failure text tells them apart.
        RunPage("set " + std::to_string(id) + " = 1\ncancel\nanswer Yes\n");
        EXPECT_EQ(Failure().find("not shown") == std::string::npos, shown) << id << ": " << Failure();
    }
}

// The cases sit on either side of a change. A large company loses the sub-contracted row after its
// 2008 change and the vaccine row between 2016 and 2017. An SME loses the vaccine row from April
// 2012 but keeps the sub-contracted one.
const PageRowsCase kPageRows[] = {
    {"LargeBeforeIts2008Change", Day(2007, 4, 1), Day(2008, 3, 31), kCompanySizeLarge, true, true},
    {"LargeIn2016", Day(2016, 4, 1), Day(2017, 3, 31), kCompanySizeLarge, false, true},
    {"LargeIn2017", Day(2017, 4, 1), Day(2018, 3, 31), kCompanySizeLarge, false, false},
    {"SmallIn2011", Day(2011, 4, 1), Day(2012, 3, 31), kCompanySizeSmall, true, true},
    {"MediumIn2012", Day(2012, 4, 1), Day(2013, 3, 31), kCompanySizeMedium, true, false},
};

INSTANTIATE_TEST_SUITE_P(BySizeAndStart, EnhancedExpenditurePageRowsTest, ::testing::ValuesIn(kPageRows),
                         [](const ::testing::TestParamInfo<PageRowsCase>& i) { return std::string(i.param.name); });

}  // namespace
