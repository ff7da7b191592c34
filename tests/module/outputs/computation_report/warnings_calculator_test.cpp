// The warnings calculator of a CTAP: the fixed-asset additions warning with one line per additions account of the
// trial balance, on charts of both versions, and the non-corporate distributions warnings memorandum.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "../../computation/steps_fixture.h"
#include "bustaxaccounts/ChartAccounts.h"
#include "ncd/NCDAccountPeriod.h"
#include "outputs/computation_report/calculators/CTAPWarningFlags.h"
#include "outputs/computation_report/calculators/CorpTaxCalcWarnings.h"
#include "records/client/Brokers.h"

namespace {

// The tests write a small chart and trial balance, run the warnings calculator on CTAP 1, and
// check the additions warning, its lines and texts, and the distributions warning. Additions
// writes the accounts and then builds the groups and the posting master from them; Calculated sets
// the additions flag, runs the calculation and returns the calculator for inspection. The two
// texts are what the calculator must give for a version-2 chart and for an older one. The table
// tests start every case on a fresh fixture.
constexpr const char* kVersion2Text =
    "ADDITIONS ENTERED ON FIXED ASSET SCREENS DO NOT AGREE WITH TOTAL ADDITIONS PER TRIAL BALANCE OF ACCOUNT(S)";
constexpr const char* kOldChartText =
    "ADDITIONS ENTERED ON FIXED ASSET SCREENS DO NOT AGREE WITH \nTOTAL ADDITIONS PER TRIAL BALANCE OF GROUPS 134 TO "
    "137,\nGROUPS 139 TO 142, AND GROUP 148";

class WarningsCalculatorTest : public StepsFixture {
protected:
    void TearDown() override {
        // The broker is a single instance shared by all tests, so it is reset before the client it
        // may have read for is taken down.
        CNCDBroker::Instance().Reset(nullptr);
        StepsFixture::TearDown();
    }

    // Fixed-asset additions accounts (group 317) debited in the trial balance with their amounts (0: no line).
    void Additions(const std::vector<std::pair<std::uint32_t, double>>& accounts) {
        std::vector<BT_ORBA_ACCOUNT> keys;
        std::uint32_t line = 0;
        for (const auto& [account, amount] : accounts) {
            keys.push_back(BT_ORBA_ACCOUNT{account, 0, 0, 0});
            ASSERT_EQ(WriteChartAccount(kChart, 0, account, 0, ("Plant " + std::to_string(account)).c_str()), kBsOk);
            // An amount of 0 leaves the account in the chart and in the group but without a ledger
            // line, which is how the account with no total is made.
            if (amount != 0.0) AddLedgerLine(++line, account, 0, amount, Day(2022, 3, 1));
        }
        // Without accounts there are no keys to map, and the group is left unwritten.
        if (!keys.empty()) {
            ASSERT_EQ(WriteChartGroupMapping(kChart, 10, 0, 317, keys.data(), static_cast<int>(keys.size())), kBsOk);
        }
        // Built last, once the accounts, the mapping and the ledger lines are all in place.
        BuildGroups();
        BuildPostingMaster();
    }

    static CCTAP* Ctap() { return g_CTaxCurrency.account_period->GetCTAPCollection()->Get(CTAPNo_1); }

