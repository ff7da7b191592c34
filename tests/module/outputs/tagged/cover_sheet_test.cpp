// The cover sheet and the table of contents of the dimensional tagged computation: the fly sheet's columns and
// drop, the name, trading-name, district and reference lines, the period, the header emphasis, the options that
// leave them out and the contents' entries with their page references.
#include "sections_fixture.h"

#include <cstring>

#include "records/client/AccountPeriodSetup.h"
#include "records/computation_report/CorpTaxComputationOptionsModel.h"
#include "bustax/datafile.h"
#include "practice/agent.h"
#include "recordstore/btrieve.h"
#include "recordstore/kqerror.h"
#include "reporting/Reporting.h"
#include "outputs/tagged/CoverSheetAndContents.h"
#include "taxdata/BusinessObjects.h"

namespace {

using namespace taggedtest;

class CoverSheetTest : public TaggedSectionsTest {
protected:
    static void SetFlySheet(std::int16_t width, std::int16_t offset, std::int16_t drop) {
        CFlySheetSettings fly;
        fly.SetWidth(width);
        fly.SetOffset(offset);
        fly.SetDrop(drop);
        ASSERT_TRUE(fly.Save());
    }
    static void SetNames(BusinessNameLines lines) {
        ASSERT_TRUE(taxdata::bo::SetBusinessNameLines(g_CTaxCurrency.client_ref, lines));
    }
    static void AddDistrict(const char* code, const char* name) {
        const int created = recordstore::CreateKnownFile(GetDBPath(), "dvar0502.kql", owner, false);
        ASSERT_TRUE(created == kBsOk || created == kBsFileAlreadyExists) << created;
        Insert(GetDBPath(), "dvar0502.kql", 301, 31, [&](KQ_FCB* fcb) {
            std::memcpy(fcb->rec, code, std::strlen(code));
            std::strcpy(fcb->rec + 4, name);
        });
    }
    // The client's tax reference as the practice keeps it (office prefix, if any, then the ten digits) and the
    // period's own office prefix.
    static void SetTaxReference(const char* stored, const char* periodPrefix = "") {
        std::snprintf(g_PeriodData.client_text_300, sizeof g_PeriodData.client_text_300, "%s", stored);
        std::snprintf(g_PeriodData.field_10, sizeof g_PeriodData.field_10, "%s", periodPrefix);
    }

    // Builds the report (cover, contents, one section per CTAP made by `make`) and keeps it.
    SectionsReport& Run(std::function<CXBRLSection*(CTAPNo)> make = nullptr) {
        report_.reset();  // the current taxonomy is one per process: the old report ends first
        report_ = std::make_unique<SectionsReport>(
            &g_CTaxCurrency, Day(2020, 4, 1), 0,
            [make](SectionsReport& r, CXBRLSection* contents, CTAPNo ctap) {
                if (make) r.AddSubSection(contents, make(ctap));
            },
            true);
        EXPECT_TRUE(report_->Process(nullptr));
        const auto check = ctaxtest::CheckTaggedDocument(report_->GetDocument());
        EXPECT_TRUE(check.ok) << ctaxtest::Describe(check);
        return *report_;
    }
    const CXBRLSection& Cover() const { return *report_->GetSections()[0]; }
    const CXBRLSection& Contents() const { return *report_->GetSections()[1]; }
    // The texts of the text column of a cover table, one per row ("" for an empty row).
    std::vector<std::string> Lines(std::size_t table, int column) const {
        std::vector<std::string> out;
        for (const auto& row : TablesOf(Cover()).at(table)->GetRows())
            out.push_back(CellText(*row, column, report_->GetContext()));
        return out;
    }
    static std::vector<std::pair<int, unsigned>> Columns(const CXBRLTable& table) {
        std::vector<std::pair<int, unsigned>> out;
        for (const auto& c : table.GetColumns()) out.emplace_back(c->GetWidth(), c->GetSpacing());
        return out;
    }

