// The dimensional tagged computation over a loaded client: the report's build order, the report context, each
// CTAP's report data, and the entries run from the report table with a person at the keyboard.
#include "../../computation/steps_fixture.h"

#include <algorithm>
#include <fstream>
#include <functional>
#include <typeindex>

#include "../../../xbrl/taxonomy_check.h"
#include "busobjects/MultipleTrade.h"
#include "bustaxperiod/AccountPeriod.h"
#include "records/client/CTAPAccessors.h"
#include "records/client/ClientRecord.h"
#include "records/computation_report/CorpTaxComputationOptionsModel.h"
#include "recordstore/kqerror.h"
#include "recordstore/kqini.h"
#include "reporting/WrapReporting.h"
#include "outputs/tagged/dimensional/CorpTaxReport.h"
#include "outputs/tagged/dimensional/CorpTaxReportContext.h"
#include "outputs/tagged/dimensional/TaggedReportEntries.h"
#include "outputs/tagged/dimensional/sections/CorpTaxSections.h"
#include "taxdata/BusinessObjects.h"
#include "taxdata/TaxBusinessObjectBroker.h"
#include "useragent/agents.h"
#include "useragent/useragent.h"

namespace {

using ctaxtest::CheckTaggedDocument;

// The per-CTAP sections in the order the report adds them, with their flag words (group relief kinds 1 to 4).
struct ExpectedSection {
    // A type_index can be stored and compared, which a bare type_info cannot so easily, so the
    // table can name section classes without creating any sections.
    std::type_index type;
    unsigned flag;
};
// The list is built on the first call and returned by reference. The tests use its size for their
// counts, so a section added to the report needs one entry here, in its place, and the expected
// totals follow.
const std::vector<ExpectedSection>& CTAPSectionOrder() {
    static const std::vector<ExpectedSection> order{
        {typeid(CCorpTaxSectionSummary), 3},
        {typeid(CCorpTaxSectionCorporationTaxChargeable), 0},
        {typeid(CCorpTaxSectionDirectorLoans), 0},
        {typeid(CCorpTaxSectionTradeProfitLoss), 0},
        {typeid(CCorpTaxSectionLeasedExpensiveCars), 0},
        {typeid(CCorpTaxSectionCapitalAllowances), 0},
        {typeid(CCorpTaxSectionBuildingAllowances), 3},
        {typeid(CCorpTaxSectionStructuresAndBuildingsAllowance), 0},
        {typeid(CCorpTaxSectionDirectorsRemuneration), 0},
        {typeid(CCorpTaxSectionTradingLosses), 0},
        {typeid(CCorpTaxSectionNotes), 1},
        {typeid(CCorpTaxSectionProfitGain), 0},
        {typeid(CCorpTaxSectionInvestmentIncome), 0},
        {typeid(CCorpTaxSectionDeficitsNonTradeLoans), 0},
        {typeid(CCorpTaxSectionIntraGroupIncome), 0},
        {typeid(CCorpTaxSectionLandBuildingsIncome), 0},
        {typeid(CCorpTaxSectionPropertyLosses), 0},
        {typeid(CCorpTaxSectionOverseasIncome), 0},
        {typeid(CCorpTaxSectionUnfrankedIncome), 0},
        {typeid(CCorpTaxSectionOtherIncome), 0},
        {typeid(CCorpTaxSectionOtherLosses), 0},
        {typeid(CCorpTaxSectionChargeableGains), 1},
        {typeid(CCorpTaxSectionIntangibleFixedAssetsNonTradingGains), 0},
        {typeid(CCorpTaxSectionDeductionsTradeProfits), 0},
        {typeid(CCorpTaxSectionDeductionsNonTradeProfits), 0},
        {typeid(CCorpTaxSectionDeductionsAndReliefs), 0},
        {typeid(CCorpTaxSectionAnnualProfitsGains), 0},
        {typeid(CCorpTaxSectionChargesPaid), 0},
        {typeid(CCorpTaxSectionTaxReliefsAndDeductions), 0},
        {typeid(CCorpTaxSectionShadowACTCalc), 0},
        {typeid(CCorpTaxSectionAdvanceCorporationTax), 0},
        {typeid(CCorpTaxSectionManagementExpenses), 0},
        {typeid(CCorpTaxSectionIntangibleFixedAssetsLosses), 0},
        {typeid(CCorpTaxSectionNonCorporateDistributions), 0},
        {typeid(CCorpTaxSectionControlledForeignCompanies), 0},
        {typeid(CCorpTaxSectionGroupRelief), 0},
        {typeid(CCorpTaxSectionGroupRelief), 0},
        {typeid(CCorpTaxSectionGroupRelief), 0},
        {typeid(CCorpTaxSectionGroupRelief), 0},
        {typeid(CCorpTaxSectionLossesDeductionAllowance), 0},
        {typeid(CCorpTaxSectionWarnings), 1},
        {typeid(CCorpTaxSectionAboveTheLine), 0},
    };
    return order;
}

// The report code keeps state for the whole process: the printed report, the wrapper's call log,
// the follow-up hooks and the current taxonomy. This fixture puts all of it back around each test,
// loads clients with one or two CTAPs, and records the follow-up calls the entries make.
class TaggedComputationTest : public StepsFixture {
protected:
    // The base fixture is set up first, then the shared state is cleared. The recorded follow-ups
    // are a static member and outlive a single test, so without the clear a test would see the
    // calls of the one before it.
    void SetUp() override {
        StepsFixture::SetUp();
        rp_reset();
        WrapReportingFactory::ResetLog();
        ResetTaggedComputationFollowUp();
        CCorpTaxReportContext::ResetTaxonomyId();
        g_FollowUps.clear();
    }
    // The hooks are reset here as well as in SetUp, so that recording callbacks do not stay
    // installed for tests of other fixtures. The base class is torn down last, in the reverse of
    // the set-up order.
    void TearDown() override {
        ResetTaggedComputationFollowUp();
        CCorpTaxReportContext::ResetTaxonomyId();
        rp_reset();
        WrapReportingFactory::ResetLog();
        StepsFixture::TearDown();
    }

    // A period of fifteen months: CTAP 1 for 2022, CTAP 2 from January to March 2023.
    void LoadTwoCTAPs() {
        // The figures 0.8 and 0.2 follow the lengths of the two CTAPs: 12 and 3 of the 15 months.
        LoadComputationClient(Day(2022, 1, 1), Day(2023, 3, 31), {0.8, 0.2});
        BuildPostingMaster();
        // CTAPs are known by number and by code. The tests here pair code 6 with CTAP 1 and code 7
        // with CTAP 2; a code of 0 given to a report stands for all of them. Mixing up the two
        // numberings picks the wrong CTAP.
        g_ComputeCTAPCode = 6;
        g_CurrentCTAPCode = 6;
    }
    static CCTAP* CTAP(int n) {
        return g_CTaxCurrency.account_period->GetCTAPCollection()->Get(static_cast<CTAPNo>(n));
    }

