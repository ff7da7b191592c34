// The "Overseas Income" screen driven by keying scripts: duplicates within a type, the carry forward after OK, and
// Cancel leaving the lists as stored.
#include "pages_fixture.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bustax/paths.h"
#include "forms/oldforms.h"
#include "records/pages/schedules/ScheduleDV.h"
#include "records/pages/schedules/SchedulePageReaders.h"
#include "records/schedules/bring_forward/ScheduleDVCarryForward.h"
#include "recordstore/btrieve.h"
#include "screens/pages/schedules/ScheduleDVUI.h"
#include "useragent/agents.h"
#include "winctl/window.h"

namespace {

// Stores trades and dividends for a client of three CTAPs, plays a keying script against
// EditScheduleDV, and compares the boxes, the list on the screen and the stored rows with what
// should be there. The store helpers add to the list in the CTAP's return block and write that
// list out before the screen opens. Run leaves two things behind for the checks: the agent with
// its transcript, and a copy of the screen's list. StoredTrades reads the rows again, which tells
// what was saved from what was merely keyed.
class ScheduleDVScreen : public PagesFixture {
protected:
    void SetUp() override {
        PagesFixture::SetUp();
        ASSERT_EQ(recordstore::CreateKnownFile(GetDBPath(), "dvar1000.kql", owner, false), kBsOk);
        // January 2021 to June 2023 is 30 months, so the shares make 12, 12 and 6 months; the
        // tests reach them by the codes 6, 7 and 13.
        LoadComputationClient(Day(2021, 1, 1), Day(2023, 6, 30), {0.4, 0.4, 0.2});  // three CTAPs
        WithoutPostings();
        OpenModuleFiles();
    }
    void TearDown() override {
        wp_destroyall();
        PagesFixture::TearDown();
    }
    static CT600ScheduleDV& Block(std::int32_t code) { return GetCT600StructForCTAP(code)->schedule_d_case_5; }

    static void StoreTrade(std::int32_t code, const char* description, double amount, double bf) {
        // The write takes the whole list of the block, so what is stored is read in first and the
        // new row goes after it.
        static_cast<void>(ReadScheduleDVTrade(code, 0));
        auto* row = new ScheduleDVTradeRow{};
        std::snprintf(row->description, sizeof row->description, "%s", description);
        row->profit_or_loss = amount;
        row->loss_brought_forward = bf;
        // Walking by a pointer to the link treats an empty list and a filled one alike, and keeps
        // the rows in the order stored. The row belongs to the block's list from then on.
        ScheduleDVTradeRow** link = &Block(code).trade;
        while (*link != nullptr) link = &(*link)->next;
        *link = row;
        ASSERT_TRUE(WriteScheduleDVTrade(code, 0));
    }
    static void StoreDividend(std::int32_t code, const char* description, double net) {
        ReadScheduleDVDividend(code);
        auto* row = new ScheduleDVDividendRow{};
        std::snprintf(row->description, sizeof row->description, "%s", description);
        row->net_dividend = net;
        ScheduleDVDividendRow** link = &Block(code).dividends;
        while (*link != nullptr) link = &(*link)->next;
        *link = row;
        ASSERT_TRUE(WriteScheduleDVDividend(code));
    }
    // Comparing vectors of Row checks the number and order of the rows too. The amounts must match
    // exactly, which suits the whole pounds used here.
    struct Row {
        std::string description;
        double profit;
        double bf;
        bool operator==(const Row&) const = default;
    };
    static std::vector<Row> StoredTrades(std::int32_t code) {
        // Called with the period id, the read hands over a list that must be freed here; with 0,
        // as in StoreTrade, the block's list is used. The descriptions are copied into strings
        // before the rows go.
        ScheduleDVTradeRow* rows = ReadScheduleDVTrade(code, g_CTaxCurrency.period_id);
        std::vector<Row> out;
        for (const ScheduleDVTradeRow* r = rows; r != nullptr; r = r->next)
            out.push_back({r->description, r->profit_or_loss, r->loss_brought_forward});
        FreeScheduleDVTradeRows(rows);
        return out;
    }

