// The contexts of the dimensional tagged computation: context sets and their names and dates, the entities of the
// hypercubes, the units and attribute sets, the partner test, the print layouts and the report's hidden facts.
#include "../../computation/steps_fixture.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>

#include "../../../xbrl/taxonomy_check.h"
#include "busobjects/MultipleTrade.h"
#include "bustax/paths.h"
#include "bustaxperiod/AccountPeriod.h"
#include "records/client/ClientRecord.h"
#include "practice/relatedclients.h"
#include "recordstore/btrieve.h"
#include "recordstore/kqini.h"
#include "reportwriter/rp.h"
#include "outputs/tagged/TaggedReportConstants.h"
#include "outputs/tagged/dimensional/CorpTaxReport.h"
#include "outputs/tagged/dimensional/CorpTaxReportContext.h"
#include "outputs/tagged/dimensional/ReportContexts.h"
#include "outputs/tagged/dimensional/TaxonomyRegistry.h"

namespace {

using ctaxtest::CheckTaggedDocument;
using ctaxtest::Describe;
using Trade = CCorpTaxReportContext::Trade;

// The text is year-month-day, so Day(2020, 4, 1) becomes "2020-04-01". The expected context names
// below are put together from it, which is why it has to match the date form used inside context
// ids.
std::string Xsd(long day) { return fpw_DATE_VALUE{static_cast<std::int32_t>(day)}.xsd_string_value(); }

// A tagged document of one section whose content the test builds on a dimensional report context.
class OneSectionReport : public CXBRLReport {
public:
    using Build = std::function<void(CXBRLSection&, CCorpTaxReportContext&)>;
    // The context is built straight from the client pointer, which has to outlive the report. The
    // callback is only stored here; it runs later, when Process has the section build its content,
    // so whatever it captures by reference must still exist at that point.
    OneSectionReport(G_CURRENCY* client, long chosenCTAPCode, Build build)
        : CXBRLReport(kProductionSoftwareName, "ct-comp-2020",
                      "http://www.hmrc.gov.uk/schemas/ct/comp/2020-04-01/ct-comp-2020.xsd"),
          context_(client, CCorpTaxReportContext::kReportComputation, chosenCTAPCode),
          build_(std::move(build)) {
        // Facts are written with the ct-comp prefix, so the document has to declare the namespace
        // behind it. 40 is the taxonomy id that a 2021 date gives in the entity cases further
        // down.
        AddNamespace(GetElementPrefix(), GetTaxonomyNamespace(40));
    }
    // Hands out the address of the member, so the pointer is valid only as long as the report
    // itself.
    CXBRLReportContext* GetContext() override { return &context_; }
    void BuildSections() override {
        SetReportTitle("Corporation Tax Computation");
        AddSection(new Section(this));
    }
    CCorpTaxReportContext& Context() { return context_; }

private:
    // Keeps a plain pointer back to the report, through which it reaches both the callback and the
    // context. It must therefore not be used after the report is gone.
    struct Section : CXBRLSection {
        explicit Section(OneSectionReport* report) : CXBRLSection(0), report_(report) {}
        // The context passed in is ignored in favour of the report's own member, because that one
        // has the derived type the callback needs and no cast is required.
        void BuildContent(CXBRLReportContext*) override { report_->build_(*this, report_->context_); }
        OneSectionReport* report_;
    };
    CCorpTaxReportContext context_;
    Build build_;
};

// The document parsed; freed with the holder.
struct ParsedDocument {
    // Malformed XML leaves doc null instead of throwing, so tests assert on doc or on a found fact
    // before going on. The file name only labels parser messages, and XML_PARSE_NONET keeps the
    // parser from fetching anything over the network.
    explicit ParsedDocument(const std::string& text)
        : doc(xmlReadMemory(text.data(), static_cast<int>(text.size()), "tagged.xhtml", "UTF-8", XML_PARSE_NONET)) {}
    // libxml2 accepts null here, so a failed parse needs no special case. Nodes returned by All
    // and Fact belong to this document and dangle once the holder is destroyed.
    ~ParsedDocument() { xmlFreeDoc(doc); }
    // A copy would hold the same xmlDoc pointer and free it a second time.
    ParsedDocument(const ParsedDocument&) = delete;
    ParsedDocument& operator=(const ParsedDocument&) = delete;

    // Every element of the local name, in document order.
    std::vector<xmlNode*> All(const char* name) const {
        // Collects matches before descending into them, which gives document order even when an
        // element contains another of the same name.
        std::vector<xmlNode*> out;
        // A std::function is used so that the lambda can call itself. Siblings are handled by the
        // loop and only children by recursion, so the call depth follows the nesting of the
        // document and not its length.
        std::function<void(xmlNode*)> walk = [&](xmlNode* n) {
            for (; n != nullptr; n = n->next) {
                // libxml2 keeps the local name apart from the namespace prefix, so "context" also
                // finds a prefixed context element. The type test comes first because text and
                // comment nodes are on the same sibling lists.
                if (n->type == XML_ELEMENT_NODE && std::string(reinterpret_cast<const char*>(n->name)) == name)
                    out.push_back(n);
                walk(n->children);
            }
        };
        if (doc != nullptr) walk(xmlDocGetRootElement(doc));
        return out;
    }
    // A missing attribute and an empty one both come back as "". An expected "" in the tables
    // below therefore means that the attribute has no value, without telling the two cases apart.
    static std::string Attr(xmlNode* n, const char* name) {
        // xmlGetProp allocates a new string, so the text is copied into a std::string before it is
        // freed. Returning the libxml2 buffer directly would leak it or leave a dangling pointer.
        xmlChar* v = xmlGetProp(n, reinterpret_cast<const xmlChar*>(name));
        std::string out = v != nullptr ? reinterpret_cast<const char*>(v) : "";
        xmlFree(v);
        return out;
    }
    // The content is the joined text of the node and everything under it, with entities resolved.
    // That is how a name written with escaped angle brackets and ampersands can be compared in its
    // keyed form.
    static std::string Text(xmlNode* n) {
        xmlChar* v = xmlNodeGetContent(n);
        std::string out = v != nullptr ? reinterpret_cast<const char*>(v) : "";
        xmlFree(v);
        return out;
    }
    // The fact of the element name (with its prefix); null when none.
    xmlNode* Fact(const std::string& name) const {
        // Numeric facts are searched first, so a nonFraction wins over a nonNumeric of the same
        // name that stands earlier. Within one kind the first in document order is returned, which
        // matters for elements stated once per CTAP.
        for (const char* kind : {"nonFraction", "nonNumeric"})
            for (xmlNode* n : All(kind))
                if (Attr(n, "name") == name) return n;
        return nullptr;
    }
    // Owned by this holder, and null when the text could not be parsed.
    xmlDoc* doc;
};

// The tests work on process-wide state: the client in g_CTaxCurrency, the two CTAP codes, the
// report writer and the static taxonomy id. Call one of the Load methods before making a context,
// and store trades or related clients before the context that should see them.
class ReportContextsTest : public StepsFixture {
protected:
    void SetUp() override {
        StepsFixture::SetUp();
        // The taxonomy id is static in the context class and the report writer has global state
        // too. Both are cleared before each test so that a taxonomy chosen by an earlier test
        // cannot decide which members or namespaces this one gets.
        rp_reset();
        CCorpTaxReportContext::ResetTaxonomyId();
    }
    void TearDown() override {
        // Cleared again on the way out, so that tests outside this fixture in the same program do
        // not inherit them. The base fixture is torn down last, the reverse of SetUp.
        CCorpTaxReportContext::ResetTaxonomyId();
        rp_reset();
        StepsFixture::TearDown();
    }

    // 1 April 2019 to 30 September 2020: CTAP 1 to 31 March 2020, CTAP 2 from 1 April 2020.
    void LoadTwoCTAPs() {
        // Eighteen months are more than one corporation tax period may hold, so the period splits
        // after twelve. The two shares follow the months: 12 of 18 is 0.67 and 6 of 18 is 0.33,
        // one entry for each CTAP.
        LoadComputationClient(Day(2019, 4, 1), Day(2020, 9, 30), {0.67, 0.33});
        BuildPostingMaster();
        g_ComputeCTAPCode = 6;
        g_CurrentCTAPCode = 6;
        SetCompany("Acme Trading Ltd", "08123456");
    }
    // The year to 31 March 2021: one CTAP.
    void LoadOneCTAP() {
        // Exactly twelve months need no split, so one share of 1.0 covers the whole period.
        // Context names made from this client are expected without a _CTAP suffix.
        LoadComputationClient(Day(2020, 4, 1), Day(2021, 3, 31), {1.0});
        BuildPostingMaster();
        g_ComputeCTAPCode = 6;
        g_CurrentCTAPCode = 6;
        SetCompany("Acme Trading Ltd", "08123456");
    }
    // Writes through the ct600 pointer, so a client must be loaded first; both Load methods call
    // it last. snprintf cuts a text that is too long and still terminates it. The registration
    // becomes the entity identifier, and the name becomes the business name of trade 0.
    static void SetCompany(const char* name, const char* registration) {
        CT600CompanyInformation& info = g_CTaxCurrency.ct600->company_information;
        std::snprintf(info.company_name, sizeof info.company_name, "%s", name);
        std::snprintf(info.registration_number, sizeof info.registration_number, "%s", registration);
    }
    static const PMCO_INT_REF& Client() { return g_CTaxCurrency.client_ref; }

