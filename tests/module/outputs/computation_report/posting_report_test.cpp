// The posting report: the disallowed expense accounts with their sign reversed, each posting type's section with
// its total (net and gross for loan relationships taxed at source), the account column, the directors' section
// and "No postings"; the old output file is deleted only when it is a plain file of the output folder.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "basic_sections_fixture.h"
#include "outputs/computation_report/plain/PostingReports.h"
#include "records/client/PostingMasterCTAX.h"
#include "records/schedules/directors/Directors.h"
#include "reportwriter/rp.h"
#include "reportwriter/taxi.h"

namespace {

namespace fs = std::filesystem;

// Builds a posting from a zeroed struct, so whatever a test doesn't set, such as trade_flag or
// directors, stays zero. snprintf cuts a description that is too long for the field and still
// terminates it.
POSTING Entry(std::uint32_t kind, double amount, const char* description, std::uint32_t account = 0,
              std::uint32_t sub = 0, std::uint32_t number = 0) {
    POSTING p{};
    p.kind = kind;
    p.amount = amount;
    p.number = number;
    p.account = BT_ORBA_ACCOUNT{account, sub, 0, 0};
    std::snprintf(p.description, sizeof p.description, "%s", description);
    return p;
}

// Fixture whose tests fill the posting master's lists by hand, run the report and search the
// rendered text, so what prints depends on the entries given and not on how stored postings are
// sorted into types.
class PostingReportTest : public BasicSectionsTest {
protected:
    void SetUp() override {
        BasicSectionsTest::SetUp();
        LoadCTAP(Day(2023, 1, 1), Day(2023, 12, 31));
        Post(16, 10.0, "Something to find", Day(2023, 6, 1));  // the client has business-tax postings
        BuildPostingMaster();
        // The report reads the master's lists; each test sets the ones it prints.
        for (int type : {1, 2, 3, 4, 5, 8, 10, 11, 13, 15, 16, 18}) Master().GetPostingsForType(type).clear();
        block_ = RP_INIT_t{};
        std::strcpy(block_.title, "Posting Data");
    }
    // The master is deleted and its pointer nulled before the base class tears down, so nothing
    // that runs later can follow it to freed memory.
    void TearDown() override {
        delete g_CTaxCurrency.posting_master;
        g_CTaxCurrency.posting_master = nullptr;
        BasicSectionsTest::TearDown();
    }
    // Dereferences the global without a check, so it may be called only between BuildPostingMaster
    // in SetUp and the delete in TearDown.
    static CPostingMasterCTAX& Master() { return *g_CTaxCurrency.posting_master; }
    // Resets the report writer first, so a second Run within one test returns only its own pages.
    std::string Run() {
        rp_reset();
        RunPostingReport(&block_);
        return rp_rendertext(rp_currentreport());
    }
    // The printed line holding `text`; empty when none does.
    static std::string LineWith(const std::string& all, const std::string& text) {
        std::size_t at = all.find(text);
        if (at == std::string::npos) return {};
        // The line starts after the previous newline, or at 0 when the text is on the first line.
        // Only the first occurrence of the text counts, so tests search for descriptions that
        // don't appear elsewhere.
        const std::size_t from = all.rfind('\n', at) == std::string::npos ? 0 : all.rfind('\n', at) + 1;
        return all.substr(from, all.find('\n', at) - from);
    }
    // The line after the single rule that ends the section titled `title`.
    static std::string TotalAfter(const std::string& all, const std::string& title) {
        std::size_t at = all.find(title);
        if (at == std::string::npos) return {};
        // Takes the first rule character after the title, then the whole line below it. The
        // section must therefore print no other such character between its title and its total.
        at = all.find("\u2500", at);
        if (at == std::string::npos) return {};
        at = all.find('\n', at) + 1;
        return all.substr(at, all.find('\n', at) - at);
    }
    RP_INIT_t block_{};
};

// -1234.4 prints as 1,234 and -100 as 100. The total of 1,334 fits both the sum of the rounded
// amounts and the rounded sum of 1,334.4. Searching for "1,234" with its comma finds the amount
// and not the account number 1234 on the same line.
TEST_F(PostingReportTest, DisallowedExpensesAreReversedAndRoundedIntoTheirTotal) {
    Master().GetPostingsForType(10) = {Entry(5, -1234.4, "Entertaining", 1234, 0), Entry(5, -100.0, "Fines", 77, 2)};
    const std::string all = Run();
    EXPECT_NE(all.find("Disallowed Expense Accounts"), std::string::npos) << all;
    EXPECT_NE(LineWith(all, "Entertaining").find("1,234"), std::string::npos) << all;
    EXPECT_EQ(LineWith(all, "Entertaining").find('-'), std::string::npos) << all;
    EXPECT_NE(LineWith(all, "Fines").find("77/2"), std::string::npos) << all;
    EXPECT_NE(TotalAfter(all, "Disallowed Expense Accounts").find("1,334"), std::string::npos) << all;
    EXPECT_EQ(all.find("No postings"), std::string::npos);
}

// The entry of kind 4 counts as gross and the one of kind 3 as net, so each column's total here is
// a single amount: 200 net and 500 gross.
TEST_F(PostingReportTest, TaxedAtSourceLoanRelationshipsTotalNetAndGross) {
    Master().GetPostingsForType(13) = {Entry(4, 500.0, "Bond interest", 400, 0, 17), Entry(3, 200.0, "Keyed net")};
    const std::string all = Run();
    const std::string gross = LineWith(all, "Bond interest");
    EXPECT_NE(gross.find("17"), std::string::npos) << all;
    // The 500 stands under Gross (the last column), the 200 under Net.
    EXPECT_GT(gross.rfind("500"), LineWith(all, "Keyed net").rfind("200")) << all;
    const std::string total = TotalAfter(all, "Loan Relationships");
    // The gross total is searched for from the net total onwards, which checks the order of the
    // columns as well as the figures.
    const std::size_t net = total.find("200");
    ASSERT_NE(net, std::string::npos) << all;
    EXPECT_NE(total.find("500", net), std::string::npos) << all;
    EXPECT_NE(LineWith(all, "A/C").find("Gross"), std::string::npos);
}

// Total 342 = 300 + 40 + 2; had the linked credit kept its sign, it would be -258. Comparing
// rfind(text, 0) with 0 tests that the line starts with the text. The space after "1234" shows
// that a sub-account of 0 adds no "/0", and account 0 leaves the column blank.
TEST_F(PostingReportTest, ALinkedCreditPrintsPositiveAndTheAccountColumnFollowsTheSubAccount) {
    Master().GetPostingsForType(3) = {Entry(4, -300.0, "Linked credit", 1234, 5, 9), Entry(5, 40.0, "Plain", 1234, 0),
                                      Entry(5, 2.0, "No account", 0, 0)};
    const std::string all = Run();
    EXPECT_NE(all.find("Trading Expenses Disallowed"), std::string::npos);
    const std::string linked = LineWith(all, "Linked credit");
    EXPECT_EQ(linked.rfind("1234/5", 0), 0u) << all;
    EXPECT_NE(linked.find("300"), std::string::npos);
    EXPECT_EQ(linked.find("-300"), std::string::npos);
    EXPECT_EQ(LineWith(all, "Plain").rfind("1234 ", 0), 0u) << all;
    EXPECT_EQ(LineWith(all, "No account").rfind("        ", 0), 0u) << all;
    EXPECT_NE(TotalAfter(all, "Trading Expenses Disallowed").find("342"), std::string::npos) << all;
}

TEST_F(PostingReportTest, ChargesShowWhetherTheyAreForTheTrade) {
    POSTING trade = Entry(5, 60.0, "Gift aid", 500, 0);
    trade.trade_flag = 'Y';
    // Covenant keeps the zero trade_flag that Entry leaves, and must print N just as if the flag
    // had been set to no.
    Master().GetPostingsForType(2) = {trade, Entry(5, 70.0, "Covenant", 501, 0)};
    const std::string all = Run();
    EXPECT_EQ(LineWith(all, "Gift aid").back(), 'Y') << all;
    EXPECT_EQ(LineWith(all, "Covenant").back(), 'N') << all;
}

TEST_F(PostingReportTest, DirectorsAreNamedFromTheTableAndANumberOutsideItPrintsAlone) {
    POSTING third = Entry(0, 0.0, "AB123456C");
    third.number = 3;
    // A director's money is in the directors array, not in amount, which stays 0. It prints
    // without a thousands separator, hence the search for "1500".
    third.directors[0] = 1500.0;
    POSTING outside = Entry(0, 0.0, "ZZ999999Z");
    outside.number = 31;
    Master().GetPostingsForType(11) = {third, outside};
    ReadDirectorsSorted();
    // Director number 3 is at index 2 of the table. The name written here must not be relied on in
    // the output, because the report reloads the table.
    std::strcpy(g_DirectorsTable[2].name, "Third Director");
    const std::string all = Run();
    // The report reads the table afresh; a director it does not name prints with the number alone.
    const std::string named = LineWith(all, "AB123456C");
    EXPECT_EQ(named.rfind("3 ", 0), 0u) << all;
    EXPECT_NE(named.find("1500"), std::string::npos) << all;
    EXPECT_NE(named.find("       0"), std::string::npos) << all;  // a nil amount right-aligned in eight
    EXPECT_EQ(LineWith(all, "ZZ999999Z").rfind("31 ", 0), 0u) << all;
}

TEST_F(PostingReportTest, NoReportedTypeSaysNoPostingsAndNoBusinessTaxPostingsPrintsNothing) {
    // Type 7 is not among the lists that SetUp clears and the report does not print it, so its
    // entry must not prevent "No postings".
    Master().GetPostingsForType(7) = {Entry(5, 5.0, "Not a reported type")};
    const std::string all = Run();
    EXPECT_NE(all.find("No postings"), std::string::npos) << all;
    EXPECT_EQ(all.find("Not a reported type"), std::string::npos);

    rp_reset();
    const std::uint32_t entry = g_CTaxCurrency.bt_posting_entry;
    g_CTaxCurrency.bt_posting_entry = 0;  // no business-tax posting entry chosen
    RunPostingReport(&block_);
    // Put back before the check, so that TearDown finds the entry number the fixture had set.
    g_CTaxCurrency.bt_posting_entry = entry;
    EXPECT_TRUE(rp_currentreport().pages.empty());
}

TEST_F(PostingReportTest, AnOldOutputNamedOutsideTheFolderIsLeftInPlace) {
    const fs::path folder = fs::path(GetDBPath()) / "reports";
    fs::create_directories(folder);
    rp_setoutputfolder(folder.string());
    // Seen from the reports folder this is "../keep.txt", a file that really exists, so only the
    // check on the folder can keep it from being deleted.
    const fs::path outside = fs::path(GetDBPath()) / "keep.txt";
    // Each temporary stream closes at the end of its statement, so both files are written out
    // before the report runs.
    std::ofstream(outside) << "keep";
    std::ofstream(folder / "old.txt") << "old";
    std::strcpy(block_.output_file, "../keep.txt");
    Run();
    EXPECT_TRUE(fs::exists(outside));
    std::strcpy(block_.output_file, "old.txt");
    Run();
    EXPECT_FALSE(fs::exists(folder / "old.txt"));
    rp_setoutputfolder("");
}

}  // namespace
