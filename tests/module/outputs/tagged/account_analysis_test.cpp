// The accounts-expense totals of a period with their stored narratives, and the account analysis note that closes
// the dimensional tagged computation: what it lists, what a report of one CTAP leaves out or apportions, the
// conversion note of a foreign-currency client, and an analysis that cannot be read.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <list>
#include <string>
#include <vector>

#include "bustax/paths.h"
#include "bustaxaccounts/AccountTotals.h"
#include "bustaxaccounts/AccountsExpenseTotals.h"
#include "bustaxaccounts/ChartAccounts.h"
#include "busobjects/MultipleTrade.h"
#include "computation/calculators/AccountsExpenseTotalsSource.h"
#include "recordstore/btrieve.h"
#include "sections_fixture.h"

extern std::vector<BT_ORBA_ACCOUNT> g_AutoDisallowedList;

namespace {

using accountanalysis::StoredAccount;
using accountanalysis::StoredNarrative;

class AccountAnalysisTest : public TaggedSectionsTest {
protected:
    void TearDown() override {
        g_AutoDisallowedList.clear();
        TaggedSectionsTest::TearDown();
    }

    // Account totals in the ledger (debits of expense accounts) named on the chart; `selected` are the totals the
    // ledger selects for analysis.
    void Totals(const std::vector<std::pair<std::uint32_t, double>>& expenses, std::vector<std::uint32_t> selected) {
        std::uint32_t line = 0;
        for (const auto& [account, amount] : expenses) {
            ASSERT_EQ(WriteChartAccount(kChart, 0, account, 0, ("Expense " + std::to_string(account)).c_str()), kBsOk);
            AddLedgerLine(++line, account, 0, amount, Day(2022, 3, 1));
        }
        ReadTotals();
        g_AutoDisallowedList.clear();
        for (std::uint32_t a : selected) g_AutoDisallowedList.push_back(BT_ORBA_ACCOUNT{a, 0, 0, 0});
    }
    static void Store(const std::vector<StoredAccount>& accounts) {
        ASSERT_TRUE(accountanalysis::ReplaceEntry(g_CTaxCurrency.client_ref.client_no, g_CTaxCurrency.posting_entry_no,
                                                  accounts));
    }
    static StoredAccount Total(std::uint32_t account, std::vector<StoredNarrative> narratives) {
        return StoredAccount{false, account, 0, {}, std::move(narratives)};
    }
    static StoredAccount Analysed(std::uint32_t account, const std::string& name,
                                  std::vector<StoredNarrative> narratives) {
        return StoredAccount{true, account, 0, name, std::move(narratives)};
    }
    static CCTAP* CTAP(int n) {
        return g_CTaxCurrency.account_period->GetCTAPCollection()->Get(static_cast<CTAPNo>(n));
    }
    static AccountsExpenseTotalsSource Source() {
        return AccountsExpenseTotalsSource(g_CTaxCurrency.client_ref, g_CTaxCurrency.client_no,
                                           g_CTaxCurrency.posting_entry_no, &g_AutoDisallowedList);
    }