    // Answers "(none)" for a missing context or entity, so a comparison fails with a readable
    // message instead of ending the test program on a null pointer.
    static std::string EntityName(const CXBRLContext* c) {
        return c != nullptr && c->GetEntity() != nullptr ? c->GetEntity()->GetName() : std::string("(none)");
    }
    // The segment of a context's entity as "Dimension=member" texts, typed members as "Dimension~value".
    static std::vector<std::string> Members(const CXBRLContext* c) {
        // A missing context gives the same empty list as an entity with no segment, so callers
        // check for null separately when they expect no members.
        std::vector<std::string> out;
        if (c == nullptr || c->GetEntity() == nullptr) return out;
        // The order of the segment is kept and the comparisons depend on it. A typed member of
        // trade 3 reads "ct-comp:BusinessNameDimension~Widgets-3", an explicit one
        // "ct-comp:TerritoryDimension=UK".
        for (const CXBRLSegmentElement& e : c->GetEntity()->Segment().GetElements())
            out.push_back(e.GetDimension() + (e.GetKind() == CXBRLSegmentElement::Typed ? "~" : "=") + e.GetValue());
        return out;
    }
};

// ---- Context sets: names, dates and keys -----------------------------------------------------------------------

struct CompanySetCase {
    const char* what;
    long chosen;    // 0: every CTAP
    CTAPNo begun;   // the CTAP being built when the set is asked for
    // -1 asks for the company information set of the whole report; other values are the number of
    // the CTAP whose company set is wanted, which need not be the one being built.
    std::int32_t asked;
    // Expected only when every CTAP is reported and there is more than one. It stays empty for a
    // chosen CTAP, for a period with a single CTAP and for the set of the whole report.
    const char* suffix;
    int start[3];   // the asked CTAP's first day
    int end[3];
};

// Asks for the company set (company information for CTAP -1) and checks its names, dates and entities.
void CheckCompanySet(const CompanySetCase& c, CTAPNo later) {
    SCOPED_TRACE(c.what);
    CCorpTaxReportContext context(&g_CTaxCurrency, 0, c.chosen);
    // The setter is static, so it acts on the class and not only on this context. All cases run
    // under the taxonomy of the same date, which keeps the expected ct-comp member name the same
    // for each.
    CCorpTaxReportContext::SetTaxonomyForDate(Day(2020, 9, 30));
    context.BeginCTAP(c.begun);
    // Kept as a lambda so that the second request further down takes exactly the same path as the
    // first, with the same arguments.
    auto ask = [&] {
        return c.asked == -1 ? context.GetCompanyInformationContextSet(-1) : context.GetCompanyContextSet(c.asked);
    };
    ContextSet* set = ask();
    // An ASSERT leaves only this helper, not the test that called it, so the remaining cases of
    // the table still run after a failure here.
    ASSERT_NE(set, nullptr);
    const long start = Day(c.start[0], c.start[1], c.start[2]);
    const long end = Day(c.end[0], c.end[1], c.end[2]);
    const std::string prefix = c.asked == -1 ? "CompanyInformationHypercube_" : "CompanyHypercube_";
    const CXBRLContextInstant* bf = set->GetBroughtForwardContext(NoQualifiers);
    const CXBRLContextInstant* cf = set->GetCarriedForwardContext(NoQualifiers);
    const CXBRLContextPeriod* fy = set->GetPeriodContext(NoQualifiers);
    ASSERT_TRUE(bf != nullptr && cf != nullptr && fy != nullptr);
    auto name = [](const CXBRLContext* x) { return x->GetEntity()->GetName(); };
    // The name carries the first day while the context's own date is the day before it. For CTAP 2
    // the name is CompanyHypercube_bfwd_2020-04-01_CTAP2 and the date is 31 March 2020, so neither
    // can be derived by copying the other.
    EXPECT_EQ(name(bf), prefix + "bfwd_" + Xsd(start) + c.suffix);
    EXPECT_EQ(name(cf), prefix + "cfwd_" + Xsd(end) + c.suffix);
    EXPECT_EQ(name(fy), prefix + "fy_" + Xsd(end) + c.suffix);
    // The context's id is its entity's name here, so a change to how entities are named also
    // changes the ids that facts refer to.
    EXPECT_EQ(bf->GetContextRefId(), name(bf));
    // Brought forward the day before the first day; the duration handed over from that day is written from the
    // first day.
    EXPECT_EQ(bf->GetDate(), start - 1);
    EXPECT_EQ(cf->GetDate(), end);
    EXPECT_EQ(fy->GetStartDate(), start - 1);
    EXPECT_EQ(fy->GetWrittenStartDate(), start);
    EXPECT_EQ(fy->GetEndDate(), end);
    EXPECT_EQ(bf->GetEntity()->GetIdentifier(), "08123456");
    EXPECT_EQ(bf->GetEntity()->GetScheme(), "http://www.companieshouse.gov.uk/");
    // The size is asserted before element 0 is read. It also states the rule that a company entity
    // carries a single dimension member.
    ASSERT_EQ(fy->GetEntity()->Segment().GetElements().size(), 1u);
    EXPECT_EQ(fy->GetEntity()->Segment().GetElements()[0].GetMember(), "ct-comp:Company");
    // Asked again while another CTAP is built: the same set.
    context.BeginCTAP(later);
    // Compared by pointer: the set is made once and kept. Facts already tagged hold pointers to
    // its contexts, so making a new one when the next CTAP begins would split them over two sets
    // with the same names.
    EXPECT_EQ(ask(), set);
    // Every context of the report has an id of its own.
    std::set<std::string> ids;
    // insert reports false for an id already present, so a duplicate anywhere in the report fails,
    // including among contexts that were made as a by-product of the requests above.
    for (const auto& made : context.GetContexts()) EXPECT_TRUE(ids.insert(made->GetContextRefId()).second);
}

TEST_F(ReportContextsTest, ContextNamesAndDatesOfTheCompanySetOfTwoCTAPs) {
    LoadTwoCTAPs();
    // The third row has a chosen CTAP, so its names carry no suffix although the period has two
    // CTAPs. The last row asks with -1 while CTAP 1 is built and expects the dates of CTAP 1.
    const CompanySetCase cases[] = {
        {"every CTAP, CTAP 2 asked while CTAP 1 is built", 0, CTAPNo_1, 2, "_CTAP2", {2020, 4, 1}, {2020, 9, 30}},
        {"every CTAP, CTAP 1", 0, CTAPNo_1, 1, "_CTAP1", {2019, 4, 1}, {2020, 3, 31}},
        {"CTAP 2 chosen", 7, CTAPNo_2, 2, "", {2020, 4, 1}, {2020, 9, 30}},
        {"company information of the whole report", 0, CTAPNo_1, -1, "", {2019, 4, 1}, {2020, 3, 31}},
    };
    for (const CompanySetCase& c : cases) CheckCompanySet(c, CTAPNo_2);
}

TEST_F(ReportContextsTest, ContextNamesAndDatesOfTheCompanySetOfASingleCTAP) {
    LoadOneCTAP();
    // Every CTAP is asked for, as in the first rows of the test before, yet the suffix is empty
    // because the period has only one.
    const CompanySetCase c{"the single CTAP of a period", 0, CTAPNo_1, 1, "", {2020, 4, 1}, {2021, 3, 31}};
    CheckCompanySet(c, CTAPNo_1);
}

TEST_F(ReportContextsTest, TheCompanySetOfACTAPAlsoMakesItsPlainYearContexts) {
    LoadTwoCTAPs();
    CCorpTaxReportContext context(&g_CTaxCurrency, 0, 0);
    context.BeginCTAP(CTAPNo_1);
    // Called for what it does on the side: besides the company set it also stores the plain
    // contexts examined below.
    ASSERT_NE(context.GetCompanyContextSet(2), nullptr);
    // The plain contexts are stored under the same kind with the CTAP number negated, so those of
    // CTAP 2 are at -2. The map is searched directly because asking through a Get method could
    // make the set and hide that it was absent.
    const auto it = context.ContextSets.find({HypercubeKind_Company, -2});
    ASSERT_NE(it, context.ContextSets.end());
    ASSERT_NE(it->second, nullptr);
    const CXBRLContextInstant* bf = it->second->GetBroughtForwardContext(NoQualifiers);
    const CXBRLContextPeriod* fy = it->second->GetPeriodContext(NoQualifiers);
    ASSERT_TRUE(bf != nullptr && fy != nullptr && it->second->GetCarriedForwardContext(NoQualifiers) != nullptr);
    // These names have neither a hypercube prefix nor a CTAP suffix, only the kind of context and
    // its date.
    EXPECT_EQ(EntityName(bf), "bfwd_2020-04-01");
    EXPECT_EQ(EntityName(fy), "fy_2020-09-30");
    EXPECT_TRUE(Members(fy).empty());
    // rfind with position 0 tests whether the text starts with "base". Unlike the hypercube
    // contexts, these have an id that differs from the entity name.
    EXPECT_EQ(bf->GetContextRefId().rfind("base", 0), 0u) << bf->GetContextRefId();
    EXPECT_EQ(bf->GetDate(), Day(2020, 3, 31));
    EXPECT_EQ(fy->GetWrittenStartDate(), Day(2020, 4, 1));
    // The whole report's company set makes none.
    EXPECT_EQ(context.ContextSets.count({HypercubeKind_Company, 1}), 1u);
}

TEST_F(ReportContextsTest, WhichContextsEachHypercubeHolds) {
    LoadOneCTAP();
    ASSERT_TRUE(Trade::StoreTrade(Client(), Trade(3, "Widgets", Day(2015, 1, 1), 0)));
    CCorpTaxReportContext context(&g_CTaxCurrency, 0, 0);
    CCorpTaxReportContext::SetTaxonomyForDate(Day(2021, 3, 31));
    context.BeginCTAP(CTAPNo_1);
    // The seven lists that the loss restriction set is made with. The empty list is not among
    // them, which is why a lookup with NoQualifiers finds nothing in that set.
    const std::vector<const QualifierList*> lossRestriction{
        &PreLossReformQualifiers,           &PreLossReformSourceTradeQualifiers,
        &PreLossReformSourceNonTradeQualifiers, &PostLossReformQualifiers,
        &PostLossReformSourceTradeQualifiers, &PostLossReformSourceNonTradeQualifiers,
        &PostLossReformSourceChargeableGainQualifiers};
    // Sets that follow the loss reform have three lists, and with brought forward, carried forward
    // and period contexts under each that comes to nine contexts in a set.
    const std::vector<const QualifierList*> reform{&NoQualifiers, &PreLossReformQualifiers, &PostLossReformQualifiers};
    const std::vector<const QualifierList*> plain{&NoQualifiers};
    const struct {
        const char* what;
        ContextSet* set;
        std::vector<const QualifierList*> lists;
        // False for a set that holds period contexts only; its brought and carried forward lookups
        // must then answer null under each of its lists.
        bool instants;
    } cases[] = {
        {"UK trade", context.GetUKTradeContextSet(1, 3), reform, true},
        {"UK property", context.GetUKPropertyContextSet(1), reform, true},
        {"management expenses", context.GetManagementExpensesContextSet(1), reform, true},
        {"chargeable gains", context.GetChargeableGainsContextSet(1, 1, 3, "Shop"), plain, true},
        {"loans", context.GetLoansToParticipatorsContextSet(1, 1, "J Smith"), plain, true},
        {"loss restriction", context.GetLossRestrictionCalculationContextSet(1), lossRestriction, false},
        {"foreign companies", context.GetControlledForeignCompaniesContextSet(1, 1, "Subsidiary", "FR"), plain, false},
        {"buildings", context.GetStructuresAndBuildingsAllowanceContextSet(1, 1, "Warehouse", 0), plain, true},
    };
    // All sets were already requested while the table was being initialised, so each is checked
    // with the others present in the same report context.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NE(c.set, nullptr);
        for (const QualifierList* list : c.lists) {
            EXPECT_NE(c.set->GetPeriodContext(*list), nullptr);
            // Compares presence with the flag, so the same line checks that an instant exists
            // where it should and that none exists where it should not.
            EXPECT_EQ(c.set->GetBroughtForwardContext(*list) != nullptr, c.instants);
            EXPECT_EQ(c.set->GetCarriedForwardContext(*list) != nullptr, c.instants);
        }
        // A list the set was not made with.
        EXPECT_EQ(c.set->GetPeriodContext(QualifierList{ContextQualifier_SourceTrade}), nullptr);
    }
    // A kind-12 set answers null for brought forward, also under the lists it holds periods for.
    EXPECT_EQ(context.GetLossRestrictionCalculationContextSet(1)->GetBroughtForwardContext(NoQualifiers), nullptr);
    EXPECT_EQ(context.GetLossRestrictionCalculationContextSet(1)->GetPeriodContext(NoQualifiers), nullptr);
    // A kind without a hypercube makes no set, and keeps its null.
    EXPECT_EQ(context.GetContextSet(CTAPContextKey(static_cast<HypercubeKind>(5), 1)), nullptr);
    EXPECT_EQ(context.GetContextSet(CTAPContextKey(static_cast<HypercubeKind>(5), 1)), nullptr);
    // Repeated here because this context holds sets of many kinds at once, where a name built
    // without its hypercube prefix would collide.
    std::set<std::string> ids;
    for (const auto& made : context.GetContexts()) EXPECT_TRUE(ids.insert(made->GetContextRefId()).second);
}

