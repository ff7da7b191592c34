// The electronic return made by one command from the demo practice (`ctax run DIR --client ID --event 1005`):
// every demo company and CTAP from 1 April 2015 as a test return, checked as the tax authority checks it (the
// return schema, the envelope schema, its business rules, the IRmark worked out again from the file); the refusals
// with their reasons and nothing left behind; and the return kept whole or not at all when the run is killed.
#include <gtest/gtest.h>
#include <libxml/c14n.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xpath.h>
#include <openssl/evp.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "../recordstore/sqlite_integrity.h"
#include "ctax_runner.h"
#include "electronic_return_checks.h"
#include "kill_points.h"

namespace {

using namespace ctaxtest;
using json = nlohmann::json;

// The demo practice's agent and a password only the test knows.
constexpr const char* kDemoAgent = "8F3C2A10-5D4B-4E7A-9B61-2C0DE0A1B2C3";
constexpr const char* kPassword = "Gw-Sekr1t-4417";

// The text of the first element of the local name, "(none)" when there is none.
std::string Text(const std::string& xml, const std::string& element) { return ElementText(xml, element); }

// The amount of the first element of the local name; 0 for an amount the return does not state.
double Amount(const std::string& xml, const std::string& element) {
    const std::string text = Text(xml, element);
    return text == "(none)" ? 0.0 : std::stod(text);
}

class ElectronicReturnRunTest : public DataFolderTest {
protected:
    void SetUp() override {
        DataFolderTest::SetUp();
        config_ = dir_.string() + "_config";
        written_.push_back(config_);
        ::setenv("XDG_CONFIG_HOME", config_.c_str(), 1);
        ASSERT_NO_FATAL_FAILURE(ImportDemo());
        const fs::path password = Write("password.txt", std::string(kPassword) + "\n");
        const Result set = Ctax("credentials set " + Q(dir_) + " --agent " + kDemoAgent + " --user DEMOAGENT <" +
                                Q(password));
        ASSERT_EQ(set.code, 0) << set.err;
        SetGatewayTest(true);
    }
    void TearDown() override {
        ::unsetenv("XDG_CONFIG_HOME");
        DataFolderTest::TearDown();
    }
    void SetGatewayTest(bool test) {
        std::string ini = Slurp(dir_ / "KQ.INI");
        for (const char* line : {"GATEWAYTEST=0\n", "GATEWAYTEST=1\n"})
            for (std::size_t at = ini.find(line); at != std::string::npos; at = ini.find(line)) ini.erase(at, 14);
        const std::size_t section = ini.find("[CTAX]\n");
        if (test && section != std::string::npos) ini.insert(section + 7, "GATEWAYTEST=1\n");
        std::ofstream(dir_ / "KQ.INI", std::ios::trunc) << ini;
    }
    Result File(const std::string& id, const std::string& extra = "") {
        return Ctax("run " + Q(dir_) + " --client " + id + " --event 1005" + extra);
    }
    // Every file under the data folder's Internet folder, as paths relative to it.
    std::set<std::string> ReturnFiles() const {
        std::set<std::string> files;
        if (!fs::exists(dir_ / "Internet")) return files;
        for (const auto& e : fs::recursive_directory_iterator(dir_ / "Internet"))
            if (e.is_regular_file()) files.insert(fs::relative(e.path(), dir_ / "Internet").string());
        return files;
    }
    // The files under the Internet folder with their bytes; none when it is not there. What a stopped generation
    // left where a return is made (a folder named ".partial") is no return's and is left out.
    std::map<std::string, std::string> InternetSnapshot() const {
        std::map<std::string, std::string> files =
            fs::exists(dir_ / "Internet") ? Snapshot(dir_ / "Internet") : std::map<std::string, std::string>{};
        for (auto it = files.begin(); it != files.end();)
            it = it->first.find(".partial/") != std::string::npos ? files.erase(it) : std::next(it);
        return files;
    }
    // The error numbers of the tax authority's business rules the message breaks.
    std::multiset<std::string> RuleErrors(const fs::path& message) {
        const fs::path out = dir_.string() + "_rules.xml";
        written_.push_back(out);
        int code = 0;
        std::multiset<std::string> numbers = BusinessRuleErrors(message, out, &code);
        EXPECT_EQ(code, 0) << Slurp(out);
        return numbers;
    }
    // xmllint's verdict: the IRenvelope of the message against the return schema, the message against the envelope.
    void ExpectSchemasMet(const fs::path& message) {
        for (const char* made : {"_body.xml", "_lint.txt", "_catalog.xml"}) written_.push_back(dir_.string() + made);
        EXPECT_EQ(SchemaErrors(message, dir_.string()), "");
    }
    // The return of the CTAP ending on `end` is whole: its message under its name with the IRmark the file gives,
    // the IRmark kept for its transmission and its submission holding the same message.
    void ExpectWholeReturn(std::uint32_t clientNo, long end) {
        const std::string name = "CT" + std::to_string(clientNo) + "_" + std::to_string(end);
        const fs::path message = dir_ / "Internet" / name / (name + ".xml");
        ASSERT_TRUE(fs::exists(message));
        const std::string xml = Slurp(message);
        const std::string mark = Text(xml, "IRmark");
        EXPECT_EQ(IRmarkOf(xml), mark);
        const std::string kept = Slurp(dir_ / "Internet" / "IRmarks" / (name + "_1.txt"));
        EXPECT_EQ(kept.substr(0, kept.find('\n')), mark);
        const std::string submission = Slurp(dir_ / "Internet" / "Submissions" / (name + ".sub"));
        ASSERT_NE(submission.find('\n'), std::string::npos);
        EXPECT_EQ(submission.substr(submission.find('\n') + 1), xml);
    }
    fs::path config_;
};

// Every demo company and every CTAP of its periods from 1 April 2015, as a test return made by the one command:
// the message's path printed, the file owner-only, the return schema, the envelope schema and the business rules
// met with the demo accounts attached, the IRmark right, the password nowhere.
TEST_F(ElectronicReturnRunTest, EveryDemoCtapFromApril2015FilesATestReturnTheTaxAuthorityWouldTake) {
    const Result listed = Ctax("clients " + Q(dir_) + " --json");
    ASSERT_EQ(listed.code, 0) << listed.err;
    int returns = 0;
    for (const json& client : json::parse(listed.out)) {
        const std::string id = client["id"];
        for (const json& period : client["periods"]) {
            const std::string periodEnd = period["end"];
            const Result computed = Ctax("compute " + Q(dir_) + " --client " + id + " --period " + periodEnd + " --json");
            ASSERT_EQ(computed.code, 0) << computed.err;
            const json ctaps = json::parse(computed.out)["ctaps"];
            for (std::size_t k = 0; k < ctaps.size(); ++k) {
                const json& ctap = ctaps[k];
                SCOPED_TRACE(id + " period " + periodEnd + " CTAP " + std::to_string(k + 1));
                const fs::path transcript = Write(id + "_" + std::to_string(k) + "_t.txt", "");
                const Result r = File(id, " --period " + periodEnd + " --ctap " + std::to_string(k + 1) +
                                              " --transcript " + Q(transcript));
                if (ctap["start"].get<std::string>() < "2015-04-01") {
                    // No schema the tax authority holds takes this return: refused with the reason, nothing made.
                    EXPECT_EQ(r.code, 1);
                    EXPECT_NE(r.err.find("starting before 1 April 2015 cannot be filed electronically"),
                              std::string::npos)
                        << r.err;
                    EXPECT_TRUE(r.out.empty()) << r.out;
                    continue;
                }
                ++returns;
                ASSERT_EQ(r.code, 0) << r.err;
                const fs::path message = r.out.substr(0, r.out.find('\n'));
                ASSERT_TRUE(fs::is_regular_file(message)) << r.out;
                EXPECT_EQ(r.out, message.string() + "\n");
                EXPECT_EQ(message.parent_path().parent_path(), dir_ / "Internet");
                struct stat st {};
                ASSERT_EQ(::stat(message.c_str(), &st), 0);
                EXPECT_EQ(st.st_mode & 0777, 0600u);
                const std::string xml = Slurp(message);
                EXPECT_EQ(Text(xml, "To"), ctap["end"].get<std::string>());
                ExpectSchemasMet(message);
                EXPECT_EQ(IRmarkOf(xml), Text(xml, "IRmark"));

                // The demo company's own iXBRL accounts go with the return: box 80 is stated, the accounts are
                // attached, and the return breaks none of the rules (9113 and 9315 included).
                const std::multiset<std::string> errors = RuleErrors(message);
                EXPECT_EQ(Text(xml, "ThisPeriodAccounts"), "yes") << xml.substr(0, 2000);
                EXPECT_EQ(Text(xml, "NoAccountsReason"), "(none)");
                EXPECT_NE(Text(xml, "EncodedInlineXBRLDocument"), "(none)");
                EXPECT_EQ(r.err.find("written without accounts"), std::string::npos) << r.err;
                EXPECT_TRUE(errors.empty()) << "rule " << *errors.begin();
                // Box 440 is box 430 less box 435; box 435 is the marginal relief from 1 April 2023.
                const double net = Amount(xml, "NetCorporationTaxChargeable");
                EXPECT_NEAR(Amount(xml, "CorporationTax") - Amount(xml, "MarginalReliefForRingFenceTrades"), net, 0.001);
                EXPECT_NEAR(net, ctap["ct_chargeable"].get<double>(), 0.001);
                if (ctap["end"].get<std::string>() >= "2023-04-01") {
                    EXPECT_NEAR(Amount(xml, "MarginalReliefForRingFenceTrades"), ctap["marginal_relief"].get<double>(),
                                0.001);
                }
                // The associated companies section only for a CTAP ending on or after 1 April 2023.
                EXPECT_EQ(xml.find("<AssociatedCompanies>") != std::string::npos,
                          ctap["end"].get<std::string>() >= "2023-04-01")
                    << xml.substr(0, 3000);
                // Box 145: the turnover of the accounts' Sales (the turnover account group), as the return's
                // attached accounts tag it.
                EXPECT_GT(Amount(Text(xml, "Turnover"), "Total"), 0.0) << xml.substr(0, 3000);
                // Box 480 only with page CT600A enclosed.
                if (xml.find("<CT600A>yes</CT600A>") == std::string::npos) {
                    EXPECT_EQ(xml.find("<LoansToParticipators>"), std::string::npos);
                }

                // The password reaches no file, no output and no transcript.
                EXPECT_EQ(r.out.find(kPassword), std::string::npos);
                EXPECT_EQ(r.err.find(kPassword), std::string::npos);
                EXPECT_EQ(Slurp(transcript).find(kPassword), std::string::npos);
                for (const auto& e : fs::recursive_directory_iterator(dir_)) {
                    if (e.is_regular_file()) {
                        EXPECT_EQ(Slurp(e.path()).find(kPassword), std::string::npos) << e.path();
                    }
                }
                EXPECT_EQ(ReturnFiles().count(fs::relative(message, dir_ / "Internet").string() + ".tmp"), 0u);
            }
        }
    }
    EXPECT_EQ(returns, 8);  // ACME01, BRIDGE02, GRANGE06, LONG03 (two CTAPs), SMALL04 (two periods), TWIN07

    // ACME01: box 435 is the computation's marginal relief, box 440 its corporation tax chargeable.
    const json acme = json::parse(Ctax("compute " + Q(dir_) + " --client ACME01 --json").out)["ctaps"][0];
    EXPECT_NEAR(acme["marginal_relief"].get<double>(), 1172.54, 0.001);
    const std::string xml = Slurp(dir_ / "Internet" / "CT1_45382" / "CT1_45382.xml");
    EXPECT_EQ(Text(xml, "MarginalReliefForRingFenceTrades"), "1172.54");
    EXPECT_NEAR(Amount(Text(xml, "Turnover"), "Total"), 850000, 0.001);
    // The director's car, treated on its own at the special rate, is stated with the special rate pool (box 695),
    // not among the other allowances (box 725).
    EXPECT_NEAR(Amount(Text(xml, "MachineryAndPlantSpecialRatePool"), "CapitalAllowances"), 2369, 0.001) << xml;
    EXPECT_EQ(Text(Text(xml, "AllowancesAndCharges"), "Others"), "(none)") << xml;
    EXPECT_NEAR(Amount(xml, "NetCorporationTaxChargeable"), acme["ct_chargeable"].get<double>(), 0.001);
    // A return already kept is not written over unattended: the default answer keeps it.
    const auto before = Snapshot(dir_ / "Internet");
    const Result again = File("ACME01");
    EXPECT_EQ(again.code, 1);
    EXPECT_NE(again.err.find("has already been generated"), std::string::npos) << again.err;
    EXPECT_NE(again.err.find("--overwrite"), std::string::npos) << again.err;
    EXPECT_TRUE(Snapshot(dir_ / "Internet") == before);
    // --overwrite answers the question Yes: the return is made again, whole, under its name.
    const Result overwritten = File("ACME01", " --overwrite");
    EXPECT_EQ(overwritten.code, 0) << overwritten.err;
    const fs::path remade = overwritten.out.substr(0, overwritten.out.find('\n'));
    EXPECT_EQ(remade, dir_ / "Internet" / "CT1_45382" / "CT1_45382.xml") << overwritten.out;
    EXPECT_EQ(IRmarkOf(Slurp(remade)), Text(Slurp(remade), "IRmark"));
    // A script answers the question itself: the flag is for the unattended return only.
    EXPECT_EQ(Ctax("run " + Q(dir_) + " --client ACME01 --overwrite").code, 1);
}

// Without an agent, without credentials, a live return without the accounts' answer, or a return folder that cannot
// be written: exit 1, the reason on standard error, and no return (nor its IRmark or submission) left.
// TWIN07's Wholesale ceasing on 31 December 2023: its pools close with balancing allowances (main pool 10,000 and
// the forklift truck's 30,000, which takes no annual investment allowance in the year the trade ceases; special-rate
// pool 5,000), and the return states them with Retail's writing-down allowance of 7,200 (18% of 40,000) in the
// main pool's box; the tax authority would take it.
TEST_F(ElectronicReturnRunTest, ACeasedTradesBalancingAllowancesAreInTheReturn) {
    json practice = json::parse(Slurp(Demo()));
    for (json& client : practice["clients"])
        if (client["id"] == "TWIN07") client["trades"][1]["end"] = "2023-12-31";
    const Result imported = Ctax("import " + Q(dir_) + " " + Q(Write("ceased.json", practice.dump())));
    ASSERT_EQ(imported.code, 0) << imported.err;
    const Result computed = Ctax("compute " + Q(dir_) + " --client TWIN07 --json");
    ASSERT_EQ(computed.code, 0) << computed.err;
    const json ctap = json::parse(computed.out)["ctaps"].at(0);
    EXPECT_DOUBLE_EQ(ctap["balancing_allowances"].get<double>(), 45000.0) << computed.out;
    EXPECT_DOUBLE_EQ(ctap["special_pool"]["wdvcf"].get<double>(), 0.0) << computed.out;

    const Result r = File("TWIN07");
    ASSERT_EQ(r.code, 0) << r.err;
    const fs::path message = r.out.substr(0, r.out.find('\n'));
    const std::string xml = Slurp(message);
    const auto pool = [&](const char* name) {
        const std::size_t at = xml.find(std::string("<") + name + ">");
        return at == std::string::npos ? std::string() : xml.substr(at, xml.find(std::string("</") + name + ">", at) - at);
    };
    EXPECT_DOUBLE_EQ(Amount(pool("MachineryAndPlantMainPool"), "CapitalAllowances"), 47200.0) << xml.substr(0, 4000);
    EXPECT_DOUBLE_EQ(Amount(pool("MachineryAndPlantSpecialRatePool"), "CapitalAllowances"), 5000.0);
    ExpectSchemasMet(message);
    const std::multiset<std::string> errors = RuleErrors(message);
    EXPECT_TRUE(errors.empty()) << "rule " << *errors.begin();
}

// One trade's balancing allowance and another's balancing charge of the same CTAP are stated apart (CAA 2001 s.55:
// each trade's pool gives its own balancing adjustment). TWIN07's Wholesale ceases on 31 December 2023 as above:
// main pool 10,000 + forklift truck 30,000 (no AIA in the year it ceases) = 40,000 balancing allowance; special-rate
// pool 5,000 balancing allowance. Retail sells a machine of its main pool (bought in 2020) for 50,000 on 1 October
// 2023: 40,000 brought forward + 20,000 shop fittings - 20,000 AIA - 50,000 = -10,000, a balancing charge of 10,000
// and no writing-down allowance. Box 705 is Wholesale's 40,000 and box 710 Retail's 10,000 (not 30,000 and nothing,
// their net); the computation's figures were already apart: allowances 45,000, charges 10,000.
TEST_F(ElectronicReturnRunTest, OneTradesBalancingAllowanceAndAnothersChargeAreNotNetted) {
    json practice = json::parse(Slurp(Demo()));
    for (json& client : practice["clients"]) {
        if (client["id"] != "TWIN07") continue;
        client["trades"][1]["end"] = "2023-12-31";
        client["periods"][0]["assets"].push_back(json::parse(
            R"({"group":2,"number":3,"description":"Cutting machine","purchased":"2020-05-01","price":60000,)"
            R"("pool":"G","pooled":true,"disposed":"2023-10-01","disposal_value":50000,"trade":1})"));
    }
    const Result imported = Ctax("import " + Q(dir_) + " " + Q(Write("netted.json", practice.dump())));
    ASSERT_EQ(imported.code, 0) << imported.err;
    const Result computed = Ctax("compute " + Q(dir_) + " --client TWIN07 --json");
    ASSERT_EQ(computed.code, 0) << computed.err;
    const json ctap = json::parse(computed.out)["ctaps"].at(0);
    EXPECT_DOUBLE_EQ(ctap["balancing_allowances"].get<double>(), 45000.0) << computed.out;
    EXPECT_DOUBLE_EQ(ctap["balancing_charges"].get<double>(), 10000.0) << computed.out;

    const Result r = File("TWIN07");
    ASSERT_EQ(r.code, 0) << r.err;
    const fs::path message = r.out.substr(0, r.out.find('\n'));
    const std::string xml = Slurp(message);
    const auto pool = [&](const char* name) {
        const std::size_t at = xml.find(std::string("<") + name + ">");
        return at == std::string::npos ? std::string() : xml.substr(at, xml.find(std::string("</") + name + ">", at) - at);
    };
    EXPECT_DOUBLE_EQ(Amount(pool("MachineryAndPlantMainPool"), "CapitalAllowances"), 40000.0) << xml.substr(0, 4000);
    EXPECT_DOUBLE_EQ(Amount(pool("MachineryAndPlantMainPool"), "BalancingCharges"), 10000.0) << xml.substr(0, 4000);
    EXPECT_DOUBLE_EQ(Amount(pool("MachineryAndPlantSpecialRatePool"), "CapitalAllowances"), 5000.0);
    ExpectSchemasMet(message);
    const std::multiset<std::string> errors = RuleErrors(message);
    EXPECT_TRUE(errors.empty()) << "rule " << *errors.begin();
}

// Full expensing (CAA 2001 s.45S, FA 2023 s.7) is box 688, out of the main pool's box 705. BRIDGE02's year to 31
// December 2023 straddles 1 April 2023; two pieces of main-rate plant with the 100% first-year allowance ticked go
// into its main pool: a press of 50,000 bought on 1 June 2023, which takes full expensing, and a lathe of 12,000
// bought on 1 February 2023, before it began, whose 100% allowance stays with the pool's box. By hand: the main
// pool's 100% allowance 50,000 + 12,000 = 62,000, its writing-down allowance 42,000 x 18% = 7,560 (the demo's
// additions take the annual investment allowance); box 688 = 50,000, box 705 = 7,560 + 12,000 = 19,560, no charge
// in box 689. The return meets the schema and the business rules (688 only for a period ending after 31 March 2023).
// The same press with nothing ticked takes the annual investment allowance instead: no box 688, box 705 the same.
TEST_F(ElectronicReturnRunTest, FullExpensingIsBox688OutOfTheMainPool) {
    struct Case {
        const char* name;
        const char* pressPool;
        bool pressTicked;
        double box688, box705, mainFya100;
    } cases[] = {
        {"press full-expensed", "G", true, 50000, 19560, 62000},
        {"press not ticked", "G", false, 0, 19560, 12000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        json practice = json::parse(Slurp(Demo()));
        json clients = json::array();
        for (json& client : practice["clients"]) {
            if (client["id"] != "BRIDGE02") continue;
            client["trade_began"] = "2005-01-02";
            json press = json::parse(R"({"group":2,"number":90,"description":"Press","purchased":"2023-06-01",)"
                                     R"("price":50000,"pooled":true})");
            press["pool"] = c.pressPool;
            press["first_year_100"] = c.pressTicked;
            client["periods"][0]["assets"].push_back(press);
            client["periods"][0]["assets"].push_back(json::parse(
                R"({"group":2,"number":91,"description":"Lathe","purchased":"2023-02-01","price":12000,)"
                R"("pool":"G","pooled":true,"first_year_100":true})"));
            clients.push_back(client);
        }
        practice["clients"] = clients;
        const Result imported = Ctax("import " + Q(dir_) + " " + Q(Write("fullexpensing.json", practice.dump())));
        ASSERT_EQ(imported.code, 0) << imported.err;
        const Result computed = Ctax("compute " + Q(dir_) + " --client BRIDGE02 --json");
        ASSERT_EQ(computed.code, 0) << computed.err;
        const json ctap = json::parse(computed.out)["ctaps"].at(0);
        ASSERT_DOUBLE_EQ(ctap["general_pool"]["fya100"].get<double>(), c.mainFya100) << computed.out;
        ASSERT_DOUBLE_EQ(ctap["general_pool"]["wda"].get<double>(), 7560) << computed.out;

        const Result r = File("BRIDGE02", " --overwrite");
        ASSERT_EQ(r.code, 0) << r.err;
        const fs::path message = r.out.substr(0, r.out.find('\n'));
        const std::string xml = Slurp(message);
        const auto group = [&](const char* name) {
            const std::size_t at = xml.find(std::string("<") + name + ">");
            return at == std::string::npos ? std::string()
                                           : xml.substr(at, xml.find(std::string("</") + name + ">", at) - at);
        };
        EXPECT_DOUBLE_EQ(Amount(group("FullExpensing"), "CapitalAllowances"), c.box688) << xml.substr(0, 4000);
        EXPECT_EQ(Text(group("FullExpensing"), "BalancingCharges"), "(none)");
        EXPECT_DOUBLE_EQ(Amount(group("MachineryAndPlantMainPool"), "CapitalAllowances"), c.box705);
        ExpectSchemasMet(message);
        const std::multiset<std::string> errors = RuleErrors(message);
        EXPECT_TRUE(errors.empty()) << "rule " << *errors.begin();
    }
}

TEST_F(ElectronicReturnRunTest, ARefusedReturnSaysWhyAndLeavesNothing) {
    enum Arrange { kNoCredentials, kNoAgent, kLiveWithoutAccounts, kFolderNotWritable };
    const struct {
        const char* name;
        Arrange arrange;
        const char* reason;
    } cases[] = {
        {"no credentials", kNoCredentials, "no gateway credentials are kept for the client's agent"},
        {"no agent", kNoAgent, "the client has no agent"},
        {"live return without accounts or a reason", kLiveWithoutAccounts,
         "The accounts for the return period must be ticked, or a reason given for their absence."},
        {"return folder cannot be written", kFolderNotWritable, "could not be written"},
    };
    // The folder as each case starts from.
    const fs::path whole = dir_.string() + "_whole";
    written_.push_back(whole);
    fs::copy(dir_, whole, fs::copy_options::recursive);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir_ / "Internet");
        SetGatewayTest(true);
        switch (c.arrange) {
            case kNoCredentials:
                ASSERT_EQ(Ctax("credentials clear " + Q(dir_) + " --agent " + kDemoAgent).code, 0);
                break;
            case kNoAgent: {
                std::string practice = Slurp(Demo());
                const std::string agent = "      \"id\": \"ACME01\",\n      \"agent\": 1,\n";
                ASSERT_NE(practice.find(agent), std::string::npos);
                practice.replace(practice.find(agent), agent.size(), "      \"id\": \"ACME01\",\n");
                const Result r = Ctax("import " + Q(dir_) + " " + Q(Write("noagent.json", practice)));
                ASSERT_EQ(r.code, 0) << r.err;
                break;
            }
            case kLiveWithoutAccounts: {
                // ACME01's HMRC copy of its accounts taken out of the store: the return has no accounts to attach.
                std::string index = Slurp(dir_ / "Documents" / "index.txt");
                const std::size_t at = index.find("ACME01-accounts");
                ASSERT_NE(at, std::string::npos);
                const std::size_t from = index.rfind('\n', at);
                const std::size_t from2 = from == std::string::npos ? 0 : from + 1;
                index.erase(from2, index.find('\n', at) + 1 - from2);
                std::ofstream(dir_ / "Documents" / "index.txt", std::ios::trunc) << index;
                SetGatewayTest(false);
                break;
            }
            case kFolderNotWritable:
                // A file where the return's folder goes: nothing can be written there (root writes into a folder
                // whatever its mode).
                fs::create_directories(dir_ / "Internet");
                std::ofstream(dir_ / "Internet" / "CT1_45382") << "not a folder";
                break;
        }
        const std::set<std::string> before = ReturnFiles();
        const Result r = File("ACME01");
        EXPECT_EQ(r.code, 1) << r.out;
        EXPECT_TRUE(r.out.empty()) << r.out;
        EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
        EXPECT_TRUE(ReturnFiles() == before) << r.err;
        EXPECT_FALSE(fs::exists(dir_ / "Internet" / "CT1_45382" / "CT1_45382.xml"));
        // Put back for the next case.
        fs::remove_all(dir_);
        fs::copy(whole, dir_, fs::copy_options::recursive);
        const fs::path password = Write("password.txt", std::string(kPassword) + "\n");
        ASSERT_EQ(Ctax("credentials set " + Q(dir_) + " --agent " + kDemoAgent + " --user DEMOAGENT <" + Q(password)).code,
                  0);
    }
}

