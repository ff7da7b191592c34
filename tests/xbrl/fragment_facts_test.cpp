// Figures that a module printing inside an embedded fragment tags itself: kept only while a fragment prints, written
// around their printed text in the fragment's lines in the order given, in the context whose id they name.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reportwriter/rp.h"
#include "taxonomy_check.h"
#include "xbrl/XBRL.h"

namespace {

// Builds a small report whose one section prints plain lines as an embedded fragment and then tags
// figures in them, and checks the tagged document that results. Process calls BuildSections, the
// section asks for the fragment by name, and PrintEmbededFragment prints the lines before it tags
// the facts. Each tagging call answers at once whether the fact was taken, and kept stores these
// answers. Whether a taken fact appears in the document depends on finding its printed text, so
// the tests check both.
constexpr const char* kFragmentSchema = "http://www.hmrc.gov.uk/schemas/ct/comp/2020-04-01/ct-comp-2020.xsd";

// A report of one section whose fragment prints its lines (by default three figures) and tags the facts given,
// each (element, context id, value, shown, words of its line).
struct FragmentReport : CXBRLReport {
    struct Fact {
        const char* element;
        // Only a pointer is held, so the string behind it must outlive Process. The tests keep the
        // id in a local variable for this reason.
        const char* contextId;
        double value;
        const char* shown;
        const char* line;
    };
    struct Gains : CXBRLSection {
        // Takes copies, so changes to the report's facts_ or lines_ count only if they are made
        // before Process builds the section.
        Gains(const std::vector<Fact>& facts, const std::vector<std::string>& lines)
            : CXBRLSection(0), facts_(facts), lines_(lines) {}
        // Only asks for the fragment; its lines are printed later, when PrintEmbededFragment is
        // called with the same name.
        void BuildContent(CXBRLReportContext*) override { CreateEmbededFragment("Gains"); }
        void PrintEmbededFragment(const std::string& name, CXBRLReportContext*) override {
            if (name != "Gains") return;
            // All lines are printed before the first fact is tagged, so a fact has to be matched
            // to its place by its text and not by the moment of the call.
            for (const std::string& line : lines_) static_cast<void>(rp_print("%s\n", line.c_str()));
            for (const Fact& f : facts_)
                kept.push_back(XBRLTagFragmentFigure(f.element, f.contextId, f.value, f.shown, f.line));
        }
        std::vector<Fact> facts_;
        std::vector<std::string> lines_;
        std::vector<bool> kept;
    };

    explicit FragmentReport(std::vector<Fact> facts) : CXBRLReport("P", "ct-comp-2020", kFragmentSchema), facts_(std::move(facts)) {
        AddNamespace("ct-comp", "http://www.hmrc.gov.uk/schemas/ct/comp/2020-04-01");
        gbp = context.CreateUnit("GBP", "iso4217:GBP");
        CXBRLEntity* entity = context.CreateEntity("company", "http://www.companieshouse.gov.uk/", "01234567");
        context.CreateContext(45016, entity);
        // The second context made for the same entity. The tests tag with this one's id, and the
        // expected contextRef would not match if a fact were put in the other.
        year = context.CreateContext(45016, 45382, entity);
    }
    CXBRLReportContext* GetContext() override { return &context; }
    // The cast holds because AddSection is given a Gains. The pointer is kept so that the tests
    // can read kept after Process.
    void BuildSections() override { section = static_cast<Gains*>(AddSection(new Gains(facts_, lines_))); }