TEST_F(ReportContextsTest, MemberNumbersAddNamePartsOnlyAboveZero) {
    LoadTwoCTAPs();
    // The last argument is the visible id. When given, it replaces the trade number in context
    // names: this trade yields _TradeW3, while the same trade stored without it yields _Trade3 in
    // the entity test.
    ASSERT_TRUE(Trade::StoreTrade(Client(), Trade(3, "Widgets", Day(2015, 1, 1), 0, "W3")));
    CCorpTaxReportContext context(&g_CTaxCurrency, 0, 0);
    context.BeginCTAP(CTAPNo_1);
    const std::string end = "fy_2020-03-31_CTAP1";
    // Number 0 stands for no particular trade, gain, loan, company or building and adds nothing to
    // the name. Where two numbers are given the trade part comes first, so building 5 of trade 3
    // ends in _TradeW3_Building5.
    const struct {
        const char* what;
        std::function<ContextSet*()> ask;
        std::string name;
    } cases[] = {
        {"trade 0", [&] { return context.GetUKTradeContextSet(1, 0); }, "UKTradeHypercube_" + end},
        {"trade 3", [&] { return context.GetUKTradeContextSet(1, 3); }, "UKTradeHypercube_" + end + "_TradeW3"},
        {"gain 0", [&] { return context.GetChargeableGainsContextSet(1, 0, 2, "Shop"); },
         "ChargeableGainsHypercube_" + end},
        {"gain 4", [&] { return context.GetChargeableGainsContextSet(1, 4, 2, "Shop"); },
         "ChargeableGainsHypercube_" + end + "_Gain4"},
        {"loan 0", [&] { return context.GetLoansToParticipatorsContextSet(1, 0, "J Smith"); },
         "LoansToParticipatorsHypercube_" + end},
        {"loan 2", [&] { return context.GetLoansToParticipatorsContextSet(1, 2, "J Smith"); },
         "LoansToParticipatorsHypercube_" + end + "_Loan2"},
        {"CFC 0", [&] { return context.GetControlledForeignCompaniesContextSet(1, 0, "Sub", "FR"); },
         "ControlledForeignCompaniesHypercube_" + end},
        {"CFC 3", [&] { return context.GetControlledForeignCompaniesContextSet(1, 3, "Sub", "FR"); },
         "ControlledForeignCompaniesHypercube_" + end + "_CFC3"},
        {"building 0", [&] { return context.GetStructuresAndBuildingsAllowanceContextSet(1, 0, "Shed", 0); },
         "StructuresAndBuildingsAllowanceHypercube_" + end},
        {"building 5 of trade 3",
         [&] { return context.GetStructuresAndBuildingsAllowanceContextSet(1, 5, "Shed", 3); },
         "StructuresAndBuildingsAllowanceHypercube_" + end + "_TradeW3_Building5"},
    };
    for (const auto& c : cases) {
        // The request is made inside the loop, so a set that cannot be made is reported with the
        // name of its own case.
        ContextSet* set = c.ask();
        ASSERT_NE(set, nullptr) << c.what;
        EXPECT_EQ(EntityName(set->GetPeriodContext(NoQualifiers)), c.name) << c.what;
    }
}