// The paths under the data folder that a transcript names, each once.
std::set<std::string> PathsNamed(const std::string& transcript, const std::string& folder) {
    std::set<std::string> paths;
    for (std::size_t at = transcript.find(folder + "/"); at != std::string::npos;
         at = transcript.find(folder + "/", at + 1)) {
        const std::size_t end = transcript.find_first_of(" ,)\n", at);
        paths.insert(transcript.substr(at, end == std::string::npos ? std::string::npos : end - at));
    }
    return paths;
}

// However the return is made (the keying script of the README, then the unattended launch made again over it with
// --overwrite), every file its transcript names is there once the command has ended: the computation made for the
// return, and the viewer's rendering and XML.
TEST_F(ElectronicReturnRunTest, TheTranscriptNamesOnlyFilesThatAreThereWhenTheRunEnds) {
    const fs::path keys = Write("return.key", "menu 11886\nok\nanswer PDF file\ncancel\nok\nleave\n");
    const struct {
        const char* name;
        std::string args;
        std::vector<std::string> named;  // texts the transcript must hold
    } runs[] = {
        {"keyed", "--script " + Q(keys), {"Corporation Tax written: ", "The return viewer shows "}},
        {"launched again over the first", "--event 1005 --overwrite",
         {"Corporation Tax written: ", "The return viewer shows "}},
    };
    for (const auto& run : runs) {
        SCOPED_TRACE(run.name);
        const fs::path transcript = dir_.string() + "_transcript.txt";
        written_.push_back(transcript);
        const Result r = Ctax("run " + Q(dir_) + " --client ACME01 " + run.args + " --transcript " + Q(transcript));
        const std::string t = Slurp(transcript);
        ASSERT_EQ(r.code, 0) << r.err << t;
        for (const std::string& text : run.named) EXPECT_NE(t.find(text), std::string::npos) << text << "\n" << t;
        const std::set<std::string> named = PathsNamed(t, dir_.string());
        EXPECT_GE(named.size(), 2u) << t;
        for (const std::string& path : named) EXPECT_TRUE(fs::is_regular_file(path)) << path << "\n" << t;
        ExpectWholeReturn(1, 45382);
    }
}

