// The R&D, vaccine and creative tax credit form and its caps, the R&D entry's choice of screen and the overview's
// write-back, and the records that cross to the overview.
#include "credits_fixture.h"

#include <cstring>

#include "recordstore/kqerror.h"

#include "busobjects/CapitalAllowances.h"
#include "busobjects/Reconciliation.h"
#include "bustaxdialogs/ResearchAndDevelopmentWrapper.h"
#include "computation/credits/ResearchAndDevelopmentCredits.h"
#include "screens/credits/ResearchAndDevelopmentEntry.h"
#include "screens/credits/ResearchAndDevelopmentUI.h"

namespace {

namespace W = Orba::Tax::Wrappers;

// The tests store figures first and then run the form by script. A RunForm that answers true
// stands for a form closed by OK, false for one that was cancelled.
class ResearchAndDevelopmentFormTest : public CreditsFixture {
protected:
    // Stores the first CTAP's allowances, which the form's caps are worked from. An ASSERT inside
    // a helper leaves the helper only: when the store fails, the test is marked failed but still
    // runs on to its own checks.
    void StoreAllowances(double filmExpenditure, double subcontracted, double subcontractedAdjustment) {
        CCapitalAllowances a(Client(), Period(), 1);
        a.SetCompanySize(kCompanySizeSmall);
        a.SetEnhancedExpenditureCT600(EnhancedSector::Films, filmExpenditure);
        a.SetSubconResearchExpenditureCT600(subcontracted);
        a.SetSubconResearchExpenditureAdjDI(subcontractedAdjustment);
        ASSERT_TRUE(a.EnsurePersisted());
    }
};

// The loss of 10,000 is smaller than the film expenditure of 50,000, so the cap is 10,000 x 25/100
// = 2,500. The amount keyed is one penny over. The first OK therefore brings the message and
// leaves the form open with the field cut to 2,500.00, and the second OK closes it.
TEST_F(ResearchAndDevelopmentFormTest, AFilmCreditAboveItsCapIsSaidAndCutToTheCap) {
    LoadOne(Day(2016, 4, 1), Day(2017, 3, 31), 10000);
    StoreAllowances(50000, 0, 0);
    EXPECT_TRUE(RunForm("expect field 4198 = 0.00\nset 4198 = 2,500.01\nok\nanswer OK\n"
                        "expect field 4198 = 2,500.00\nok\n"));
    EXPECT_TRUE(Failure().empty()) << Failure();
    // The text is compared with its line breaks and with both bases shown, the loss and the
    // enhanced deduction. The amounts in the message have no thousands separator, unlike those in
    // the fields.
    EXPECT_NE(Boxes().find("The tax credit entered \u00A32500.01 is higher than the lower of the\ntrading loss "
                           "\u00A310000.00 or enhanced deduction \u00A350000.00 x 25/100\n\nMaximum Allowed \u00A32500.00"),
              std::string::npos)
        << Boxes();
    // The return record takes the credit and the loss surrendered for it: 2,500 x 100 / 25.
    EXPECT_DOUBLE_EQ(Return(6).reconciliation.Film.TaxCredit, 2500);
    // The rate is held as a percentage, 25 and not 0.25, which is why the surrendered loss is
    // worked out with x 100 / rate.
    EXPECT_DOUBLE_EQ(Return(6).reconciliation.Film.PayableCreditRate, 25);
    EXPECT_DOUBLE_EQ(Return(6).reconciliation.TaxAdjustment, 10000);
}

// Checks the arithmetic without opening the form. The maximum is the rate in percent of the
// smaller of the two amounts: 25% of 10,000 is 2,500, and a rate of 0 allows no credit at all.
TEST_F(ResearchAndDevelopmentFormTest, TheCapsArithmetic) {
    EXPECT_DOUBLE_EQ(CreativeCreditMaximum(25, 50000, 10000), 2500);
    EXPECT_DOUBLE_EQ(CreativeCreditMaximum(20, 8000, 8000), 1600);  // equal: the loss is the base
    EXPECT_DOUBLE_EQ(CreativeCreditMaximum(0, 50000, 10000), 0);
    const double credits[] = {2500, 1000, 300};
    const double rates[] = {25, 20, 0};  // a rate of 0 counts nothing
    // Credits and rates pair up by position: 2,500 x 100 / 25 = 10,000 and 1,000 x 100 / 20 =
    // 5,000, together 15,000. The 300 at rate 0 has to be passed over, since its loss would need a
    // division by zero.
    EXPECT_DOUBLE_EQ(CreativeCreditsTaxAdjustment(credits, rates, 3), 15000);
    // A whole rate is written without decimals and a fractional one keeps its decimal. The form
    // tests look for this same wording in the message boxes.
    EXPECT_EQ(ResearchAndDevelopmentRateText(14), "The payable tax credit rate is 14/100");
    EXPECT_EQ(ResearchAndDevelopmentRateText(14.5), "The payable tax credit rate is 14.5/100");
}

TEST_F(ResearchAndDevelopmentFormTest, AnRAndDCreditAboveItsCapHoldsTheFieldUnlessSubcontractedWorkIsClaimed) {
    // 2016-17 is legislation year 34: the R&D credit is checked at 14.5% of the smaller of the loss and the
    // enhanced expenditure, here none.
    const struct {
        // With no R&D enhanced expenditure the maximum is 14.5% of 0, so 999 is always over it.
        // Subcontracted expenditure of 1,000 alone still holds the field; the adjustment of 1,750
        // is what lets the amount through. The accepted case stands last, so its 999 has not been
        // taken when the held cases run.
        double subcontracted, adjustment;
        bool held;
    } cases[] = {{0, 0, true}, {1000, 0, true}, {1000, 1750, false}};
    LoadOne(Day(2016, 4, 1), Day(2017, 3, 31), 10000);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.adjustment);
        StoreAllowances(0, c.subcontracted, c.adjustment);
        // Held: the message, then Cancel; accepted: the form closes at once.
        EXPECT_EQ(RunForm(c.held ? "set 4139 = 999\nok\nanswer OK\ncancel\nanswer Yes\n" : "set 4139 = 999\nok\n"),
                  !c.held)
            << Failure();
        // The box must appear when the amount is held and must be absent when it is accepted, so
        // one comparison covers both directions.
        EXPECT_EQ(Boxes().find("The payable tax credit rate is 14.5/100") != std::string::npos, c.held) << Boxes();
    }
}