    // The account analysis section of a report of the CTAP code (0: every CTAP), built and processed.
    struct Built {
        std::unique_ptr<CCorpTaxReport> report;
        const CCorpTaxSectionAccountAnalysis* section = nullptr;
    };
    static Built Build(long ctapCode) {
        Built b;
        b.report = std::make_unique<CCorpTaxReport>(&g_CTaxCurrency, Day(2022, 1, 1), ctapCode);
        EXPECT_TRUE(b.report->Process(nullptr));
        const auto& sections = b.report->GetSections()[1]->GetSubSections();
        b.section = dynamic_cast<const CCorpTaxSectionAccountAnalysis*>(sections.back());
        const auto check = ctaxtest::CheckTaggedDocument(b.report->GetDocument());
        EXPECT_TRUE(check.ok) << ctaxtest::Describe(check);
        return b;
    }
    static std::vector<const CXBRLTotalingTable*> Tables(const CXBRLSection& section) {
        std::vector<const CXBRLTotalingTable*> out;
        for (const CXBRLTable* t : taggedtest::TablesOf(section))
            out.push_back(dynamic_cast<const CXBRLTotalingTable*>(t));
        return out;
    }
    static std::string HeadingOf(const CXBRLTable& table) {
        std::string text;
        for (const auto& v : table.GetColumns()[0]->GetHeading()) text += v->GetPrintedText(nullptr);
        return text;
    }
    static std::vector<std::string> Lines(const CXBRLTable& table, const CXBRLReportContext* context) {
        return taggedtest::RowLines(table, context);
    }
};

// ---- The source --------------------------------------------------------------------------------------------------

TEST_F(AccountAnalysisTest, TheSourceOfASterlingClientAndWhatMakesItHoldAccounts) {
    LoadOneYear();
    {
        // Neither selected totals nor analysed accounts: no accounts, and every list is empty.
        const AccountsExpenseTotalsSource source = Source();
        EXPECT_EQ(source.GetExchangeRate(), 1.0);
        EXPECT_FALSE(source.HasAccounts());
        std::list<AccountsExpenseTotalsSource::AccountDetailsRow> details{{9, "left"}};
        std::list<AccountsExpenseTotalsSource::PostingNarrativeRow> postings{{}};
        std::list<AccountsExpenseTotalsSource::TotalsNarrativeRow> narratives{{}};
        source.GetAccountDetails(details);
        source.GetAnalysisAccountNarratives(postings, 3400);
        source.GetTotalsAccountNarratives(narratives, 3300, 0);
        EXPECT_TRUE(details.empty());
        EXPECT_TRUE(postings.empty());
        EXPECT_TRUE(narratives.empty());
    }
    // Analysed postings alone hold accounts; each keeps its name, and its narratives their trade and CTAP.
    Store({Analysed(3400, "Repairs", {{"Roof", 1800, 1200, 2, 1}, {"Gutter", 75.5, 0, 0, 0}})});
    const AccountsExpenseTotalsSource source = Source();
    EXPECT_TRUE(source.selected_totals.empty());
    EXPECT_TRUE(source.HasAccounts());
    std::list<AccountsExpenseTotalsSource::AccountDetailsRow> details;
    source.GetAccountDetails(details);
    ASSERT_EQ(details.size(), 1u);
    EXPECT_EQ(details.front().account_number, 3400u);
    EXPECT_EQ(details.front().account_name, "Repairs");
    std::list<AccountsExpenseTotalsSource::PostingNarrativeRow> postings;
    source.GetAnalysisAccountNarratives(postings, 3400);
    ASSERT_EQ(postings.size(), 2u);
    EXPECT_EQ(postings.front().narrative, "Roof");
    EXPECT_EQ(postings.front().trade_id, 2u);
    EXPECT_EQ(postings.front().ctap_no, 1u);
    EXPECT_DOUBLE_EQ(postings.back().amount, 75.5);
    source.GetAnalysisAccountNarratives(postings, 3300);
    EXPECT_TRUE(postings.empty());
}

TEST_F(AccountAnalysisTest, SelectedTotalsKeepTheirChartNamesAndTheirOwnNarratives) {
    LoadOneYear();
    ASSERT_NO_FATAL_FAILURE(Totals({{3300, 1500}, {3500, 90}, {3600, 10}}, {3300, 3600}));
    Store({Total(3300, {{"Client lunch", 1000, 1000}, {"Staff party", 500, 0}}), Total(3500, {{"Not selected", 90, 0}}),
           Analysed(3300, "Entertaining analysed", {{"Posting", 5, 5}})});
    const AccountsExpenseTotalsSource source = Source();
    ASSERT_EQ(source.selected_totals.size(), 2u);
    EXPECT_EQ(source.selected_totals.front().account_name, "Expense 3300");
    EXPECT_EQ(source.selected_totals.back().first_key, 3600u);
    std::list<AccountsExpenseTotalsSource::TotalsNarrativeRow> narratives;
    source.GetTotalsAccountNarratives(narratives, 3300, 0);
    ASSERT_EQ(narratives.size(), 2u);  // the analysed postings of the same account are not the total's
    EXPECT_EQ(narratives.front().narrative, "Client lunch");
    EXPECT_DOUBLE_EQ(narratives.front().disallowed_amount, 1000);
    source.GetTotalsAccountNarratives(narratives, 3600, 0);
    EXPECT_TRUE(narratives.empty());
}

TEST_F(AccountAnalysisTest, AnAnalysisThatCannotBeReadIsToldWithItsFileNeverTakenForNone) {
    LoadOneYear();
    Store({Analysed(3400, "Repairs", {{"Roof", 1800, 1200, 0, 0}})});
    recordstore::CloseIdleFiles();
    const std::string path = recordstore::RecordFilePath(GetDBPath(), kAccountAnalysisFile);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << "not a record file at all, just some bytes";
    const AccountsExpenseTotalsSource source = Source();
    try {
        static_cast<void>(source.HasAccounts());
        ADD_FAILURE() << "a damaged analysis was read as none";
    } catch (const AccountAnalysisReadError& e) {
        EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
    }
    // The report fails rather than print an analysis of no accounts.
    CCorpTaxReport report(&g_CTaxCurrency, Day(2020, 4, 1), 0);
    EXPECT_THROW(static_cast<void>(report.Process(nullptr)), AccountAnalysisReadError);
    recordstore::CloseIdleFiles();
    std::filesystem::remove(path);
}

TEST_F(AccountAnalysisTest, StoredTextsAreCutOnlyAtWholeCharacters) {
    struct Case {
        std::string stored;
        std::size_t width;
        std::string read;
    };
    const Case cases[] = {
        {"Caf\xC3\xA9", 5, "Caf\xC3\xA9"},          // the two bytes of é fit
        {"Caf\xC3\xA9", 4, "Caf"},                  // é cut after its lead byte
        {"\xE2\x82\xAC" "5", 2, ""},                // € cut inside
        {"ab\0cd", 5, "ab"},                         // the NUL ends the text
        {"\xA9\xA9", 2, ""},                         // continuation bytes alone
    };
    for (const Case& c : cases) {
        std::string buffer = c.stored;
        buffer.resize(std::max(buffer.size(), c.width), '\0');
        EXPECT_EQ(accountanalysis::BoundedText(buffer.data(), c.width), c.read) << c.stored;
    }
    // The import's limit is the field's: a longer text is refused by the writer, never cut.
    LoadOneYear();
    EXPECT_FALSE(accountanalysis::ReplaceEntry(1, 1, {Analysed(1, std::string(121, 'x'), {})}));
    EXPECT_TRUE(accountanalysis::ReplaceEntry(1, 1, {Analysed(1, std::string(120, 'x'), {})}));
}

// ---- The note ----------------------------------------------------------------------------------------------------

TEST_F(AccountAnalysisTest, WithoutAccountsTheNoteHasNoHeadingAndTakesNoNumber) {
    LoadOneYear();
    Built b = Build(0);
    ASSERT_NE(b.section, nullptr);
    EXPECT_FALSE(b.section->HasContent());
    EXPECT_TRUE(b.section->GetSectionTitle().empty());
    // Notes 1 and 2 are the corporation tax chargeable and the trade profit (loss), which every CTAP has.
    EXPECT_EQ(b.report->ReportContext().RegisterNote("Later"), "3");
}

TEST_F(AccountAnalysisTest, EveryAccountGetsItsTableWithTradeNamesAndNoConversionNoteInSterling) {
    LoadOneYear();
    ASSERT_TRUE(Orba::Tax::DAL::Wrappers::CMultipleTrade::StoreTrade(
        g_CTaxCurrency.client_ref, Orba::Tax::DAL::Wrappers::CMultipleTrade(1, "Widgets", Day(2015, 1, 1), 0)));
    ASSERT_NO_FATAL_FAILURE(Totals({{3300, 1500}}, {3300}));
    Store({Total(3300, {{"Client <lunch> & co", 1000, 1000}, {"Staff party", 500, 0}}),
           Analysed(3400, "Repairs", {{"Roof", 1800, 1200, 1, 0}, {"Window", 400, 0, 7, 0}}),
           Analysed(3500, "Sundries", {})});
    Built b = Build(0);
    ASSERT_NE(b.section, nullptr);
    const CXBRLReportContext* context = &b.report->ReportContext();
    // Notes 1 and 2 are the corporation tax chargeable and the trade profit (loss), which every CTAP has.
    EXPECT_EQ(taggedtest::HeadingsOf(*b.section), (std::vector<std::string>{"3 ACCOUNT ANALYSIS"}));
    EXPECT_EQ(b.section->GetSectionTitle(), "Note 3 - Account Analysis");
    const auto tables = Tables(*b.section);
    ASSERT_EQ(tables.size(), 3u);  // no conversion note
    EXPECT_EQ(HeadingOf(*tables[0]), "Expense 3300");
    EXPECT_EQ(HeadingOf(*tables[1]), "Repairs");
    EXPECT_EQ(HeadingOf(*tables[2]), "Sundries");
    EXPECT_EQ(Lines(*tables[0], context),
              (std::vector<std::string>{"Client <lunch> & co||1,000|1,000", "Staff party||500|"}));
    // The amounts and the disallowed amounts are totalled; the name and trade columns are not.
    EXPECT_EQ(tables[0]->GetTotalledColumns(), (std::vector<int>{2, 3}));
    EXPECT_DOUBLE_EQ(tables[0]->GetColumnTotal(2), 1500);
    EXPECT_DOUBLE_EQ(tables[0]->GetColumnTotal(3), 1000);
    // A trade the client has is named; an id naming none leaves the cell empty.
    EXPECT_EQ(Lines(*tables[1], context)[0], "Roof|Widgets|1,800|1,200");
    EXPECT_EQ(Lines(*tables[1], context)[1], "Window||400|");
    EXPECT_TRUE(tables[2]->GetRows().empty());
    for (const auto* t : tables) EXPECT_FALSE(t->IsApportioned());
    // Printed only: nothing of the note is tagged, and its texts are escaped in the document.
    const std::string& document = b.report->GetDocument();
    EXPECT_NE(document.find("Client &lt;lunch&gt; &amp; co"), std::string::npos);
    EXPECT_EQ(document.find("Client <lunch>"), std::string::npos);
}

TEST_F(AccountAnalysisTest, AReportOfOneCTAPApportionsTheTotalsAndLeavesOutOtherCTAPsPostings) {
    LoadTwoCTAPs();
    // Two trading CTAPs of 100 and 265 days.
    *CTAP(1) = CCTAP(CTAPNo_1, Day(2022, 1, 1), Day(2022, 4, 10), Result(1));
    *CTAP(2) = CCTAP(CTAPNo_2, Day(2022, 4, 11), Day(2022, 12, 31), Result(2));
    ASSERT_NO_FATAL_FAILURE(Totals({{3300, 1500}}, {3300}));
    Store({Total(3300, {{"Client lunch", 1000, 1000}}),
           Analysed(3400, "Repairs", {{"First", 10, 0, 0, 1}, {"Second", 20, 0, 0, 2}, {"Either", 30, 0, 0, 0}})});
    struct Case {
        long code;
        bool apportioned;
        std::vector<std::string> postings;
    };
    const Case cases[] = {{6, true, {"First", "Either"}}, {7, true, {"Second", "Either"}}, {0, false, {"First", "Second", "Either"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        Built b = Build(c.code);
        ASSERT_NE(b.section, nullptr);
        const auto tables = Tables(*b.section);
        ASSERT_EQ(tables.size(), 2u);
        EXPECT_EQ(tables[0]->IsApportioned(), c.apportioned);
        if (c.code == 6) {
            EXPECT_EQ(tables[0]->GetCTAPDays(), 100L);
            EXPECT_EQ(tables[0]->GetPeriodDays(), 365L);
        }
        if (c.code == 7) {
            EXPECT_EQ(tables[0]->GetCTAPDays(), 265L);
        }
        EXPECT_FALSE(tables[1]->IsApportioned());  // analysed postings never are
        std::vector<std::string> postings;
        for (const auto& row : tables[1]->GetRows()) {
            const std::string text = taggedtest::CellText(*row, 0, &b.report->ReportContext());
            if (!text.empty()) postings.push_back(text);
        }
        EXPECT_EQ(postings, c.postings);
    }
}

TEST_F(AccountAnalysisTest, AOneCTAPPeriodIsNotApportionedAndAForeignCurrencyClientGetsTheConversionNote) {
    LoadOneYear();
    ASSERT_NO_FATAL_FAILURE(Totals({{3300, 1500}}, {3300}));
    CAccountTotalHelper::SetPostingCurrency(1);
    Built b = Build(6);
    ASSERT_NE(b.section, nullptr);
    const auto tables = Tables(*b.section);
    ASSERT_EQ(tables.size(), 2u);
    EXPECT_FALSE(tables[0]->IsApportioned());
    ASSERT_EQ(tables[1]->GetRows().size(), 1u);
    const std::string note = taggedtest::CellText(*tables[1]->GetRows()[0], 0, &b.report->ReportContext());
    EXPECT_EQ(note.rfind("Note: Account Analysis figures within this report have been converted using an Average "
                         "Exchange Rate",
                         0),
              0u)
        << note;
}

}  // namespace
