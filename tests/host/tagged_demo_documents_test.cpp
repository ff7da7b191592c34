// Every tagged computation `ctax` makes for the demo practice passes the taxonomy check, duplicate facts included:
// each client's tagged computation as the report table prints it (rows 0 and 16), and the period of two CTAPs for
// its second CTAP and for both grouped. In each of them the tagged adjustments of every trade computation add up to
// the trade's tagged adjusted profit, so that no figure line shown goes untagged.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "../xbrl/taxonomy_check.h"
#include "ctax_runner.h"

namespace {

using namespace ctaxtest;

struct DemoRun {
    const char* client;
    const char* row;
    const char* options;
};
constexpr DemoRun kRuns[] = {
    {"ACME01", "0", ""},     {"ACME01", "16", ""},   {"BRIDGE02", "0", ""}, {"BRIDGE02", "16", ""},
    {"GRANGE06", "0", ""},   {"GRANGE06", "16", ""}, {"LONG03", "0", ""},   {"LONG03", "0", " --ctap 2"},
    {"LONG03", "16", " --group-all"},                {"OLD05", "0", ""},    {"OLD05", "16", ""},
    {"SMALL04", "0", ""},    {"SMALL04", "16", ""},  {"TWIN07", "0", ""},   {"TWIN07", "16", ""},
};

std::string What(const DemoRun& run) { return std::string(run.client) + " row " + run.row + run.options; }

// The demo practice made once for the suite, and the one tagged document each run writes (empty, with the reason
// in `failures`, when a run wrote none).
class TaggedDemoDocumentsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        demo_ = fs::temp_directory_path() / ("ctax_tagged_demo_" + std::to_string(::getpid()));
        fs::remove_all(demo_);
        const Result made = Ctax("demo --dir " + Q(demo_));
        if (made.code != 0) {
            failures_ = "ctax demo: " + made.err;
            return;
        }
        int n = 0;
        for (const DemoRun& run : kRuns) {
            const fs::path out = demo_ / ("tagged" + std::to_string(++n));
            const Result r = Ctax("report " + Q(demo_) + " --client " + run.client + " --row " + run.row +
                                  run.options + " --out " + Q(out));
            // The one tagged document the run wrote, whatever its row and CTAP name it.
            std::vector<fs::path> written;
            if (r.code == 0)
                for (const auto& e : fs::directory_iterator(out))
                    if (e.path().extension() == ".xhtml") written.push_back(e.path());
            if (r.code != 0 || written.size() != 1) {
                failures_ += What(run) + ": exit " + std::to_string(r.code) + ", " +
                             std::to_string(written.size()) + " tagged documents\n" + r.err + r.out;
                documents_.emplace_back();
                continue;
            }
            documents_.push_back(Slurp(written[0]));
        }
    }
    static void TearDownTestSuite() {
        fs::remove_all(demo_);
        documents_.clear();
    }
    void SetUp() override { ASSERT_TRUE(failures_.empty()) << failures_; }

    static fs::path demo_;
    static std::vector<std::string> documents_;  // in the order of kRuns
    static std::string failures_;
};
fs::path TaggedDemoDocumentsTest::demo_;
std::vector<std::string> TaggedDemoDocumentsTest::documents_;
std::string TaggedDemoDocumentsTest::failures_;

TEST_F(TaggedDemoDocumentsTest, EveryDemoClientsTaggedComputationStatesEachFactOnce) {
    ASSERT_EQ(documents_.size(), std::size(kRuns));
    for (std::size_t i = 0; i < documents_.size(); ++i) {
        SCOPED_TRACE(What(kRuns[i]));
        ASSERT_FALSE(documents_[i].empty());
        const TaxonomyCheckResult check = CheckTaggedDocument(documents_[i]);
        EXPECT_TRUE(check.ok) << Describe(check);
        EXPECT_TRUE(check.duplicates.empty());
        EXPECT_GT(check.facts, 0);
    }
}

// The adjustments a trade's computation takes away from its profit per accounts, each stated as a positive amount.
// Every other adjustment is added with the sign it is stated with (a profit on a sale, a release of a provision or
// a balancing charge stated below nothing). The capital allowances are stated net of the balancing charges.
const std::set<std::string>& Deductions() {
    static const std::set<std::string> names{
        "CapitalAllowancesBalancingCharges",
        "AdjustmentsNon-tradingLoanRelationshipCreditsPerAccounts",
        "AdjustmentsNon-tradingLoanRelationshipsPerAccounts",
        "AdjustmentsFrankedInvestmentIncomePerAccount",
        "AdjustmentsFrankedInvestmentIncomePerAccounts",
        "AdjustmentsIncomeFromWhichTaxHasBeenDeductedPerAccounts",
        "AdjustmentsMiscellaneousProfitOrLossPerAccounts",
        "AdjustmentsCaseVIProfitOrLossPerAccounts",
        "AdjustmentsCaseVProfitOrLossPerAccounts",
        "AdjustmentsOtherIncomeNotTaxable",
        "AdjustmentsPropertyIncomePerAccounts",
        "AdjustmentsPropertyReceiptsPerAccounts",
        "AdjustmentsTurnoverNotTaxable",
        "AdjustmentsExemptDividendsOrDistributionsPerAccounts",
        "AdjustmentsDirectorsRemuneration",
        "AdjustmentsAdditionalDeductionForQualifyingRDExpenditureLargeCompany",
        "AdjustmentsAdditionalDeductionForQualifyingRDExpenditureSME",
        "AdjustmentsAppropriateDeductionForExpenditureOnVaccinesResearch",
        "AdjustmentsLandRemediationCapitalExpenditure",
        "PatentBoxAdjustment",
        "LossesUsedAgainstTradingProfits",
    };
    return names;
}