    std::unique_ptr<SectionsReport> report_;
};

TEST_F(CoverSheetTest, TheFlySheetPlacesTheTextColumn) {
    const struct {
        std::int16_t width, offset;
        std::vector<int> widths;  // the columns of the names and period tables
        int textColumn;
    } cases[] = {
        {0, 30, {20}, 0},           // no fly-sheet layout: the offset is ignored
        {40, 0, {1, 40, 1}, 1},     // no offset: narrow columns either side
        {40, 30, {10, 40}, 1},      // a spacer of offset - width / 2
        {40, 20, {40}, 0},          // spacer width 0: no spacer
        {40, 10, {40}, 0},          // spacer width below 0
        {41, 30, {10, 41}, 1},      // half the width truncated
    };
    LoadOneYear();
    for (const auto& c : cases) {
        SetFlySheet(c.width, c.offset, 2);
        SetNames(BusinessNameLines{{"Acme Ltd", "", ""}, "", {"", "", ""}});
        Run();
        const auto tables = TablesOf(Cover());
        ASSERT_EQ(tables.size(), 3u) << c.width << "/" << c.offset;
        for (std::size_t t = 0; t < 2; ++t) {
            std::vector<int> widths;
            for (const auto& col : tables[t]->GetColumns()) widths.push_back(col->GetWidth());
            EXPECT_EQ(widths, c.widths) << c.width << "/" << c.offset << " table " << t;
            // Every column of the fly-sheet tables stands without a gap.
            for (const auto& col : tables[t]->GetColumns()) EXPECT_EQ(col->GetSpacing(), 0u);
        }
        EXPECT_EQ(Lines(0, c.textColumn)[2], "Acme Ltd") << c.width << "/" << c.offset;
    }
}

TEST_F(CoverSheetTest, TheDropGivesTheBlankRowsAboveTheNames) {
    LoadOneYear();
    for (const auto& [drop, blanks] : std::vector<std::pair<std::int16_t, int>>{{0, 15}, {3, 3}, {1, 1}, {-2, 0}}) {
        SetFlySheet(0, 0, drop);
        SetNames(BusinessNameLines{{"Acme Ltd", "", ""}, "", {"", "", ""}});
        Run();
        const std::vector<std::string> lines = Lines(0, 0);
        ASSERT_GT(lines.size(), static_cast<std::size_t>(blanks)) << drop;
        for (int i = 0; i < blanks; ++i) {
            EXPECT_TRUE(TablesOf(Cover())[0]->GetRows()[static_cast<std::size_t>(i)]->IsEmpty()) << drop << " " << i;
        }
        EXPECT_EQ(lines[static_cast<std::size_t>(blanks)], "Acme Ltd") << drop;
    }
}

TEST_F(CoverSheetTest, NamesTradingNamesDistrictAndReference) {
    LoadOneYear();
    AddDistrict("PAR", "N");
    AddDistrict("123", "Cardiff");
    AddDistrict("EMP", "Employers");
    AddDistrict("1234", "Leeds");  // keyed like the first digits of a reference: never the client's district
    const std::string district = "Tax District:";
    const struct {
        BusinessNameLines names;
        const char* stored;
        const char* periodPrefix;
        std::vector<std::string> lines;  // after the drop, the trailing empty row included
    } cases[] = {
        {{{"Acme Ltd", "Second", "Third"}, "", {"", "", ""}}, "PAR/1234567890", "",
         {"Acme Ltd", "Second", "Third", district + " N", "Tax Reference: 1234567890", ""}},
        {{{"Acme Ltd", "", ""}, "0", {"", "Shop", "Cafe"}}, "123 2345678901", "",
         {"Acme Ltd", "Trading as Shop", "Cafe", district + " 123 Cardiff", "Tax Reference: 2345678901", ""}},
        {{{"Acme Ltd", "", ""}, "T/A", {"Shop", "", ""}}, "EMP-12345 67890", "",
         {"Acme Ltd", "T/A Shop", district + " Employers", "Tax Reference: 1234567890", ""}},
        {{{"Acme Ltd", "", ""}, "Other", {"Shop", "", ""}}, "456/1234567890", "",
         {"Acme Ltd", "Shop", district + " 456", "Tax Reference: 1234567890", ""}},
        // A reference without an office prefix, as the practice import keeps it: no district line.
        {{{"Acme Ltd", "", ""}, "", {"", "", ""}}, "1234567890", "", {"Acme Ltd", "Tax Reference: 1234567890", ""}},
        // The period's office prefix stands for the district.
        {{{"Acme Ltd", "", ""}, "", {"", "", ""}}, "1234567890", "123",
         {"Acme Ltd", district + " 123 Cardiff", "Tax Reference: 1234567890", ""}},
        // No name line kept: one line with the business name's own text (empty here).
        {{{"", "", ""}, "", {"", "", ""}}, "", "", {"", ""}},
    };
    SetFlySheet(0, 0, 1);
    for (const auto& c : cases) {
        SetNames(c.names);
        SetTaxReference(c.stored, c.periodPrefix);
        Run();
        std::vector<std::string> lines = Lines(0, 0);
        lines.erase(lines.begin());
        EXPECT_EQ(lines, c.lines) << c.stored << " " << c.periodPrefix;
    }
}

TEST_F(CoverSheetTest, ThePeriodBlockAndTheHeaderEmphasis) {
    LoadOneYear();
    SetFlySheet(0, 0, 1);
    SetNames(BusinessNameLines{{"Acme Ltd", "", ""}, "", {"", "", ""}});
    SetTaxReference("PAR/1234567890");
    for (const auto& [noBold, noUnderline] : std::vector<std::pair<int, int>>{{0, 0}, {1, 0}, {0, 1}, {7, 7}}) {
        CHeaderSettings header;
        header.SetNoBold(noBold);
        header.SetNoUnderline(noUnderline);
        ASSERT_TRUE(header.Save());
        Run();
        EXPECT_EQ(Lines(1, 0), (std::vector<std::string>{"Corporation Tax Computation", "for the accounting period",
                                                        "from 1 April 2020 to 31 March 2021"}));
        for (std::size_t t = 0; t < 2; ++t)
            for (const auto& row : TablesOf(Cover())[t]->GetRows())
                for (const auto& cell : row->GetCells()) {
                    EXPECT_EQ(cell.value->IsBold(), noBold == 0) << cell.value->GetPrintedText(nullptr);
                    EXPECT_EQ(cell.value->IsUnderlined(), noUnderline == 0) << cell.value->GetPrintedText(nullptr);
                }
    }
    EXPECT_EQ(tagged::PeriodText(Day(2021, 1, 9), Day(2021, 12, 31)), "from 9 January 2021 to 31 December 2021");
}

TEST_F(CoverSheetTest, TheOptionLeavesTheCoverOutAndTheContentsStart) {
    LoadOneYear();
    CCorpTaxComputationOptionsModel options(g_CTaxCurrency.client_no, g_CTaxCurrency.period_id, 0);
    options.setSuppressCoversheet(true, true);
    ASSERT_TRUE(options.Save());
    SetNames(BusinessNameLines{{"Acme Ltd", "", ""}, "", {"", "", ""}});
    Run();
    EXPECT_FALSE(Cover().HasContent());
    EXPECT_EQ(HeadingsOf(Contents()), std::vector<std::string>{"Contents"});
    EXPECT_EQ(report_->GetDocument().find("Acme Ltd"), std::string::npos);
}

TEST_F(CoverSheetTest, TheAgentBlockUnlessEitherOptionSuppressesIt) {
    LoadOneYear();
    SetFlySheet(0, 0, 1);
    PmAgentSpec agent;
    agent.agent_id = 2;
    agent.name = "Smith & Sons <UK>";
    agent.address = {"1 High Street", "", "Leeds", "", "West Yorkshire", "LS1 1AA"};
    std::string error;
    ASSERT_TRUE(WritePmAgent(agent, &error)) << error;
    ASSERT_TRUE(SetClientPmAgent(g_CTaxCurrency.client_ref, 2, &error)) << error;
    const struct {
        bool practice, client, block;
    } cases[] = {{false, false, true}, {true, false, false}, {false, true, false}, {true, true, false}};
    for (const auto& c : cases) {
        ASSERT_TRUE(CComputationOptions::SaveSuppressAgentDetails(c.practice));
        CCorpTaxComputationOptionsModel options(g_CTaxCurrency.client_no, g_CTaxCurrency.period_id, 0);
        options.setSuppressAgentDetails(c.client, true);
        ASSERT_TRUE(options.Save());
        Run();
        const auto tables = TablesOf(Cover());
        ASSERT_EQ(tables.size(), c.block ? 3u : 2u) << c.practice << c.client;
        const std::string& document = report_->GetDocument();
        if (c.block) {
            EXPECT_TRUE(tables[2]->PrintsAtBaseOfPage());
            EXPECT_EQ(Columns(*tables[2]), (std::vector<std::pair<int, unsigned>>{{20, 0}}));
            // The name, then the address lines that are not empty; the user's texts are escaped in the document.
            EXPECT_EQ(Lines(2, 0), (std::vector<std::string>{"Smith & Sons <UK>", "1 High Street", "Leeds",
                                                             "West Yorkshire", "LS1 1AA"}));
            EXPECT_NE(document.find("Smith &amp; Sons &lt;UK&gt;"), std::string::npos);
        } else {
            EXPECT_EQ(document.find("Smith &amp; Sons"), std::string::npos) << c.practice << c.client;
            EXPECT_EQ(document.find("LS1 1AA"), std::string::npos) << c.practice << c.client;
        }
        EXPECT_EQ(document.find("Smith & Sons <UK>"), std::string::npos);
        for (std::size_t t = 0; t < 2; ++t) EXPECT_FALSE(tables[t]->PrintsAtBaseOfPage());
    }
}

TEST_F(CoverSheetTest, WithoutAnAgentOrWithOneThatCannotBeReadTheBlockIsEmpty) {
    LoadOneYear();
    SetFlySheet(0, 0, 1);
    ASSERT_TRUE(CComputationOptions::SaveSuppressAgentDetails(false));
    kq::ClearErrors();
    Run();
    ASSERT_EQ(TablesOf(Cover()).size(), 3u);
    EXPECT_TRUE(TablesOf(Cover())[2]->GetRows().empty());
    for (const kq::ErrorReport& e : kq::Errors())  // no agent is no fault
        EXPECT_EQ(e.message.find("agent"), std::string::npos) << e.message;

    // The client names an agent the practice no longer holds: reported, and no stale or partial block.
    PmAgentSpec agent;
    agent.agent_id = 4;
    agent.name = "Gone & Co";
    std::string error;
    ASSERT_TRUE(WritePmAgent(agent, &error)) << error;
    ASSERT_TRUE(SetClientPmAgent(g_CTaxCurrency.client_ref, 4, &error)) << error;
    ASSERT_EQ(bustax::CreateDataFile(kPmAgentsFile,
                                     bustax::OneKeyFileSpec(kPmAgentRecordLength, {KeySegment{0, 4, KeyType::Unsigned}}),
                                     true, "cover_sheet_test"),
              kBsOk);
    kq::ClearErrors();
    Run();
    ASSERT_EQ(TablesOf(Cover()).size(), 3u);
    EXPECT_TRUE(TablesOf(Cover())[2]->GetRows().empty());
    ASSERT_FALSE(kq::Errors().empty());
    EXPECT_NE(kq::Errors().back().message.find("agent of the client could not be read"), std::string::npos);
    EXPECT_EQ(report_->GetDocument().find("Gone"), std::string::npos);
}

// A section of one CTAP with a given title and, below it, sub-sections of given titles.
class TitledSection : public CCorpTaxSectionCTAP {
public:
    TitledSection(CTAPNo ctap, std::string title) : CCorpTaxSectionCTAP(CCTAPEnumerationSupport(ctap), 0), title_(std::move(title)) {}
    void BuildContent(CXBRLReportContext* context) override {
        CCorpTaxReportContext* report = ReportContextOf(context);
        if (title_.empty()) return;
        StartNote(report, title_, " " + title_, title_);
    }

private:
    std::string title_;
};

TEST_F(CoverSheetTest, TheContentsListEveryTitledSectionWithItsPage) {
    LoadTwoCTAPs();
    SetFlySheet(0, 0, 1);
    report_ = std::make_unique<SectionsReport>(
        &g_CTaxCurrency, Day(2022, 1, 1), 0,
        [](SectionsReport& r, CXBRLSection* contents, CTAPNo ctap) {
            r.AddSubSection(contents, new TitledSection(ctap, "Alpha"))->SetStartOnNewPage();
            // An untitled section whose own sub-section has a title: that one is listed.
            CXBRLSection* empty = r.AddSubSection(contents, new TitledSection(ctap, ""));
            // A title as long as the module's longest.
            r.AddSubSection(empty, new TitledSection(ctap, "Research and Development expenditure credit"))
                ->SetStartOnNewPage();
        },
        true);
    ASSERT_TRUE(report_->Process(nullptr));
    EXPECT_EQ(HeadingsOf(Contents()), std::vector<std::string>{"Contents"});
    const auto tables = TablesOf(Contents());
    ASSERT_EQ(tables.size(), 1u);
    EXPECT_EQ(Columns(*tables[0]), (std::vector<std::pair<int, unsigned>>{{60, 17}, {10, 4}}));
    const auto lines = RowLines(*tables[0], report_->GetContext());
    const std::string beta = "Research and Development expenditure credit";
    const std::vector<std::string> titles = {"Note 1 - Alpha", "Note 2 - " + beta, "Note 3 - Alpha", "Note 4 - " + beta};
    ASSERT_EQ(lines.size(), 2 * titles.size());
    int lastPage = 0;
    for (std::size_t i = 0; i < titles.size(); ++i) {
        EXPECT_EQ(lines[2 * i], "|") << i;
        const CXBRLTableRow& row = *tables[0]->GetRows()[2 * i + 1];
        EXPECT_EQ(CellText(row, 0, report_->GetContext()), titles[i]);
        const auto page = row.ValuesIn(1);
        ASSERT_EQ(page.size(), 2u);
        EXPECT_EQ(page[0]->GetPrintedText(nullptr), "Page ");
        ASSERT_NE(dynamic_cast<const CXBRLPageRef*>(page[1]), nullptr);
        // Each listed section starts on a page of its own, after the cover and the contents.
        const int number = std::stoi(page[1]->GetPrintedText(report_->GetContext()));
        EXPECT_GT(number, lastPage);
        lastPage = number;
    }
    EXPECT_GE(lastPage, 5);
    // The printed contents carry the same pages, though they print before the sections they list.
    const std::string printed = rp_rendertext(rp_currentreport());
    for (std::size_t i = 0; i < titles.size(); ++i) {
        const CXBRLTableRow& row = *tables[0]->GetRows()[2 * i + 1];
        const std::string page = row.ValuesIn(1)[1]->GetPrintedText(report_->GetContext());
        const std::size_t at = printed.find(titles[i]);
        ASSERT_NE(at, std::string::npos) << titles[i];
        const std::string line = printed.substr(at, printed.find('\n', at) - at);
        EXPECT_EQ(line.substr(line.size() - ("Page " + page).size()), "Page " + page) << line;
        EXPECT_EQ(line.find('\x01'), std::string::npos) << line;
        // Blanks, and nothing else, part the whole title from its page.
        const std::string between =
            line.substr(titles[i].size(), line.size() - ("Page " + page).size() - titles[i].size());
        EXPECT_FALSE(between.empty()) << line;
        EXPECT_EQ(between.find_first_not_of(' '), std::string::npos) << line;
    }

    // The option leaves out the heading and the table; the sections still print.
    CCorpTaxComputationOptionsModel options(g_CTaxCurrency.client_no, g_CTaxCurrency.period_id, 0);
    options.setSuppressTableOfContents(true, true);
    ASSERT_TRUE(options.Save());
    SectionsReport again(&g_CTaxCurrency, Day(2022, 1, 1), 0, [](SectionsReport& r, CXBRLSection* contents, CTAPNo ctap) {
        r.AddSubSection(contents, new TitledSection(ctap, "Alpha"));
    });
    ASSERT_TRUE(again.Process(nullptr));
    EXPECT_FALSE(again.GetSections()[0]->HasContent());
    EXPECT_EQ(again.GetDocument().find("Contents"), std::string::npos);
    EXPECT_EQ(again.GetSections()[0]->GetSubSections()[0]->GetSectionTitle(), "Note 1 - Alpha");
}

TEST_F(CoverSheetTest, TheDistrictLine) {
    EXPECT_EQ(tagged::TaxDistrictLine("PAR", "N"), "Tax District: N");
    EXPECT_EQ(tagged::TaxDistrictLine("TRU", "Trusts"), "Tax District: Trusts");
    EXPECT_EQ(tagged::TaxDistrictLine("IND", "Ind"), "Tax District: Ind");
    EXPECT_EQ(tagged::TaxDistrictLine("par", "N"), "Tax District: par N");
    EXPECT_EQ(tagged::TaxDistrictLine("123", ""), "Tax District: 123");
    EXPECT_EQ(tagged::TaxDistrictLine("", ""), "");
}

}  // namespace