// An accounts document whose DOCTYPE declares entities (one naming a file of the machine) is never attached: the
// return is refused naming the document, and nothing of it is left.
TEST_F(ElectronicReturnRunTest, AnAccountsDocumentDeclaringEntitiesIsRefusedNamingIt) {
    fs::path accounts;
    for (const auto& e : fs::recursive_directory_iterator(dir_ / "Documents"))
        if (e.path().filename().string().rfind("ACME01-accounts", 0) == 0) accounts = e.path();
    ASSERT_FALSE(accounts.empty());
    std::string text = Slurp(accounts);
    const std::size_t declaration = text.find("?>");
    text.insert(declaration == std::string::npos ? 0 : declaration + 2,
                "\n<!DOCTYPE html [<!ENTITY xxe SYSTEM \"file:///etc/hostname\">]>\n");
    std::ofstream(accounts, std::ios::binary | std::ios::trunc) << text;
    const std::set<std::string> before = ReturnFiles();
    const Result r = File("ACME01");
    EXPECT_EQ(r.code, 1) << r.out;
    EXPECT_NE(r.err.find(accounts.filename().string()), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("declares entities in its DOCTYPE"), std::string::npos) << r.err;
    EXPECT_TRUE(ReturnFiles() == before) << r.err;
}

// The return is kept whole or not at all: runs killed at points spread over the writes of a whole run leave either no
// return of the CTAP or a whole one, and the next run makes the return or keeps the whole one as it is.
TEST_F(ElectronicReturnRunTest, AKilledRunLeavesAWholeReturnOrNone) {
    const std::uint32_t clientNo = 1;
    const long end = 45382;  // ACME01's CTAP ends on 31 March 2024
    // The steps of a run from where each killed run starts: the records as a whole run left them, no return kept.
    ASSERT_EQ(File("ACME01").code, 0);
    fs::remove_all(dir_ / "Internet");
    const std::string run = "run " + Q(dir_) + " --client ACME01 --event 1005";
    Result first;
    const long steps = CountedRun(run, &first).own;
    ASSERT_EQ(first.code, 0) << first.err;
    ASSERT_GT(steps, 0);
    const std::string name = "CT" + std::to_string(clientNo) + "_" + std::to_string(end);
    const fs::path message = dir_ / "Internet" / name / (name + ".xml");
    int killedBefore = 0;
    int killedAfter = 0;
    // Ten points spread over the run's writes, from its first to its last.
    for (const long step : SpreadPoints(steps, 10)) {
        SCOPED_TRACE("kill at step " + std::to_string(step) + " of " + std::to_string(steps));
        fs::remove_all(dir_ / "Internet");
        const Result killed = KilledAtStep(run, step);
        ASSERT_TRUE(Killed(killed)) << "not killed there (" << killed.code << ") " << killed.err;
        // Right after the kill: a return under its name is a whole one, and without it the return's folder holds
        // nothing (its attachments go in with it); every record file is whole.
        const bool kept = fs::exists(message);
        if (kept) {
            ExpectWholeReturn(clientNo, end);
            ++killedAfter;
        } else {
            ++killedBefore;
            if (fs::exists(message.parent_path()))
                for (const auto& e : fs::directory_iterator(message.parent_path()))
                    ADD_FAILURE() << "left in the return's folder without its return: " << e.path();
        }
        for (const auto& e : fs::recursive_directory_iterator(dir_))
            if (e.is_regular_file() && e.path().extension() == ".kql")
                EXPECT_EQ(IntegrityCheck(e.path().string()), "ok") << e.path();
        const auto before = InternetSnapshot();
        const Result next = File("ACME01");
        if (kept) {
            // The whole return stays as it is: unattended, a kept return is not written over.
            EXPECT_EQ(next.code, 1) << next.err;
            EXPECT_NE(next.err.find("has already been generated"), std::string::npos) << next.err;
            EXPECT_TRUE(InternetSnapshot() == before);
        } else {
            // Whatever half was made is gone and the return is made whole.
            EXPECT_EQ(next.code, 0) << next.err;
            EXPECT_EQ(next.out, message.string() + "\n") << next.err;
            ExpectWholeReturn(clientNo, end);
            for (const std::string& f : ReturnFiles()) {
                EXPECT_EQ(f.find(".partial"), std::string::npos) << f;
            }
        }
    }
    // The kills fell on both sides of the return's keeping.
    EXPECT_GT(killedBefore, 0);
    EXPECT_GT(killedAfter, 0);
}

