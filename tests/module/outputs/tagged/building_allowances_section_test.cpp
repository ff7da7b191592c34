// The building allowances note of the dimensional tagged computation: when it is placed, the parameters handed to
// the buildings-allowance module, and what the module prints into the fragment with and without the agricultural
// buildings.

#include "sections_fixture.h"

#include <cstring>
#include <string>
#include <vector>

#include "btba/btba010.h"
#include "records/client/CTAPAccessors.h"

namespace {

// Depth-first search: the section itself is tried before its subsections, so the first match in
// document order wins. A null result means that neither this section nor anything below it has the
// type asked for.
template <class Section>
const Section* FindIn(const CXBRLSection* section) {
    if (const auto* found = dynamic_cast<const Section*>(section)) return found;
    for (const CXBRLSection* sub : section->GetSubSections())
        if (const Section* found = FindIn<Section>(sub)) return found;
    return nullptr;
}

// Tries the top-level sections in order and searches each one downwards with FindIn. The result
// points at a section of the given report, so use it only while that report is alive.
template <class Section>
const Section* FindSectionOf(const CXBRLReport& report) {
    for (const CXBRLSection* top : report.GetSections())
        if (const Section* found = FindIn<Section>(top)) return found;
    return nullptr;
}

// The lines printed into the section's fragment; empty when it has none.
std::string FragmentText(const CXBRLSection& section) {
    std::string text;
    for (const auto& block : section.GetBlocks())
        if (block.fragment) {
            // Blocks without a fragment are skipped, so an empty result can also mean that the
            // section printed nothing. Any fragment found must carry the module's name, which
            // makes this helper a check as well as a reader.
            EXPECT_EQ(block.fragment->name, "BuildAllow");
            for (const std::string& line : block.fragment->printed) text += line + "\n";
        }
    return text;
}

// A period before renovation allowances ended, when the module's figures still reach the trade computation.
class BuildingAllowancesSectionTest : public TaggedSectionsTest {
protected:
    // The key is read from g_CTaxCurrency at the moment of the call, so a year has to be loaded
    // first, and the figures must be stored before the report is processed. A failed ASSERT_TRUE
    // leaves only this helper; the calling test carries on.
    void StoreFigures() {
        BuildingsAllowanceFigures f;
        f.renovation_allowance = 3000;
        f.agricultural_allowances = 400;
        ASSERT_TRUE(btba010_store_figures(g_CTaxCurrency.client_no, g_CTaxCurrency.period_id, 1, f));
    }
};

// Both cases store the same module figures and differ only in the flag on the result record. A
// blank expects the agricultural line in the printed fragment and 'Y' expects it to be absent,
// while the renovation allowance line is expected either way.
TEST_F(BuildingAllowancesSectionTest, TheModulePrintsTheNoteUnderItsHeading) {
    struct Case {
        const char* what;
        char flag;
        bool agricultural;
    };
    for (const Case& c : {Case{"agricultural figures of the module", ' ', true},
                          Case{"agricultural figures the record's own", 'Y', false}}) {
        SCOPED_TRACE(c.what);
        LoadOneYear(Day(2016, 4, 1), Day(2017, 3, 31));
        StoreFigures();
        Result(1)->building_allowances_flag = c.flag;
        CCorpTaxReport report(&g_CTaxCurrency, Day(2016, 4, 1), 0);
        ASSERT_TRUE(report.Process(nullptr));
        const auto* section = FindSectionOf<CCorpTaxSectionBuildingAllowances>(report);
        ASSERT_NE(section, nullptr);
        std::string number;
        // The note number depends on the notes registered before this one, so it is looked up by
        // its key instead of being written into the test. Without a registration it stays empty
        // and the assertion below stops the test.
        for (const auto& [key, n] : report.ReportContext().GetNotes())
            if (key == "CTAP1.BuildingAllowances") number = n;
        ASSERT_FALSE(number.empty());
        EXPECT_EQ(section->GetHeadingText(), number + " BUILDING ALLOWANCES");
        EXPECT_EQ(section->GetSectionTitle(), "Note " + number + " - Building Allowances");
        const BTBA_REPORT_PARAMETERS& p = section->GetReportParameters();
        EXPECT_EQ(p.period.client_no, g_CTaxCurrency.client_no);
        EXPECT_EQ(p.period.period_id, g_CTaxCurrency.period_id);
        // The module receives at most four characters of the chart code, with the fifth byte
        // holding the terminator.
        EXPECT_EQ(std::string(p.period.chart_code), std::string(g_CTaxCurrency.chart_code).substr(0, 4));
        EXPECT_EQ(p.period.chart_code[4], '\0');
        EXPECT_EQ(p.heading, section->GetHeadingText().c_str());
        EXPECT_EQ(p.context_id, section->GetContextIdText().c_str());
        EXPECT_FALSE(section->GetContextIdText().empty());
        const std::string printed = FragmentText(*section);
        EXPECT_NE(printed.find(number + " BUILDING ALLOWANCES"), std::string::npos) << printed;
        EXPECT_NE(printed.find("Business premises renovation allowance"), std::string::npos) << printed;
        // Comparing two booleans covers both directions: the line must be there in the first case
        // and must not be there in the second.
        EXPECT_EQ(printed.find("Agricultural buildings allowances") != std::string::npos, c.agricultural) << printed;
        const auto check = ctaxtest::CheckTaggedDocument(report.GetDocument());
        EXPECT_TRUE(check.ok) << ctaxtest::Describe(check);
        // The fixture is recycled by hand so that the next case starts from a fresh one. The
        // closing SetUp also matters after the last case, because gtest runs its own TearDown once
        // the body ends and the calls have to stay paired.
        TearDown();
        SetUp();
    }
}

// Each case gives one reason for leaving the note out. The section object still exists in the
// report tree, but it has no content, no heading and no note number.
TEST_F(BuildingAllowancesSectionTest, NoNoteWhenSuppressedOrShownByTheTradeComputation) {
    struct Case {
        const char* what;
        bool suppress;
        double industrial;  // the result record's own industrial buildings allowances
        bool figures;
    };
    // The first two cases store the same module figures that print a note in the test above, so
    // the suppression or the 250 on the result record alone must account for its absence. The
    // third has no figures from either source.
    for (const Case& c : {Case{"suppressed trade computation", true, 0, true},
                          Case{"the result record holds its own figures", false, 250, true},
                          Case{"no building allowances at all", false, 0, false}}) {
        SCOPED_TRACE(c.what);
        LoadOneYear(Day(2016, 4, 1), Day(2017, 3, 31));
        if (c.figures) StoreFigures();
        Result(1)->iba_allowances = c.industrial;
        CCorpTaxReport report(&g_CTaxCurrency, Day(2016, 4, 1), 0);
        // Set on the options the report already holds, hence after its construction and before
        // Process.
        report.ReportContext().OptionsModel.setSuppressTradeComputation(c.suppress, false);
        ASSERT_TRUE(report.Process(nullptr));
        const auto* section = FindSectionOf<CCorpTaxSectionBuildingAllowances>(report);
        ASSERT_NE(section, nullptr);
        EXPECT_FALSE(section->HasContent());
        EXPECT_TRUE(section->GetHeadingText().empty());
        // An omitted note must not be registered either, as a registered key would use up a
        // number.
        for (const auto& [key, n] : report.ReportContext().GetNotes()) EXPECT_NE(key, "CTAP1.BuildingAllowances");
        TearDown();
        SetUp();
    }
}

}  // namespace