    // Checks the 42 sections of the CTAP from `at` in the contents' sub-sections.
    static void ExpectCTAPSections(const std::vector<CXBRLSection*>& sections, std::size_t at, CTAPNo ctap) {
        // The size is checked first because the loop indexes from `at` onwards without further
        // checks. In this helper a failed ASSERT leaves only the helper; the calling test carries
        // on.
        ASSERT_GE(sections.size(), at + CTAPSectionOrder().size());
        int kind = 0;
        for (std::size_t i = 0; i < CTAPSectionOrder().size(); ++i) {
            CXBRLSection* s = sections[at + i];
            // typeid on the dereferenced pointer gives the exact class of the section. A
            // dynamic_cast would also accept a class derived from the expected one.
            EXPECT_EQ(std::type_index(typeid(*s)), CTAPSectionOrder()[i].type) << "section " << i + 1;
            EXPECT_EQ(s->GetFlagWord(), CTAPSectionOrder()[i].flag) << "section " << i + 1;
            auto* perCTAP = dynamic_cast<CCorpTaxSectionCTAP*>(s);
            ASSERT_NE(perCTAP, nullptr);
            EXPECT_EQ(perCTAP->GetCTAPNo(), ctap);
            if (auto* group = dynamic_cast<CCorpTaxSectionGroupRelief*>(s)) {
                // The four group relief sections share one class, so the type check cannot tell
                // them apart. Counting up at each one found requires the kinds 1, 2, 3 and 4 in
                // that order, and the check after the loop that there were exactly four.
                EXPECT_EQ(group->GetKind(), ++kind);
                EXPECT_FALSE(group->IgnoresSuppressOption());
            }
        }
        EXPECT_EQ(kind, 4);
    }

