// The non-dimensional tagged computation over a loaded client of a 2012 period: the report context's contexts,
// entities and hidden facts, each CTAP's record, the report's build order and report date, and the entry.
#include "../../../computation/steps_fixture.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <typeindex>

#include <unistd.h>

#include "../../../../xbrl/taxonomy_check.h"
#include "busobjects/MultipleTrade.h"
#include "bustaxperiod/AccountPeriod.h"
#include "records/client/CTAPAccessors.h"
#include "records/client/ClientRecord.h"
#include "records/computation_report/CorpTaxComputationOptionsModel.h"
#include "practice/addressbook.h"
#include "recordstore/kqerror.h"
#include "recordstore/kqini.h"
#include "outputs/tagged/dimensional/CorpTaxReport.h"
#include "outputs/tagged/dimensional/CorpTaxReportContext.h"
#include "outputs/tagged/dimensional/GroupReliefData.h"
#include "outputs/tagged/dimensional/TaggedReportEntries.h"
#include "outputs/tagged/dimensional/sections/CorpTaxSections.h"
#include "outputs/tagged/non_dimensional/CorpTaxReportContextNonDimensional.h"
#include "outputs/tagged/non_dimensional/CorpTaxReportNonDimensional.h"
#include "outputs/tagged/non_dimensional/sections/CorpTaxSectionSummaryNonDimensional.h"
#include "outputs/tagged/non_dimensional/sections/CorpTaxSectionsNonDimensional.h"
#include "outputs/tagged/non_dimensional/sections/CoverSheetAndContentsNonDimensional.h"
#include "useragent/agents.h"
#include "useragent/useragent.h"

namespace {

using Orba::Tax::DAL::Wrappers::CMultipleTrade;

// A flat copy of a hidden tag. The context is held as its reference id, and stays empty for a tag
// that has no context, so tests can compare plain strings.
struct HiddenFact {
    std::string element;
    std::string value;
    std::string context;
};

// Keeps the order in which the context holds its hidden tags, and FactsOf relies on that: the
// tests compare whole lists, so the order of the CTAPs matters to them.
std::vector<HiddenFact> HiddenFacts(const CXBRLReportContext& context) {
    std::vector<HiddenFact> out;
    for (const CXBRLHiddenTag& h : context.GetHiddenTags())
        out.push_back({h.tag.element, h.value, h.tag.context != nullptr ? h.tag.context->GetContextRefId() : ""});
    return out;
}

// The facts of an element, as "value@context".
std::vector<std::string> FactsOf(const CXBRLReportContext& context, const std::string& element) {
    // The result holds one entry per occurrence, in order, so comparing it with a one-element list
    // also proves the fact was not written twice. An empty result means the element has no hidden
    // fact. A typical entry is "31/03/2013@cfwd_FY_2013".
    std::vector<std::string> out;
    for (const HiddenFact& f : HiddenFacts(context))
        if (f.element == element) out.push_back(f.value + "@" + f.context);
    return out;
}

// Reference ids in the context's own order. The tests search this list both for ids that must
// exist and for ids that must not.
std::vector<std::string> ContextIds(const CXBRLReportContext& context) {
    std::vector<std::string> out;
    for (const auto& c : context.GetContexts()) out.push_back(c->GetContextRefId());
    return out;
}

// The pointer still belongs to the report context and must not outlive it. Callers pass the result
// straight to dynamic_cast, which turns a null into a null, so one ASSERT_NE covers both a missing
// context and one of the wrong kind.
const CXBRLContext* FindContext(const CXBRLReportContext& context, const std::string& id) {
    for (const auto& c : context.GetContexts())
        if (c->GetContextRefId() == id) return c.get();
    return nullptr;
}

// The per-CTAP sections under the summary, in the order the report adds them, with their flag words.
struct ExpectedSection {
    // std::type_info cannot be copied into a vector, so its copyable wrapper is stored and
    // compared.
    std::type_index type;
    unsigned flag;
};
// Position matters here: ExpectSectionsUnderTheSummary walks this list and the real sections with
// the same index. Group relief stands four times in a row because the type is added once per kind,
// and the entries differ only by GetKind(). A section added to or moved in the report has to be
// added or moved here too.
const std::vector<ExpectedSection>& SectionsUnderTheSummary() {
    static const std::vector<ExpectedSection> order{
        {typeid(CCorpTaxSectionCorporationTaxChargeableNonDimensional), 0},
        {typeid(CCorpTaxSectionDirectorLoansNonDimensional), 0},
        {typeid(CCorpTaxSectionTradeProfitLossNonDimensional), 0},
        {typeid(CCorpTaxSectionLeasedExpensiveCarsNonDimensional), 0},
        {typeid(CCorpTaxSectionCapitalAllowancesNonDimensional), 0},
        {typeid(CCorpTaxSectionBuildingAllowancesNonDimensional), 3},
        {typeid(CCorpTaxSectionDirectorsRemunerationNonDimensional), 0},
        {typeid(CCorpTaxSectionTradingLossesNonDimensional), 0},
        {typeid(CCorpTaxSectionNotesNonDimensional), 1},
        {typeid(CCorpTaxSectionProfitGainNonDimensional), 0},
        {typeid(CCorpTaxSectionInvestmentIncomeNonDimensional), 0},
        {typeid(CCorpTaxSectionDeficitsNonTradeLoansNonDimensional), 0},
        {typeid(CCorpTaxSectionIntraGroupIncomeNonDimensional), 0},
        {typeid(CCorpTaxSectionLandBuildingsIncomeNonDimensional), 0},
        {typeid(CCorpTaxSectionPropertyLossesNonDimensional), 0},
        {typeid(CCorpTaxSectionOverseasIncomeNonDimensional), 0},
        {typeid(CCorpTaxSectionUnfrankedIncomeNonDimensional), 0},
        {typeid(CCorpTaxSectionOtherIncomeNonDimensional), 0},
        {typeid(CCorpTaxSectionOtherLossesNonDimensional), 0},
        {typeid(CCorpTaxSectionChargeableGainsNonDimensional), 1},
        {typeid(CCorpTaxSectionIntangibleFixedAssetsNonTradingGainsNonDimensional), 0},
        {typeid(CCorpTaxSectionDeductionsNonDimensional), 0},
        {typeid(CCorpTaxSectionDeductionsAndReliefsNonDimensional), 0},
        {typeid(CCorpTaxSectionAnnualProfitsGainsNonDimensional), 0},
        {typeid(CCorpTaxSectionChargesPaidNonDimensional), 0},
        {typeid(CCorpTaxSectionTaxReliefsAndDeductionsNonDimensional), 0},
        {typeid(CCorpTaxSectionShadowACTCalcNonDimensional), 0},
        {typeid(CCorpTaxSectionAdvanceCorporationTaxNonDimensional), 0},
        {typeid(CCorpTaxSectionManagementExpensesNonDimensional), 0},
        {typeid(CCorpTaxSectionIntangibleFixedAssetsLossesNonDimensional), 0},
        {typeid(CCorpTaxSectionNonCorporateDistributionsNonDimensional), 0},
        {typeid(CCorpTaxSectionGroupReliefNonDimensional), 0},
        {typeid(CCorpTaxSectionGroupReliefNonDimensional), 0},
        {typeid(CCorpTaxSectionGroupReliefNonDimensional), 0},
        {typeid(CCorpTaxSectionGroupReliefNonDimensional), 0},
        {typeid(CCorpTaxSectionWarningsNonDimensional), 1},
        {typeid(CCorpTaxSectionAboveTheLineNonDimensional), 0},
    };
    return order;
}

class NonDimensionalReportTest : public StepsFixture {
protected:
    // The base fixture goes first, then the state these tests share is put to a known start. If
    // the path cannot be had, the ASSERT leaves SetUp early and ini_ stays empty.
    void SetUp() override {
        StepsFixture::SetUp();
        rp_reset();
        // With -1 no single return is being prepared, so the return-period facts cover each
        // collected CTAP. ReturnPeriodFactsFollowTheReturnBeingPrepared sets other values, which
        // is why TearDown puts -1 back.
        g_ReturnCTAPNo = -1;
        char path[261];
        ASSERT_EQ(kqcomini_path(path, sizeof path), 0);
        ini_ = path;
    }
    void TearDown() override {
        g_ReturnCTAPNo = -1;
        // Removing a file that does not exist is no error for std::filesystem::remove, so tests
        // that never wrote the file pass through here as well. A file left behind could change the
        // tax reference seen by the next test.
        std::filesystem::remove(ini_);
        rp_reset();
        StepsFixture::TearDown();
    }

