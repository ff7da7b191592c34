// The trading losses note end to end on the demo practice: SMALL04's loss-making 2021 period, launched for the
// tagged computation by the practice manager's event, tags its loss and carries forward what `ctax compute` carries
// forward; the 2022 period's note starts from that figure brought forward; both documents pass the taxonomy check.
// A practice file whose losses brought forward are negative or not a number is refused and changes nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>
#include <regex>
#include <string>
#include <vector>

#include "../xbrl/taxonomy_check.h"
#include "ctax_runner.h"

namespace {

using namespace ctaxtest;
using nlohmann::json;

class TradingLossesRunTest : public DataFolderTest {
protected:
    // The tagged computation of SMALL04's period ending `end`.
    std::string Document(const std::string& end) {
        const fs::path out = dir_ / ("out-" + end);
        const Result r = Ctax("run " + Q(dir_) + " --client SMALL04 --period " + end + " --event 1001 --out " + Q(out));
        EXPECT_EQ(r.code, 0) << r.err;
        std::vector<fs::path> documents;
        if (fs::exists(out))
            for (const auto& e : fs::directory_iterator(out))
                if (e.path().extension() == ".xhtml") documents.push_back(e.path());
        EXPECT_EQ(documents.size(), 1u) << r.out;
        return documents.empty() ? std::string() : Slurp(documents[0]);
    }
    // The figure of the computed CTAP of SMALL04's period ending `end`.
    double Computed(const std::string& end, const char* figure) {
        const Result r = Ctax("compute " + Q(dir_) + " --client SMALL04 --period " + end + " --json");
        EXPECT_EQ(r.code, 0) << r.err;
        const json j = json::parse(r.out, nullptr, false);
        if (j.is_discarded() || !j.contains("ctaps") || j["ctaps"].size() != 1u) {
            ADD_FAILURE() << r.out;
            return -1;
        }
        return j["ctaps"][0][figure].get<double>();
    }
    // The note's text from its heading on, tags stripped and blanks squeezed.
    static std::string NoteText(const std::string& document) {
        const std::size_t at = document.find(" SUMMARY OF TRADING LOSSES");
        if (at == std::string::npos) return {};
        const std::string tail = document.substr(at, 8000);
        std::string text = std::regex_replace(tail, std::regex("<[^>]*>"), " ");
        return std::regex_replace(text, std::regex("\\s+"), " ");
    }
    // The fact of the element in the context of that id: its shown text.
    static std::string Fact(const std::string& document, const std::string& element, const std::string& context) {
        const std::regex fact("<ix:nonFraction[^>]*name=\"[^\":]*:" + element + "\"[^>]*contextRef=\"([^\"]*)\"[^>]*>([^<]*)<");
        for (auto it = std::sregex_iterator(document.begin(), document.end(), fact); it != std::sregex_iterator(); ++it)
            if ((*it)[1].str() == context) return (*it)[2].str();
        return "<none>";
    }
    static std::string Whole(double amount) {
        std::string digits = std::to_string(static_cast<long long>(std::llround(amount)));
        for (int i = static_cast<int>(digits.size()) - 3; i > 0; i -= 3) digits.insert(static_cast<std::size_t>(i), ",");
        return digits;
    }
};

TEST_F(TradingLossesRunTest, TheLossOf2021IsCarriedIntoThe2022Note) {
    ASSERT_NO_FATAL_FAILURE(ImportDemo());
    const double carried = Computed("2021-12-31", "trading_losses_cf");
    ASSERT_GT(carried, 0.0);

    const std::string loss = Document("2021-12-31");
    ASSERT_FALSE(loss.empty());
    const TaxonomyCheckResult lossCheck = CheckTaggedDocument(loss);
    EXPECT_TRUE(lossCheck.ok) << Describe(lossCheck);
    const std::string lossNote = NoteText(loss);
    ASSERT_FALSE(lossNote.empty()) << "the note is written";
    EXPECT_NE(lossNote.find("Trading loss"), std::string::npos) << lossNote.substr(0, 400);
    EXPECT_EQ(Fact(loss, "AdjustedLossOfPeriod", "UKTradeHypercube_fy_2021-12-31"),
              Whole(-Computed("2021-12-31", "sch_d_case1")));
    EXPECT_NE(lossNote.find("Losses carried forward"), std::string::npos);
    // The carried-forward balance of the whole trade is the computation's.
    EXPECT_EQ(Fact(loss, "BalanceOfLossesBroughtForwardCarriedForward", "UKTradeHypercube_cfwd_2021-12-31"),
              Whole(carried));

    const std::string next = Document("2022-12-31");
    ASSERT_FALSE(next.empty());
    const TaxonomyCheckResult nextCheck = CheckTaggedDocument(next);
    EXPECT_TRUE(nextCheck.ok) << Describe(nextCheck);
    const std::string nextNote = NoteText(next);
    const std::size_t bf = nextNote.find("Losses brought forward");
    ASSERT_NE(bf, std::string::npos) << nextNote.substr(0, 400);
    EXPECT_EQ(nextNote.find(Whole(carried), bf), bf + std::string("Losses brought forward ").size())
        << nextNote.substr(0, 400);
    EXPECT_EQ(Fact(next, "BalanceOfLossesBroughtForwardCarriedForward", "UKTradeHypercube_bfwd_2022-01-01"), Whole(carried));
    EXPECT_EQ(Computed("2022-12-31", "trading_losses_bf"), carried);
}

TEST_F(TradingLossesRunTest, LossesBroughtForwardThatAreNegativeOrNotANumberAreRefused) {
    json practice = json::parse(Slurp(Demo()));
    std::size_t client = 0;
    while (client < practice["clients"].size() && practice["clients"][client]["id"] != "SMALL04") ++client;
    ASSERT_LT(client, practice["clients"].size());
    const std::string place =
        "$.clients[" + std::to_string(client) + "].periods[1].trading_losses_brought_forward: ";
    for (const auto& [value, expected] : std::vector<std::pair<json, std::string>>{
             {json(-5000), "must not be negative"}, {json("15000"), "must be an amount"}, {json(nullptr), "must be"}}) {
        practice["clients"][client]["periods"][1]["trading_losses_brought_forward"] = value;
        const auto before = Snapshot(dir_);
        const fs::path file = Write("bad.json", practice.dump());
        const Result r = Ctax("import " + Q(dir_) + " " + Q(file));
        EXPECT_EQ(r.code, 1) << value.dump();
        EXPECT_NE(r.err.find(file.string() + ": " + place + expected), std::string::npos) << r.err;
        EXPECT_TRUE(Snapshot(dir_) == before) << value.dump() << ": the data folder changed";
    }
}

}  // namespace
