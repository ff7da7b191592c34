// A bounded fuzz run of the two readers of outside input, the practice file and the keying script: a few thousand
// mutations of real files, from a fixed seed so that a failure repeats. Under the sanitizers a crash, an overflow or
// a leak fails the run; the readers must also keep their word: a refusal names the file and a place in it, and
// what they accept holds no figure or text the checks promise to refuse.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Practice.h"
#include "useragent/agents.h"
#include "useragent/keying.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

std::string Slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A practice with a field of every kind: accounts with groups, totals, postings, losses, CTAP figures, assets,
// trades, transactions and an address.
const char* const kRichPractice = R"({"clients":[{
  "id":"RICH1","name":"Rich Ltd","business_type":8002,"tax_reference":"120/1234567890","tax_office":"120",
  "registered_name":"Rich Limited","trading_name":"Rich","incorporated":"2010-03-01","trade_began":"2010-04-01",
  "address":["1 High St","","","Leeds","West Yorkshire","LS1 1AA"],"chart":"ELTD","posting_code":"R01",
  "accounts":[{"number":1000,"description":"Sales"},{"number":3200,"description":"Depreciation","group":305}],
  "periods":[{"start":"2015-01-01","end":"2015-12-31","totals":{"1000":50000,"3200":-2000},
              "postings":[{"type":3,"amount":350,"description":"Entertaining","date":"2015-06-01","account":1000}],
              "trading_losses_brought_forward":1200,
              "ctaps":[{"chargeable_gains":4000,"allowable_losses":500,"buildings_allowances":{"structures_allowance":90},
                        "structures_and_buildings":[{"description":"Shed",
                                                     "qualifying_expenditure":3000,"writing_down_allowance":90}]}]},
             {"start":"2016-01-01","end":"2017-06-30","totals":{"1000":70000},
              "assets":[{"group":100,"number":1,"description":"Press","purchased":"2015-04-01","price":12000,
                         "pool":"M","kinds":["enterprise_zone"],"ctaps":[{"allowance":10},{"allowance":20}]}]}],
  "trades":[{"id":1,"name":"Widgets","start":"2010-04-01"}],
  "transactions":[{"type":16,"date":"2016-10-01","ctap_end":"2016-12-31","amount":100}],
  "uitf40_adjustment":0}]})";

const char* const kScript = R"(# a keying script of every verb
expect form "Company information"
set Name = Acme   # the trading name
set 7887 = 1,250.00
set "A = B" = "x # y"
tick Small company
untick 7001
choose Period = #2
select Tree = Parent/Child
dblclick List = #1
push OK
press F5
ok
cancel
answer Yes
tab #2
menu 11842
page 19000
expect box "Delete"
expect field 7887 = 1250
leave
stop
)";

const std::vector<std::string> kTokens = {
    "0",     "-1",   "1e308", "-1e308", "1e13",  "10000000000001", "4294968296", "18446744073709551616", "\"\"",
    "\"\\u0000\"", "null", "true", "{}", "[]", "{", "}", "[", "]", ",", ":", "\"", "\\", "\"2012-05-+4\"",
    "\"2020-02-29\"", "\"\xC3\xA9\xC3\xA9\"", "\xFF", "\"id\":\"X\",", "\"name\":\"Y\",", "-0", "1.5e-320", "=", "#",
    " ", "\t", "\r\n", "menu", "set", "\"99999\"", "99999", "2147483648"};

// Text-level mutations: bytes changed, tokens put in, spans deleted, doubled or cut off.
std::string MutateBytes(std::string text, std::mt19937& rng) {
    const int steps = 1 + static_cast<int>(rng() % 4);
    for (int s = 0; s < steps; ++s) {
        const size_t at = text.empty() ? 0 : rng() % text.size();
        switch (rng() % 6) {
            case 0:
                if (!text.empty()) text[at] = static_cast<char>(rng() % 256);
                break;
            case 1:
                text.insert(at, kTokens[rng() % kTokens.size()]);
                break;
            case 2:
                text.erase(at, rng() % 17);
                break;
            case 3: {
                const std::string span = text.substr(at, rng() % 40);
                text.insert(rng() % (text.size() + 1), span);
                break;
            }
            case 4:
                text.resize(at);
                break;
            default:
                if (!text.empty()) text[at] = static_cast<char>(text[at] ^ (1 << (rng() % 8)));
                break;
        }
    }
    return text;
}

json InterestingValue(std::mt19937& rng) {
    static const std::vector<json> values = {
        0, -1, 1e13, 1e13 + 1, 1e308, -1e308, 4294968296LL, 999999, 1000000, 8000, 8003, 8006, 0.005, -0.0,
        "", std::string("a\0b", 3), std::string(300, 'x'), "2012-05-+4", "2020-02-29", "2099-12-31", "1899-12-31",
        "\xC3\xA9\xC3\xA9\xC3\xA9", "ELTD", "01000", " +1000", true, nullptr, json::object(), json::array(),
        json::array({1, 2}), json::object({{"x", 1}})};
    return values[rng() % values.size()];
}

// Structure-level mutations: a value replaced, a key added or taken away, an element doubled. These reach the
// checks behind the JSON reader, where byte mutations mostly stop at the syntax.
std::string MutateStructure(const json& seed, std::mt19937& rng) {
    json doc = seed;
    std::vector<json*> nodes;
    const std::function<void(json&)> collect = [&](json& node) {
        nodes.push_back(&node);
        if (node.is_structured())
            for (json& child : node) collect(child);
    };
    collect(doc);
    json* node = nodes[rng() % nodes.size()];
    switch (rng() % 4) {
        case 0:
            *node = InterestingValue(rng);
            break;
        case 1:
            if (node->is_object()) (*node)[rng() % 2 ? "unknown_field" : "trading_loses_brought_forward"] = 5;
            else *node = InterestingValue(rng);
            break;
        case 2:
            if (node->is_object() && !node->empty()) {
                auto it = node->begin();
                std::advance(it, static_cast<long>(rng() % node->size()));
                node->erase(it.key());
            }
            break;
        default:
            if (node->is_array() && !node->empty()) node->push_back((*node)[rng() % node->size()]);
            break;
    }
    return doc.dump();
}

