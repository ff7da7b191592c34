// The opener of the structures and buildings allowance screen: the drill-down position reaches the screen, and a
// failing screen is reported to the user and answers "not completed".

#include <gtest/gtest.h>

#include <string>

#include "btba/btba010.h"
#include "helpers/kqerror.h"
#include "records/client/ClientRecord.h"
#include "screens/navigation/PageLaunchers.h"
#include "shell/StructuresAndBuildingsScreen.h"

namespace {

// The launcher takes no client or period, so the tests put both in the global g_CTaxCurrency and
// expect them back in the record of the shown screen. That global, the wrapper's list of shown
// screens, its failure text and the error list outlive a test, so they are reset on both sides of
// it.
class StructuresBuildingsScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = g_CTaxCurrency;
        g_CTaxCurrency.client_no = 41;
        g_CTaxCurrency.period_id = 3;
        g_CTaxCurrency.version2 = 1;
        StructuresAndBuildingsAllowanceWrapper::ShownScreens().clear();
        StructuresAndBuildingsAllowanceWrapper::SetFailure("");
        kq::ClearErrors();
    }
    void TearDown() override {
        StructuresAndBuildingsAllowanceWrapper::SetFailure("");
        StructuresAndBuildingsAllowanceWrapper::ShownScreens().clear();
        kq::ClearErrors();
        g_CTaxCurrency = saved_;
    }
    G_CURRENCY saved_{};
};

TEST_F(StructuresBuildingsScreenTest, TheLauncherHandsTheCTAPAndPositionToTheScreen) {
    EXPECT_TRUE(IsPageLauncherBuilt("ShowStructuresAndBuildingsAllowance"));
    // The four numbers arrive as ctapNo, page, field and extra, in that order. 2, 7, 12 and 1 all
    // differ, so two swapped positions would show.
    EXPECT_EQ(RunPageLauncher(PageLaunch{"ShowStructuresAndBuildingsAllowance", {2, 7, 12, 1}, nullptr}), 1);
    // The zero position shows that page 7 of the first launch does not linger into the second.
    EXPECT_EQ(RunPageLauncher(PageLaunch{"ShowStructuresAndBuildingsAllowance", {1, 0, 0, 0}, nullptr}), 1);
    const auto& shown = StructuresAndBuildingsAllowanceWrapper::ShownScreens();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].clientNo, 41u);
    EXPECT_EQ(shown[0].periodId, 3u);
    EXPECT_EQ(shown[0].ctapNo, 2);
    EXPECT_EQ(shown[0].page, 7);
    EXPECT_EQ(shown[0].field, 12);
    EXPECT_EQ(shown[0].extra, 1);
    EXPECT_EQ(shown[1].ctapNo, 1);
    EXPECT_EQ(shown[1].page, 0);
    EXPECT_TRUE(kq::Errors().empty());
}

TEST_F(StructuresBuildingsScreenTest, AFailingScreenIsReportedAndAnswersFalse) {
    const struct {
        const char* what;
        const char* failure;
        CTAPNo ctap;
    } cases[] = {
        {"the screen fails", "the allowance data are locked", CTAPNo_1},
        {"no CTAP of the period", "", static_cast<CTAPNo>(0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Errors pile up across the loop, so without this the second case would count two instead
        // of one.
        kq::ClearErrors();
        StructuresAndBuildingsAllowanceWrapper::SetFailure(c.failure);
        EXPECT_FALSE(ShowStructuresAndBuildingsAllowance(c.ctap, 0, 0, 0));
        ASSERT_EQ(kq::Errors().size(), 1u);
        EXPECT_EQ(kq::Errors()[0].source_file, "StructuresAndBuildingsScreen");
        EXPECT_NE(kq::Errors()[0].message.find("could not be shown"), std::string::npos);
        // Every string contains the empty one, so looking for an empty reason would prove nothing.
        // The second case sets no failure text and fails through CTAP 0 alone.
        if (*c.failure != '\0') {
            EXPECT_NE(kq::Errors()[0].message.find(c.failure), std::string::npos);
        }
        EXPECT_TRUE(StructuresAndBuildingsAllowanceWrapper::ShownScreens().empty());
    }
}

}  // namespace
