// Figures keyed on a form through `ctax run` are kept: capital losses keyed on the losses page (page 17) reopen as
// keyed and reach the computation, on a first CTAP and on a period's second; where the CTAP's gains come from the
// capital-assets module the page only shows the losses the module works out, and keying them is refused. Every
// entry keyed in one visit of a form that keeps several is kept; the chargeable gains totals keep their tick as
// keyed.
#include <gtest/gtest.h>

#include <string>

#include "ctax_runner.h"

namespace {

using namespace ctaxtest;

class KeptFieldsRunTest : public DataFolderTest {
protected:
    void SetUp() override {
        DataFolderTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(ImportDemo());
    }
    Result Run(const std::string& client, const std::string& name, const std::string& script) {
        return Ctax("run " + Q(dir_) + " --client " + client + " --script " + Q(Write(name + ".key", script)));
    }
    // One figure of CTAP `ctap` (its occurrence in CTAP order), as `ctax compute --json` gives it.
    std::string Figure(const std::string& client, const std::string& name, int ctap = 1) {
        const Result r = Ctax("compute " + Q(dir_) + " --client " + client + " --json");
        EXPECT_EQ(r.code, 0) << r.err;
        const std::string key = "\"" + name + "\": ";
        std::size_t at = std::string::npos;
        for (int k = 0; k < ctap; ++k) {
            at = r.out.find(key, at == std::string::npos ? 0 : at + 1);
            if (at == std::string::npos) return "missing";
        }
        const std::size_t end = r.out.find_first_of(",\n}", at + key.size());
        return r.out.substr(at + key.size(), end - at - key.size());
    }
};

// Capital losses keyed where the CTAP has no gains of the capital-assets module: kept through OK, shown on
// reopening, and in the computation. With no gains to set them against the whole loss is carried forward (TCGA
// 1992 s.2A: allowable losses go against the period's gains, what is left goes forward).
TEST_F(KeptFieldsRunTest, CapitalLossesKeyedOnPage17ReopenAsKeyedAndReachTheComputation) {
    struct Case {
        const char* client;
        const char* choose;  // the CTAP chosen before the page
        int ctap;
        const char* keyed;
        const char* shown;
        const char* computed;
    };
    const Case cases[] = {
        {"ACME01", "", 1, "1,234", "1,234.00", "1234.0"},
        {"ACME01", "", 1, "0.01", "0.01", "0.01"},
        {"LONG03", "ctap 2\n", 2, "2,345.67", "2,345.67", "2345.67"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.client) + " " + c.keyed);
        const Result keyed = Run(c.client, "keyed", std::string(c.choose) + "page 17\nset 11115 = " + c.keyed +
                                                        "\nok\npage 17\nexpect field 11115 = " + c.shown +
                                                        "\ncancel\nleave\n");
        ASSERT_EQ(keyed.code, 0) << keyed.err << keyed.out;
        const Result reopened = Run(c.client, "reopened", std::string(c.choose) + "page 17\nexpect field 11115 = " +
                                                              c.shown + "\ncancel\nleave\n");
        EXPECT_EQ(reopened.code, 0) << reopened.err << reopened.out;
        EXPECT_EQ(Figure(c.client, "capital_loss_for_period", c.ctap), c.computed);
        EXPECT_EQ(Figure(c.client, "capital_losses_cf", c.ctap), c.computed);
    }
}

// Gains keyed as totals and capital losses keyed on the page: the losses go against the gains. 2,000 gains less
// 2,500 losses leaves no net gain and 500 of loss carried forward.
TEST_F(KeptFieldsRunTest, CapitalLossesKeyedOnPage17GoAgainstKeyedGains) {
    const Result totals =
        Run("ACME01", "totals", "menu 40001\ntick 21280\nset 1061 = 2,000\nok\nleave\n");
    ASSERT_EQ(totals.code, 0) << totals.err << totals.out;
    const Result losses = Run("ACME01", "losses", "page 17\nset 11115 = 2,500\nok\nleave\n");
    ASSERT_EQ(losses.code, 0) << losses.err << losses.out;
    const Result reopened = Run("ACME01", "reopened",
                                "page 17\nexpect field 11115 = 2,500.00\ncancel\nmenu 40001\n"
                                "expect field 1061 = 2,000.00\nexpect field 1054 = 2,500.00\ncancel\nleave\n");
    EXPECT_EQ(reopened.code, 0) << reopened.err << reopened.out;
    EXPECT_EQ(Figure("ACME01", "gains_for_period"), "2000.0");
    EXPECT_EQ(Figure("ACME01", "capital_loss_for_period"), "2500.0");
    EXPECT_EQ(Figure("ACME01", "net_chargeable_gains"), "0.0");
    EXPECT_EQ(Figure("ACME01", "capital_losses_cf"), "500.0");
}

// BRIDGE02's gains (48,000) and losses (6,500) are the capital-assets module's: the page shows the losses and does
// not take a keyed figure that the next computation would replace; the computation keeps 48,000 - 6,500 = 41,500.
TEST_F(KeptFieldsRunTest, CapitalLossesWorkedOutFromTheCapitalAssetsAreDisplayOnly) {
    const Result keyed = Run("BRIDGE02", "keyed", "page 17\nexpect field 11115 = 6,500.00\nset 11115 = 1,234\nok\nleave\n");
    EXPECT_EQ(keyed.code, 1);
    EXPECT_NE((keyed.err + keyed.out).find("is disabled"), std::string::npos) << keyed.err << keyed.out;
    const Result reopened = Run("BRIDGE02", "reopened", "page 17\nexpect field 11115 = 6,500.00\nok\nleave\n");
    EXPECT_EQ(reopened.code, 0) << reopened.err << reopened.out;
    EXPECT_EQ(Figure("BRIDGE02", "capital_loss_for_period"), "6500.0");
    EXPECT_EQ(Figure("BRIDGE02", "net_chargeable_gains"), "41500.0");
}