// A trade computation's tagged figures, by concept (without prefix), in the context of its trade.
using TradeFacts = std::map<std::string, double>;

// The facts of each context that states an adjusted profit: the trade computations of a document.
std::map<std::string, TradeFacts> TradeComputations(const TaxonomyCheckResult& check) {
    std::map<std::string, TradeFacts> byContext;
    for (const auto& [key, value] : check.values) {
        // "ct-comp:Name in context \"id\""
        const auto space = key.find(" in context \"");
        if (space == std::string::npos || key.find(" tuple ") != std::string::npos || !value.number) continue;
        const std::string qname = key.substr(0, space);
        const std::string name = qname.substr(qname.find(':') + 1);
        const std::string context = key.substr(space + 13, key.size() - space - 14);
        byContext[context][name] = value.amount;
    }
    std::map<std::string, TradeFacts> trades;
    for (auto& [context, facts] : byContext)
        if (facts.count("AdjustedProfitForThePeriod") != 0) trades.emplace(context, std::move(facts));
    return trades;
}

TEST_F(TaggedDemoDocumentsTest, EachTradesTaggedAdjustmentsAddUpToItsTaggedAdjustedProfit) {
    ASSERT_EQ(documents_.size(), std::size(kRuns));
    for (std::size_t i = 0; i < documents_.size(); ++i) {
        SCOPED_TRACE(What(kRuns[i]));
        const TaxonomyCheckResult check = CheckTaggedDocument(documents_[i]);
        const auto trades = TradeComputations(check);
        // Every demo company trades: each computation of the dimensional family states at least one trade.
        if (check.dimensions > 0) EXPECT_FALSE(trades.empty());
        for (const auto& [context, facts] : trades) {
            SCOPED_TRACE(context);
            ASSERT_EQ(facts.count("ProfitLossPerAccounts"), 1u);
            double sum = 0;
            std::string working;
            for (const auto& [name, amount] : facts) {
                const bool deducted = Deductions().count(name) != 0;
                if (name != "ProfitLossPerAccounts" && !deducted && name.rfind("Adjustments", 0) != 0 &&
                    name != "BankCompensationPaymentsRestriction")
                    continue;
                sum += deducted ? -amount : amount;
                working += (deducted ? " - " : " + ") + name + " " + std::to_string(std::llround(amount));
            }
            EXPECT_EQ(std::llround(sum), std::llround(facts.at("AdjustedProfitForThePeriod"))) << working;
        }
    }
    // The demo's first company: its client entertaining is tagged as such, once.
    const TaxonomyCheckResult acme = CheckTaggedDocument(documents_[0]);
    int entertaining = 0;
    for (const auto& [key, value] : acme.values)
        if (key.rfind("ct-comp:AdjustmentsEntertaining ", 0) == 0) {
            ++entertaining;
            EXPECT_EQ(value.amount, 3500);
        }
    EXPECT_EQ(entertaining, 1);
}

// The two-trade company's tagged computation tags each trade's loss and its use against total profits in the
// trade's own context, as a company with one trade has its trade's tagged: Wholesale's loss of 115,100, all of it
// set against the total profits.
TEST_F(TaggedDemoDocumentsTest, EachTradesLossAndItsUseAreTaggedInTheTradesContext) {
    ASSERT_EQ(documents_.size(), std::size(kRuns));
    std::size_t twin = std::size(kRuns);
    for (std::size_t i = 0; i < std::size(kRuns); ++i)
        if (std::string(kRuns[i].client) == "TWIN07" && std::string(kRuns[i].row) == "0") twin = i;
    ASSERT_LT(twin, std::size(kRuns));
    const TaxonomyCheckResult check = CheckTaggedDocument(documents_[twin]);
    std::map<std::string, std::map<std::string, double>> byName;  // concept -> context -> amount
    for (const auto& [key, value] : check.values) {
        const auto space = key.find(" in context \"");
        if (space == std::string::npos || !value.number) continue;
        const std::string qname = key.substr(0, space);
        byName[qname.substr(qname.find(':') + 1)][key.substr(space + 13, key.size() - space - 14)] = value.amount;
    }
    const auto& loss = byName["AdjustedLossOfPeriod"];
    const auto& used = byName["LossesUsedAgainstTotalProfits"];
    ASSERT_EQ(loss.size(), 1u) << Describe(check);
    ASSERT_EQ(used.size(), 1u) << Describe(check);
    EXPECT_EQ(loss.begin()->first, used.begin()->first);
    EXPECT_EQ(std::llround(loss.begin()->second), 115100);
    EXPECT_EQ(std::llabs(std::llround(used.begin()->second)), 115100);
    // The context is a trade computation's (Wholesale's), where that trade's figures per accounts are stated.
    EXPECT_EQ(byName["ProfitLossPerAccounts"].count(loss.begin()->first), 1u) << loss.begin()->first;
}

}  // namespace