    // Follow-up calls of the entries, each with the reporting wrapper's calls made so far.
    struct FollowUpCall {
        std::string what;
        long code;
        // This is a copy of the wrapper's log at the moment of the follow-up. An empty list proves
        // that the call came before the run, and "run" with "endrun" that it came after the run
        // was closed.
        std::vector<std::string> wrapperCallsBefore;
    };
    // The list is a static member so that the hooks, which capture nothing, can reach it. It is
    // shared by all tests of the fixture.
    static inline std::vector<FollowUpCall> g_FollowUps;
    static void WatchFollowUps() {
        // The reference is to the process-wide set of hooks, so assigning to its members installs
        // them for the entries until ResetTaggedComputationFollowUp is called. Each hook here only
        // records its name, its code and the log so far.
        TaggedComputationFollowUp& f = GetTaggedComputationFollowUp();
        f.writeTaxPostings = [](G_CURRENCY*, long code) {
            g_FollowUps.push_back({"post", code, WrapReportingFactory::Log().calls});
        };
        f.refreshDataMining = [](std::uint32_t, std::int32_t code) {
            g_FollowUps.push_back({"mine", code, WrapReportingFactory::Log().calls});
        };
        f.updateCapitalAllowances = [](int code) {
            g_FollowUps.push_back({"capital allowances", code, WrapReportingFactory::Log().calls});
        };
    }
};

// ---- The report's build ---------------------------------------------------------------------------------------

TEST_F(TaggedComputationTest, TwoCTAPsTogetherGiveCoverContentsEachCTAPsSectionsAndTheAnalysis) {
    LoadTwoCTAPs();
    {
        // The report lives in a block of its own because the last check of this test, that the
        // taxonomy is back to 0, depends on the report having been destroyed.
        CCorpTaxReport report(&g_CTaxCurrency, Day(2022, 1, 1), 0);
        // The taxonomy is already chosen once the report is constructed, from the date passed to
        // it and before Process runs.
        EXPECT_EQ(CCorpTaxReportContext::GetTaxonomyId(), 40);
        ASSERT_TRUE(report.Process(nullptr));
        const auto& top = report.GetSections();
        ASSERT_EQ(top.size(), 2u);
        EXPECT_NE(dynamic_cast<CCorpTaxSectionCoverSheet*>(top[0]), nullptr);
        EXPECT_EQ(top[0]->GetFlagWord(), 3u);
        ASSERT_NE(dynamic_cast<CCorpTaxSectionTableOfContents*>(top[1]), nullptr);
        EXPECT_EQ(top[1]->GetFlagWord(), 15u);
        const auto& sections = top[1]->GetSubSections();
        // With two CTAPs of 42 sections each and one shared analysis at the end, this comes to 85.
        // The cover sheet is not among them, since the sections hang below the contents.
        ASSERT_EQ(sections.size(), 2 * CTAPSectionOrder().size() + 1);
        ExpectCTAPSections(sections, 0, CTAPNo_1);
        ExpectCTAPSections(sections, CTAPSectionOrder().size(), CTAPNo_2);
        auto* analysis = dynamic_cast<CCorpTaxSectionAccountAnalysis*>(sections.back());
        ASSERT_NE(analysis, nullptr);
        // The value -1 marks an analysis that covers the CTAPs together; when one CTAP is chosen
        // the analysis holds that CTAP's number instead.
        EXPECT_EQ(analysis->GetCTAPNumber(), -1);
        EXPECT_EQ(analysis->GetFlagWord(), 17u);

        // The report date is the last CTAP's end; the last CTAP collected is the active one.
        EXPECT_EQ(g_CTaxCurrency.report_date.GetDay(), Day(2023, 3, 31));
        EXPECT_EQ(g_ComputeCTAPCode, 7);
        EXPECT_EQ(g_CurrentCTAPData.ctap_start.GetDay(), Day(2023, 1, 1));
        CCorpTaxReportContext& context = report.ReportContext();
        EXPECT_EQ(context.FirstCTAPNumber, 1);
        EXPECT_EQ(context.LastCTAPNumber, 2);
        // The suffix is used when more than one CTAP is reported together; the test of a single
        // chosen CTAP expects it to be off.
        EXPECT_TRUE(context.UseCTAPSuffix);
        EXPECT_EQ(context.GetReturnPeriodStart(), Day(2022, 1, 1));
        EXPECT_EQ(context.GetReturnPeriodEnd(), Day(2023, 3, 31));

        // Each collected CTAP holds its CTAP, return record and the calculators of this version.
        for (CTAPNo n : {CTAPNo_1, CTAPNo_2}) {
            const CTAPReportData* data = context.GetCTAPData(n);
            EXPECT_EQ(data->ctap, CTAP(n));
            // The context is asked by CTAP number but the return record by CTAP code, hence the
            // translation of 1 to 6 and of 2 to 7.
            EXPECT_EQ(data->returnRecord, GetCT600StructForCTAP(n == CTAPNo_1 ? 6 : 7));
            EXPECT_NE(data->tradeProfitLoss, nullptr);
            EXPECT_NE(data->chargesPaid, nullptr);
            EXPECT_NE(data->chargeableGains, nullptr);
            EXPECT_NE(data->tradingLosses, nullptr);
            ASSERT_NE(data->aboveTheLine, nullptr);
        }
        // Asking for a CTAP that was not collected gives an object that says it is empty, not a
        // null pointer, so callers test IsEmpty.
        EXPECT_TRUE(context.GetCTAPData(CTAPNo_3)->IsEmpty());

        const std::string& document = report.GetDocument();
        const auto check = CheckTaggedDocument(document);
        EXPECT_TRUE(check.ok) << ctaxtest::Describe(check);
        EXPECT_NE(check.schema.find("ct-comp-2020.xsd"), std::string::npos);
        EXPECT_NE(document.find("Corporation Tax Computation"), std::string::npos);
    }
    // Destroying the report has released the current taxonomy. A report left alive would still
    // hold the one setting the process has.
    EXPECT_EQ(CCorpTaxReportContext::GetTaxonomyId(), 0);
}

TEST_F(TaggedComputationTest, OneChosenCTAPGivesItsSectionsAndItsAnalysis) {
    LoadTwoCTAPs();
    // The third argument is the code of the CTAP wanted: 7 restricts the report to CTAP 2, where
    // the test above passed 0 for both.
    CCorpTaxReport report(&g_CTaxCurrency, Day(2023, 1, 1), 7);
    ASSERT_TRUE(report.Process(nullptr));
    const auto& sections = report.GetSections()[1]->GetSubSections();
    ASSERT_EQ(sections.size(), CTAPSectionOrder().size() + 1);
    ExpectCTAPSections(sections, 0, CTAPNo_2);
    auto* analysis = dynamic_cast<CCorpTaxSectionAccountAnalysis*>(sections.back());
    ASSERT_NE(analysis, nullptr);
    EXPECT_EQ(analysis->GetCTAPNumber(), 2);
    EXPECT_FALSE(report.ReportContext().UseCTAPSuffix);
    // The return period is now the chosen CTAP's own, from 1 January 2023, and no longer begins
    // with the whole period on 1 January 2022.
    EXPECT_EQ(report.ReportContext().GetReturnPeriodStart(), Day(2023, 1, 1));
    EXPECT_TRUE(report.ReportContext().GetCTAPData(CTAPNo_1)->IsEmpty());
}

TEST_F(TaggedComputationTest, ACTAPThatCannotBeCollectedAddsNothing) {
    LoadTwoCTAPs();
    // Not trading is not enough by itself to drop a CTAP. The first block below shows it reported
    // in full, and the later ones show it dropped once the option is stored.
    CTAP(2)->SetIsTrading(false);
    {
        // With the option clear a non-trading CTAP is reported.
        CCorpTaxReport report(&g_CTaxCurrency, Day(2022, 1, 1), 0);
        ASSERT_TRUE(report.Process(nullptr));
        EXPECT_EQ(report.GetSections()[1]->GetSubSections().size(), 2 * CTAPSectionOrder().size() + 1);
    }
    CCorpTaxComputationOptionsModel options(g_CTaxCurrency.client_no, g_CTaxCurrency.period_id, 0);
    options.setSuppressNonTradingCTAPReports(true, true);
    // The option counts from the next report constructed after this save, which is why each block
    // below creates its own report.
    ASSERT_TRUE(options.Save());
    {
        CCorpTaxReport report(&g_CTaxCurrency, Day(2022, 1, 1), 0);
        ASSERT_TRUE(report.Process(nullptr));
        const auto& sections = report.GetSections()[1]->GetSubSections();
        // One CTAP's 42 sections and the analysis make 43, so the analysis stays as long as at
        // least one CTAP was collected.
        ASSERT_EQ(sections.size(), CTAPSectionOrder().size() + 1);
        ExpectCTAPSections(sections, 0, CTAPNo_1);
        EXPECT_TRUE(report.ReportContext().GetCTAPData(CTAPNo_2)->IsEmpty());
        // The date comes from the last CTAP actually collected. With CTAP 2 left out it is 31
        // December 2022, not the end of the whole period on 31 March 2023.
        EXPECT_EQ(g_CTaxCurrency.report_date.GetDay(), Day(2022, 12, 31));
    }
    {
        // The suppressed CTAP chosen alone: cover sheet and contents only, no analysis.
        CCorpTaxReport report(&g_CTaxCurrency, Day(2023, 1, 1), 7);
        ASSERT_TRUE(report.Process(nullptr));
        EXPECT_EQ(report.GetSections().size(), 2u);
        // With nothing collected even the analysis is missing, yet the run succeeds and the
        // document is still well formed: a suppressed CTAP is not an error.
        EXPECT_TRUE(report.GetSections()[1]->GetSubSections().empty());
        EXPECT_TRUE(CheckTaggedDocument(report.GetDocument()).ok);
    }
    {
        // A CTAP the period does not have.
        CCorpTaxReport report(&g_CTaxCurrency, Day(2023, 1, 1), 13);
        // By the pairing of 6 with CTAP 1, code 13 would be CTAP 8, far beyond the two loaded. It
        // is treated like a suppressed CTAP and Process still returns true.
        ASSERT_TRUE(report.Process(nullptr));
        EXPECT_TRUE(report.GetSections()[1]->GetSubSections().empty());
    }
}

// A section with something to show registers its note; one that returns early takes no number.
class NoteSection : public CCorpTaxSectionCTAP {
public:
    NoteSection(CTAPNo ctap, bool show) : CCorpTaxSectionCTAP(CCTAPEnumerationSupport(ctap), 0), show_(show) {}
    void BuildContent(CXBRLReportContext* context) override {
        // The context is converted before the decision to show anything, so a wrong context is
        // refused even by a section that would print nothing.
        CCorpTaxReportContext* report = CCorpTaxReportContext::GetReportContext(context);
        if (!show_) return;
        // Registering hands out the next note number as text, so it has to come after the early
        // return. The key carries the CTAP, which keeps the same note in two CTAPs apart.
        const std::string n = report->RegisterNote(MakeCTAPNoteKey(GetCTAPNo(), "AnnualProfitsGains"));
        CreateSubHeading(n + " ANNUAL PROFITS AND GAINS NOT FALLING UNDER ANY OTHER HEADING");
        SetSectionTitle("Note " + n + " - Annual profits and gains not falling under any other heading");
    }

private:
    bool show_;
};

TEST_F(TaggedComputationTest, NoteKeysNameTheCTAPAndEarlyReturnsTakeNoNumber) {
    EXPECT_EQ(MakeCTAPNoteKey(CTAPNo_2, "AnnualProfitsGains"), "CTAP2.AnnualProfitsGains");
    EXPECT_EQ(MakeCTAPNoteKey(CTAPNo_3, "AnnualProfitsGains"), "CTAP3.AnnualProfitsGains");
    LoadTwoCTAPs();
    // The local report replaces only the building of the sections and inherits the constructors,
    // so that the real Process runs over a hand-picked pair of sections.
    struct Report : CCorpTaxReport {
        using CCorpTaxReport::CCorpTaxReport;
        void BuildSections() override {
            CXBRLSection* contents = AddSection(new CCorpTaxSectionTableOfContents());
            // The silent section comes first on purpose. If it used up a number, the note of CTAP
            // 2 would be registered as 2 and the check for "1" below would fail.
            AddSubSection(contents, new NoteSection(CTAPNo_1, false));
            AddSubSection(contents, new NoteSection(CTAPNo_2, true));
        }
    } report(&g_CTaxCurrency, Day(2022, 1, 1), 0);
    ASSERT_TRUE(report.Process(nullptr));
    const auto& notes = report.GetContext()->GetNotes();
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].first, "CTAP2.AnnualProfitsGains");
    EXPECT_EQ(notes[0].second, "1");
    // The contents list the section that printed.
    EXPECT_NE(report.GetDocument().find("Note 1 - Annual profits and gains"), std::string::npos);
}