// Three different amounts show where each figure comes from: 100 in the store, 7 in the return
// record and 2,000 keyed. After Cancel the total object must be back at 100, and the return record
// must still hold 7, taking neither of the others.
TEST_F(ResearchAndDevelopmentFormTest, CancelPutsTheTotalReconciliationBackToWhatIsStored) {
    LoadOne(Day(2016, 4, 1), Day(2017, 3, 31), 10000);
    StoreAllowances(50000, 0, 0);
    CReconciliation stored(Client(), Period(), 1);
    stored.SetFilmTaxCredit(100);
    ASSERT_TRUE(stored.EnsurePersisted());
    Return(6).reconciliation.Film.TaxCredit = 7;
    EXPECT_FALSE(RunForm("set 4198 = 2,000\nset 4139 = 0\ncancel\nanswer Yes\n"));
    EXPECT_DOUBLE_EQ(total_->GetFilmTaxCredit(), 100);
    EXPECT_DOUBLE_EQ(Return(6).reconciliation.Film.TaxCredit, 7);
}

// The stored animation credit of 100 and television credit of 50 appear as one figure, 150, in
// field 4206. The film rate first shows the stored 20%. F8 then puts the rates to 25%, 20%, 20%
// and 25% and also clears the credit in 4206.
TEST_F(ResearchAndDevelopmentFormTest, ATelevisionCreditMovesIntoAnimationAndF8ResetsTheRates) {
    LoadOne(Day(2016, 4, 1), Day(2017, 3, 31), 10000);
    StoreAllowances(50000, 0, 0);
    CReconciliation stored(Client(), Period(), 1);
    stored.SetAnimationTaxCredit(100);
    stored.SetTelevisionTaxCredit(50);
    stored.SetFilmPayableCreditRate(20);
    ASSERT_TRUE(stored.EnsurePersisted());
    EXPECT_TRUE(RunForm("expect field 4206 = 150.00\nexpect field 50264 = 20%\npress F8\nexpect field 4206 = 0.00\n"
                        "expect field 50264 = 25%\nexpect field 50246 = 20%\nexpect field 50254 = 20%\n"
                        "expect field 50250 = 25%\nok\n"));
    EXPECT_TRUE(Failure().empty()) << Failure();
    // The television credit must end at 0 after its move; if it stayed at 50, the same money would
    // count twice.
    EXPECT_DOUBLE_EQ(total_->GetTelevisionTaxCredit(), 0);
    EXPECT_DOUBLE_EQ(total_->GetFilmPayableCreditRate(), 25);
    EXPECT_DOUBLE_EQ(total_->GetTheatreMainRatePayableCreditRate(), 20);
}

