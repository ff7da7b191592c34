// What "where" and "pages" say of a loaded client: the client, the period, the CTAP the picker shows of how many,
// the navigation tree's top as it stands (collapsed groups closed) and the whole tree, for a long period and for a
// period before the third edition of the return.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "screens/navigation/NavigationPanel.h"
#include "navigation_fixture.h"

namespace {

using navtest::ModuleFixture;

class PlaceTextTest : public ModuleFixture {
protected:
    std::vector<host::ClientSpec> Clients() override {
        return {navtest::Company("LONGER", 8002, "2021-01-01", "2022-06-30"),
                navtest::Company("OLDER", 8002, "2013-01-01", "2013-12-31")};
    }
    // The texts the run showed, in order.
    std::string Shown(const std::function<void()>& body, const char* client, const std::string& keys) {
        WhileLoaded(client, body, keys);
        return transcript_;
    }
};

TEST_F(PlaceTextTest, WhereFollowsThePickersCTAPAndShowsTheTreesTop) {
    const std::string first = Shown([] {}, "LONGER", "where\n");
    EXPECT_NE(first.find("Client: LONGER  LONGER Ltd\n"), std::string::npos) << first;
    EXPECT_NE(first.find("Accounting period: 01/01/2021 to 30/06/2022\n"), std::string::npos) << first;
    EXPECT_NE(first.find("CTAP: 1 of 2, 01/01/2021 - 31/12/2021"), std::string::npos) << first;
    EXPECT_NE(first.find("  LONGER Ltd\n    CT600\n       1  Company Information  (has data)\n"), std::string::npos)
        << first;
    EXPECT_NE(first.find("\n       4  Turnover\n"), std::string::npos) << first;  // no data keyed
    EXPECT_NE(first.find("      Calculation ...\n"), std::string::npos) << first;
    EXPECT_EQ(first.find("5  Income"), std::string::npos) << first;

    // The person chooses the second CTAP in the picker: "where" says so.
    const std::string second = Shown([] { GetCorporationTaxTreeviewPanel()->SelectPickerEntry(1); }, "LONGER", "where\n");
    EXPECT_NE(second.find("CTAP: 2 of 2, 01/01/2022 - 30/06/2022"), std::string::npos) << second;
}

TEST_F(PlaceTextTest, PagesListsTheWholeTreeAsTheCTAPsEditionHasIt) {
    const std::string recent = Shown([] {}, "LONGER", "pages\n");
    EXPECT_NE(recent.find("      Calculation\n         5  Income\n         6  Deductions and Reliefs\n"), std::string::npos)
        << recent;
    EXPECT_NE(recent.find("      35  Northern Ireland (CT600G)\n"), std::string::npos) << recent;
    EXPECT_EQ(recent.find("Investment Relief"), std::string::npos) << recent;

    // Before the third edition: the corporate venturing pages under their group, no Northern Ireland page.
    const std::string older = Shown([] {}, "OLDER", "where\npages\n");
    const size_t pages = older.find("\"(has data)\": the page holds data");
    ASSERT_NE(pages, std::string::npos) << older;
    EXPECT_NE(older.find("      Corporate Venturing Scheme (CT600G) ...\n"), std::string::npos) << older;
    EXPECT_LT(older.find("Corporate Venturing Scheme (CT600G) ..."), pages) << older;
    EXPECT_NE(older.find("      Corporate Venturing Scheme (CT600G)\n        32  Investment Relief\n", pages),
              std::string::npos)
        << older;
    EXPECT_EQ(older.find("Northern Ireland (CT600G)"), std::string::npos) << older;
}

}  // namespace