    std::vector<Fact> facts_;
    std::vector<std::string> lines_{"Gains 5,000 and losses (300)", "Net 4,700"};
    CXBRLReportContext context;
    CXBRLUnit* gbp = nullptr;
    CXBRLContextPeriod* year = nullptr;
    Gains* section = nullptr;
};

class FragmentFactsTest : public ::testing::Test {
protected:
    // The print state is shared by the whole process, so it is cleared on both sides of each test.
    void SetUp() override { rp_reset(); }
    void TearDown() override { rp_reset(); }
};

TEST_F(FragmentFactsTest, NoFigureIsKeptOutsideAFragment) {
    // The element, context id and figure are all filled in, so the missing fragment is what makes
    // the call answer false.
    EXPECT_FALSE(XBRLTagFragmentFigure("NetChargeableGains", "c1", 100, "100"));
}

TEST_F(FragmentFactsTest, FactsAreWrittenAroundTheirFiguresInOrder) {
    // Starts without facts because the context id they need exists only once the report has been
    // constructed.
    FragmentReport report({});
    const std::string id = report.year->GetContextRefId();
    report.facts_ = {{"GrossChargeableGains", id.c_str(), 5000, "5,000", ""},
                     {"CapitalLossesArising", id.c_str(), -300, "(300)", ""},
                     {"NetChargeableGains", id.c_str(), 4700, "4,700", ""}};
    ASSERT_TRUE(report.Process(nullptr));
    ASSERT_NE(report.section, nullptr);
    EXPECT_EQ(report.section->kept, (std::vector<bool>{true, true, true}));
    const std::string& document = report.GetDocument();
    const auto check = ctaxtest::CheckTaggedDocument(document);
    EXPECT_TRUE(check.ok) << ctaxtest::Describe(check);
    // The value -300 is printed as "(300)". The brackets stay outside the tag, the tagged text is
    // 300, and the minus is carried by the sign attribute.
    EXPECT_NE(document.find("Gains <ix:nonFraction name=\"ct-comp:GrossChargeableGains\" contextRef=\"" + id +
                            "\" unitRef=\"GBP\" decimals=\"0\" format=\"ixt:numcommadot\">5,000</ix:nonFraction> and "
                            "losses (<ix:nonFraction name=\"ct-comp:CapitalLossesArising\" contextRef=\"" + id +
                            "\" unitRef=\"GBP\" decimals=\"0\" format=\"ixt:numcommadot\" sign=\"-\">300</ix:nonFraction>)"),
              std::string::npos)
        << document;
    EXPECT_NE(document.find("Net <ix:nonFraction name=\"ct-comp:NetChargeableGains\""), std::string::npos);
}

TEST_F(FragmentFactsTest, AFigureNotPrintedIsNotWrittenAndIncompleteFactsAreRefused) {
    FragmentReport report({});
    const std::string id = report.year->GetContextRefId();
    report.facts_ = {{"NetChargeableGains", "", 4700, "4,700", ""},   // no context
                     {"", id.c_str(), 4700, "4,700", ""},              // no element
                     {"NetChargeableGains", id.c_str(), 9, "9,999", ""}};  // never printed
    ASSERT_TRUE(report.Process(nullptr));
    // The third fact is taken although "9,999" is on no line: taking a fact checks that it is
    // complete, not that its figure was printed.
    EXPECT_EQ(report.section->kept, (std::vector<bool>{false, false, true}));
    const std::string& document = report.GetDocument();
    EXPECT_EQ(document.find("ix:nonFraction"), std::string::npos) << document;
    // The line comes out unchanged even though two of the facts name its "4,700", because both
    // were refused.
    EXPECT_NE(document.find("<div>Net 4,700</div>"), std::string::npos) << document;
}

// A figure printed twice is tagged after the words of its own line: on the net line, not the first "5,000"; a
// figure whose line words never print is not written.
TEST_F(FragmentFactsTest, AFactWithItsLinesWordsIsTaggedInThatLine) {
    FragmentReport report({});
    // "5,000" is printed three times. The words "Net gains" lead to the second one; the one on the
    // first line and the one in brackets must stay plain text.
    report.lines_ = {"Gains 5,000", "Net gains 5,000 (5,000 last year)", "Losses nil"};
    const std::string id = report.year->GetContextRefId();
    // For the second fact the word "Losses" is printed, but its line reads "Losses nil" and holds
    // no "(1)". The fact is taken, yet nothing is written for it.
    report.facts_ = {{"NetChargeableGains", id.c_str(), 5000, "5,000", "Net gains"},
                     {"CapitalLossesArising", id.c_str(), -1, "(1)", "Losses"}};
    ASSERT_TRUE(report.Process(nullptr));
    EXPECT_EQ(report.section->kept, (std::vector<bool>{true, true}));
    const std::string& document = report.GetDocument();
    EXPECT_NE(document.find("<div>Gains 5,000</div>"), std::string::npos) << document;
    EXPECT_NE(document.find("<div>Net gains <ix:nonFraction name=\"ct-comp:NetChargeableGains\" contextRef=\"" + id +
                            "\" unitRef=\"GBP\" decimals=\"0\" format=\"ixt:numcommadot\">5,000</ix:nonFraction> "
                            "(5,000 last year)</div>"),
              std::string::npos)
        << document;
    EXPECT_EQ(document.find("CapitalLossesArising"), std::string::npos) << document;
    EXPECT_NE(document.find("<div>Losses nil</div>"), std::string::npos) << document;
}

}  // namespace