TEST_F(TaggedComputationTest, PagesAfterTheCoverCarryTheDatesOfTheirCTAP) {
    LoadTwoCTAPs();
    struct Report : CCorpTaxReport {
        using CCorpTaxReport::CCorpTaxReport;
        void BuildSections() override {
            AddSection(new CCorpTaxSectionCoverSheet());
            CXBRLSection* contents = AddSection(new CCorpTaxSectionTableOfContents());
            // This override takes the place of the standard build, so it collects both CTAPs
            // itself before adding a section that needs their dates. A failed ASSERT here ends
            // only BuildSections, not the test.
            ASSERT_TRUE(ReportContext().CollectCTAPData(CCTAPEnumerationSupport(CTAPNo_1)));
            ASSERT_TRUE(ReportContext().CollectCTAPData(CCTAPEnumerationSupport(CTAPNo_2)));
            // The forced page break puts the note on a page of its own, the third, where its
            // header can be compared with that of the contents page.
            AddSubSection(contents, new NoteSection(CTAPNo_2, true))->SetStartOnNewPage();
        }
    } report(&g_CTaxCurrency, Day(2022, 1, 1), 0);
    ASSERT_TRUE(report.Process(nullptr));
    const RpReport& printed = rp_currentreport();
    ASSERT_GE(printed.pages.size(), 3u);  // cover, contents, the CTAP's note
    // The cover sheet prints no header at all, so the first dates appear on the contents page.
    EXPECT_TRUE(printed.pages[0].header.empty());
    // The header may span several lines and each line may render to several rows. Joining them all
    // lets the checks look for a text wherever it stands in the header.
    auto headerText = [](const RpPage& page) {
        std::string text;
        for (const RpLine& line : page.header)
            for (const std::string& row : rp_renderline(line)) text += row + "\n";
        return text;
    };
    EXPECT_NE(headerText(printed.pages[1]).find("Contents"), std::string::npos);
    // The contents belong to the report as a whole and carry the full fifteen months, while the
    // page after them carries only the three months of CTAP 2.
    EXPECT_NE(headerText(printed.pages[1]).find("01/01/2022 to 31/03/2023"), std::string::npos) << headerText(printed.pages[1]);
    EXPECT_NE(headerText(printed.pages[2]).find("01/01/2023 to 31/03/2023"), std::string::npos) << headerText(printed.pages[2]);
}

// ---- The report context ---------------------------------------------------------------------------------------

TEST_F(TaggedComputationTest, MoneyCellsAndTheirAttributeSets) {
    LoadTwoCTAPs();
    CCorpTaxReportContext context(&g_CTaxCurrency, 0, 0);
    // The two sets are created by hand so that each has a known address. The cases below compare
    // tags with them by pointer, which tells the two sets apart even though both are empty.
    context.MoneyAttributes = std::make_unique<CXBRLAttributes>();
    context.MoneyDashAttributes = std::make_unique<CXBRLAttributes>();
    CXBRLEntity* entity = context.CreateEntity("e", "scheme", "1");
    const CXBRLContext* period = context.CreateContext(Day(2021, 12, 31), Day(2022, 12, 31), entity);
    // The cases vary amount, element and pound sign. An element makes the value tagged, zero
    // included, and zero then takes the dash set. A zero without an element is ignorable, unless
    // it was asked for with a pound sign. Amounts print as whole pounds, so 1234.4 becomes 1,234,
    // and negatives go in brackets after the pound sign.
    const struct {
        double amount;
        const char* element;
        bool pound;
        // The pound sign is written as its two UTF-8 bytes. Where a digit follows, the literal is
        // split, because a hexadecimal escape takes in as many digits as it can and would swallow
        // the 1 of 1,234.
        const char* text;      // the printed text
        bool tagged;
        bool ignorable;
        const CXBRLAttributes* set;
    } cases[] = {
        {0.0, "NetTradingProfits", false, " - ", true, false, context.MoneyDashAttributes.get()},
        {0.0, "", false, " - ", false, true, nullptr},
        {0.0, "", true, " - ", false, false, nullptr},
        {0.0, "NetTradingProfits", true, " - ", true, false, context.MoneyDashAttributes.get()},
        {1234.4, "NetTradingProfits", false, "1,234", true, false, context.MoneyAttributes.get()},
        {-1234.4, "", false, "(1,234)", false, false, nullptr},
        {1234.4, "", true, "\xC2\xA3" "1,234", false, false, nullptr},
        {-50.0, "NetTradingProfits", true, "\xC2\xA3(50)", true, false, context.MoneyAttributes.get()},
    };
    for (const auto& c : cases) {
        // Both functions return a newly created value that nothing else in this test takes over,
        // so the unique_ptr deletes it at the end of each case.
        std::unique_ptr<CXBRLDataValue> v(
            c.pound ? context.CreateMoneyValueWithPound(c.amount, c.element, period, nullptr, false)
                    : context.CreateMoneyValue(c.amount, c.element, period, nullptr, false));
        EXPECT_EQ(v->GetPrintedText(&context), c.text) << c.amount << " " << c.element;
        ASSERT_EQ(v->GetTags().size(), c.tagged ? 1u : 0u) << c.amount;
        if (c.tagged) {
            EXPECT_EQ(v->GetTags()[0].attributes, c.set);
            EXPECT_EQ(v->GetTags()[0].context, period);
        }
        // The cast gives null for a value that is not a text. The null test comes first, so such a
        // value counts as not ignorable and CanIgnore is not called on it.
        auto* text = dynamic_cast<CXBRLStringValue*>(v.get());
        EXPECT_EQ(text != nullptr && text->CanIgnore(), c.ignorable) << c.amount;
    }
}

TEST_F(TaggedComputationTest, SignedMoneyAttributes) {
    LoadTwoCTAPs();
    CCorpTaxReportContext context(&g_CTaxCurrency, 0, 0);
    context.MoneyPlusSignAttributes = std::make_unique<CXBRLAttributes>();
    context.MoneyMinusSignAttributes = std::make_unique<CXBRLAttributes>();
    // The choice turns on the sign of the amount: a negative one takes the plus sign set, and zero
    // or a positive one takes the minus sign set. A penny below zero, -0.01, already counts as
    // negative.
    EXPECT_EQ(context.GetSignedMoneyAttributes(-1.0), context.MoneyPlusSignAttributes.get());
    EXPECT_EQ(context.GetSignedMoneyAttributes(0.0), context.MoneyMinusSignAttributes.get());
    EXPECT_EQ(context.GetSignedMoneyAttributes(-0.01), context.MoneyPlusSignAttributes.get());
    // Within the record store's tolerance of zero.
    EXPECT_EQ(context.GetSignedMoneyAttributes(-0.0000001), context.MoneyMinusSignAttributes.get());
    EXPECT_EQ(context.GetSignedMoneyAttributes(1.0), context.MoneyMinusSignAttributes.get());
}