// A ring fence trade keyed on page 37 bears the supplementary charge on its adjusted ring fence profits (CTA 2010
// s.330: financing costs are not deducted; 10% for a period after 31 December 2015), which reaches tax chargeable
// and a return the tax authority would take.
TEST_F(ElectronicReturnRunTest, ARingFenceTradeKeyedOnItsPageBearsTheSupplementaryCharge) {
    const json before = json::parse(Ctax("compute " + Q(dir_) + " --client ACME01 --json").out)["ctaps"][0];
    // Profits 100,000 with 20,000 of financing costs disallowed: adjusted profits 120,000; less losses brought
    // forward 10,000 and a field allowance of 5,000: net profits 105,000; charge 10% x 105,000 = 10,500.
    const fs::path keyed = Write("rf.txt",
                                 "page 37\n"
                                 "expect form Ring Fence Trades (CT600I)\n"
                                 "set Profits of ring fence trades = 100000\n"
                                 "set Disallowed financing costs related to the company = 20000\n"
                                 "set Losses brought forward deducted = 10000\n"
                                 "set Field allowance = 5000\n"
                                 "ok\n"
                                 "page 37\n"
                                 "expect field Adjusted ring fence profits = 120000\n"
                                 "expect field Net profits subject to the supplementary charge = 105000\n"
                                 "expect field Tax at the supplementary charge rate = 10500\n"
                                 "expect field Supplementary charge of the CTAP = 10500\n"
                                 "cancel\n"
                                 "leave\n");
    const Result run = Ctax("run " + Q(dir_) + " --client ACME01 --script " + Q(keyed));
    ASSERT_EQ(run.code, 0) << run.err << run.out;
    const json after = json::parse(Ctax("compute " + Q(dir_) + " --client ACME01 --json").out)["ctaps"][0];
    EXPECT_NEAR(after["tax_chargeable"].get<double>() - before["tax_chargeable"].get<double>(), 10500, 0.001);

    const Result r = File("ACME01");
    ASSERT_EQ(r.code, 0) << r.err;
    const fs::path message = r.out.substr(0, r.out.find('\n'));
    const std::string xml = Slurp(message);
    ExpectSchemasMet(message);
    const std::multiset<std::string> errors = RuleErrors(message);
    EXPECT_TRUE(errors.empty()) << "rule " << *errors.begin();
    EXPECT_EQ(Text(xml, "CT600I"), "yes");
    EXPECT_NEAR(Amount(xml, "SupplementaryCharge"), 10500, 0.001);
    // The supplementary page's own section (the main return states trading profits under the same names).
    const std::string ringFence = Text(xml, "RingFenceTrade");
    EXPECT_EQ(Text(ringFence, "Profits"), "yes") << "the trades made profits (box I5)";
    EXPECT_NEAR(Amount(ringFence, "RevisedProfits"), 120000, 0.001);
    EXPECT_NEAR(Amount(ringFence, "NetProfits"), 105000, 0.001);
    EXPECT_NEAR(Amount(ringFence, "SupplementaryChargeTax"), 10500, 0.001);
    EXPECT_NEAR(Amount(xml, "TaxChargeable"), after["tax_chargeable"].get<double>(), 0.001);
}

