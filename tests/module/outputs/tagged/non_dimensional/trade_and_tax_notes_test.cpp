// The notes of the non-dimensional tagged computation that show the trade and the tax, built over figures put into a
// CTAP's calculators: the element names of the trade computation, the trade profit (loss) note of the single trade
// and of several trades, the summary of trading losses, the corporation tax chargeable note by financial year and
// the capital allowances note. Each document must pass the taxonomy check.
#include "../sections_fixture.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "busobjects/MultipleTrade.h"
#include "computation/calculators/CorpTaxCalcTradeProfitLoss.h"
#include "outputs/computation_report/calculators/CorpTaxCalcAssociatedCompanies.h"
#include "outputs/computation_report/calculators/CorpTaxCalcCapitalAllowances.h"
#include "outputs/computation_report/calculators/CorpTaxCalcCorporationTax.h"
#include "outputs/computation_report/calculators/CorpTaxCalcFinancialYears.h"
#include "outputs/computation_report/calculators/CorpTaxCalcTradingLosses.h"
#include "outputs/tagged/TaggedReportConstants.h"
#include "outputs/tagged/non_dimensional/CTAPReportDataNonDimensional.h"
#include "outputs/tagged/non_dimensional/CorpTaxReportNonDimensional.h"
#include "outputs/tagged/non_dimensional/sections/CorpTaxSectionsNonDimensional.h"
#include "records/client/IncomeTypes.h"
#include "records/computation_report/CorpTaxComputationOptionsModel.h"

namespace {

using namespace taggedtest;
using Orba::Tax::DAL::Wrappers::CMultipleTrade;
using Figures = std::function<void(CTAPReportDataNonDimensional&)>;
using TradeSection = CCorpTaxSectionTradeProfitLossNonDimensional;
using LossesSection = CCorpTaxSectionTradingLossesNonDimensional;
using TaxSection = CCorpTaxSectionCorporationTaxChargeableNonDimensional;
using AllowancesSection = CCorpTaxSectionCapitalAllowancesNonDimensional;

// The report of every CTAP of the loaded period with the test's figures put into each CTAP's calculators before
// any section is built.
class FiguresReport : public CCorpTaxReportNonDimensional {
public:
    // The callback is moved into the report and may be empty, since BuildSections tests it before
    // the call. It runs later, inside Process, so whatever a lambda captures by reference has to
    // live until then.
    FiguresReport(G_CURRENCY* client, Figures figures)
        : CCorpTaxReportNonDimensional(client, 0), figures_(std::move(figures)) {}
    // The base call comes first, so that the loop sees the CTAPData entries the base class leaves
    // behind. The callback then overwrites the calculators' records, and the notes print the
    // figures put in here instead of the ones worked out from the loaded client.
    void BuildSections() override {
        CCorpTaxReportNonDimensional::BuildSections();
        // A callback dereferences the calculators without a check, so entries that report
        // themselves empty are passed over. With a period of several CTAPs the same figures go
        // into each entry that is not empty.
        for (auto& [number, data] : ReportContext().CTAPData)
            if (!data.IsEmpty() && figures_) figures_(data);
    }

private:
    // Held by value, so a temporary lambda passed to Run stays alive as long as the report does.
    Figures figures_;
};

// The calculators' own records, which they hand out read-only, filled by the test.
TradeProfitLossFigures& Company(CTAPReportDataNonDimensional& d) {
    // The getter hands out a reference to the calculator's own record, so assigning through the
    // result changes what the section prints. Assigning to a copy would leave the note unchanged.
    return const_cast<TradeProfitLossFigures&>(d.tradeProfitLoss->GetCompanyFigures());
}
// The company's record serves the note of a single trade and the "Total" row when there are
// several; the records of the separate trades come from FindTradeLosses instead.
TradingLossesFigures& CompanyLosses(CTAPReportDataNonDimensional& d) {
    return const_cast<TradingLossesFigures&>(d.tradingLosses->GetCompanyLosses());
}

// The tests share one order of calls: LoadYear, then changes to the stored trades, the options or
// the client, then Run, then the readers below. The readers look into report_, so they need a Run
// before them. Changes made to the globals after Run are not seen by the report already built.
class TradeAndTaxNotesTest : public TaggedSectionsTest {
protected:
    // The default is the calendar year 2012, a single CTAP. The posting master is built after the
    // client is loaded, because it belongs to the client and period just set in the globals.
    void LoadYear(long start = Day(2012, 1, 1), long end = Day(2012, 12, 31)) {
        LoadOneCTAP(start, end);
        BuildPostingMaster();
    }
    // The option is saved under the current client and period, so LoadYear has to come first, and
    // the setting takes effect in the next Run. The function returns void because ASSERT_TRUE
    // contains a plain return.
    static void SuppressTradeComputation() {
        CCorpTaxComputationOptionsModel options(g_CTaxCurrency.client_no, g_CTaxCurrency.period_id, 0);
        options.setSuppressTradeComputation(true, true);
        ASSERT_TRUE(options.Save());
    }
    // The CTAP belongs to the loaded account period and not to the report, so a change made
    // through this pointer lasts over later calls of Run until the test sets it back.
    static CCTAP* FirstCTAP() { return g_CTaxCurrency.account_period->GetCTAPCollection()->Get(static_cast<CTAPNo>(1)); }

    // Builds a fresh report, processes it and checks its document against the taxonomy, so that a
    // test calling Run in a loop has the document of each pass checked. References to tables,
    // values or contexts taken from the previous report dangle after this call and must be fetched
    // again.
    void Run(const Figures& figures = nullptr) {
        // The old report is destroyed before the shared report state is reset and the new one is
        // constructed, so two reports do not exist at the same time.
        report_.reset();
        rp_reset();
        report_ = std::make_unique<FiguresReport>(&g_CTaxCurrency, figures);
        ASSERT_TRUE(report_->Process(nullptr));
        const auto check = ctaxtest::CheckTaggedDocument(report_->GetDocument());
        // An EXPECT and not an ASSERT: a document that fails the check is described in the output,
        // and the test still goes on to its own expectations.
        EXPECT_TRUE(check.ok) << ctaxtest::Describe(check);
    }
    // The first section of the type under the first CTAP's summary; null when there is none.
    template <typename T>
    const T* Section() const {
        // The path is fixed: the second top-level section holds the contents, and its first
        // subsection is the first CTAP's summary. The at() calls throw if the report has fewer
        // sections, which fails the test instead of reading past the end.
        const CXBRLSection* contents = report_->GetSections().at(1);
        const CXBRLSection* summary = contents->GetSubSections().at(0);
        for (const CXBRLSection* s : summary->GetSubSections())
            if (const auto* t = dynamic_cast<const T*>(s)) return t;
        return nullptr;
    }
    // A section can be present in the tree without having added a block, so both a missing section
    // and an empty one count as having no note.
    template <typename T>
    bool HasNote() const {
        const T* s = Section<T>();
        return s != nullptr && !s->GetBlocks().empty();
    }
    // The index counts the section's tables from 0. The section is dereferenced without a null
    // check, so a test that is not sure of the note asks HasNote first; an index past the last
    // table throws.
    template <typename T>
    const CXBRLTable& TableOf(std::size_t n = 0) const {
        return *TablesOf(*Section<T>()).at(n);
    }
    // One string per table row, with the cells parted by "|", so the position in the vector is
    // also the row's index in the table. A single rule shows as "-" and a double rule as "=": in a
    // table of six columns "|||=||" is a double rule in column 3, and "|||||" is an empty row.
    template <typename T>
    std::vector<std::string> LinesOf(std::size_t n = 0) const {
        return RowLines(TableOf<T>(n), Context());
    }
    const CXBRLReportContext* Context() const { return report_->GetContext(); }
    CCorpTaxReportContextNonDimensional& Report() { return report_->ReportContext(); }
    // The expected context for figures of the CTAP's whole year. The tags are compared with this
    // very pointer, so it must come from the same report as the tag.
    const CXBRLContext* Year() { return Report().GetCTAPData(static_cast<CTAPNo>(1)).YearContext; }
    // The one tag of a value; an empty tag when it has none or several.
    static CXBRLTag TagOf(const CXBRLDataValue* v) {
        // A null value also gives the empty tag. An element of "" therefore does not prove that
        // the cell exists; tests that need this check the row as well or ask for GetTags().empty()
        // on the value itself.
        return v != nullptr && v->GetTags().size() == 1 ? v->GetTags()[0] : CXBRLTag{};
    }
    // The value in the column of the first row labelled so.
    const CXBRLDataValue* Cell(const CXBRLTable& table, const std::string& label, int column) const {
        // FindRow answers -1 for a label that is not there, which becomes null here, just as for a
        // row with nothing in that column. The result can be given to TagOf unchecked, but has to
        // be tested before it is dereferenced.
        const int at = FindRow(table, label, Context());
        return at < 0 ? nullptr : CellValue(*table.GetRows().at(static_cast<std::size_t>(at)), column);
    }
    // The context keeps its notes as pairs of key and number. Looking for the key alone keeps the
    // tests free of the numbering, which depends on the notes that come before.
    bool NoteRegistered(const std::string& key) const {
        for (const auto& [k, number] : Context()->GetNotes())
            if (k == key) return true;
        return false;
    }