    bool Run(std::int32_t code, const std::string& script) {
        struct Watch : ua::ScriptAgent {
            Watch(ua::ScriptAgent s, ScheduleDVScreen* t) : ua::ScriptAgent(std::move(s)), test(t) {}
            ua::Action NextFormAction(const ua::FormView& form) override {
                // The list has to be copied while its window exists. It is taken before each
                // action on form 22000, so after Run list_ shows the rows as they stood before the
                // last action there.
                if (form.dialog_id == 22000)
                    if (const wp::ListViewModel* l = wp_listview(GetDlgItem(fp_formwpid(fp_currentform()), 22005)))
                        test->list_ = *l;
                return ua::ScriptAgent::NextFormAction(form);
            }
            ScheduleDVScreen* test;
        };
        agent_ = std::make_unique<Watch>(ua::ScriptAgent::FromText(script, "dv.key"), this);
        ua::ScopedAgent scoped(*agent_);
        return EditScheduleDV(code);
    }
    // Needs a Run first, as agent_ is null until then. The transcript is added grouped by kind,
    // not in the order of events.
    std::string Failure() const {
        std::string out = agent_->Failure() ? agent_->Failure()->Message() : "";
        for (auto k : {ua::EntryKind::Action, ua::EntryKind::Note, ua::EntryKind::Error, ua::EntryKind::Box})
            for (const auto& e : agent_->transcript().Of(k)) out += "\n  " + e;
        return out;
    }
    std::vector<std::string> Boxes() const { return agent_->transcript().Of(ua::EntryKind::Box); }