TEST_F(TaggedComputationTest, EntityDetailsFromTheFirstReturnRecord) {
    LoadTwoCTAPs();
    // This is a reference into the loaded return record. The context reads the texts when it is
    // constructed, so each case writes the record first and then builds a new context.
    CT600CompanyInformation& info = g_CTaxCurrency.ct600->company_information;
    const struct {
        const char* name;
        const char* registration;
        const char* office;
        const char* district;
        const char* reference;
        const char* wantName;
        const char* wantRegistration;
        const char* wantDistrict;
        const char* wantReference;
    } cases[] = {
        {"Acme Ltd", "01234567", "123", "12345", "67890", "Acme Ltd", "01234567", "123", "1234567890"},
        {"", "", "", "", "", "", "Unknown", "000", ""},
    };
    // In the first case the reference is the district and the reference joined, 12345 and 67890
    // giving 1234567890, while the tax district value comes from the office prefix 123. In the
    // second case an empty name and reference stay empty, but an empty registration becomes
    // "Unknown" and an empty prefix "000".
    for (const auto& c : cases) {
        std::snprintf(info.company_name, sizeof info.company_name, "%s", c.name);
        std::snprintf(info.registration_number, sizeof info.registration_number, "%s", c.registration);
        std::snprintf(info.tax_office_prefix, sizeof info.tax_office_prefix, "%s", c.office);
        std::snprintf(info.tax_district, sizeof info.tax_district, "%s", c.district);
        std::snprintf(info.tax_reference, sizeof info.tax_reference, "%s", c.reference);
        CCorpTaxReportContext context(&g_CTaxCurrency, 0, 0);
        EXPECT_EQ(context.CompanyNameValue, c.wantName);
        EXPECT_EQ(context.RegistrationNumberValue, c.wantRegistration);
        EXPECT_EQ(context.TaxDistrictValue, c.wantDistrict);
        EXPECT_EQ(context.TaxReferenceValue, c.wantReference);
    }
    // Without a return record every text keeps its default.
    G_CURRENCY copy = g_CTaxCurrency;
    // The pointer is cleared in a copy, so the global currency keeps its return record for the
    // rest of the run. Note that a missing record gives the name "Unknown", where a record with an
    // empty name gives an empty text.
    copy.ct600 = nullptr;
    CCorpTaxReportContext context(&copy, 0, 0);
    EXPECT_EQ(context.CompanyNameValue, "Unknown");
    EXPECT_EQ(context.RegistrationNumberValue, "Unknown");
    EXPECT_EQ(context.TaxDistrictValue, "000");
    EXPECT_EQ(context.TaxReferenceValue, "9999999999");
}

TEST_F(TaggedComputationTest, TheGatewayTestSwitchReplacesTheTaxReferenceOnlyWithATenDigitReference) {
    LoadTwoCTAPs();
    CT600CompanyInformation& info = g_CTaxCurrency.ct600->company_information;
    std::snprintf(info.tax_district, sizeof info.tax_district, "%s", "11111");
    std::snprintf(info.tax_reference, sizeof info.tax_reference, "%s", "22222");
    char path[261];
    ASSERT_EQ(kqcomini_path(path, sizeof path), 0);
    // The replacement needs both keys in the CTAX section and a reference of exactly ten digits.
    // Five digits, fourteen digits, letters, an empty value or a missing key all leave the
    // record's own 1111122222. The switch is off at 0, but a value of 10 turns it on just as 1
    // does.
    const struct {
        const char* ini;
        const char* reference;
    } cases[] = {
        {"[CTAX]\r\nGATEWAYTEST=1\r\nXML_UTR=1234567890\r\n", "1234567890"},
        {"[CTAX]\r\nGATEWAYTEST=1\r\nXML_UTR=\r\n", "1111122222"},
        {"[CTAX]\r\nGATEWAYTEST=1\r\n", "1111122222"},
        {"[CTAX]\r\nGATEWAYTEST=1\r\nXML_UTR=12345\r\n", "1111122222"},
        {"[CTAX]\r\nGATEWAYTEST=1\r\nXML_UTR=12345678901234\r\n", "1111122222"},
        {"[CTAX]\r\nGATEWAYTEST=1\r\nXML_UTR=12345ABCDE\r\n", "1111122222"},
        {"[CTAX]\r\nGATEWAYTEST=0\r\nXML_UTR=1234567890\r\n", "1111122222"},
        {"[CTAX]\r\nGATEWAYTEST=10\r\nXML_UTR=1234567890\r\n", "1234567890"},
        {"[OTHER]\r\nGATEWAYTEST=1\r\nXML_UTR=1234567890\r\n", "1111122222"},
    };
    for (const auto& c : cases) {
        {
            // The stream has its own block so that it is closed, and the file fully written,
            // before the context below reads it. Truncating removes the keys of the previous case.
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            out << c.ini;
        }
        CCorpTaxReportContext context(&g_CTaxCurrency, 0, 0);
        EXPECT_EQ(context.TaxReferenceValue, c.reference) << c.ini;
    }
    // The file is removed because other tests would otherwise read its switch. The context built
    // afterwards also shows that a missing file counts as the switch being off.
    std::filesystem::remove(path);
    CCorpTaxReportContext context(&g_CTaxCurrency, 0, 0);
    EXPECT_EQ(context.TaxReferenceValue, "1111122222");
}