    // Null until the first Run, and replaced by each later one. It owns the sections, tables and
    // contexts that the readers above return.
    std::unique_ptr<FiguresReport> report_;
};

// ---- Element names ------------------------------------------------------------------------------------------------

TEST_F(TradeAndTaxNotesTest, TradeComputationElementNames) {
    // The cases pin down three things: codes whose name changes with the kind of client, such as
    // T20; codes with a name for one kind alone, such as T12, which has none for a property
    // company; and codes just outside the ranges, such as 0, -1, T21 and A102, which must give an
    // empty string and not read outside a table.
    const struct {
        char kind;  // 'T' row code, 'A' additions code, 'D' deductions code
        // Codes count from 1, so for the deductions the last valid code equals the number of
        // income type rows, and that number plus 1 is already outside.
        int code;
        bool property;
        // An empty string stands for a code that has no element; the figure of such a row is
        // printed without a tag.
        const char* name;
    } cases[] = {
        {'T', 12, false, "TradingProfitsIndividualTradeAdjustmentsRAndDSch12AdditionaDeduction"},
        {'T', 13, false, "TradingProfitsIndividualTradeAdjustmentsRAndDSch20AdditionaDeduction"},
        {'T', 12, true, ""},
        {'T', 0, true, ""},
        {'T', 7, true, ""},
        {'T', 11, true, ""},
        {'T', 14, true, ""},
        {'T', 15, false, ""},
        {'T', 15, true, "IncomeFromUKLandBuildingsAdjustmentsLandRemediationAdditionalDeduction"},
        {'T', 20, true, "IncomeFromUKLandAndBuildingsAdjustedProfitBeforeAPAdjustments"},
        {'T', 20, false, "TradingProfitsNetTradingProfits"},
        {'T', 19, false, "TradingProfitsTradingLossesUsedAgainstTradingProfitsOfThePeriod"},
        {'T', 21, false, ""},
        {'T', -1, false, ""},
        {'A', 77, true, "IncomeFromUKLandAndBuildingsAdjustmentsAllocatedFromOtherPropertyBusiness"},
        {'A', 77, false, "TradingProfitsIndividualTradeAdjustmentsAllocatedFromOtherPropertyBusiness"},
        {'A', 87, true, "IncomeFromUKLandAndBuildingsAdjustmentsWearAndTearAllowances"},
        {'A', 76, true, "IncomeFromUKLandBuildingsAdjustmentsBranchIncomeChargeableUnderCaseI"},
        {'A', 1, false, "TradingProfitsIndividualTradeAdjustmentsAccountancyLegalAndProfessionalFees"},
        {'A', 57, false, "TradingProfitsIndividualTradeAdjustmentsRAndDSch12AdditionaDeduction"},
        {'A', 60, false, "TradingProfitsIndividualTradeAdjustmentsRAndDSch20AdditionaDeduction"},
        {'A', 90, false, "TradingProfitsIndividualTradeAdjustmentsOtherMutualTrading"},
        {'A', 92, false, "TradingProfitsIndividualTradeAdjustmentsEmployeeShareAcquisitionAdjustment"},
        {'A', 101, false, "TradingProfitsIndividualTradeAdjustmentsVideoGameProductionCompanyCalculatedProfitOrLoss"},
        {'A', 0, false, ""},
        {'A', 91, false, ""},
        {'A', 93, true, ""},
        {'A', 95, false, ""},
        {'A', 102, false, ""},
        {'A', -1, false, ""},
        {'D', 9, true, "TradingProfitsIndividualTradePatentBoxAdjustment"},
        {'D', 9, false, "TradingProfitsIndividualTradePatentBoxAdjustment"},
        {'D', 2, false, "TradingProfitsIndividualTradeAdjustmentsFIIPerAccounts"},
        {'D', 2, true, "IncomeFromUKLandBuildingsAdjustmentsFIIPerAccounts"},
        {'D', 4, true, "IncomeFromUKLandAndBuildingsAdjustmentsPropertyIncomePerAccounts"},
        {'D', 4, false, "TradingProfitsIndividualTradeAdjustmentsPropertyIncomePerAccounts"},
        {'D', 3, false, "TradingProfitsIndividualTradeAdjustmentsNTLRPerAccounts"},
        {'D', 6, false, "TradingProfitsIndividualTradeAdjustmentsCaseVProfitOrLossPerAccounts"},
        {'D', 8, false, "TradingProfitsIndividualTradeAdjustmentsCaseVIProfitOrLossPerAccounts"},
        {'D', 0, false, ""},
        {'D', static_cast<int>(IncomeTypeRows().size()) + 1, false, ""},  // one past the last row: never read
        {'D', 1000000, true, ""},
    };
    // The table is run through before a client is loaded. The forms taking a bool need no report,
    // unlike the ones taking a report context further down.
    for (const auto& c : cases) {
        const std::string name = c.kind == 'T'   ? TradeSection::GetTradeTagName(c.code, c.property)
                                 : c.kind == 'A' ? TradeSection::GetAdditionTagName(c.code, c.property)
                                                 : TradeSection::GetDeductionTagName(c.code, c.property);
        EXPECT_EQ(name, c.name) << c.kind << c.code << (c.property ? " property" : "");
        // Every name given is one of the taxonomy's.
        if (!name.empty()) {
            // The comparison above would still hold if the table and the code shared the same
            // misspelling. Looking the name up in the taxonomy's own list catches that.
            EXPECT_EQ(ctaxtest::NonDimensionalTaxonomyNames().count(name), 1u) << name;
        }
    }
    // Every additions code's name is the taxonomy's, for both kinds of client.
    for (int code = 1; code <= 101; ++code)
        for (bool property : {false, true}) {
            // This sweep reaches the codes not listed in the table above. It checks just that a
            // name, where one is given, exists in the taxonomy; which name belongs to which code
            // is settled by the listed cases.
            const std::string name = TradeSection::GetAdditionTagName(code, property);
            if (!name.empty()) {
                EXPECT_EQ(ctaxtest::NonDimensionalTaxonomyNames().count(name), 1u) << name;
            }
        }
    // The report-context form reads the client's kind from the report's copy of the client record.
    LoadYear();
    // Subtype 1 makes the client a property company. It is set after LoadYear, which loads the
    // client, and before Run, which builds the report from the client record; set later it would
    // not reach the report's copy.
    g_CTaxCurrency.subtype = 1;
    // Run without figures is enough here, because the names depend on the client's kind and not on
    // amounts.
    Run();
    // The same codes as in the table above, T12, T20 and A77, so the form taking the report
    // context must agree with the form taking true for a property company.
    EXPECT_EQ(TradeSection::GetTradeTagName(12, Report()), "");
    EXPECT_EQ(TradeSection::GetTradeTagName(20, Report()),
              "IncomeFromUKLandAndBuildingsAdjustedProfitBeforeAPAdjustments");
    EXPECT_EQ(TradeSection::GetAdditionTagName(77, Report()),
              "IncomeFromUKLandAndBuildingsAdjustmentsAllocatedFromOtherPropertyBusiness");
    EXPECT_EQ(AllowancesSection::GetPoolTagName(11, Report()), "IncomeFromUKLandBuildingsSpecialRatePoolTotalAllowances");
}

// Pool codes start at 0 and not at 1: code 0 names the trade itself and has an element for a
// trading client alone. Code 14 is the last with a name, so 15 and -1 must give an empty string.
TEST_F(TradeAndTaxNotesTest, PoolElementNames) {
    const struct {
        int code;
        bool property;
        const char* name;
    } cases[] = {
        {0, false, "TradingProfitsIndividualTradeDescriptionOfTrade"},
        {0, true, ""},
        {4, false, "TradingProfitsIndividualTradePMAGeneralPoolBalancingAllowances"},
        {10, false, "TradingProfitsIndividualTradeSpecialRatePoolBalancingAllowance"},
        {5, false, "TradingProfitsIndividualTradePMAGeneralPoolWritingDownAllowances"},
        {11, false, "TradingProfitsIndividualTradeSpecialRatePoolWritingDownAllowance"},
        {13, true, "IncomeFromUKLandBuildingsBalancingCharges"},
        {14, true, "IncomeFromUKLandBuildingsCapitalAllowancesTotalAllowances"},
        {15, false, ""},
        {-1, true, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(AllowancesSection::GetPoolTagName(c.code, c.property), c.name) << c.code;
    // The sweep starts at 0 because 0 is a valid code here, unlike in the additions.
    for (int code = 0; code <= 14; ++code)
        for (bool property : {false, true}) {
            const std::string name = AllowancesSection::GetPoolTagName(code, property);
            if (!name.empty()) {
                EXPECT_EQ(ctaxtest::NonDimensionalTaxonomyNames().count(name), 1u) << name;
            }
        }
}

// ---- Trade profit (loss) -----------------------------------------------------------------------------------------

TEST_F(TradeAndTaxNotesTest, ASingleTradesLossShowsTheLossAndANilNetTradingProfit) {
    LoadYear();
    Run([](CTAPReportDataNonDimensional& d) {
        TradeProfitLossFigures& f = Company(d);
        // The record is emptied before it is filled, so that nothing the calculator worked out
        // from the loaded client remains in it. The fields not set below then hold the defaults of
        // the struct.
        f = TradeProfitLossFigures{};
        // A loss is put in as a negative result. With -4000 as the adjusted result and 0 as the
        // profit after losses, the note has to show "(4,000)" in one row and a nil profit in a row
        // of its own.
        f.ctap_profit_per_accounts = -4000;
        f.adjusted_result = -4000;
        f.profit_after_losses = 0;
    });
    // An ASSERT, because the lines below dereference the section and its first table.
    ASSERT_TRUE(HasNote<TradeSection>());
    EXPECT_TRUE(NoteRegistered("CTAP1.NetTradingProfit"));
    EXPECT_EQ(Section<TradeSection>()->GetSectionTitle().find(" - Trading Profit (Loss)") != std::string::npos, true);
    const CXBRLTable& table = TableOf<TradeSection>();
    // Pairs of width and spacing, from left to right: the description, the note reference and the
    // four money columns from kM1 to kM4.
    std::vector<std::pair<int, unsigned>> columns;
    for (const auto& c : table.GetColumns()) columns.emplace_back(c->GetWidth(), c->GetSpacing());
    EXPECT_EQ(columns, (std::vector<std::pair<int, unsigned>>{{20, 17}, {6, 10}, {10, 6}, {10, 4}, {10, 4}, {10, 6}}));
    const auto lines = LinesOf<TradeSection>();
    const int loss = FindRow(table, "Trading losses", Context());
    // FindRow gives -1 for a missing row, which would turn into a huge index when cast to
    // std::size_t, so the test stops here in that case.
    ASSERT_GE(loss, 0);
    EXPECT_EQ(CellText(*table.GetRows()[static_cast<std::size_t>(loss)], TradeSection::kM2, Context()), "(4,000)");
    // Rows and lines share their index, so loss + 1 is the row just below the loss: a double rule
    // in the same column, which closes that figure.
    EXPECT_EQ(lines.at(static_cast<std::size_t>(loss + 1)), "|||=||");
    const int net = FindRow(table, "Net trading profit", Context());
    // Exactly one row, the rule, stands between the loss and the net trading profit.
    ASSERT_EQ(net, loss + 2);
    const CXBRLDataValue* v = CellValue(*table.GetRows()[static_cast<std::size_t>(net)], TradeSection::kM3);
    ASSERT_NE(v, nullptr);
    // The zero has to be there as a value, not as an empty cell, because the nil profit is itself
    // stated with a tag.
    EXPECT_DOUBLE_EQ(v->GetNumericValue(), 0.0);
    EXPECT_EQ(TagOf(v), (CXBRLTag{"TradingProfitsNetTradingProfits", Report().MoneyAttributes.get(), Year(), nullptr, true}));
    EXPECT_EQ(lines.at(static_cast<std::size_t>(net + 1)), "||||=|");
    // The loss per accounts is labelled and tagged as the profit per accounts.
    const CXBRLDataValue* perAccounts = CellValue(*table.GetRows()[0], TradeSection::kM2);
    ASSERT_NE(perAccounts, nullptr);
    EXPECT_EQ(TagOf(perAccounts).element, "TradingProfitsIndividualTradeProfitPerAccounts");
}

TEST_F(TradeAndTaxNotesTest, TheProfitPerAccountsRowByTradingAndTheSuppressedComputation) {
    LoadYear();
    // Shared by the three runs below, so that trading or not trading and the suppression option
    // are what differ between them, not the figures.
    const auto zero = [](CTAPReportDataNonDimensional& d) {
        Company(d) = TradeProfitLossFigures{};
        Company(d).apportionment_factor = 1.0;
    };
    // A zero profit in a trading CTAP prints "-", tagged as a dash.
    Run(zero);
    // This reference belongs to the first report. The next Run destroys that report, so the later
    // part fetches its table again under another name.
    const CXBRLTable& table = TableOf<TradeSection>();
    const CXBRLDataValue* dash = CellValue(*table.GetRows().at(0), TradeSection::kM2);
    ASSERT_NE(dash, nullptr);
    EXPECT_EQ(dash->GetPrintedText(Context()), "-");
    EXPECT_EQ(TagOf(dash).element, "TradingProfitsIndividualTradeProfitPerAccounts");
    // Not trading: no row at all.
    FirstCTAP()->SetIsTrading(false);
    Run(zero);
    // With zero figures and no trading the note may be left out altogether. Both outcomes are
    // accepted, and the rows are looked at only if there is a note.
    if (HasNote<TradeSection>()) {
        const CXBRLTable& t = TableOf<TradeSection>();
        // Either the first row has nothing in that column or it holds something other than the
        // dash; both show that the zero profit row has gone.
        EXPECT_EQ(CellValue(*t.GetRows().at(0), TradeSection::kM2) == nullptr ||
                      CellText(*t.GetRows().at(0), TradeSection::kM2, Context()) != "-",
                  true);
        for (const auto& line : LinesOf<TradeSection>()) EXPECT_EQ(line.find("per accounts"), std::string::npos) << line;
    }
    // The flag stays in the loaded account period between runs. It is put back so that the absence
    // of the notes below comes from the suppression option and not from a CTAP that is not
    // trading.
    FirstCTAP()->SetIsTrading(true);
    // With the trade computation suppressed the section adds nothing, not even its note.
    SuppressTradeComputation();
    Run(zero);
    EXPECT_FALSE(HasNote<TradeSection>());
    EXPECT_FALSE(NoteRegistered("CTAP1.NetTradingProfit"));
    // The option also takes away the trading losses and the capital allowances notes, not just the
    // trade's own.
    EXPECT_FALSE(HasNote<LossesSection>());
    EXPECT_FALSE(HasNote<AllowancesSection>());
}

// The figures add up as in a real computation: 10,000 per accounts, plus additions of 1,200 + 300
// = 1,500, less deductions of 700 + 800 = 1,500, gives 10,000; less 2,500 of losses brought
// forward leaves 7,500. The totals are put in by hand, so a changed line needs its total changed
// with it.
TEST_F(TradeAndTaxNotesTest, AdditionsDeductionsAndLossesBroughtForwardOfTheSingleTrade) {
    LoadYear();
    Run([](CTAPReportDataNonDimensional& d) {
        TradeProfitLossFigures& f = Company(d);
        f = TradeProfitLossFigures{};
        f.apportionment_factor = 1.0;
        f.ctap_profit_per_accounts = 10000;
        f.depreciation = 1200;
        // The account carries the code from which the element is chosen. The lines built on an
        // empty account further down have no such code and stay untagged.
        f.disallowed_expense_lines.push_back(TradeAdjustmentLine{"Entertaining", 300, BT_ORBA_ACCOUNT{1, 0, 0, 12}});
        f.group320_lines.push_back(TradeAdjustmentLine{"Uncoded", 0, BT_ORBA_ACCOUNT{}});  // zero: no row
        f.additions_total = 1500;
        // The 9 in this account is the deductions code that the element name test pairs with the
        // patent box adjustment.
        f.type4_lines.push_back(TradeAdjustmentLine{"Patent box", 700, BT_ORBA_ACCOUNT{2, 0, 0, 9}});
        f.group311_lines.push_back(TradeAdjustmentLine{"Other income", 0, BT_ORBA_ACCOUNT{}});  // zero still a row
        f.capital_allowances = 800;
        f.deductions_total = 1500;
        f.adjusted_result = 10000;
        f.losses_bf_used = 2500;
        f.profit_after_losses = 7500;
    });
    const CXBRLTable& table = TableOf<TradeSection>();
    const auto tag = [&](const std::string& label, int column) {
        return TagOf(Cell(table, label, column)).element;
    };
    EXPECT_EQ(tag("Depreciation", TradeSection::kM1), "TradingProfitsIndividualTradeAdjustmentsDepreciation");
    EXPECT_EQ(tag("Entertaining", TradeSection::kM1), "TradingProfitsIndividualTradeAdjustmentsEntertaining");
    // Together with the "Other income" check below this fixes a difference between the two lists:
    // a zero line of group320_lines is dropped, while a zero line of group311_lines keeps its row.
    EXPECT_EQ(FindRow(table, "Uncoded", Context()), -1);
    EXPECT_EQ(tag("Patent box", TradeSection::kM1), "TradingProfitsIndividualTradePatentBoxAdjustment");
    EXPECT_GE(FindRow(table, "Other income", Context()), 0);
    // The row exists, as just checked, but its account has no code, so the value is printed
    // without a tag.
    EXPECT_TRUE(Cell(table, "Other income", TradeSection::kM1)->GetTags().empty());
    EXPECT_EQ(tag("Capital allowances", TradeSection::kM1),
              "TradingProfitsIndividualTradeCapitalAllowancesNetAllowancesCharges");
    // The note column holds a reference object and not text. A missing row, an empty cell and a
    // value of another type all end as null here, and the ASSERT below catches the three of them.
    const auto* note = dynamic_cast<const CXBRLNoteRef*>(Cell(table, "Capital allowances", TradeSection::kNote));
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->GetKey(), "CTAP1.CapitalAllowances");
    // The profit before the losses brought forward carries the plus sign; the losses used their own element.
    const CXBRLDataValue* profit = Cell(table, "Trading Profit", TradeSection::kM2);
    EXPECT_EQ(TagOf(profit), (CXBRLTag{"TradingProfitsIndividualTradeNetTradingProfitsIndividualTrade",
                                       Report().PlusSignAttributes.get(), Year(), nullptr, true}));
    EXPECT_EQ(tag("Less: Trading losses brought forward", TradeSection::kM2),
              "TradingProfitsTradingLossesUsedAgainstTradingProfitsOfThePeriod");
    // With a single trade the net profit stands in kM3; with several trades the summary's net
    // profit moves on to kM4.
    const CXBRLDataValue* net = Cell(table, "Net trading profit", TradeSection::kM3);
    ASSERT_NE(net, nullptr);
    EXPECT_DOUBLE_EQ(net->GetNumericValue(), 7500);
    // The deductions' total stands negative under its rule.
    bool totalFound = false;
    // The total has no label to search by, so every line is compared. "||-|(1,500)||" is a rule in
    // kM1, closing the column of the single deductions, and the total beside it in kM2. The figure
    // was put in as a positive 1,500.
    for (const auto& line : LinesOf<TradeSection>()) totalFound = totalFound || line == "||-|(1,500)||";
    EXPECT_TRUE(totalFound);
}

// The research deduction is one concept of the trade: one row with a figure carries it; with the company's own
// research and its sub-contracted research both printed the rows stay untagged and their sum is stated once, unseen.
TEST_F(TradeAndTaxNotesTest, TheResearchDeductionIsStatedOnce) {
    LoadYear();
    // The name comes from the section's own function, so this test follows that function, while
    // the spelling is held by the element name test.
    const std::string research = TradeSection::GetTradeTagName(TradeSection::kResearchDeduction, false);
    // With an empty name the comparisons below would mean nothing, since an untagged row also
    // gives "".
    ASSERT_FALSE(research.empty());
    const struct {
        double own, subcontracted;
        bool ownTagged, subcontractedTagged;
        const char* hidden;  // the unprinted sum, or null
    } cases[] = {
        {2000, 0, true, false, nullptr},
        {0, 1000, false, true, nullptr},
        {2000, 1000, false, false, "3000"},
        {2000.4, 999.6, false, false, "3000"},  // as printed: 2,000 and 1,000
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.own) + " " + std::to_string(c.subcontracted));
        // The case is captured by reference, which is sound because the callback runs within this
        // call of Run, while the case is still in scope.
        Run([&c](CTAPReportDataNonDimensional& d) {
            TradeProfitLossFigures& f = Company(d);
            f = TradeProfitLossFigures{};
            f.apportionment_factor = 1.0;
            f.ctap_profit_per_accounts = 50000;
            f.rd_enhanced_deduction = c.own;
            f.subcontracted_research = c.subcontracted;
            // The figures that follow are derived to keep the computation consistent: for 2,000
            // and 1,000 the deductions are 3,000 and the result is 47,000.
            f.deductions_total = c.own + c.subcontracted;
            f.adjusted_result = 50000 - f.deductions_total;
            f.profit_after_losses = f.adjusted_result;
        });
        const CXBRLTable& table = TableOf<TradeSection>();
        // A zero deduction is not looked at. The element "" expected for it would also come from a
        // missing row, so the comparison would prove nothing.
        if (c.own != 0)
            EXPECT_EQ(TagOf(Cell(table, "Research & Development enhanced deduction", TradeSection::kM1)).element,
                      c.ownTagged ? research : "");
        if (c.subcontracted != 0)
            EXPECT_EQ(TagOf(Cell(table, "Sub Contracted research enhanced deduction", TradeSection::kM1)).element,
                      c.subcontractedTagged ? research : "");
        // Comparing whole vectors checks the number of hidden facts as well as the value: one fact
        // of "3000" when both rows are printed, none otherwise.
        std::vector<std::string> hidden;
        for (const CXBRLHiddenTag& h : Context()->GetHiddenTags())
            if (h.tag.element == research) hidden.push_back(h.value);
        EXPECT_EQ(hidden, c.hidden != nullptr ? std::vector<std::string>{c.hidden} : std::vector<std::string>{});
        // Run has already checked this document; it is read a second time to get at the facts
        // found in it.
        const auto check = ctaxtest::CheckTaggedDocument(report_->GetDocument());
        int facts = 0;
        // The colon before the name and the space after it mark the limits of the element name, so
        // that a longer name containing this one is not counted.
        for (const auto& [key, value] : check.values) facts += key.find(":" + research + " ") != std::string::npos;
        // The rule behind the four cases: whether the tag sits on a printed row or is hidden, the
        // document states the concept once.
        EXPECT_EQ(facts, 1);
    }
}

