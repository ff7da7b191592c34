// The demo practice's iXBRL accounts: made by the import from each company's ledger totals for every period its
// version-3 return covers, kept in the document store as the HMRC copy, tagged only with FRC core taxonomy names.
#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>
#include <openssl/evp.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "ctax_runner.h"

namespace {

using namespace ctaxtest;

// The FRC core taxonomy's element definitions: name -> "type periodType abstract".
std::map<std::string, std::string> FrcCoreElements() {
    std::map<std::string, std::string> elements;
    std::ifstream in(fs::path(CTAX_SOURCE_DIR) / "data" / "hmrc" / "taxonomy" /
                     "frc-core-2014-09-01-elements.tsv");
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::string> f;
        std::stringstream fields(line);
        for (std::string field; std::getline(fields, field, '\t');) f.push_back(field);
        if (f.size() >= 5) elements[f[0]] = f[2] + " " + f[3] + " " + f[4];
    }
    return elements;
}

struct Fact {
    std::string name;
    std::string context;
    std::string unit;
    double value = 0;  // signed
};

struct AccountsDocument {
    bool parsed = false;
    std::string identifier, start, end;
    std::vector<Fact> facts;
    double Value(const std::string& name) const {
        for (const Fact& f : facts)
            if (f.name == name) return f.value;
        return -1e300;
    }
};

std::string XPathText(xmlXPathContext* ctx, const char* path) {
    xmlXPathObject* o = xmlXPathEvalExpression(reinterpret_cast<const xmlChar*>(path), ctx);
    std::string text;
    if (o != nullptr && o->nodesetval != nullptr && o->nodesetval->nodeNr > 0) {
        xmlChar* t = xmlNodeGetContent(o->nodesetval->nodeTab[0]);
        text = reinterpret_cast<const char*>(t);
        xmlFree(t);
    }
    xmlXPathFreeObject(o);
    return text;
}