// Controlled foreign companies keyed through Data Entry > Controlled Foreign Companies: the tax chargeable of the one
// charged is the CFC charge, which the tax payable takes in (boxes 490 and 500), and the return that states it and
// the company exempt, with page CT600B marked as enclosed, is one the tax authority would take.
TEST_F(ElectronicReturnRunTest, AControlledForeignCompanyKeyedOnItsPageIsFiledWithItsCharge) {
    const json before = json::parse(Ctax("compute " + Q(dir_) + " --client ACME01 --json").out)["ctaps"][0];
    const fs::path keyed = Write("cfc.txt",
                                 "menu 20020\n"
                                 "expect form Controlled Foreign Companies (CT600B)\n"
                                 "set Name of the controlled foreign company = Offshore Widgets SA\n"
                                 "set Territory of residence = Ruritania\n"
                                 "set Exemption due = None\n"
                                 "set Percentage of apportioned profits and creditable tax = 100\n"
                                 "set Chargeable profits = 40000\n"
                                 "set Tax on chargeable profits = 10000\n"
                                 "set Creditable tax = 4000\n"
                                 "set Tax chargeable = 6000\n"
                                 "push Store company\n"
                                 "choose Company = New company\n"
                                 "set Name of the controlled foreign company = Exempt Holdings BV\n"
                                 "set Territory of residence = Netherlands\n"
                                 "set Exemption due = Excluded territories exemption\n"
                                 "ok\n"
                                 "leave\n");
    const Result run = Ctax("run " + Q(dir_) + " --client ACME01 --script " + Q(keyed));
    ASSERT_EQ(run.code, 0) << run.err << run.out;
    // Tax chargeable rises by the CFC charge: 40,000 of profits apportioned whole, tax on them 10,000 less 4,000 of
    // creditable tax: 6,000. The exempt company is charged nothing.
    const json after = json::parse(Ctax("compute " + Q(dir_) + " --client ACME01 --json").out)["ctaps"][0];
    EXPECT_NEAR(after["tax_chargeable"].get<double>() - before["tax_chargeable"].get<double>(), 6000, 0.001);

    const Result r = File("ACME01");
    ASSERT_EQ(r.code, 0) << r.err;
    const fs::path message = r.out.substr(0, r.out.find('\n'));
    const std::string xml = Slurp(message);
    ExpectSchemasMet(message);
    const std::multiset<std::string> errors = RuleErrors(message);
    EXPECT_TRUE(errors.empty()) << "rule " << *errors.begin();
    EXPECT_EQ(IRmarkOf(xml), Text(xml, "IRmark"));
    EXPECT_EQ(Text(xml, "CT600B"), "yes");
    EXPECT_NEAR(Amount(xml, "CFCtaxPayable"), 6000, 0.001);
    EXPECT_NEAR(Amount(xml, "CFCandBankLevyTotal"), 6000, 0.001);
    EXPECT_NEAR(Amount(xml, "TaxChargeable"), after["tax_chargeable"].get<double>(), 0.001);
    const std::string page = Text(xml, "ControlledForeignCompanies");
    const std::size_t second = page.find("</CompanyInformation>");
    ASSERT_NE(second, std::string::npos) << page;
    const std::string charged = page.substr(0, second);
    const std::string exempt = page.substr(second);
    EXPECT_EQ(Text(charged, "Name"), "Offshore Widgets SA");
    EXPECT_EQ(Text(charged, "ExemptionDue"), "(none)") << "a company charged states its calculation";
    EXPECT_EQ(Text(charged, "Percentage"), "100.00");
    EXPECT_NEAR(Amount(charged, "ChargeableProfits"), 40000, 0.001);
    EXPECT_NEAR(Amount(charged, "TaxOnChargeable"), 10000, 0.001);
    EXPECT_NEAR(Amount(charged, "CreditableTax"), 4000, 0.001);
    EXPECT_NEAR(Amount(charged, "CFCchargeDue"), 6000, 0.001);
    EXPECT_EQ(Text(exempt, "Name"), "Exempt Holdings BV");
    EXPECT_EQ(Text(exempt, "ExemptionDue"), "Excluded territories exemption");
    EXPECT_EQ(Text(exempt, "CFCTaxCalculation"), "(none)");
    EXPECT_NEAR(Amount(page, "TotalTaxChargeable"), 10000, 0.001);
    EXPECT_NEAR(Amount(page, "TotalCreditableTax"), 4000, 0.001);
    EXPECT_NEAR(Amount(page, "TotalCFCtaxChargeble"), 6000, 0.001);

    // The printed CT600 (report row 10): box 100 marks page CT600B as enclosed, boxes 490 and 500 hold the charge,
    // and the page lists both companies with the total of the charge (B30).
    const Result printed = Ctax("report " + Q(dir_) + " --client ACME01 --row 10 --out " + Q(dir_ / "ct600"));
    ASSERT_EQ(printed.code, 0) << printed.err;
    const std::string text = Slurp(dir_ / "ct600" / "ACME01-CT600-CTAP1.txt");
    const auto Line = [&](const std::string& start) {
        const std::size_t at = text.find("\n" + start);
        return at == std::string::npos ? std::string() : text.substr(at + 1, text.find('\n', at + 1) - at - 1);
    };
    EXPECT_NE(Line("100 Controlled foreign companies").find(" X"), std::string::npos) << text.substr(0, 6000);
    EXPECT_NE(Line("490 ").find("6,000.00"), std::string::npos) << Line("490 ");
    EXPECT_NE(Line("500 ").find("6,000.00"), std::string::npos) << Line("500 ");
    for (const char* shown : {"Offshore Widgets SA", "Exempt Holdings BV"})
        EXPECT_NE(text.find(shown), std::string::npos) << shown;
    EXPECT_NE(Line("B30 ").find("6,000.00"), std::string::npos) << Line("B30 ");
}