// With several trades each block ends in kM3, and kM4 is kept for the summary of the whole CTAP.
// The loop runs the same trades with Mill making a loss and then a profit, since both the end of
// Mill's block and the summary depend on the sign.
TEST_F(TradeAndTaxNotesTest, SeveralTradesEachWithItsBlockAndTheSummary) {
    LoadYear();
    // Two trades in the CTAP, one begun on the CTAP's last day (left out) and one before the CTAP.
    ASSERT_TRUE(CMultipleTrade::StoreTrade(g_CTaxCurrency.client_ref, CMultipleTrade(7, "Shop", Day(2010, 1, 1), 0, "SHOP")));
    // The fourth argument is the end date, and 0 stands for a trade that has not ended.
    ASSERT_TRUE(CMultipleTrade::StoreTrade(g_CTaxCurrency.client_ref, CMultipleTrade(8, "Mill", Day(2011, 1, 1), 0, "MILL")));
    // This trade begins within the CTAP by a single day, the last one, which makes it the boundary
    // case for leaving a trade out of the note.
    ASSERT_TRUE(CMultipleTrade::StoreTrade(g_CTaxCurrency.client_ref, CMultipleTrade(9, "Late", Day(2012, 12, 31), 0, "LATE")));
    for (double millResult : {-3000.0, 1000.0}) {
        Run([&](CTAPReportDataNonDimensional& d) {
            // The calculator has a record for trade 9 as well, so leaving it out is the work of
            // the section and not of the calculator.
            for (std::uint32_t id : {7u, 8u, 9u}) {
                TradeProfitLossFigures* f = d.tradeProfitLoss->FindTradeFigures(id);
                ASSERT_NE(f, nullptr) << id;
                *f = TradeProfitLossFigures{};
                // Emptying the record also clears its trade id, which has to be put back so that
                // the record still belongs to its trade.
                f->trade_id = id;
                f->apportionment_factor = 1.0;
            }
            TradeProfitLossFigures& shop = *d.tradeProfitLoss->FindTradeFigures(7);
            shop.ctap_profit_per_accounts = shop.adjusted_result = shop.profit_after_losses = 5000;
            TradeProfitLossFigures& mill = *d.tradeProfitLoss->FindTradeFigures(8);
            mill.ctap_profit_per_accounts = mill.adjusted_result = millResult;
            // A trade's loss does not become a negative profit: with -3,000 the profit after
            // losses is 0, and the loss is shown apart.
            mill.profit_after_losses = millResult < 0 ? 0 : millResult;
        });
        const CXBRLTable& table = TableOf<TradeSection>();
        const auto lines = LinesOf<TradeSection>();
        const int shop = FindRow(table, "Shop", Context());
        const int mill = FindRow(table, "Mill", Context());
        ASSERT_EQ(shop, 0) << "no empty row before the first block";
        ASSERT_GT(mill, shop);
        // Six empty cells make five bars. The row directly above Mill's name is the separator, and
        // Shop at row 0 shows that none is put before the first block.
        EXPECT_EQ(lines.at(static_cast<std::size_t>(mill - 1)), "|||||") << "one empty row between blocks";
        EXPECT_EQ(FindRow(table, "Late", Context()), -1);
        const CXBRLDataValue* name = CellValue(*table.GetRows()[0], 0);
        ASSERT_NE(name, nullptr);
        EXPECT_TRUE(name->IsBold());
        // The tuples are kept by trade id. The name's tag points at the tuple of trade 7, which
        // ties the description to the right one of the trades.
        const auto& tuples = *Report().GetCTAPData(static_cast<CTAPNo>(1)).TradeTuples;
        ASSERT_EQ(name->GetTags().size(), 1u);
        EXPECT_EQ(name->GetTags()[0].element, "TradingProfitsIndividualTradeDescriptionOfTrade");
        EXPECT_EQ(name->GetTags()[0].tuple, tuples.at(7));
        // A trade with a loss ends on its loss in M3; a profit on its adjusted profit.
        if (millResult < 0) {
            // In this pass Mill is the one trade with a loss, so the first row found with this
            // label is Mill's. The value stays negative.
            const CXBRLDataValue* loss = Cell(table, "Adjusted trading losses", TradeSection::kM3);
            ASSERT_NE(loss, nullptr);
            EXPECT_DOUBLE_EQ(loss->GetNumericValue(), -3000);
            // The search is given Mill's row to start from, because Shop's block above ends on a
            // profit and has a row with this label.
            EXPECT_EQ(FindRow(table, "Adjusted trading profit", Context(), mill), -1);
        } else {
            EXPECT_GE(FindRow(table, "Adjusted trading profit", Context(), mill), 0);
        }
        // The summary: net trading profit (tagged only when not negative) and the losses.
        const int summary = FindRow(table, "Summary", Context());
        ASSERT_GT(summary, mill);
        const CXBRLDataValue* net = Cell(table, "Net trading profit", TradeSection::kM4);
        ASSERT_NE(net, nullptr);
        // The summary adds the profits after losses: 5,000 + 0 when Mill makes a loss, 5,000 +
        // 1,000 = 6,000 when it makes a profit. Mill's loss of 3,000 is not taken off here but
        // shown in the row below.
        EXPECT_DOUBLE_EQ(net->GetNumericValue(), millResult < 0 ? 5000 : 6000);
        EXPECT_EQ(TagOf(net).element, "TradingProfitsNetTradingProfits");
        EXPECT_EQ(TagOf(net).context, Year());
        const CXBRLDataValue* losses = Cell(table, "Losses arising in the CTAP", TradeSection::kM4);
        ASSERT_NE(losses, nullptr);
        // The row of losses stays in the summary with a zero when no trade made a loss, which is
        // why the ASSERT above holds in both passes.
        EXPECT_DOUBLE_EQ(losses->GetNumericValue(), millResult < 0 ? -3000 : 0);
        EXPECT_EQ(lines.back(), "|||||=");
    }
    // A summary of a net loss is not tagged.
    Run([](CTAPReportDataNonDimensional& d) {
        for (std::uint32_t id : {7u, 8u}) {
            TradeProfitLossFigures* f = d.tradeProfitLoss->FindTradeFigures(id);
            *f = TradeProfitLossFigures{};
            f->trade_id = id;
            // Shop's profit is 2,000 and Mill's loss leaves a profit after losses of 0. The 2,500
            // set against Shop is more than those two give together, which pushes the summary's
            // net figure below zero.
            f->adjusted_result = id == 7 ? 2000 : -500;
            f->profit_after_losses = id == 7 ? 2000 : 0;
            f->utilised_against_other_trades = id == 7 ? -2500 : 0;  // more than its profit set against it
        }
    });
    const CXBRLDataValue* net = Cell(TableOf<TradeSection>(), "Net trading profit", TradeSection::kM4);
    ASSERT_NE(net, nullptr);
    EXPECT_LT(net->GetNumericValue(), 0);
    EXPECT_TRUE(net->GetTags().empty());
}