    std::unique_ptr<ua::ScriptAgent> agent_;
    wp::ListViewModel list_;
};

// Acme matches the stored ACME regardless of case, but just among the dividends; the same name
// goes through as a trade.
TEST_F(ScheduleDVScreen, ADuplicateDescriptionIsRefusedWithinItsTypeOnly) {
    StoreDividend(6, "ACME", 100);
    EXPECT_TRUE(Run(6,
                    "expect form Overseas Income\n"
                    "choose 22004 = Dividend\n"
                    "select 22005 = #1\n"
                    "expect form Schedule DV Dividend\n"
                    "set Description = Acme\n"
                    "set Net dividend = 50\n"
                    "ok\n"
                    "answer OK\n"
                    "expect form Schedule DV Dividend\n"
                    "cancel\n"
                    "answer Yes\n"
                    "choose 22004 = Trade\n"
                    "select 22005 = #1\n"
                    "set Profit / loss description = Acme\n"
                    "set Profit / loss amount = 100\n"
                    "set Loss brought forward = 80\n"
                    "expect field Loss carried forward = 0\n"
                    "ok\n"
                    "ok\n"))
        << Failure();
    ASSERT_FALSE(agent_->Failure().has_value()) << Failure();
    const auto boxes = Boxes();
    ASSERT_EQ(boxes.size(), 2u);  // the duplicate, then the question whether to lose what was keyed
    EXPECT_EQ(boxes[1].find("already exists"), std::string::npos) << boxes[1];
    EXPECT_NE(boxes[0].find("The Description Acme already exists for this type of income."), std::string::npos)
        << boxes[0];
    EXPECT_NE(boxes[0].find("Warning"), std::string::npos) << boxes[0];
    // The first row is not an income: selecting it as #1 opens a form for a new one of the chosen
    // type. The cancelled dividend of 50 is not in the list.
    ASSERT_EQ(list_.rows.size(), 3u);
    EXPECT_EQ(list_.RowText(1), "Dividend | ACME | \u00a3100.00");
    // The list shows the profit less the loss brought forward, 100 - 80 = 20; the file keeps both
    // figures.
    EXPECT_EQ(list_.RowText(2), "Trade | Acme | \u00a320.00");
    EXPECT_EQ(StoredTrades(6), (std::vector<Row>{{"Acme", 100, 80}}));
}

TEST_F(ScheduleDVScreen, OKCarriesALossIntoEveryLaterCTAPAndLeavesAnExistingDescriptionAlone) {
    // This row differs in case from the Mine keyed below and sits in the last CTAP, beyond one
    // that has no such row.
    StoreTrade(13, "MINE", 5, 7);
    EXPECT_TRUE(Run(6,
                    "choose 22004 = Trade\n"
                    "select 22005 = #1\n"
                    "set Profit / loss description = Mine\n"
                    "set Profit / loss amount = -100\n"
                    "set Loss brought forward = 0\n"
                    "expect field Loss carried forward = 100\n"
                    "ok\n"
                    "ok\n"))
        << Failure();
    ASSERT_FALSE(agent_->Failure().has_value()) << Failure();
    EXPECT_EQ(StoredTrades(6), (std::vector<Row>{{"Mine", -100, 0}}));
    // The loss of -100 becomes 100 brought forward with no profit. CTAP 13 has the description
    // already, so its 5 and 7 stay.
    EXPECT_EQ(StoredTrades(7), (std::vector<Row>{{"Mine", 0, 100}}));
    EXPECT_EQ(StoredTrades(13), (std::vector<Row>{{"MINE", 5, 7}}));
    EXPECT_EQ(g_ScheduleDVTradeWorkList, nullptr);
    // A second OK carries nothing more.
    EXPECT_TRUE(Run(6, "ok\n")) << Failure();
    // A repeated carry would show here as a second Mine row.
    EXPECT_EQ(StoredTrades(7), (std::vector<Row>{{"Mine", 0, 100}}));
}

// Cancel asks first, and with "Yes" the screen's changes are lost whole: what was added or changed, and a row
// deleted too (it stays in the file). Deleted and confirmed, the row leaves the file.
TEST_F(ScheduleDVScreen, CancelAfterItsQuestionDropsWhatWasAddedChangedOrDeletedAndOKDeletes) {
    StoreTrade(6, "Kept", 40, 0);
    StoreTrade(6, "Gone", 10, 0);
    StoreDividend(6, "Div", 100);
    ASSERT_EQ(ReadScheduleDVAll(6, true), 1);
    const double before = SumScheduleDVIncome(6);
    EXPECT_DOUBLE_EQ(before, 150);
    EXPECT_FALSE(Run(6,
                     "choose 22004 = Dividend\n"
                     "select 22005 = #1\n"
                     "set Description = Extra\n"
                     "set Net dividend = 500\n"
                     "ok\n"
                     "dblclick 22005 = Kept\n"
                     "set Profit / loss amount = 999\n"
                     "ok\n"
                     "select 22005 = Gone\n"
                     "push Delete\n"
                     "answer Yes\n"
                     "cancel\n"
                     "answer Yes\n"))
        << Failure();
    ASSERT_FALSE(agent_->Failure().has_value()) << Failure();
    const auto boxes = Boxes();
    ASSERT_FALSE(boxes.empty());
    // The last box is the one Cancel raises; Delete asked its own question earlier.
    EXPECT_NE(boxes.back().find("Changes have been made. Do you want to lose them?"), std::string::npos)
        << boxes.back();
    EXPECT_EQ(g_ScheduleDVDividendWorkList, nullptr);
    ASSERT_EQ(ReadScheduleDVAll(6, true), 1);
    // Had the changes come through, the sum would be 999 + 500 + 100 = 1599.
    EXPECT_DOUBLE_EQ(SumScheduleDVIncome(6), 150);  // the stored lists as they were
    EXPECT_EQ(StoredTrades(6), (std::vector<Row>{{"Kept", 40, 0}, {"Gone", 10, 0}}));
    const ScheduleDVDividendRow* d = Block(6).dividends;
    ASSERT_NE(d, nullptr);
    EXPECT_STREQ(d->description, "Div");
    EXPECT_EQ(d->next, nullptr);

    // The one answer is for Delete; OK asks nothing. The sum falls by the deleted 10, from 150 to
    // 140.
    EXPECT_TRUE(Run(6, "select 22005 = Gone\npush Delete\nanswer Yes\nok\n")) << Failure();
    ASSERT_FALSE(agent_->Failure().has_value()) << Failure();
    ASSERT_EQ(ReadScheduleDVAll(6, true), 1);
    EXPECT_DOUBLE_EQ(SumScheduleDVIncome(6), 140);
    EXPECT_EQ(StoredTrades(6), (std::vector<Row>{{"Kept", 40, 0}}));
}

}  // namespace
