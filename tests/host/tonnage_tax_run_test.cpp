// The tonnage tax pages keyed through `ctax run --script` on the demo practice: the ships' profits reach box 620 of
// the printed return; a missing group election answer keeps the window open, Cancel stores nothing, and an amount
// keyed as text stops the script. Brought forward into the next year, the ships are not carried (a ship's row holds
// its days and profits of one period) and the year keys its own, once; the information page refuses the answers the
// return cannot carry, naming the rule's reason.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "ctax_runner.h"
#include "electronic_return_checks.h"

namespace {

using namespace ctaxtest;

class TonnageTaxRunTest : public DataFolderTest {
protected:
    void SetUp() override {
        DataFolderTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(ImportDemo());
    }
    Result Run(const std::string& script) {
        const fs::path file = Write("tonnage.key", script);
        return Ctax("run " + Q(dir_) + " --client ACME01 --script " + Q(file));
    }
    // The line of the tonnage tax profits (box 620 of the return's layout, printed as box 200 of the version-3
    // form) in the CT600 text of the report.
    std::string Box620() {
        const fs::path out = dir_ / "out";
        fs::remove_all(out);
        const Result r = Ctax("report " + Q(dir_) + " --client ACME01 --row 10 --out " + Q(out));
        EXPECT_EQ(r.code, 0) << r.err << r.out;
        const std::string text = Slurp(out / "ACME01-CT600-CTAP1.txt");
        const std::size_t at = text.find("Tonnage tax profits");
        EXPECT_NE(at, std::string::npos) << text;
        if (at == std::string::npos) return {};
        return text.substr(at, text.find('\n', at) - at);
    }
};

const char* const kShips =
    "tab #3\n"
    "push Add\n"
    "expect form Details of qualifying ship\n"
    "set 24401 = Ardent\n"
    "set 24405 = 365\n"
    "set 1017 = 1,200\n"
    "ok\n"
    "push Add\n"
    "set 24401 = Bold\n"
    "set 24405 = 200\n"
    "set 1017 = 800\n"
    "ok\n"
    "expect field 24308 = 2000\n";

TEST_F(TonnageTaxRunTest, TwoShipsReachBox620) {
    const std::string before = Box620();
    EXPECT_EQ(before.find("2,000"), std::string::npos) << before;
    const Result r = Run(std::string("page 31\nexpect form Tonnage Tax Profits (CT600F)\ntick 24616\n") + kShips +
                         "ok\nleave\n");
    ASSERT_EQ(r.code, 0) << r.err << r.out;
    const std::string line = Box620();
    EXPECT_NE(line.find("2,000"), std::string::npos) << line;
}

TEST_F(TonnageTaxRunTest, WithoutTheGroupElectionAnswerTheWindowStaysOpenAndCancelStoresNothing) {
    const std::string before = Box620();
    const Result r = Run(std::string("page 31\n") + kShips +
                         "ok\n"
                         "expect box Tonnage Tax\n"
                         "answer OK\n"
                         "expect form Tonnage Tax Profits (CT600F)\n"
                         "cancel\n"
                         "answer Yes\n"
                         "leave\n");
    // The script's "expect box" lines hold only when the box and then the window came.
    ASSERT_EQ(r.code, 0) << r.err << r.out;
    EXPECT_EQ(Box620(), before);
}

TEST_F(TonnageTaxRunTest, AnAmountKeyedAsTextStopsTheScriptAndStoresNothing) {
    const std::string before = Box620();
    const Result r = Run("page 31\ntick 24616\ntab #3\npush Add\nset 24401 = Ardent\nset 1017 = lots\nok\nok\nleave\n");
    EXPECT_NE(r.code, 0);
    EXPECT_NE((r.out + r.err).find("is not an amount"), std::string::npos) << r.out << r.err;
    EXPECT_EQ(Box620(), before);
}

// The return of a period of SMALL04 (`--event 1005`), checked as the tax authority would: its schema and business
// rules. The message's text; empty when it was not made.
class TonnageTaxYearsTest : public TonnageTaxRunTest {
protected:
    void SetUp() override {
        TonnageTaxRunTest::SetUp();
        const std::string config = dir_.string() + "_config";
        written_.push_back(config);
        ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
        const Result set = Ctax("credentials set " + Q(dir_) + " --agent 8F3C2A10-5D4B-4E7A-9B61-2C0DE0A1B2C3 --user "
                                "DEMOAGENT <" + Q(Write("password.txt", "Gw-T0nnage-133\n")));
        ASSERT_EQ(set.code, 0) << set.err;
        std::string ini = Slurp(dir_ / "KQ.INI");
        const std::size_t section = ini.find("[CTAX]\n");
        ASSERT_NE(section, std::string::npos);
        ini.insert(section + 7, "GATEWAYTEST=1\n");
        std::ofstream(dir_ / "KQ.INI", std::ios::trunc) << ini;
    }
    void TearDown() override {
        ::unsetenv("XDG_CONFIG_HOME");
        TonnageTaxRunTest::TearDown();
    }
    Result Keyed(const std::string& client, const std::string& end, const std::string& script) {
        const fs::path transcript = dir_.string() + "_t.txt";
        written_.push_back(transcript);
        Result r = Ctax("run " + Q(dir_) + " --client " + client + (end.empty() ? "" : " --period " + end) +
                        " --script " + Q(Write("keys.key", script)) + " --transcript " + Q(transcript));
        r.out = Slurp(transcript);
        return r;
    }
    std::string FiledReturn(const std::string& end) {
        const Result r = Ctax("run " + Q(dir_) + " --client SMALL04 --period " + end + " --event 1005 --overwrite");
        EXPECT_EQ(r.code, 0) << r.err;
        if (r.code != 0) return "";
        const fs::path message = r.out.substr(0, r.out.find('\n'));
        for (const char* made : {"_body.xml", "_lint.txt", "_catalog.xml", "_rules.xml"})
            written_.push_back(dir_.string() + made);
        EXPECT_EQ(SchemaErrors(message, dir_.string()), "");
        int code = 0;
        const std::multiset<std::string> errors = BusinessRuleErrors(message, dir_.string() + "_rules.xml", &code);
        EXPECT_EQ(code, 0);
        EXPECT_TRUE(errors.empty()) << "rule " << *errors.begin();
        return Slurp(message);
    }
    static std::size_t Count(const std::string& text, const std::string& what) {
        std::size_t n = 0;
        for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
        return n;
    }
};

// The information page's answers (no group election, no training certificate, the company met its limit, ships not
// registered not applicable, no offshore activities) and one ship of 1,000 net tons operated all year. Its profit is
// the law's daily profit for its tonnage (FA 2000 Sch 22 para 4: 60p a day for each 100 tons up to 1,000 tons, so
// 10 x 0.60 = 6.00 a day) times the days operated: 365 x 6.00 = 2,190.00 for each of 2021 and 2022.
std::string KeyedShipYear() {
    return "page 31\ntick 24616\ntick 24619\ntick 24620\ntick 24628\ntick 24630\ntab #3\npush Add\n"
           "set 24401 = Ardent\nset 24402 = 9074729\nset 24403 = O\nset 24414 = 1500\nset 24404 = 1000\n"
           "set 24405 = 365\nset 1017 = 2,190.00\nok\nexpect field 24308 = 2190\nok\nleave\n";
}

TEST_F(TonnageTaxYearsTest, BroughtForwardTheNextYearKeysItsShipOnceAndFiles) {
    Result r = Keyed("SMALL04", "2021-12-31", KeyedShipYear());
    ASSERT_EQ(r.code, 0) << r.err << r.out;

    r = Keyed("SMALL04", "2022-12-31", "menu 11848\nanswer Yes\npush Print\npush Close\nleave\n");
    ASSERT_EQ(r.code, 0) << r.err << r.out;
    EXPECT_NE(r.out.find("Tonnage tax profit | Ships listed on the report: key the year's ships with their days and "
                         "profits"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("Tonnage tax information | Brought forward"), std::string::npos) << r.out;
    // Nothing the year cannot file: its return goes as it stands, without a ship of 0 days, and without a CT600F that
    // would hold the information alone (rules 9127 and 9650).
    std::string xml = FiledReturn("2022-12-31");
    EXPECT_EQ(Count(xml, "<Ship>"), 0u) << xml;
    EXPECT_EQ(ElementText(xml, "CT600F"), "(none)");
    EXPECT_EQ(xml.find("<NumberDays>0<"), std::string::npos);

    // The year's ship keyed as the year before: one row, the year's answers brought forward.
    r = Keyed("SMALL04", "2022-12-31",
              "page 31\nexpect field 24616 = ticked\ntab #3\nexpect field 24308 = 0\npush Add\n"
              "set 24401 = Ardent\nset 24402 = 9074729\nset 24403 = O\nset 24414 = 1500\nset 24404 = 1000\n"
              "set 24405 = 365\nset 1017 = 2,190.00\nok\nexpect field 24308 = 2190\nok\nleave\n");
    ASSERT_EQ(r.code, 0) << r.err << r.out;
    xml = FiledReturn("2022-12-31");
    EXPECT_EQ(Count(xml, "<Ship>"), 1u) << xml;
    EXPECT_EQ(ElementText(xml, "NumberDays"), "365");
    EXPECT_EQ(ElementText(xml, "TonnageTaxProfits"), "2190.00") << "box 200";
    EXPECT_EQ(ElementText(xml, "CT600F"), "yes");
}

// A ship's days operated run from 1 to the days of the accounting period (the return's NumberDays from 1, and a ship
// operates no day outside the period): 0, and 366 in SMALL04's year of 365 days, are refused as the ship is kept,
// naming why, and the dialog stays at the field; 365 is kept and the year files.
TEST_F(TonnageTaxYearsTest, TheShipDialogRefusesDaysTheReturnCannotCarry) {
    const char* why = "Please enter the Days operated, from 1 to 365, the days of the accounting period: the return "
                      "cannot carry a qualifying ship operated for ";
    const Result r = Keyed("SMALL04", "2021-12-31",
                           "page 31\ntick 24616\ntick 24619\ntick 24620\ntick 24628\ntick 24630\ntab #3\npush Add\n"
                           "set 24401 = Ardent\nset 24402 = 9074729\nset 24403 = O\nset 24414 = 1500\n"
                           "set 24404 = 1000\nset 1017 = 2,190.00\nok\nexpect box Tonnage Tax\nanswer OK\n"
                           "expect form Details of qualifying ship\nset 24405 = 366\nok\nexpect box Tonnage Tax\n"
                           "answer OK\nexpect form Details of qualifying ship\nset 24405 = 365\nok\n"
                           "expect field 24308 = 2190\nok\nleave\n");
    ASSERT_EQ(r.code, 0) << r.err << r.out;
    EXPECT_EQ(Count(r.out, why), 2u) << r.out;
    EXPECT_EQ(Count(r.out, std::string(why) + "0 days."), 1u) << r.out;
    EXPECT_EQ(Count(r.out, std::string(why) + "366 days."), 1u) << r.out;
    const std::string xml = FiledReturn("2021-12-31");
    EXPECT_EQ(Count(xml, "<Ship>"), 1u) << xml;
    EXPECT_EQ(ElementText(xml, "NumberDays"), "365");
}

// SMALL04's 2021 makes a trading loss of 15,000 beside the ship's 2,190.00 of tonnage profits. The tonnage profits are
// charged in place of the shipping profits and no loss is set against them (FA 2000 Sch 22 para 50): the year is
// charged on 2,190.00 (box 235 and box 315) at 19%, 416.10 (90 days of FY2020, 2,190 x 90/365 = 540 at 19% = 102.60;
// 275 days of FY2021, 1,650 at 19% = 313.50), and the whole loss of 15,000 goes forward. In 2022 it comes off the
// trade's profit of 18,200 alone (CTA 2010 s.45): 3,200 of trading profits and 2,190.00 of tonnage profits make
// 5,390.00, at 19% 1,024.10, and no loss is left.
TEST_F(TonnageTaxYearsTest, ATradingLossIsNotSetAgainstTheTonnageProfitsAndGoesForwardWhole) {
    const auto computed = [&](const std::string& end) {
        const Result r = Ctax("compute " + Q(dir_) + " --client SMALL04 --period " + end + " --json");
        EXPECT_EQ(r.code, 0) << r.err;
        return nlohmann::json::parse(r.out)["ctaps"][0];
    };
    Result r = Keyed("SMALL04", "2021-12-31", KeyedShipYear());
    ASSERT_EQ(r.code, 0) << r.err << r.out;
    nlohmann::json year = computed("2021-12-31");
    EXPECT_DOUBLE_EQ(year["total_profits"].get<double>(), 2190.0);
    EXPECT_DOUBLE_EQ(year["loss_against_total_profits"].get<double>(), 0.0);
    EXPECT_DOUBLE_EQ(year["pcct"].get<double>(), 2190.0);
    EXPECT_DOUBLE_EQ(year["corporation_tax"].get<double>(), 416.10);
    EXPECT_DOUBLE_EQ(year["trading_losses_cf"].get<double>(), 15000.0);
    const std::string xml = FiledReturn("2021-12-31");  // rule 9327: box 235 with the tonnage profits
    EXPECT_EQ(ElementText(xml, "TonnageTaxProfits"), "2190.00");
    EXPECT_EQ(ElementText(xml, "ProfitsBeforeOtherDeductions"), "2190.00");
    EXPECT_EQ(ElementText(xml, "ChargeableProfits"), "2190.00");
    EXPECT_EQ(ElementText(xml, "CorporationTax"), "416.10");
    EXPECT_EQ(ElementText(xml, "Arising"), "15000.00") << "box 160's loss arising";

    r = Keyed("SMALL04", "2022-12-31", "menu 11848\nanswer Yes\npush Print\npush Close\nleave\n");
    ASSERT_EQ(r.code, 0) << r.err << r.out;
    r = Keyed("SMALL04", "2022-12-31", KeyedShipYear());
    ASSERT_EQ(r.code, 0) << r.err << r.out;
    year = computed("2022-12-31");
    EXPECT_DOUBLE_EQ(year["trading_losses_bf"].get<double>(), 15000.0);
    EXPECT_DOUBLE_EQ(year["trading_losses_used"].get<double>(), 15000.0);
    EXPECT_DOUBLE_EQ(year["pcct"].get<double>(), 5390.0);
    EXPECT_DOUBLE_EQ(year["corporation_tax"].get<double>(), 1024.10);
    EXPECT_DOUBLE_EQ(year["trading_losses_cf"].get<double>(), 0.0);
}

// The flagging condition (F35A/F35B) is answered only with ships not registered for the first time (F30A) Yes (rule
// 9665): ticked without it, the tick is refused as it is made, and OK refuses it, naming the rule. A period starting
// on or after 1 April 2022 answers F30 Not applicable only (rule 9464): ACME01's year from 1 April 2023 is refused
// F30A, and is stored with F30C.
TEST_F(TonnageTaxYearsTest, TheInformationPageRefusesAnswersTheReturnCannotCarry) {
    const char* rule9665 = "Boxes F35A or F35B must not be completed unless F30A is Yes";
    Result r = Keyed("SMALL04", "2021-12-31",
                     "page 31\ntick 24616\ntick 24628\ntick 24632\nexpect box Tonnage Tax\nanswer OK\n"
                     "expect field 24632 = not ticked\ntick 24626\ntick 24632\nexpect field 24632 = ticked\n"
                     "tick 24628\nok\nexpect box Tonnage Tax\nanswer OK\nexpect form Tonnage Tax Profits (CT600F)\n"
                     "untick 24632\nok\nleave\n");
    ASSERT_EQ(r.code, 0) << r.err << r.out;
    EXPECT_EQ(Count(r.out, rule9665), 2u) << r.out;

    r = Keyed("ACME01", "",
              "page 31\ntick 24616\ntick 24626\nok\nexpect box Tonnage Tax\nanswer OK\n"
              "expect form Tonnage Tax Profits (CT600F)\ntick 24628\nok\nleave\n");
    ASSERT_EQ(r.code, 0) << r.err << r.out;
    EXPECT_NE(r.out.find("If the return period starts on or after 01/04/2022"), std::string::npos) << r.out;
    r = Keyed("ACME01", "", "page 31\nexpect field 24628 = ticked\nexpect field 24626 = not ticked\ncancel\nleave\n");
    EXPECT_EQ(r.code, 0) << r.err << r.out;
}

}  // namespace