// The figures follow one line: 12,345.5 × 0.8 = 9,876.4, put in as 9,876; plus 1 and less 100
// gives 9,777; less charges of 777 gives 9,000. The property company gets the same kind of table
// as a trade, with other labels and elements.
TEST_F(TradeAndTaxNotesTest, APropertyCompanysBlockItsChargesAndItsApportionment) {
    // A period of fifteen months: the first CTAP takes 366 of its days.
    LoadComputationClient(Day(2011, 10, 1), Day(2012, 12, 31), {0.8, 0.2});
    BuildPostingMaster();
    g_ComputeCTAPCode = 6;
    g_CurrentCTAPCode = 6;
    // Set after the client is loaded and before Run, because the report reads the client's kind
    // from the record it is built with.
    g_CTaxCurrency.subtype = 1;
    Run([](CTAPReportDataNonDimensional& d) {
        TradeProfitLossFigures& f = Company(d);
        f = TradeProfitLossFigures{};
        f.profit_per_accounts = 12345.5;
        f.ctap_profit_per_accounts = 9876;
        f.apportionment_factor = 0.8;
        // The days of the whole period as they are to be printed. The test puts the number in
        // itself, and the apportionment line below shows it as the second part of 366/457.
        f.apportionment_days = 457;
        // A line with a zero amount and no account code. Its row must still be printed, unlike a
        // zero line of group320_lines, but without an element.
        f.group310_addback_lines.push_back(TradeAdjustmentLine{"Loan interest", 0, BT_ORBA_ACCOUNT{}});
        f.rent_receivable = 100;  // no element for a property company
        f.deductions_total = 100;
        f.additions_total = 1;  // the loan line's zero still stands
        f.adjusted_profit_before_charges = 9777;
        // Put in as a positive amount; the section prints it as a deduction, "(777)".
        f.trading_charges = 777;
        f.adjusted_result = 9000;
        f.profit_after_losses = 9000;
    });
    ASSERT_TRUE(HasNote<TradeSection>());
    EXPECT_NE(Section<TradeSection>()->GetSectionTitle().find(" - Income from UK Land and Buildings"), std::string::npos);
    const CXBRLTable& table = TableOf<TradeSection>();
    // The apportionment line with the pound sign of this system.
    EXPECT_EQ(CellText(*table.GetRows().at(1), 0, Context()), "  (366/457 of \u00a312345.50)");
    EXPECT_EQ(TagOf(Cell(table, "Loan interest", TradeSection::kM1)).element, "");
    // Needed beside the check above, because a missing row would also give an empty element there.
    // The two together say that the row is printed and not tagged.
    EXPECT_NE(FindRow(table, "Loan interest", Context()), -1);
    EXPECT_TRUE(Cell(table, "Rent receivable", TradeSection::kM1)->GetTags().empty());
    // The trading charges refer to the chargeable gains note.
    const auto* note = dynamic_cast<const CXBRLNoteRef*>(Cell(table, "Less: Trading charges", TradeSection::kNote));
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->GetKey(), "CTAP1.ChargeableGains");
    EXPECT_EQ(CellText(*table.GetRows()[static_cast<std::size_t>(FindRow(table, "Less: Trading charges", Context()))],
                       TradeSection::kM2, Context()),
              "(777)");
    const CXBRLDataValue* net = Cell(table, "Net property profit", TradeSection::kM3);
    ASSERT_NE(net, nullptr);
    EXPECT_EQ(TagOf(net).element, "IncomeFromUKLandAndBuildingsAdjustedProfitBeforeAPAdjustments");
    // The exchange-rate note follows in a table of its own, even with an empty text.
    const auto tables = TablesOf(*Section<TradeSection>());
    // The second table is indexed in the next line, so the test stops here when it is missing.
    ASSERT_EQ(tables.size(), 2u);
    EXPECT_EQ(RowLines(*tables[1], Context()), (std::vector<std::string>{"", ""}));
}

