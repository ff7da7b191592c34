// The cover sheet and the contents of the non-dimensional tagged computation over a 2012 client: the names,
// trading names, district and reference lines, the period of the CTAPs the report holds, the agent block at the foot,
// the options that leave either out, and the contents' summaries with their pages.
#include "../sections_fixture.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "records/client/AccountPeriodSetup.h"
#include "records/computation_report/CorpTaxComputationOptionsModel.h"
#include "practice/agent.h"
#include "reporting/Reporting.h"
#include "recordstore/btrieve.h"
#include "outputs/tagged/CoverSheetAndContents.h"
#include "outputs/tagged/non_dimensional/CorpTaxReportNonDimensional.h"
#include "outputs/tagged/non_dimensional/sections/CorpTaxSectionSummaryNonDimensional.h"
#include "outputs/tagged/non_dimensional/sections/CoverSheetAndContentsNonDimensional.h"
#include "taxdata/BusinessObjects.h"

namespace {

using namespace taggedtest;

class CoverSheetNonDimensionalTest : public TaggedSectionsTest {
protected:
    void LoadYear() {
        LoadOneCTAP(Day(2012, 1, 1), Day(2012, 12, 31));
        BuildPostingMaster();
    }
    void LoadFifteenMonths() {
        LoadComputationClient(Day(2011, 10, 1), Day(2012, 12, 31), {0.8, 0.2});
        BuildPostingMaster();
        g_ComputeCTAPCode = 6;
        g_CurrentCTAPCode = 6;
    }
    static void SetFlySheetDrop(std::int16_t drop) {
        CFlySheetSettings fly;
        fly.SetDrop(drop);
        ASSERT_TRUE(fly.Save());
    }
    static void SetNames(BusinessNameLines lines) {
        ASSERT_TRUE(taxdata::bo::SetBusinessNameLines(g_CTaxCurrency.client_ref, lines));
    }
    // A district of the districts file: its code and name.
    static void AddDistrict(const char* code, const char* name) {
        const int created = recordstore::CreateKnownFile(GetDBPath(), "dvar0502.kql", owner, false);
        ASSERT_TRUE(created == kBsOk || created == kBsFileAlreadyExists) << created;
        Insert(GetDBPath(), "dvar0502.kql", 301, 31, [&](KQ_FCB* fcb) {
            std::memcpy(fcb->rec, code, std::strlen(code));
            std::strcpy(fcb->rec + 4, name);
        });
    }
    // The client's tax reference as the practice keeps it: office prefix, if any, then the ten digits.
    static void SetTaxReference(const char* stored) {
        std::snprintf(g_PeriodData.client_text_300, sizeof g_PeriodData.client_text_300, "%s", stored);
    }

    // Processes the report of every CTAP (or the chosen one); its document must pass the taxonomy check.
    void Run(std::int32_t chosenCode = 0) {
        report_.reset();
        rp_reset();
        report_ = std::make_unique<CCorpTaxReportNonDimensional>(&g_CTaxCurrency, chosenCode);
        ASSERT_TRUE(report_->Process(nullptr));
        const auto check = ctaxtest::CheckTaggedDocument(report_->GetDocument());
        EXPECT_TRUE(check.ok) << ctaxtest::Describe(check);
    }
    const CXBRLSection& Cover() const { return *report_->GetSections().at(0); }
    const CXBRLSection& Contents() const { return *report_->GetSections().at(1); }
    // The texts of the cover's table, one per row ("" for an empty row), in its only text column.
    std::vector<std::string> Lines(std::size_t table) const {
        std::vector<std::string> out;
        for (const auto& row : TablesOf(Cover()).at(table)->GetRows())
            out.push_back(CellText(*row, 0, report_->GetContext()));
        return out;
    }
    // The names table after the drop's empty rows.
    std::vector<std::string> NameLines(int drop) const {
        std::vector<std::string> lines = Lines(0);
        lines.erase(lines.begin(), lines.begin() + drop);
        return lines;
    }