    // One CTAP: 1 April 2012 to 31 March 2013.
    void LoadOneYear() {
        // The period is a single CTAP of 365 days that ends in 2013, hence the FY_2013 names in
        // the tests that load it.
        LoadOneCTAP(Day(2012, 4, 1), Day(2013, 3, 31));
        BuildPostingMaster();
    }
    // Four CTAPs: the calendar years 2009 to 2012.
    void LoadFourCTAPs() {
        // The list has one entry for each of the four calendar-year CTAPs. 2012 is a leap year, so
        // the last CTAP has 366 days and the others 365.
        LoadComputationClient(Day(2009, 1, 1), Day(2012, 12, 31), {0.25, 0.25, 0.25, 0.25});
        BuildPostingMaster();
        // These globals hold CTAP codes, not CTAP numbers. In these tests the codes 6, 7, 13 and
        // 14 stand for CTAPs 1 to 4, and the same codes are passed to the report constructors to
        // choose one CTAP, with 0 for the whole period.
        g_ComputeCTAPCode = 6;
        g_CurrentCTAPCode = 6;
    }
    // Takes the CTAP number counted from 1, not the code. The object belongs to the loaded account
    // period, so SetIsTrading on it changes what a report built afterwards sees.
    static CCTAP* CTAP(int n) {
        return g_CTaxCurrency.account_period->GetCTAPCollection()->Get(static_cast<CTAPNo>(n));
    }
    // Mind how the arguments map to the fields. The district goes into tax_office_prefix and comes
    // out as the DescriptorTaxDistrict fact, while the last two go into tax_district and
    // tax_reference and are joined into the reference: "12345" and "67890" give "1234567890".
    // Writes to the first return record, which must exist, and leaves the registration number
    // alone. snprintf cuts a text that is too long and always ends it with a null.
    static void SetCompany(const char* name, const char* district, const char* first, const char* second) {
        CT600CompanyInformation& info = g_CTaxCurrency.ct600->company_information;
        std::snprintf(info.company_name, sizeof info.company_name, "%s", name);
        std::snprintf(info.tax_office_prefix, sizeof info.tax_office_prefix, "%s", district);
        std::snprintf(info.tax_district, sizeof info.tax_district, "%s", first);
        std::snprintf(info.tax_reference, sizeof info.tax_reference, "%s", second);
    }
    // Binary mode keeps the "\r\n" of the test texts as written on any platform, and trunc drops
    // what an earlier case left. The stream closes on return, so the text is on file before a
    // report context is constructed.
    void WriteIni(const std::string& text) const {
        std::ofstream out(ini_, std::ios::binary | std::ios::trunc);
        out << text;
    }
    // The model is a local object, so the option reaches a report only through Save(). Call this
    // before the report or context is constructed. A failing ASSERT leaves only this helper, not
    // the calling test.
    static void SuppressNonTradingCTAPs() {
        CCorpTaxComputationOptionsModel options(g_CTaxCurrency.client_no, g_CTaxCurrency.period_id, 0);
        options.setSuppressNonTradingCTAPReports(true, true);
        ASSERT_TRUE(options.Save());
    }
    // Counts over the whole list of sent events, so a test takes the count before and after a run
    // and compares the difference.
    static std::size_t EventsSent(int event) {
        const auto& sent = paeh_sent_events();
        return static_cast<std::size_t>(
            std::count_if(sent.begin(), sent.end(), [event](const PAEH_EVENT& e) { return e.event == event; }));
    }

    // The summaries under the contents, by CTAP, and the account analysis's CTAP (0 when none).
    struct Tree {
        std::vector<int> summaries;
        // A report over the whole period gives -1 here and a report on one chosen CTAP gives its
        // number, so 0 is free to mean that no analysis section was found.
        int analysis = 0;
        // Sections that are neither a summary nor the account analysis. A test that expects 0 here
        // proves nothing else was hung under the contents.
        std::size_t others = 0;
    };
    // Besides describing the tree this checks each summary it meets, so a test that calls it also
    // checks the sections under the summaries.
    static Tree TreeOf(const CCorpTaxReportNonDimensional& report) {
        Tree tree;
        const auto& top = report.GetSections();
        // The report is expected to have the cover sheet and then the contents at the top. With
        // any other count the empty tree goes back, and the caller's comparison of the summaries
        // fails instead of top[1] being read out of range.
        if (top.size() != 2) return tree;
        for (CXBRLSection* s : top[1]->GetSubSections()) {
            if (auto* summary = dynamic_cast<CCorpTaxSectionSummaryNonDimensional*>(s)) {
                tree.summaries.push_back(static_cast<int>(summary->GetCTAPNo()));
                ExpectSectionsUnderTheSummary(*summary);
            } else if (auto* analysis = dynamic_cast<CCorpTaxSectionAccountAnalysisNonDimensional*>(s)) {
                tree.analysis = analysis->GetCTAPNumber();
            } else {
                ++tree.others;
            }
        }
        return tree;
    }
    static void ExpectSectionsUnderTheSummary(const CCorpTaxSectionSummaryNonDimensional& summary) {
        // The summary's own flag word is not in the table, which covers only the sections below
        // it.
        EXPECT_EQ(summary.GetFlagWord(), 3u);
        const auto& sections = summary.GetSubSections();
        // Has to be fatal, because the loop below indexes the expected list by the position in the
        // real one.
        ASSERT_EQ(sections.size(), SectionsUnderTheSummary().size());
        // Counts the group relief sections met so far, and by that gives the kind the next one
        // must have.
        std::uint32_t kind = 0;
        for (std::size_t i = 0; i < sections.size(); ++i) {
            CXBRLSection* s = sections[i];
            // The expression must be dereferenced for typeid to give the section's actual class.
            // The label adds 2, so that the summary counts as section 1 and the first one below it
            // as section 2.
            EXPECT_EQ(std::type_index(typeid(*s)), SectionsUnderTheSummary()[i].type) << "section " << i + 2;
            EXPECT_EQ(s->GetFlagWord(), SectionsUnderTheSummary()[i].flag) << "section " << i + 2;
            auto* perCTAP = dynamic_cast<CCorpTaxSectionCTAPNonDimensional*>(s);
            ASSERT_NE(perCTAP, nullptr);
            // Each section must carry the CTAP of the summary it hangs under, otherwise figures of
            // one CTAP would print under another.
            EXPECT_EQ(perCTAP->GetCTAPNo(), summary.GetCTAPNo());
            if (auto* group = dynamic_cast<CCorpTaxSectionGroupReliefNonDimensional*>(s)) {
                // The counter goes up before it is compared, so the four sections must have the
                // kinds 1, 2, 3 and 4 in that order.
                EXPECT_EQ(group->GetKind(), ++kind);
                EXPECT_FALSE(group->IgnoresOptions());
            }
        }
        // Without this, a run in which no section passed the group relief cast would skip the kind
        // checks unnoticed.
        EXPECT_EQ(kind, 4u);
    }

