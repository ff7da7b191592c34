// Bad input through the host never moves the tax: an amount keyed on a page where the return holds the box as never
// below nothing is refused with its field named, the run fails and nothing is stored; a ship without a name and an
// asset without a purchase date are refused; an AIA limit left empty keeps the statutory one and says so; every
// route that takes a CTAP refuses one the period lacks, naming those it has; a figure wider than its CT600 box is
// printed whole; and a data folder and everything in it is its owner's alone unless the practice shares it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "ctax_runner.h"

namespace {

using namespace ctaxtest;
using nlohmann::json;

bool Has(const std::string& text, const std::string& what) { return text.find(what) != std::string::npos; }

class BadInputRunTest : public DataFolderTest {
protected:
    void SetUp() override {
        DataFolderTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(ImportDemo());
    }
    Result Run(const std::string& client, const std::string& script) {
        const fs::path file = Write("script.key", script);
        return Ctax("run " + Q(dir_) + " --client " + client + " --script " + Q(file));
    }
    std::string Compute(const std::string& client) {
        const Result r = Ctax("compute " + Q(dir_) + " --client " + client + " --json");
        EXPECT_EQ(r.code, 0) << r.err;
        return r.out;
    }
};

// One row per page: the page opened, the field keyed with a negative amount, and what the field shows before (and
// must show after). The run fails at the keyed line naming the field; the next run finds the field as it was and the
// computation as it was.
TEST_F(BadInputRunTest, NegativeAmountsTheReturnCannotCarryAreRefusedNamingTheFieldAndNothingIsStored) {
    struct Case {
        const char* client;
        const char* open;  // the keying that opens the page
        const char* field;
        const char* keyed;
        const char* shown;  // what the field shows before and after ("": not looked at)
    };
    // Restitution interest of 5.00 stored first: -1 keyed over it leaves it as it is.
    ASSERT_EQ(Run("ACME01", "page 39\nset 20090 = 5\nok\nleave\n").code, 0);
    const std::vector<Case> cases = {
        {"ACME01", "page 63\n", "21514", "-100,000", "0.00"},  // income tax deducted (box 515)
        {"ACME01", "page 60\n", "24702", "-50,000", "0.00"},   // double taxation relief (box 450)
        {"ACME01", "page 8\n", "21481", "-1", "0.00"},         // community investment relief (box 445)
        {"ACME01", "page 63\n", "21558", "-10", "0.00"},       // bank levy (box 495)
        {"ACME01", "page 39\n", "20090", "-1", "5.00"},        // restitution interest (box K10)
        {"ACME01", "page 4\n", "5007", "-850,000", ""},        // turnover (box 145)
        {"ACME01", "page 76\n", "31008", "-1,000", "0"},       // intangible fixed assets: gains (box 195)
        {"ACME01", "page 17\n", "11115", "-1", "0.00"},        // capital losses
        {"ACME01", "page 36\nselect 30101 = #1\n", "30211", "-1,000", ""},           // a royalty's gross amount
        {"OLD05", "page 31\ntab #3\npush Add\nset 24401 = Vessel\n", "1017", "-5,000", ""},  // tonnage tax profits
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.open) + c.field);
        const std::string before = Compute(c.client);
        const Result r = Run(c.client, std::string(c.open) + "set " + c.field + " = " + c.keyed + "\nok\nleave\n");
        EXPECT_NE(r.code, 0) << r.out;
        EXPECT_TRUE(Has(r.err, "field " + std::string(c.field) + " (") && Has(r.err, "takes no negative amounts"))
            << r.err;
        if (*c.shown != '\0') {
            const Result again = Run(c.client, std::string(c.open) + "expect field " + c.field + " = " + c.shown +
                                                   "\ncancel\nleave\n");
            EXPECT_EQ(again.code, 0) << again.err;
        }
        EXPECT_EQ(Compute(c.client), before);
    }
}

