// The Income page (page 5) through the host: it opens on the CTAP of the navigation panel showing that CTAP in its
// picker and the figures the computation works with, for companies whose figures differ.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include <nlohmann/json.hpp>

#include "ctax_runner.h"
#include "keyed_run.h"

namespace {

using namespace ctaxtest;
using json = nlohmann::json;

class IncomePageRunTest : public DataFolderTest {
protected:
    void SetUp() override {
        DataFolderTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(ImportDemo());
    }
    json FirstCTAP(const std::string& client) {
        const Result r = Ctax("compute " + Q(dir_) + " --client " + client + " --json");
        EXPECT_EQ(r.code, 0) << r.err;
        return json::parse(r.out)["ctaps"].at(0);
    }
    static std::string Amount(double value) {
        char text[40];
        std::snprintf(text, sizeof text, "%.2f", value);
        return text;
    }
    // "dd/mm/yyyy" of an ISO date.
    static std::string Shown(const std::string& iso) { return iso.substr(8, 2) + "/" + iso.substr(5, 2) + "/" + iso.substr(0, 4); }
};

TEST_F(IncomePageRunTest, ThePageShowsItsCTAPAndTheComputedFigures) {
    const struct {
        const char* client;
        double trading;  // the demo's figures, so that a page showing nothing cannot pass
        double interest;
    } cases[] = {{"ACME01", 170631, 1200}, {"BRIDGE02", 70190, 2500}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.client);
        const json ctap = FirstCTAP(c.client);
        const double trading = ctap["sch_d_case1"].get<double>();
        const double used = ctap["trading_losses_used"].get<double>();
        const double interest = ctap["loan_relationships"].get<double>();
        const double total = ctap["total_profits"].get<double>() - ctap["net_chargeable_gains"].get<double>();
        EXPECT_DOUBLE_EQ(trading, c.trading);
        EXPECT_DOUBLE_EQ(interest, c.interest);
        const std::string script =
            "page 5\nexpect form Income\n"
            "expect field 21020 = 1: " + Shown(ctap["ctap_start"].get<std::string>()) + " - " +
            Shown(ctap["ctap_end"].get<std::string>()) + "\n" +
            "expect field 21016 = " + Amount(trading) + "\n" +
            "expect field 21015 = " + Amount(used) + "\n" +
            "expect field 21014 = " + Amount(trading - used) + "\n" +
            "expect field 21053 = " + Amount(interest) + "\n" +
            "expect field 21011 = " + Amount(ctap["sch_a_profit"].get<double>()) + "\n" +
            "expect field 21074 = " + Amount(total) + "\n" +
            // The chargeable gains of the second page, as before.
            "tab Chargeable Gains\nexpect field 21111 = " + Amount(ctap["net_chargeable_gains"].get<double>()) +
            "\ncancel\nleave\n";
        std::string transcript;
        const Result r = RunKeyed(dir_, c.client, Write(std::string(c.client) + ".key", script), &transcript);
        EXPECT_EQ(r.code, 0) << r.err << transcript;
    }
}

// The page opened at its third page (page id 70) shows that page's figures too.
TEST_F(IncomePageRunTest, ThePageOpenedAtItsThirdPageShowsItsFigures) {
    const json ctap = FirstCTAP("ACME01");
    const double total = ctap["total_profits"].get<double>();
    ASSERT_GT(total, 0.0);
    std::string transcript;
    const Result r = RunKeyed(dir_, "ACME01",
                              Write("third.key", "page 70\nexpect form Income\nexpect field 21210 = " + Amount(total) +
                                                     "\nexpect field 21224 = 1: 01/04/2023 - 31/03/2024\ncancel\nleave\n"),
                              &transcript);
    EXPECT_EQ(r.code, 0) << r.err << transcript;
}

}  // namespace