TEST_F(TaggedComputationTest, CTAPDatesDaysAndTrades) {
    LoadTwoCTAPs();
    using Trade = CCorpTaxReportContext::Trade;
    const PMCO_INT_REF& client = g_CTaxCurrency.client_ref;
    // An end date of 0 means the trade has not ended. The other two trades sit on the edges: one
    // ends on the last day of CTAP 1, the other starts on the last day of CTAP 2, so an overlap of
    // a single day is enough to belong to a CTAP.
    ASSERT_TRUE(Trade::StoreTrade(client, Trade(1, "Open", Day(2020, 1, 1), 0)));
    ASSERT_TRUE(Trade::StoreTrade(client, Trade(2, "Ended before CTAP 2", Day(2020, 1, 1), Day(2022, 12, 31))));
    ASSERT_TRUE(Trade::StoreTrade(client, Trade(3, "Started in CTAP 2", Day(2023, 3, 31), 0)));
    CCorpTaxReportContext context(&g_CTaxCurrency, 0, 0);
    fpw_DATE_VALUE start{}, end{};
    // The argument is the CTAP's number, 2, not its code.
    context.GetCTAPDates(2, start, end);
    EXPECT_EQ(start.GetDay(), Day(2023, 1, 1));
    EXPECT_EQ(end.GetDay(), Day(2023, 3, 31));
    // The values 7 and 8 are markers. Numbers that match no CTAP must leave both arguments as they
    // were, so a caller has to initialise them to be able to tell.
    fpw_DATE_VALUE untouched{7}, untouchedEnd{8};
    context.GetCTAPDates(-1, untouched, untouchedEnd);
    context.GetCTAPDates(3, untouched, untouchedEnd);
    EXPECT_EQ(untouched.GetDay(), 7);
    EXPECT_EQ(untouchedEnd.GetDay(), 8);

    auto ids = [](const std::vector<Trade>& trades) {
        std::vector<long> out;
        for (const Trade& t : trades) out.push_back(t.GetMultipleTradeId());
        return out;
    };
    // Trade 2 ended on 31 December 2022 and is missing from CTAP 2, trade 3 began on 31 March 2023
    // and is missing from CTAP 1, and the open trade 1 is in both.
    EXPECT_EQ(ids(context.GetTradesForCTAP(1)), (std::vector<long>{1, 2}));
    EXPECT_EQ(ids(context.GetTradesForCTAP(2)), (std::vector<long>{1, 3}));
    EXPECT_TRUE(context.GetTradesForCTAP(3).empty());
    EXPECT_TRUE(context.HasMultipleTradesInCTAP(2));
    ASSERT_NE(context.FindTrade(3), nullptr);
    EXPECT_EQ(context.FindTrade(3)->GetName(), "Started in CTAP 2");
    EXPECT_EQ(context.FindTrade(9), nullptr);

    // The pair holds the CTAP's own days and the days of the counted CTAPs together. CTAP 2 has 31
    // + 28 + 31 = 90 days, so CTAP 1 gives 365 and 455.
    const auto days1 = context.GetCTAPDays(1, false);
    EXPECT_EQ(days1.first, 365);
    EXPECT_EQ(days1.second, 365 + 90);
    CTAP(2)->SetIsTrading(false);
    // With false, a CTAP that is not trading drops out of both figures, leaving 0 and 365. With
    // true it counts again, giving 90 and 455.
    EXPECT_EQ(context.GetCTAPDays(2, false), (std::pair<long, long>{0, 365}));
    EXPECT_EQ(context.GetCTAPDays(2, true), (std::pair<long, long>{90, 365 + 90}));
    EXPECT_TRUE(context.GetTradesForCTAP(2).empty());
}

TEST_F(TaggedComputationTest, AForeignContextIsRefused) {
    CXBRLReportContext foreign;
    // The exception is caught by hand because its text is checked, which EXPECT_THROW cannot do.
    // Reaching the line after the call means nothing was thrown, and that is reported as a
    // failure.
    try {
        static_cast<void>(CCorpTaxReportContext::GetReportContext(&foreign));
        ADD_FAILURE() << "the cast of a foreign context went through";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "Invalid report context");
    }
    // A null context is refused with the same exception type and is not passed on as a null report
    // context.
    EXPECT_THROW(static_cast<void>(CCorpTaxReportContext::GetReportContext(nullptr)), InvalidReportContext);
}

TEST_F(TaggedComputationTest, AnInvalidContextIsCaughtAtTheEntryAndWritesNothing) {
    LoadTwoCTAPs();
    // A report whose sections are handed a context of another kind.
    struct Foreign : CCorpTaxReport {
        using CCorpTaxReport::CCorpTaxReport;
        // The report hands its sections this plain base-class context instead of its own. The
        // first section that asks for the report context then throws in the middle of the run.
        CXBRLReportContext* GetContext() override { return &foreign; }
        CXBRLReportContext foreign;
    };
    const std::filesystem::path out = std::filesystem::path(kq::GetDataFolder()) / "out";
    rp_setoutputfolder(out.string());
    RP_INIT_t row{};
    std::snprintf(row.title, sizeof row.title, "%s", "Corporation Tax");
    row.output_flags = kRpOutputTextFile | kRpOutputPdf;
    std::snprintf(row.output_file, sizeof row.output_file, "%s", (out / "ACME-VAR.pdf").c_str());
    // The error list is emptied so that the last error found below is sure to come from this run.
    kq::ClearErrors();
    // The report is created by the callback, inside RunTaggedReport, so its whole life falls
    // within the entry's handling of exceptions. The caller gets false and no exception.
    EXPECT_FALSE(RunTaggedReport(&row, [] { return std::make_unique<Foreign>(&g_CTaxCurrency, Day(2022, 1, 1), 0); }));
    EXPECT_TRUE(rp_writtenfiles().empty());
    EXPECT_FALSE(std::filesystem::exists(out));
    // The output flags of the row must be the same after a failed run, because the second run
    // below uses the same row and depends on them.
    EXPECT_EQ(row.output_flags, kRpOutputTextFile | kRpOutputPdf);
    const auto errors = kq::Errors();
    ASSERT_FALSE(errors.empty());
    EXPECT_NE(errors.back().message.find("Invalid report context"), std::string::npos);
    // The wrapper is closed even though the run failed: "endrun" follows "run", so a later report
    // does not start inside an open run.
    EXPECT_EQ(WrapReportingFactory::Log().calls, (std::vector<std::string>{"run", "endrun"}));
    EXPECT_EQ(CCorpTaxReportContext::GetTaxonomyId(), 0);

    // The same run with the report's own context writes the printed report and the tagged document.
    rp_reset();
    // The output folder is set again after the reset, so that the second run writes to the same
    // place the first one was given.
    rp_setoutputfolder(out.string());
    EXPECT_TRUE(RunTaggedReport(&row, [] { return std::make_unique<CCorpTaxReport>(&g_CTaxCurrency, Day(2022, 1, 1), 0); }));
    EXPECT_TRUE(std::filesystem::exists(out / "ACME-VAR.pdf"));
    // The tagged document goes beside the printed report, under the same name with the extension
    // xhtml.
    EXPECT_TRUE(std::filesystem::exists(out / "ACME-VAR.xhtml"));
    rp_setoutputfolder("");
}

// ---- The entries ------------------------------------------------------------------------------------------------

// A keying agent that keeps every form it is shown.
class WatchingAgent : public ua::ScriptAgent {
public:
    explicit WatchingAgent(const std::string& script) { LoadText(script, "test"); }
    // The form is stored before the script answers it, so each entry in the list shows the state
    // the user would have seen at that point, not the result of the answer.
    ua::Action NextFormAction(const ua::FormView& form) override {
        seen.push_back(form);
        return ScriptAgent::NextFormAction(form);
    }
    std::vector<ua::FormView> seen;
};

bool PickerEnabled(const ua::FormView& form) {
    for (const ua::FieldView& f : form.fields)
        if (f.id == kSelectCtapPicker) return f.enabled;
    // A form without the picker is recorded as a failure here, so that the false returned is not
    // taken for a picker that is merely disabled.
    ADD_FAILURE() << "the form has no CTAP picker";
    return false;
}

