#include "steps_fixture.h"

#include "computation/LoanRelationshipDeficitsModel.h"
#include <cstring>

#include "records/client/ModuleFiles.h"
#include "recordstore/changes.h"
#include "records/pages/framework/PageRecords.h"

namespace {

class LoanRelationshipDeficitsModelTest : public StepsFixture {
protected:
    void SetUp() override {
        StepsFixture::SetUp();
        OpenModuleFiles();  // as while the module runs: the write-back stores through them
    }
    // A loan relationship posting of the CTAP number.
    static void Deficit(int ctapNo, double amount) {
        CPostingMasterCTAX& m = *g_CTaxCurrency.posting_master;
        m.GetType8PostingsForCTAP(ctapNo).push_back(MakePosting(kPostingKindSpecific, amount, "Loan interest"));
        m.GetPostingsForType(8).push_back(m.GetType8PostingsForCTAP(ctapNo).back());
    }
    static CT600Struct& Return(std::int32_t code) { return *GetCT600StructForCTAP(code); }
};

// Each CTAP's deficit comes from its own loan relationship postings, whatever CTAP the pages show.
TEST_F(LoanRelationshipDeficitsModelTest, TheDeficitsAreThoseOfTheCTAPNamed) {
    LoadComputationClient(Day(2021, 1, 1), Day(2022, 6, 30), {0.67, 0.33});
    BuildPostingMaster();
    Deficit(1, -300.4);  // a deficit of the period, each posting rounded
    Deficit(2, 100);     // a profit: no deficit of the period
    struct Case {
        std::int32_t code, pages;
        double total;
    };
    const Case cases[] = {
        {6, 7, 300},
        {7, 6, 0},
        {0, 7, 300},  // a code of no CTAP is the first CTAP's
        {13, 6, 0},   // a CTAP the period does not have
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "CTAP code " << c.code << ", pages on " << c.pages);
        g_ComputeCTAPCode = c.pages;
        EXPECT_DOUBLE_EQ(CLoanRelationshipDeficitsModel(c.code).GetTotalDeficits(), c.total);
        EXPECT_EQ(g_ComputeCTAPCode, c.pages);
    }
}

TEST_F(LoanRelationshipDeficitsModelTest, GroupReliefBeyondTheDeficitsIsRefusedAndTheOldValueKept) {
    LoadComputationClient(Day(2021, 1, 1), Day(2021, 12, 31), {1.0});
    BuildPostingMaster();
    Deficit(1, -1000);
    Return(6).schedule_d_case_3.record.carried_back = 300;
    CLoanRelationshipDeficitsModel model(6);
    ASSERT_DOUBLE_EQ(model.GetTotalDeficits(), 1000);
    EXPECT_TRUE(model.SetGroupRelief(600, false));
    EXPECT_DOUBLE_EQ(model.GetGroupRelief(), 600);
    EXPECT_FALSE(model.SetGroupRelief(800, true)) << "800 + 300 carried back exceed 1,000";
    EXPECT_DOUBLE_EQ(model.GetGroupRelief(), 600);
    EXPECT_TRUE(model.IsChanged()) << "the mark applies either way";
    model.RecalculateAll();
    EXPECT_DOUBLE_EQ(model.GetRemaining(), 100);
    EXPECT_DOUBLE_EQ(model.GetCarriedForward(), 100);
}

TEST_F(LoanRelationshipDeficitsModelTest, AgainstTotalProfitsNeverNegativeWhenReliefsAlreadyExceedTheDeficits) {
    LoadComputationClient(Day(2021, 1, 1), Day(2021, 12, 31), {1.0});
    BuildPostingMaster();
    Deficit(1, -100);
    Return(6).deductions_and_reliefs.NonTradeDeficits.SetOriginal(40, false);
    Return(6).schedule_d_case_3.record.carried_back = 150;
    CLoanRelationshipDeficitsModel model(6);
    // Group relief and the amount carried back already exceed the deficit: the amount is the deductions page's own
    // original, never the negative difference.
    const double amount = model.GetAmountSetAgainstTotalProfits();
    EXPECT_GE(amount, 0);
    EXPECT_DOUBLE_EQ(amount, Return(6).deductions_and_reliefs.NonTradeDeficits.GetOriginal());
}

TEST_F(LoanRelationshipDeficitsModelTest, AnUnchangedModelWritesNothingAndAGetterThatWorksOutMarksIt) {
    LoadComputationClient(Day(2021, 1, 1), Day(2021, 12, 31), {1.0});
    BuildPostingMaster();
    Deficit(1, -500);
    {
        CLoanRelationshipDeficitsModel model(6);
        EXPECT_FALSE(model.IsChanged());
        // Save of an unchanged model touches neither the section nor the records.
        const CT600ScheduleDIIIRecord section = Return(6).schedule_d_case_3.record;
        const ORValue againstTotal = Return(6).deductions_and_reliefs.NonTradeDeficits;
        const std::uint64_t writes = recordstore::WriteGeneration();
        EXPECT_EQ(model.Save(), 0);
        EXPECT_EQ(std::memcmp(&section, &Return(6).schedule_d_case_3.record, sizeof section), 0);
        EXPECT_EQ(std::memcmp(&againstTotal, &Return(6).deductions_and_reliefs.NonTradeDeficits, sizeof againstTotal), 0);
        EXPECT_EQ(recordstore::WriteGeneration(), writes) << "nothing written";
    }
    double stored = -1;
    const FAC_ROW rows[] = {{3205, 8, kFacNumber, &stored}, {}};

    CLoanRelationshipDeficitsModel model(6);
    EXPECT_TRUE(model.SetGroupRelief(200, false));
    static_cast<void>(model.GetAmountSetAgainstTotalProfits());  // worked out: now the model's own
    EXPECT_TRUE(model.IsChanged());
    EXPECT_EQ(model.Save(), 1);
    ASSERT_EQ(ReadPageRecord(86, 6, 0, rows, "test"), 0);
    EXPECT_DOUBLE_EQ(stored, 200);
}

TEST_F(LoanRelationshipDeficitsModelTest, WithoutAReturnRecordEveryFigureIsZero) {
    LoadComputationClient(Day(2021, 1, 1), Day(2021, 12, 31), {1.0});
    CLoanRelationshipDeficitsModel model(13);
    EXPECT_DOUBLE_EQ(model.GetTotalDeficits(), 0);
    EXPECT_DOUBLE_EQ(model.GetCarriedForward(), 0);
    EXPECT_FALSE(model.SetGroupRelief(1, true));
    EXPECT_EQ(model.Save(), 0);
}

}  // namespace
