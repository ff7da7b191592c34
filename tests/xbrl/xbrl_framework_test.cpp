// The XBRL report framework: the model a report builds, its printed lines and the tagged document it writes.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "taxonomy_check.h"
#include "xbrl/XBRL.h"

namespace {

using ctaxtest::CheckTaggedDocument;

// The namespace below is this address without its file name. Report binds the prefix ct-comp to
// it, and the segment tests expect that same prefix in front of their member names.
constexpr const char* kSchema = "http://www.hmrc.gov.uk/schemas/ct/comp/2020-04-01/ct-comp-2020.xsd";
constexpr const char* kNamespace = "http://www.hmrc.gov.uk/schemas/ct/comp/2020-04-01";

// A section whose content comes from a callable, so a test can describe it in place. The callable
// runs when the report calls BuildContent during Process, not when it is handed over, so locals it
// captures by reference must still exist then.
class Section : public CXBRLSection {
public:
    explicit Section(std::function<void(Section&, CXBRLReportContext*)> build, unsigned flag = 0)
        : CXBRLSection(flag), build_(std::move(build)) {}
    void BuildContent(CXBRLReportContext* context) override { build_(*this, context); }

private:
    std::function<void(Section&, CXBRLReportContext*)> build_;
};

// A report with its own context and a list of section builders. Add stores a builder and
// BuildSections turns the list into sections, so Add and MakeContexts have to come before Process.
class Report : public CXBRLReport {
public:
    Report() : CXBRLReport("Product", "ct-comp-2020", kSchema) { AddNamespace("ct-comp", kNamespace); }
    CXBRLReportContext* GetContext() override { return &context_; }
    void BuildSections() override {
        SetReportTitle("Corporation Tax Computation");
        // The builder is copied into the section, so the list stays intact. Sections follow the
        // order of the Add calls, which the note test relies on. The raw pointer goes to
        // AddSection and nothing here deletes it.
        for (auto& b : builds_) AddSection(new Section(b));
    }
    void Add(std::function<void(Section&, CXBRLReportContext*)> build) { builds_.push_back(std::move(build)); }
    CXBRLReportContext& Context() { return context_; }

    // A unit, an entity and the three contexts of a period from 1 April 2023 to 31 March 2024.
    void MakeContexts() {
        // The order matters: the attribute set needs the unit, and both contexts need the entity.
        // A tag built from money before this runs would have no unit and would print without a
        // fact.
        gbp = context_.CreateUnit("GBP", "iso4217:GBP");
        money.SetUnits(gbp);
        entity = context_.CreateEntity("company", "http://www.companieshouse.gov.uk/", "01234567");
        broughtForward = context_.CreateContext(kBefore, entity);
        // The first date is the day before the period begins, so the same kBefore serves as the
        // opening balance date and as the start of the period. The document writes the start one
        // day later.
        period = context_.CreateContext(kBefore, kEnd, entity);
    }
    // These are day numbers. The two are 366 apart because 29 February 2024 lies between them.
    static constexpr long kBefore = 45016;  // 31 March 2023
    static constexpr long kEnd = 45382;     // 31 March 2024
    CXBRLUnit* gbp = nullptr;
    CXBRLAttributes money;
    CXBRLEntity* entity = nullptr;
    CXBRLContextInstant* broughtForward = nullptr;
    CXBRLContextPeriod* period = nullptr;

private:
    CXBRLReportContext context_;
    std::vector<std::function<void(Section&, CXBRLReportContext*)>> builds_;
};

class XBRLFrameworkTest : public ::testing::Test {
protected:
    // The printed lines live in the rp_ layer and not in a Report, so they would carry over from
    // one test to the next without a reset.
    void SetUp() override { rp_reset(); }
    void TearDown() override { rp_reset(); }

