// Boxes 660, 675 and 680 of the electronic return from the enhanced expenditure page, keyed through
// `ctax run --script`: a CTAP running across the R&D legislation date keys its R&D expenditure in two parts, which
// the return shows added up and only once however often the page is saved; CTAPs wholly before and wholly after the
// date show what the page keyed. For a company with two trades, a change of size to large zeroes every trade's
// sub-contracted research (a large company has none from its 2008 change); other sizes keep it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "ctax_runner.h"
#include "demo_trades.h"

using nlohmann::json;

namespace {

using namespace ctaxtest;

class EnhancedExpenditureBoxesRunTest : public DataFolderTest {
protected:
    Result Page12(const std::string& client, const std::string& name, const std::string& script) {
        return Ctax("run " + Q(dir_) + " --client " + client + " --script " +
                    Q(Write(name, "page 12\n" + script + "leave\n")));
    }
    double TradingProfits(const std::string& client) {
        const Result r = Ctax("compute " + Q(dir_) + " --client " + client + " --json");
        EXPECT_EQ(r.code, 0) << r.err;
        return json::parse(r.out)["ctaps"][0]["sch_d_case1"].get<double>();
    }
    // The enhanced expenditure section of the client's electronic return, as the return viewer writes it.
    std::string EnhancedExpenditureOfTheReturn(const std::string& client) {
        const std::vector<fs::path> xmls = ViewedReturnFiles(client);
        if (xmls.size() != 1) return "(" + std::to_string(xmls.size()) + " returns)";
        const std::string xml = Slurp(xmls[0]);
        const std::size_t from = xml.find("<EnhancedExpenditure>");
        const std::size_t to = xml.find("</EnhancedExpenditure>");
        if (from == std::string::npos || to == std::string::npos) return "(no enhanced expenditure)";
        return xml.substr(from, to - from);
    }
    static std::string Element(const std::string& name, const char* amount) {
        return "<" + name + ">" + amount + "</" + name + ">";
    }
};

TEST_F(EnhancedExpenditureBoxesRunTest, ACTAPAcrossTheDateShowsBothPartsOnceHoweverOftenItIsSaved) {
    ASSERT_NO_FATAL_FAILURE(ImportDemo());
    // BRIDGE02's CTAP runs from 1 January 2023 to 31 December 2023, across 1 April 2023.
    const double before = TradingProfits("BRIDGE02");
    Result r = Page12("BRIDGE02", "split.key",
                      "push Input Enhanced Expenditure\nset 31056 = 1,000\nset 31057 = 2,000\nok\n"
                      "expect field 4140 = 3,000.00\nset 1102 = 700\nset 1133 = 70\nok\n");
    ASSERT_EQ(r.code, 0) << r.err << r.out;
    for (const char* when : {"first save", "saved again"}) {
        SCOPED_TRACE(when);
        const std::string e = EnhancedExpenditureOfTheReturn("BRIDGE02");
        EXPECT_NE(e.find(Element("RandDEnhancedExpenditure", "3000.00")), std::string::npos) << e;
        EXPECT_NE(e.find(Element("RandDAndCreativeEnhancedExpenditure", "3000.00")), std::string::npos) << e;
        EXPECT_NE(e.find(Element("SMEclaimAsLargeCompany", "700.00")), std::string::npos) << e;
        // Vaccine research relief ended for small and medium-sized companies in 2012.
        EXPECT_EQ(e.find("VaccineResearch"), std::string::npos) << e;
        // The computation takes the sub-contracted adjustment once.
        EXPECT_DOUBLE_EQ(TradingProfits("BRIDGE02"), before - 70);
        r = Page12("BRIDGE02", "again.key",
                   "expect field 4140 = 3,000.00\nexpect field 1102 = 700.00\nexpect field 1133 = 70.00\n"
                   "set 1136 = 1\nok\n");
        ASSERT_EQ(r.code, 0) << r.err << r.out;
    }
    // Both parts stay where they were keyed.
    r = Page12("BRIDGE02", "parts.key",
               "push Input Enhanced Expenditure\nexpect field 31056 = 1,000.00\nexpect field 31057 = 2,000.00\n"
               "cancel\ncancel\n");
    EXPECT_EQ(r.code, 0) << r.err << r.out;
}

TEST_F(EnhancedExpenditureBoxesRunTest, CTAPsWhollyBeforeAndAfterTheDateShowWhatThePageKeyed) {
    ASSERT_NO_FATAL_FAILURE(ImportDemo());
    // ACME01 from 1 April 2023 (on the date), SMALL04's 2022 wholly before it; R&D comes from the overview. Both
    // make profits, so no payable credit is keyed: there is no loss to surrender for one.
    for (const char* client : {"ACME01", "SMALL04"}) {
        SCOPED_TRACE(client);
        const Result r = Page12(client, std::string(client) + ".key",
                                "push 20056\nset 39901 = 13,000\nset 39902 = 40,000\nok\n"
                                "set 1102 = 100\nok\n");
        ASSERT_EQ(r.code, 0) << r.err << r.out;
        for (int save = 0; save < 2; ++save) {
            const std::string e = EnhancedExpenditureOfTheReturn(client);
            EXPECT_NE(e.find(Element("RandDEnhancedExpenditure", "40000.00")), std::string::npos) << e;
            EXPECT_NE(e.find(Element("SMEclaimAsLargeCompany", "100.00")), std::string::npos) << e;
            const Result again = Page12(client, std::string(client) + "_again.key", "set 1136 = 2\nok\n");
            ASSERT_EQ(again.code, 0) << again.err << again.out;
        }
    }
}

class EnhancedExpenditureSizeRunTest : public EnhancedExpenditureBoxesRunTest {
protected:
    void SetUp() override {
        DataFolderTest::SetUp();
        const std::string practice = DemoPracticeWithTrades(Slurp(Demo()), "ACME01", kAcmeTwoTrades);
        const Result r = Ctax("import " + Q(dir_) + " " + Q(Write("trades.json", practice)));
        ASSERT_EQ(r.code, 0) << r.err;
        // Widgets 100 (adjustment 10), Repairs 200 (adjustment 20): 300 for the company.
        const Result keyed = Page12("ACME01", "keyed.key",
                                    "tick 50081\nchoose 50083 = Widgets\nset 1102 = 100\nset 1133 = 10\n"
                                    "choose 50083 = Repairs\nset 1102 = 200\nset 1133 = 20\n"
                                    "tick 50082\nexpect field 1102 = 300.00\nok\n");
        ASSERT_EQ(keyed.code, 0) << keyed.err << keyed.out;
    }
    // Each trade's sub-contracted amount and adjustment as the page shows them for a small company.
    Result ExpectTrades(const std::string& name, const char* widgets, const char* repairs) {
        return Page12("ACME01", name,
                      std::string("tick 1127\ntick 50081\nchoose 50083 = Widgets\nexpect field 1102 = ") + widgets +
                          "\nchoose 50083 = Repairs\nexpect field 1102 = " + repairs + "\ntick 50082\nok\n");
    }
};

TEST_F(EnhancedExpenditureSizeRunTest, ALargeCompanyKeepsNoSubcontractedResearchInAnyTrade) {
    Result r = Page12("ACME01", "large.key", "tick 1129\nexpect field 1102 = 0.00\nok\n");
    ASSERT_EQ(r.code, 0) << r.err << r.out;
    const std::string e = EnhancedExpenditureOfTheReturn("ACME01");
    EXPECT_EQ(e.find("SMEclaimAsLargeCompany"), std::string::npos) << e;
    r = ExpectTrades("zeroed.key", "0.00", "0.00");
    EXPECT_EQ(r.code, 0) << r.err << r.out;
    r = Page12("ACME01", "adjustments.key",
               "tick 50081\nchoose 50083 = Widgets\nexpect field 1133 = 0.00\nchoose 50083 = Repairs\n"
               "expect field 1133 = 0.00\ncancel\n");
    EXPECT_EQ(r.code, 0) << r.err << r.out;
}

TEST_F(EnhancedExpenditureSizeRunTest, OtherSizesKeepEachTradesSubcontractedResearch) {
    Result r = Page12("ACME01", "medium.key", "tick 1128\nok\n");
    ASSERT_EQ(r.code, 0) << r.err << r.out;
    r = ExpectTrades("kept.key", "100.00", "200.00");
    EXPECT_EQ(r.code, 0) << r.err << r.out;
    const std::string e = EnhancedExpenditureOfTheReturn("ACME01");
    EXPECT_NE(e.find(Element("SMEclaimAsLargeCompany", "300.00")), std::string::npos) << e;
}

}  // namespace