bool HasNul(const std::string& s) { return s.find('\0') != std::string::npos; }

// What an accepted practice may not hold.
void ExpectSound(const host::Practice& practice, const std::string& text) {
    for (const host::ClientSpec& c : practice.clients) {
        EXPECT_FALSE(HasNul(c.name) || HasNul(c.id)) << text;
        EXPECT_LE(c.name.size(), 40u) << text;
        EXPECT_TRUE(c.business_type == 8002 || c.business_type == 8004 || c.business_type == 8005) << text;
        for (const std::string& line : c.address) EXPECT_FALSE(HasNul(line)) << text;
        ASSERT_FALSE(c.periods.empty()) << text;
        for (const host::PeriodSpec& p : c.periods) {
            EXPECT_LE(p.start, p.end) << text;
            EXPECT_LE(p.end - p.start, 731) << text;
            for (const auto& [account, total] : p.totals) {
                EXPECT_TRUE(std::isfinite(total) && std::fabs(total) <= 1e13) << text;
                EXPECT_TRUE(account >= 1 && account <= 999999) << text;
            }
            for (const host::PostingSpec& q : p.postings)
                EXPECT_TRUE(std::isfinite(q.amount) && std::fabs(q.amount) <= 1e13) << text;
            EXPECT_TRUE(p.losses_brought_forward >= 0 && p.losses_brought_forward <= 1e13) << text;
        }
        for (const host::TransactionSpec& t : c.transactions)
            EXPECT_TRUE(std::isfinite(t.amount) && std::fabs(t.amount) <= 1e13) << text;
    }
}

class ParsersFuzzTest : public ::testing::Test {
protected:
    void SetUp() override {
        file_ = fs::temp_directory_path() / ("ctax_fuzz_" + std::to_string(::getpid()) + ".json");
    }
    void TearDown() override { fs::remove(file_); }
    fs::path file_;
};

TEST_F(ParsersFuzzTest, MutatedPracticeFilesAreReadOrRefusedWithTheirPlace) {
    const char* source = std::getenv("CTAX_TEST_SOURCE_DIR");
    const std::string demo = Slurp(fs::path(source != nullptr ? source : CTAX_SOURCE_DIR) / "data/demo/practice.json");
    ASSERT_FALSE(demo.empty());
    const std::vector<std::string> seeds = {demo, kRichPractice};
    std::vector<json> parsed;
    for (const std::string& seed : seeds) {
        parsed.push_back(json::parse(seed));
        // The seeds themselves are good practice files.
        std::ofstream(file_, std::ios::binary | std::ios::trunc) << seed;
        host::Practice practice;
        std::string error;
        ASSERT_TRUE(host::LoadPractice(file_.string(), &practice, &error)) << error;
    }
    std::mt19937 rng(20261212);
    int accepted = 0, refused = 0;
    for (int i = 0; i < 3000; ++i) {
        const size_t which = rng() % seeds.size();
        const std::string text =
            i % 2 == 0 ? MutateBytes(seeds[which], rng) : MutateStructure(parsed[which], rng);
        std::ofstream(file_, std::ios::binary | std::ios::trunc) << text;
        host::Practice practice;
        std::string error;
        if (host::LoadPractice(file_.string(), &practice, &error)) {
            ++accepted;
            ExpectSound(practice, text);
        } else {
            ++refused;
            EXPECT_EQ(error.rfind(file_.string() + ": ", 0), 0u) << error;
            EXPECT_EQ(error.find('\n'), std::string::npos) << error;
            EXPECT_FALSE(HasNul(error)) << text;
        }
        if (HasFailure()) {
            ADD_FAILURE() << "mutation " << i << ":\n" << text;
            break;
        }
    }
    // Both ways are taken, else the mutations reach nothing behind the reader.
    EXPECT_GT(accepted, 100);
    EXPECT_GT(refused, 100);
}

TEST_F(ParsersFuzzTest, MutatedKeyingScriptsAreReadLineByLine) {
    std::mt19937 rng(12122026);
    for (int i = 0; i < 3000; ++i) {
        const std::string text = MutateBytes(kScript, rng);
        std::ofstream(file_, std::ios::binary | std::ios::trunc) << text;
        ua::ScriptAgent agent;
        std::string error;
        ASSERT_TRUE(agent.LoadFile(file_.string(), &error)) << error;
        std::istringstream lines(text);
        std::string line;
        while (std::getline(lines, line)) {
            const ua::ParsedLine parsed = ua::ParseKeyingLine(line);
            // A line is an action, or a fault with its reason, or nothing (blank or comment); never two of these.
            EXPECT_FALSE(parsed.action.has_value() && !parsed.error.empty()) << line;
            // A menu id is a command id; a page number of any value goes to the page handler, which refuses those
            // outside 1 to 99.
            if (parsed.action && parsed.action->verb == ua::Verb::Menu) {
                EXPECT_GT(parsed.action->number, 0) << line;
            }
            if (parsed.action && parsed.action->verb == ua::Verb::Page) {
                EXPECT_GE(parsed.action->number, 0) << line;
            }
        }
        if (HasFailure()) {
            ADD_FAILURE() << "mutation " << i << ":\n" << text;
            break;
        }
    }
}

}  // namespace