    // SetUp only finds this path and creates no file. The file exists only in tests that call
    // WriteIni.
    std::filesystem::path ini_;
};

// ---- Context, entity and company facts ----------------------------------------------------------------------------

TEST_F(NonDimensionalReportTest, OneCTAPUsesTheCompanyContextsOfThePeriodEndYear) {
    // The year in the context names is that of the period's last day: 31 March 2013 gives FY_2013,
    // although the period starts in 2012.
    LoadOneYear();
    SetCompany("Acme Widgets Ltd", "", "12345", "67890");
    CCorpTaxReportNonDimensional report(&g_CTaxCurrency, 0);
    ASSERT_TRUE(report.Process(nullptr));
    const CCorpTaxReportContextNonDimensional& context = report.ReportContext();

    const std::vector<std::string> ids = ContextIds(context);
    for (const char* id : {"bfwd_FY_2013", "cfwd_FY_2013", "FY_2013"})
        EXPECT_NE(std::find(ids.begin(), ids.end(), id), ids.end()) << id;
    // The only CTAP covers the same days as the period, so it gets no contexts of its own.
    for (const std::string& id : ids) EXPECT_EQ(id.find("_CTAP"), std::string::npos) << id;

    // The instants lie the day before the period and on its last day; the duration is written from its first day.
    const auto* bfwd = dynamic_cast<const CXBRLContextInstant*>(FindContext(context, "bfwd_FY_2013"));
    const auto* cfwd = dynamic_cast<const CXBRLContextInstant*>(FindContext(context, "cfwd_FY_2013"));
    const auto* year = dynamic_cast<const CXBRLContextPeriod*>(FindContext(context, "FY_2013"));
    ASSERT_NE(bfwd, nullptr);
    ASSERT_NE(cfwd, nullptr);
    ASSERT_NE(year, nullptr);
    EXPECT_EQ(bfwd->GetDate(), Day(2012, 3, 31));
    EXPECT_EQ(cfwd->GetDate(), Day(2013, 3, 31));
    EXPECT_EQ(year->GetWrittenStartDate(), Day(2012, 4, 1));
    EXPECT_EQ(year->GetEndDate(), Day(2013, 3, 31));

    // The one CTAP's record uses the company contexts.
    const CTAPReportDataNonDimensional& data = report.ReportContext().GetCTAPData(CTAPNo_1);
    // These compare pointers, so the record must share the company's context objects and not hold
    // equal copies.
    EXPECT_EQ(data.YearContext, context.YearContext);
    EXPECT_EQ(data.BroughtForwardContext, context.BroughtForwardContext);
    EXPECT_EQ(data.CarriedForwardContext, context.CarriedForwardContext);

    EXPECT_EQ(FactsOf(context, "DescriptorCompanyName"), std::vector<std::string>{"Acme Widgets Ltd@cfwd_FY_2013"});
    EXPECT_EQ(FactsOf(context, "DescriptorTaxReference"), std::vector<std::string>{"1234567890@cfwd_FY_2013"});
    // The district was set to an empty text, and then the fact is left out altogether, not written
    // with an empty value.
    EXPECT_TRUE(FactsOf(context, "DescriptorTaxDistrict").empty());
    // The value is the first day of the period, yet the fact hangs on the brought-forward instant,
    // which is dated the day before: 01/04/2012 against 31 March 2012. The end fact below has the
    // same date as its context.
    EXPECT_EQ(FactsOf(context, "DescriptorStartOfPeriodForWhichReturnRequired"),
              std::vector<std::string>{"01/04/2012@bfwd_FY_2013"});
    EXPECT_EQ(FactsOf(context, "DescriptorEndOfPeriodForWhichReturnRequired"),
              std::vector<std::string>{"31/03/2013@cfwd_FY_2013"});

    // The document is of the non-dimensional taxonomy under its own prefix.
    const std::string& document = report.GetDocument();
    EXPECT_NE(document.find("ct-2013-07-21.xsd"), std::string::npos);
    EXPECT_NE(document.find("xmlns:gtctcomp=\""), std::string::npos);
    EXPECT_NE(document.find("name=\"gtctcomp:DescriptorTaxReference\""), std::string::npos);
}

// The company's reference here is "11111" plus "22222", which gives 1111122222. XML_UTR replaces
// it only in the case where GATEWAYTEST is 1 and the value has exactly ten digits. An empty, too
// long or partly non-numeric value leaves the company's own reference in place.
TEST_F(NonDimensionalReportTest, CompanyDetailsAndTheGatewayTestReference) {
    LoadOneYear();
    const struct {
        const char* district;
        const char* ini;  // empty: no KQ.INI
        const char* reference;
        const char* districtFact;  // empty: none
    } cases[] = {
        {"123", "", "1111122222", "123@cfwd_FY_2013"},
        {"", "", "1111122222", ""},
        {"123", "[CTAX]\r\nGATEWAYTEST=1\r\nXML_UTR=1234567890\r\n", "1234567890", "123@cfwd_FY_2013"},
        {"123", "[CTAX]\r\nGATEWAYTEST=1\r\nXML_UTR=\r\n", "1111122222", "123@cfwd_FY_2013"},
        {"123", "[CTAX]\r\nGATEWAYTEST=0\r\nXML_UTR=1234567890\r\n", "1111122222", "123@cfwd_FY_2013"},
        // Not ten digits: too long (read bounded, never past 11 characters) or not digits.
        {"123", "[CTAX]\r\nGATEWAYTEST=1\r\nXML_UTR=123456789012345678\r\n", "1111122222", "123@cfwd_FY_2013"},
        {"123", "[CTAX]\r\nGATEWAYTEST=1\r\nXML_UTR=12345abcde\r\n", "1111122222", "123@cfwd_FY_2013"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.district) + " / " + c.ini);
        SetCompany("Acme", c.district, "11111", "22222");
        // The file of the previous case must go first, because a case with an empty ini text means
        // that there is no file at all.
        std::filesystem::remove(ini_);
        if (*c.ini != '\0') WriteIni(c.ini);
        // The reference and the hidden company facts are ready once the context is constructed, so
        // the company and the ini file must be set before this line. No report has to be
        // processed.
        CCorpTaxReportContextNonDimensional context(&g_CTaxCurrency, 0);
        EXPECT_EQ(context.TaxReference, c.reference);
        EXPECT_EQ(FactsOf(context, "DescriptorTaxReference"), std::vector<std::string>{std::string(c.reference) + "@cfwd_FY_2013"});
        // The district follows the company record in all cases and is not touched by the gateway
        // test settings. An empty expectation means no fact.
        EXPECT_EQ(FactsOf(context, "DescriptorTaxDistrict"),
                  *c.districtFact != '\0' ? std::vector<std::string>{c.districtFact} : std::vector<std::string>{});
    }
}

TEST_F(NonDimensionalReportTest, WithoutAReturnRecordTheCompanyKeepsItsDefaults) {
    LoadOneYear();
    // Kept so the pointer can be put back. The fixture's client still holds these records, and
    // losing the pointer would leave the tear-down with a changed client.
    CT600Struct* records = g_CTaxCurrency.ct600;
    g_CTaxCurrency.ct600 = nullptr;
    {
        CCorpTaxReportContextNonDimensional context(&g_CTaxCurrency, 0);
        // With no record to read, fixed texts stand in for the company details, and the entity
        // takes the same "Unknown" as its identifier.
        EXPECT_EQ(context.CompanyName, "Unknown");
        EXPECT_EQ(context.RegistrationNumber, "Unknown");
        EXPECT_EQ(context.TaxDistrict, "000");
        EXPECT_EQ(context.TaxReference, "9999999999");
        ASSERT_NE(context.CompanyEntity, nullptr);
        EXPECT_EQ(context.CompanyEntity->GetName(), "CorpTax");
        EXPECT_EQ(context.CompanyEntity->GetIdentifier(), "Unknown");
        // The report period is the client record's.
        EXPECT_EQ(context.GetReportPeriodStart(), Day(2012, 4, 1));
        // The dates do not depend on the return record, so the report period is right even when
        // the company is unknown.
        EXPECT_EQ(context.GetReportPeriodEnd(), Day(2013, 3, 31));
    }
    // Done after the inner block, so the context that was built without the records is gone before
    // they return.
    g_CTaxCurrency.ct600 = records;
}

TEST_F(NonDimensionalReportTest, UnitsAndAttributeSets) {
    LoadOneYear();
    CCorpTaxReportContextNonDimensional context(&g_CTaxCurrency, 0);
    ASSERT_NE(context.PoundUnit, nullptr);
    EXPECT_EQ(context.PoundUnit->GetId(), "GBP");
    EXPECT_EQ(context.PoundUnit->GetMeasure(), "iso4217:GBP");
    EXPECT_EQ(context.PercentUnit->GetId(), "Percent");
    EXPECT_EQ(context.PercentUnit->GetMeasure(), "xbrli:pure");
    EXPECT_EQ(context.IntegerUnit->GetId(), "IntegerNumber");
    using Sign = CXBRLAttributes::Sign;
    // One row per attribute set. The three signed money sets differ only in how the sign is given,
    // and the dash set only in its format.
    const struct {
        const CXBRLAttributes* set;
        const CXBRLUnit* unit;
        int decimals;
        const char* format;
        Sign sign;
        // In inline XBRL the tagged value is the printed number times ten to the power of the
        // scale. With -2 a printed 25 is therefore reported as 0.25, which fits the pure unit of
        // percentages.
        int scale;
    } cases[] = {
        {context.MoneyAttributes.get(), context.PoundUnit, 2, "numcommadot", Sign::ByValue, 0},
        {context.PlusSignAttributes.get(), context.PoundUnit, 2, "numcommadot", Sign::Positive, 0},
        {context.MinusSignAttributes.get(), context.PoundUnit, 2, "numcommadot", Sign::Negative, 0},
        {context.DashAttributes.get(), context.PoundUnit, 2, "numdash", Sign::ByValue, 0},
        {context.DateAttributes.get(), nullptr, 0, "dateslasheu", Sign::ByValue, 0},
        {context.PercentAttributes.get(), context.PercentUnit, 2, "", Sign::ByValue, -2},
        {context.IntegerAttributes.get(), context.IntegerUnit, 0, "", Sign::ByValue, 0},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        const auto& c = cases[i];
        ASSERT_NE(c.set, nullptr);
        // Compared by address: the set must refer to the context's own unit object. The date set
        // has none.
        EXPECT_EQ(c.set->GetUnits(), c.unit);
        EXPECT_EQ(c.set->GetDecimals(), c.decimals);
        EXPECT_EQ(c.set->GetFormat(), c.format);
        EXPECT_EQ(c.set->GetSign(), c.sign);
        EXPECT_EQ(c.set->GetScale(), c.scale);
    }
    // The set chosen is the opposite of the amount's own sign: -0.5 gets the plus set, while 12.0
    // gets the minus set. Zero goes with the positive amounts, so the switch lies strictly below
    // zero.
    EXPECT_EQ(context.GetSignedMoneyAttributes(-0.5), context.PlusSignAttributes.get());
    EXPECT_EQ(context.GetSignedMoneyAttributes(0.0), context.MinusSignAttributes.get());
    EXPECT_EQ(context.GetSignedMoneyAttributes(12.0), context.MinusSignAttributes.get());
}