TEST_F(ReportContextsTest, RequestsDifferingOnlyInTheirTextsShareOneSet) {
    LoadTwoCTAPs();
    ASSERT_TRUE(Trade::StoreTrade(Client(), Trade(3, "Widgets", Day(2015, 1, 1), 0)));
    CCorpTaxReportContext context(&g_CTaxCurrency, 0, 0);
    context.BeginCTAP(CTAPNo_1);
    ContextSet* trade = context.GetUKTradeContextSet(1, 3);
    ASSERT_NE(trade, nullptr);
    // The trade held by the context is renamed after its set was made. The next request still
    // finds the old set, because the key has the CTAP and trade number but not the name.
    context.Trades[0] = Trade(3, "Gadgets", Day(2015, 1, 1), 0);
    EXPECT_EQ(context.GetUKTradeContextSet(1, 3), trade);
    // Element 0 is the business type and element 1 the typed name. It still reads Widgets, the
    // name at the time the set was made.
    EXPECT_EQ(Members(trade->GetPeriodContext(NoQualifiers))[1], "ct-comp:BusinessNameDimension~Widgets-3");
    // Another CTAP or another trade is another set.
    EXPECT_NE(context.GetUKTradeContextSet(2, 3), trade);
    EXPECT_NE(context.GetUKTradeContextSet(1, 0), trade);

    // The request after this one differs in asset type and description but has the same gain
    // number, so it finds this set. The texts of the first request stay: the member reads Shop-7,
    // not Office-7.
    ContextSet* gain = context.GetChargeableGainsContextSet(1, 7, 3, "Shop");
    EXPECT_EQ(context.GetChargeableGainsContextSet(1, 7, 0, "Office"), gain);
    EXPECT_EQ(Members(gain->GetPeriodContext(NoQualifiers))[1], "ct-comp:DisposalDimension~Shop-7");
    // Sequence numbers count per kind.
    EXPECT_EQ(context.GetContextSetSequence(CTAPContextKey(HypercubeKind_ChargeableGains, 1)), 2);
    // A sequence number is given out the first time a key is seen and kept from then on. Gain 7
    // was the first key of its kind and still answers 1, and the key without a gain number, new in
    // the line above, took 2. The trade sets made earlier did not move the count.
    CTAPContextKey again(HypercubeKind_ChargeableGains, 1);
    again.gain = 7;
    EXPECT_EQ(context.GetContextSetSequence(again), 1);
}

TEST_F(ReportContextsTest, KeyedTradeNamesAndVisibleIdsMakeValidDistinctIds) {
    LoadTwoCTAPs();
    // Trades 1 and 2 share a name and have visible ids that would be equal if a space were simply
    // turned into an underscore. The fourth trade adds quotes and a letter outside ASCII, so
    // escaping is tested both in the ids and in the member texts.
    ASSERT_TRUE(Trade::StoreTrade(Client(), Trade(1, "<A&B>", Day(2015, 1, 1), 0, "T 1")));
    ASSERT_TRUE(Trade::StoreTrade(Client(), Trade(2, "<A&B>", Day(2015, 1, 1), 0, "T_1")));
    ASSERT_TRUE(Trade::StoreTrade(Client(), Trade(4, "\"Quotes\" & 'more'", Day(2015, 1, 1), 0, "T\xC3\xA9")));
    // A visible id longer than a trade record holds is refused, not cut.
    EXPECT_FALSE(Trade::StoreTrade(Client(), Trade(5, "Long", Day(2015, 1, 1), 0, "ABCDEFG")));
    // The callback runs inside Process, and BeginCTAP comes first in it because context sets are
    // asked for within a CTAP. The three facts use one element with different values, so only
    // their contexts tell them apart.
    OneSectionReport report(&g_CTaxCurrency, 0, [](CXBRLSection& section, CCorpTaxReportContext& context) {
        context.BeginCTAP(CTAPNo_1);
        CXBRLTable* table = section.CreateTable();
        table->CreateColumn(20, 0);
        CXBRLTableRow* row = table->CreateRow();
        for (std::int32_t trade : {1, 2, 4}) {
            ContextSet* set = context.GetUKTradeContextSet(1, trade);
            // Inside the callback an ASSERT returns from the callback only. Process goes on, and
            // the checks on the finished document then report what is absent.
            ASSERT_NE(set, nullptr);
            row->AddValue(0, 100.0 * trade)->SetTag("NetTradingProfits", context.MoneyAttributes.get(),
                                                    set->GetPeriodContext(NoQualifiers), nullptr);
        }
    });
    // Contexts, facts and the document text exist only after this call, so the checks below depend
    // on it having succeeded.
    ASSERT_TRUE(report.Process(nullptr));
    const std::string& document = report.GetDocument();
    const ctaxtest::TaxonomyCheckResult check = CheckTaggedDocument(document);
    EXPECT_TRUE(check.ok) << Describe(check);
    ParsedDocument parsed(document);
    ASSERT_NE(parsed.doc, nullptr);
    // An XML name without a colon, of ASCII characters.
    auto ncname = [](const std::string& id) {
        // Stricter than XML itself, which also allows letters outside ASCII. The cast matters:
        // passing a negative char to isalpha is undefined, and bytes of a UTF-8 letter can be
        // negative where char is signed.
        if (id.empty() || !(std::isalpha(static_cast<unsigned char>(id[0])) != 0 || id[0] == '_')) return false;
        for (unsigned char ch : id)
            if (!(std::isalnum(ch) != 0 || ch == '_' || ch == '-' || ch == '.')) return false;
        return true;
    };
    std::set<std::string> ids;
    for (xmlNode* c : parsed.All("context")) {
        const std::string id = ParsedDocument::Attr(c, "id");
        EXPECT_TRUE(ncname(id)) << id;
        EXPECT_TRUE(ids.insert(id).second) << id;
    }
    // A space is byte 20 in hexadecimal, so "T 1" becomes T, _20, 1. The underscore is byte 5F, so
    // "T_1" becomes T, _5F, 1. The two ids therefore stay different.
    const std::string one = "UKTradeHypercube_fy_2020-03-31_CTAP1_TradeT_201";
    const std::string two = "UKTradeHypercube_fy_2020-03-31_CTAP1_TradeT_5F1";
    EXPECT_EQ(ids.count(one), 1u);
    EXPECT_EQ(ids.count(two), 1u);
    // The keyed names read back unchanged, each told apart by its trade number.
    std::multiset<std::string> names;
    // A multiset, because the same member text is repeated in each context of a trade's set and
    // the number of repeats is what is checked.
    for (xmlNode* typed : parsed.All("typedMember")) names.insert(ParsedDocument::Text(typed));
    // Each trade's set: three contexts under each of three lists.
    EXPECT_EQ(names.count("<A&B>-1"), 9u);
    EXPECT_EQ(names.count("<A&B>-2"), 9u);
    EXPECT_EQ(names.count("\"Quotes\" & 'more'-4"), 9u);
}

TEST(ContextNamePartTest, KeyedTextsBecomeNamePartsWithoutTwoBecomingOne) {
    // Letters, digits, full stops and hyphens stay as they are; other bytes become an underscore
    // and two hexadecimal digits. The underscore is escaped too, since otherwise the keyed text
    // "T_201" would equal the result of "T 1". The accented letter is two bytes in UTF-8 and so
    // gives two groups.
    const struct {
        const char* text;
        const char* part;
    } cases[] = {
        {"T1", "T1"}, {"T 1", "T_201"}, {"T_1", "T_5F1"}, {"T_201", "T_5F201"}, {"a.b-c", "a.b-c"},
        {"<&>", "_3C_26_3E"}, {"\xC3\xA9", "_C3_A9"}, {"", ""},
    };
    // Collects the results to show that no two of the inputs share one, which comparing each with
    // its own expected text does not state as a rule.
    std::set<std::string> parts;
    for (const auto& c : cases) {
        EXPECT_EQ(AsContextNamePart(c.text), c.part) << c.text;
        EXPECT_TRUE(parts.insert(AsContextNamePart(c.text)).second) << c.text;
    }
}

// ---- Entities -------------------------------------------------------------------------------------------------