// ---- Trading losses ----------------------------------------------------------------------------------------------

TEST_F(TradeAndTaxNotesTest, LossesBroughtForwardUsedAgainstTheTradesProfit) {
    LoadYear();
    // The row shows the smaller of the trade's profit of 300 and what is left of the 1,000 brought
    // forward. With 200 used elsewhere 800 is left, so 300 is utilised; with 900 just 100 is left.
    // With 1,000 nothing is left and with 1,200 the rest is negative, and the row is dropped in
    // both cases.
    const struct {
        double usedElsewhere;
        const char* utilised;  // "" when the row is left out
    } cases[] = {{200, "(300)"}, {900, "(100)"}, {1000, ""}, {1200, ""}};
    for (const auto& c : cases) {
        Run([&](CTAPReportDataNonDimensional& d) {
            TradingLossesFigures& r = CompanyLosses(d);
            r = TradingLossesFigures{};
            r.losses_bf = 1000;
            r.trading_result = 300;
            r.bf_used_elsewhere = c.usedElsewhere;
            // A fixed figure that does not follow from the others. The test checks that the row is
            // there and where it stands, not its amount.
            r.losses_cf = 400;
        });
        ASSERT_TRUE(HasNote<LossesSection>()) << c.usedElsewhere;
        EXPECT_TRUE(NoteRegistered("CTAP1.TradingLosses"));
        const CXBRLTable& table = TableOf<LossesSection>();
        EXPECT_EQ(CellText(*table.GetRows()[0], LossesSection::kM2, Context()), "1,000");
        // When it is printed, the row comes directly below the losses brought forward at row 0.
        const int at = FindRow(table, "Utilised S393(1)", Context());
        if (*c.utilised == '\0') {
            EXPECT_EQ(at, -1) << c.usedElsewhere;
        } else {
            ASSERT_EQ(at, 1) << c.usedElsewhere;
            EXPECT_EQ(CellText(*table.GetRows()[1], LossesSection::kM2, Context()), c.utilised);
        }
        const auto lines = LinesOf<LossesSection>();
        EXPECT_EQ(lines.back(), "|||=");
        // The last row is the double rule, so the losses carried forward stand in the one before
        // it.
        EXPECT_EQ(CellText(*table.GetRows()[table.GetRows().size() - 2], 0, Context()), "Losses carried forward");
    }
    // Nothing to show: no note.
    Run([](CTAPReportDataNonDimensional& d) { CompanyLosses(d) = TradingLossesFigures{}; });
    // After an emptied record neither the section's content nor the note key may remain, as
    // otherwise another note could refer to a note that is not printed.
    EXPECT_FALSE(HasNote<LossesSection>());
    EXPECT_FALSE(NoteRegistered("CTAP1.TradingLosses"));
}

// The surrender of 1,500 takes the loss from 5,000 to 3,500; the claim of 1,000 leaves 2,500;
// adding the 2,000 brought forward and taking off the 300 used gives 4,200 carried forward.
// Without a surrender the same steps give 5,000, 4,000 and 5,700.
TEST_F(TradeAndTaxNotesTest, ALossSurrenderedToTheGroupMovesTheLaterFiguresToTheOuterColumn) {
    LoadYear();
    for (double surrendered : {0.0, 1500.0}) {
        Run([&](CTAPReportDataNonDimensional& d) {
            TradingLossesFigures& r = CompanyLosses(d);
            r = TradingLossesFigures{};
            r.trading_result = -5000;
            r.surrendered_to_group = surrendered;
            r.loss_after_group_surrender = 5000 - surrendered;
            r.current_year_claim = 1000;
            r.losses_bf = 2000;
            r.loss_against_investment_income = 300;
            r.loss_remaining = 4000 - surrendered;
            r.losses_cf = 5700 - surrendered;
        });
        const CXBRLTable& table = TableOf<LossesSection>();
        // With a surrender kM1 is taken by the loss and its reduction to 3,500, so what follows
        // moves out to kM2. Without one the whole note stays in kM1.
        const int later = surrendered != 0 ? LossesSection::kM2 : LossesSection::kM1;
        // The result was put in as -5,000 but is printed without brackets, since this note speaks
        // of losses and shows them as positive amounts.
        EXPECT_EQ(CellText(*table.GetRows()[0], LossesSection::kM1, Context()), "5,000");
        const CXBRLDataValue* given = Cell(table, "Surrendered to group", LossesSection::kM1);
        if (surrendered != 0) {
            ASSERT_NE(given, nullptr);
            EXPECT_EQ(TagOf(given), (CXBRLTag{LossesSection::kSurrenderedElement, Report().PlusSignAttributes.get(),
                                              Year(), nullptr, true}));
            // The surrender refers the reader to the group relief note by its key.
            const auto* note = dynamic_cast<const CXBRLNoteRef*>(Cell(table, "Surrendered to group", LossesSection::kNote));
            ASSERT_NE(note, nullptr);
            EXPECT_EQ(note->GetKey(), "CTAP1.GroupReliefSurrender");
            EXPECT_EQ(CellText(*table.GetRows()[3], LossesSection::kM1, Context()), "3,500");
        } else {
            EXPECT_EQ(FindRow(table, "Surrendered to group", Context()), -1);
        }
        // The leading spaces are part of the printed label and have to be given in the search.
        for (const char* label : {"  current year", "Loss remaining", "Losses brought forward", "Utilised S393(8)",
                                  "Losses carried forward"})
            EXPECT_NE(Cell(table, label, later), nullptr) << label << " " << surrendered;
        EXPECT_EQ(CellText(*table.GetRows()[static_cast<std::size_t>(FindRow(table, "Utilised S393(8)", Context()))],
                           later, Context()),
                  "(300)");
    }
}