TEST_F(NonDimensionalReportTest, MoneyCells) {
    LoadOneYear();
    CCorpTaxReportContextNonDimensional context(&g_CTaxCurrency, 0);
    const struct {
        // Chooses between the two creators. They differ in the pound sign and in how an untagged
        // zero is treated.
        bool pound;
        double amount;
        const char* element;
        const char* printed;
        // A value is tagged when an element name is given, and a zero is no exception: it prints
        // as a dash but is still reported.
        bool tagged;
        // True only for a zero without an element from CreateMoneyValue. The pound version of the
        // same cell is kept, as the last row shows.
        bool canIgnore;
    } cases[] = {
        {false, 1234.0, "Element", "1,234", true, false},
        {false, 1234.0, "", "1,234", false, false},
        {false, 0.0, "Element", " - ", true, false},
        {false, 0.0, "", " - ", false, true},
        {false, 1e-9, "", " - ", false, true},  // zero within the record store's tolerance
        {true, -250.0, "Element", "\u00A3(250)", true, false},
        {true, 0.0, "Element", " - ", true, false},
        {true, 0.0, "", " - ", false, false},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        const auto& c = cases[i];
        // The creators return a raw pointer that the caller has to free, so the unique_ptr takes
        // it over at once.
        std::unique_ptr<CXBRLDataValue> value(
            c.pound ? context.CreatePoundMoneyValue(c.amount, c.element, context.YearContext, nullptr, false)
                    : context.CreateMoneyValue(c.amount, c.element, context.YearContext, nullptr, false));
        EXPECT_EQ(value->GetPrintedText(&context), c.printed);
        // Must stop the test on a mismatch, because GetTags()[0] is read below for the tagged
        // cases.
        ASSERT_EQ(value->GetTags().size(), c.tagged ? 1u : 0u);
        if (c.tagged) {
            // Uses the record store's comparison and not ==, so that the test agrees with the
            // cells on what zero is: 1e-9 prints as a dash too.
            const bool zero = kqdoubcmp(c.amount, 0.0) == 0;
            EXPECT_EQ(value->GetTags()[0].attributes,
                      zero ? context.DashAttributes.get() : context.MoneyAttributes.get());
            EXPECT_EQ(value->GetTags()[0].context, context.YearContext);
        }
        auto* text = dynamic_cast<CXBRLStringValue*>(value.get());
        // A value that is not a string value counts as one that cannot be ignored, and the null
        // test keeps the call from being made on it.
        EXPECT_EQ(text != nullptr && text->CanIgnore(), c.canIgnore);
    }
}

// ---- Trades --------------------------------------------------------------------------------------------------------

TEST_F(NonDimensionalReportTest, TradesGetEntitiesContextsAndTuples) {
    // Four CTAPs and two trades with different dates, so that the contexts of the company, of each
    // CTAP and of each trade can be told apart by name.
    LoadFourCTAPs();
    SetCompany("Acme", "123", "11111", "22222");
    // SetCompany leaves this field alone. It becomes the identifier of the trade entities checked
    // below.
    std::snprintf(g_CTaxCurrency.ct600->company_information.registration_number,
                  sizeof g_CTaxCurrency.ct600->company_information.registration_number, "%s", "01234567");
    // The end date 0 leaves the trade open, so it is still found in CTAP 4. The name has
    // characters that need escaping and one that is not ASCII, for the document checks at the end.
    const CMultipleTrade shop(7, "Shop <&> Caf\u00e9", Day(2009, 1, 1), 0, "SHOP");
    // Runs from 1 June to 31 December 2011 and so falls in CTAP 3 alone.
    const CMultipleTrade mill(8, "Mill", Day(2011, 6, 1), Day(2011, 12, 31), "MILL");
    ASSERT_TRUE(CMultipleTrade::StoreTrade(g_CTaxCurrency.client_ref, shop));
    ASSERT_TRUE(CMultipleTrade::StoreTrade(g_CTaxCurrency.client_ref, mill));
    // A non-trading CTAP is still collected here, as the option to suppress it is not set. It gets
    // its own contexts but no trades.
    CTAP(2)->SetIsTrading(false);

    CCorpTaxReportNonDimensional report(&g_CTaxCurrency, 0);
    ASSERT_TRUE(report.Process(nullptr));
    CCorpTaxReportContextNonDimensional& context = report.ReportContext();

    // One entity per trade with a plain segment element holding the trade's name.
    ASSERT_EQ(context.TradeEntities.size(), 2u);
    // The map is keyed by the trade's id, 7, while the entity's name is built from its code, SHOP.
    const CXBRLEntity* shopEntity = context.TradeEntities.at(7);
    EXPECT_EQ(shopEntity->GetName(), "CorpTax_TradeSHOP");
    // A trade is not a separate reporter: it has the identifier and scheme of the company, and the
    // segment is what sets it apart.
    EXPECT_EQ(shopEntity->GetIdentifier(), "01234567");
    EXPECT_EQ(shopEntity->GetScheme(), context.CompanyEntity->GetScheme());
    ASSERT_EQ(shopEntity->Segment().GetElements().size(), 1u);
    EXPECT_TRUE(shopEntity->Segment().GetElements()[0].IsPlain());
    EXPECT_EQ(shopEntity->Segment().GetElements()[0].GetValue(), "Shop <&> Caf\u00e9");

    // The company's trade contexts over the report period; each CTAP's own over its dates, named by the year of the
    // period end, for the trades of the CTAP (none in the non-trading CTAP 2; the mill only in CTAP 3).
    const std::vector<std::string> ids = ContextIds(context);
    auto has = [&](const std::string& id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); };
    // The names are put together from parts: "bfwd_" or "cfwd_" for an instant, "FY_" with the
    // year of the period end, then the CTAP and the trade's code where they apply.
    // FY_2012_CTAP3_TradeMILL is thus the mill's year within CTAP 3.
    for (const char* id : {"FY_2012", "FY_2012_TradeSHOP", "cfwd_FY_2012_TradeMILL", "FY_2012_CTAP1", "bfwd_FY_2012_CTAP1",
                           "FY_2012_CTAP1_TradeSHOP", "FY_2012_CTAP2", "FY_2012_CTAP3_TradeMILL", "FY_2012_CTAP4_TradeSHOP"})
        EXPECT_TRUE(has(id)) << id;
    // The first is missing because CTAP 2 is not trading, the other two because the mill had not
    // started by the end of 2009 and had stopped before 2012.
    for (const char* id : {"FY_2012_CTAP2_TradeSHOP", "FY_2012_CTAP1_TradeMILL", "FY_2012_CTAP4_TradeMILL"})
        EXPECT_FALSE(has(id)) << id;
    const auto* ctap1 = dynamic_cast<const CXBRLContextPeriod*>(FindContext(context, "FY_2012_CTAP1"));
    ASSERT_NE(ctap1, nullptr);
    EXPECT_EQ(ctap1->GetWrittenStartDate(), Day(2009, 1, 1));
    EXPECT_EQ(ctap1->GetEndDate(), Day(2009, 12, 31));

    const CTAPReportDataNonDimensional& third = context.GetCTAPData(CTAPNo_3);
    ASSERT_NE(third.TradeTuples, nullptr);
    ASSERT_EQ(third.TradeTuples->size(), 2u);
    // The CTAP number is part of the tuple's id when the report has several CTAPs, which keeps the
    // ids of one trade apart. Compare the report on one chosen CTAP, where the id has no CTAP
    // part.
    EXPECT_EQ(third.TradeTuples->at(8)->GetId(), "TradingProfits_CTAP3_TradeMILL");
    EXPECT_EQ(third.TradeTuples->at(8)->GetElement(), "TradingProfitsIndividualTrade");
    EXPECT_EQ(third.TradeYearContexts->at(7).YearContext->GetContextRefId(), "FY_2012_CTAP3_TradeSHOP");
    // A collected CTAP without trades has an empty map and not a null one.
    EXPECT_TRUE(context.GetCTAPData(CTAPNo_2).TradeTuples->empty());

    // Trade queries.
    const auto inThird = context.GetTradesInCTAP(CTAPNo_3);
    ASSERT_EQ(inThird.size(), 2u);
    EXPECT_EQ(inThird[0].GetMultipleTradeId(), 7);
    EXPECT_TRUE(context.GetTradesInCTAP(CTAPNo_2).empty());
    ASSERT_EQ(context.GetTradesInCTAP(CTAPNo_4).size(), 1u);
    ASSERT_NE(context.FindTrade(8), nullptr);
    EXPECT_EQ(context.FindTrade(8)->GetName(), "Mill");
    // An id that no trade has gives null, so callers must test the result.
    EXPECT_EQ(context.FindTrade(9), nullptr);

    // The trade's name reaches the document escaped, inside the context's segment.
    const std::string& document = report.GetDocument();
    EXPECT_NE(document.find("Shop &lt;&amp;&gt; Caf\u00e9</gtctcomp:Segment>"), std::string::npos);
    // Looks for the raw form as well, since finding the escaped name once would not rule out an
    // unescaped one elsewhere.
    EXPECT_EQ(document.find("Shop <&>"), std::string::npos);
}