// The form is called directly with objects of CTAP 2, which the loaded period does not have. It
// has to open with a zero credit and close on OK without relying on a return record.
TEST_F(ResearchAndDevelopmentFormTest, ACTAPWithoutAReturnRecordShowsZerosAndStoresNothingThere) {
    LoadOne(Day(2016, 4, 1), Day(2017, 3, 31), 10000);
    // CTAP 2 has no return record in a period of one CTAP.
    PMCO_INT_REF client = Client();
    const auto total = busobjects::GetReconciliation(Client(), Period(), 2, 0, 0, 0);
    const bool ok = WithScript("expect field 4198 = 0.00\nok\n", [&] {
        return RunResearchAndDevelopmentUI(&client, long(Period()), CTAPNo_2, total,
                                           busobjects::GetCapitalAllowances(Client(), Period(), 2, 0),
                                           busobjects::GetAboveTheLine(Client(), Period(), 2, 0),
                                           g_CTaxCurrency.period_start.GetDay(), g_CTaxCurrency.period_end.GetDay(), 0.0);
    });
    EXPECT_TRUE(ok) << Failure();
}

class ResearchAndDevelopmentEntryTest : public CreditsFixture {
protected:
    // Builds the entry from the first CTAP's record and business objects, then opens it under the
    // script. The CTAP goes by number 1 in the object calls and by code 6 in the record calls; the
    // two must name the same CTAP.
    ResearchAndDevelopmentEntryResult Open(const std::string& script) {
        return WithScript(script, [&] {
            ResearchAndDevelopmentEntry entry;
            entry.context = MakeResearchAndDevelopmentContext(CTAPNo_1);
            entry.record = GetCT600StructForCTAP(6);
            entry.aboveTheLine = busobjects::GetAboveTheLine(Client(), Period(), 1, 0);
            entry.reconciliation = busobjects::GetReconciliation(Client(), Period(), 1, 0, 0, 0);
            entry.capitalAllowances = busobjects::GetCapitalAllowances(Client(), Period(), 1, 0);
            // Keeps the object that the entry works on, so a test can see whether that object
            // itself was updated and not just the stored record.
            reconciliation_ = entry.reconciliation;
            return OpenResearchAndDevelopmentEntry(entry);
        });
    }
    counted_ptr<CReconciliation> reconciliation_;
};

