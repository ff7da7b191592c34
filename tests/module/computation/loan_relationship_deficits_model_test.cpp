#include "computation_fixture.h"

#include "computation/LoanRelationshipDeficitsModel.h"

namespace {

class LoanRelationshipDeficitsModelTest : public ComputationFixture {};

// Each CTAP's deficits come from its own result and return records, whatever CTAP the pages show.
TEST_F(LoanRelationshipDeficitsModelTest, TheDeficitsAreThoseOfTheCTAPNamed) {
    LoadComputationClient(Day(2021, 1, 1), Day(2022, 6, 30), {0.67, 0.33});
    Result(1)->loan_relationships = -300;  // a deficit of the period
    GetCT600StructForCTAP(6)->schedule_d_case_3.record.bf_total = 50;
    Result(2)->loan_relationships = 100;  // a profit: no deficit of the period
    GetCT600StructForCTAP(7)->schedule_d_case_3.record.bf_total = 20;
    GetCT600StructForCTAP(7)->schedule_d_case_3.record.brought_back = 5;
    struct Case {
        std::int32_t code, pages;
        double total;
    };
    const Case cases[] = {
        {6, 7, 300 + 50},
        {7, 6, 20 + 5},
        {0, 7, 300 + 50},  // a code of no CTAP is the first CTAP's
        {13, 6, 0},        // a CTAP the period does not have
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "CTAP code " << c.code << ", pages on " << c.pages);
        g_ComputeCTAPCode = c.pages;
        EXPECT_DOUBLE_EQ(CLoanRelationshipDeficitsModel(c.code).GetTotalDeficits(), c.total);
        EXPECT_EQ(g_ComputeCTAPCode, c.pages);
    }
}

}  // namespace
