// The franked investment income adjustment form: what it stores, an adjustment of 0 deleting the record, Cancel
// storing nothing, a record kept under the earlier field read and rewritten, and the computation's franked
// investment income taking the adjustment.
#include "issue_pages_fixture.h"

#include <string>

#include "computation/FrankedInvestmentIncomeStep.h"
#include "records/pages/return/FIIAdjustmentRecord.h"
#include "screens/pages/return/FIIAdjustmentUI.h"
#include "useragent/agents.h"
#include "winctl/window.h"

namespace {

// Run keeps its script agent in agent_, so Failure can still read what went wrong after the form
// has closed.
class FIIAdjustmentForm : public ReliefPagesFixture {
protected:
    void SetUp() override {
        ReliefPagesFixture::SetUp();
        // One share gives the period a single CTAP, whose code is 6; code 7 stands for a CTAP
        // without a record.
        LoadCTAPs(Day(2021, 4, 1), Day(2022, 3, 31), {1.0});
    }
    void TearDown() override {
        ua::SetAgent(nullptr);
        // Windows left by a script that stopped early are destroyed before the base fixture takes
        // down what they were opened on.
        wp_destroyall();
        ReliefPagesFixture::TearDown();
    }
    // After OK the result is 4 if the CTAP had no record when the form opened and 0 if it had one;
    // Cancel gives 0 in both cases.
    int Run(const std::string& script, std::int32_t code = 6) {
        agent_ = ua::ScriptAgent::FromText(script, "fii.key");
        ua::ScopedAgent scoped(agent_);
        return EditFIIAdjustment(code);
    }
    // The stored adjustment; -1 when the CTAP has no record.
    static double Stored(std::int32_t code = 6) {
        double amount = 0;
        // The amounts stored in these tests are positive, so -1 can only mean that the read did
        // not return 0.
        return ReadFIIAdjustment(code, &amount, "test") == 0 ? amount : -1;
    }
    std::string Failure() const { return agent_.Failure() ? agent_.Failure()->Message() : ""; }
    ua::ScriptAgent agent_;
};

TEST_F(FIIAdjustmentForm, KeyedAmountIsStoredAndReachesTheFrankedInvestmentIncome) {
    EXPECT_EQ(Run("expect form FII and Exempt ABGH distribution adjustment\nexpect field 7952 = 0.00\n"
                  "set 7952 = 2,500.50\nok\n"),
              4)  // no record when the form opened
        << Failure();
    EXPECT_DOUBLE_EQ(Stored(), 2500.50);
    EXPECT_DOUBLE_EQ(Stored(7), -1);  // the other CTAPs keep none
    // GetFrankedInvestmentIncome is handed the CTAP's data but no code, so the global compute code
    // is set to the same CTAP first.
    g_ComputeCTAPCode = 6;
    EXPECT_DOUBLE_EQ(GetFrankedInvestmentIncome(&g_CTaxCurrency, GetCTAPDataForCTAP(6)), 2500.50);

    // The second amount replaces the first: 100 is stored, not 2,600.50.
    EXPECT_EQ(Run("expect field 7952 = 2,500.50\nset 7952 = 100\nok\n"), 0) << Failure();
    EXPECT_DOUBLE_EQ(Stored(), 100);
}

TEST_F(FIIAdjustmentForm, AnAdjustmentOf0DeletesTheRecordAndCreatesNone) {
    // The result describes the state at opening, so it is 4 although OK creates nothing here.
    EXPECT_EQ(Run("set 7952 = 0\nok\n"), 4) << Failure();
    EXPECT_DOUBLE_EQ(Stored(), -1);
    ASSERT_EQ(Run("set 7952 = 75\nok\n"), 4) << Failure();
    // The 75 just stored makes this run open on a record, hence 0, and OK then removes it.
    EXPECT_EQ(Run("set 7952 = 0\nok\n"), 0) << Failure();
    EXPECT_DOUBLE_EQ(Stored(), -1);
    EXPECT_DOUBLE_EQ(GetFrankedInvestmentIncome(&g_CTaxCurrency, GetCTAPDataForCTAP(6)), 0);
}

TEST_F(FIIAdjustmentForm, CancelStoresNothing) {
    ASSERT_EQ(Run("set 7952 = 75\nok\n"), 4) << Failure();
    EXPECT_EQ(Run("set 7952 = 900\ncancel\n"), 0) << Failure();
    EXPECT_DOUBLE_EQ(Stored(), 75);
    EXPECT_EQ(Run("set 7952 = 900\ncancel\n", 7), 0) << Failure();
    EXPECT_DOUBLE_EQ(Stored(7), -1);
}

TEST_F(FIIAdjustmentForm, ARecordOfTheEarlierFieldIsReadAndRewrittenUnderTheAdjustmentsField) {
    double earlier = 640;
    // The row gives the field, its size in bytes, its kind and the variable's address; the empty
    // row ends the list.
    const FAC_ROW old[] = {{kFIIAdjustmentEarlierField, 8, kFacNumber, &earlier}, {}};
    Put(kFIIAdjustmentRecordType, 6, old);
    EXPECT_DOUBLE_EQ(Stored(), 640);
    EXPECT_DOUBLE_EQ(GetFrankedInvestmentIncome(&g_CTaxCurrency, GetCTAPDataForCTAP(6)), 640);

    EXPECT_EQ(Run("expect field 7952 = 640.00\nset 7952 = 650\nok\n"), 0) << Failure();
    double current = -1;
    // Both variables start at -1, so the 0 expected for the earlier field must have come from Get
    // and not from an untouched variable.
    earlier = -1;
    const FAC_ROW both[] = {{kFIIAdjustmentField, 8, kFacNumber, &current},
                            {kFIIAdjustmentEarlierField, 8, kFacNumber, &earlier},
                            {}};
    ASSERT_TRUE(Get(kFIIAdjustmentRecordType, 6, both));
    EXPECT_DOUBLE_EQ(current, 650);
    EXPECT_DOUBLE_EQ(earlier, 0);
}

}  // namespace