    // Runs the report with no print block, which leaves the lines where Printed can read them. The
    // check is an EXPECT because an ASSERT cannot be used in a function that returns a value, so a
    // failed run is reported and the document is still returned.
    static std::string Processed(Report& report) {
        EXPECT_TRUE(report.Process(nullptr));
        return report.GetDocument();
    }
    // The search resumes one character after the last hit, so overlapping hits count: "aa" is
    // found twice in "aaa".
    static int Count(const std::string& text, const std::string& what) {
        int n = 0;
        for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
        return n;
    }
    // The printed body lines, trailing blanks dropped.
    static std::vector<std::string> Printed() {
        std::vector<std::string> out;
        // Only page bodies are read, and one stored line can render to several rows. Rows from
        // successive pages simply follow one another.
        for (const RpPage& page : rp_currentreport().pages)
            for (const RpLine& line : page.body)
                for (const std::string& row : rp_renderline(line)) out.push_back(row);
        return out;
    }
    // Matches any part of a single row. A text that was split over two rows is not found, and a
    // short text such as "7" also matches inside a longer row.
    static bool HasLine(const std::string& text) {
        for (const std::string& l : Printed())
            if (l.find(text) != std::string::npos) return true;
        return false;
    }
};

// The text content of every element with the local name, in document order.
std::vector<std::string> ElementTexts(const std::string& document, const char* localName) {
    std::vector<std::string> out;
    // Parsing is strict, so an ill-formed document gives no tree and an empty list. A test that
    // expects no elements of one kind should also expect some of another, as the untagged numbers
    // test does with its cells.
    xmlDoc* doc = xmlReadMemory(document.data(), static_cast<int>(document.size()), "d.xhtml", "UTF-8", XML_PARSE_NONET);
    if (doc == nullptr) return out;
    // A std::function is used because the lambda calls itself. It loops over siblings and recurses
    // into children, visiting a parent before its children, which gives document order.
    std::function<void(xmlNode*)> walk = [&](xmlNode* n) {
        for (; n != nullptr; n = n->next) {
            // The node name excludes a declared prefix, so "nonFraction" matches whatever prefix
            // the document binds to that namespace.
            if (n->type == XML_ELEMENT_NODE && std::string(reinterpret_cast<const char*>(n->name)) == localName) {
                // The content joins the text of all descendants with entities decoded, so a table
                // cell yields its text even when a fact element wraps it. The buffer is allocated
                // by the library and must be released with xmlFree.
                xmlChar* c = xmlNodeGetContent(n);
                out.emplace_back(reinterpret_cast<const char*>(c));
                xmlFree(c);
            }
            // Children are walked after a match too, so a fact nested inside another fact of the
            // same name is listed separately.
            walk(n->children);
        }
    };
    walk(xmlDocGetRootElement(doc));
    xmlFreeDoc(doc);
    return out;
}

// Parsing the document undoes its escaping, so the comparison with the original text fails if a
// character was left raw, dropped or escaped twice. The printed line must hold the text with no
// escaping.
TEST_F(XBRLFrameworkTest, TextsWithMarkUpCharactersReadBackUnchanged) {
    const std::string name = "A & B <Holdings> \"Ltd\"";
    Report report;
    report.Add([&](Section& s, CXBRLReportContext*) {
        s.CreateSubHeading(name);
        CXBRLTable* t = s.CreateTable();
        t->CreateColumn(40, 0);
        t->CreateRow()->AddValue(0, name);
    });
    const std::string document = Processed(report);
    EXPECT_TRUE(CheckTaggedDocument(document).ok) << ctaxtest::Describe(CheckTaggedDocument(document));
    const std::vector<std::string> headings = ElementTexts(document, "h2");
    ASSERT_EQ(headings.size(), 1u);
    EXPECT_EQ(headings[0], name);
    const std::vector<std::string> cells = ElementTexts(document, "td");
    ASSERT_EQ(cells.size(), 1u);
    EXPECT_EQ(cells[0], name);
    // The title element carries what SetReportTitle was given, not the "Product" passed to the
    // constructor.
    const std::vector<std::string> titles = ElementTexts(document, "title");
    ASSERT_EQ(titles.size(), 1u);
    EXPECT_EQ(titles[0], "Corporation Tax Computation");
    EXPECT_TRUE(HasLine(name));
}

TEST_F(XBRLFrameworkTest, ControlCharactersAndBrokenUtf8NeverBreakTheDocument) {
    Report report;
    report.Add([&](Section& s, CXBRLReportContext*) {
        CXBRLTable* t = s.CreateTable();
        t->CreateColumn(40, 0);
        // Three different kinds of bad input: a control character that XML 1.0 forbids, a UTF-8
        // lead byte with no continuation byte after it, and a well-formed sequence for U+FFFE,
        // which XML also forbids.
        t->CreateRow()->AddValue(0, std::string("bell\x07 and \xC3 half and \xEF\xBF\xBE"));
    });
    const std::string document = Processed(report);
    EXPECT_TRUE(CheckTaggedDocument(document).ok) << ctaxtest::Describe(CheckTaggedDocument(document));
    const std::vector<std::string> cells = ElementTexts(document, "td");
    ASSERT_EQ(cells.size(), 1u);
    // The control character must be gone from the cell while the words around it survive, so
    // discarding the whole text would not pass.
    EXPECT_EQ(cells[0].find('\x07'), std::string::npos);
    EXPECT_NE(cells[0].find("bell"), std::string::npos);
}

TEST_F(XBRLFrameworkTest, HeadingLinesBreakAtCarriageReturnAndLineFeed) {
    Report report;
    report.Add([&](Section& s, CXBRLReportContext*) {
        // One heading mixes the three line ends. The pair \r\n has to count as a single break, or
        // an empty line would appear between "third" and "fourth".
        s.CreateSubHeading("first\rsecond\nthird\r\nfourth");
        CXBRLTable* t = s.CreateTable();
        t->CreateColumn(20, 17)->AddToHeading("top\rbottom");
        t->CreateRow();
    });
    const std::string document = Processed(report);
    const std::vector<std::string> printed = Printed();
    for (const char* line : {"first", "second", "third", "fourth", "top", "bottom"}) EXPECT_TRUE(HasLine(line)) << line;
    for (const std::string& l : printed) EXPECT_EQ(l.find('\r'), std::string::npos);
    // The four lines of the sub heading have three gaps between them, and three is the total
    // expected for the whole document, including the table with its two-line column heading.
    EXPECT_EQ(Count(document, "<br/>"), 3) << document;
}

// A negative amount shows brackets in print, but its fact holds the bare digits and carries the
// minus in a sign attribute. For -1234.5 the row shows (1,235) and the fact holds 1,235 with
// sign="-".
TEST_F(XBRLFrameworkTest, NumbersPrintByTheirLayoutAndAreTaggedWithoutBracketsOrSign) {
    // With no decimals 1234.4 goes down to 1,234 and -1234.5 goes away from zero to 1,235.
    const struct {
        double value;
        const char* printed;
        const char* content;
        bool negative;
    } cases[] = {{1234.4, "1,234", "1,234", false}, {-1234.5, "(1,235)", "1,235", true}, {7.0, "7", "7", false}};
    for (const auto& c : cases) {
        // SetUp runs once for the whole test, so the loop resets for itself. Otherwise HasLine
        // could find a row printed by an earlier case.
        rp_reset();
        Report report;
        report.MakeContexts();
        report.Add([&](Section& s, CXBRLReportContext*) {
            CXBRLTable* t = s.CreateTable();
            t->CreateColumn(20, 0);
            t->CreateColumn(10, 6);
            CXBRLTableRow* row = t->CreateRow();
            row->AddValue(0, "Profit");
            CXBRLDoubleValue* v = row->AddValue(1, c.value);
            v->SetUsingString(CXBRLUsingString("le:16 de:0 ne:br ro:ne co:ye ju:ri ze:bl"));
            v->SetTag("NetTradingProfits", &report.money, report.period, nullptr);
        });
        const std::string document = Processed(report);
        // The same value formatted directly must give the bare text, with no padding in front.
        EXPECT_EQ(rp_formatamount(c.value, "le:0 de:0 ne:br ro:ne co:ye"), c.printed);
        // Checks right alignment. "Profit" takes 6 characters and the blanks plus the amount
        // always take 30, so the amount ends at position 36 in each case: 25 blanks before
        // "1,234", 23 before "(1,235)", 29 before "7".
        EXPECT_TRUE(HasLine(std::string("Profit") + std::string(30 - std::string(c.printed).size(), ' ') + c.printed))
            << c.printed;
        const auto facts = ElementTexts(document, "nonFraction");
        ASSERT_EQ(facts.size(), 1u) << document;
        EXPECT_EQ(facts[0], c.content);
        EXPECT_EQ(document.find("sign=\"-\"") != std::string::npos, c.negative) << document;
        const auto result = CheckTaggedDocument(document);
        EXPECT_TRUE(result.ok) << ctaxtest::Describe(result);
        EXPECT_EQ(result.facts, 1);
    }
}

TEST_F(XBRLFrameworkTest, DurationsStartTheDayAfterTheirFirstDateAndInstantsKeepTheirDate) {
    Report report;
    report.MakeContexts();
    // The section is empty and no fact uses the contexts, yet they are still written to the
    // document.
    report.Add([&](Section&, CXBRLReportContext*) {});
    const std::string document = Processed(report);
    // Day 45016 is 31 March 2023. As the first date of a duration it becomes 1 April, while the
    // instant made from the same number keeps 31 March. The end date is not moved.
    EXPECT_EQ(ElementTexts(document, "startDate"), std::vector<std::string>{"2023-04-01"});
    EXPECT_EQ(ElementTexts(document, "endDate"), std::vector<std::string>{"2024-03-31"});
    EXPECT_EQ(ElementTexts(document, "instant"), std::vector<std::string>{"2023-03-31"});
    // The identifier appears twice because the duration and the instant each write their entity in
    // full.
    EXPECT_EQ(ElementTexts(document, "identifier"), (std::vector<std::string>{"01234567", "01234567"}));
}

TEST_F(XBRLFrameworkTest, ContextIdsAreUniqueXmlNames) {
    Report report;
    report.MakeContexts();
    CXBRLReportContext& c = report.Context();
    // Three contexts with the same date and entity stay separate objects, so only their ids tell
    // them apart.
    CXBRLContext* a = c.CreateContext(Report::kEnd, report.entity);
    CXBRLContext* b = c.CreateContext(Report::kEnd, report.entity);
    CXBRLContext* d = c.CreateContext(Report::kEnd, report.entity);
    // An XML id may not start with a digit or contain a blank or "#". The names therefore get a
    // leading "c" and underscores, and a name already taken by another context gets a number: the
    // second "2023 CTAP#1" ends in _2.
    a->CreateInstanceId("2023 CTAP#1");
    b->CreateInstanceId("2023 CTAP#1");
    d->CreateInstanceId("1st");
    EXPECT_EQ(a->GetContextRefId(), "c2023_CTAP_1");
    EXPECT_EQ(b->GetContextRefId(), "c2023_CTAP_1_2");
    EXPECT_EQ(d->GetContextRefId(), "c1st");
    a->CreateInstanceId("2023 CTAP#1");  // renaming itself keeps its name
    EXPECT_EQ(a->GetContextRefId(), "c2023_CTAP_1");
    report.Add([&](Section&, CXBRLReportContext*) {});
    const std::string document = Processed(report);
    EXPECT_TRUE(CheckTaggedDocument(document).ok);
}

TEST_F(XBRLFrameworkTest, ASecondTagAddsASecondFactAndAnIdenticalOneOnce) {
    Report report;
    report.MakeContexts();
    report.Add([&](Section& s, CXBRLReportContext*) {
        CXBRLTable* t = s.CreateTable();
        t->CreateColumn(10, 0);
        CXBRLDoubleValue* v = t->CreateRow()->AddValue(0, -500.0);
        // The same name, attribute set and context twice leaves one tag. The different name below
        // adds another, so one printed number ends up with two facts.
        v->SetTag("NetTradingProfits", &report.money, report.period, nullptr);
        v->SetTag("NetTradingProfits", &report.money, report.period, nullptr);
        v->SetTag("TotalProfitsChargeableToCorporationTax", &report.money, report.period, nullptr);
        EXPECT_EQ(v->GetTags().size(), 2u);
    });
    const std::string document = Processed(report);
    // Both facts hold the unsigned amount, and the count below shows that the minus is repeated on
    // each of them instead of being shared.
    EXPECT_EQ(ElementTexts(document, "nonFraction"), (std::vector<std::string>{"500", "500"})) << document;
    EXPECT_EQ(Count(document, "sign=\"-\""), 2) << document;
    const auto result = CheckTaggedDocument(document);
    EXPECT_TRUE(result.ok) << ctaxtest::Describe(result);
    EXPECT_EQ(result.facts, 2);
}

// A dash given as text to a numeric tag becomes a numeric fact. The ixt:numdash format tells a
// reader of the document to take the dash as zero, and the unit comes from the attribute set.
TEST_F(XBRLFrameworkTest, ATaggedDashIsAZeroWithTheSetsUnit) {
    Report report;
    report.MakeContexts();
    report.Add([&](Section& s, CXBRLReportContext*) {
        CXBRLTable* t = s.CreateTable();
        t->CreateColumn(10, 0);
        t->CreateRow()->AddValue(0, " - ")->SetTag("NetTradingProfits", &report.money, report.period,
                                                   nullptr);
    });
    const std::string document = Processed(report);
    // Only the dash is inside the fact. The cell check further down still finds " - ", so the
    // blanks are kept around the fact element and the layout does not change.
    EXPECT_EQ(ElementTexts(document, "nonFraction"), std::vector<std::string>{"-"});
    EXPECT_NE(document.find("unitRef=\"GBP\""), std::string::npos);
    EXPECT_NE(document.find("format=\"ixt:numdash\""), std::string::npos);
    EXPECT_EQ(ElementTexts(document, "td"), std::vector<std::string>{" - "});
}

TEST_F(XBRLFrameworkTest, NumbersWithoutAnAttributeSetOrContextPrintUntagged) {
    Report report;
    report.MakeContexts();
    // An attribute set on which SetUnits was never called, to be told apart from having no set at
    // all.
    CXBRLAttributes withoutUnit;
    report.Add([&](Section& s, CXBRLReportContext*) {
        CXBRLTable* t = s.CreateTable();
        t->CreateColumn(10, 0);
        // Four ways for a tag to be incomplete, one per row: no attribute set, no context, a set
        // without a unit, and an empty name. Each loses the fact but must not lose the number.
        t->CreateRow()->AddValue(0, 100.0)->SetTag("NetTradingProfits", nullptr, report.period, nullptr);
        t->CreateRow()->AddValue(0, 200.0)->SetTag("NetTradingProfits", &report.money, nullptr, nullptr);
        t->CreateRow()->AddValue(0, 300.0)->SetTag("NetTradingProfits", &withoutUnit, report.period,
                                                   nullptr);
        t->CreateRow()->AddValue(0, 400.0)->SetTag("", &report.money, report.period, nullptr);
    });
    const std::string document = Processed(report);
    EXPECT_TRUE(ElementTexts(document, "nonFraction").empty()) << document;
    EXPECT_EQ(ElementTexts(document, "td"), (std::vector<std::string>{"100", "200", "300", "400"}));
    for (const char* n : {"100", "200", "300", "400"}) EXPECT_TRUE(HasLine(n)) << n;
}

TEST_F(XBRLFrameworkTest, TextFactsAndHiddenFactsNeedAContext) {
    Report report;
    report.MakeContexts();
    CXBRLReportContext& c = report.Context();
    // Only the first of these hidden facts is complete. The second has no context and the third no
    // name, so neither is written. Unlike numbers, text facts need no attribute set.
    c.CreateHiddenTag("Acme Ltd", "CompanyName", nullptr, report.broughtForward, nullptr);
    c.CreateHiddenTag("Nowhere Ltd", "CompanyName", nullptr, nullptr, nullptr);
    c.CreateHiddenTag("x", "", nullptr, report.broughtForward, nullptr);
    report.Add([&](Section& s, CXBRLReportContext*) {
        s.CreateSubHeading("Acme Ltd")->SetTag("DescriptionOfTrade", nullptr, report.period, nullptr);
    });
    const std::string document = Processed(report);
    // One of the two is the hidden fact and the other the tagged sub heading. As their texts are
    // equal, this does not show which comes first.
    EXPECT_EQ(ElementTexts(document, "nonNumeric"), (std::vector<std::string>{"Acme Ltd", "Acme Ltd"}));
    const auto result = CheckTaggedDocument(document);
    EXPECT_TRUE(result.ok) << ctaxtest::Describe(result);
    EXPECT_EQ(result.facts, 2);
}

// Tests the checker itself. The other tests lean on its ok result, which means something only if
// it also refuses bad documents.
TEST_F(XBRLFrameworkTest, TheTaxonomyCheckRefusesMadeUpNamesMembersAndOtherSchemas) {
    {
        Report report;
        report.MakeContexts();
        report.Add([&](Section& s, CXBRLReportContext*) {
            CXBRLTable* t = s.CreateTable();
            t->CreateColumn(10, 0);
            // The framework writes this name without complaint. It is the check against the
            // taxonomy that refuses it and names it in its description.
            t->CreateRow()->AddValue(0, 1.0)->SetTag("ProfitsOfTheMoon", &report.money, report.period, nullptr);
        });
        const auto result = CheckTaggedDocument(Processed(report));
        EXPECT_FALSE(result.ok);
        EXPECT_NE(ctaxtest::Describe(result).find("ProfitsOfTheMoon"), std::string::npos);
    }
    {
        rp_reset();
        Report report;
        report.MakeContexts();
        // A valid and an invalid member of the same dimension go into one segment, so the check
        // has to name the wrong one without blaming the right one.
        CXBRLSegmentElement good(CXBRLSegmentElement::Explicit, "ct-comp");
        good.AddDimension("BusinessTypeDimension");
        good.AddValue("Company");
        CXBRLSegmentElement bad(CXBRLSegmentElement::Explicit, "ct-comp");
        bad.AddDimension("BusinessTypeDimension");
        bad.AddValue("MadeUpMember");
        // The contexts already exist when the segment is filled, and still both write it. They
        // take it from the entity later, not at the moment they are created.
        report.entity->GetSegment()->AddElement(good);
        report.entity->GetSegment()->AddElement(bad);
        report.Add([&](Section&, CXBRLReportContext*) {});
        const std::string document = Processed(report);
        const auto result = CheckTaggedDocument(document);
        EXPECT_FALSE(result.ok);
        EXPECT_NE(ctaxtest::Describe(result).find("MadeUpMember"), std::string::npos);
        // The blank after "Company" ends the name, so a longer member name that merely starts the
        // same way would not match.
        EXPECT_EQ(ctaxtest::Describe(result).find("ct-comp:Company "), std::string::npos) << ctaxtest::Describe(result);
        // Both contexts of the entity carry its segment.
        EXPECT_EQ(ElementTexts(document, "explicitMember"),
                  (std::vector<std::string>{"ct-comp:Company", "ct-comp:MadeUpMember", "ct-comp:Company",
                                            "ct-comp:MadeUpMember"}));
    }
    EXPECT_FALSE(CheckTaggedDocument("<html><body/></html>").ok);  // not XHTML
    // The namespace is right here but the tags are never closed, so this one fails as XML.
    EXPECT_FALSE(CheckTaggedDocument("<html xmlns=\"http://www.w3.org/1999/xhtml\"><body>").ok);
    EXPECT_FALSE(CheckTaggedDocument("<html xmlns=\"http://www.w3.org/1999/xhtml\"><body/></html>").ok);  // no schemaRef
}

// A reference may name a note that a later section registers. The first section is built when no
// note exists, so the number can only be looked up once the sections are built.
TEST_F(XBRLFrameworkTest, NotesKeepTheirNumbersAndNoteReferencesResolveLater) {
    Report report;
    report.Add([&](Section& s, CXBRLReportContext*) {
        CXBRLTable* t = s.CreateTable();
        t->CreateColumn(10, 0);
        t->CreateRow()->AddValue(0, new CXBRLNoteRef("CTAP1.Later"));
    });
    report.Add([&](Section& s, CXBRLReportContext* c) {
        // Numbers go out in order of first registration, and registering a name again returns the
        // number it already has. The four calls here leave two notes.
        EXPECT_EQ(c->RegisterNote("CTAP1.First"), "1");
        EXPECT_EQ(c->RegisterNote("CTAP1.Later"), "2");
        EXPECT_EQ(c->RegisterNote("CTAP1.First"), "1");
        s.CreateSubHeading("Note " + c->RegisterNote("CTAP1.Later"));
    });
    const std::string document = Processed(report);
    EXPECT_EQ(ElementTexts(document, "td"), std::vector<std::string>{"2"});
    EXPECT_EQ(report.Context().GetNotes().size(), 2u);
}

TEST_F(XBRLFrameworkTest, SubSectionsFollowTheirParentAndBuildBeforeIt) {
    // A report of its own is needed because AddSubSection takes the pointer that AddSection
    // returns, which Report does not expose to its builders.
    struct Order : CXBRLReport {
        Order() : CXBRLReport("P", "ct-comp-2020", kSchema) {}
        CXBRLReportContext* GetContext() override { return &context; }
        void BuildSections() override {
            CXBRLSection* parent = AddSection(new Section([this](Section& s, CXBRLReportContext*) {
                built.push_back("parent");
                // Building the child first lets the parent use what is below it. The heading
                // becomes "1 below" since the one sub section is already attached.
                s.CreateSubHeading(std::to_string(s.GetSubSections().size()) + " below");
            }));
            AddSubSection(parent, new Section([this](Section& s, CXBRLReportContext*) {
                built.push_back("child");
                s.SetSectionTitle("Child");
                s.CreateSubHeading("child");
            }));
            AddSection(new Section([this](Section&, CXBRLReportContext*) { built.push_back("after"); }));
        }
        CXBRLReportContext context;
        std::vector<std::string> built;
    } report;
    ASSERT_TRUE(report.Process(nullptr));
    // Build order and print order differ: the child is built first but printed second, between its
    // parent and the section added last.
    EXPECT_EQ(report.built, (std::vector<std::string>{"child", "parent", "after"}));
    const auto order = report.GetSectionsInPrintOrder();
    ASSERT_EQ(order.size(), 3u);
    EXPECT_EQ(order[1]->GetSectionTitle(), "Child");
    // The title "Child" set by SetSectionTitle is not among the h2 elements. Only the sub headings
    // are.
    EXPECT_EQ(ElementTexts(report.GetDocument(), "h2"), (std::vector<std::string>{"1 below", "child"}));
}

TEST_F(XBRLFrameworkTest, TheOpenReportWritesTheDocumentBesideItsPrintedOutput) {
    // The process id in the name keeps test runs going on at the same time out of each other's
    // folder.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("ctax_xbrl_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    rp_setoutputfolder(folder.string());
    RP_INIT_t block{};
    std::snprintf(block.title, sizeof block.title, "%s", "Tagged");
    block.output_flags = kRpOutputTextFile;
    std::snprintf(block.output_file, sizeof block.output_file, "%s", (folder / "ACME01-VAR.txt").c_str());
    // The printed report has to be open before Process gets its block, and closed before the files
    // are looked at.
    ASSERT_EQ(rp_openVV(0, &block), 1);
    Report report;
    report.Add([&](Section& s, CXBRLReportContext*) { s.CreateSubHeading("Printed and tagged"); });
    ASSERT_TRUE(report.Process(&block));
    ASSERT_EQ(rp_close(0), 1);
    EXPECT_TRUE(std::filesystem::exists(folder / "ACME01-VAR.txt"));
    // The document takes the printed file's name with the extension changed to .xhtml. If it were
    // missing, the stream would read as an empty string and the comparison would fail.
    std::ifstream in(folder / "ACME01-VAR.xhtml");
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    const std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(written, report.GetDocument());
    std::filesystem::remove_all(folder);
    // The output folder is a setting of the rp_ layer and outlives the report, so it must not go
    // on naming the folder just removed.
    rp_setoutputfolder("");
}

// A segment element without a dimension is written as an ordinary element holding its value, under
// the prefix set by SetElementPrefix. That prefix also needs its AddNamespace call, or the
// document would use it undeclared.
TEST_F(XBRLFrameworkTest, APlainSegmentElementHoldsItsValueInTheReportsNamespace) {
    Report report;
    report.SetElementPrefix("gtctcomp");
    report.AddNamespace("gtctcomp", "http://www.govtalk.gov.uk/taxation/CT/Comp");
    CXBRLReportContext& context = report.Context();
    // The first case shows the element name used when none is set, Segment, and the escaping of <,
    // & and >, while the accented letter passes unchanged. The second shows a name of its own.
    const struct {
        const char* name;
        const char* value;
        const char* written;
    } cases[] = {
        {"", "Shop <&> Caf\u00e9", "<gtctcomp:Segment>Shop &lt;&amp;&gt; Caf\u00e9</gtctcomp:Segment>"},
        {"TradeName", "Mill", "<gtctcomp:TradeName>Mill</gtctcomp:TradeName>"},
    };
    int n = 0;
    for (const auto& c : cases) {
        // The counter goes up here and is used again for the context name below, so entity and
        // context of a case share a number: trade1 goes with FY_2013_Trade1.
        CXBRLEntity* entity = context.CreateEntity("trade" + std::to_string(++n), "http://www.companieshouse.gov.uk/", "01234567");
        CXBRLSegmentElement element(CXBRLSegmentElement::Explicit, "");
        element.SetName(c.name);
        element.AddValue(c.value);
        EXPECT_TRUE(element.IsPlain());
        entity->GetSegment()->AddElement(element);
        const CXBRLContext* year = context.CreateContext("FY_2013_Trade" + std::to_string(n), 100, 465, entity);
        context.CreateHiddenTag("x", "DescriptorCompanyName", nullptr, year, nullptr);
    }
    const std::string document = Processed(report);
    for (const auto& c : cases) EXPECT_NE(document.find(c.written), std::string::npos) << c.written;
    // The elements were created with the kind Explicit, yet none becomes an explicit member: the
    // missing dimension decides, not the kind.
    EXPECT_EQ(document.find("explicitMember"), std::string::npos);
    // An element with a dimension stays an explicit member.
    CXBRLSegmentElement member(CXBRLSegmentElement::Explicit, "ct-comp");
    member.AddDimension("BusinessTypeDimension");
    EXPECT_FALSE(member.IsPlain());
}

// A fragment marks a place in the section. The report calls PrintEmbededFragment with its name,
// and the lines printed during that call are kept in the block and written to the document at that
// place.
TEST_F(XBRLFrameworkTest, AFragmentShowsWhatItsSectionPrintedThere) {
    struct Memo : CXBRLSection {
        Memo() : CXBRLSection(0) {}
        void BuildContent(CXBRLReportContext*) override {
            CreateSubHeading("Before");
            CreateEmbededFragment("Memo");
            CreateEmbededFragment("Other");
            CreateSubHeading("After");
        }
        void PrintEmbededFragment(const std::string& name, CXBRLReportContext* context) override {
            EXPECT_NE(context, nullptr);
            // The one method serves both fragments, so it has to go by the name. For "Other" it
            // prints nothing.
            if (name != "Memo") return;
            static_cast<void>(rp_print("%s\n", "Memo line <one>"));
            static_cast<void>(rp_print("%s\n", "Memo line two"));
        }
    };
    struct MemoReport : CXBRLReport {
        MemoReport() : CXBRLReport("P", "ct-comp-2020", kSchema) {}
        CXBRLReportContext* GetContext() override { return &context; }
        void BuildSections() override { AddSection(new Memo()); }
        CXBRLReportContext context;
    } report;
    ASSERT_TRUE(report.Process(nullptr));
    EXPECT_TRUE(HasLine("Memo line <one>"));
    const auto& blocks = report.GetSections()[0]->GetBlocks();
    // Two sub headings and two fragments in the order they were created, which puts the fragments
    // at 1 and 2. The silent fragment keeps its block, with an empty list.
    ASSERT_EQ(blocks.size(), 4u);
    ASSERT_TRUE(blocks[1].fragment);
    EXPECT_EQ(blocks[1].fragment->printed, (std::vector<std::string>{"Memo line <one>", "Memo line two"}));
    EXPECT_TRUE(blocks[2].fragment->printed.empty());
    const std::string& document = report.GetDocument();
    EXPECT_TRUE(CheckTaggedDocument(document).ok);
    // The kept lines hold the raw text. Escaping happens on writing, where each line gets a div of
    // its own.
    EXPECT_NE(document.find("<div>Memo line &lt;one&gt;</div><div>Memo line two</div>"), std::string::npos);
    EXPECT_LT(document.find("Before"), document.find("Memo line two"));
    EXPECT_LT(document.find("Memo line two"), document.find("After"));
}

TEST_F(XBRLFrameworkTest, TotalingTablesTotalTheirAmountColumnsAndApportionTheTotals) {
    // Only a part period is apportioned. No days, the full period and more days than the period
    // leave the totals as they are. For 73 of 365 days the share is one fifth.
    const struct {
        long days;
        long periodDays;
        bool apportioned;
    } cases[] = {{73, 365, true}, {0, 365, false}, {365, 365, false}, {400, 365, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.days);
        rp_reset();
        Report report;
        // Set by the builder during Process and used afterwards, while the report is still in
        // scope. The ASSERT below catches a builder that never ran.
        CXBRLTotalingTable* table = nullptr;
        report.Add([&](Section& s, CXBRLReportContext*) {
            table = s.CreateTotalingTable();
            table->CreateColumn(20, 0);
            table->CreateColumn(10, 1);
            table->CreateColumn(10, 1);
            table->CreateColumn(10, 1);
            table->SetDescriptionColumn(0);
            table->SetDescriptionColumn(1);
            // Naming the same column again must not list it twice. The columns not named as
            // descriptions are the ones totalled.
            table->SetDescriptionColumn(1);
            table->SetTotalUsingString(CXBRLUsingString("le:10 de:0 ne:br ro:ne co:ye ju:ri ze:ze"));
            table->AddApportioning(c.days, c.periodDays);
            CXBRLTableRow* first = table->CreateRow();
            first->AddValue(0, "Rent");
            first->AddValue(1, "Shop");
            first->AddValue(2, 1000.0);
            first->AddValue(3, 250.0);
            CXBRLTableRow* second = table->CreateRow();
            second->AddValue(0, "Rates");
            second->AddValue(2, 825.0);
            // Text in an amount column is passed over, so the total of column 3 is 250 and comes
            // from the first row alone.
            second->AddValue(3, "n/a");
        });
        const std::string document = Processed(report);
        ASSERT_NE(table, nullptr);
        EXPECT_EQ(table->GetDescriptionColumns(), (std::vector<int>{0, 1}));
        EXPECT_EQ(table->GetTotalledColumns(), (std::vector<int>{2, 3}));
        EXPECT_DOUBLE_EQ(table->GetColumnTotal(2), 1825.0);
        EXPECT_EQ(table->IsApportioned(), c.apportioned);
        // The rows are a rule, the totals, the apportioned totals where they apply, and a closing
        // rule: four or three. The closing one is reached with back() because its index depends on
        // the case.
        const auto rows = table->MakeTotalRows();
        ASSERT_EQ(rows.size(), c.apportioned ? 4u : 3u);
        EXPECT_EQ(rows[0]->ValuesIn(2)[0]->GetRule(), 1);
        EXPECT_EQ(rows[1]->ValuesIn(2)[0]->GetPrintedText(nullptr), "1,825");
        EXPECT_EQ(rows[1]->ValuesIn(3)[0]->GetPrintedText(nullptr), "250");
        EXPECT_TRUE(rows[1]->ValuesIn(0).empty());
        EXPECT_EQ(rows.back()->ValuesIn(3)[0]->GetRule(), 2);
        if (c.apportioned) {
            // The label goes into the first description column, which the plain total row leaves
            // empty. The amounts are a fifth of the totals: 1825 gives 365 and 250 gives 50.
            EXPECT_EQ(rows[2]->ValuesIn(0)[0]->GetPrintedText(nullptr), "Apportioned 73/365");
            EXPECT_EQ(rows[2]->ValuesIn(2)[0]->GetPrintedText(nullptr), "365");
            EXPECT_EQ(rows[2]->ValuesIn(3)[0]->GetPrintedText(nullptr), "50");
            EXPECT_TRUE(HasLine("Apportioned 73/365"));
        }
        // Printed and written under the table's own rows.
        EXPECT_TRUE(HasLine("1,825"));
        EXPECT_NE(document.find("1,825"), std::string::npos);
        // A count of one shows that Process adds the row a single time. The MakeTotalRows call
        // above cannot affect it, since the document was already made.
        EXPECT_EQ(Count(document, "Apportioned"), c.apportioned ? 1 : 0);
    }
    // A table with no amounts adds nothing.
    CXBRLTotalingTable empty;
    empty.CreateColumn(20, 0);
    empty.CreateRow()->AddValue(0, "Text only");
    EXPECT_TRUE(empty.MakeTotalRows().empty());
}

}  // namespace
