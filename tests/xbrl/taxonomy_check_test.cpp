// The taxonomy check on documents of the non-dimensional computation taxonomy: their facts are checked against that
// taxonomy's names, whatever the dimensional lists hold, and their contexts may carry no dimension; and a document
// that states one concept twice in a context (and tuple) with different values fails.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "taxonomy_check.h"
#include "xbrl/XBRL.h"

namespace {

using ctaxtest::CheckTaggedDocument;
using ctaxtest::Describe;

// The check searches this address for two parts: "/schemas/ct/comp/" makes it pass as a
// computation taxonomy, and "/ct-2013-07-21.xsd" switches on the rule that no context may carry a
// dimension. Both tests of dimensions below rest on the second.
constexpr const char* kSchema = "http://www.hmrc.gov.uk/schemas/ct/comp/taxonomies/2013-07-21/ct-2013-07-21.xsd";
// CheckName picks the non-dimensional names because this URI ends in "/CT/Comp", compared with its
// capitals. CheckPeriodType looks for "/ct/comp/" or "ct-comp" in small letters, finds neither
// here, and so passes over the facts of this namespace.
constexpr const char* kNamespace = "http://www.govtalk.gov.uk/uk/fr/tax/CT/Comp";

// A report of the non-dimensional taxonomy with one section: one money fact of each name, in one period context,
// on an entity that carries the given segment elements.
class Report : public CXBRLReport {
public:
    Report(std::vector<std::string> names, std::vector<CXBRLSegmentElement> segment)
        : CXBRLReport("Product", "ct-2013-07-21", kSchema), names_(std::move(names)), segment_(std::move(segment)) {
        // The names given to the report have no prefix. In the document they need one that
        // resolves to kNamespace, or CheckName would look for them in another list or in none.
        AddNamespace("gtctcomp", kNamespace);
        SetElementPrefix("gtctcomp");
    }
    // Points into the report itself, so it is valid only while the report lives.
    CXBRLReportContext* GetContext() override { return &context_; }
    void BuildSections() override {
        CXBRLUnit* gbp = context_.CreateUnit("GBP", "iso4217:GBP");
        money_.SetUnits(gbp);
        CXBRLEntity* entity = context_.CreateEntity("CorpTax", "http://www.companieshouse.gov.uk/", "01234567");
        // With no segment given the loop does not run, and the entity's segment is never asked
        // for.
        for (const CXBRLSegmentElement& e : segment_) entity->GetSegment()->AddElement(e);
        const CXBRLContext* period = context_.CreateContext("FY_2012", 40908, 41274, entity);
        // This text fact is counted with the money facts, so a report of two names gives three
        // facts. Its own name is checked too and must be in the taxonomy for the passing cases to
        // pass.
        context_.CreateHiddenTag("Acme Ltd", "DescriptorCompanyName", nullptr, period, nullptr);
        struct Section : CXBRLSection {
            Section(const std::vector<std::string>& names, const CXBRLAttributes* money, const CXBRLContext* period)
                : CXBRLSection(0), names_(names), money_(money), period_(period) {}
            void BuildContent(CXBRLReportContext*) override {
                CXBRLTable* t = CreateTable();
                t->CreateColumn(10, 0);
                // One row for each name, all stating 100 in the same period. A name given twice
                // would therefore still agree with itself in the duplicate check.
                for (const std::string& n : names_) t->CreateRow()->AddValue(0, 100.0)->SetTag(n, money_, period_, nullptr);
            }
            // The section refers to the report's names and holds pointers to its attributes and
            // context without copying them, so its content must be built while the report is
            // alive.
            const std::vector<std::string>& names_;
            const CXBRLAttributes* money_;
            const CXBRLContext* period_;
        };
        AddSection(new Section(names_, &money_, period));
    }

private:
    std::vector<std::string> names_;
    std::vector<CXBRLSegmentElement> segment_;
    CXBRLReportContext context_;
    CXBRLAttributes money_;
};

// rp_reset takes no argument, so it acts on state outside the report; calling it on both sides
// keeps one document's build apart from the next. The text is held in a string of its own before
// the second call. A failed Process is recorded but does not stop the function, which still
// returns what there is.
std::string Document(std::vector<std::string> names, std::vector<CXBRLSegmentElement> segment = {}) {
    rp_reset();
    Report report(std::move(names), std::move(segment));
    EXPECT_TRUE(report.Process(nullptr));
    const std::string document = report.GetDocument();
    rp_reset();
    return document;
}

TEST(NonDimensionalTaxonomyCheck, FactsAreCheckedAgainstTheFamilysOwnNames) {
    const struct {
        std::vector<std::string> names;
        bool ok;
        const char* fault;  // a name the description must give
    } cases[] = {
        {{"CalculationOfCTLiabilityProfits", "CalculationOfCTLiabilityAmountDue"}, true, ""},
        // A trade computation name composed from its prefix and suffix, and a property company's.
        {{"TradingProfitsIndividualTradeAdjustmentsEntertaining",
          "IncomeFromUKLandAndBuildingsAdjustmentsWearAndTearAllowances"},
         true, ""},
        // A name of the dimensional taxonomies only.
        {{"TotalProfitsChargeableToCorporationTax"}, false, "TotalProfitsChargeableToCorporationTax"},
        // A prefix alone is no element; nor is a property name under the other spelling of its prefix.
        {{"TradingProfitsIndividualTradeAdjustments"}, false, "TradingProfitsIndividualTradeAdjustments"},
        {{"IncomeFromUKLandBuildingsAdjustmentsWearAndTearAllowances"}, false,
         "IncomeFromUKLandBuildingsAdjustmentsWearAndTearAllowances"},
        {{"ProfitsOfTheMoon"}, false, "ProfitsOfTheMoon"},
    };
    for (const auto& c : cases) {
        // The published list files must be readable even though these names come from a header:
        // without them CheckTaggedDocument returns before it parses, with no facts and no schema.
        const auto result = CheckTaggedDocument(Document(c.names));
        EXPECT_EQ(result.ok, c.ok) << c.names[0] << "\n" << Describe(result);
        EXPECT_EQ(result.facts, static_cast<int>(c.names.size()) + 1) << c.names[0];  // the hidden fact too
        if (!c.ok) {
            // Looking for the name itself shows that the document failed for that name and not for
            // some other fault.
            EXPECT_NE(Describe(result).find(c.fault), std::string::npos) << Describe(result);
        }
        // Holds for the failing cases as well, since the walk goes on after a fault and still
        // reads the schemaRef.
        EXPECT_EQ(result.schema, kSchema);
    }
}

TEST(NonDimensionalTaxonomyCheck, AContextWithADimensionFails) {
    CXBRLSegmentElement member(CXBRLSegmentElement::Explicit, "gtctcomp");
    member.AddDimension("BusinessTypeDimension");
    member.AddValue("Company");
    const auto result = CheckTaggedDocument(Document({"CalculationOfCTLiabilityProfits"}, {member}));
    EXPECT_FALSE(result.ok);
    EXPECT_GT(result.dimensions, 0);
    // The plural matters: a fault about the dimension's own name begins with "dimension" and a
    // space, so only the fault about the whole document's contexts satisfies this.
    EXPECT_NE(Describe(result).find("dimensions"), std::string::npos) << Describe(result);

    // A plain segment element (a trade's name) is no dimension.
    CXBRLSegmentElement trade(CXBRLSegmentElement::Explicit, "");
    // No dimension is added to this element. The walk counts and checks only explicitMember and
    // typedMember elements, so the trade's name is neither counted nor looked up.
    trade.AddValue("Window cleaning");
    const auto plain = CheckTaggedDocument(Document({"CalculationOfCTLiabilityProfits"}, {trade}));
    EXPECT_TRUE(plain.ok) << Describe(plain);
    EXPECT_EQ(plain.dimensions, 0);
}

// A document of the given facts (inside the body, with the inline XBRL namespace as "ix" and the non-dimensional
// taxonomy's as "gtctcomp"), contexts left out: the check reads only the facts' references.
std::string RawDocument(const std::string& facts) {
    // The facts are put in as they stand, so they must be well-formed XML or the parse fails. The
    // schemaRef is needed because a document without one gets a fault of its own.
    return std::string("<html xmlns=\"http://www.w3.org/1999/xhtml\" xmlns:ix=\"http://www.xbrl.org/2008/inlineXBRL\" "
                       "xmlns:link=\"http://www.xbrl.org/2003/linkbase\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
                       "xmlns:gtctcomp=\"") +
           kNamespace + "\"><head><title>t</title></head><body><ix:header><ix:references><link:schemaRef "
           "xlink:type=\"simple\" xlink:href=\"" + kSchema + "\"/></ix:references></ix:header>" + facts +
           "</body></html>";
}

// The text in "more" lands inside the start tag, so it must begin with a space. This format makes
// the point the decimal sign and drops commas: "1,200.4" is read as 1200.4. With decimals of 0,
// amounts are compared as whole pounds.
std::string Money(const std::string& context, const std::string& shown, const std::string& more = "") {
    return "<ix:nonFraction name=\"gtctcomp:CalculationOfCTLiabilityProfits\" contextRef=\"" + context +
           "\" unitRef=\"GBP\" decimals=\"0\" format=\"ixt:numcommadot\"" + more + ">" + shown + "</ix:nonFraction>";
}

TEST(TaxonomyCheckDuplicates, AConceptStatedTwiceWithAnotherValueFailsTheDocument) {
    // Facts are compared only when name, context, tuple and order all match. 1200 and 1200.4 both
    // round to 1200 and agree; the minus sign gives -1200, and "-" has no digits and reads as 0,
    // so both differ from 1200. Texts are trimmed first, yet "Acme Limited" still differs from
    // "Acme Ltd".
    const struct {
        const char* what;
        std::string facts;
        bool ok;
    } cases[] = {
        {"the same figure twice", Money("FY_2012", "1,200") + Money("FY_2012", "1200"), true},
        {"figures equal to the decimals they are stated to", Money("FY_2012", "1,200") + Money("FY_2012", "1,200.4"),
         true},
        {"another figure in the same context", Money("FY_2012", "1,200") + Money("FY_2012", "1,300"), false},
        {"the same figure with the other sign", Money("FY_2012", "1,200") + Money("FY_2012", "1,200", " sign=\"-\""),
         false},
        {"a figure and nil", Money("FY_2012", "1,200") + Money("FY_2012", "-"), false},
        {"other figures in other contexts", Money("FY_2012", "1,200") + Money("FY_2013", "1,300"), true},
        {"other figures in other tuples",
         Money("FY_2012", "1,200", " tupleRef=\"t1\" order=\"1\"") + Money("FY_2012", "1,300", " tupleRef=\"t2\" order=\"1\""),
         true},
        {"another text of a text concept",
         "<ix:nonNumeric name=\"gtctcomp:DescriptorCompanyName\" contextRef=\"FY_2012\">Acme Ltd</ix:nonNumeric>"
         "<ix:nonNumeric name=\"gtctcomp:DescriptorCompanyName\" contextRef=\"FY_2012\"> Acme Limited "
         "</ix:nonNumeric>",
         false},
    };
    for (const auto& c : cases) {
        const auto result = CheckTaggedDocument(RawDocument(c.facts));
        EXPECT_EQ(result.ok, c.ok) << c.what << "\n" << Describe(result);
        // The first fact's value is kept and the second is compared with it, so a failing pair
        // gives exactly one entry.
        EXPECT_EQ(result.duplicates.size(), c.ok ? 0u : 1u) << c.what;
        if (!c.ok) {
            EXPECT_NE(Describe(result).find("duplicate facts of different values"), std::string::npos) << c.what;
        }
    }
}

}  // namespace