// The closing label depends on whether the trade goes on. A trade that has ended has nothing to
// carry forward, so its 800 is shown as "Losses remaining"; otherwise the same 800 is shown as
// "Losses carried forward". One of the two labels is printed, not both.
TEST_F(TradeAndTaxNotesTest, ALossWithoutLossesBroughtForwardEndsOnWhatRemains) {
    LoadYear();
    for (bool ended : {false, true}) {
        Run([&](CTAPReportDataNonDimensional& d) {
            TradingLossesFigures& r = CompanyLosses(d);
            r = TradingLossesFigures{};
            r.trading_result = -800;
            r.loss_remaining = 800;
            r.losses_cf = ended ? 0 : 800;
            r.trade_ended_before_ctap = ended ? 1 : 0;
        });
        const CXBRLTable& table = TableOf<LossesSection>();
        EXPECT_EQ(FindRow(table, "Losses remaining", Context()) >= 0, ended);
        EXPECT_EQ(FindRow(table, "Losses carried forward", Context()) >= 0, !ended);
        // No loss was surrendered, so the closing double rule stands in kM1, the third of the four
        // columns.
        EXPECT_EQ(LinesOf<LossesSection>().back(), "||=|");
    }
}

// With several trades the note changes from a column of steps to a wide table with one row for
// each trade. The company's record supplies the "Total" row and is put in separately, so the
// totals here are not added up from the trades.
TEST_F(TradeAndTaxNotesTest, SeveralTradesGetOneRowEachAndTheTotal) {
    LoadYear();
    ASSERT_TRUE(CMultipleTrade::StoreTrade(g_CTaxCurrency.client_ref, CMultipleTrade(7, "Shop", Day(2010, 1, 1), 0, "SHOP")));
    ASSERT_TRUE(CMultipleTrade::StoreTrade(g_CTaxCurrency.client_ref, CMultipleTrade(8, "Mill", Day(2010, 1, 1), 0, "MILL")));
    // A trade ended before the CTAP gets no row.
    ASSERT_TRUE(CMultipleTrade::StoreTrade(g_CTaxCurrency.client_ref,
                                           CMultipleTrade(9, "Old", Day(2005, 1, 1), Day(2010, 12, 31), "OLD")));
    Run([](CTAPReportDataNonDimensional& d) {
        // For losses the calculator itself has no record for a trade that ended before the CTAP,
        // so there is nothing for the section to skip.
        EXPECT_EQ(d.tradingLosses->FindTradeLosses(9), nullptr);
        for (std::uint32_t id : {7u, 8u}) {
            TradingLossesFigures* r = d.tradingLosses->FindTradeLosses(id);
            ASSERT_NE(r, nullptr);
            *r = TradingLossesFigures{};
            r->trade_id = id;
        }
        TradingLossesFigures* shop = d.tradingLosses->FindTradeLosses(7);
        shop->trading_result = -900;
        shop->losses_arising_in_ctap = 900;
        shop->used_against_other_trades = 400;
        // The total has its own consistent figures: 900 arising less 400 used against other trades
        // leaves the 500 carried forward.
        TradingLossesFigures& total = CompanyLosses(d);
        total = TradingLossesFigures{};
        total.losses_arising_in_ctap = 900;
        total.used_against_other_trades = 400;
        total.losses_cf = 500;
        total.losses_bf = 1;  // something to show
    });
    ASSERT_TRUE(HasNote<LossesSection>());
    const CXBRLTable& table = TableOf<LossesSection>();
    // The trade's name and twelve figures. An ASSERT, because the headings are read by fixed index
    // below.
    ASSERT_EQ(table.GetColumns().size(), 13u);
    // The carried-back column stands after "Unavailable to carry forward", before the losses carried forward.
    EXPECT_EQ(table.GetColumns()[11]->GetHeading().at(0)->GetPrintedText(nullptr), "Utilised (S393A): Carried back");
    EXPECT_EQ(table.GetColumns()[10]->GetHeading().at(0)->GetPrintedText(nullptr), "Unavailable to carry forward");
    // The second line of the heading is the currency sign, given here as its UTF-8 bytes. Headings
    // are plain text, so they are printed without a report context.
    EXPECT_EQ(table.GetColumns()[12]->GetHeading().at(1)->GetPrintedText(nullptr), "\xC2\xA3");
    const auto lines = LinesOf<LossesSection>();
    // Shop, Mill, a rule, the total and the closing double rule. A row for trade 9 would make it
    // six.
    ASSERT_EQ(lines.size(), 5u);
    // The trade's loss adds its use against other trades; the total shows the losses arising alone.
    EXPECT_EQ(lines[0], "Shop| - |1,300|400| - | - | - | - | - | - | - | - | - ");
    // A trade without figures still gets its row, filled with dashes.
    EXPECT_EQ(lines[1], "Mill| - | - | - | - | - | - | - | - | - | - | - | - ");
    EXPECT_EQ(lines[2], "|-|-|-|-|-|-|-|-|-|-|-|-");
    EXPECT_EQ(lines[3], "Total|1|900|400| - | - | - | - | - | - | - | - |500");
    EXPECT_EQ(lines[4], "|=|=|=|=|=|=|=|=|=|=|=|=");
    for (const auto& row : table.GetRows())
        for (int c = 0; c < 13; ++c)
            for (const CXBRLDataValue* v : row->ValuesIn(c)) EXPECT_TRUE(v->GetTags().empty());
}

// ---- Corporation tax chargeable ----------------------------------------------------------------------------------

TEST_F(TradeAndTaxNotesTest, ACTAPOverTwoFinancialYearsShowsEachYearsBlock) {
    // The CTAP crosses 31 March, where one financial year ends: 1 July to 31 March is 274 days and
    // 1 April to 30 June is 91, together 365.
    LoadYear(Day(2012, 7, 1), Day(2013, 6, 30));
    Run([](CTAPReportDataNonDimensional& d) {
        CorpTaxCalcCorporationTax& c = *d.corporationTax;
        c.has_profits = 1;
        c.second_year_reported = 1;
        const std::uint32_t years[2] = {2012, 2013};
        const char* days[2] = {"274/365", "91/365"};
        // The profit of 100,000 is split by those days: 100,000 × 274/365 is about 75,068, which
        // leaves 24,932. At 20% the taxes are 15,013.60 and 4,986.40, together the 20,000 put in
        // as the charge below.
        for (int i = 0; i < 2; ++i) {
            c.financial_year[i] = years[i];
            c.financial_year_text[i] = "FY" + std::to_string(years[i]);
            c.apportioned_days_text[i] = days[i];
            c.has_main_line[i] = 1;
            c.main_rate_profit[i] = i == 0 ? 75068 : 24932;
            c.main_rate[i] = i == 0 ? 20 : 20;
            c.main_rate_tax[i] = c.main_rate_profit[i] * 0.2;
            // The other kinds of line are switched off for both years, so each block has the main
            // rate line alone and the row offsets used below hold.
            c.has_ring_fence_line[i] = 0;
            c.has_northern_ireland_line[i] = 0;
            c.ncd_rate_line[i] = 0;
            c.marginal_relief_caption[i].clear();
            c.non_ring_fence_caption[i].clear();
        }
        c.has_financial_year_taxes = 0;
        c.corporation_tax_chargeable = 20000;
        c.use_higher_amount = 123.45;
        c.s13aa_amount = c.s13ab_amount = 0;
        // Switches off the figures of the franked investment income table, which has a test of its
        // own below.
        d.financialYears->has_figures = 0;
    });
    ASSERT_TRUE(HasNote<TaxSection>());
    EXPECT_EQ(HeadingsOf(*Section<TaxSection>()).back().find(" CORPORATION TAX CHARGEABLE") != std::string::npos, true);
    const auto tables = TablesOf(*Section<TaxSection>());
    // The computation of the charge is the last table of the section, whatever tables come before
    // it, so it is taken from the back.
    const CXBRLTable& table = *tables.back();
    const auto lines = RowLines(table, Context());
    // Each year's block opens with its year and days in its own column.
    std::vector<int> years;
    // A search for lines that begin with the label. The bar belongs to the text searched for, so a
    // longer label starting with the same words does not match.
    for (int i = 0; i < static_cast<int>(lines.size()); ++i)
        if (lines[static_cast<std::size_t>(i)].rfind("Financial Year|", 0) == 0) years.push_back(i);
    ASSERT_EQ(years.size(), 2u);
    // The first year's figures stand in column 2 and the second year's in column 3, which lets the
    // two blocks share one table.
    EXPECT_EQ(lines[static_cast<std::size_t>(years[0])], "Financial Year||FY2012||");
    EXPECT_EQ(lines[static_cast<std::size_t>(years[0] + 1)], "Apportioned days||274/365||");
    EXPECT_EQ(lines[static_cast<std::size_t>(years[1])], "Financial Year|||FY2013|");
    EXPECT_EQ(lines[static_cast<std::size_t>(years[1] + 1)], "Apportioned days|||91/365|");
    // The first rate of year 1, with its prefix and suffix.
    const CXBRLTableRow& rate = *table.GetRows()[static_cast<std::size_t>(years[0] + 2)];
    const CXBRLDataValue* r = CellValue(rate, TaxSection::kRate);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(TagOf(r), (CXBRLTag{"CalculationOfCTLiabilityFinancialYear1FirstRateOfTax", Report().PercentAttributes.get(),
                                  Year(), nullptr, false}));
    // The prefix and the suffix are kept apart from the value, so the value itself is the bare
    // rate of 20.
    EXPECT_EQ(r->GetPrefix(), "@ ");
    EXPECT_EQ(r->GetSuffix(), "%");
    EXPECT_EQ(TagOf(CellValue(rate, TaxSection::kFirstYear)).element, "CalculationOfCTLiabilityFinancialYear1TaxAtFirstRate");
    // The description cell of a rate line holds the amount of profit charged at that rate, which
    // is why it has a tag of its own.
    EXPECT_EQ(TagOf(CellValue(rate, TaxSection::kDescription)).element,
              "CalculationOfCTLiabilityFinancialYear1AmountOfProfitChargeableAtFirstRate");
    // The year's hidden fact holds the bare year number.
    std::vector<std::string> hidden;
    // The printed text "FY2012" is not tagged as the year; the year goes into a hidden fact, which
    // must appear once.
    for (const auto& h : Context()->GetHiddenTags())
        if (h.tag.element == "CalculationOfCTLiabilityFinancialYear1Date") hidden.push_back(h.value);
    EXPECT_EQ(hidden, std::vector<std::string>{"2012"});
    // The charge, tagged, then "Use higher amount" alone with its amount on the next row, and the double rule.
    const int charge = static_cast<int>(lines.size()) - 4;
    const CXBRLDataValue* ct = CellValue(*table.GetRows()[static_cast<std::size_t>(charge)], TaxSection::kTotal);
    ASSERT_NE(ct, nullptr);
    EXPECT_EQ(TagOf(ct), (CXBRLTag{"CalculationOfCTLiabilityCTChargeable", Report().MoneyAttributes.get(), Year(),
                                   nullptr, true}));
    EXPECT_EQ(lines[static_cast<std::size_t>(charge - 1)], "||||-");
    EXPECT_EQ(lines[static_cast<std::size_t>(charge + 1)], "Use higher amount||||");
    EXPECT_EQ(lines[static_cast<std::size_t>(charge + 2)], "||||123.45");
    EXPECT_EQ(lines.back(), "||||=");
}