TEST_F(NonDimensionalReportTest, ChosenCTAPOfSeveralUsesTheCompanyContextsOverItsDates) {
    // Code 13 chooses CTAP 3, the year 2011, out of the four.
    LoadFourCTAPs();
    const CMultipleTrade shop(7, "Shop", Day(2009, 1, 1), 0, "SHOP");
    ASSERT_TRUE(CMultipleTrade::StoreTrade(g_CTaxCurrency.client_ref, shop));
    CCorpTaxReportNonDimensional report(&g_CTaxCurrency, 13);
    ASSERT_TRUE(report.Process(nullptr));
    CCorpTaxReportContextNonDimensional& context = report.ReportContext();
    EXPECT_EQ(context.GetReportPeriodStart(), Day(2011, 1, 1));
    EXPECT_EQ(context.GetReportPeriodEnd(), Day(2011, 12, 31));
    // A report on one CTAP needs no CTAP part in its names. The company contexts themselves take
    // the dates of the chosen CTAP.
    for (const std::string& id : ContextIds(context)) EXPECT_EQ(id.find("_CTAP"), std::string::npos) << id;
    const CTAPReportDataNonDimensional& data = context.GetCTAPData(CTAPNo_3);
    EXPECT_EQ(data.YearContext, context.YearContext);
    // The name still carries 2012, the year in which the accounting period ends, although the
    // context's CTAP ends in 2011.
    EXPECT_EQ(data.YearContext->GetContextRefId(), "FY_2012");
    ASSERT_NE(data.TradeTuples, nullptr);
    // Without other CTAPs in the report the trade's code alone keeps the id unique.
    EXPECT_EQ(data.TradeTuples->at(7)->GetId(), "TradingProfits_TradeSHOP");
    EXPECT_EQ(data.TradeYearContexts->at(7).CarriedForwardContext, context.CompanyTradeContexts.at(7).CarriedForwardContext);
    EXPECT_EQ(FactsOf(context, "DescriptorStartOfPeriodForWhichReturnRequired"),
              std::vector<std::string>{"01/01/2011@bfwd_FY_2012"});
}

// ---- The report's build ----------------------------------------------------------------------------------------------

