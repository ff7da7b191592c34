// The account analysis printed after the computations: one table per analysed account, in the order the totals
// give them, and the currency conversion note for a client posting in another currency.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "basic_sections_fixture.h"
#include "bustaxaccounts/AccountTotals.h"
#include "computation/calculators/AccountsExpenseTotalsSource.h"
#include "outputs/computation_report/printed/BasicCorporationTaxReport.h"
#include "records/client/FunctionalCurrency.h"

namespace {

// Looked for as part of a single line, so these opening words must stay together on the note's
// first line even when the rest of it wraps.
constexpr const char* kNoteStart = "Note: Account Analysis figures";

// The tests print through the report writer and read the text back. The posting currency and the
// average rate are globals rather than arguments of the print, so a test sets them before printing
// and TearDown restores them.
class AccountAnalysisPrintTest : public BasicSectionsTest {
protected:
    void SetUp() override {
        BasicSectionsTest::SetUp();
        LoadCTAP(Day(2023, 1, 1), Day(2023, 12, 31));
    }
    void TearDown() override {
        // Both values outlive the test: a foreign currency or a rate of 0.8 left here would carry
        // into the next test of the process.
        CAccountTotalHelper::SetPostingCurrency(0);
        g_AverageExchangeRate = 1.0;
        BasicSectionsTest::TearDown();
    }

    // A source whose selected totals are the accounts named, numbered from 7000.
    std::unique_ptr<AccountsExpenseTotalsSource> Source(const std::vector<std::string>& accounts) {
        // The empty account list is passed by address; as a fixture member it outlives the sources
        // the tests make.
        auto source = std::make_unique<AccountsExpenseTotalsSource>(g_CTaxCurrency.client_ref, 0u, 0u, &none_);
        // Cleared so that the rows are exactly the names given, whatever the constructor selected.
        source->selected_totals.clear();
        std::uint32_t number = 7000;
        for (const std::string& name : accounts) {
            AccountsExpenseTotalsSource::TotalsRow row;
            // Keys rise with the order of the names: two accounts get 7000 and 7001.
            row.first_key = number++;
            row.account_name = name;
            source->selected_totals.push_back(row);
        }
        return source;
    }

    // A heading must hold both the account's name and "Disallowed", so a mention of the account
    // elsewhere is not taken for its table. Answers npos when there is none, which callers must
    // rule out before indexing.
    static std::size_t HeadingOf(const std::vector<std::string>& lines, const std::string& account) {
        for (std::size_t i = 0; i < lines.size(); ++i)
            if (lines[i].find(account) != std::string::npos && lines[i].find("Disallowed") != std::string::npos)
                return i;
        return std::string::npos;
    }

    // The printed text on one line with runs of blanks as one, so that a wrapped note reads whole.
    static std::string Flat() {
        std::string flat;
        for (char c : Text()) {
            // A line end counts as a blank, and a blank after a blank is dropped, so "Average", a
            // line end and an indented "Exchange" read as "Average Exchange".
            const char ch = c == '\n' ? ' ' : c;
            if (ch == ' ' && !flat.empty() && flat.back() == ' ') continue;
            flat += ch;
        }
        return flat;
    }

    std::vector<BT_ORBA_ACCOUNT> none_;
};

TEST_F(AccountAnalysisPrintTest, NothingToAnalysePrintsNothing) {
    // No source at all and a source without rows are both tried; the two prints go to the same
    // report, so one search at the end covers them.
    BasicCorporationTaxReport(true).PrintAccountAnalysis(&g_CTaxCurrency, nullptr);
    auto source = Source({});
    BasicCorporationTaxReport(true).PrintAccountAnalysis(&g_CTaxCurrency, source.get());
    EXPECT_EQ(Text().find("Account Analysis"), std::string::npos) << Text();
}

TEST_F(AccountAnalysisPrintTest, OneTablePerAccountInOrderAndTheNoteOnlyForAnotherCurrency) {
    for (const bool foreign : {false, true}) {
        SCOPED_TRACE(foreign ? "foreign posting currency" : "sterling");
        // Drops the sterling pass's text, which the searches of the foreign pass would otherwise
        // find first.
        rp_reset();
        CAccountTotalHelper::SetPostingCurrency(foreign ? 1 : 0);
        // Made before the rate is set, so that a rate worked out while making it is replaced by
        // the 1.1525 or 1.0 below.
        auto source = Source({"Entertaining", "Legal and professional fees"});
        // The source works the average rate out from the CTAPs' rates; the note prints the one found.
        g_AverageExchangeRate = foreign ? 1.1525 : 1.0;
        BasicCorporationTaxReport(true).PrintAccountAnalysis(&g_CTaxCurrency, source.get());
        const std::vector<std::string> lines = Lines();
        const std::size_t title = ctaxtest::FindLine(lines, "Account Analysis");
        const std::size_t first = HeadingOf(lines, "Entertaining");
        const std::size_t second = HeadingOf(lines, "Legal and professional fees");
        // These stop the test, because the positions index the lines below and npos would read
        // outside the vector.
        ASSERT_NE(title, std::string::npos) << Text();
        ASSERT_NE(first, std::string::npos) << Text();
        ASSERT_NE(second, std::string::npos) << Text();
        EXPECT_LT(title, first);
        EXPECT_LT(first, second);
        EXPECT_NE(lines[first].find("Amount"), std::string::npos) << lines[first];

        const std::size_t note = ctaxtest::FindLine(lines, kNoteStart);
        if (!foreign) {
            // Looks for "Note:" alone, so in sterling a note of other wording fails too.
            EXPECT_EQ(Text().find("Note:"), std::string::npos) << Text();
        } else {
            ASSERT_NE(note, std::string::npos) << Text();
            EXPECT_GT(note, second) << "the note follows the tables";
            EXPECT_NE(Flat().find("1.0000 GBP = 1.1525"), std::string::npos) << Text();
        }
    }
}

TEST_F(AccountAnalysisPrintTest, ConversionNoteNamesTheRate) {
    // The note is called directly, without tables; a rate of 0.8 must print with four decimals, as
    // 0.8000.
    g_AverageExchangeRate = 0.8;
    PrintAccountAnalysisConversionNote();
    const std::string flat = Flat();
    EXPECT_NE(flat.find("Note: Account Analysis figures within this report have been converted using an Average "
                        "Exchange Rate"),
              std::string::npos)
        << Text();
    EXPECT_NE(flat.find("1.0000 GBP = 0.8000"), std::string::npos) << Text();
}

}  // namespace