// A ship with no name and an asset with no date of purchase are never stored: the form names the field and stays,
// and a script that ends there fails naming it.
TEST_F(BadInputRunTest, AShipWithoutANameAndAnAssetWithoutAPurchaseDateAreRefused) {
    struct Case {
        const char* client;
        std::string script;
        const char* said;
    };
    const std::vector<Case> cases = {
        {"OLD05", "page 31\ntab #3\npush Add\nset 24401 = \nset 1017 = 5,000\nok\nanswer OK\n",
         "form \"Details of qualifying ship\" stays at field 24401 (Name of ship)"},
        {"BRIDGE02",
         "menu 11844\npush A\npush Insert Asset\nexpect form Assets\nset Asset category = 2\nset Description = Lathe\n"
         "set Purchase price = 10,000\nset Initial WDV = 10,000\nset WDA start date = 01/06/2023\nok\n",
         "form \"Assets\" stays at field 10012 (Date of purchase)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.said);
        const std::string before = Compute(c.client);
        const Result r = Run(c.client, c.script);
        EXPECT_EQ(r.code, 1) << r.out;
        EXPECT_TRUE(Has(r.err, c.said)) << r.err;
        EXPECT_EQ(Compute(c.client), before);
    }
}

// "AIA limit in force" emptied: the statutory limit is kept, and the person is told.
TEST_F(BadInputRunTest, AnAIALimitLeftEmptyKeepsTheStatutoryLimitAndSaysSo) {
    const fs::path transcript = dir_.string() + "_aia.txt";
    written_.push_back(transcript);
    const std::string statutory = Compute("BRIDGE02");
    ASSERT_EQ(Run("BRIDGE02", "menu 11844\npush F\nset AIA limit in force = 500000\nok\ncancel\nleave\n").code, 0);
    EXPECT_DOUBLE_EQ(json::parse(Compute("BRIDGE02"))["ctaps"][0]["aia_limit"].get<double>(), 500000);
    const fs::path emptied =
        Write("empty.key", "menu 11844\npush F\nset AIA limit in force = \nok\nanswer OK\ncancel\nleave\n");
    const Result r =
        Ctax("run " + Q(dir_) + " --client BRIDGE02 --script " + Q(emptied) + " --transcript " + Q(transcript));
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(Has(Slurp(transcript), "\"AIA limit in force\" was left empty: the statutory limit of \xC2\xA3"
                                       "1,000,000 is kept."))
        << Slurp(transcript);
    EXPECT_EQ(Compute("BRIDGE02"), statutory);
}

// ACME01's period has one CTAP, LONG03's two: a CTAP beyond them is refused on every route, naming what the period
// has, and nothing is written.
TEST_F(BadInputRunTest, EveryRouteThatTakesACtapRefusesOneThePeriodLacks) {
    struct Case {
        std::string args;
        std::string said;
    };
    const fs::path out = dir_.string() + "_out";
    written_.push_back(out);
    const std::string acme = "the period of client ACME01 ending 2024-03-31 has 1 CTAP (CTAP 1); nothing was";
    const std::vector<Case> cases = {
        {"run " + Q(dir_) + " --client ACME01 --event 1001 --ctap 4 --out " + Q(out), "--ctap 4: " + acme},
        {"run " + Q(dir_) + " --client ACME01 --event 1003 --ctap 2 --out " + Q(out), "--ctap 2: " + acme},
        {"run " + Q(dir_) + " --client ACME01 --event 1005 --ctap 3", "--ctap 3: " + acme},
        {"report " + Q(dir_) + " --client ACME01 --row 10 --ctap 2 --out " + Q(out), "--ctap 2: " + acme},
        {"report " + Q(dir_) + " --client LONG03 --row 10 --ctap 3 --out " + Q(out),
         "--ctap 3: the period of client LONG03 ending"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const Result r = Ctax(c.args);
        EXPECT_EQ(r.code, 1) << r.out;
        EXPECT_TRUE(Has(r.err, c.said)) << r.err;
        EXPECT_TRUE(!fs::exists(out) || fs::is_empty(out));
        EXPECT_FALSE(fs::exists(dir_ / "Internet" / "CT1_45382" / "CT1_45382.xml"));
    }
    const Result two = Ctax("report " + Q(dir_) + " --client LONG03 --row 10 --ctap 3 --out " + Q(out));
    EXPECT_TRUE(Has(two.err, "has 2 CTAPs (CTAPs 1 and 2)")) << two.err;
    // A CTAP the period has still runs.
    const Result ok = Ctax("run " + Q(dir_) + " --client ACME01 --event 1001 --ctap 1 --out " + Q(out));
    EXPECT_EQ(ok.code, 0) << ok.err;
}

// A company with 1,000,000,000,000 of profits: each box too narrow for its figure is marked as running over (an
// ellipsis where the figure stops) and the figure is printed in full under the page, never as 0.
TEST_F(BadInputRunTest, AFigureWiderThanItsBoxIsPrintedInFullNeverAsNought) {
    const json practice = {
        {"clients",
         json::array({{{"id", "HUGE01"},
                       {"name", "Huge Ltd"},
                       {"accounts", json::array({{{"number", 4000}, {"description", "Sales"}}})},
                       {"periods", json::array({{{"start", "2023-04-01"},
                                                 {"end", "2024-03-31"},
                                                 {"totals", {{"4000", 1000000000000LL}}}}})}}})}};
    ASSERT_EQ(Ctax("import " + Q(dir_) + " " + Q(Write("huge.json", practice.dump()))).code, 0);
    const fs::path out = dir_.string() + "_out";
    written_.push_back(out);
    const Result r = Ctax("report " + Q(dir_) + " --client HUGE01 --row 10 --out " + Q(out));
    ASSERT_EQ(r.code, 0) << r.err;
    const std::string text = Slurp(out / "HUGE01-CT600-CTAP1.txt");
    for (const char* box : {"155", "315", "430", "440", "475", "510", "525"}) {
        SCOPED_TRACE(box);
        const std::size_t at = text.find(std::string("\n") + box + " ");
        ASSERT_NE(at, std::string::npos);
        const std::string line = text.substr(at + 1, text.find('\n', at + 1) - at - 1);
        EXPECT_TRUE(line.size() >= 3 && line.compare(line.size() - 3, 3, "\xE2\x80\xA6") == 0) << line;
    }
    EXPECT_TRUE(Has(text, "In full:")) << text;
    EXPECT_TRUE(Has(text, "155 Trading profits: 1,000,000,000,000")) << text;
    EXPECT_TRUE(Has(text, "440 Corporation Tax chargeable \xE2\x80\x93 box 430 minus box 435: 250,000,000,000.00"))
        << text;
}

// ---- Owner-only files ----------------------------------------------------------------------------------------------

// Every path under the folder that a group or others may read, write or enter.
std::vector<std::string> OpenToOthers(const fs::path& dir, mode_t mask) {
    std::vector<std::string> open;
    struct stat st {};
    if (::lstat(dir.c_str(), &st) == 0 && (st.st_mode & mask) != 0) open.push_back(dir.string());
    for (const auto& e : fs::recursive_directory_iterator(dir))
        if (::lstat(e.path().c_str(), &st) == 0 && !S_ISLNK(st.st_mode) && (st.st_mode & mask) != 0)
            open.push_back(e.path().string());
    return open;
}

std::string Listed(const std::vector<std::string>& paths) {
    std::string text;
    for (const std::string& p : paths) text += p + "\n";
    return text;
}

TEST_F(BadInputRunTest, ADataFolderAndEverythingTheCommandsMakeInItIsItsOwnersAlone) {
    const fs::path dir = dir_.string() + "_private";
    written_.push_back(dir);
    const std::vector<std::string> commands = {
        "init {DIR}",
        "import {DIR} " + Q(Demo()),
        "clients {DIR}",
        "compute {DIR} --client ACME01",
        "report {DIR} --client ACME01 --row 10",
        "report {DIR} --client ACME01 --row 0",
        "run {DIR} --client ACME01 --event 1001",
        "mine {DIR} --client ACME01",
    };
    for (const std::string& command : commands) {
        std::string args = command;
        args.replace(args.find("{DIR}"), 5, Q(dir));
        const Result r = Ctax(args);
        ASSERT_EQ(r.code, 0) << command << ": " << r.err;
        EXPECT_EQ(Listed(OpenToOthers(dir, 077)), "") << "after " << command;
    }
    // A practice that shares the folder with its group: what the commands make is the group's too, never others'.
    std::string ini = Slurp(dir / "KQ.INI");
    ini.insert(ini.find("[PRACTICE]\n") + 11, "SHAREWITHGROUP=1\n");
    std::ofstream(dir / "KQ.INI", std::ios::trunc) << ini;
    const Result shared = Ctax("report " + Q(dir) + " --client BRIDGE02 --row 10");
    ASSERT_EQ(shared.code, 0) << shared.err;
    const std::string pdf = shared.out.substr(0, shared.out.find('\n'));
    struct stat st {};
    ASSERT_EQ(::stat(pdf.c_str(), &st), 0) << shared.out;
    EXPECT_EQ(st.st_mode & 0740, 0640u) << pdf;  // the owner's and the group's to read
    EXPECT_EQ(Listed(OpenToOthers(dir, 007)), "");
}

}  // namespace