TEST_F(NonDimensionalReportTest, FourCTAPsWithTheNonTradingOneSuppressed) {
    // CTAP 3 lies in the middle, so leaving it out makes a gap inside the report period and does
    // not shorten it.
    LoadFourCTAPs();
    CTAP(3)->SetIsTrading(false);
    SuppressNonTradingCTAPs();
    // The report status decides which event is sent. Status 3 sends 1002 and status 2 sends 1001,
    // once for each of the three CTAPs reported, and status 1 sends neither.
    const struct {
        std::int32_t status;
        std::size_t events1002;
        std::size_t events1001;
    } cases[] = {{3, 3, 0}, {2, 0, 3}, {1, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        g_CTaxCurrency.report_status = c.status;
        // Cleared for each case, otherwise the date left by the case before would satisfy the
        // check below.
        g_CTaxCurrency.report_date = fpw_DATE_VALUE{};
        const std::size_t before1002 = EventsSent(1002);
        const std::size_t before1001 = EventsSent(1001);
        CCorpTaxReportNonDimensional report(&g_CTaxCurrency, 0);
        ASSERT_TRUE(report.Process(nullptr));
        const Tree tree = TreeOf(report);
        EXPECT_EQ(tree.summaries, (std::vector<int>{1, 2, 4}));
        // The analysis is there, but it belongs to no single CTAP in a report over the whole
        // period.
        EXPECT_EQ(tree.analysis, -1);
        EXPECT_EQ(tree.others, 0u);
        // The report date is the last day of the last CTAP reported.
        EXPECT_EQ(g_CTaxCurrency.report_date.GetDay(), Day(2012, 12, 31));
        EXPECT_EQ(EventsSent(1002) - before1002, c.events1002);
        EXPECT_EQ(EventsSent(1001) - before1001, c.events1001);
        // The report covers the first to the last trading CTAP; the suppressed CTAP has no record.
        CCorpTaxReportContextNonDimensional& context = report.ReportContext();
        EXPECT_EQ(context.GetReportPeriodStart(), Day(2009, 1, 1));
        EXPECT_EQ(context.GetReportStartDate(), Day(2009, 1, 1));
        EXPECT_EQ(context.GetReportEndDate(), Day(2012, 12, 31));
        // The record of a CTAP that was left out can still be asked for. It comes back empty.
        EXPECT_FALSE(context.IsCTAPCollected(CTAPNo_3));
        EXPECT_TRUE(context.GetCTAPData(CTAPNo_3).IsEmpty());
        // The return-period facts of each collected CTAP in its own contexts; the last collected CTAP is active.
        EXPECT_EQ(FactsOf(context, "DescriptorEndOfPeriodForWhichReturnRequired"),
                  (std::vector<std::string>{"31/12/2009@cfwd_FY_2012_CTAP1", "31/12/2010@cfwd_FY_2012_CTAP2",
                                            "31/12/2012@cfwd_FY_2012_CTAP4"}));
        // Collecting a CTAP makes it the active one in the globals, and they are left that way.
        // After CTAPs 1, 2 and 4 the code is 14 and the active start is 1 January 2012.
        EXPECT_EQ(g_ComputeCTAPCode, 14);
        EXPECT_EQ(g_CurrentCTAPData.ctap_start.GetDay(), Day(2012, 1, 1));
    }
}

TEST_F(NonDimensionalReportTest, EveryCollectedCTAPHoldsItsCalculatorsAndFourGroupReliefRecords) {
    LoadFourCTAPs();
    CTAP(3)->SetIsTrading(false);  // collected while the option is clear
    // Errors from loading the client may already be in the list, so only those after this position
    // are judged.
    const std::size_t errors = kq::Errors().size();
    CCorpTaxReportNonDimensional report(&g_CTaxCurrency, 0);
    ASSERT_TRUE(report.Process(nullptr));
    // No CTAP was refused and every group relief record was read (the fixture keeps no loan relationships page,
    // which the deficits calculator reports).
    const auto reported = kq::Errors();
    // Any new error from another source fails the test, and its message is shown. That includes a
    // refused CTAP and a group relief record that could not be read.
    for (std::size_t i = errors; i < reported.size(); ++i)
        EXPECT_EQ(reported[i].source_file, std::string("CorpTaxCalcDeficitsNonTradeLoans")) << reported[i].message;
    EXPECT_EQ(TreeOf(report).summaries, (std::vector<int>{1, 2, 3, 4}));
    CCorpTaxReportContextNonDimensional& context = report.ReportContext();
    for (int n = 1; n <= 4; ++n) {
        SCOPED_TRACE(n);
        const CTAPReportDataNonDimensional& data = context.GetCTAPData(static_cast<CTAPNo>(n));
        // The record points to the client's own CTAP and makes no copy.
        EXPECT_EQ(data.ctap, CTAP(n));
        // The return record is looked up by CTAP code, so the number is first turned into its
        // code.
        EXPECT_EQ(data.returnRecord, GetCT600StructForCTAP(static_cast<std::int32_t>(
                                         CCTAPEnumerationSupport::CTAPEnumToDvar1350Value(static_cast<CTAPNo>(n)))));
        // The calculators have unrelated types. Casting them to const void* lets one list hold
        // them all for the null check.
        for (const void* calculator :
             {static_cast<const void*>(data.tradeProfitLoss), static_cast<const void*>(data.profitGain),
              static_cast<const void*>(data.landBuildingsIncome), static_cast<const void*>(data.propertyLosses),
              static_cast<const void*>(data.chargesPaid), static_cast<const void*>(data.corporationTax),
              static_cast<const void*>(data.notes), static_cast<const void*>(data.directorsRemuneration),
              static_cast<const void*>(data.aboveTheLine)})
            EXPECT_NE(calculator, nullptr);
        ASSERT_NE(data.groupRelief, nullptr);
        ASSERT_EQ(data.groupRelief->size(), 4u);
        // The kinds count from 1, in step with the four group relief sections under each summary.
        for (std::uint32_t kind = 1; kind <= 4; ++kind) {
            const GroupReliefData* relief = data.GetGroupRelief(kind);
            ASSERT_NE(relief, nullptr);
            EXPECT_EQ(relief->ctap, CTAP(n));
            // The loop's kind only selects the record. The record's own kind field stays 0 here.
            EXPECT_EQ(relief->kind, 0);  // the client has no group relief
            EXPECT_TRUE(relief->claimLines.empty());
        }
    }
}

TEST_F(NonDimensionalReportTest, RefusedCTAPsChangeNothing) {
    LoadFourCTAPs();
    CTAP(3)->SetIsTrading(false);
    SuppressNonTradingCTAPs();
    CCorpTaxReportContextNonDimensional context(&g_CTaxCurrency, 0);
    // Marks that a partial collection would overwrite: CTAP 3 has the code 13 and starts on 1
    // January 2011, so neither 7 nor day 1 could come from it.
    g_ComputeCTAPCode = 7;
    g_CurrentCTAPData.ctap_start.SetDay(1);
    const std::size_t hidden = context.GetHiddenTags().size();
    const std::size_t contexts = context.GetContexts().size();
    // One CTAP is refused because the option suppresses it, the other two values because they name
    // no CTAP.
    for (CTAPNo refused : {CTAPNo_3, CTAPNo_Invalid, CTAPNo_End}) {
        SCOPED_TRACE(static_cast<int>(refused));
        EXPECT_FALSE(context.CollectCTAPData(refused));
        // A refusal must not leave even an empty record behind, and the lines below hold the
        // globals, contexts and facts to the same rule.
        EXPECT_TRUE(context.CTAPData.empty());
        EXPECT_EQ(g_ComputeCTAPCode, 7);
        EXPECT_EQ(g_CurrentCTAPData.ctap_start.GetDay(), 1);
        EXPECT_EQ(context.GetContexts().size(), contexts);
        EXPECT_EQ(context.GetHiddenTags().size(), hidden);
    }
}

TEST_F(NonDimensionalReportTest, ACTAPNumberBeyondThePeriodsLastIsRefused) {
    LoadOneYear();
    CCorpTaxReportContextNonDimensional context(&g_CTaxCurrency, 0);
    // CTAP 1 has the code 6, so 0 shows whether the refused call or the accepted one set the
    // global.
    g_ComputeCTAPCode = 0;
    EXPECT_FALSE(context.CollectCTAPData(CTAPNo_2));
    EXPECT_TRUE(context.CTAPData.empty());
    EXPECT_EQ(g_ComputeCTAPCode, 0);
    // The same context still collects a valid CTAP after a refusal.
    EXPECT_TRUE(context.CollectCTAPData(CTAPNo_1));
    EXPECT_EQ(g_ComputeCTAPCode, 6);
}

TEST_F(NonDimensionalReportTest, ACTAPWithoutAReturnRecordIsRefusedWithAnError) {
    LoadFourCTAPs();
    // The return records form a chain with one record per CTAP, so cutting it after the first
    // leaves only CTAP 1 with a return. The rest is kept here to be joined on again.
    CT600Struct* second = g_CTaxCurrency.ct600->next;
    g_CTaxCurrency.ct600->next = nullptr;  // CTAPs 2 to 4 lose their return records
    const std::size_t errors = kq::Errors().size();
    {
        CCorpTaxReportNonDimensional report(&g_CTaxCurrency, 0);
        // A refused CTAP does not fail the report, which is still produced with what could be
        // collected.
        ASSERT_TRUE(report.Process(nullptr));
        EXPECT_EQ(TreeOf(report).summaries, std::vector<int>{1});
        EXPECT_FALSE(report.ReportContext().IsCTAPCollected(CTAPNo_2));
        const auto reported = kq::Errors();
        ASSERT_GE(reported.size(), errors);
        // Counts by message text, because the deficits calculator may add errors of its own in
        // between.
        const auto refusals = std::count_if(reported.begin() + static_cast<long>(errors), reported.end(), [](const kq::ErrorReport& e) {
            return e.message.find("has no return record") != std::string::npos;
        });
        // One refusal for each of CTAPs 2, 3 and 4.
        EXPECT_EQ(refusals, 3);
        // The refused CTAPs leave CTAP 1 active.
        EXPECT_EQ(g_ComputeCTAPCode, 6);
    }
    {
        // Chosen alone: cover sheet and contents, the period's facts (of the report's dates, nothing being
        // collected), no analysis.
        CCorpTaxReportNonDimensional report(&g_CTaxCurrency, 7);
        ASSERT_TRUE(report.Process(nullptr));
        ASSERT_EQ(report.GetSections().size(), 2u);
        EXPECT_NE(dynamic_cast<CCorpTaxSectionCoverSheetNonDimensional*>(report.GetSections()[0]), nullptr);
        EXPECT_NE(dynamic_cast<CCorpTaxSectionTableOfContentsNonDimensional*>(report.GetSections()[1]), nullptr);
        // The contents section is there but has neither a summary nor an analysis below it.
        EXPECT_TRUE(report.GetSections()[1]->GetSubSections().empty());
        const CCorpTaxReportContextNonDimensional& context = report.ReportContext();
        // Although CTAP 2 was chosen, the dates are those of the whole period, from 1 January 2009
        // to 31 December 2012.
        EXPECT_EQ(FactsOf(context, "DescriptorStartOfPeriodForWhichReturnRequired"),
                  std::vector<std::string>{"01/01/2009@bfwd_FY_2012"});
        EXPECT_EQ(FactsOf(context, "DescriptorEndOfPeriodForWhichReturnRequired"),
                  std::vector<std::string>{"31/12/2012@cfwd_FY_2012"});
    }
    // Makes the chain whole again before the fixture tears down.
    g_CTaxCurrency.ct600->next = second;
}

TEST_F(NonDimensionalReportTest, ChosenCTAPGetsItsSectionsItsAnalysisAndItsDate) {
    // Code 7 chooses CTAP 2, the year 2010, and the summary, the analysis and the report date must
    // all follow it.
    LoadFourCTAPs();
    g_CTaxCurrency.report_status = 3;
    const std::size_t before = EventsSent(1002);
    CCorpTaxReportNonDimensional report(&g_CTaxCurrency, 7);
    ASSERT_TRUE(report.Process(nullptr));
    const Tree tree = TreeOf(report);
    EXPECT_EQ(tree.summaries, std::vector<int>{2});
    EXPECT_EQ(tree.analysis, 2);
    EXPECT_EQ(g_CTaxCurrency.report_date.GetDay(), Day(2010, 12, 31));
    // One CTAP is reported, so status 3 sends a single event.
    EXPECT_EQ(EventsSent(1002) - before, 1u);
    EXPECT_TRUE(report.ReportContext().GetCTAPData(CTAPNo_1).IsEmpty());
}

TEST_F(NonDimensionalReportTest, TheCapitalAllowancesReportAddsTwoSectionsPerCollectedCTAPOnNewPages) {
    LoadFourCTAPs();
    CTAP(3)->SetIsTrading(false);
    SuppressNonTradingCTAPs();
    // Each collected CTAP is listed twice because it has two sections. Code 13 names the
    // suppressed CTAP 3, for which the report has no sections at all but is still processed
    // without failure.
    const struct {
        std::int32_t chosen;
        std::vector<int> ctaps;
    } cases[] = {{0, {1, 1, 2, 2, 4, 4}}, {7, {2, 2}}, {13, {}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chosen);
        CCorpTaxCapAllowReportNonDimensional report(&g_CTaxCurrency, c.chosen);
        ASSERT_TRUE(report.Process(nullptr));
        EXPECT_EQ(report.GetReportTitle(), "Capital Allowances");
        EXPECT_EQ(report.GetTaxonomy(), "ct-2013-07-21");
        std::vector<int> ctaps;
        const auto& top = report.GetSections();
        for (std::size_t i = 0; i < top.size(); ++i) {
            EXPECT_TRUE(top[i]->StartsOnNewPage());
            const bool capital = dynamic_cast<CCorpTaxSectionCapitalAllowancesNonDimensional*>(top[i]) != nullptr;
            const bool warnings = dynamic_cast<CCorpTaxSectionWarningsNonDimensional*>(top[i]) != nullptr;
            // The sections come in pairs: capital allowances at even positions and the warnings of
            // the same CTAP right after.
            EXPECT_TRUE(i % 2 == 0 ? capital : warnings) << i;
            // The cast to a reference throws if a section is not a per-CTAP one, so a wrong type
            // cannot slip through as a number.
            ctaps.push_back(static_cast<int>(dynamic_cast<CCorpTaxSectionCTAPNonDimensional&>(*top[i]).GetCTAPNo()));
        }
        EXPECT_EQ(ctaps, c.ctaps);
        // The period facts do not depend on the sections, so they must be there even when nothing
        // was collected.
        EXPECT_FALSE(FactsOf(report.ReportContext(), "DescriptorEndOfPeriodForWhichReturnRequired").empty());
    }
}

TEST_F(NonDimensionalReportTest, ReturnPeriodFactsFollowTheReturnBeingPrepared) {
    LoadFourCTAPs();
    CTAP(3)->SetIsTrading(false);
    SuppressNonTradingCTAPs();
    // The return CTAP is a CTAP number, unlike the codes given to the report: 2 means CTAP 2. With
    // -1 each collected CTAP has its own fact.
    const struct {
        std::int32_t returnCTAP;
        std::vector<std::string> starts;
    } cases[] = {
        {-1, {"01/01/2009@bfwd_FY_2012_CTAP1", "01/01/2010@bfwd_FY_2012_CTAP2", "01/01/2012@bfwd_FY_2012_CTAP4"}},
        {2, {"01/01/2010@bfwd_FY_2012_CTAP2"}},
        // Not collected: the report's dates in the company's contexts.
        {3, {"01/01/2009@bfwd_FY_2012"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.returnCTAP);
        // Must be set before the report is built. TearDown resets it, so the last case does not
        // reach the next test.
        g_ReturnCTAPNo = c.returnCTAP;
        CCorpTaxReportNonDimensional report(&g_CTaxCurrency, 0);
        ASSERT_TRUE(report.Process(nullptr));
        EXPECT_EQ(FactsOf(report.ReportContext(), "DescriptorStartOfPeriodForWhichReturnRequired"), c.starts);
    }
}

TEST_F(NonDimensionalReportTest, DayCountsOfTheCTAPs) {
    LoadFourCTAPs();
    CTAP(3)->SetIsTrading(false);
    CCorpTaxReportContextNonDimensional context(&g_CTaxCurrency, 0);
    // With the flag false only trading CTAPs count: CTAP 3 has 0 days and the total is 365 + 365 +
    // 366 = 1096. With it true CTAP 3 counts 365 days and the total is 1461.
    const struct {
        CTAPNo ctap;
        bool every;
        long days;
        long total;
    } cases[] = {
        {CTAPNo_1, false, 365, 365 + 365 + 366}, {CTAPNo_4, false, 366, 365 + 365 + 366},
        {CTAPNo_3, false, 0, 365 + 365 + 366},   {CTAPNo_3, true, 365, 365 * 3 + 366},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.ctap));
        EXPECT_EQ(context.GetCTAPDayCounts(c.ctap, c.every), std::make_pair(c.days, c.total));
    }
}