// Without profits there are no blocks by year, and the last table shrinks to the charge and its
// rule. The tables before it follow their own calculators: the franked investment income appears
// because it has figures, and the associated companies table says whether there are any.
TEST_F(TradeAndTaxNotesTest, WithoutProfitsTheChargeStandsAloneAndTheTablesFollowTheFigures) {
    LoadYear();
    for (bool associated : {false, true}) {
        Run([&](CTAPReportDataNonDimensional& d) {
            d.corporationTax->has_profits = 0;
            d.corporationTax->corporation_tax_chargeable = 0;
            d.financialYears->has_figures = 1;
            d.financialYears->single_year = 1;
            // The profit is nil, so the augmented profits of 900 consist of the franked investment
            // income alone.
            d.financialYears->profit1 = 0;
            d.financialYears->franked_investment_income1 = 900;
            d.financialYears->augmented_profits1 = 900;
            d.associatedCompanies->has_associated_companies = associated ? 1 : 0;
            d.associatedCompanies->financial_year_text1 = "Number of associated companies in FY2012:";
            d.associatedCompanies->financial_year_count1 = 2;
            // An empty second text means that there is no second financial year to report, so just
            // one count is shown.
            d.associatedCompanies->financial_year_text2.clear();
        });
        const auto tables = TablesOf(*Section<TaxSection>());
        // Franked investment income, associated companies and the charge, in this order. The test
        // indexes them below, so it stops if the number differs.
        ASSERT_EQ(tables.size(), 3u);
        // Franked investment income of one year: no "Profit" row for a nil profit; the figures in the middle column.
        const auto fii = RowLines(*tables[0], Context());
        EXPECT_EQ(fii, (std::vector<std::string>{"|||", "FRANKED INVESTMENT INCOME|||", "Franked investment income||900|",
                                                 "||-|", "||900|", "||=|", "|||"}));
        EXPECT_EQ(TagOf(Cell(*tables[0], "Franked investment income", 2)).element,
                  "CalculationOfCTLiabilityFIIFIDsArising");
        const auto companies = RowLines(*tables[1], Context());
        if (associated) {
            EXPECT_EQ(companies.size(), 3u);
            EXPECT_EQ(companies[0], "ASSOCIATED COMPANIES|");
            const CXBRLDataValue* n = Cell(*tables[1], "Number of associated companies in FY2012:", 1);
            EXPECT_EQ(TagOf(n), (CXBRLTag{"CalculationOfCTLiabilityFinancialYear1AssociatedCompaniesNumber",
                                          Report().IntegerAttributes.get(), Year(), nullptr, false}));
        } else {
            // When there are none, the table does not disappear; a memo line says so, followed by
            // an empty row.
            EXPECT_EQ(companies, (std::vector<std::string>{"MEMO: THERE ARE NO ASSOCIATED COMPANIES|", "|"}));
        }
        const auto main = RowLines(*tables[2], Context());
        ASSERT_EQ(main.size(), 2u);
        const CXBRLDataValue* ct = CellValue(*tables[2]->GetRows()[0], TaxSection::kTotal);
        EXPECT_EQ(TagOf(ct).element, "CalculationOfCTLiabilityCTChargeable");
        // The nil charge is tagged just as a positive one is, with the flag set.
        EXPECT_TRUE(TagOf(ct).flag);
        EXPECT_EQ(main[1], "||||=");
    }
}

// ---- Capital allowances ------------------------------------------------------------------------------------------

void GeneralPool(CapitalAllowancesPoolSummary& s, bool otherAllowances) {
    // Puts in a general pool whose row balances: 10,000 + 2,000 - 500 = 11,500, less allowances of
    // 2,300, leaves 9,200. It adds to the summary's totals, so it has to be called after the
    // summary is emptied and once per summary.
    s.general_pool_present = 1;
    // The figures are in the order of the table's columns: column 1 is the value brought forward,
    // 4 and 5 the balancing charge and allowance, 6 the capital allowance and 7 the value carried
    // forward. The empty first text is the row's name.
    s.general_pool = CapitalAllowancesPoolRow{"", 10000, 2000, 500, 0, 0, 2300, 9200};
    s.general_pool_other_allowances = otherAllowances ? 1 : 0;
    // The totals are taken from the filled row, so this has to come last.
    s.AddToTotals(s.general_pool);
}

// One row of the pool table uses several contexts: the opening value and the closing value are
// balances at different times, so they do not share a context. The loop changes one flag, which
// decides whether the allowance cell may carry the element of the writing-down allowance.
TEST_F(TradeAndTaxNotesTest, ThePoolTableTagsTheGeneralPoolInItsContexts) {
    LoadYear();
    for (bool other : {false, true}) {
        Run([&](CTAPReportDataNonDimensional& d) {
            CapitalAllowancesPoolSummary& s = d.capitalAllowances->single_trade_summary;
            s = CapitalAllowancesPoolSummary{};
            GeneralPool(s, other);
        });
        ASSERT_TRUE(HasNote<AllowancesSection>());
        EXPECT_TRUE(NoteRegistered("CTAP1.CapitalAllowances"));
        const CXBRLTable& table = TableOf<AllowancesSection>();
        const CXBRLTableRow& general = *table.GetRows().at(0);
        const auto& data = Report().GetCTAPData(static_cast<CTAPNo>(1));
        EXPECT_EQ(TagOf(CellValue(general, 1)).element, "TradingProfitsIndividualTradePMAGeneralPoolWDVBF");
        EXPECT_EQ(TagOf(CellValue(general, 1)).context, data.BroughtForwardContext);
        // This column has no element for the general pool, so the figure is printed without a tag.
        EXPECT_TRUE(CellValue(general, 2)->GetTags().empty());
        EXPECT_EQ(TagOf(CellValue(general, 7)).context, data.CarriedForwardContext);
        // A zero cell of a tagged row keeps its element as a dash.
        EXPECT_EQ(TagOf(CellValue(general, 4)).element, "TradingProfitsIndividualTradePMAGeneralPoolBalancingCharge");
        // "CAP ALLOW" is tagged only when the allowance is the writing-down allowance alone.
        EXPECT_EQ(CellValue(general, 6)->GetTags().empty(), other);
        // Totals: the charges tagged, the allowances take the total allowances (no balancing allowance).
        const CXBRLTableRow& totals = *table.GetRows().at(2);
        EXPECT_EQ(TagOf(CellValue(totals, 4)).element,
                  "TradingProfitsIndividualTradeCapitalAllowancesSummaryTotalCharges");
        EXPECT_EQ(TagOf(CellValue(totals, 6)).element,
                  "TradingProfitsIndividualTradeCapitalAllowancesSummaryTotalAllowances");
        // The total of the balancing allowances is zero and stays untagged, unlike the zero
        // balancing charge of the pool's own row above.
        EXPECT_TRUE(CellValue(totals, 5)->GetTags().empty());
        EXPECT_EQ(CellText(totals, 6, Context()), "\xC2\xA3" "2,300");
    }
}

