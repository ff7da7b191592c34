// What `ctax compute` shows of the tax: every amount to the penny, in the JSON and in the text summary, and the
// summary's lines adding up as the return's boxes do: each financial year's tax, their sum, the marginal relief,
// the corporation tax chargeable, the reliefs in terms of tax and the tax payable.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "ctax_runner.h"
#include "keyed_run.h"

namespace {

using namespace ctaxtest;
using nlohmann::json;

// Figures kept as computed: rates, factors and fractions; everything else that is a number is money or a count.
const std::set<std::string> kNotMoney = {
    "row_factor", "trading_days_fraction", "period_share", "year_factor", "fy1_rate", "fy2_rate", "exchange_rate",
    "currency_factor", "rate_a", "rate", "small_profits_rate", "starting_rate", "rate_b", "rate_c", "rate_d",
    "rate_e", "rate_f"};

bool ToThePenny(double v) { return std::fabs(v * 100 - std::round(v * 100)) < 1e-6; }

// Every money figure of the object, at any depth, with its path where it is not to the penny.
void CollectNotToThePenny(const json& j, const std::string& path, std::vector<std::string>* out) {
    if (j.is_object()) {
        for (auto it = j.begin(); it != j.end(); ++it)
            if (kNotMoney.count(it.key()) == 0) CollectNotToThePenny(it.value(), path + "." + it.key(), out);
    } else if (j.is_array()) {
        for (size_t i = 0; i < j.size(); ++i) CollectNotToThePenny(j[i], path + "[" + std::to_string(i) + "]", out);
    } else if (j.is_number_float() && !ToThePenny(j.get<double>())) {
        out->push_back(path + " = " + j.dump());
    }
}

// "1,234.56" or "-1,234.56" as a number.
double Amount(const std::string& text) {
    std::string digits;
    for (char c : text)
        if (c != ',') digits += c;
    return std::stod(digits);
}

// The text summary: each CTAP's lines as label -> amount, in order ("Tax FY..." lines kept apart, with their labels).
struct SummaryCtap {
    std::vector<double> years;
    std::vector<std::string> year_labels;
    std::map<std::string, double> lines;
};

// A "Tax FY... on PROFITS at RATE%" line multiplies out: its amount is the profits at the rate, to the penny.
void ExpectLineMultipliesOut(const std::string& label, double amount) {
    static const std::regex kOnAt(R"(on ([0-9,]+) at ([0-9.]+)%$)");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(label, m, kOnAt)) << label;
    std::string digits;
    for (char ch : m[1].str())
        if (ch != ',') digits += ch;
    const double worked = std::round(std::stod(digits) * std::stod(m[2].str())) / 100.0;
    EXPECT_DOUBLE_EQ(worked, amount) << label;
}

std::vector<SummaryCtap> ParseSummary(const std::string& text) {
    std::vector<SummaryCtap> ctaps;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("  CTAP ", 0) == 0) {
            ctaps.emplace_back();
            continue;
        }
        if (ctaps.empty() || line.rfind("    ", 0) != 0) continue;
        const size_t cut = line.find_last_of(' ');
        const std::string amount = line.substr(cut + 1);
        std::string label = line.substr(4, cut - 4);
        while (!label.empty() && label.back() == ' ') label.pop_back();
        EXPECT_NE(amount.find('.'), std::string::npos) << line;
        EXPECT_EQ(amount.size() - amount.find('.'), 3u) << "not to the penny: " << line;
        if (label.rfind("Tax FY", 0) == 0) {
            ctaps.back().years.push_back(Amount(amount));
            ctaps.back().year_labels.push_back(label);
        } else
            ctaps.back().lines[label] = Amount(amount);
    }
    return ctaps;
}

double Cents(double v) { return std::round(v * 100); }

class TaxLinesTest : public DataFolderTest {};