TEST_F(TaggedComputationTest, ANonCompanyGetsOnlyTheMessage) {
    LoadTwoCTAPs();
    WatchFollowUps();
    g_CTaxCurrency.business_type = 8001;
    // The five entries have the same signature, so their addresses fit in one list and each goes
    // through the same checks.
    for (auto entry : {&RunTaggedComputationReport, &RunTaggedComputationForCurrentCTAP, &RunLoansToParticipatorsReport,
                       &RunGroupAndConsortiumReport, &RunStructuresAndBuildingsReport}) {
        WatchingAgent agent("");
        ua::ScopedAgent scoped(agent);
        RP_INIT_t row{};
        // The 9 is a marker. The check at the end of the loop shows that the entry turned back
        // before touching the report's CTAP code; the row's option word and date are compared with
        // zero for the same reason.
        g_ReportCTAPCode = 9;
        entry(&row);
        EXPECT_EQ(ua::StatusLine(), kCompaniesOnlyText);
        // The agent has an empty script and keeps what it is shown, so an empty list means no form
        // was opened before the message.
        EXPECT_TRUE(agent.seen.empty());
        EXPECT_EQ(row.option_word, 0u);
        EXPECT_EQ(row.date, 0u);
        EXPECT_EQ(g_ReportCTAPCode, 9);
    }
    EXPECT_TRUE(WrapReportingFactory::Log().calls.empty());
    EXPECT_TRUE(g_FollowUps.empty());
    EXPECT_FALSE(taxdata::bo::GetDataFlags(g_CTaxCurrency.client_ref, g_CTaxCurrency.period_id, 1).GetClientIsInUse());
}

TEST_F(TaggedComputationTest, TwoCTAPsAskWhichCTAPAndCancelGivesNoReport) {
    LoadTwoCTAPs();
    WatchFollowUps();
    WatchingAgent agent("cancel\n");
    ua::ScopedAgent scoped(agent);
    // Mode 3 together with the post-and-mine output word would cause both follow-ups in a
    // completed run. Setting them here makes their absence a result of the cancel.
    g_CTaxCurrency.report_status = 3;
    RP_INIT_t row{};
    row.output_word = kTaggedOutputPostAndMine;
    RunTaggedComputationReport(&row);
    ASSERT_EQ(agent.seen.size(), 1u);
    EXPECT_EQ(agent.seen[0].title, "Corporation Tax Computation Print");
    EXPECT_TRUE(WrapReportingFactory::Log().calls.empty());
    EXPECT_TRUE(g_FollowUps.empty());
    // The option bit is set on the row even though the user cancels, so it cannot be read as a
    // sign that a report was made.
    EXPECT_EQ(row.option_word & kTaggedOptionBit, kTaggedOptionBit);
    // The client is marked in use for every CTAP (code 0).
    for (std::uint32_t n : {1u, 2u})
        EXPECT_TRUE(taxdata::bo::GetDataFlags(g_CTaxCurrency.client_ref, g_CTaxCurrency.period_id, n).GetClientIsInUse());
}

TEST_F(TaggedComputationTest, GroupingAllCTAPsGreysThePickerAndReportsEveryCTAP) {
    LoadTwoCTAPs();
    WatchingAgent agent(
        "tick Group all Corporation Tax Accounting Periods\n"
        "untick Group all Corporation Tax Accounting Periods\n"
        "tick Group all Corporation Tax Accounting Periods\n"
        "ok\n");
    ua::ScopedAgent scoped(agent);
    RP_INIT_t row{};
    RunTaggedComputationReport(&row);
    // The form is shown once per script line, three for the ticks and one for ok. Each view holds
    // the state before its own answer, so the picker is first seen disabled in the second view.
    ASSERT_EQ(agent.seen.size(), 4u);
    EXPECT_TRUE(PickerEnabled(agent.seen[0]));
    EXPECT_FALSE(PickerEnabled(agent.seen[1]));
    EXPECT_TRUE(PickerEnabled(agent.seen[2]));
    EXPECT_FALSE(PickerEnabled(agent.seen[3]));
    EXPECT_EQ(WrapReportingFactory::Log().calls, (std::vector<std::string>{"run", "endrun"}));
    // The row gets the end date of the last CTAP reported, here 31 March 2023 for the grouped run.
    EXPECT_EQ(row.date, static_cast<std::uint32_t>(Day(2023, 3, 31)));
    EXPECT_EQ(g_CTaxCurrency.report_date.GetDay(), Day(2023, 3, 31));
    EXPECT_EQ(g_ComputeCTAPCode, 7);
}

TEST_F(TaggedComputationTest, OneCTAPChosenOnTheForm) {
    LoadTwoCTAPs();
    // The script picks by position, and #2 is the second CTAP on the list. That needs a view of
    // its own, so two views are expected.
    WatchingAgent agent("choose Corporation Tax Accounting Period = #2\nok\n");
    ua::ScopedAgent scoped(agent);
    RP_INIT_t row{};
    RunTaggedComputationReport(&row);
    ASSERT_EQ(agent.seen.size(), 2u);  // the choice, then OK
    EXPECT_EQ(agent.seen[0].title, "Corporation Tax Computation Print");
    EXPECT_EQ(row.date, static_cast<std::uint32_t>(Day(2023, 3, 31)));
    EXPECT_EQ(g_CTaxCurrency.report_date.GetDay(), Day(2023, 3, 31));
    // Only the chosen CTAP is marked as in use, unlike the run over all CTAPs, which marks both.
    EXPECT_FALSE(taxdata::bo::GetDataFlags(g_CTaxCurrency.client_ref, g_CTaxCurrency.period_id, 1).GetClientIsInUse());
    EXPECT_TRUE(taxdata::bo::GetDataFlags(g_CTaxCurrency.client_ref, g_CTaxCurrency.period_id, 2).GetClientIsInUse());
}

TEST_F(TaggedComputationTest, TheCurrentCTAPOutputWordAsksNothing) {
    LoadTwoCTAPs();
    WatchingAgent agent("");
    ua::ScopedAgent scoped(agent);
    // With this output word the CTAP comes from the global code, so 7 has to be set before the
    // entry is called; LoadTwoCTAPs left it at 6, which is CTAP 1.
    g_ComputeCTAPCode = 7;
    RP_INIT_t row{};
    row.output_word = kTaggedOutputCurrentCTAP;
    RunTaggedComputationReport(&row);
    EXPECT_TRUE(agent.seen.empty());
    EXPECT_EQ(row.date, static_cast<std::uint32_t>(Day(2023, 3, 31)));
    EXPECT_EQ(WrapReportingFactory::Log().calls, (std::vector<std::string>{"run", "endrun"}));
    EXPECT_FALSE(taxdata::bo::GetDataFlags(g_CTaxCurrency.client_ref, g_CTaxCurrency.period_id, 1).GetClientIsInUse());
    EXPECT_TRUE(taxdata::bo::GetDataFlags(g_CTaxCurrency.client_ref, g_CTaxCurrency.period_id, 2).GetClientIsInUse());
}