    std::unique_ptr<CCorpTaxReportNonDimensional> report_;
};

TEST_F(CoverSheetNonDimensionalTest, NamesTradingNamesDistrictAndReference) {
    LoadYear();
    SetFlySheetDrop(2);
    AddDistrict("PAR", "Parish Office");
    AddDistrict("123", "Cardiff");
    const std::string district = "Tax District:";
    const struct {
        BusinessNameLines names;
        const char* stored;
        std::vector<std::string> lines;  // after the drop, the closing empty row included
    } cases[] = {
        // "PAR" shows the district's name without its code.
        {{{"Acme Ltd", "", ""}, "", {"", "", ""}}, "PAR/1234567890",
         {"Acme Ltd", district + " Parish Office", "Tax Reference: 1234567890", ""}},
        {{{"Acme Ltd", "", ""}, "", {"", "", ""}}, "123/2345678901",
         {"Acme Ltd", district + " 123 Cardiff", "Tax Reference: 2345678901", ""}},
        // A reference without an office prefix, as the practice import keeps it: no district row.
        {{{"Acme Ltd", "", ""}, "", {"", "", ""}}, "1234567890", {"Acme Ltd", "Tax Reference: 1234567890", ""}},
        // No reference: no district row and no reference row.
        {{{"Acme Ltd", "Holdings", ""}, "", {"", "", ""}}, "", {"Acme Ltd", "Holdings", ""}},
        // Only the second trading name: it takes the prefix.
        {{{"Acme Ltd", "", ""}, "0", {"", "Shop", ""}}, "", {"Acme Ltd", "Trading as Shop", ""}},
        {{{"Acme Ltd", "", ""}, "T/A", {"Shop", "", "Cafe"}}, "", {"Acme Ltd", "T/A Shop", "Cafe", ""}},
        // A name with markup characters stays as keyed in the model.
        {{{"Smith & Sons <UK>", "", ""}, "", {"", "", ""}}, "", {"Smith & Sons <UK>", ""}},
    };
    for (const auto& c : cases) {
        SetNames(c.names);
        SetTaxReference(c.stored);
        Run();
        for (int i = 0; i < 2; ++i) EXPECT_TRUE(TablesOf(Cover())[0]->GetRows()[static_cast<std::size_t>(i)]->IsEmpty());
        EXPECT_EQ(NameLines(2), c.lines) << c.stored << " " << c.names.name[0];
    }
    // The markup name reaches the document escaped.
    EXPECT_EQ(report_->GetDocument().find("Sons <UK>"), std::string::npos);
    EXPECT_NE(report_->GetDocument().find("Smith &amp; Sons &lt;UK&gt;"), std::string::npos);
}

TEST_F(CoverSheetNonDimensionalTest, ThePeriodOfAYearsCTAPAndTheAgentBlockAtTheFoot) {
    LoadYear();
    SetFlySheetDrop(1);
    SetNames(BusinessNameLines{{"Acme Ltd", "", ""}, "", {"", "", ""}});
    PmAgentSpec agent;
    agent.agent_id = 3;
    agent.name = "Agent & Co <Leeds>";
    agent.address = {"1 High Street", "", "Leeds", "", "West Yorkshire", "LS1 1AA"};
    std::string error;
    ASSERT_TRUE(WritePmAgent(agent, &error)) << error;
    ASSERT_TRUE(SetClientPmAgent(g_CTaxCurrency.client_ref, 3, &error)) << error;
    // This family prints the agent's details whatever the options that suppress them elsewhere.
    for (bool suppressed : {false, true}) {
        ASSERT_TRUE(CComputationOptions::SaveSuppressAgentDetails(suppressed));
        CCorpTaxComputationOptionsModel options(g_CTaxCurrency.client_no, g_CTaxCurrency.period_id, 0);
        options.setSuppressAgentDetails(suppressed, true);
        ASSERT_TRUE(options.Save());
        Run();
        const auto tables = TablesOf(Cover());
        ASSERT_EQ(tables.size(), 3u) << suppressed;
        EXPECT_EQ(Lines(1), (std::vector<std::string>{"Corporation Tax Computation", "for the accounting period",
                                                     "from 1 January 2012 to 31 December 2012"}));
        EXPECT_FALSE(tables[1]->PrintsAtBaseOfPage());
        EXPECT_TRUE(tables[2]->PrintsAtBaseOfPage());
        ASSERT_EQ(tables[2]->GetColumns().size(), 1u);
        EXPECT_EQ(tables[2]->GetColumns()[0]->GetWidth(), 20);
        EXPECT_EQ(tables[2]->GetColumns()[0]->GetSpacing(), 0u);
        EXPECT_EQ(Lines(2), (std::vector<std::string>{"Agent & Co <Leeds>", "1 High Street", "Leeds", "West Yorkshire",
                                                     "LS1 1AA"}));
        for (const auto& row : tables[2]->GetRows())
            for (const auto& cell : row->GetCells()) EXPECT_FALSE(cell.value->IsBold());
        // The agent's name reaches the document escaped.
        EXPECT_EQ(report_->GetDocument().find("Co <Leeds>"), std::string::npos);
        EXPECT_NE(report_->GetDocument().find("Agent &amp; Co &lt;Leeds&gt;"), std::string::npos);
        // The cover carries no facts.
        for (const auto& table : tables)
            for (const auto& row : table->GetRows())
                for (const auto& cell : row->GetCells()) EXPECT_TRUE(cell.value->GetTags().empty());
    }
    ASSERT_TRUE(CComputationOptions::SaveSuppressAgentDetails(false));
}

TEST_F(CoverSheetNonDimensionalTest, EveryCTAPOfTheReportAndTheContentsWithTheirPages) {
    LoadFifteenMonths();
    SetFlySheetDrop(1);
    Run();
    EXPECT_EQ(Lines(1).at(2), "from 1 October 2011 to 31 December 2012");
    EXPECT_EQ(HeadingsOf(Contents()), std::vector<std::string>{"Contents"});
    const auto tables = TablesOf(Contents());
    ASSERT_EQ(tables.size(), 1u);
    const std::vector<std::string> titles = {
        "Corporation Tax Summary (for the period from 01/10/2011 to 30/09/2012)",
        "Corporation Tax Summary (for the period from 01/10/2012 to 31/12/2012)",
    };
    const auto& rows = tables[0]->GetRows();
    // Sections that print nothing have no title and no line; the summaries and the notes that print have theirs,
    // each CTAP's summary before its notes.
    ASSERT_EQ(rows.size() % 2, 0u);
    std::vector<std::string> listed;
    int lastPage = 0;
    for (std::size_t i = 0; i < rows.size(); i += 2) {
        EXPECT_TRUE(rows[i]->IsEmpty());
        const CXBRLTableRow& row = *rows[i + 1];
        listed.push_back(CellText(row, 0, report_->GetContext()));
        const auto page = row.ValuesIn(1);
        ASSERT_EQ(page.size(), 2u);
        EXPECT_EQ(page[0]->GetPrintedText(nullptr), "Page ");
        ASSERT_NE(dynamic_cast<const CXBRLPageRef*>(page[1]), nullptr);
        const int number = std::stoi(page[1]->GetPrintedText(report_->GetContext()));
        EXPECT_GE(number, lastPage);
        EXPECT_GT(number, 1);  // after the cover sheet
        lastPage = number;
    }
    ASSERT_FALSE(listed.empty());
    EXPECT_EQ(listed.front(), titles[0]);
    const auto second = std::find(listed.begin(), listed.end(), titles[1]);
    ASSERT_NE(second, listed.end());
    for (const std::string& title : listed) {
        if (title != titles[0] && title != titles[1]) {
            EXPECT_EQ(title.rfind("Note ", 0), 0u) << title;
        }
    }
    // Both CTAPs' corporation tax chargeable notes, one under each summary.
    EXPECT_NE(std::find_if(listed.begin(), second, [](const std::string& t) {
                  return t.find("Corporation Tax Chargeable") != std::string::npos;
              }), second);
    EXPECT_NE(std::find_if(second, listed.end(), [](const std::string& t) {
                  return t.find("Corporation Tax Chargeable") != std::string::npos;
              }), listed.end());
}

TEST_F(CoverSheetNonDimensionalTest, AChosenCTAPGivesItsOwnPeriod) {
    LoadFifteenMonths();
    Run(7);
    EXPECT_EQ(Lines(1).back(), "from 1 October 2012 to 31 December 2012");
    // Only the chosen CTAP's summary is listed (its notes follow it).
    const auto& rows = TablesOf(Contents()).at(0)->GetRows();
    int summaries = 0;
    for (const auto& row : rows)
        if (CellText(*row, 0, report_->GetContext()).rfind("Corporation Tax Summary", 0) == 0) ++summaries;
    EXPECT_EQ(summaries, 1);
    ASSERT_GE(rows.size(), 2u);
    EXPECT_EQ(CellText(*rows[1], 0, report_->GetContext()).rfind("Corporation Tax Summary", 0), 0u);
}

TEST_F(CoverSheetNonDimensionalTest, TheOptionsLeaveOutTheCoverAndTheContents) {
    LoadYear();
    SetNames(BusinessNameLines{{"Acme Ltd", "", ""}, "", {"", "", ""}});
    const struct {
        bool cover, contents;
    } cases[] = {{true, false}, {false, true}, {true, true}};
    for (const auto& c : cases) {
        CCorpTaxComputationOptionsModel options(g_CTaxCurrency.client_no, g_CTaxCurrency.period_id, 0);
        options.setSuppressCoversheet(c.cover, true);
        options.setSuppressTableOfContents(c.contents, true);
        ASSERT_TRUE(options.Save());
        Run();
        EXPECT_EQ(Cover().HasContent(), !c.cover);
        EXPECT_EQ(Contents().HasContent(), !c.contents);
        EXPECT_EQ(report_->GetDocument().find("Acme Ltd") != std::string::npos, !c.cover);
        // The summary prints whatever the options.
        ASSERT_FALSE(Contents().GetSubSections().empty());
        EXPECT_EQ(Contents().GetSubSections()[0]->GetSectionTitle(), "Corporation Tax Summary");
    }
}

TEST_F(CoverSheetNonDimensionalTest, AnyOtherReportContextEndsTheBuildBeforeAnythingIsMade) {
    LoadYear();
    CXBRLReportContext plain;
    CCorpTaxSectionCoverSheetNonDimensional cover;
    CCorpTaxSectionTableOfContentsNonDimensional contents;
    CCorpTaxSectionSummaryNonDimensional summary(CTAPNo_1);
    for (CXBRLSection* section : std::vector<CXBRLSection*>{&cover, &contents, &summary}) {
        try {
            section->BuildContent(&plain);
            ADD_FAILURE() << "built in a foreign context";
        } catch (const std::exception& e) {
            EXPECT_STREQ(e.what(), "Invalid report context");
        }
        EXPECT_FALSE(section->HasContent());
        EXPECT_EQ(section->GetSectionTitle(), "");
    }
}

}  // namespace