TEST_F(ReportContextsTest, TheEntitiesOfTheHypercubes) {
    LoadTwoCTAPs();
    ASSERT_TRUE(Trade::StoreTrade(Client(), Trade(3, "Widgets", Day(2015, 1, 1), 0)));
    const std::string fy = "fy_2020-03-31_CTAP1";
    const std::string company = "ct-comp:BusinessTypeDimension=Company";
    // Each row names the request, the one qualifier list under which the set is looked at, and the
    // entity expected there. Rows with a 2014 date show that the loss reform member is left out of
    // the segment under taxonomy 12 although the name still carries the suffix.
    const struct {
        const char* what;
        long taxonomyDate;  // the current taxonomy: 2021 gives id 40, 2014 gives id 12
        // Copied into the client before the context is made. With 1, a building that belongs to no
        // trade is placed under the property business; with 0 it is placed under the trade.
        std::int32_t subtype;
        std::function<ContextSet*(CCorpTaxReportContext&)> ask;
        QualifierList list;
        std::string name;
        // In segment order, since the comparison is between whole lists. An empty list means that
        // the entity has no dimension members at all.
        std::vector<std::string> members;
    } cases[] = {
        {"trade 3, post-reform", Day(2021, 3, 31), 0, [](auto& c) { return c.GetUKTradeContextSet(1, 3); },
         PostLossReformQualifiers, "UKTradeHypercube_" + fy + "_Trade3_PostLossReform",
         {"ct-comp:BusinessTypeDimension=Trade", "ct-comp:BusinessNameDimension~Widgets-3",
          "ct-comp:TerritoryDimension=UK", "ct-comp:LossReformDimension=Post-lossReform"}},
        {"trade 3, pre-reform before taxonomy 25", Day(2014, 3, 31), 0,
         [](auto& c) { return c.GetUKTradeContextSet(1, 3); }, PreLossReformQualifiers,
         "UKTradeHypercube_" + fy + "_Trade3_PreLossReform",
         {"ct-comp:BusinessTypeDimension=Trade", "ct-comp:BusinessNameDimension~Widgets-3",
          "ct-comp:TerritoryDimension=UK"}},
        {"trade 0", Day(2021, 3, 31), 0, [](auto& c) { return c.GetUKTradeContextSet(1, 0); }, NoQualifiers,
         "UKTradeHypercube_" + fy,
         {"ct-comp:BusinessTypeDimension=Trade", "ct-comp:BusinessNameDimension~Acme Trading Ltd",
          "ct-comp:TerritoryDimension=UK"}},
        {"property, pre-reform", Day(2021, 3, 31), 0, [](auto& c) { return c.GetUKPropertyContextSet(1); },
         PreLossReformQualifiers, "UKPropertyHypercube_" + fy + "_PreLossReform",
         {"ct-comp:BusinessTypeDimension=PropertyBusiness", "ct-comp:TerritoryDimension=UK",
          "ct-comp:LossReformDimension=Pre-lossReform"}},
        {"management expenses", Day(2021, 3, 31), 0, [](auto& c) { return c.GetManagementExpensesContextSet(1); },
         NoQualifiers, "ManagementExpensesHypercube_" + fy, {"ct-comp:BusinessTypeDimension=ManagementExpenses"}},
        {"gain of asset type 2", Day(2021, 3, 31), 0,
         [](auto& c) { return c.GetChargeableGainsContextSet(1, 1, 2, "Shop"); }, NoQualifiers,
         "ChargeableGainsHypercube_" + fy + "_Gain1",
         {company, "ct-comp:DisposalDimension~Shop-1", "ct-comp:CounterpartyTypeDimension=ThirdParty"}},
        {"gain of asset type -1", Day(2021, 3, 31), 0,
         [](auto& c) { return c.GetChargeableGainsContextSet(1, 2, -1, "Shop"); }, NoQualifiers,
         "ChargeableGainsHypercube_" + fy + "_Gain2",
         {company, "ct-comp:DisposalDimension~Shop-2", "ct-comp:CounterpartyTypeDimension=ThirdParty"}},
        {"gain of asset type 3", Day(2021, 3, 31), 0,
         [](auto& c) { return c.GetChargeableGainsContextSet(1, 3, 3, "Shop"); }, NoQualifiers,
         "ChargeableGainsHypercube_" + fy + "_Gain3",
         {company, "ct-comp:DisposalDimension~Shop-3", "ct-comp:AssetTypeDimension=LandAndBuildings",
          "ct-comp:CounterpartyTypeDimension=ThirdParty"}},
        {"gain of asset type 9", Day(2021, 3, 31), 0,
         [](auto& c) { return c.GetChargeableGainsContextSet(1, 4, 9, "Shop"); }, NoQualifiers,
         "ChargeableGainsHypercube_" + fy + "_Gain4",
         {company, "ct-comp:DisposalDimension~Shop-4", "ct-comp:AssetTypeDimension=OtherAssetTypeDefault",
          "ct-comp:CounterpartyTypeDimension=ThirdParty"}},
        {"loan", Day(2021, 3, 31), 0,
         [](auto& c) { return c.GetLoansToParticipatorsContextSet(1, 2, "J Smith"); }, NoQualifiers,
         "LoansToParticipatorsHypercube_" + fy + "_Loan2", {company, "ct-comp:ParticipatorDimension~J Smith-2"}},
        {"loss restriction, post-reform chargeable gains", Day(2021, 3, 31), 0, [](auto& c) { return c.GetLossRestrictionCalculationContextSet(1); },
         PostLossReformSourceChargeableGainQualifiers,
         "LossRestrictionCalculationHypercube_" + fy + "_PostLossReform_SourceChargeableGain",
         {"ct-comp:LossReformDimension=Post-lossReform", "ct-comp:SourceDimension=SourceChargeableGain"}},
        {"loss restriction before taxonomy 25", Day(2014, 3, 31), 0,
         [](auto& c) { return c.GetLossRestrictionCalculationContextSet(1); }, PreLossReformSourceTradeQualifiers,
         "LossRestrictionCalculationHypercube_" + fy + "_PreLossReform_SourceTrade", {}},
        {"foreign company", Day(2021, 3, 31), 0,
         [](auto& c) { return c.GetControlledForeignCompaniesContextSet(1, 3, "Sub SA", "FR"); }, NoQualifiers,
         "ControlledForeignCompaniesHypercube_" + fy + "_CFC3",
         {company, "ct-comp:ControlledForeignEntityDimension~Sub SA-3", "ct-comp:CountryDimension=FR"}},
        {"building of a trading company", Day(2021, 3, 31), 0,
         [](auto& c) { return c.GetStructuresAndBuildingsAllowanceContextSet(1, 5, "Shed", 0); }, NoQualifiers,
         "StructuresAndBuildingsAllowanceHypercube_" + fy + "_Building5",
         {"ct-comp:BusinessTypeDimension=Trade", "ct-comp:TerritoryDimension=UK",
          "ct-comp:StructureAndBuildingDimension~Shed-5"}},
        {"building of a property company", Day(2021, 3, 31), 1,
         [](auto& c) { return c.GetStructuresAndBuildingsAllowanceContextSet(1, 5, "Shed", 0); }, NoQualifiers,
         "StructuresAndBuildingsAllowanceHypercube_" + fy + "_Building5",
         {"ct-comp:BusinessTypeDimension=PropertyBusiness", "ct-comp:TerritoryDimension=UK",
          "ct-comp:StructureAndBuildingDimension~Shed-5"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The client is global, so the subtype is written for each row, including those that want
        // 0; otherwise a row would inherit the value of the one before.
        g_CTaxCurrency.subtype = c.subtype;
        CCorpTaxReportContext context(&g_CTaxCurrency, 0, 0);
        context.BeginCTAP(CTAPNo_1);
        // Has to come before the request: the entities are made together with the set, and the
        // taxonomy in force at that moment decides which dimensions they get.
        CCorpTaxReportContext::SetTaxonomyForDate(c.taxonomyDate);
        ContextSet* set = c.ask(context);
        ASSERT_NE(set, nullptr);
        const CXBRLContext* period = set->GetPeriodContext(c.list);
        ASSERT_NE(period, nullptr);
        EXPECT_EQ(EntityName(period), c.name);
        // Typed members end in the item's number, as in Shed-5, so two items keyed with the same
        // text still get different members.
        EXPECT_EQ(Members(period), c.members);
        EXPECT_EQ(period->GetEntity()->GetIdentifier(), "08123456");
    }
}

TEST(QualifierNamesTest, SuffixesFollowTheListAndTheLastLossReformMemberWins) {
    // Holds both reform codes, which no predefined list used in these tests does. Suffixes follow
    // each code in list order, so both appear in the name.
    const QualifierList both{ContextQualifier_PreLossReform, ContextQualifier_PostLossReform};
    EXPECT_EQ(AppendQualifierSuffixes("UKTradeHypercube_fy", both), "UKTradeHypercube_fy_PreLossReform_PostLossReform");
    EXPECT_EQ(AppendQualifierSuffixes("x", NoQualifiers), "x");
    EXPECT_EQ(AppendQualifierSuffixes("x", PostLossReformSourceNonTradeQualifiers), "x_PostLossReform_SourceNonTrade");
    // Codes 0 to 7 have a member of their own, with 2 being the general one. A code outside that
    // range, such as 8 or -1, falls back to the same member as 2 and not to an empty text.
    const struct {
        std::int32_t code;
        const char* member;
    } assets[] = {{0, "UnquotedShares"}, {1, "QuotedShares"}, {2, "OtherAssetTypeDefault"}, {3, "LandAndBuildings"},
                  {4, "PlantAndMachinery"}, {5, "Chattels"}, {6, "Non-residentDirectDisposalOfUKLand"},
                  {7, "Non-residentIndirectDisposalOfUKLand"}, {8, "OtherAssetTypeDefault"},
                  {-1, "OtherAssetTypeDefault"}};
    for (const auto& a : assets) EXPECT_EQ(GetAssetTypeMember(a.code), a.member) << a.code;
}

TEST_F(ReportContextsTest, AListOfBothReformCodesTakesThePostReformMember) {
    LoadOneCTAP();
    CCorpTaxReportContext context(&g_CTaxCurrency, 0, 0);
    CCorpTaxReportContext::SetTaxonomyForDate(Day(2021, 3, 31));
    context.BeginCTAP(CTAPNo_1);
    const QualifierList both{ContextQualifier_PreLossReform, ContextQualifier_PostLossReform};
    // The entity is made directly, because the property set has no context under a list with both
    // codes.
    const CXBRLEntity* entity =
        context.CreateHypercubeEntity("fy_2021-03-31", CTAPContextKey(HypercubeKind_UKProperty, 1), both);
    ASSERT_NE(entity, nullptr);
    EXPECT_EQ(entity->GetName(), "UKPropertyHypercube_fy_2021-03-31_PreLossReform_PostLossReform");
    // Three elements are the business type, the territory and one loss reform member. The second
    // code replaces the member of the first, since a segment may state a dimension only once,
    // while the name keeps both suffixes.
    ASSERT_EQ(entity->Segment().GetElements().size(), 3u);
    EXPECT_EQ(entity->Segment().GetElements()[2].GetValue(), "Post-lossReform");
}

// ---- Units, attribute sets and layouts --------------------------------------------------------------------------

TEST_F(ReportContextsTest, UnitsAndAttributeSets) {
    LoadOneCTAP();
    CCorpTaxReportContext context(&g_CTaxCurrency, 0, 0);
    // Fills the units and the attribute sets read below, so the pointers in the table must be
    // taken after this call.
    context.SetupUnitsAndFormats();
    ASSERT_EQ(context.GetUnits().size(), 3u);
    EXPECT_EQ(context.GBPUnit->GetId(), "GBP");
    EXPECT_EQ(context.GBPUnit->GetMeasure(), "iso4217:GBP");
    EXPECT_EQ(context.PercentUnit->GetId(), "Percent");
    EXPECT_EQ(context.IntegerUnit->GetId(), "IntegerNumber");
    EXPECT_EQ(context.IntegerUnit->GetMeasure(), "xbrli:pure");
    using Sign = CXBRLAttributes::Sign;
    const struct {
        const char* what;
        const CXBRLAttributes* set;
        // Compared by pointer, so a set has to refer to the unit registered in this context and
        // not to an equal one. Dates and booleans have no unit.
        const CXBRLUnit* unit;
        int decimals;
        const char* format;
        // ByValue leaves the sign to the amount being written; Positive and Negative fix it
        // whatever the amount is.
        Sign sign;
        // A power of ten applied to the printed number: with -2 a printed 19.00 stands for 0.19,
        // which is how a percentage is shown as a rate but reported as a fraction.
        int scale;
    } cases[] = {
        {"money", context.MoneyAttributes.get(), context.GBPUnit, 2, "numcommadot", Sign::ByValue, 0},
        {"money, plus", context.MoneyPlusSignAttributes.get(), context.GBPUnit, 2, "numcommadot", Sign::Positive, 0},
        {"money, minus", context.MoneyMinusSignAttributes.get(), context.GBPUnit, 2, "numcommadot", Sign::Negative, 0},
        {"money, dash", context.MoneyDashAttributes.get(), context.GBPUnit, 2, "numdash", Sign::ByValue, 0},
        {"date", context.DateAttributes.get(), nullptr, 0, "dateslasheu", Sign::ByValue, 0},
        {"percent", context.PercentAttributes.get(), context.PercentUnit, 2, "", Sign::ByValue, -2},
        {"integer", context.IntegerAttributes.get(), context.IntegerUnit, 0, "", Sign::ByValue, 0},
        {"true", context.BooleanTrueAttributes.get(), nullptr, 0, "booleantrue", Sign::ByValue, 0},
        {"false", context.BooleanFalseAttributes.get(), nullptr, 0, "booleanfalse", Sign::ByValue, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NE(c.set, nullptr);
        EXPECT_EQ(c.set->GetUnits(), c.unit);
        EXPECT_EQ(c.set->GetDecimals(), c.decimals);
        EXPECT_EQ(c.set->GetFormat(), c.format);
        EXPECT_EQ(c.set->GetSign(), c.sign);
        EXPECT_EQ(c.set->GetScale(), c.scale);
    }
    // A second call keeps the sets the values already point at and writes no unit twice.
    const CXBRLAttributes* money = context.MoneyAttributes.get();
    context.SetupUnitsAndFormats();
    EXPECT_EQ(context.MoneyAttributes.get(), money);
    EXPECT_EQ(context.GetUnits().size(), 3u);
    // The choice reverses the amount's sign: a negative amount gets the plus set, zero and
    // positive amounts the minus set. It suits amounts printed with the opposite sign to the one
    // reported, as the tagged document test shows with -5 and 5.
    EXPECT_EQ(context.GetSignedMoneyAttributes(-5.00), context.MoneyPlusSignAttributes.get());
    EXPECT_EQ(context.GetSignedMoneyAttributes(0.00), context.MoneyMinusSignAttributes.get());
    EXPECT_EQ(context.GetSignedMoneyAttributes(5.00), context.MoneyMinusSignAttributes.get());
}

TEST_F(ReportContextsTest, RatesSignsAndLayoutsInTheTaggedDocument) {
    LoadOneCTAP();
    // One row for each fact: what goes into the value, then the text and attributes expected from
    // the document. The set is a function because the attribute sets belong to a context that does
    // not exist until the report is made.
    struct Written {
        const char* element;
        double value;
        const CXBRLUsingString* layout;
        std::function<const CXBRLAttributes*(CCorpTaxReportContext&)> set;
        const char* text;   // the fact's text
        const char* sign;   // its sign attribute
        const char* scale;  // its scale attribute
        const char* decimals;
        const char* format;
    };
    // The text of a fact has no sign. -1234.4 is rounded to 1,234 and the minus goes into the sign
    // attribute. With the signed sets it is reversed: -5 is written as 5 with no sign attribute,
    // and 5 is written as 5 with the sign "-".
    const std::vector<Written> written{
        {"FY1FirstRateOfTax", 19.0, &InlineRateLayout, [](auto& c) { return c.PercentAttributes.get(); }, "19.00", "",
         "-2", "2", "ixt:numcommadot"},
        {"NetTradingProfits", -1234.4, &WholeAmountLayout, [](auto& c) { return c.MoneyAttributes.get(); }, "1,234", "-",
         "", "2", "ixt:numcommadot"},
        {"TotalDeductionsAndReliefs", -5.0, &WholeAmountLayout,
         [](auto& c) { return c.GetSignedMoneyAttributes(-5.0); }, "5", "", "", "2", "ixt:numcommadot"},
        {"TotalCapitalAllowances", 5.0, &WholeAmountLayout, [](auto& c) { return c.GetSignedMoneyAttributes(5.0); },
         "5", "-", "", "2", "ixt:numcommadot"},
        {"NumberOfAssociatedCompaniesInFY1", 2.0, &WholeAmountLayout, [](auto& c) { return c.IntegerAttributes.get(); },
         "2", "", "", "0", "ixt:numcommadot"},
    };
    // Filled from the callback in the order of the table, so printed[i] belongs to written[i] when
    // both are read after Process.
    std::vector<std::string> printed;
    OneSectionReport report(&g_CTaxCurrency, 0, [&](CXBRLSection& section, CCorpTaxReportContext& context) {
        context.BeginCTAP(CTAPNo_1);
        const CXBRLContext* period = context.GetCompanyContextSet(1)->GetPeriodContext(NoQualifiers);
        CXBRLTable* table = section.CreateTable();
        table->CreateColumn(20, 0);
        for (const Written& w : written) {
            // Each value has a row of its own in the single column, so the facts do not overwrite
            // one another.
            CXBRLDataValue* v = table->CreateRow()->AddValue(0, w.value);
            v->SetUsingString(*w.layout);
            v->SetTag(w.element, w.set(context), period, nullptr);
            // Taken while the context is at hand. This is the visible text, brackets included,
            // whereas the fact's own text is read from the parsed document later.
            printed.push_back(v->GetPrintedText(&context));
        }
    });
    ASSERT_TRUE(report.Process(nullptr));
    const ctaxtest::TaxonomyCheckResult check = CheckTaggedDocument(report.GetDocument());
    EXPECT_TRUE(check.ok) << Describe(check);
    ParsedDocument parsed(report.GetDocument());
    for (std::size_t i = 0; i < written.size(); ++i) {
        const Written& w = written[i];
        SCOPED_TRACE(w.element);
        xmlNode* fact = parsed.Fact(std::string("ct-comp:") + w.element);
        ASSERT_NE(fact, nullptr);
        EXPECT_EQ(ParsedDocument::Text(fact), w.text);
        EXPECT_EQ(ParsedDocument::Attr(fact, "sign"), w.sign);
        EXPECT_EQ(ParsedDocument::Attr(fact, "scale"), w.scale);
        EXPECT_EQ(ParsedDocument::Attr(fact, "decimals"), w.decimals);
        EXPECT_EQ(ParsedDocument::Attr(fact, "format"), w.format);
        // The tagged document prints a layout as the report writer does.
        std::string formatted = rp_formatamount(w.value, w.layout->GetSpec().c_str());
        // The amount layouts pad to a fixed width on the left, which the tagged document does not
        // print. A text of blanks only would become empty here, because npos then erases all of
        // it.
        formatted.erase(0, formatted.find_first_not_of(' '));
        EXPECT_EQ(printed[i], formatted);
    }
    // The closing bracket and the opening one are outside the fact element: they are shown to a
    // reader, while the sign attribute carries the minus for software.
    EXPECT_EQ(printed[1], "(1,234)");
    EXPECT_NE(report.GetDocument().find("(<ix:nonFraction"), std::string::npos);
}

TEST(PrintLayoutsTest, TheLayoutsPrintByTheReportWriter) {
    // Worked examples of the codes: ze:bl prints zero as blanks and ze:ni as NIL, still padded to
    // the width in le. With ro:no 19.999 is cut to 19.99, while with ro:ne 1234.565 is rounded to
    // 1,234.57. 0.2 at no decimals rounds to zero and so prints the dash of ze:da.
    const struct {
        const CXBRLUsingString* layout;
        const char* spec;
        double value;
        const char* text;
    } cases[] = {
        {&WholeAmountLayout, "le:16 de:0 ne:br ro:ne co:ye ju:ri ze:bl", -1234.4, "         (1,234)"},
        {&WholeAmountLayout, "le:16 de:0 ne:br ro:ne co:ye ju:ri ze:bl", 0.0, "                "},
        {&PenceAmountLayout, "le:16 de:2 ne:br ro:ne co:ye ju:ri ze:bl", 1234.565, "        1,234.57"},
        {&WholeAmountZeroLayout, "le:16 de:0 ne:br ro:ne co:ye ju:ri ze:ze", 0.0, "               0"},
        {&WholeCurrencyLayout, "le:16 de:0 ne:br ro:ne co:ye ju:ri ze:ni cs:uk", 0.0, "             NIL"},
        {&PenceCurrencyLayout, "le:16 de:2 ne:br ro:ne co:ye ju:ri ze:ni cs:uk", -0.5, "          (0.50)"},
        {&NarrowPenceZeroLayout, "le:14 de:2 ne:br ro:ne co:ye ju:ri ze:ze", 0.0, "          0.00"},
        {&InlineWholeDashLayout, "de:0 ne:ns ne:br ro:ne co:ye ze:da", -12.0, "(12)"},
        {&InlineWholeDashLayout, "de:0 ne:ns ne:br ro:ne co:ye ze:da", 0.2, "-"},
        {&InlineRateLayout, "de:2 dz:nt ne:no ro:no co:ye ze:ze", 19.999, "19.99"},
        {&NarrowPenceNilLayout, "le:12 de:2 ne:br ro:ne co:ye ju:ri ze:ni", 0.0, "         NIL"},
    };
    for (const auto& c : cases) {
        // The specification is compared as well as the printed text, so a change in a layout shows
        // up even if these sample amounts would print the same.
        EXPECT_EQ(c.layout->GetSpec(), c.spec);
        EXPECT_EQ(rp_formatamount(c.value, c.layout->GetSpec().c_str()), c.text) << c.spec << " " << c.value;
    }
}

// ---- The partner test -------------------------------------------------------------------------------------------

TEST_F(ReportContextsTest, APartnerInAFirmIsOneWhoseRelationshipIsCurrentInTheCTAP) {
    LoadOneCTAP();
    const long start = Day(2020, 4, 1);
    const long end = Day(2021, 3, 31);
    // A record holds the related client, the kind, and a first and last day, where 0 leaves that
    // end open. Kind 16 counts when its days overlap the CTAP, both ends included: ending on 1
    // April 2020 counts, ending on 31 March 2020 does not. The last row shows that the search goes
    // on past records that do not qualify.
    const struct {
        const char* what;
        std::vector<PM_RELC_DETAILS> related;
        bool partner;
    } cases[] = {
        {"none", {}, false},
        {"kind 16 without dates", {{901, 16, 0, 0}}, true},
        {"another kind", {{901, 15, 0, 0}}, false},
        {"across the whole CTAP", {{901, 16, start - 100, end + 100}}, true},
        {"ended the day before the CTAP", {{901, 16, 0, start - 1}}, false},
        {"ended on the CTAP's first day", {{901, 16, start - 10, start}}, true},
        {"began on the CTAP's last day", {{901, 16, end, 0}}, true},
        {"began the day after", {{901, 16, end + 1, 0}}, false},
        {"open start, ending inside", {{901, 16, 0, start + 30}}, true},
        {"only the last qualifies", {{901, 15, 0, 0}, {902, 16, 0, start - 1}, {903, 16, end + 1, 0},
                                     {904, 16, start + 1, end - 1}}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Open record files are closed before the file is removed. Otherwise the records of the
        // previous case could still be read through the open file, or the removal could fail.
        recordstore::CloseIdleFiles();
        std::filesystem::remove(std::filesystem::path(GetDBPath(0, nullptr, 0, 0)) / kRelatedClientsFile);
        // Records are numbered from 0 for each case without gaps, in the order of the table.
        std::uint16_t index = 0;
        for (const PM_RELC_DETAILS& d : c.related)
            ASSERT_TRUE(WriteRelatedClient(g_CTaxCurrency.client_no, index++, d));
        // Relationships of another client count for nothing.
        ASSERT_TRUE(WriteRelatedClient(g_CTaxCurrency.client_no + 1, 0, {901, 16, 0, 0}));
        // Made after the records are written, so that it sees this case's relationships whenever
        // it reads them.
        CCorpTaxReportContext context(&g_CTaxCurrency, 0, 0);
        context.BeginCTAP(CTAPNo_1);
        EXPECT_EQ(context.IsPartnerInAFirm(), c.partner);
    }
    // A relationship that ends before it begins is refused when written, and so is one for client
    // number 0, so the partner test does not have to deal with either.
    EXPECT_FALSE(WriteRelatedClient(g_CTaxCurrency.client_no, 0, {901, 16, end, start}));
    EXPECT_FALSE(WriteRelatedClient(0, 0, {901, 16, 0, 0}));
}

// ---- Hidden facts -----------------------------------------------------------------------------------------------

struct HiddenFact {
    std::string element;
    std::string value;
    // The id of the fact's context, or an empty text when the fact has none.
    std::string context;
};

// The hidden facts of the company's information; with `financialYears`, only those of the financial years covered
// (the corporation tax chargeable notes').
std::vector<HiddenFact> HiddenFacts(const CXBRLReportContext& context, bool financialYears = false) {
    std::vector<HiddenFact> out;
    // The test for the FinancialYear prefix is compared with the flag, so a call returns one group
    // or the other and never both. Order within the group is the order in which the report added
    // the tags.
    for (const CXBRLHiddenTag& h : context.GetHiddenTags())
        if ((h.tag.element.rfind("FinancialYear", 0) == 0) == financialYears)
            out.push_back({h.tag.element, h.value, h.tag.context != nullptr ? h.tag.context->GetContextRefId() : ""});
    return out;
}

TEST_F(ReportContextsTest, HiddenFactsOfAnAllCTAPReportOfTwoCTAPs) {
    LoadTwoCTAPs();
    // The date selects the taxonomy, and 0 asks for every CTAP.
    CCorpTaxReport report(&g_CTaxCurrency, Day(2020, 9, 30), 0);
    ASSERT_TRUE(report.Process(nullptr));
    const std::vector<HiddenFact> facts = HiddenFacts(report.ReportContext());
    const std::string info = "CompanyInformationHypercube_";
    // The order is part of the expectation. Facts about the start of the whole period come first,
    // then three facts for each CTAP, and the end of the period of account comes last. Starts are
    // stated at brought forward contexts, ends at carried forward ones, and the partner answer
    // over the duration.
    const std::vector<std::pair<std::string, std::string>> want{
        {"NameOfProductionSoftware", info + "bfwd_2019-04-01"},
        {"VersionOfProductionSoftware", info + "bfwd_2019-04-01"},
        {"CompanyName", info + "bfwd_2019-04-01"},
        {"TaxDistrict", info + "bfwd_2019-04-01"},
        {"TaxReference", info + "bfwd_2019-04-01"},
        {"PeriodOfAccountStartDate", info + "bfwd_2019-04-01"},
        {"StartOfPeriodCoveredByReturn", info + "bfwd_2019-04-01_CTAP1"},
        {"EndOfPeriodCoveredByReturn", info + "cfwd_2020-03-31_CTAP1"},
        {"CompanyIsAPartnerInAFirm", info + "fy_2020-03-31_CTAP1"},
        {"StartOfPeriodCoveredByReturn", info + "bfwd_2020-04-01_CTAP2"},
        {"EndOfPeriodCoveredByReturn", info + "cfwd_2020-09-30_CTAP2"},
        {"CompanyIsAPartnerInAFirm", info + "fy_2020-09-30_CTAP2"},
        {"PeriodOfAccountEndDate", info + "cfwd_2020-03-31"},
    };
    // Asserted rather than expected, because the loop and the fixed positions below index into the
    // list.
    ASSERT_EQ(facts.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(facts[i].element, want[i].first) << i;
        EXPECT_EQ(facts[i].context, want[i].second) << i;
    }
    // The positions follow the list above: 2 is the company name, 5 the start of the period of
    // account, 6 the start of CTAP 1, 10 the end of CTAP 2, 11 its partner answer and 12 the end
    // of the period of account. Dates are written day first.
    EXPECT_EQ(facts[2].value, "Acme Trading Ltd");
    EXPECT_EQ(facts[5].value, "01/04/2019");
    EXPECT_EQ(facts[6].value, "01/04/2019");
    EXPECT_EQ(facts[10].value, "30/09/2020");
    EXPECT_EQ(facts[11].value, "false");
    EXPECT_EQ(facts[12].value, "30/09/2020");
    // Each CTAP states the financial year it lies in, in its own company context.
    const std::vector<HiddenFact> years = HiddenFacts(report.ReportContext(), true);
    ASSERT_EQ(years.size(), 2u);
    EXPECT_EQ(years[0].element, "FinancialYear1CoveredByTheReturn");
    EXPECT_EQ(years[0].value, "2019");
    EXPECT_EQ(years[1].element, "FinancialYear1CoveredByTheReturn");
    EXPECT_EQ(years[1].value, "2020");
    EXPECT_NE(years[0].context, years[1].context);
    // The whole report's contexts span the period: brought forward at the day before it, the duration written from
    // its first day, carried forward at its end.
    ContextSet* whole = report.ReportContext().GetCompanyInformationContextSet(-1);
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(whole->GetBroughtForwardContext(NoQualifiers)->GetDate(), Day(2019, 3, 31));
    EXPECT_EQ(whole->GetPeriodContext(NoQualifiers)->GetWrittenStartDate(), Day(2019, 4, 1));
    EXPECT_EQ(whole->GetPeriodContext(NoQualifiers)->GetEndDate(), Day(2020, 9, 30));
    EXPECT_EQ(whole->GetCarriedForwardContext(NoQualifiers)->GetDate(), Day(2020, 9, 30));

    const std::string& document = report.GetDocument();
    const ctaxtest::TaxonomyCheckResult check = CheckTaggedDocument(document);
    EXPECT_TRUE(check.ok) << Describe(check);
    ParsedDocument parsed(document);
    // The element occurs once for each CTAP and Fact returns the first. Either would do, since
    // only the date format is looked at.
    xmlNode* start = parsed.Fact("ct-comp:StartOfPeriodCoveredByReturn");
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(ParsedDocument::Attr(start, "format"), "ixt:dateslasheu");
    std::set<std::string> ids;
    for (xmlNode* c : parsed.All("context")) EXPECT_TRUE(ids.insert(ParsedDocument::Attr(c, "id")).second);
    for (xmlNode* c : parsed.All("identifier")) EXPECT_EQ(ParsedDocument::Text(c), "08123456");
}

// The client stays the one for the year to 31 March 2021 in both rows; only the date given to the
// report changes, and with it the taxonomy. Under the 2014 one no production software facts are
// expected, and the company facts move from the company information hypercube to the company
// hypercube.
TEST_F(ReportContextsTest, HiddenFactsOfOneCTAPAndUnderTheTaxonomyOf2014) {
    const struct {
        const char* what;
        long date;
        std::size_t software;
        const char* set;
    } cases[] = {
        {"ct-comp-2020", Day(2021, 3, 31), 2, "CompanyInformationHypercube_"},
        {"ct-2014-10-01 (id 12)", Day(2014, 3, 31), 0, "CompanyHypercube_"},
    };
    LoadOneCTAP();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CCorpTaxReport report(&g_CTaxCurrency, c.date, 0);
        ASSERT_TRUE(report.Process(nullptr));
        const std::vector<HiddenFact> facts = HiddenFacts(report.ReportContext());
        std::size_t software = 0;
        // Looking up an element that was never counted gives 0, so an absent fact fails the
        // comparison with 1 in the same way as a repeated one.
        std::map<std::string, int> count;
        for (const HiddenFact& f : facts) {
            ++count[f.element];
            // The else belongs to this test: software facts are only counted, and the others must
            // lie in the hypercube that the row names.
            if (f.element.find("ProductionSoftware") != std::string::npos) ++software;
            else EXPECT_EQ(f.context.rfind(c.set, 0), 0u) << f.element << " " << f.context;
            // The client has a single CTAP, so no context of a hidden fact may carry the suffix.
            EXPECT_EQ(f.context.find("_CTAP"), std::string::npos) << f.context;
        }
        EXPECT_EQ(software, c.software);
        for (const char* once : {"CompanyName", "TaxDistrict", "TaxReference", "StartOfPeriodCoveredByReturn",
                                 "EndOfPeriodCoveredByReturn", "CompanyIsAPartnerInAFirm", "PeriodOfAccountStartDate",
                                 "PeriodOfAccountEndDate"})
            EXPECT_EQ(count[once], 1) << once;
    }
}

// The reference is normally the tax district followed by the tax reference, 11111 and 22222 giving
// 1111122222. The one from the ini file replaces it only when GATEWAYTEST is 1 and XML_UTR is
// present; the other two rows each lack one of these.
TEST_F(ReportContextsTest, TheGatewayTestReferenceReachesTheHiddenTaxReference) {
    LoadOneCTAP();
    CT600CompanyInformation& info = g_CTaxCurrency.ct600->company_information;
    std::snprintf(info.tax_district, sizeof info.tax_district, "%s", "11111");
    std::snprintf(info.tax_reference, sizeof info.tax_reference, "%s", "22222");
    char path[261];
    // 0 means that the path was written to the buffer. Without it the cases would write to an
    // undefined file name, so the test stops here.
    ASSERT_EQ(kqcomini_path(path, sizeof path), 0);
    const struct {
        const char* ini;
        const char* reference;
    } cases[] = {
        {"[CTAX]\r\nGATEWAYTEST=1\r\nXML_UTR=1234567890\r\n", "1234567890"},
        {"[CTAX]\r\nGATEWAYTEST=1\r\n", "1111122222"},
        {"[CTAX]\r\nGATEWAYTEST=0\r\nXML_UTR=1234567890\r\n", "1111122222"},
    };
    for (const auto& c : cases) {
        {
            // The inner block closes the stream, which puts the text on disk before the context
            // reads it. Binary mode keeps the line ends exactly as given, and trunc removes the
            // settings of the previous case.
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            out << c.ini;
        }
        CCorpTaxReportContext context(&g_CTaxCurrency, 0, 0);
        // The hidden facts of the company are already present after this call, so no report has to
        // be processed to read the reference.
        context.BeginCTAP(CTAPNo_1);
        std::string reference;
        for (const HiddenFact& f : HiddenFacts(context))
            if (f.element == "TaxReference") reference = f.value;
        EXPECT_EQ(reference, c.reference) << c.ini;
    }
    // The file is removed so that later tests do not run with the gateway reference still switched
    // on.
    std::filesystem::remove(path);
}

}  // namespace