// The document read as XML (it must be well formed), its context and its numeric facts.
AccountsDocument Read(const std::string& text) {
    AccountsDocument out;
    xmlDoc* doc = xmlReadMemory(text.data(), static_cast<int>(text.size()), "a.xhtml", nullptr,
                                XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (doc == nullptr) return out;
    out.parsed = true;
    xmlXPathContext* ctx = xmlXPathNewContext(doc);
    xmlXPathRegisterNs(ctx, BAD_CAST "ix", BAD_CAST "http://www.xbrl.org/2008/inlineXBRL");
    xmlXPathRegisterNs(ctx, BAD_CAST "xbrli", BAD_CAST "http://www.xbrl.org/2003/instance");
    out.identifier = XPathText(ctx, "//xbrli:context[@id='cy']/xbrli:entity/xbrli:identifier");
    out.start = XPathText(ctx, "//xbrli:context[@id='cy']/xbrli:period/xbrli:startDate");
    out.end = XPathText(ctx, "//xbrli:context[@id='cy']/xbrli:period/xbrli:endDate");
    xmlXPathObject* o = xmlXPathEvalExpression(BAD_CAST "//ix:nonFraction", ctx);
    for (int i = 0; o != nullptr && o->nodesetval != nullptr && i < o->nodesetval->nodeNr; ++i) {
        xmlNode* n = o->nodesetval->nodeTab[i];
        auto attribute = [n](const char* name) {
            xmlChar* v = xmlGetProp(n, BAD_CAST name);
            std::string s = v != nullptr ? reinterpret_cast<const char*>(v) : "";
            xmlFree(v);
            return s;
        };
        xmlChar* t = xmlNodeGetContent(n);
        std::string digits;
        for (const char* c = reinterpret_cast<const char*>(t); *c != '\0'; ++c)
            if (*c != ',') digits += *c;
        xmlFree(t);
        out.facts.push_back({attribute("name"), attribute("contextRef"), attribute("unitRef"),
                             (attribute("sign") == "-" ? -1.0 : 1.0) * std::stod(digits)});
    }
    xmlXPathFreeObject(o);
    xmlXPathFreeContext(ctx);
    xmlFreeDoc(doc);
    return out;
}

class DemoAccountsRunTest : public DataFolderTest {
protected:
    // The stored accounts documents by their file name.
    std::map<std::string, std::string> StoredAccounts() const {
        std::map<std::string, std::string> files;
        if (!fs::exists(dir_ / "Documents")) return files;
        for (const auto& e : fs::recursive_directory_iterator(dir_ / "Documents"))
            if (e.is_regular_file() && e.path().extension() == ".xhtml")
                files[e.path().filename().string()] = Slurp(e.path());
        return files;
    }
};

// Each company with a version-3 period has its own accounts of each such period, listed as the final HMRC copy of
// the period; the facts are FRC core names of monetary duration items in the period's context, the figures the
// ledger's, the lines adding up; importing the demo again adds nothing.
TEST_F(DemoAccountsRunTest, EachVersion3PeriodCarriesItsOwnAccountsTaggedWithFrcNames) {
    ASSERT_NO_FATAL_FAILURE(ImportDemo());
    const struct {
        const char* client;
        std::vector<std::string> ends;  // the periods with accounts
        const char* number;
    } companies[] = {
        {"ACME01", {"2024-03-31"}, "08123456"},
        {"BRIDGE02", {"2023-12-31"}, "07654321"},
        {"LONG03", {"2023-12-31"}, "06543210"},
        {"SMALL04", {"2021-12-31", "2022-12-31"}, "12345678"},
        {"OLD05", {}, "04321098"},  // its only period is before 1 April 2015
        {"GRANGE06", {"2024-03-31"}, "09876543"},
        {"TWIN07", {"2024-03-31"}, "10987654"},
    };
    const std::map<std::string, std::string> frc = FrcCoreElements();
    ASSERT_GT(frc.size(), 5000u);
    const std::map<std::string, std::string> stored = StoredAccounts();
    std::set<std::string> texts;
    for (const auto& c : companies) {
        SCOPED_TRACE(c.client);
        const Result listed = Ctax("docs list " + Q(dir_) + " --client " + c.client);
        ASSERT_EQ(listed.code, 0) << listed.err;
        if (c.ends.empty()) {
            EXPECT_NE(listed.out.find("no documents"), std::string::npos) << listed.out;
            continue;
        }
        for (const std::string& end : c.ends) {
            const std::string name = std::string(c.client) + "-accounts-" + end + ".xhtml";
            EXPECT_NE(listed.out.find("template 0x4147000B  category 9  status 3"), std::string::npos) << listed.out;
            EXPECT_NE(listed.out.find(name + "  period ending " + end), std::string::npos) << listed.out;
            ASSERT_EQ(stored.count(name), 1u) << name;
            const std::string& text = stored.at(name);
            texts.insert(text);
            const AccountsDocument d = Read(text);
            ASSERT_TRUE(d.parsed) << text;
            EXPECT_EQ(d.identifier, c.number);
            EXPECT_EQ(d.end, end);
            ASSERT_EQ(d.facts.size(), 7u) << text;
            for (const Fact& f : d.facts) {
                ASSERT_EQ(f.name.rfind("core:", 0), 0u) << f.name;
                const auto e = frc.find(f.name.substr(5));
                ASSERT_NE(e, frc.end()) << f.name << " is not an FRC core name";
                EXPECT_EQ(e->second, "xbrli:monetaryItemType duration false") << f.name;
                EXPECT_EQ(f.context, "cy");
                EXPECT_EQ(f.unit, "GBP");
            }
            const double gross = d.Value("core:GrossProfitLoss");
            const double operating = d.Value("core:OperatingProfitLoss");
            EXPECT_EQ(gross, d.Value("core:TurnoverRevenue") - d.Value("core:CostSales"));
            EXPECT_EQ(operating, gross - d.Value("core:AdministrativeExpenses"));
            EXPECT_EQ(d.Value("core:ProfitLossOnOrdinaryActivitiesBeforeTax"),
                      operating + d.Value("core:OtherInterestReceivableSimilarIncomeFinanceIncome"));
        }
    }
    EXPECT_EQ(texts.size(), 7u);  // every period's accounts its own
    EXPECT_EQ(stored.size(), 7u);

    // ACME01's figures: sales 850,000; the ledger's profit before tax 146,700 (every total, credits positive).
    const AccountsDocument acme = Read(stored.at("ACME01-accounts-2024-03-31.xhtml"));
    EXPECT_EQ(acme.start, "2023-04-01");
    EXPECT_EQ(acme.Value("core:TurnoverRevenue"), 850000);
    EXPECT_EQ(acme.Value("core:CostSales"), 420000);
    EXPECT_EQ(acme.Value("core:AdministrativeExpenses"), 284500);
    EXPECT_EQ(acme.Value("core:ProfitLossOnOrdinaryActivitiesBeforeTax"), 146700);
    // The long period of LONG03: one set of accounts for the whole 18 months.
    EXPECT_EQ(Read(stored.at("LONG03-accounts-2023-12-31.xhtml")).start, "2022-07-01");

    // The demo imported again finds its accounts kept: nothing is added.
    const std::string index = Slurp(dir_ / "Documents" / "index.txt");
    const Result again = Ctax("import " + Q(dir_) + " " + Q(Demo()));
    ASSERT_EQ(again.code, 0) << again.err;
    EXPECT_EQ(Slurp(dir_ / "Documents" / "index.txt"), index);
}

// A loss shows in brackets and is tagged with a minus sign; a practice without the flag gets no accounts; the flag
// must be true or false.
TEST_F(DemoAccountsRunTest, ALossIsSignedAndOnlyTheDemoFlagMakesAccounts) {
    std::string demo = Slurp(Demo());
    const std::string flag = "\"demo_accounts\": true";
    ASSERT_NE(demo.find(flag), std::string::npos);
    ExpectImportRefused("a text flag", std::string(demo).replace(demo.find(flag), flag.size(), "\"demo_accounts\": 1"),
                        "$.demo_accounts: must be true or false");

    const fs::path plain = Write("plain.json", std::string(demo).replace(demo.find(flag), flag.size(),
                                                                          "\"demo_accounts\": false"));
    ASSERT_EQ(Ctax("import " + Q(dir_) + " " + Q(plain)).code, 0);
    EXPECT_TRUE(StoredAccounts().empty());

    // ACME01 with its sales cut to 100,000: a loss before tax of 603,300.
    std::string loss = demo;
    const std::string sales = "\"1000\": 850000";
    ASSERT_NE(loss.find(sales), std::string::npos);
    loss.replace(loss.find(sales), sales.size(), "\"1000\": 100000");
    const Result r = Ctax("import " + Q(dir_) + " " + Q(Write("loss.json", loss)));
    ASSERT_EQ(r.code, 0) << r.err;
    const std::string text = StoredAccounts().at("ACME01-accounts-2024-03-31.xhtml");
    const AccountsDocument d = Read(text);
    EXPECT_EQ(d.Value("core:ProfitLossOnOrdinaryActivitiesBeforeTax"), -603300);
    EXPECT_EQ(d.Value("core:GrossProfitLoss"), -320000);
    EXPECT_NE(text.find("(<ix:nonFraction name=\"core:ProfitLossOnOrdinaryActivitiesBeforeTax\""), std::string::npos);
}

}  // namespace