TEST_F(TaggedComputationTest, PostingsBeforeTheRunAndDataMiningAfterItOnlyInReportModeThree) {
    // Both conditions are needed: the report mode must be 3 and the output word must ask for
    // posting and mining. Each of the last three cases breaks one of them and still expects the
    // report itself to run.
    const struct {
        std::int32_t mode;
        std::uint32_t output;
        bool follows;
    } cases[] = {{3, kTaggedOutputPostAndMine, true},
                 {2, kTaggedOutputPostAndMine, false},
                 {3, 0, false},
                 {0, kTaggedOutputPostAndMine, false}};
    LoadTwoCTAPs();
    WatchFollowUps();
    for (const auto& c : cases) {
        // Both logs are emptied for each case. Otherwise the calls of an earlier case would appear
        // in the copies taken by the hooks and the order could not be judged.
        g_FollowUps.clear();
        WrapReportingFactory::ResetLog();
        WatchingAgent agent("tick Group all Corporation Tax Accounting Periods\nok\n");
        ua::ScopedAgent scoped(agent);
        g_CTaxCurrency.report_status = c.mode;
        RP_INIT_t row{};
        row.output_word = c.output;
        RunTaggedComputationReport(&row);
        EXPECT_EQ(WrapReportingFactory::Log().calls, (std::vector<std::string>{"run", "endrun"}));
        if (!c.follows) {
            EXPECT_TRUE(g_FollowUps.empty()) << c.mode;
            continue;
        }
        ASSERT_EQ(g_FollowUps.size(), 2u);
        EXPECT_EQ(g_FollowUps[0].what, "post");
        // Posting is given code 0, for all CTAPs, because it happens before any is collected.
        // Mining gets 7, the code of the last CTAP the run left current.
        EXPECT_EQ(g_FollowUps[0].code, 0);
        EXPECT_TRUE(g_FollowUps[0].wrapperCallsBefore.empty());
        EXPECT_EQ(g_FollowUps[1].what, "mine");
        EXPECT_EQ(g_FollowUps[1].code, 7);
        EXPECT_EQ(g_FollowUps[1].wrapperCallsBefore, (std::vector<std::string>{"run", "endrun"}));
    }
}

TEST_F(TaggedComputationTest, ATwoTradeClientHasItsCapitalAllowancesRecomputedForEveryCTAP) {
    LoadTwoCTAPs();
    WatchFollowUps();
    const PMCO_INT_REF& client = g_CTaxCurrency.client_ref;
    // Two stored trades are what brings about the recomputation. Their dates are all 0, so neither
    // trade is limited to part of the period.
    ASSERT_TRUE(CCorpTaxReportContext::Trade::StoreTrade(client, CCorpTaxReportContext::Trade(1, "Retail", 0, 0)));
    ASSERT_TRUE(CCorpTaxReportContext::Trade::StoreTrade(client, CCorpTaxReportContext::Trade(2, "Repairs", 0, 0)));
    WatchingAgent agent("tick Group all Corporation Tax Accounting Periods\nok\n");
    ua::ScopedAgent scoped(agent);
    // The trade number is noted because the recomputation must leave the current trade as it found
    // it; code that runs afterwards reads the same global.
    const std::uint32_t tradeBefore = g_CTaxCurrency.trade_no;
    RP_INIT_t row{};
    RunTaggedComputationReport(&row);
    std::vector<long> codes;
    for (const FollowUpCall& f : g_FollowUps) {
        EXPECT_EQ(f.what, "capital allowances");
        EXPECT_EQ(f.wrapperCallsBefore, (std::vector<std::string>{"run", "endrun"}));
        codes.push_back(f.code);
    }
    // One call per CTAP, in order, and each after "endrun": the report has been completed by the
    // time the allowances are worked out again.
    EXPECT_EQ(codes, (std::vector<long>{6, 7}));
    EXPECT_EQ(g_CTaxCurrency.trade_no, tradeBefore);
}

TEST_F(TaggedComputationTest, TheCurrentCTAPEntryAlwaysBuildsTheDimensionalReport) {
    // A CTAP that ends before the dimensional family starts still gets the dimensional report, with the taxonomy
    // of its end date.
    LoadComputationClient(Day(2012, 4, 1), Day(2013, 3, 31), {1.0});
    BuildPostingMaster();
    g_ComputeCTAPCode = 6;
    const std::filesystem::path out = std::filesystem::path(kq::GetDataFolder()) / "out";
    rp_setoutputfolder(out.string());
    RP_INIT_t row{};
    std::snprintf(row.title, sizeof row.title, "%s", "Corporation Tax");
    // Only the text file is asked for here, yet the tagged document read below is expected as
    // well; it is not tied to the PDF output.
    row.output_flags = kRpOutputTextFile;
    std::snprintf(row.output_file, sizeof row.output_file, "%s", (out / "OLD-VAR.txt").c_str());
    RunTaggedComputationForCurrentCTAP(&row);
    EXPECT_EQ(row.option_word & kTaggedOptionBit, kTaggedOptionBit);
    EXPECT_EQ(row.date, static_cast<std::uint32_t>(Day(2013, 3, 31)));
    EXPECT_EQ(g_CTaxCurrency.report_date.GetDay(), Day(2013, 3, 31));
    std::ifstream in(out / "OLD-VAR.xhtml");
    // The extra brackets round the first argument keep the line from being read as the declaration
    // of a function. If the file is missing the text is empty and the document check fails.
    const std::string document((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto check = CheckTaggedDocument(document);
    EXPECT_TRUE(check.ok) << ctaxtest::Describe(check);
    // The period ends in March 2013, before the date in the schema's name: the oldest schema
    // expected in these tests also serves earlier periods.
    EXPECT_NE(check.schema.find("ct-2014-10-01.xsd"), std::string::npos);
    rp_setoutputfolder("");
}

TEST_F(TaggedComputationTest, TheReportsSharingTheContextBracketTheirRun) {
    LoadTwoCTAPs();
    for (auto entry : {&RunLoansToParticipatorsReport, &RunGroupAndConsortiumReport, &RunStructuresAndBuildingsReport}) {
        WrapReportingFactory::ResetLog();
        g_ComputeCTAPCode = 7;
        // The marker 9 must be replaced by 6, the first CTAP, while the compute code starts at 7
        // and is 7 again at the end because CTAP 2 is collected last.
        g_ReportCTAPCode = 9;
        RP_INIT_t row{};
        entry(&row);
        EXPECT_EQ(WrapReportingFactory::Log().calls, (std::vector<std::string>{"run", "endrun"}));
        // The run starts from the first CTAP and leaves the last CTAP it collected current.
        EXPECT_EQ(g_ComputeCTAPCode, 7);
        EXPECT_EQ(g_ReportCTAPCode, 6);
        // These reports leave the option word alone, whereas the tagged computation sets its
        // option bit on the row.
        EXPECT_EQ(row.option_word, 0u);
        EXPECT_EQ(row.date, static_cast<std::uint32_t>(Day(2023, 3, 31)));
    }
}

}  // namespace