// The demo practice: every JSON figure to the penny, and each CTAP's summary lines add up exactly, matching the
// JSON's figures.
TEST_F(TaxLinesTest, TheDemoPracticesFiguresAreToThePennyAndAddUp) {
    ASSERT_NO_FATAL_FAILURE(ImportDemo());
    const json clients = json::parse(Ctax("clients " + Q(dir_) + " --json").out);
    ASSERT_EQ(clients.size(), 7u);
    int withTax = 0;
    for (const json& client : clients) {
        const std::string id = client["id"];
        const Result jr = Ctax("compute " + Q(dir_) + " --client " + id + " --json");
        ASSERT_EQ(jr.code, 0) << id << ": " << jr.err;
        EXPECT_EQ(jr.out.find("field_"), std::string::npos) << id << ": a member without a name";
        const json j = json::parse(jr.out);
        std::vector<std::string> off;
        CollectNotToThePenny(j, id, &off);
        EXPECT_TRUE(off.empty()) << ::testing::PrintToString(off);

        const Result tr = Ctax("compute " + Q(dir_) + " --client " + id);
        ASSERT_EQ(tr.code, 0) << id << ": " << tr.err;
        const std::vector<SummaryCtap> summary = ParseSummary(tr.out);
        ASSERT_EQ(summary.size(), j["ctaps"].size()) << id << tr.out;
        for (size_t k = 0; k < summary.size(); ++k) {
            const SummaryCtap& s = summary[k];
            const json& c = j["ctaps"][k];
            const auto line = [&](const char* label) {
                EXPECT_EQ(s.lines.count(label), 1u) << id << ": no line " << label << "\n" << tr.out;
                return s.lines.count(label) ? s.lines.at(label) : 0.0;
            };
            double years = 0, jsonYears = 0;
            for (double y : s.years) years += y;
            for (const json& y : c["years"]) jsonYears += y["tax"].get<double>();
            EXPECT_EQ(Cents(years), Cents(jsonYears)) << id << "\n" << tr.out;
            for (size_t y = 0; y < s.years.size(); ++y) ExpectLineMultipliesOut(s.year_labels[y], s.years[y]);
            EXPECT_EQ(Cents(years), Cents(line("Corporation tax"))) << id << "\n" << tr.out;
            EXPECT_EQ(Cents(line("Corporation tax")) - Cents(line("Marginal relief")),
                      Cents(line("Corporation tax chargeable")))
                << id << "\n" << tr.out;
            EXPECT_EQ(Cents(std::max(0.0, line("Corporation tax chargeable") - line("Reliefs in terms of tax"))),
                      Cents(line("Net corporation tax liability")))
                << id;
            const double chargeable = line("Net corporation tax liability") + line("Other tax chargeable");
            EXPECT_EQ(Cents(std::max(0.0, chargeable - line("Income tax deducted"))), Cents(line("Tax payable")))
                << id << "\n" << tr.out;
            // The summary shows the JSON's figures.
            EXPECT_DOUBLE_EQ(line("Corporation tax chargeable"), c["ct_chargeable"].get<double>()) << id;
            EXPECT_DOUBLE_EQ(line("Marginal relief"), c["marginal_relief"].get<double>()) << id;
            EXPECT_DOUBLE_EQ(line("Profits chargeable"), c["pcct"].get<double>()) << id;
            EXPECT_DOUBLE_EQ(line("Tax payable"), c["tax_payable"].get<double>()) << id;
            if (c["ct_chargeable"].get<double>() > 0) ++withTax;
        }
    }
    EXPECT_GE(withTax, 3);  // the demo's profitable companies pay tax
}

