// The CT600J and CT600H pages and the chargeable gains totals through the host: on the demo's ACME01 a tax
// avoidance scheme added on page 38 and a royalty payment added on page 36 are shown again at the next run, a
// reference of seven characters is refused, and gains totals keyed from the menu are there at the next run.
#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "ctax_runner.h"

namespace {

using namespace ctaxtest;

class AvoidanceRoyaltiesRunTest : public DataFolderTest {
protected:
    void SetUp() override {
        DataFolderTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(ImportDemo());
    }
    // Runs the script for the client (ACME01 unless named); the run's result with the transcript's text in `out`.
    Result Run(const std::string& name, const std::string& script, const std::string& client = "ACME01") {
        const fs::path s = Write(name + ".key", script);
        const fs::path transcript = dir_.string() + "_" + name + ".txt";
        written_.push_back(transcript);
        Result r = Ctax("run " + Q(dir_) + " --client " + client + " --script " + Q(s) + " --transcript " +
                        Q(transcript));
        r.out = Slurp(transcript);
        return r;
    }
    // The first CTAP of the client's computation.
    nlohmann::json FirstCTAP(const std::string& client) {
        const Result r = Ctax("compute " + Q(dir_) + " --client " + client + " --json");
        EXPECT_EQ(r.code, 0) << r.err;
        return r.code == 0 ? nlohmann::json::parse(r.out)["ctaps"][0] : nlohmann::json::object();
    }
};

TEST_F(AvoidanceRoyaltiesRunTest, ASchemeAddedOnPage38IsListedAtTheNextRunAndAShortReferenceIsRefused) {
    const Result first = Run("first", "page 38\nexpect form Disclosure of Tax Avoidance Schemes (CT600J)\npush Add\n"
                                      "expect form Disclosable Tax Avoidance Schemes\nset 1044 = SHORT12\npush 1049\n"
                                      "choose #1\nok\nanswer OK\nset 1044 = 40123456\nok\ncancel\nleave\n");
    EXPECT_EQ(first.code, 0) << first.err << first.out;
    EXPECT_NE(first.out.find("Reference Number must be 8 characters long"), std::string::npos) << first.out;
    const Result second = Run("second", "page 38\nselect 1040 = 40123456\npush Edit\n"
                                        "expect field 1044 = 40123456\ncancel\ncancel\nleave\n");
    EXPECT_EQ(second.code, 0) << second.err << second.out;
}

TEST_F(AvoidanceRoyaltiesRunTest, ARoyaltyPaymentAddedOnPage36IsListedAtTheNextRunAndCancelStoresNothing) {
    // The return needs the recipient's address, the type of royalty and the agreement with the name and amount.
    const std::string rest = "set 30205 = 12 Rue de la Paix\nset 30207 = Lyon\nset 30216 = Patent royalty\n"
                             "set 30212 = France UK double taxation convention\n";
    const Result cancelled = Run("cancelled", "page 36\nexpect form Cross Border Royalty Payments (CT600H)\n"
                                              "select 30101 = #1\nset 30204 = Never kept\nset 30211 = 5\n" +
                                                  rest + "ok\ncancel\nanswer Yes\nleave\n");
    EXPECT_EQ(cancelled.code, 0) << cancelled.err << cancelled.out;
    const Result first = Run("first", "page 36\nselect 30101 = #1\nexpect form Cross Border Royalty Payment\n"
                                      "set 30204 = Lyon Patents\nset 30211 = 1,000\nset 30213 = 20\n" +
                                          rest + "ok\nok\nleave\n");
    EXPECT_EQ(first.code, 0) << first.err << first.out;
    const Result second = Run("second", "page 36\nselect 30101 = Lyon Patents\npush Select\n"
                                        "expect field 30211 = 1,000.00\nexpect field 30213 = 20.00\ncancel\ncancel\n"
                                        "leave\n");
    EXPECT_EQ(second.code, 0) << second.err << second.out;
    const Result gone = Run("gone", "page 36\nselect 30101 = Never kept\nleave\n");
    EXPECT_NE(gone.code, 0) << gone.out;
}

TEST_F(AvoidanceRoyaltiesRunTest, GainsTotalsKeyedFromTheMenuAreShownAtTheNextRun) {
    const Result first = Run("first", "menu 40001\nexpect form Chargeable Gains Totals\ntick 21280\n"
                                      "set 1061 = 2,000\nset 1054 = 500\nok\nleave\n");
    EXPECT_EQ(first.code, 0) << first.err << first.out;
    const Result second = Run("second", "menu 40001\nexpect field 21280 = ticked\nexpect field 1061 = 2,000.00\n"
                                        "expect field 1054 = 500.00\ncancel\nleave\n");
    EXPECT_EQ(second.code, 0) << second.err << second.out;
}

// "Record totals only" is kept as ticked. BRIDGE02's gains come from its capital assets: 48,000 gains less 6,500
// allowable losses, 41,500 net in the profits chargeable (no totals recorded: the form opens clear, showing them).
// Ticked with every figure nil, the totals stand at nil in place of those (profits chargeable 41,500 lower), the
// form reopens ticked with its figures open to keying, and a gain keyed there is the CTAP's; cleared, the capital
// assets' figures come back as before, and the form reopens clear.
TEST_F(AvoidanceRoyaltiesRunTest, GainsTotalsTickedWithEveryFigureNilAreKeptAndStandInPlaceOfTheCapitalAssets) {
    const nlohmann::json before = FirstCTAP("BRIDGE02");
    ASSERT_DOUBLE_EQ(before.value("net_chargeable_gains", -1.0), 41500);
    const double pcct = before["pcct"].get<double>();
    const std::string open = "menu 40001\nexpect form Chargeable Gains Totals\n";
    Result r = Run("nil", open + "expect field 21280 = not ticked\nexpect field 1061 = 48,000.00\ntick 21280\n"
                                 "set 1061 = 0\nset 1054 = 0\nok\nleave\n",
                   "BRIDGE02");
    ASSERT_EQ(r.code, 0) << r.err << r.out;
    nlohmann::json c = FirstCTAP("BRIDGE02");
    EXPECT_DOUBLE_EQ(c["net_chargeable_gains"].get<double>(), 0);
    EXPECT_NEAR(c["pcct"].get<double>(), pcct - 41500, 0.005);

    r = Run("reopened", open + "expect field 21280 = ticked\nexpect field 1061 = 0.00\nexpect field 1054 = 0.00\n"
                               "set 1061 = 1,000\nok\nleave\n", "BRIDGE02");
    ASSERT_EQ(r.code, 0) << r.err << r.out;
    c = FirstCTAP("BRIDGE02");
    EXPECT_DOUBLE_EQ(c["net_chargeable_gains"].get<double>(), 1000);
    EXPECT_NEAR(c["pcct"].get<double>(), pcct - 40500, 0.005);

    r = Run("cleared", open + "untick 21280\nok\nleave\n", "BRIDGE02");
    ASSERT_EQ(r.code, 0) << r.err << r.out;
    c = FirstCTAP("BRIDGE02");
    EXPECT_DOUBLE_EQ(c["net_chargeable_gains"].get<double>(), 41500);
    EXPECT_NEAR(c["pcct"].get<double>(), pcct, 0.005);
    r = Run("capital", open + "expect field 21280 = not ticked\nexpect field 1061 = 48,000.00\ncancel\nleave\n",
            "BRIDGE02");
    EXPECT_EQ(r.code, 0) << r.err << r.out;
}

// A period of two CTAPs keeps the tick of each CTAP in the CTAP's own record: ticked on LONG03's second CTAP with
// nothing keyed, it reopens there ticked and stays clear on the first; an untouched client opens clear.
TEST_F(AvoidanceRoyaltiesRunTest, GainsTotalsTickOfASecondCTAPIsKeptForThatCTAPAlone) {
    const std::string open = "menu 40001\nexpect form Chargeable Gains Totals\n";
    Result r = Run("untouched", open + "expect field 21280 = not ticked\ncancel\nleave\n", "LONG03");
    ASSERT_EQ(r.code, 0) << r.err << r.out;
    r = Run("ticked", "ctap 2\n" + open + "tick 21280\nok\nleave\n", "LONG03");
    ASSERT_EQ(r.code, 0) << r.err << r.out;
    r = Run("second", "ctap 2\n" + open + "expect field 21280 = ticked\nset 1061 = 250\ncancel\nanswer Yes\n"
                      "ctap 1\n" + open + "expect field 21280 = not ticked\ncancel\nleave\n",
            "LONG03");
    EXPECT_EQ(r.code, 0) << r.err << r.out;
}

}  // namespace
