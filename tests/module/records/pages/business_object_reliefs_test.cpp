// Figures the return pages take from the business objects: the capital allowances of the reliefs cascade, the
// loans to participators' tick, the coronavirus overpayments now due, and the Schedule D case III deficits handed to
// and worked out by the losses model.
#include "issue_pages_fixture.h"

#include "records/client/PostingMasterCTAX.h"
#include "busobjects/AboveTheLine.h"
#include "busobjects/ClaimsForCapitalAllowances.h"
#include "busobjects/CoronavirusSupportSchemes.h"
#include "busobjects/GroupReliefValues.h"
#include "records/pages/losses/ScheduleDIII.h"
#include "records/pages/return/DeductionsAndReliefs.h"
#include "records/pages/return/TaxPayable.h"

namespace {

// Each test loads its CTAPs, stores figures through a business object or as record rows, reads the
// page and checks what arrived in Return(6). The first CTAP goes by two numbers here: code 6 for
// the return and the record rows, number 1 for the business objects' Store. The client and the
// period come from g_CTaxCurrency, so Client() and PeriodId() have a meaning once a test has
// loaded its period.
class BusinessObjectReliefs : public ReliefPagesFixture {
protected:
    static const PMCO_INT_REF& Client() { return g_CTaxCurrency.client_ref; }
    static std::uint32_t PeriodId() { return g_CTaxCurrency.period_id; }

