// Figures that a module printing inside an embedded fragment tags itself: kept only while a fragment prints, written
// around their printed text in the fragment's lines in the order given, in the context whose id they name.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reportwriter/rp.h"
#include "taxonomy_check.h"
#include "xbrl/XBRL.h"

namespace {

constexpr const char* kFragmentSchema = "http://www.hmrc.gov.uk/schemas/ct/comp/2020-04-01/ct-comp-2020.xsd";

// A report of one section whose fragment prints three figures and tags those `tag` lists, each (element, context
// id, value, shown).
struct FragmentReport : CXBRLReport {
    struct Fact {
        const char* element;
        const char* contextId;
        double value;
        const char* shown;
    };
    struct Gains : CXBRLSection {
        explicit Gains(const std::vector<Fact>& facts) : CXBRLSection(0), facts_(facts) {}
        void BuildContent(CXBRLReportContext*) override { CreateEmbededFragment("Gains"); }
        void PrintEmbededFragment(const std::string& name, CXBRLReportContext*) override {
            if (name != "Gains") return;
            static_cast<void>(rp_print("%s\n", "Gains 5,000 and losses (300)"));
            static_cast<void>(rp_print("%s\n", "Net 4,700"));
            for (const Fact& f : facts_) kept.push_back(XBRLTagFragmentFigure(f.element, f.contextId, f.value, f.shown));
        }
        std::vector<Fact> facts_;
        std::vector<bool> kept;
    };

    explicit FragmentReport(std::vector<Fact> facts) : CXBRLReport("P", "ct-comp-2020", kFragmentSchema), facts_(std::move(facts)) {
        AddNamespace("ct-comp", "http://www.hmrc.gov.uk/schemas/ct/comp/2020-04-01");
        gbp = context.CreateUnit("GBP", "iso4217:GBP");
        CXBRLEntity* entity = context.CreateEntity("company", "http://www.companieshouse.gov.uk/", "01234567");
        context.CreateContext(45016, entity);
        year = context.CreateContext(45016, 45382, entity);
    }
    CXBRLReportContext* GetContext() override { return &context; }
    void BuildSections() override { section = static_cast<Gains*>(AddSection(new Gains(facts_))); }

    std::vector<Fact> facts_;
    CXBRLReportContext context;
    CXBRLUnit* gbp = nullptr;
    CXBRLContextPeriod* year = nullptr;
    Gains* section = nullptr;
};

class FragmentFactsTest : public ::testing::Test {
protected:
    void SetUp() override { rp_reset(); }
    void TearDown() override { rp_reset(); }
};

TEST_F(FragmentFactsTest, NoFigureIsKeptOutsideAFragment) {
    EXPECT_FALSE(XBRLTagFragmentFigure("NetChargeableGains", "c1", 100, "100"));
}

TEST_F(FragmentFactsTest, FactsAreWrittenAroundTheirFiguresInOrder) {
    FragmentReport report({});
    const std::string id = report.year->GetContextRefId();
    report.facts_ = {{"GrossChargeableGains", id.c_str(), 5000, "5,000"},
                     {"CapitalLossesArising", id.c_str(), -300, "(300)"},
                     {"NetChargeableGains", id.c_str(), 4700, "4,700"}};
    ASSERT_TRUE(report.Process(nullptr));
    ASSERT_NE(report.section, nullptr);
    EXPECT_EQ(report.section->kept, (std::vector<bool>{true, true, true}));
    const std::string& document = report.GetDocument();
    const auto check = ctaxtest::CheckTaggedDocument(document);
    EXPECT_TRUE(check.ok) << ctaxtest::Describe(check);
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
    report.facts_ = {{"NetChargeableGains", "", 4700, "4,700"},   // no context
                     {"", id.c_str(), 4700, "4,700"},              // no element
                     {"NetChargeableGains", id.c_str(), 9, "9,999"}};  // never printed
    ASSERT_TRUE(report.Process(nullptr));
    EXPECT_EQ(report.section->kept, (std::vector<bool>{false, false, true}));
    const std::string& document = report.GetDocument();
    EXPECT_EQ(document.find("ix:nonFraction"), std::string::npos) << document;
    EXPECT_NE(document.find("<div>Net 4,700</div>"), std::string::npos) << document;
}

}  // namespace
