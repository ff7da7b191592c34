// The reconciliation boxes of the older layouts (callback 31): all fifteen boxes fetched whatever the layout, the
// figures worked out afresh from the computation, and the five short-return or ten detailed-return boxes written.
#include "issue_pages_fixture.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "outputs/ct600/CT600BoxWriters.h"
#include "records/pages/return/OlderLayoutBoxes.h"
#include "reportwriter/taxi.h"
#include "useragent/agents.h"

namespace {

constexpr long kShortBoxes[] = {573, 574, 575, 576, 577};
constexpr long kDetailedBoxes[] = {882, 873, 883, 874, 875, 876, 877, 878, 885, 886};

class ReconciliationBoxesTest : public ReliefPagesFixture {
protected:
    void SetUp() override {
        ReliefPagesFixture::SetUp();
        LoadCTAPs(Day(2021, 1, 1), Day(2021, 12, 31), {1.0});
        path_ = std::filesystem::temp_directory_path() /
                ("reconciliation_boxes_" + std::to_string(::getpid()) + ".layout");
        g_ComputeCTAPCode = 6;
    }
    void TearDown() override {
        if (layout_ > 0) taxi_freelayout(layout_);
        taxi_setcurrentlayout(0);
        SetFullReturnRequested(false);
        std::filesystem::remove(path_);
        ReliefPagesFixture::TearDown();
    }
    void OpenLayout(bool withBox155) {
        std::ofstream out(path_);
        out << "layout reconciliation-boxes-test\n";
        int y = 1;
        for (long id : kShortBoxes) out << "box " << id << " 1 10 " << y++ << " 14\n";
        for (long id : kDetailedBoxes)
            if (withBox155 || id != 886) out << "box " << id << " 1 10 " << y++ << " 14\n";
        out.close();
        layout_ = taxi_loadlayout(path_.c_str(), 0);
        ASSERT_GT(layout_, 0);
        taxi_setcurrentlayout(layout_);
    }
    // Runs callback 31; the texts of the message boxes it showed.
    std::vector<std::string> Fetch() {
        agent_ = ua::ScriptAgent{};
        ua::ScopedAgent scoped(agent_);
        EXPECT_EQ(FindCT600Callback(31)(), 0);
        return agent_.transcript().Of(ua::EntryKind::Box);
    }
    int WrittenOf(const long* ids, std::size_t n) const {
        int count = 0;
        for (std::size_t i = 0; i < n; ++i) count += taxi_boxwritten(layout_, ids[i]) ? 1 : 0;
        return count;
    }
    std::filesystem::path path_;
    int layout_ = 0;
    ua::ScriptAgent agent_;
};

// Tax already paid of 1,000 against no tax payable: 1,000 overpaid, worked out when the boxes are filled.
TEST_F(ReconciliationBoxesTest, TheShortReturnWritesItsFiveBoxesFromFiguresWorkedOutAfresh) {
    OpenLayout(true);
    Result(1)->reconciliation_figure = 1000;
    Return(6).reconciliation.TaxOverpaid = 0;  // stale until the filler works it out
    EXPECT_TRUE(Fetch().empty());
    EXPECT_EQ(WrittenOf(kShortBoxes, std::size(kShortBoxes)), 5);
    EXPECT_EQ(WrittenOf(kDetailedBoxes, std::size(kDetailedBoxes)), 0);
    EXPECT_EQ(taxi_boxtext(layout_, 575), "1000.00");  // tax already paid
    EXPECT_EQ(taxi_boxtext(layout_, 577), "1000.00");  // tax overpaid
}

TEST_F(ReconciliationBoxesTest, TheDetailedReturnWritesItsTenBoxesAndAMissingBoxIsNamed) {
    OpenLayout(false);
    SetFullReturnRequested(true);
    Result(1)->reconciliation_figure = 250;
    const std::vector<std::string> shown = Fetch();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].find("Box 155 could not be retrieved"), std::string::npos) << shown[0];
    EXPECT_EQ(WrittenOf(kShortBoxes, std::size(kShortBoxes)), 0);
    EXPECT_EQ(WrittenOf(kDetailedBoxes, std::size(kDetailedBoxes)), 9);
    EXPECT_EQ(taxi_boxtext(layout_, 875), "250.00");
    EXPECT_EQ(taxi_boxtext(layout_, 877), "250.00");
}

}  // namespace