    // An ASSERT in a void helper returns from the helper alone. A store that fails marks the test
    // as failed, but the calling test still runs on to its own checks.
    static void Claim(double management, double other) {
        CapitalAllowanceClaimFigures f;
        f.BusinessManagementCapitalAllowances = management;
        f.OtherNonTradingCapitalAllowances = other;
        ASSERT_TRUE(CClaimsForCapitalAllowances::Store(Client(), PeriodId(), 1, f));
    }
    // Record type 86's brought-forward figures of the first CTAP.
    static void PutBroughtForward(double total, double pre, double post) {
        // The rows hold the addresses of this function's parameters, so the array must not be kept
        // after the function returns.
        const FAC_ROW rows[] = {
            {3200, 8, kFacNumber, &total}, {3209, 8, kFacNumber, &pre}, {3210, 8, kFacNumber, &post}, {}};
        Put(86, 6, rows);
    }
    // A period of the year with business-tax postings: 1,000 brought forward before the reform and a loan
    // relationship deficit of 3,650 posted in the period, so 4,650 is carried forward.
    void DeficitOfTheYear(int year) {
        LoadComputationClient(Day(year, 1, 1), Day(year, 12, 31), {1.0});
        // The deficit is posted as a negative amount: 1,000 brought forward plus 3,650 makes the
        // 4,650 checked below.
        AddPosting(kPostingKindSpecific, 8, -3650.0, Day(year, 6, 1));
        delete g_CTaxCurrency.posting_master;
        // The posting master is replaced after AddPosting, so that it is built with the new
        // posting already in place, and before the read that needs it. The global holds an owning
        // pointer, which is why the old object is deleted first; deleting a null pointer does
        // nothing.
        g_CTaxCurrency.posting_master = new CPostingMasterCTAX(8002, g_CTaxCurrency.ctap_data);
        PutBroughtForward(1000, 1000, 0);
        ReadScheduleDIII(6);
        EXPECT_DOUBLE_EQ(Return(6).schedule_d_case_3.record.cf_total, 4650);
    }
    // The posting master made by DeficitOfTheYear goes before the base fixture takes down the
    // rest. The pointer is set to null so that nothing later deletes or follows the old address.
    // In tests that never made one, the delete may simply meet a null pointer.
    void TearDown() override {
        delete g_CTaxCurrency.posting_master;
        g_CTaxCurrency.posting_master = nullptr;
        ReliefPagesFixture::TearDown();
    }
};

// The first three amounts are put in. The last three are expected back: what boxes 255 and 290
// take and the profits left after both.
struct AllowanceCase {
    const char* name;
    double profits, management, other;
    double managementTaken, otherTaken, chargeable;
};

TEST_F(BusinessObjectReliefs, TheCascadeSetsTheClaimedCapitalAllowancesAgainstWhatIsLeft) {
    LoadCTAPs(Day(2021, 1, 1), Day(2021, 12, 31), {1.0});
    // In the third case the management claim of 600 fits within 1,000 and leaves 400. The other
    // claim of 700 is therefore cut to 400, and nothing is left to charge.
    const AllowanceCase cases[] = {
        {"both within the profits", 1000, 300, 200, 300, 200, 500},
        {"management allowances take all there is and leave nothing for the others", 1000, 1500, 200, 1000, 0, 0},
        {"the others are capped by what the management allowances leave", 1000, 600, 700, 600, 400, 0},
        {"no claims", 1000, 0, 0, 0, 0, 1000},
    };
    for (const AllowanceCase& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases run on the same CTAP, so both the claim and the profits are set again on each
        // pass. The last case has to store its zeros, or the 600 and 700 of the case before it
        // would still stand.
        Claim(c.management, c.other);
        SetIncomeProfits(6, c.profits);
        ReadDeductionsAndReliefs(6);
        const CT600DeductionsAndReliefs& d = Return(6).deductions_and_reliefs;
        EXPECT_DOUBLE_EQ(d.CapitalAllowances, c.managementTaken);         // box 255
        EXPECT_DOUBLE_EQ(d.NonTradeCapitalAllowances, c.otherTaken);      // box 290
        EXPECT_DOUBLE_EQ(d.TotalDeductionsAndReliefs, c.managementTaken + c.otherTaken);
        EXPECT_DOUBLE_EQ(d.profits, c.chargeable);
    }
}

TEST_F(BusinessObjectReliefs, ManagementAllowancesComeBeforeTheTradingLossesAndTheOthersAfter) {
    LoadCTAPs(Day(2021, 1, 1), Day(2021, 12, 31), {1.0});
    // The amounts are chosen to show the order. If the other allowances came before the loss, they
    // would take their full 500 out of the 600 left by the management allowances, not the 300
    // expected below.
    Claim(400, 500);
    SetIncomeProfits(6, 1000);
    Result(1)->sch_d_case1 = -300;  // a single trade's loss (the losses page's 780) is not capped by what is left
    ReadDeductionsAndReliefs(6);
    const CT600DeductionsAndReliefs& d = Return(6).deductions_and_reliefs;
    EXPECT_DOUBLE_EQ(d.CapitalAllowances, 400);
    EXPECT_DOUBLE_EQ(d.TradingLosses, 300);
    EXPECT_DOUBLE_EQ(d.NonTradeCapitalAllowances, 300);  // 1,000 less 400 less 300
    EXPECT_DOUBLE_EQ(d.profits, 0);
}

TEST_F(BusinessObjectReliefs, TheLoansTickOfBoxA70FollowsTheLoansAndAStoredTickStandsWithoutThem) {
    LoadCTAPs(Day(2021, 1, 1), Day(2021, 12, 31), {1.0});
    ReadDeductions(6);
    // The tick is written while no loans are held, then read back, so the value checked next comes
    // from the record and not from this assignment.
    Return(6).deductions.CT600ABoxCompleted = 1;
    ASSERT_EQ(WriteDeductions(6, false), 1);
    ReadDeductions(6);
    EXPECT_EQ(Return(6).deductions.CT600ABoxCompleted, 1) << "no loans: the stored tick stands";

    ASSERT_TRUE(CCorpLoan::Store(Client(), PeriodId(), 1, 800, false, true));
    ReadDeductions(6);
    EXPECT_EQ(Return(6).deductions.CT600ABoxCompleted, 0) << "the loans say no relief is due after nine months";
    EXPECT_DOUBLE_EQ(Return(6).deductions.TaxPayableOnLoansToParticipators, 800);

    // This differs from the store above in the first flag alone, so that flag is what turns the
    // tick from 0 to 1. The earlier store also shows that the loans outrank a stored tick, since
    // it brought the stored 1 down to 0.
    ASSERT_TRUE(CCorpLoan::Store(Client(), PeriodId(), 1, 800, true, true));
    ReadDeductions(6);
    EXPECT_EQ(Return(6).deductions.CT600ABoxCompleted, 1);
}

TEST_F(BusinessObjectReliefs, CoronavirusOverpaymentsAreWorkedOutFromBoxes471To474AndCountAtOnce) {
    LoadCTAPs(Day(2021, 1, 1), Day(2021, 12, 31), {1.0});
    ReadDeductions(6);
    Return(6).deductions.CoronavirusOverpaymentsDue = 75;
    ASSERT_EQ(WriteDeductions(6, false), 1);
    ReadDeductions(6);
    EXPECT_DOUBLE_EQ(Return(6).deductions.CoronavirusOverpaymentsDue, 75) << "nothing held: the stored figure";
    const double withStored = Return(6).reconciliation.TaxPayableIncludingRestitutionTax;
    // This is the base for all the later sums. The coronavirus figure is the one input changed
    // from here on, so the tax payable before it should stay the same.
    const double payable = Return(6).reconciliation.TaxPayable;
    EXPECT_DOUBLE_EQ(withStored, payable + 75);

    // Box 526 is boxes 471 and 474 less boxes 472 and 473, whatever figure the object holds beside them:
    // 10,000 + 250 - (6,000 + 1,500) = 2,750; box 528 adds it at the first read.
    CoronavirusSupportFigures f;
    f.overpayments_now_due = 2500;
    f.cjrs_received = 10000;
    f.cjrs_entitlement = 6000;
    f.cjrs_overpayment = 1500;
    f.jrb_overpayments = 250;
    ASSERT_TRUE(CCoronavirusSupportSchemesAndOverpayments::Store(Client(), PeriodId(), 1, f));
    ReadDeductions(6);
    EXPECT_DOUBLE_EQ(Return(6).deductions.CoronavirusOverpaymentsDue, 2750);
    EXPECT_DOUBLE_EQ(Return(6).reconciliation.TaxPayableIncludingRestitutionTax, payable + 2750);
    // Writing and reading again shows that the 2,750 is not added a second time once it is also in
    // the stored record.
    ASSERT_EQ(WriteDeductions(6, false), 1);
    ReadDeductions(6);
    EXPECT_DOUBLE_EQ(Return(6).reconciliation.TaxPayableIncludingRestitutionTax, payable + 2750);

    // Everything received was due: nothing is now due.
    f.cjrs_entitlement = 10000;
    f.cjrs_overpayment = 0;
    f.jrb_overpayments = 0;
    // The object still holds 2,500 as its own overpayment due, and 2,750 was written to the record
    // just before. The 0 expected below therefore shows that a worked-out zero replaces both:
    // 10,000 + 0 - (10,000 + 0) = 0.
    ASSERT_TRUE(CCoronavirusSupportSchemesAndOverpayments::Store(Client(), PeriodId(), 1, f));
    ReadDeductions(6);
    EXPECT_DOUBLE_EQ(Return(6).deductions.CoronavirusOverpaymentsDue, 0);
    EXPECT_DOUBLE_EQ(Return(6).reconciliation.TaxPayableIncludingRestitutionTax, payable);
}

TEST_F(BusinessObjectReliefs, ABroughtForwardDeficitWhoseSplitIsRedoneIsOfferedForSurrender) {
    LoadCTAPs(Day(2018, 1, 1), Day(2018, 12, 31), {1.0});  // after the reform, as is the period before it
    // The total of 5,000 does not equal its parts of 0 and 0, which is what makes the read redo
    // the split. All of it then falls after the reform.
    PutBroughtForward(5000, 0, 0);
    ReadScheduleDIII(6);
    EXPECT_DOUBLE_EQ(Return(6).schedule_d_case_3.record.bf_post, 5000);
    EXPECT_DOUBLE_EQ(GetGroupReliefValues(Client(), PeriodId(), 1).GetBroughtForwardLoanRelationshipDeficitLossSurrenderable(),
                     5000);
}

// The counterpart of the test above: 1,000 and 4,000 add up to 5,000, so the split is kept as
// stored and the surrenderable figure stays at 0.
TEST_F(BusinessObjectReliefs, ABroughtForwardDeficitWhosePartsAddUpLeavesTheGroupReliefModelAlone) {
    LoadCTAPs(Day(2018, 1, 1), Day(2018, 12, 31), {1.0});
    PutBroughtForward(5000, 1000, 4000);
    ReadScheduleDIII(6);
    EXPECT_DOUBLE_EQ(Return(6).schedule_d_case_3.record.bf_post, 4000);
    EXPECT_DOUBLE_EQ(GetGroupReliefValues(Client(), PeriodId(), 1).GetBroughtForwardLoanRelationshipDeficitLossSurrenderable(),
                     0);
}

TEST_F(BusinessObjectReliefs, ACTAPStraddlingTheReformCarriesForwardItsDaysShareOfTheDeficit) {
    DeficitOfTheYear(2017);
    // 90 of the 365 days of 2017 fall before 1 April 2017: 900 of the deficit arose before the reform.
    const CT600ScheduleDIIIRecord& d = Return(6).schedule_d_case_3.record;
    // January to March gives 31 + 28 + 31 = 90 days, and 3,650 x 90 / 365 = 900. The earlier part
    // is then 1,000 + 900 = 1,900 and the later one 3,650 - 900 = 2,750. A tolerance is allowed
    // because the share by days is worked out in floating point.
    EXPECT_NEAR(d.cf_pre, 1900, 1e-9);
    EXPECT_NEAR(d.cf_post, 2750, 1e-9);
}

TEST_F(BusinessObjectReliefs, ACTAPAfterTheReformCarriesForwardOnlyWhatIsLeftOfTheEarlierPart) {
    DeficitOfTheYear(2018);
    const CT600ScheduleDIIIRecord& d = Return(6).schedule_d_case_3.record;
    // No day of 2018 falls before the reform, so the whole 3,650 of the period goes to the later
    // part and the earlier part keeps just its 1,000.
    EXPECT_DOUBLE_EQ(d.cf_pre, 1000);
    EXPECT_DOUBLE_EQ(d.cf_post, 3650);
}

}  // namespace