// Two new entries keyed in one visit are both kept: "New trade" (or "New size") chosen again while a new one is keyed
// keeps the one keyed and starts another. TWIN07 keeps Retail (1) and Wholesale (2) and takes Consultancy (3, from 1
// May 2023) and Repairs (4, from 1 June 2023); GRANGE06, with no size kept, takes Small from 1 April 2023 and Medium
// from 1 October 2023. Each reopens as keyed.
TEST_F(KeptFieldsRunTest, TwoNewEntriesKeyedInOneVisitAreBothKept) {
    struct Case {
        const char* client;
        const char* keyed;
        const char* shown;
    };
    const Case cases[] = {
        {"TWIN07",
         "menu 40012\nchoose Trade = New trade\nset Name = Consultancy\nset Started = 01/05/2023\n"
         "choose Trade = New trade\nexpect field Name = \nset Name = Repairs\nset Started = 01/06/2023\nok\n",
         "menu 40012\nchoose Trade = 3 Consultancy\nexpect field Name = Consultancy\n"
         "expect field Started = 01/05/2023\nchoose Trade = 4 Repairs\nexpect field Name = Repairs\n"
         "expect field Started = 01/06/2023\nchoose Trade = 1 Retail\nexpect field Name = Retail\ncancel\n"
         "answer Yes\n"},
        {"GRANGE06",
         "menu 11841\nexpect field From = 01/04/2023\nchoose Size = Small\nchoose Sizes = New size\n"
         "set From = 01/10/2023\nchoose Size = Medium\nok\n",
         "menu 11841\nchoose Sizes = 01/04/2023 Small\nexpect field Size = Small\n"
         "choose Sizes = 01/10/2023 Medium\nexpect field From = 01/10/2023\nexpect field Size = Medium\ncancel\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.client);
        const Result keyed = Run(c.client, "keyed", std::string(c.keyed) + "leave\n");
        ASSERT_EQ(keyed.code, 0) << keyed.err << keyed.out;
        const Result shown = Run(c.client, "shown", std::string(c.shown) + "leave\n");
        EXPECT_EQ(shown.code, 0) << shown.err << shown.out;
    }
    // A new size chosen again with nothing keyed adds none.
    const Result none = Run("GRANGE06", "none", "menu 11841\nchoose Sizes = New size\nchoose Sizes = New size\nok\n"
                                                "menu 11841\nchoose Sizes = #3\nleave\n");
    EXPECT_NE(none.code, 0) << none.out;
}

// The tick "Record totals only" reads back as kept. BRIDGE02's chargeable gains are the capital-assets module's
// (48,000 gained, 6,500 lost: 41,500 chargeable): no totals are recorded, so the form opens unticked, showing the
// module's figures, display only. Totals keyed in their place (gain 10,000, no loss) stand instead: 10,000
// chargeable, the profits chargeable 31,500 less (114,190 to 82,690). Unticked again, the module's figures are back
// (114,190), and the form reopens unticked.
TEST_F(KeptFieldsRunTest, ChargeableGainsTotalsKeepTheirTickAsKeyed) {
    const std::string open = "menu 40001\nexpect form Chargeable Gains Totals\n";
    Result r = Run("BRIDGE02", "opened", open + "expect field Record totals only = not ticked\nexpect field Gain for period = "
                                                "48,000.00\nexpect field Loss for Period = 6,500.00\nok\nleave\n");
    ASSERT_EQ(r.code, 0) << r.err << r.out;
    EXPECT_EQ(Figure("BRIDGE02", "net_chargeable_gains"), "41500.0");
    EXPECT_EQ(Figure("BRIDGE02", "pcct"), "114190.0");
    r = Run("BRIDGE02", "totals", open + "tick Record totals only\nset Gain for period = 10,000\n"
                                         "set Loss for Period = 0\nok\nleave\n");
    ASSERT_EQ(r.code, 0) << r.err << r.out;
    EXPECT_EQ(Figure("BRIDGE02", "net_chargeable_gains"), "10000.0");
    EXPECT_EQ(Figure("BRIDGE02", "pcct"), "82690.0");
    r = Run("BRIDGE02", "reopened", open + "expect field Record totals only = ticked\n"
                                           "expect field Gain for period = 10,000.00\nuntick Record totals only\n"
                                           "expect field Gain for period = 48,000.00\nok\nleave\n");
    ASSERT_EQ(r.code, 0) << r.err << r.out;
    EXPECT_EQ(Figure("BRIDGE02", "net_chargeable_gains"), "41500.0");
    EXPECT_EQ(Figure("BRIDGE02", "pcct"), "114190.0");
    r = Run("BRIDGE02", "unticked", open + "expect field Record totals only = not ticked\n"
                                           "expect field Gain for period = 48,000.00\ncancel\nleave\n");
    EXPECT_EQ(r.code, 0) << r.err << r.out;
}

}  // namespace