namespace {

// A fact of a published element of the dimensional computation taxonomy stands in a context of its period type.
TEST(TaxonomyCheckPeriodTypes, AFactInAContextOfTheOtherPeriodTypeFails) {
    // Both contexts are in every document and only the fact's reference changes: "fy" has a start
    // and an end and counts as a duration, "cf" has an instant. The namespace contains "ct-comp",
    // which brings in the published list and its period types.
    const auto document = [](const std::string& name, const std::string& context) {
        return std::string(
                   "<html xmlns=\"http://www.w3.org/1999/xhtml\" xmlns:ix=\"http://www.xbrl.org/2008/inlineXBRL\" "
                   "xmlns:link=\"http://www.xbrl.org/2003/linkbase\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
                   "xmlns:xbrli=\"http://www.xbrl.org/2003/instance\" "
                   "xmlns:ct-comp=\"http://www.govtalk.gov.uk/uk/fr/tax/uk-hmrc-ct-comp/2015-02-01\"><head><title>t"
                   "</title></head><body><ix:header><ix:references><link:schemaRef xlink:type=\"simple\" xlink:href="
                   "\"http://www.hmrc.gov.uk/schemas/ct/comp/2015-02-01/ct-comp-2015-02-01.xsd\"/></ix:references>"
                   "<ix:resources><xbrli:context id=\"fy\"><xbrli:entity><xbrli:identifier scheme=\"s\">1"
                   "</xbrli:identifier></xbrli:entity><xbrli:period><xbrli:startDate>2023-04-01</xbrli:startDate>"
                   "<xbrli:endDate>2024-03-31</xbrli:endDate></xbrli:period></xbrli:context><xbrli:context id=\"cf\">"
                   "<xbrli:entity><xbrli:identifier scheme=\"s\">1</xbrli:identifier></xbrli:entity><xbrli:period>"
                   "<xbrli:instant>2024-03-31</xbrli:instant></xbrli:period></xbrli:context></ix:resources>"
                   "</ix:header><ix:nonFraction name=\"ct-comp:") +
               name + "\" contextRef=\"" + context + "\" unitRef=\"GBP\" decimals=\"0\">100</ix:nonFraction></body></html>";
    };
    // Each name is tried in both contexts. An element with no period type in the list would pass
    // in either, so the failing rows also show that the types were read.
    const struct {
        const char* name;
        const char* context;
        bool ok;
    } cases[] = {
        {"MainPoolWrittenDownValue", "cf", true},
        {"MainPoolWrittenDownValue", "fy", false},
        {"MainPoolTotalQualifyingExpenditure", "fy", true},
        {"MainPoolTotalQualifyingExpenditure", "cf", false},
    };
    for (const auto& c : cases) {
        const auto result = CheckTaggedDocument(document(c.name, c.context));
        EXPECT_EQ(result.ok, c.ok) << c.name << " in " << c.context << "\n" << Describe(result);
        // Only the period type fault has these words, so a name missing from the list could not
        // satisfy this.
        if (!c.ok) EXPECT_NE(Describe(result).find("but its context"), std::string::npos) << Describe(result);
    }
}

}  // namespace
