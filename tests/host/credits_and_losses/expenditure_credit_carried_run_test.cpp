// A large company's R&D expenditure credit used once across its periods (CTA 2009 s.104N): what step 1 sets against
// the period's corporation tax is not carried forward as well, and Edit > Bring Forward brings into the next period
// only what the period's return carries forward, however often it is run. Keyed on the credit's page (page 71) of
// LONG03 (1 July 2022 to 31 December 2023, two CTAPs, large), followed to `ctax compute --json`, the credit's entry
// in the next period and both electronic returns (the schema and HMRC's rules).
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "../ctax_runner.h"
#include "../electronic_return_checks.h"

namespace {

using namespace ctaxtest;
using nlohmann::json;

class RdecCarriedRunTest : public DataFolderTest {
protected:
    // The electronic return of LONG03's CTAP starting `from` of the period ending `period`, as the return viewer
    // makes it for the CTAP chosen in the navigation panel (`ctap`); its file in `*message`.
    std::string RdecReturn(const std::string& period, int ctap, const std::string& from, fs::path* message) {
        const std::string client = "LONG03 --period " + period;
        EXPECT_EQ(Ctax("compute " + Q(dir_) + " --client " + client).code, 0);
        fs::remove_all(dir_ / "Temp");
        const Result r = Ctax("run " + Q(dir_) + " --client " + client + " --script " +
                              Q(Write("view.key", "ctap " + std::to_string(ctap) +
                                                      "\nmenu 11878\nchoose 61101 = #3\nok\nanswer HTML file\n"
                                                      "untick 10004\nok\nexpect form CT600 Return Viewer\n"
                                                      "push Close\nleave\n")));
        EXPECT_EQ(r.code, 0) << r.err << r.out;
        if (fs::exists(dir_ / "Temp"))
            for (const auto& e : fs::directory_iterator(dir_ / "Temp")) {
                const std::string text = e.path().extension() == ".xml" ? Slurp(e.path()) : "";
                if (text.find("<From>" + from + "</From>") != std::string::npos) {
                    *message = e.path();
                    return text;
                }
            }
        ADD_FAILURE() << "no return for the CTAP from " << from;
        return "";
    }
};

// LONG03 with a period after it (calendar 2024, the accounts of the long period's). 500,000 of qualifying expenditure
// on CTAP 2 (1 July to 31 December 2023): a credit of 20% = 100,000, a receipt of the trade. Step 1 sets 46,232.00
// of it against the CTAP's corporation tax (184,928 at 25%, L45), leaving 53,768.00; the credit's net value after
// notional tax at 25% is 75,000, above what is left, so step 2 withholds no notional tax, and step 3 (no PAYE and NIC
// keyed) carries the 53,768.00 forward (L150). Edit > Bring Forward brings in those 53,768.00 and no more, however
// often it is run: no notional tax (L5) and a credit of 53,768.00 (L20). 2024's corporation tax of 62,447.00 takes
// them at step 1 and 62,447.00 - 53,768.00 = 8,679.00 is left to pay; 2024 carries nothing on. 100,000 of credit
// used once: 46,232.00 + 53,768.00.
TEST_F(RdecCarriedRunTest, TheCreditLeftAfterStep1IsAllThatIsBroughtForward) {
    json demo = json::parse(Slurp(Demo()));
    json company;
    for (const json& c : demo["clients"])
        if (c["id"] == "LONG03") company = c;
    json next = company["periods"][0];
    next.erase("assets");
    next["ctaps"] = json::array({company["periods"][0]["ctaps"][0]});
    next["ctaps"][0]["summary"].erase("more_than_one_return");
    next["start"] = "2024-01-01";
    next["end"] = "2024-12-31";
    company["periods"].push_back(next);
    demo["clients"] = json::array({company});
    ASSERT_EQ(Ctax("import " + Q(dir_) + " " + Q(Write("years.json", demo.dump()))).code, 0);
    const std::string first = " --period 2023-12-31", second = " --period 2024-12-31";

    Result r = Ctax("run " + Q(dir_) + " --client LONG03" + first + " --script " +
                    Q(Write("credit.key", "ctap 2\npage 71\nset 50210 = 500,000\nok\nleave\n")));
    ASSERT_EQ(r.code, 0) << r.err << r.out;
    fs::path message;
    const std::string xml = RdecReturn("2023-12-31", 2, "2023-07-01", &message);
    EXPECT_EQ(ElementText(xml, "RDECclaimForThisAccountingPeriod"), "100000.00") << xml;
    EXPECT_EQ(ElementText(xml, "AmountOfRDECusedToDischargeCorporationTaxAtStep1"), "46232.00") << xml;
    EXPECT_EQ(ElementText(xml, "TotalCarriedForwardToNextAP"), "53768.00") << xml;
    ExpectFileable(message, dir_.string(), written_, {"9113", "9965"});

    for (const char* keys : {"menu 11848\nanswer Yes\npush Close\nleave\n",
                             "menu 11848\nanswer Yes\nanswer Yes\npush Close\nleave\n"}) {
        SCOPED_TRACE(keys);
        r = Ctax("run " + Q(dir_) + " --client LONG03" + second + " --script " + Q(Write("bf.key", keys)));
        ASSERT_EQ(r.code, 0) << r.err << r.out;
        r = Ctax("run " + Q(dir_) + " --client LONG03" + second + " --script " +
                 Q(Write("shown.key", "page 12\npush 20056\nexpect field 39909 = 53,768.00\n"
                                      "expect field 39910 = 0.00\ncancel\ncancel\nleave\n")));
        EXPECT_EQ(r.code, 0) << r.err << r.out;
        const Result computed = Ctax("compute " + Q(dir_) + " --client LONG03" + second + " --json");
        ASSERT_EQ(computed.code, 0) << computed.err;
        const json ctap = json::parse(computed.out)["ctaps"][0];
        EXPECT_NEAR(ctap["tax_payable"].get<double>(), 62447.0, 0.005) << computed.out;
        EXPECT_NEAR(ctap["research_and_development_credit"].get<double>(), 53768.0, 0.005) << computed.out;
        EXPECT_NEAR(ctap["tax_outstanding"].get<double>(), 8679.0, 0.005) << computed.out;
    }
    fs::path later;
    const std::string laterXml = RdecReturn("2024-12-31", 1, "2024-01-01", &later);
    EXPECT_EQ(ElementText(laterXml, "TotalCarriedForwardToNextAP"), "(none)") << laterXml;
    ExpectFileable(later, dir_.string(), written_, {"9113", "9965"});
}

// The same credit keyed into a period computed before, and Edit > Bring Forward run straight after, without a
// computation between; keyed on page 71, or as the qualifying expenditure of page 12's R&D form (company size Large).
// What the keying stores as carried forward is the credit before step 1 has taken the tax (notional tax 25,000 and
// credit 75,000 of the 100,000): the run may not take it. Keying the credit leaves the period to be computed again,
// so the run says the previous period "has not been computed" and brings nothing (L5 and L20 of 2024 stay 0.00);
// once it is computed the run brings in the 53,768.00 step 1 leaves (46,232.00 + 53,768.00 = 100,000, the credit
// used once) and no notional tax, and 2024 pays 62,447.00 - 53,768.00 = 8,679.00.
TEST_F(RdecCarriedRunTest, AKeyedCreditIsNotBroughtForwardBeforeItsPeriodIsComputedAgain) {
    json demo = json::parse(Slurp(Demo()));
    json company;
    for (const json& c : demo["clients"])
        if (c["id"] == "LONG03") company = c;
    json next = company["periods"][0];
    next.erase("assets");
    next["ctaps"] = json::array({company["periods"][0]["ctaps"][0]});
    next["ctaps"][0]["summary"].erase("more_than_one_return");
    next["start"] = "2024-01-01";
    next["end"] = "2024-12-31";
    company["periods"].push_back(next);
    demo["clients"] = json::array({company});
    const fs::path years = Write("years.json", demo.dump());
    const std::string first = " --period 2023-12-31", second = " --period 2024-12-31";
    const struct {
        const char* route;
        const char* keys;
    } keyings[] = {
        {"page71", "ctap 2\npage 71\nset 50210 = 500,000\nok\nleave\n"},
        {"page12", "ctap 2\npage 12\ntick 1129\npush 20056\nset 39907 = 500,000\nok\nok\nleave\n"},
    };
    for (const auto& k : keyings) {
        SCOPED_TRACE(k.route);
        const fs::path dir = dir_.string() + "_" + k.route;
        written_.push_back(dir);
        ASSERT_EQ(Ctax("init " + Q(dir)).code, 0);
        ASSERT_EQ(Ctax("import " + Q(dir) + " " + Q(years)).code, 0);
        ASSERT_EQ(Ctax("compute " + Q(dir) + " --client LONG03" + first).code, 0);

        Result r = Ctax("run " + Q(dir) + " --client LONG03" + first + " --script " + Q(Write("credit.key", k.keys)));
        ASSERT_EQ(r.code, 0) << r.err << r.out;
        const fs::path transcript = dir.string() + "_bf.txt";
        written_.push_back(transcript);
        r = Ctax("run " + Q(dir) + " --client LONG03" + second + " --script " +
                 Q(Write("bf.key", "menu 11848\nanswer Yes\npush Close\nleave\n")) + " --transcript " + Q(transcript));
        ASSERT_EQ(r.code, 0) << r.err << r.out;
        EXPECT_NE(Slurp(transcript).find("has not been computed"), std::string::npos) << Slurp(transcript);
        r = Ctax("run " + Q(dir) + " --client LONG03" + second + " --script " +
                 Q(Write("shown.key", "page 12\npush 20056\nexpect field 39909 = 0.00\n"
                                      "expect field 39910 = 0.00\ncancel\ncancel\nleave\n")));
        EXPECT_EQ(r.code, 0) << r.err << r.out;

        ASSERT_EQ(Ctax("compute " + Q(dir) + " --client LONG03" + first).code, 0);
        r = Ctax("run " + Q(dir) + " --client LONG03" + second + " --script " +
                 Q(Write("bf.key", "menu 11848\nanswer Yes\npush Close\nleave\n")));
        ASSERT_EQ(r.code, 0) << r.err << r.out;
        r = Ctax("run " + Q(dir) + " --client LONG03" + second + " --script " +
                 Q(Write("shown.key", "page 12\npush 20056\nexpect field 39909 = 53,768.00\n"
                                      "expect field 39910 = 0.00\ncancel\ncancel\nleave\n")));
        EXPECT_EQ(r.code, 0) << r.err << r.out;
        const Result computed = Ctax("compute " + Q(dir) + " --client LONG03" + second + " --json");
        ASSERT_EQ(computed.code, 0) << computed.err;
        const json ctap = json::parse(computed.out)["ctaps"][0];
        EXPECT_NEAR(ctap["research_and_development_credit"].get<double>(), 53768.0, 0.005) << computed.out;
        EXPECT_NEAR(ctap["tax_outstanding"].get<double>(), 8679.0, 0.005) << computed.out;
    }
}

}  // namespace