// The marginal relief to the penny is what the chargeable figure takes off. Years to 31 March 2024 (financial year
// 2023: main rate 25%, limits 50,000 and 250,000, relief 3/200), one sales account giving the profits:
//   100,000: tax 25,000.00, relief 3/200 × 150,000 = 2,250.00, chargeable 22,750.00 (as before);
//   100,001: tax 25,000.25, relief 3/200 × 149,999 = 2,249.985, shown 2,249.99, chargeable 22,750.26, not the
//            22,750.27 that rounding 25,000.25 − 2,249.985 would give;
//   123,457: tax 30,864.25, relief 3/200 × 126,543 = 1,898.145, shown 1,898.15, chargeable 28,966.10;
//   40,000: small profits rate 19%: 7,600.00 and no relief.
TEST_F(TaxLinesTest, TheChargeableFigureIsTheTaxLessTheReliefEachToThePenny) {
    const struct {
        const char* id;
        double profit, tax, relief, chargeable;
    } cases[] = {
        {"MR100000", 100'000, 25'000, 2'250, 22'750},
        {"MR100001", 100'001, 25'000.25, 2'249.99, 22'750.26},
        {"MR123457", 123'457, 30'864.25, 1'898.15, 28'966.10},
        {"SMALL40K", 40'000, 7'600, 0, 7'600},
    };
    for (const auto& c : cases) {
        const fs::path practice = Write(std::string(c.id) + ".json", R"({"clients": [{"id": ")" + std::string(c.id) +
                                                                          R"(", "name": "Relief Ltd",
            "accounts": [{"number": 4000, "description": "Sales"}],
            "periods": [{"start": "2023-04-01", "end": "2024-03-31", "totals": {"4000": )" +
                                                                          std::to_string(c.profit) + "}}]}]}");
        ASSERT_EQ(Ctax("import " + Q(dir_) + " " + Q(practice)).code, 0) << c.id;
        const Result r = Ctax("compute " + Q(dir_) + " --client " + c.id + " --json");
        ASSERT_EQ(r.code, 0) << r.err;
        const json ctap = json::parse(r.out)["ctaps"].at(0);
        EXPECT_DOUBLE_EQ(ctap["pcct"].get<double>(), c.profit) << c.id;
        EXPECT_DOUBLE_EQ(ctap["corporation_tax"].get<double>(), c.tax) << c.id;
        EXPECT_DOUBLE_EQ(ctap["years"][0]["tax_at_rate"].get<double>(), c.tax) << c.id;
        EXPECT_DOUBLE_EQ(ctap["years"][0]["ring_fence_tax"].get<double>(), 0) << c.id;
        EXPECT_DOUBLE_EQ(ctap["marginal_relief"].get<double>(), c.relief) << c.id;
        EXPECT_DOUBLE_EQ(ctap["ct_chargeable"].get<double>(), c.chargeable) << c.id;
        EXPECT_DOUBLE_EQ(ctap["net_corporation_tax_liability"].get<double>(), c.chargeable) << c.id;
        EXPECT_DOUBLE_EQ(ctap["tax_payable"].get<double>(), c.chargeable) << c.id;

        const Result text = Ctax("compute " + Q(dir_) + " --client " + c.id);
        ASSERT_EQ(text.code, 0) << text.err;
        const std::vector<SummaryCtap> s = ParseSummary(text.out);
        ASSERT_EQ(s.size(), 1u);
        EXPECT_DOUBLE_EQ(s[0].lines.at("Corporation tax chargeable"), c.chargeable) << text.out;
    }
}

// Ring-fence profits are taxed at the ring-fence rates by their own limits (19% where the augmented profits do not
// exceed 300,000 in financial year 2023), the rest at the main rate: each year's line shows the rate its tax was
// worked at, and with both kinds of profits each kind has its own line, every one multiplying out; the JSON's rate
// is the rate the year's tax was worked at, and its parts list each kind.
TEST_F(TaxLinesTest, EachYearsLineShowsTheRateItsTaxWasWorkedAt) {
    const fs::path practice = Write("rf.json", R"({"clients": [{"id": "RING01", "name": "Ring Fence Ltd",
        "accounts": [{"number": 4000, "description": "Sales"}],
        "periods": [{"start": "2023-04-01", "end": "2024-03-31", "totals": {"4000": 100000}}]}]})");
    ASSERT_EQ(Ctax("import " + Q(dir_) + " " + Q(practice)).code, 0);
    const struct {
        const char* ringFence;
        std::vector<std::string> lines;  // the year's lines as printed, label and amount
        double rate;
        size_t parts;
    } cases[] = {
        {"100,000", {"Tax FY2023 on 100,000 at 19% 19,000.00"}, 19, 1},
        {"40,000", {"Tax FY2023 on 60,000 at 25% 15,000.00", "Tax FY2023 ring fence on 40,000 at 19% 7,600.00"}, 25, 2},
        {"0", {"Tax FY2023 on 100,000 at 25% 25,000.00"}, 25, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ringFence);
        const fs::path script = Write("rf.key", std::string("menu 19007\nexpect form Deductions and Reliefs\n") +
                                                    "set Ring fenced profits included = " + c.ringFence + "\nok\n");
        std::string transcript;
        ASSERT_EQ(RunKeyed(dir_, "RING01", script, &transcript).code, 0) << transcript;
        const Result text = Ctax("compute " + Q(dir_) + " --client RING01");
        ASSERT_EQ(text.code, 0) << text.err;
        const std::vector<SummaryCtap> s = ParseSummary(text.out);
        ASSERT_EQ(s.size(), 1u) << text.out;
        ASSERT_EQ(s[0].year_labels.size(), c.lines.size()) << text.out;
        for (size_t k = 0; k < c.lines.size(); ++k) {
            const std::string expected = c.lines[k];
            EXPECT_EQ(s[0].year_labels[k], expected.substr(0, expected.rfind(' '))) << text.out;
            EXPECT_EQ(Cents(s[0].years[k]), Cents(Amount(expected.substr(expected.rfind(' ') + 1)))) << text.out;
            ExpectLineMultipliesOut(s[0].year_labels[k], s[0].years[k]);
        }
        const Result jr = Ctax("compute " + Q(dir_) + " --client RING01 --json");
        ASSERT_EQ(jr.code, 0) << jr.err;
        const json year = json::parse(jr.out)["ctaps"].at(0)["years"].at(0);
        EXPECT_DOUBLE_EQ(year["rate"].get<double>(), c.rate) << year.dump();
        ASSERT_EQ(year["parts"].size(), c.parts) << year.dump();
        double partsTax = 0;
        for (const json& part : year["parts"]) {
            EXPECT_DOUBLE_EQ(std::round(part["profits"].get<double>() * part["rate"].get<double>()) / 100.0,
                             part["tax"].get<double>())
                << part.dump();
            partsTax += part["tax"].get<double>();
        }
        EXPECT_EQ(Cents(partsTax), Cents(year["tax"].get<double>())) << year.dump();
    }
}

}  // namespace