// The change falls between two neighbouring days: a CTAP starting on 31 March 2019 still gets the
// older form, and one starting on 1 April 2019 gets the overview. The loaded period stays 2018-19
// throughout; just the dates in the return record move.
TEST_F(ResearchAndDevelopmentEntryTest, TheCTAPsStartChoosesTheScreen) {
    const struct {
        long start, end;
        int dialog;
        bool overview;
    } cases[] = {{Day(2018, 4, 1), Day(2019, 3, 31), kResearchAndDevelopmentDialog, false},
                 {Day(2019, 3, 31), Day(2020, 3, 30), kResearchAndDevelopmentDialog, false},
                 {Day(2019, 4, 1), Day(2020, 3, 31), W::ResearchAndDevelopmentWrapper::kDialogId, true}};
    LoadOne(Day(2018, 4, 1), Day(2019, 3, 31), 1000);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.start);
        // The choice follows the start the CTAP's return record holds.
        Return(6).company_information.ctap_start.SetDay(static_cast<std::int32_t>(c.start));
        Return(6).company_information.ctap_end.SetDay(static_cast<std::int32_t>(c.end));
        const ResearchAndDevelopmentEntryResult r = Open("cancel\n");
        EXPECT_EQ(r.usesOverview, c.overview);
        EXPECT_FALSE(r.accepted);
        // The dialog number proves which window really opened, independently of the flag in the
        // result.
        EXPECT_NE(Forms().find("(" + std::to_string(c.dialog) + ") opened"), std::string::npos) << Forms();
    }
}

TEST_F(ResearchAndDevelopmentEntryTest, AConfirmedOverviewReachesTheReturnRecordAndTheBusinessObjectsAtOnce) {
    // A loss of 20,000 leaves room for a payable credit of 1,500 (10% of it is 2,000).
    LoadOne(Day(2023, 4, 1), Day(2024, 3, 31), 20000);
    CReconciliation stored(Client(), Period(), 1);
    stored.SetResearchDevTaxCredit(50);
    ASSERT_TRUE(stored.EnsurePersisted());
    const ResearchAndDevelopmentEntryResult r =
        Open("set 39901 = 13,000\nset 39902 = 40,000\nset 39903 = 1,500\ntick 39904\nset 39905 = 2,000\n"
             "set 39907 = 10,000\nok\n");
    EXPECT_TRUE(r.usesOverview);
    EXPECT_TRUE(r.accepted) << Failure();
    EXPECT_DOUBLE_EQ(Return(6).reconciliation.RAndDAndVaccTaxCredit, 1500);
    EXPECT_DOUBLE_EQ(Return(6).reconciliation.AboveTheLineTaxCredit, 2000);
    // The stored 50 plus the above-the-line credit of 2,000 gives 2,050: the confirmed credit is
    // added to the research credit already held, not put in its place.
    EXPECT_DOUBLE_EQ(Return(6).reconciliation.ResearchDevTaxCredit, 2050);
    EXPECT_DOUBLE_EQ(Return(6).enhanced_expenditure.RAndDEnhancedExpenditureAdjDI, 13000);
    EXPECT_DOUBLE_EQ(reconciliation_->GetRAndDAndVaccTaxCreditPostLegislation(), 1500);
    // A newly built object shows what reached the store, whereas the object checked above could be
    // right in memory with nothing saved.
    const CCapitalAllowances allowances(Client(), Period(), 1);
    EXPECT_DOUBLE_EQ(allowances.GetRAndDEnhancedExpenditureAdjDI(), 13000);
    EXPECT_DOUBLE_EQ(allowances.GetRAndDEnhancedExpenditureCT600(), 40000);
    CAboveTheLine atl(Client(), Period(), 1);
    ASSERT_TRUE(atl.EnsurePopulated(false));
    EXPECT_TRUE(atl.GetATLTaxCreditOverrideFlag());
    EXPECT_DOUBLE_EQ(atl.GetAboveTheLineTaxCredit(), 2000);
    EXPECT_DOUBLE_EQ(atl.GetPreApril2020QualifyingExpenditure(), 10000);
    // The figures have just changed, so the CTAP must not be left marked as computed.
    EXPECT_EQ(GetCTAPDataForCTAP(6)->computed, 0u);
}

