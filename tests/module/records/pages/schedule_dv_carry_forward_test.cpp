// Losses of overseas trades carried by description into the later CTAPs of a period.
#include "pages_fixture.h"

#include <cstdio>
#include <string>
#include <vector>

#include "bustax/paths.h"
#include "records/pages/schedules/ScheduleDV.h"
#include "records/schedules/bring_forward/ScheduleDVCarryForward.h"
#include "recordstore/btrieve.h"

namespace {

class ScheduleDVCarry : public PagesFixture {
protected:
    void SetUp() override {
        PagesFixture::SetUp();
        ASSERT_EQ(recordstore::CreateKnownFile(GetDBPath(), "dvar1000.kql", owner, false), kBsOk);
        LoadComputationClient(Day(2021, 1, 1), Day(2023, 6, 30), {0.4, 0.4, 0.2});
        WithoutPostings();
        OpenModuleFiles();
    }
    void TearDown() override {
        FreeScheduleDVTradeWorkList();
        FreeScheduleDVOverseasWorkList();
        PagesFixture::TearDown();
    }
    static CT600ScheduleDV& Block(std::int32_t code) { return GetCT600StructForCTAP(code)->schedule_d_case_5; }

    // Stores one trade row into the CTAP's list.
    static void StoreTrade(std::int32_t code, const char* description, double amount, double bf) {
        static_cast<void>(ReadScheduleDVTrade(code, 0));
        auto* row = new ScheduleDVTradeRow{};
        std::snprintf(row->description, sizeof row->description, "%s", description);
        row->profit_or_loss = amount;
        row->loss_brought_forward = bf;
        ScheduleDVTradeRow** link = &Block(code).trade;
        while (*link != nullptr) link = &(*link)->next;
        *link = row;
        ASSERT_TRUE(WriteScheduleDVTrade(code, 0));
    }
    struct Row {
        std::string description;
        double profit;
        double bf;
        bool operator==(const Row&) const = default;
    };
    // The CTAP's rows as stored.
    static std::vector<Row> Stored(std::int32_t code) {
        ScheduleDVTradeRow* rows = ReadScheduleDVTrade(code, g_CTaxCurrency.period_id);
        std::vector<Row> out;
        for (const ScheduleDVTradeRow* r = rows; r != nullptr; r = r->next)
            out.push_back({r->description, r->profit_or_loss, r->loss_brought_forward});
        FreeScheduleDVTradeRows(rows);
        return out;
    }
};

TEST_F(ScheduleDVCarry, LossTravelsThroughEveryLaterCTAPOnce) {
    StoreTrade(6, "Mine", -100, 0);
    StoreTrade(6, "Spent", 50, 0);  // carries nothing forward
    ASSERT_TRUE(CarryScheduleDVTradeForward());
    const std::vector<Row> expected{{"Mine", 0, 100}};
    EXPECT_EQ(Stored(7), expected);
    EXPECT_EQ(Stored(13), expected);
    // Running again adds nothing.
    ASSERT_TRUE(CarryScheduleDVTradeForward());
    EXPECT_EQ(Stored(7), expected);
    EXPECT_EQ(Stored(13), expected);
    EXPECT_EQ(g_ScheduleDVTradeWorkList, nullptr);
}

TEST_F(ScheduleDVCarry, ALaterRowOfTheSameDescriptionIsLeftAlone) {
    StoreTrade(6, "Mine", -100, 0);
    StoreTrade(7, "MINE", 30, 0);
    ASSERT_TRUE(CarryScheduleDVTradeForward());
    // One row, its own profit kept; its loss brought forward is looked up in the first CTAP when it is read.
    EXPECT_EQ(Stored(7), (std::vector<Row>{{"MINE", 30, 100}}));
    // The loss left after the second CTAP's profit goes on into the third.
    EXPECT_EQ(Stored(13), (std::vector<Row>{{"MINE", 0, 70}}));
}

}  // namespace