// ---- Sections and the entry ------------------------------------------------------------------------------------------

// A per-CTAP section that shows its note (or, told not to, returns before taking one).
class NoteSection : public CCorpTaxSectionCTAPNonDimensional {
public:
    // Only the pointer to the key is kept, so the text must live as long as the section. The tests
    // pass the SectionKey constants.
    NoteSection(CTAPNo ctap, const char* key, bool show) : CCorpTaxSectionCTAPNonDimensional(ctap, 0), key_(key), show_(show) {}
    void BuildContent(CXBRLReportContext* context) override {
        CCorpTaxReportContextNonDimensional* report = ReportContextOf(context);
        // Leaves before StartNote, since that call takes the next note number. Returning later
        // would leave a gap in the numbering.
        if (!show_) return;
        // The note number is put in front of the first text for the heading and, after the word
        // "Note", in front of the second for the section's title. That is why both texts begin
        // with a space.
        StartNote(report, key_, " SUMMARY OF ADVANCE CORPORATION TAX", " - Summary Of Advance Corporation Tax");
        CXBRLTable* table = CreateTable();
        AddDescriptionColumn(table);
        AddTotalMoneyColumn(table);
        AddAmount(table->CreateRow(), 1, 10.0, Layout16D0Zero);
    }

private:
    const char* key_;
    bool show_;
};

TEST_F(NonDimensionalReportTest, ASectionThatPrintsNothingTakesNoNote) {
    // The CTAP is part of the key, so the same section can have a note of its own in each CTAP.
    EXPECT_EQ(MakeNoteKeyNonDimensional(CTAPNo_1, SectionKey::AdvanceCorporationTax), "CTAP1.AdvanceCorporationTax");
    EXPECT_EQ(MakeNoteKeyNonDimensional(CTAPNo_2, SectionKey::DeductionsSpecificallyFromNonTradeProfits),
              "CTAP2.DeductionsSpecificallyFromNonTradeProfits");
    LoadFourCTAPs();
    // Replaces the report's usual sections with a short list, so the note numbers can be worked
    // out by hand.
    struct Report : CCorpTaxReportNonDimensional {
        using CCorpTaxReportNonDimensional::CCorpTaxReportNonDimensional;
        void BuildSections() override {
            CXBRLSection* contents = AddSection(new CCorpTaxSectionTableOfContentsNonDimensional());
            // The data of a CTAP must be collected before sections for it are built.
            for (CTAPNo n : {CTAPNo_1, CTAPNo_2}) ASSERT_TRUE(ReportContext().CollectCTAPData(n));
            AddSubSection(contents, new NoteSection(CTAPNo_2, SectionKey::Notes, true));
            AddSubSection(contents, new NoteSection(CTAPNo_2, SectionKey::Warnings, false));
            AddSubSection(contents, new NoteSection(CTAPNo_2, SectionKey::OtherIncome, true));
            AddSubSection(contents, new NoteSection(CTAPNo_2, SectionKey::OtherLosses, true));
            // Numbers follow the order in which sections are built, not the CTAP: this one belongs
            // to CTAP 1 but comes last and gets 4. The silent second section uses up no number.
            AddSubSection(contents, new NoteSection(CTAPNo_1, SectionKey::AdvanceCorporationTax, true));
        }
    } report(&g_CTaxCurrency, 0);
    ASSERT_TRUE(report.Process(nullptr));
    const auto& notes = report.GetContext()->GetNotes();
    ASSERT_EQ(notes.size(), 4u);
    EXPECT_EQ(notes[3].first, "CTAP1.AdvanceCorporationTax");
    EXPECT_EQ(notes[3].second, "4");
    for (const auto& [key, number] : notes) EXPECT_EQ(key.find("Warnings"), std::string::npos);

    const auto& sections = report.GetSections()[0]->GetSubSections();
    // All five sections stay in the tree, though only four of them took a note.
    ASSERT_EQ(sections.size(), 5u);
    // Nothing at all for the section that did not print: no title (so no contents line), no heading, no table.
    EXPECT_TRUE(sections[1]->GetSectionTitle().empty());
    EXPECT_FALSE(sections[1]->HasContent());
    const CXBRLSection& act = *sections[4];
    // Fatal checks, because the first two blocks are read by index below: the heading first and
    // then the table.
    ASSERT_FALSE(act.GetBlocks().empty());
    ASSERT_TRUE(act.GetBlocks()[0].heading);
    EXPECT_EQ(act.GetBlocks()[0].heading->GetText(), "4 SUMMARY OF ADVANCE CORPORATION TAX");
    EXPECT_EQ(act.GetSectionTitle(), "Note 4 - Summary Of Advance Corporation Tax");
    // The usual columns: description (20, 17) and the right-most money column (10, 4) headed "£".
    ASSERT_TRUE(act.GetBlocks()[1].table);
    const auto& columns = act.GetBlocks()[1].table->GetColumns();
    ASSERT_EQ(columns.size(), 2u);
    EXPECT_EQ(columns[0]->GetWidth(), 20);
    EXPECT_EQ(columns[0]->GetSpacing(), 17u);
    EXPECT_EQ(columns[1]->GetWidth(), 10);
    EXPECT_EQ(columns[1]->GetSpacing(), 4u);
    ASSERT_EQ(columns[1]->GetHeading().size(), 1u);
    EXPECT_EQ(columns[1]->GetHeading()[0]->GetPrintedText(nullptr), "\u00A3");
    EXPECT_EQ(report.GetDocument().find("Warnings"), std::string::npos);
}