// A company keyed with neither an exemption nor chargeable profits has no place in the return: the return is
// refused naming the company and nothing is kept.
TEST_F(ElectronicReturnRunTest, AControlledForeignCompanyTheReturnCannotStateIsNamedAndNoReturnIsKept) {
    const fs::path keyed = Write("idle.txt",
                                 "menu 20020\n"
                                 "set Name of the controlled foreign company = Idle Holdings SA\n"
                                 "set Territory of residence = Ruritania\n"
                                 "ok\n"
                                 "leave\n");
    const Result run = Ctax("run " + Q(dir_) + " --client ACME01 --script " + Q(keyed));
    ASSERT_EQ(run.code, 0) << run.err << run.out;
    const std::set<std::string> before = ReturnFiles();
    const Result r = File("ACME01");
    EXPECT_EQ(r.code, 1) << r.out;
    EXPECT_NE(r.err.find("the controlled foreign company 1 \"Idle Holdings SA\" states neither the exemption it is "
                         "due nor chargeable profits"),
              std::string::npos)
        << r.err;
    EXPECT_TRUE(ReturnFiles() == before) << r.err;
}

// A claim to group relief needs the other company's tax reference in the return, and a new return its authorisation:
// a claim kept without either is named by its company and where to key what it lacks before a return is made, not
// by the schema's element; with both the return is made and carries the reference as keyed.
TEST_F(ElectronicReturnRunTest, AGroupClaimWithoutATaxReferenceIsNamedBeforeTheReturn) {
    const auto withClaim = [&](const json& reference, bool authorised = true) {
        json practice = json::parse(std::ifstream(Demo()));
        json claim = {{"kind", 1},           {"company", "Sister Trading Ltd"}, {"period_start", "2023-04-01"},
                      {"period_end", "2024-03-31"}, {"amount", 5000},
                      {"authorisation", {{"person", "Jane Smith"}, {"company", "Acme Holdings Ltd"}, {"status", "DIRECTOR"}}}};
        if (!reference.is_null()) claim["reference"] = reference;
        if (!authorised) claim.erase("authorisation");
        for (json& c : practice["clients"])
            if (c["id"] == "ACME01") c["periods"].back()["group_relief"] = json::array({claim});
        const Result imported = Ctax("import " + Q(dir_) + " " + Q(Write("claim.json", practice.dump())));
        ASSERT_EQ(imported.code, 0) << imported.err;
    };
    withClaim(nullptr);
    const std::set<std::string> before = ReturnFiles();
    const Result refused = File("ACME01");
    EXPECT_EQ(refused.code, 1) << refused.out;
    EXPECT_NE(refused.err.find("Group claim from Sister Trading Ltd: no tax reference; key it on Group and Consortium"),
              std::string::npos)
        << refused.err;
    EXPECT_EQ(refused.err.find("AmountClaimed"), std::string::npos) << refused.err;
    EXPECT_EQ(ReturnFiles(), before);

    // A new return's claim needs its authorisation too.
    withClaim(json::array({"", "ABCDEF", "7890"}), false);
    const Result unauthorised = File("ACME01");
    EXPECT_EQ(unauthorised.code, 1) << unauthorised.out;
    EXPECT_NE(unauthorised.err.find("Group claim from Sister Trading Ltd: no authorisation of the claim for a new "
                                    "return; key it on Group and Consortium"),
              std::string::npos)
        << unauthorised.err;

    withClaim(json::array({"", "ABCDEF", "7890"}));
    const Result made = File("ACME01");
    ASSERT_EQ(made.code, 0) << made.err;
    const std::string xml = Slurp(made.out.substr(0, made.out.find('\n')));
    EXPECT_NE(xml.find("<TaxReference>ABCDEF7890</TaxReference>"), std::string::npos) << Text(xml, "ClaimToGroupRelief");
}

}  // namespace