// The allowance of 2,300 is made up of 300 written down and 2,000 for the van, which is 5,000 at
// 40%. Less the private use of 150 it gives net allowances of 2,150.
TEST_F(TradeAndTaxNotesTest, FirstYearLinesPrivateUseAndNetAllowances) {
    LoadYear();
    Run([](CTAPReportDataNonDimensional& d) {
        CapitalAllowancesPoolSummary& s = d.capitalAllowances->single_trade_summary;
        s = CapitalAllowancesPoolSummary{};
        // The flag is true because the pool's 2,300 includes the first year allowance of 2,000.
        GeneralPool(s, true);
        s.hundred_percent_items.push_back(HundredPercentAllowanceItem{"Van", 5000, 2000, "@ 40%", "", 1});
        s.hundred_percent_total = 2000;
        s.summary_figures[CapitalAllowancesPoolSummary::kWritingDownFigure] = 300;
        // The adjustment is put in as a negative amount and printed in brackets. The total below
        // it is put in separately and has to match the sum of the lines.
        s.private_use_lines.push_back(CapitalAllowancesPrivateUseLine{"Director's car", -150});
        s.private_use_total = -150;
        s.net_allowances = 2150;
    });
    const auto tables = TablesOf(*Section<AllowancesSection>());
    // Pool table, first-year lines, summary, private use, net allowances; then the AIA limit workings of a CTAP
    // after April 2008 and the note line.
    ASSERT_EQ(tables.size(), 7u);
    // The limit workings are found by their heading, because their rows are not checked in this
    // test.
    const auto headings = HeadingsOf(*Section<AllowancesSection>());
    EXPECT_NE(std::find(headings.begin(), headings.end(), "AIA Limit Calculation"), headings.end());
    const auto firstYear = RowLines(*tables[1], Context());
    EXPECT_EQ(firstYear, (std::vector<std::string>{"|||||", "First Year Allowances|||||",
                                                   "Capital allowances include the following first year allowances:|||||",
                                                   "Van||5,000|@ 40%|2,000|"}));
    // The single line and the total are both "(150)"; the second one has no label and is the
    // total.
    const auto privateUse = RowLines(*tables[3], Context());
    EXPECT_EQ(privateUse, (std::vector<std::string>{"||||", "Less private use adjustment:||||",
                                                    "Director's car||||(150)", "||||(150)"}));
    const auto net = RowLines(*tables[4], Context());
    EXPECT_EQ(net, (std::vector<std::string>{"||||-", "||||2,150", "||||="}));
    // Both balancing allowance and allowance totals are not non-zero: the net allowances stay untagged.
    EXPECT_TRUE(CellValue(*tables[4]->GetRows()[1], 4)->GetTags().empty());
}

// Each trade gets its own block, and the block of Shop is longer because it has first year items.
// The table numbers used below follow from that: 0 to 2 are Shop's, 3 is Mill's and 4 is the
// summary of the trades.
TEST_F(TradeAndTaxNotesTest, ZeroEmissionFirstYearAllowancesAndTheTradesSummary) {
    LoadYear();
    ASSERT_TRUE(CMultipleTrade::StoreTrade(g_CTaxCurrency.client_ref, CMultipleTrade(7, "Shop", Day(2010, 1, 1), 0, "SHOP")));
    ASSERT_TRUE(CMultipleTrade::StoreTrade(g_CTaxCurrency.client_ref, CMultipleTrade(8, "Mill", Day(2010, 1, 1), 0, "MILL")));
    // A trade ended before the CTAP is neither a block nor a row of the summary, whatever its schedule holds.
    ASSERT_TRUE(CMultipleTrade::StoreTrade(g_CTaxCurrency.client_ref,
                                           CMultipleTrade(9, "Old", Day(2005, 1, 1), Day(2010, 12, 31), "OLD")));
    Run([](CTAPReportDataNonDimensional& d) {
        CorpTaxCalcCapitalAllowances& c = *d.capitalAllowances;
        c.single_trade_summary = CapitalAllowancesPoolSummary{};
        // Figures are put in for the ended trade 9 too. Without them its absence from the note
        // would not show that the end date is what keeps it out.
        for (int id : {7, 8, 9}) {
            CapitalAllowancesPoolSummary& s = c.trade_summaries[id];
            s = CapitalAllowancesPoolSummary{};
            // Emptying the summary clears its trade number, so it is set again before the pool is
            // filled.
            s.trade_number = id;
            GeneralPool(s, false);
            s.summary_figures[CapitalAllowancesPoolSummary::kWritingDownFigure] = 2300;
            s.net_allowances = 2300;
        }
        CapitalAllowancesPoolSummary& shop = c.trade_summaries[7];
        // At 100% the van would give 9,000, but 4,000 is allowed. The "*" marks the item as
        // restricted and brings the explaining line at the foot of the zero emission table.
        shop.hundred_percent_items.push_back(HundredPercentAllowanceItem{"Electric van", 9000, 4000, "@ 100%", "*", 1});
        shop.hundred_percent_total = 4000;
        shop.zero_emission_goods_vehicles_amount = 4000;
        // Twice 2,300 for Shop and Mill; the 2,300 of trade 9 is not in it. The totals are put in
        // by hand, as the calculator does not run again after the callback.
        c.summary_totals[CapitalAllowancesPoolSummary::kWritingDownFigure] = 4600;
        c.summary_total = 4600;
    });
    const auto* section = Section<AllowancesSection>();
    ASSERT_NE(section, nullptr);
    const auto tables = TablesOf(*section);
    // Shop: pool table, first-year lines, the zero-emission table; Mill: pool table; the trades summary; AIA; note.
    ASSERT_EQ(tables.size(), 7u);
    const auto firstYear = RowLines(*tables[1], Context());
    ASSERT_GE(firstYear.size(), 3u);
    // The two stars point to the zero emission table that follows, whose first line begins with
    // the same mark.
    EXPECT_EQ(firstYear[firstYear.size() - 2], "Total First Year Allowances**||||4,000|");
    const auto zero = RowLines(*tables[2], Context());
    EXPECT_EQ(zero, (std::vector<std::string>{"**Total 100% First Year Allowances on|-|",
                                              "zero emission goods vehicles included above|4,000|", "|=|",
                                              "* allowance has been restricted||"}));
    // With trades stored, the contexts are kept per trade, so that the figures of Shop and Mill
    // for the same year stay apart.
    const auto& shopContexts = Report().GetCTAPData(static_cast<CTAPNo>(1)).TradeYearContexts->at(7);
    EXPECT_EQ(TagOf(CellValue(*tables[2]->GetRows()[1], 1)),
              (CXBRLTag{AllowancesSection::kZeroEmissionElement, Report().MoneyAttributes.get(), shopContexts.YearContext,
                        nullptr, false}));
    // The trades summary: one row per trade, its name tagged in its tuple, then the totals.
    const auto headings = HeadingsOf(*section);
    EXPECT_NE(std::find(headings.begin(), headings.end(), "Capital Allowances Summary"), headings.end());
    // Trade 9 must not open a block even though its summary holds figures.
    EXPECT_EQ(std::find(headings.begin(), headings.end(), "Old"), headings.end());
    const CXBRLTable& summary = *tables[4];
    ASSERT_EQ(summary.GetColumns().size(), 9u);
    // The heading's carriage returns break it into lines.
    std::vector<std::string> heading;
    for (const auto& line : summary.GetColumns()[5]->GetHeading()) heading.push_back(line->GetPrintedText(nullptr));
    EXPECT_EQ(heading, (std::vector<std::string>{"Annual", "investment", "allowances"}));
    const auto lines = RowLines(summary, Context());
    // The writing-down allowance stands in column 4 and the net allowances in column 8. The first
    // year items of Shop do not appear, because the table prints the summary figures and those
    // were not set for them.
    EXPECT_EQ(lines, (std::vector<std::string>{"Shop| - | - | - |2,300| - | - | - |2,300",
                                               "Mill| - | - | - |2,300| - | - | - |2,300", "|-|-|-|-|-|-|-|-",
                                               "| - | - | - |4,600| - | - | - |4,600", "|=|=|=|=|=|=|=|="}));
    const CXBRLDataValue* name = CellValue(*summary.GetRows()[0], 0);
    // An ASSERT, because the next line reads the first tag.
    ASSERT_EQ(name->GetTags().size(), 1u);
    EXPECT_EQ(name->GetTags()[0].tuple, Report().GetCTAPData(static_cast<CTAPNo>(1)).TradeTuples->at(7));
}

// The summary of the trades is there to add up several of them. With one stored trade it would
// repeat the block, so it is left out, though the block still carries the trade's name and
// contexts.
TEST_F(TradeAndTaxNotesTest, OneTradeGetsItsBlockWithoutTheTradesSummary) {
    LoadYear();
    ASSERT_TRUE(CMultipleTrade::StoreTrade(g_CTaxCurrency.client_ref, CMultipleTrade(7, "Shop", Day(2010, 1, 1), 0, "SHOP")));
    Run([](CTAPReportDataNonDimensional& d) {
        // The summary that is not tied to a trade is emptied, so that the pool found below can
        // have come from trade 7 alone.
        d.capitalAllowances->single_trade_summary = CapitalAllowancesPoolSummary{};
        CapitalAllowancesPoolSummary& s = d.capitalAllowances->trade_summaries[7];
        s = CapitalAllowancesPoolSummary{};
        s.trade_number = 7;
        GeneralPool(s, false);
        s.net_allowances = 2300;
    });
    ASSERT_TRUE(HasNote<AllowancesSection>());
    const auto headings = HeadingsOf(*Section<AllowancesSection>());
    EXPECT_NE(std::find(headings.begin(), headings.end(), "Shop"), headings.end());
    EXPECT_EQ(std::find(headings.begin(), headings.end(), "Capital Allowances Summary"), headings.end());
    // A trade's block has no allowance summary of its own: the pool table alone, then the AIA workings and the note.
    EXPECT_EQ(TablesOf(*Section<AllowancesSection>()).size(), 3u);
    const auto& contexts = Report().GetCTAPData(static_cast<CTAPNo>(1)).TradeYearContexts->at(7);
    // The opening value uses the context of the trade and not that of the CTAP, as it does when no
    // trade is stored.
    EXPECT_EQ(TagOf(CellValue(*TableOf<AllowancesSection>().GetRows().at(0), 1)).context, contexts.BroughtForwardContext);
}

}  // namespace