namespace {

// The bytes of base64 text (blanks left out).
std::string DecodedFromBase64(std::string text) {
    text.erase(std::remove_if(text.begin(), text.end(), [](char c) { return std::isspace(static_cast<unsigned char>(c)); }),
               text.end());
    std::string bytes(text.size() / 4 * 3 + 3, '\0');
    const int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(bytes.data()),
                                  reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
    if (n < 0) return {};
    bytes.resize(static_cast<std::size_t>(n));
    while (!text.empty() && text.back() == '=') {  // the padding's bytes are not the document's
        text.pop_back();
        bytes.pop_back();
    }
    return bytes;
}

// The demo imported, then a copy whose ACME01 turnover is 862,345, then the demo again: every figure is the first
// import's again, and so are the accounts the return encloses (the latest copy kept is the last import's, though the
// same bytes were kept before); `docs list` says which copies a later one replaced.
TEST_F(DemoAccountsRunTest, TheAccountsAReturnEnclosesAreThoseOfTheLastImport) {
    ASSERT_NO_FATAL_FAILURE(ImportDemo());
    std::string changed = Slurp(Demo());
    const std::string sales = "\"1000\": 850000,";
    ASSERT_NE(changed.find(sales), std::string::npos);
    changed.replace(changed.find(sales), sales.size(), "\"1000\": 862345,");
    const Result other = Ctax("import " + Q(dir_) + " " + Q(Write("changed.json", changed)));
    ASSERT_EQ(other.code, 0) << other.err;
    const Result again = Ctax("import " + Q(dir_) + " " + Q(Demo()));
    ASSERT_EQ(again.code, 0) << again.err;

    const Result listed = Ctax("docs list " + Q(dir_) + " --client ACME01");
    ASSERT_EQ(listed.code, 0) << listed.err;
    std::vector<std::string> lines;
    std::stringstream in(listed.out);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    ASSERT_EQ(lines.size(), 3u) << listed.out;  // the three imports' copies, the later two of other bytes
    EXPECT_NE(lines[0].find("(replaced by "), std::string::npos) << listed.out;
    EXPECT_NE(lines[1].find("(replaced by "), std::string::npos) << listed.out;
    EXPECT_EQ(lines[2].find("(replaced by "), std::string::npos) << listed.out;

    const std::string config = dir_.string() + "_config";
    written_.push_back(config);
    ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    const Result set = Ctax("credentials set " + Q(dir_) + " --agent 8F3C2A10-5D4B-4E7A-9B61-2C0DE0A1B2C3 --user "
                            "DEMOAGENT <" + Q(Write("password.txt", "Accounts-Test-5510\n")));
    const Result filed = Ctax("run " + Q(dir_) + " --client ACME01 --event 1005 --ctap 1");
    ::unsetenv("XDG_CONFIG_HOME");
    ASSERT_EQ(set.code, 0) << set.err;
    ASSERT_EQ(filed.code, 0) << filed.err;
    const std::string xml = Slurp(dir_ / "Internet" / "CT1_45382" / "CT1_45382.xml");
    const std::string open = "Filename=\"ACME01-accounts-2024-03-31.xhtml\"";
    const std::size_t at = xml.find(open);
    ASSERT_NE(at, std::string::npos) << xml.substr(0, 2000);
    const std::size_t from = xml.find('>', at) + 1;
    const std::size_t to = xml.find('<', from);
    const AccountsDocument enclosed = Read(DecodedFromBase64(xml.substr(from, to - from)));
    ASSERT_TRUE(enclosed.parsed);
    EXPECT_EQ(enclosed.Value("core:TurnoverRevenue"), 850000);  // not the 862,345 imported in between
}

// An import stopped at each step of its end (as a kill would: before it is done; done, with its demo accounts still
// to add; with them added and its journal still there) leaves, after the next command, the figures and the accounts
// of one import, and that command says what it finished: the demo's ACME01 (turnover 850,000) with its accounts
// showing 850,000, or the copy whose turnover is 862,345 (trading profits 12,345 more) with accounts showing
// 862,345. Each import goes over the folder the one before left.
TEST_F(DemoAccountsRunTest, AnImportStoppedAtEachStepOfItsEndKeepsItsFiguresAndAccountsTogether) {
    ASSERT_NO_FATAL_FAILURE(ImportDemo());
    std::string changed = Slurp(Demo());
    const std::string sales = "\"1000\": 850000,";
    ASSERT_NE(changed.find(sales), std::string::npos);
    changed.replace(changed.find(sales), sales.size(), "\"1000\": 862345,");
    const fs::path changedFile = Write("changed.json", changed);
    const auto profits = [this] {
        const Result r = Ctax("compute " + Q(dir_) + " --client ACME01 --json");
        EXPECT_EQ(r.code, 0) << r.err;
        return r.code == 0 ? nlohmann::json::parse(r.out)["ctaps"][0]["sch_d_case1"].get<double>() : -1.0;
    };
    // The turnover of ACME01's latest accounts of the period ending 31 March 2024 (the copy a return encloses).
    const auto accountsTurnover = [this]() -> double {
        const Result listed = Ctax("docs list " + Q(dir_) + " --client ACME01");
        EXPECT_EQ(listed.code, 0) << listed.err;
        std::string latest;
        std::stringstream in(listed.out);
        for (std::string line; std::getline(in, line);)
            if (line.find("ACME01-accounts-2024-03-31.xhtml") != std::string::npos &&
                line.find("(replaced by ") == std::string::npos)
                latest = line.substr(0, line.find(' '));
        EXPECT_FALSE(latest.empty()) << listed.out;
        for (const auto& e : fs::recursive_directory_iterator(dir_ / "Documents"))
            if (e.is_regular_file() && e.path().filename().string().find("ACME01-accounts-2024-03-31.xhtml") !=
                                           std::string::npos &&
                std::strtoul(e.path().parent_path().filename().c_str(), nullptr, 10) ==
                    std::strtoul(latest.c_str(), nullptr, 10))
                return Read(Slurp(e.path())).Value("core:TurnoverRevenue");
        ADD_FAILURE() << "no stored copy numbered " << latest;
        return -1;
    };
    const double demoProfits = profits();
    ASSERT_DOUBLE_EQ(accountsTurnover(), 850000);
    bool changedHeld = false;  // whether the folder holds the copy's import
    for (int step = 1; step <= 3; ++step) {
        SCOPED_TRACE("stopped at step " + std::to_string(step));
        const fs::path file = changedHeld ? fs::path(Demo()) : changedFile;
        Result stopped;
        {
            const ScopedEnv stop("CTAX_TEST_STOP_IMPORT_AT", std::to_string(step));
            stopped = Ctax("import " + Q(dir_) + " " + Q(file));
        }
        EXPECT_NE(stopped.code, 0) << stopped.err;
        const Result next = Ctax("clients " + Q(dir_));
        EXPECT_EQ(next.code, 0) << next.err;
        EXPECT_NE(next.err.find(step == 1 ? "an import was stopped before it was done: it has been undone"
                                          : "an import was stopped after it was done: it has now been finished"),
                  std::string::npos)
            << next.err;
        EXPECT_FALSE(fs::exists(dir_ / ".ctax-journal"));
        // Stopped before it was done, nothing of it is kept; after, all of it.
        if (step > 1) changedHeld = !changedHeld;
        EXPECT_DOUBLE_EQ(profits(), changedHeld ? demoProfits + 12345 : demoProfits);
        EXPECT_DOUBLE_EQ(accountsTurnover(), changedHeld ? 862345 : 850000);
    }
}

}  // namespace