TEST_F(NonDimensionalReportTest, PageHeadersCarryTheDatesOfTheSectionsCTAPOrOfTheReport) {
    LoadFourCTAPs();
    struct Plain : CXBRLSection {
        Plain() : CXBRLSection(1) {}
        // Not a per-CTAP section, so its page has no CTAP to take dates from and shows those of
        // the report.
        void BuildContent(CXBRLReportContext*) override { CreateSubHeading("Analysis"); }
    };
    struct Report : CCorpTaxReportNonDimensional {
        using CCorpTaxReportNonDimensional::CCorpTaxReportNonDimensional;
        void BuildSections() override {
            // Only CTAPs 2 and 3 are collected, so the report's own dates run from the start of
            // 2010 to the end of 2011 and not over all four years.
            for (CTAPNo n : {CTAPNo_2, CTAPNo_3}) ASSERT_TRUE(ReportContext().CollectCTAPData(n));
            AddSection(new NoteSection(CTAPNo_2, SectionKey::Notes, true));
            AddSection(new NoteSection(CTAPNo_3, SectionKey::Notes, true))->SetStartOnNewPage();
            AddSection(new Plain());
        }
    } report(&g_CTaxCurrency, 0);
    ASSERT_TRUE(report.Process(nullptr));
    // The pages as the report library keeps them after the run. This is the printed form, not the
    // tagged document.
    const RpReport& printed = rp_currentreport();
    // Must stop the test, since the pages 0 to 2 are read by index.
    ASSERT_GE(printed.pages.size(), 3u);
    // Joins the rendered rows of a header or footer into one text, so that it can be searched
    // whatever row a piece falls on.
    auto text = [](const std::vector<RpLine>& lines) {
        std::string out;
        for (const RpLine& line : lines)
            for (const std::string& row : rp_renderline(line)) out += row + "\n";
        return out;
    };
    // The first two pages show the dates of their own CTAP. The third holds the plain section and
    // shows the range over both.
    const struct {
        std::size_t page;
        const char* period;
    } cases[] = {{0, "01/01/2010 to 31/12/2010"}, {1, "01/01/2011 to 31/12/2011"}, {2, "01/01/2010 to 31/12/2011"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.page);
        EXPECT_NE(text(printed.pages[c.page].header).find(c.period), std::string::npos) << text(printed.pages[c.page].header);
        EXPECT_EQ(text(printed.pages[c.page].header).find("Contents"), std::string::npos);
    }
    // The first page's section ended on it: its footer does not say it continues.
    EXPECT_EQ(text(printed.pages[0].footer).find("continued"), std::string::npos) << text(printed.pages[0].footer);
}

TEST_F(NonDimensionalReportTest, AnyOtherReportContextIsRefusedAndTheReportIsNotProduced) {
    LoadOneYear();
    CXBRLReportContext plain;
    // A context of another type raises an exception and is not returned as null, so sections can
    // use the result without a test.
    EXPECT_THROW(CCorpTaxReportContextNonDimensional::GetReportContext(&plain), InvalidReportContext);
    try {
        CCorpTaxReportContextNonDimensional::GetReportContext(&plain);
    } catch (const std::exception& e) {
        // The text is checked on its own because it is what the failed run further down must
        // report.
        EXPECT_STREQ(e.what(), "Invalid report context");
    }
    // A section of this family inside a dimensional report: the run reports the failure and produces nothing.
    struct Report : CCorpTaxReport {
        using CCorpTaxReport::CCorpTaxReport;
        // Mixes the families on purpose: the contents section is dimensional and the one under it
        // is not, so the run fails while the sections are being built.
        void BuildSections() override {
            CXBRLSection* contents = AddSection(new CCorpTaxSectionTableOfContents());
            AddSubSection(contents, new CCorpTaxSectionNotesNonDimensional(CTAPNo_1));
        }
    };
    const std::size_t errors = kq::Errors().size();
    // Shows that the run got as far as making the report, so that a false result from an earlier
    // step cannot pass for the expected failure.
    bool built = false;
    EXPECT_FALSE(RunTaggedReport(nullptr, [&] {
        built = true;
        return std::make_unique<Report>(&g_CTaxCurrency, Day(2012, 4, 1), 0);
    }));
    EXPECT_TRUE(built);
    const auto reported = kq::Errors();
    ASSERT_GT(reported.size(), errors);
    std::string messages;
    for (std::size_t i = errors; i < reported.size(); ++i) messages += reported[i].message + "\n";
    // The exception must not escape from RunTaggedReport. It ends up as an error that carries its
    // message.
    EXPECT_NE(messages.find("Invalid report context"), std::string::npos) << messages;
    // The taxonomy id is static state that the dimensional report leaves behind, so it is reset
    // for the tests that follow.
    CCorpTaxReportContext::ResetTaxonomyId();
}

TEST_F(NonDimensionalReportTest, TheEntryBuildsThisFamilyForAPeriodBeforeTheDimensionalTaxonomies) {
    LoadOneYear();
    SetCompany("Acme <Widgets> & Co", "123", "11111", "22222");
    // The premise of the test: the entry can pick the non-dimensional family only if this start
    // date lies before the dimensional taxonomies.
    ASSERT_FALSE(UsesDimensionalTaxonomy(Day(2012, 4, 1)));
    // The process id in the name keeps test processes that run at the same time out of each
    // other's folder.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("ctax_nd_entry_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    rp_setoutputfolder(folder.string());
    // Stands in as the user agent until the end of the test, so the entry runs without a person at
    // the screen.
    ua::UnattendedAgent agent;
    ua::ScopedAgent scoped(agent);
    RP_INIT_t row{};
    std::snprintf(row.title, sizeof row.title, "%s", "Tagged");
    row.output_flags = kRpOutputTextFile;
    // The row names a text file. The tagged document is written next to it under the same name
    // with the extension changed: ACME-VAR.txt leads to ACME-VAR.xhtml.
    std::snprintf(row.output_file, sizeof row.output_file, "%s", (folder / "ACME-VAR.txt").c_str());
    // The output word asks for the current CTAP, and the global code set next says which one that
    // is: 6, the only CTAP of the client.
    row.output_word = kTaggedOutputCurrentCTAP;
    g_ComputeCTAPCode = 6;
    g_CTaxCurrency.report_status = 1;
    RunTaggedComputationReport(&row);
    // The entry takes no report object from the test, so the report date and the written file are
    // what show that it ran.
    EXPECT_EQ(g_CTaxCurrency.report_date.GetDay(), Day(2013, 3, 31));
    std::ifstream in(folder / "ACME-VAR.xhtml");
    // The extra brackets around the first argument keep the line from being read as a function
    // declaration. If the file is missing the text is empty and the checks below fail.
    const std::string document((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(document.find("ct-2013-07-21.xsd"), std::string::npos) << document.substr(0, 400);
    EXPECT_NE(document.find("name=\"gtctcomp:DescriptorCompanyName\""), std::string::npos);
    // The company's name reaches the document only escaped.
    EXPECT_NE(document.find("Acme &lt;Widgets&gt; &amp; Co"), std::string::npos);
    EXPECT_EQ(document.find("Acme <Widgets>"), std::string::npos);
    std::filesystem::remove_all(folder);
    // The output folder is a setting of the report library and outlives the test, so it is cleared
    // once the folder is gone.
    rp_setoutputfolder("");
}

}  // namespace
