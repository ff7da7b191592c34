// The list menu driven by keying scripts.
#include <gtest/gtest.h>

#include "menus/listmenu.h"
#include "useragent/agents.h"

namespace {

// The row data 6 and 7 differ from the row positions, so a test can tell which row was chosen from
// the data alone. The leading tab makes an empty first cell.
MP_MENU CtapList() {
    MP_MENU m;
    m.title = " Select CTAP";
    m.headings = {"\tCTAP\tStart\tEnd"};
    m.rows = {{"\t1\t01/04/2023\t31/03/2024", 6, {}}, {"\t2\t01/04/2024\t31/12/2024", 7, {}}};
    m.buttons = {{"&Change", 1}, {"&Insert Asset", 1100}, {"Close", 2}};
    return m;
}

// Each call of _MpProc takes one script line. 01/04/2024 occurs only in the second row, hence 7;
// #1 counts from one, hence 6. A button matches without its ampersand or case and answers its own
// id, 1100.
TEST(ListMenuTest, ChooseByTextOrNumberAnswers300WithTheRow) {
    MP_MENU m = CtapList();
    auto agent = ua::ScriptAgent::FromText("choose 01/04/2024\nchoose #1\npush insert asset\npress Esc\n");
    ua::ScopedAgent scoped(agent);
    ASSERT_EQ(_open_menu2(&m), 0);
    EXPECT_EQ(_MpProc(&m, 1), MP_CHOSEN);
    EXPECT_EQ(_MpSelectedRow(&m)->data, 7);
    EXPECT_EQ(_MpProc(&m, 1), MP_CHOSEN);
    EXPECT_EQ(_MpSelectedRow(&m)->data, 6);
    EXPECT_EQ(_MpProc(&m, 1), 1100);
    EXPECT_EQ(_MpProc(&m, 1), MP_CLOSED);
    _MpClose(&m);
    EXPECT_EQ(_MpProc(&m, 1), MP_NOTOPEN);
    EXPECT_TRUE(agent.transcript().Contains("list menu \" Select CTAP\" opened\n  1 01/04/2023 31/03/2024"));
}

// A list without rows answers at once, before the script matters. With rows, an exhausted script
// counts as Esc, so a loop over the menu still ends.
TEST(ListMenuTest, EmptyListAnswers65534AndEndOfScriptEscapes) {
    MP_MENU empty;
    empty.title = " Maintain Individual Assets";
    auto agent = ua::ScriptAgent::FromText("");
    ua::ScopedAgent scoped(agent);
    _open_menu2(&empty);
    EXPECT_EQ(_MpProc(&empty, 1), MP_NOROWS);
    MP_MENU m = CtapList();
    _open_menu2(&m);
    EXPECT_EQ(_MpProc(&m, 1), MP_CLOSED);
    EXPECT_TRUE(agent.transcript().Contains("script ended: list menu \" Select CTAP\" left (Esc)"));
}

TEST(ListMenuTest, FillShowsChangedRowsEachTimeAndUnknownRowStops) {
    int filled = 0;
    MP_MENU m;
    m.title = "Assets";
    // Van 2 exists only after a second filling, so the first choice succeeds only if the rows are
    // fetched again.
    m.fill = [&](std::vector<MP_ROW>& rows) {
        ++filled;
        rows.push_back({"Van " + std::to_string(filled), filled, {}});
    };
    auto agent = ua::ScriptAgent::FromText("choose Van 2\nchoose Lorry\n", "l.key");
    ua::ScopedAgent scoped(agent);
    _open_menu2(&m);
    EXPECT_EQ(_MpProc(&m, 1), MP_CHOSEN);
    // An unknown row answers the same as Esc; only the agent's failure tells them apart, giving
    // the script's name and line.
    EXPECT_EQ(_MpProc(&m, 1), MP_CLOSED);
    ASSERT_TRUE(agent.Failure().has_value());
    EXPECT_EQ(agent.Failure()->Message(), "l.key:2: list menu \"Assets\" has no row \"Lorry\"");
}

}  // namespace