    // The calculator of CTAP 1 calculated with the additions flag as given.
    static CorpTaxCalcWarnings Calculated(bool additionsFlag, CTAPWarningFlags& flags) {
        flags.Clear();
        // Entry 3 is the additions flag; the others stay clear.
        flags.flags[3] = additionsFlag ? 1 : 0;
        // The flags belong to the caller because the calculator is given their address and is then
        // returned; a local set would be gone by the time the test looks at the result.
        CorpTaxCalcWarnings warnings(&g_CTaxCurrency, Ctap(), GetCT600StructForCTAP(6), &flags);
        warnings.Calculate();
        return warnings;
    }
};

TEST_F(WarningsCalculatorTest, LinesPerAdditionsAccountAndTheirTotalOnlyWithSeveral) {
    struct Case {
        const char* name;
        int version2;
        std::vector<std::pair<std::uint32_t, double>> accounts;
        std::vector<std::pair<double, double>> lines;  // account, additions
        double total;
    };
    // Each account is rounded to whole pounds: 3000.4 gives 3000, 1250.6 gives 1251 and 999.5
    // gives 1000. The total is filled only when there are at least two lines, 3000 + 1251 = 4251,
    // and is 0 for a single one. Account 5200 has no ledger line and so gets no line here.
    const Case cases[] = {
        {"one account, old chart", 0, {{5000, 3000.4}}, {{5000, 3000}}, 0},
        {"two accounts and one without a total, old chart", 0, {{5000, 3000.4}, {5100, 1250.6}, {5200, 0}},
         {{5000, 3000}, {5100, 1251}}, 4251},
        {"one account, version-2 chart", 1, {{5000, 999.5}}, {{5000, 1000}}, 0},
        {"two accounts, version-2 chart", 1, {{5000, 200}, {5300, 50}}, {{5000, 200}, {5300, 50}}, 250},
        {"no additions account", 1, {}, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The framework sets up only once per test, so each case does it again. Tearing down first
        // closes the set-up already open, and the last one is closed by the framework.
        TearDown();
        SetUp();
        LoadOneCTAP(Day(2022, 1, 1), Day(2022, 12, 31));
        g_CTaxCurrency.version2 = c.version2;
        // A failed assertion inside the helper only leaves the helper, so this wrapper is needed
        // to stop the test as well.
        ASSERT_NO_FATAL_FAILURE(Additions(c.accounts));
        CTAPWarningFlags flags;
        const CorpTaxCalcWarnings w = Calculated(true, flags);
        // The warning follows the flag alone: it is 1 even in the last case, which has no
        // additions account and no lines.
        EXPECT_EQ(w.additions_warning, 1);
        EXPECT_EQ(w.GetAdditionsWarningText(), c.version2 != 0 ? kVersion2Text : kOldChartText);
        std::vector<std::pair<double, double>> lines;
        for (const AdditionsCheckLine& l : w.additions_lines) {
            lines.emplace_back(l.account_number, l.additions);
            // The account number is held as a double, and without the cast the text would read
            // 5000.000000.
            EXPECT_EQ(l.account_description, "Plant " + std::to_string(static_cast<int>(l.account_number)));
        }
        EXPECT_EQ(lines, c.lines);
        EXPECT_DOUBLE_EQ(w.additions_lines_total, c.total);
        EXPECT_DOUBLE_EQ(w.additions_per_fixed_assets, 0.0);
    }
}

TEST_F(WarningsCalculatorTest, TheMessageOfAVersion2ChartNamesEveryAdditionsAccountAfterTheText) {
    LoadOneCTAP(Day(2022, 1, 1), Day(2022, 12, 31));
    g_CTaxCurrency.version2 = 1;
    ASSERT_NO_FATAL_FAILURE(Additions({{5000, 200}, {5300, 75}}));
    CTAPWarningFlags flags;
    const CorpTaxCalcWarnings w = Calculated(true, flags);
    // The accounts follow the text with no space before the first, and every one, the last
    // included, ends with a comma and a space.
    EXPECT_EQ(w.GetAdditionsMessage(), std::string(kVersion2Text) + "5000/0, 5300/0, ");
    // The accounts reach the text only in the message.
    EXPECT_EQ(w.GetAdditionsWarningText(), kVersion2Text);
}

TEST_F(WarningsCalculatorTest, WithTheAdditionsFlagClearOnlyTheDistributionsTestRuns) {
    struct Case {
        const char* name;
        long start, end;
        double distributions;
        std::uint8_t profitsRecord;
        std::uint8_t expected;
    };
    // The warning needs distributions, no profits record and a period that the rules reach, and
    // each case without a warning fails just one of these. A start on 31 March 2006 is already too
    // late, while one on 31 March 2005 is not.
    const Case cases[] = {
        {"a period under the NCD rules", Day(2004, 4, 1), Day(2005, 3, 31), 500, 0, 1},
        {"no distributions kept", Day(2004, 4, 1), Day(2005, 3, 31), 0, 0, 0},
        {"the profits record is kept", Day(2004, 4, 1), Day(2005, 3, 31), 500, 1, 0},
        {"a period wholly before the rules", Day(2003, 1, 1), Day(2003, 12, 31), 500, 0, 0},
        {"a period starting when the rules ended", Day(2006, 3, 31), Day(2007, 3, 30), 500, 0, 0},
        {"a period starting the day before they ended", Day(2005, 3, 31), Day(2006, 3, 30), 500, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        LoadOneCTAP(c.start, c.end);
        g_CTaxCurrency.has_profits_record = c.profitsRecord;
        // Additions are posted although the flag is clear, so that the empty texts and lines below
        // are due to the flag and not to a lack of accounts.
        ASSERT_NO_FATAL_FAILURE(Additions({{5000, 3000}}));
        ASSERT_EQ(CreateNCDDataFile(false), kBsOk);
        ASSERT_EQ(WriteNCDDistributions(g_CTaxCurrency.client_ref, g_CTaxCurrency.period_id, 1, c.distributions),
                  kBsOk);
        // Drops whatever the broker already holds, so that the calculator reads the distributions
        // just written.
        CNCDBroker::Instance().Reset(nullptr);
        CTAPWarningFlags flags;
        const CorpTaxCalcWarnings w = Calculated(false, flags);
        EXPECT_EQ(w.additions_warning, 0);
        EXPECT_TRUE(w.GetAdditionsWarningText().empty());
        EXPECT_TRUE(w.GetAdditionsMessage().empty());
        EXPECT_TRUE(w.additions_lines.empty());
        EXPECT_EQ(w.ncd_warnings, c.expected);
    }
}

}  // namespace