// Nothing may be left behind by either way out: Cancel, or OK when storing is not allowed. The 5
// put in the return record is a mark that any write-back would replace.
TEST_F(ResearchAndDevelopmentEntryTest, ACancelledOrRefusedOverviewWritesNothing) {
    LoadOne(Day(2023, 4, 1), Day(2024, 3, 31));
    Return(6).reconciliation.AboveTheLineTaxCredit = 5;
    ResearchAndDevelopmentEntryResult r = Open("set 39901 = 13,000\ncancel\nanswer Yes\n");
    EXPECT_FALSE(r.accepted);
    EXPECT_FALSE(CCapitalAllowances(Client(), Period(), 1).IsPopulated());

    bustax::WithdrawWriteAccess(true);
    r = Open("set 39901 = 13,000\ntick 39904\nset 39905 = 2,000\nok\n");
    // The overview still opens without write access. The refusal comes at OK, and the entry then
    // answers as not accepted.
    EXPECT_TRUE(r.usesOverview);
    EXPECT_FALSE(r.accepted);
    bool reported = false;
    for (const kq::ErrorReport& e : kq::Errors())
        reported = reported || e.message == "No write access: the research and development figures not stored.";
    EXPECT_TRUE(reported);
    // Only EXPECTs stand between the withdrawal and this line, so access is given back even if one
    // of them fails. An ASSERT there would return early and leave it withdrawn.
    bustax::WithdrawWriteAccess(false);
    EXPECT_FALSE(CCapitalAllowances(Client(), Period(), 1).IsPopulated());
    EXPECT_FALSE(CAboveTheLine(Client(), Period(), 1).EnsurePopulated(false));
    EXPECT_DOUBLE_EQ(Return(6).reconciliation.AboveTheLineTaxCredit, 5);
    EXPECT_DOUBLE_EQ(Return(6).enhanced_expenditure.RAndDEnhancedExpenditureAdjDI, 0);
}

// Checks the byte layout as well as the round trip. Packing and unpacking that were wrong in the
// same way would still agree with each other, so fixed offsets are read directly from the image.
TEST(ResearchAndDevelopmentWrapperRecords, PackedImagesKeepTheirOffsets) {
    W::RAndDValues v;
    v.RAndDEnhancedExpenditureAdjDI = 13000;
    v.ATLTaxCreditOverrideFlag = true;
    v.AboveTheLineTaxCredit = 1234.56;
    v.NotionalTaxBfwd = 7;
    const W::RAndDValuesRecord packed = W::PackRAndDValues(v);
    EXPECT_EQ(packed.bytes[40], 1);
    double unaligned = 0;
    // The flag takes one byte at offset 40, so the amount starts at 41, where a double is not
    // aligned. Copying the bytes avoids reading it through a misaligned pointer.
    std::memcpy(&unaligned, packed.bytes + 41, sizeof unaligned);
    EXPECT_DOUBLE_EQ(unaligned, 1234.56);
    const W::RAndDValues back = W::UnpackRAndDValues(packed);
    EXPECT_TRUE(back.ATLTaxCreditOverrideFlag);
    EXPECT_DOUBLE_EQ(back.AboveTheLineTaxCredit, 1234.56);
    EXPECT_DOUBLE_EQ(back.NotionalTaxBfwd, 7);
    EXPECT_DOUBLE_EQ(back.RAndDEnhancedExpenditureAdjDI, 13000);

    W::RAndDWrapperParameters p;
    p.ClientNumber = 42;
    p.Version2Chart = 1;
    p.PeriodStart = 45000;
    p.ResearchAndDevelopmentStructData.RAndDEnhancedExpenditureAdjDI = 9;
    p.PrevNotionalTaxCfwd = 3.5;
    const W::RAndDWrapperParametersRecord image = W::PackRAndDWrapperParameters(p);
    // The chart flag is again a single byte, at 12, and the four-byte period start follows at once
    // at 13 with no padding.
    EXPECT_EQ(image.bytes[12], 1);
    std::int32_t start = 0;
    std::memcpy(&start, image.bytes + 13, sizeof start);
    EXPECT_EQ(start, 45000);
    const W::RAndDWrapperParameters q = W::UnpackRAndDWrapperParameters(image);
    EXPECT_EQ(q.ClientNumber, 42u);
    EXPECT_DOUBLE_EQ(q.ResearchAndDevelopmentStructData.RAndDEnhancedExpenditureAdjDI, 9);
    EXPECT_DOUBLE_EQ(q.PrevNotionalTaxCfwd, 3.5);
}

}  // namespace
