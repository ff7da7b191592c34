// The trade profit (loss) note of the dimensional tagged computation: its element maps under the older and the
// later taxonomies, the single trade's computation from the profit per accounts to the net trading profit, the
// trades of a multiple-trade client with their summary, the property business, and the rows that come and go with
// the figures. The calculator's figures are put in by hand.
#include "sections_fixture.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "busobjects/MultipleTrade.h"
#include "computation/calculators/CorpTaxCalcTradeProfitLoss.h"
#include "outputs/tagged/dimensional/CTAPReportData.h"
#include "outputs/tagged/dimensional/ElementNames.h"
#include "records/computation_report/CorpTaxComputationOptionsModel.h"

namespace {

using namespace taggedtest;
using Orba::Tax::DAL::Wrappers::CMultipleTrade;
using Section = CCorpTaxSectionTradeProfitLoss;

// Figures of a trade whose totals follow from what is given.
TradeProfitLossFigures Figures(std::uint32_t trade, double profit, double additions = 0, double deductions = 0) {
    // Tests that fill single items, such as depreciation, must pass matching totals themselves,
    // since nothing here adds the items up.
    TradeProfitLossFigures f;
    f.trade_id = trade;
    f.profit_per_accounts = profit;
    // The profit of the period and the CTAP's share of it start equal, as fits a factor of 1. The
    // apportionment test sets them apart: 50,000 and 40,000 at a factor of 0.8.
    f.ctap_profit_per_accounts = profit;
    f.additions_total = additions;
    f.deductions_total = deductions;
    f.apportionment_factor = 1.0;
    // Called once the profit and both totals are in, because the adjusted result comes from them:
    // 50,000 + 2,000 - 3,000 = 49,000 in the single trade's test.
    f.CalculateAdjustedProfit();
    f.SetTradingCharges(0);
    // Floored at zero, so a loss of 4,000 leaves no profit after losses. Losses brought forward
    // are not taken off here; a test that sets them must overwrite this field too.
    f.profit_after_losses = f.adjusted_result > 0 ? f.adjusted_result : 0;
    return f;
}

// The code goes into word4 of the account, from where the section looks up the element name. Code
// 0 has no entry in the maps and leaves an ordinary adjustment line untagged.
TradeAdjustmentLine Line(const char* description, double amount, std::uint32_t code) {
    TradeAdjustmentLine line;
    line.description = description;
    line.amount = amount;
    line.account.word4 = code;
    return line;
}

// Tests load a period, set options or trades, call Run and then read the note through the helpers.
// The helpers read the latest run, so a section, table or context taken from one run must not be
// used after the next.
class TradeProfitLossSectionTest : public TaggedSectionsTest {
protected:
    using Put = std::function<void(CorpTaxCalcTradeProfitLoss&, CTAPReportData&)>;

    // The report was built on the address of g_CTaxCurrency, so it goes before the base fixture
    // clears up. Some tests also call this and SetUp by hand to start again with another period.
    void TearDown() override {
        report_.reset();
        TaggedSectionsTest::TearDown();
    }

    // The report with the summary and the trade note of every CTAP, the calculator's figures put in by `put`.
    void Run(const Put& put, long date = Day(2020, 4, 1)) {
        // Dropping the old report and its section pointers first lets a test call Run several
        // times without a helper reaching a section of the previous run.
        report_.reset();
        sections_.clear();
        summaries_.clear();
        // The callback runs for each CTAP, so a period split in two leaves two entries in each
        // vector. The vectors are indexed from 0, while CTAP numbers start at 1.
        report_ = std::make_unique<SectionsReport>(&g_CTaxCurrency, date, 0,
                                                   [this](SectionsReport& r, CXBRLSection* contents, CTAPNo ctap) {
                                                       // The summary is added ahead of the trade note, as
                                                       // it refers to that note's number; the sections are
                                                       // created here and handed to the report, and the
                                                       // fixture does not delete them.
                                                       auto* summary = new CCorpTaxSectionSummary(CCTAPEnumerationSupport(ctap));
                                                       r.AddSubSection(contents, summary);
                                                       summaries_.push_back(summary);
                                                       auto* section = new Section(CCTAPEnumerationSupport(ctap));
                                                       r.AddSubSection(contents, section);
                                                       sections_.push_back(section);
                                                   });
        // The callback is held by the report after this function returns, so it keeps its own copy
        // of put. A failed assertion inside it leaves the callback alone, not the test.
        report_->setUp = [put](CTAPReportData& data, CTAPNo) {
            ASSERT_NE(data.tradeProfitLoss, nullptr);
            if (put) put(*data.tradeProfitLoss, data);
        };
        // The figures callback has to be in place before this call, because the rows are built
        // from the figures during processing.
        ASSERT_TRUE(report_->Process(nullptr));
        // Every run has its whole document checked, so each test that calls Run also covers the
        // document's validity. A failed check is reported without stopping the test's own
        // comparisons.
        const auto check = ctaxtest::CheckTaggedDocument(report_->GetDocument());
        EXPECT_TRUE(check.ok) << ctaxtest::Describe(check);
    }
    // The single trade's figures in every CTAP.
    void RunSingle(const TradeProfitLossFigures& f, long date = Day(2020, 4, 1)) {
        // Figures with trade id 0 go in as the company's. The tests of several trades use
        // SetTradeFigures with ids from 1 instead.
        Run([f](CorpTaxCalcTradeProfitLoss& calc, CTAPReportData&) { calc.SetCompanyFigures(f); }, date);
    }

    const Section& Note(std::size_t ctap = 0) const { return *sections_.at(ctap); }
    // Table 0 is the computation; the exchange-rate table, when present, is number 1. A note
    // without tables makes at() throw, so a test of a suppressed note asks HasContent instead.
    const CXBRLTable& Table(std::size_t ctap = 0) const { return *TablesOf(Note(ctap)).at(0); }
    // Each row becomes its six cells joined by bars: label, note, item, subtotal, result and
    // summary. In "Profit per accounts|||50,000||" the amount is thus a subtotal. A note reference
    // prints as an empty cell here when its note is not in the report, so references are checked
    // through the cell's value.
    std::vector<std::string> Lines(std::size_t ctap = 0) const { return RowLines(Table(ctap), Ctx()); }
    const CXBRLReportContext* Ctx() const { return report_->GetContext(); }
    const CXBRLTableRow& RowAt(int i, std::size_t ctap = 0) const {
        return *Table(ctap).GetRows().at(static_cast<std::size_t>(i));
    }
    // The result is -1 when the label is not found, which tests use to prove that a row was left
    // out.
    int Row(const std::string& label, std::size_t ctap = 0) const { return FindRow(Table(ctap), label, Ctx()); }
    // The one tag of a row's cell; empty when it has none or several.
    CXBRLTag Tag(int row, int column, std::size_t ctap = 0) const {
        // The lookup may give null for a cell that is not there, hence the test before the tags
        // are read.
        const CXBRLDataValue* v = CellValue(RowAt(row, ctap), column);
        return v != nullptr && v->GetTags().size() == 1 ? v->GetTags()[0] : CXBRLTag{};
    }
    CXBRLTag Tag(const std::string& label, int column) const {
        const int at = Row(label);
        // A missing row and an untagged cell both come back as an empty tag. An expected empty
        // element therefore proves an untagged row only together with a check that the row exists.
        return at < 0 ? CXBRLTag{} : Tag(at, column);
    }
    // Every tagged element of the note's table in order.
    std::vector<std::string> TaggedNames(std::size_t ctap = 0) const {
        // The names come out by row, then cell, then tag, so comparing the list catches a row out
        // of order as well as a lost or extra tag. Facts stated out of sight are not cells and do
        // not appear here.
        std::vector<std::string> out;
        for (const auto& row : Table(ctap).GetRows())
            for (const auto& cell : row->GetCells())
                for (const CXBRLTag& tag : cell.value->GetTags()) out.push_back(tag.element);
        return out;
    }
    const CXBRLContext* TradeContext(int trade) {
        // Trade 0 is the single trade, as in Figures. The result is null when there is no such
        // context set, and two nulls compare equal, so a test relying on equality should also
        // check that the tag's context is not null.
        ContextSet* set = report_->ReportContext().GetUKTradeContextSet(1, trade);
        return set != nullptr ? set->GetPeriodContext(NoQualifiers) : nullptr;
    }
    std::string SummaryNote(const std::string& label) const {
        // Reads the first CTAP's summary. The text for a missing row differs from the text of an
        // empty note cell, so the two failures can be told apart.
        const CXBRLTable& t = *TablesOf(*summaries_.at(0)).at(0);
        const int at = FindRow(t, label, Ctx());
        return at < 0 ? "<no row>" : CellText(*t.GetRows().at(static_cast<std::size_t>(at)), 1, Ctx());
    }
    static CCTAP* CTAP(int n) {
        // Numbered from 1, unlike the section vectors. The CTAP belongs to the loaded period, so a
        // change made through this pointer lasts into later runs until it is set back.
        return g_CTaxCurrency.account_period->GetCTAPCollection()->Get(static_cast<CTAPNo>(n));
    }
    void StoreTrades(const std::vector<CMultipleTrade>& trades) {
        // The trades are stored under the client of g_CTaxCurrency, so tests load the period first
        // and store them before Run.
        for (const CMultipleTrade& t : trades) ASSERT_TRUE(CMultipleTrade::StoreTrade(g_CTaxCurrency.client_ref, t));
    }

    std::unique_ptr<SectionsReport> report_;
    // These pointers are borrowed from the report and are good until it is reset; the next Run
    // clears them and fills them again.
    std::vector<Section*> sections_;
    std::vector<CCorpTaxSectionSummary*> summaries_;
};

// Single items stand under kItem and their totals under kSub; a trade's net figure stands under
// kResult, and the totals over several trades under kSummary. The label is column 0.
constexpr int kNote = Section::kNote, kItem = Section::kItem, kSub = Section::kSubtotal, kResult = Section::kResult,
              kSummary = Section::kSummary;

// ---- Element maps --------------------------------------------------------------------------------------------------

TEST_F(TradeProfitLossSectionTest, TheElementMapsOfATradeAndOfAPropertyBusinessUnderEachTaxonomy) {
    // One row asks one map for one code. The year's start decides the taxonomy, 12 or 40, and the
    // subtype decides between the trade maps (0) and the property maps (1).
    struct Case {
        const char* what;
        long yearStart;
        int subtype;
        char map;  // 'r' row, 'n' non-trading income, 'a' adjustment
        int code;
        const char* name;
    };
    // The cases are grouped by start and subtype because the loop reloads whenever either changes.
    // They cover codes that change name between taxonomies (non-trading 3), codes that exist under
    // one of them (5 and 104 under 12; 11, 106 and 107 under 40), and codes of zero or below,
    // which have no name. Row 25 and non-trading code 1 differ by a final letter and are separate
    // names.
    const Case cases[] = {
        {"trade, 12", Day(2014, 10, 1), 0, 'n', 3, "AdjustmentsCaseVIProfitOrLossPerAccounts"},
        {"trade, 12", Day(2014, 10, 1), 0, 'n', 11, ""},
        {"trade, 12", Day(2014, 10, 1), 0, 'n', 5, "AdjustmentsCaseVProfitOrLossPerAccounts"},
        {"trade, 12", Day(2014, 10, 1), 0, 'a', 104, "AdjustmentsCaseVProfitOrLossPerAccounts"},
        {"trade, 12", Day(2014, 10, 1), 0, 'a', 106, ""},
        {"trade, 12", Day(2014, 10, 1), 0, 'a', 107, ""},
        {"trade, 40", Day(2020, 4, 1), 0, 'n', 3, "AdjustmentsMiscellaneousProfitOrLossPerAccounts"},
        {"trade, 40", Day(2020, 4, 1), 0, 'n', 5, ""},
        {"trade, 40", Day(2020, 4, 1), 0, 'n', 11, "AdjustmentsExemptDividendsOrDistributionsPerAccounts"},
        {"trade, 40", Day(2020, 4, 1), 0, 'a', 104, ""},
        {"trade, 40", Day(2020, 4, 1), 0, 'a', 106, "AdjustmentsGoodwillAndRelevantAssetAmortisationRestriction"},
        {"trade, 40", Day(2020, 4, 1), 0, 'a', 107, "AdjustmentsGoodwillAndRelevantAssetRealisationRestriction"},
        {"trade, 40", Day(2020, 4, 1), 0, 'r', 1, "DescriptionOfTrade"},
        {"trade, 40", Day(2020, 4, 1), 0, 'r', 25, "AdjustmentsFrankedInvestmentIncomePerAccount"},
        {"trade, 40", Day(2020, 4, 1), 0, 'n', 1, "AdjustmentsFrankedInvestmentIncomePerAccounts"},
        {"trade, 40", Day(2020, 4, 1), 0, 'r', 26, ""},
        {"trade, 40", Day(2020, 4, 1), 0, 'r', 32, "AdjustedProfitForThePeriod"},
        {"trade, 40", Day(2020, 4, 1), 0, 'r', 33, ""},
        {"trade, 40", Day(2020, 4, 1), 0, 'a', 87, ""},
        {"trade, 40", Day(2020, 4, 1), 0, 'a', 45, ""},
        {"trade, 40", Day(2020, 4, 1), 0, 'a', 0, ""},
        {"trade, 40", Day(2020, 4, 1), 0, 'a', -36, ""},
        {"trade, 40", Day(2020, 4, 1), 0, 'r', 0, ""},
        {"trade, 40", Day(2020, 4, 1), 0, 'n', -1, ""},
        {"property, 40", Day(2020, 4, 1), 1, 'r', 1, ""},
        {"property, 40", Day(2020, 4, 1), 1, 'r', 26, "AdjustmentsAdditionalDeductionForQualifyingLandRemediationExpenditure"},
        {"property, 40", Day(2020, 4, 1), 1, 'r', 32, "IncomeFromUKLandAndBuildings"},
        {"property, 40", Day(2020, 4, 1), 1, 'r', 34, "UKPropertyBusinessScheduleALossesUnderSection392AICTA"},
        {"property, 40", Day(2020, 4, 1), 1, 'r', 22, ""},
        {"property, 40", Day(2020, 4, 1), 1, 'a', 87, "AdjustmentsWearAndTearAllowances"},
        {"property, 40", Day(2020, 4, 1), 1, 'a', 108, "AdjustmentsFurnishingsReplacement"},
        {"property, 40", Day(2020, 4, 1), 1, 'a', 80, ""},
        {"property, 40", Day(2020, 4, 1), 1, 'a', 18, ""},
        {"property, 40", Day(2020, 4, 1), 1, 'n', 9, ""},
        {"property, 40", Day(2020, 4, 1), 1, 'n', 10, "AdjustmentsOverseasPropertyIncomePerAccounts"},
        {"property, 12", Day(2014, 10, 1), 1, 'a', 108, ""},
        {"property, 12", Day(2014, 10, 1), 1, 'a', 80, "AdjustmentsDeductionForExpenditureOnEnergySavingItems"},
        {"property, 12", Day(2014, 10, 1), 1, 'a', 102, "AdjustmentsCaseVReceiptsPerAccounts"},
    };
    // No case has these starting values, so the first case loads its year.
    long loaded = 0;
    int subtype = -2;
    for (const Case& c : cases) {
        if (c.yearStart != loaded || c.subtype != subtype) {
            // A change of setting starts the fixture afresh, as between two tests. The first load
            // skips this because the framework has already called SetUp.
            if (loaded != 0) {
                TearDown();
                SetUp();
            }
            // Adding 364 makes a year of 365 days with both ends counted: 1 October 2014 to 30
            // September 2015, or 1 April 2020 to 31 March 2021.
            LoadOneYear(c.yearStart, c.yearStart + 364);
            // Set between the load and the run, as the section must see it while it is built.
            g_CTaxCurrency.subtype = c.subtype;
            // The amounts do not matter here; the run is needed to get a section under the right
            // taxonomy and subtype.
            RunSingle(Figures(0, 1000), c.yearStart);
            loaded = c.yearStart;
            subtype = c.subtype;
        }
        const Section& s = Note();
        // The maps are asked through the section's own getters, so the choice of map by taxonomy
        // and subtype is tested along with the entries.
        const std::string name = c.map == 'r' ? s.GetRowElementName(c.code)
                                 : c.map == 'n' ? s.GetNonTradingElementName(c.code)
                                                : s.GetAdjustmentElementName(c.code);
        EXPECT_EQ(name, c.name) << c.what << " map " << c.map << " code " << c.code;
    }
}

TEST(TradeTagMapsTest, EveryMappedNameIsOfTheTaxonomyAndOfTheSectionsNames) {
    // All six maps go through the same checks; a new map has to be added to this list to be
    // covered.
    const std::vector<const std::vector<TradeTagMapEntry>*> maps{&TradeRowTagMap,        &PropertyRowTagMap,
                                                                 &TradeNonTradingTagMap, &PropertyNonTradingTagMap,
                                                                 &TradeAdjustmentTagMap, &PropertyAdjustmentTagMap};
    const SectionElementNames* section = nullptr;
    for (const SectionElementNames& s : ElementNamesBySection())
        if (std::string(s.section) == "CCorpTaxSectionTradeProfitLoss") section = &s;
    // Without this check a renamed section would leave the pointer null and the next line would
    // dereference it.
    ASSERT_NE(section, nullptr);
    const std::set<std::string> sectionNames(section->names.begin(), section->names.end());
    for (const auto* map : maps) {
        // Ids 12 and 40 are the ones chosen by date; 24 is tried as well, so that an entry limited
        // to certain taxonomies is checked under a third one.
        for (std::int32_t taxonomy : {12, 24, 40}) {
            std::vector<std::string> names;
            for (const auto& [code, name] : TradeTagMapForTaxonomy(*map, taxonomy)) {
                names.push_back(name);
                EXPECT_GT(code, 0);
                EXPECT_EQ(sectionNames.count(name), 1u) << name << " is not among the section's names";
            }
            // An empty map would pass the loop above without a single comparison, so it is refused
            // here.
            EXPECT_FALSE(names.empty());
            // Being listed among the section's names is not enough: the names must also be known
            // to the taxonomy, so a misspelling made in both lists is still caught.
            EXPECT_TRUE(ctaxtest::NamesOutsideTheTaxonomy(names).empty())
                << taxonomy << ": " << ctaxtest::NamesOutsideTheTaxonomy(names).size() << " outside";
        }
    }
    // The number of entries of each map under each kind of taxonomy.
    EXPECT_EQ(TradeTagMapForTaxonomy(TradeRowTagMap, 40).size(), 19u);
    EXPECT_EQ(TradeTagMapForTaxonomy(PropertyRowTagMap, 40).size(), 13u);
    EXPECT_EQ(TradeTagMapForTaxonomy(TradeNonTradingTagMap, 12).size(), 9u);
    // Equal counts do not mean equal maps: non-trading code 5 is present under 12 and absent under
    // 40, while code 11 is the reverse.
    EXPECT_EQ(TradeTagMapForTaxonomy(TradeNonTradingTagMap, 40).size(), 9u);
    EXPECT_EQ(TradeTagMapForTaxonomy(PropertyNonTradingTagMap, 40).size(), 9u);
    EXPECT_EQ(TradeTagMapForTaxonomy(TradeAdjustmentTagMap, 12).size(), 75u);
    // The count moves from 75 to 76 although entries go both ways: code 104 drops out and codes
    // 106 and 107 come in.
    EXPECT_EQ(TradeTagMapForTaxonomy(TradeAdjustmentTagMap, 40).size(), 76u);
    EXPECT_EQ(TradeTagMapForTaxonomy(PropertyAdjustmentTagMap, 12).size(), 66u);
    EXPECT_EQ(TradeTagMapForTaxonomy(PropertyAdjustmentTagMap, 40).size(), 63u);
}

// ---- The single trade ----------------------------------------------------------------------------------------------

TEST_F(TradeProfitLossSectionTest, ASingleTradeFromProfitPerAccountsToNetTradingProfit) {
    LoadOneYear();
    // The totals of 2,000 and 3,000 are those of the one addition and the one deduction set below.
    TradeProfitLossFigures f = Figures(0, 50000, 2000, 3000);
    f.depreciation = 2000;
    f.capital_allowances = 3000;
    // Checks the input first: 50,000 + 2,000 - 3,000. If this fails, the fault lies in the figures
    // and not in the section.
    ASSERT_DOUBLE_EQ(f.adjusted_result, 49000);
    RunSingle(f);
    // The element names expected below are those of taxonomy 40, which the run selects from its
    // start date.
    ASSERT_EQ(CCorpTaxReportContext::GetTaxonomyId(), 40);
    const Section& s = Note();
    EXPECT_EQ(HeadingsOf(s), (std::vector<std::string>{"1 TRADE PROFIT (LOSS)"}));
    EXPECT_EQ(s.GetSectionTitle(), "Note 1 - Trading Profit (Loss)");
    // A cell holding a single dash is a rule and one holding an equals sign a double rule. The
    // rule stands in the column it closes and the total one column to the right, so 2,000 moves
    // from item to subtotal. The deductions' total is printed in brackets because it is
    // subtracted, while the items above it are printed plain.
    EXPECT_EQ(Lines(), (std::vector<std::string>{
                           "Profit per accounts|||50,000||",
                           "Add:|||||",
                           "Depreciation||2,000|||",
                           "||-|2,000||",
                           "Less: |||||",
                           "Capital allowances||3,000|||",
                           "||-|(3,000)||",
                           "|||-||",
                           "Net trading profit||||49,000|",
                           "||||=|",
                       }));
    // The totals of the additions and deductions, 2,000 and (3,000), carry no tag; four figures of
    // the note do.
    EXPECT_EQ(TaggedNames(), (std::vector<std::string>{"ProfitLossPerAccounts", "AdjustmentsDepreciation",
                                                       "CapitalAllowancesBalancingCharges",
                                                       "AdjustedProfitForThePeriod"}));
    // The capital allowances row refers to this CTAP's capital allowances note.
    const auto notes = CellValue(RowAt(5), kNote);
    ASSERT_NE(notes, nullptr);
    EXPECT_EQ(dynamic_cast<const CXBRLNoteRef*>(notes)->GetKey(), "CTAP1.CapitalAllowances");
    const CXBRLTag profit = Tag(0, kSub);
    // Equality with the single trade's context would also hold for two nulls, which the next check
    // rules out.
    EXPECT_EQ(profit.context, TradeContext(0));
    EXPECT_NE(profit.context, nullptr);
    EXPECT_FALSE(profit.flag);
    const CXBRLTag net = Tag("Net trading profit", kResult);
    EXPECT_TRUE(net.flag);
    EXPECT_EQ(net.attributes, report_->ReportContext().MoneyAttributes.get());
    // The exchange-rate table follows: the return's note and a blank row.
    const auto tables = TablesOf(s);
    // The table is there even though the return has no exchange-rate text; its note row is then
    // blank.
    ASSERT_EQ(tables.size(), 2u);
    ASSERT_EQ(tables[1]->GetColumns().size(), 1u);
    const auto exchange = RowLines(*tables[1], Ctx());
    EXPECT_EQ(exchange, (std::vector<std::string>{"", ""}));
    // The summary's trade row shows this note's number.
    EXPECT_EQ(SummaryNote("Net Trading profit"), "1");
    // The headings of the columns.
    const auto& columns = Table().GetColumns();
    // Checked before the columns are indexed by the section's constants.
    ASSERT_EQ(columns.size(), 6u);
    EXPECT_EQ(columns[kNote]->GetHeading().at(0)->GetPrintedText(Ctx()), "Note");
    for (int c = kItem; c <= kSummary; ++c)
        EXPECT_EQ(columns[static_cast<std::size_t>(c)]->GetHeading().at(0)->GetPrintedText(Ctx()), "\u00a3");
}

TEST_F(TradeProfitLossSectionTest, TheExchangeRateNoteCarriesTheReturnsTextUnlessSuppressed) {
    LoadOneYear();
    // The angle brackets and the ampersand are there to show escaping: the printed rows give the
    // text as typed, and the document must hold it in escaped form.
    const char* text = "Figures converted at 1.1500 EUR = 1.0000 GBP <b>&";
    Run([text](CorpTaxCalcTradeProfitLoss& calc, CTAPReportData& data) {
        calc.SetCompanyFigures(Figures(0, 1000));
        // The copy stops one byte short of the field. This text is shorter, and strncpy fills the
        // rest up to that limit with zeros.
        std::strncpy(data.returnRecord->exchange_rate.functional_currency_note, text,
                     sizeof data.returnRecord->exchange_rate.functional_currency_note - 1);
    });
    ASSERT_EQ(TablesOf(Note()).size(), 2u);
    EXPECT_EQ(RowLines(*TablesOf(Note())[1], Ctx()), (std::vector<std::string>{text, ""}));
    EXPECT_NE(report_->GetDocument().find("&lt;b&gt;&amp;"), std::string::npos) << "the note is escaped";

    // The option is stored with Save and takes effect in the next run's report, so it must be
    // saved before RunSingle.
    CCorpTaxComputationOptionsModel options(g_CTaxCurrency.client_no, g_CTaxCurrency.period_id, 0);
    options.setSuppressExchangeRateNote(true, true);
    ASSERT_TRUE(options.Save());
    RunSingle(Figures(0, 1000));
    // The computation's own table is what remains.
    EXPECT_EQ(TablesOf(Note()).size(), 1u);
}

TEST_F(TradeProfitLossSectionTest, SuppressedOrWithoutTheCalculatorTheNoteTakesNoNumber) {
    LoadOneYear();
    CCorpTaxComputationOptionsModel options(g_CTaxCurrency.client_no, g_CTaxCurrency.period_id, 0);
    // The figures passed to the run below are real ones, so an empty note can come from this
    // option and not from a lack of figures.
    options.setSuppressTradeComputation(true, true);
    ASSERT_TRUE(options.Save());
    RunSingle(Figures(0, 50000));
    // Asked of the section directly, since a helper that fetches its first table would throw when
    // there is none.
    EXPECT_FALSE(Note().HasContent());
    // A suppressed note must not register itself; a number taken by an unprinted note would leave
    // a gap in the notes that follow.
    EXPECT_TRUE(Ctx()->GetNotes().empty());
}

TEST_F(TradeProfitLossSectionTest, ProfitPerAccountsOfNilAndALossPerAccounts) {
    LoadOneYear();
    // Nil in a trading CTAP: a tagged dash.
    RunSingle(Figures(0, 0));
    ASSERT_GE(Lines().size(), 1u);
    EXPECT_EQ(Lines()[0], "Profit per accounts|||-||");
    // The nil is still a reported fact. The numdash transform of inline XBRL, looked for below, is
    // what lets a printed dash be read as zero.
    EXPECT_EQ(Tag(0, kSub).element, "ProfitLossPerAccounts");
    EXPECT_NE(report_->GetDocument().find("ixt:numdash"), std::string::npos);

    // Nil in a CTAP that does not trade: no row at all.
    CTAP(1)->SetIsTrading(false);
    // The figures are the same as in the first run, so the row's absence comes from the trading
    // flag alone.
    RunSingle(Figures(0, 0));
    EXPECT_EQ(Row("Profit per accounts"), -1);
    // Set back because the flag is kept with the loaded period, not with the report, and the next
    // run reads it.
    CTAP(1)->SetIsTrading(true);

    // A loss per accounts without adjustments: the loss label, a rule, the loss, a double rule, the nil net profit
    // and a second double rule.
    RunSingle(Figures(0, -8000));
    // With no adjustments the adjusted result is the loss itself, -8,000. Figures floors the
    // profit after losses at zero, so the net profit row prints 0 here, while a nil profit per
    // accounts prints as a dash.
    EXPECT_EQ(Lines(), (std::vector<std::string>{
                           "Loss per accounts|||(8,000)||",
                           "|||-||",
                           "Trading losses|||(8,000)||",
                           "|||=||",
                           "Net trading profit||||0|",
                           "||||=|",
                       }));
    // The trading losses row carries no tag; the nil net trading profit does, so the document
    // still states the adjusted profit.
    EXPECT_EQ(Tag("Trading losses", kSub).element, "");
    EXPECT_EQ(Tag("Net trading profit", kResult).element, "AdjustedProfitForThePeriod");
}

TEST_F(TradeProfitLossSectionTest, AdditionsAndDeductionsComeAndGoWithTheirTotals) {
    LoadOneYear();
    // Single additions without a total: no heading and no closing row. The same for the deductions.
    TradeProfitLossFigures f = Figures(0, 10000);
    // The items are filled but both totals stay at zero. The section goes by the totals, so
    // neither block appears at all; figures need both the items and their total.
    f.depreciation = 500;
    f.capital_allowances = 700;
    RunSingle(f);
    EXPECT_EQ(Row("Add:"), -1);
    EXPECT_EQ(Row("Depreciation"), -1);
    EXPECT_EQ(Row("Less: "), -1);
    EXPECT_EQ(Row("Capital allowances"), -1);

    // A deductions total of 1,200 closes with -1,200; list lines print with a zero amount, coded lines are tagged
    // with their code's name and uncoded ones are not.
    f = Figures(0, 10000, 0, 1200);
    // The amounts agree with the total: 1,000 + 0 + 200 = 1,200. The two lists print one after the
    // other in a single block.
    f.type4_lines = {Line("Bank interest received", 1000, 7), Line("Sundry income", 0, 0)};
    f.type16_lines = {Line("Release of provision", 200, 34)};
    RunSingle(f);
    const auto lines = Lines();
    const int less = Row("Less: ");
    // A result of -1 would turn into a huge index once cast, so the row is checked before its
    // neighbours are read.
    ASSERT_GE(less, 0);
    EXPECT_EQ(lines.at(static_cast<std::size_t>(less + 1)), "Bank interest received||1,000|||");
    EXPECT_EQ(lines.at(static_cast<std::size_t>(less + 2)), "Sundry income|||||");
    EXPECT_EQ(lines.at(static_cast<std::size_t>(less + 3)), "Release of provision||200|||");
    EXPECT_EQ(lines.at(static_cast<std::size_t>(less + 4)), "||-|(1,200)||");
    EXPECT_EQ(Tag("Bank interest received", kItem).element, "AdjustmentsNon-tradingLoanRelationshipsPerAccounts");
    EXPECT_EQ(Tag("Sundry income", kItem).element, "");
    const CXBRLTag provision = Tag("Release of provision", kItem);
    EXPECT_EQ(provision.element, "AdjustmentsProvisions");
    // The row prints 200 under the deductions, but the element is an adjustment to profit, so the
    // minus sign attributes make the tagged value -200.
    EXPECT_EQ(provision.attributes, report_->ReportContext().MoneyMinusSignAttributes.get());
}

TEST_F(TradeProfitLossSectionTest, TheAdditionsInOrderWithTheirTagsAndNoteReferences) {
    LoadOneYear();
    TradeProfitLossFigures f = Figures(0, 20000, 6950);
    f.leased_cars_disallowed = 450;
    f.depreciation = 1000;
    // Among these lines a zero amount is dropped, so Fines does not print. The group 310 line
    // below is kept with its zero amount and prints a blank cell. Gifts has code 0 and prints
    // without a tag.
    f.disallowed_expense_lines = {Line("Entertaining", 300, 12), Line("Fines", 0, 72), Line("Gifts", 200, 0)};
    f.group315_total = 100;
    f.directors_remuneration_not_paid = 2500;
    f.group310_addback_lines = {Line("Loan interest payable", 0, 0)};
    f.balancing_charges = 900;
    f.property_expense = 500;
    // Entered out of order on purpose: the rows follow the key, giving Repairs (10), Legal fees
    // (20) and Mixed (30). The last member of each entry is the code its element is looked up by,
    // and 0 leaves Mixed untagged.
    f.analysed_accounts[20] = AnalysedAccountAdjustment{"Legal fees", 800, 20, 0, 0, 1};
    f.analysed_accounts[10] = AnalysedAccountAdjustment{"Repairs", 100, 10, 0, 0, 23};
    f.analysed_accounts[30] = AnalysedAccountAdjustment{"Mixed", 50, 30, 0, 0, 0};
    RunSingle(f);
    const int add = Row("Add:");
    // The exact position matters, as the slice below is cut starting at this row, straight after
    // the profit.
    ASSERT_EQ(add, 1);
    const std::vector<std::string> expected{
        "Add:|||||",
        "Leased cars disallowance||450|||",
        "Depreciation||1,000|||",
        "Entertaining||300|||",
        "Gifts||200|||",
        "Other disallowed items||100|||",
        "Directors' remuneration not paid||2,500|||",
        "Loan interest payable|||||",
        "Balancing charge||900|||",
        "Property Expense||500|||",
        "Repairs||100|||",
        "Legal fees||800|||",
        "Mixed||50|||",
        "||-|6,950||",
    };
    const auto lines = Lines();
    // Guarantees that the slice stays within the rows, since it starts at row 1 and is as long as
    // the expected block.
    ASSERT_GE(lines.size(), expected.size() + 1);
    EXPECT_EQ(std::vector<std::string>(lines.begin() + add, lines.begin() + add + static_cast<long>(expected.size())),
              expected);
    // Gifts, Other disallowed items, Property Expense and Mixed are missing because they are
    // printed untagged. Loan interest payable is in the list although its code is 0 and its amount
    // blank, so that row does not take its element from the line's code.
    EXPECT_EQ(TaggedNames(), (std::vector<std::string>{
                                 "ProfitLossPerAccounts", "AdjustmentsLeasedCars", "AdjustmentsDepreciation",
                                 "AdjustmentsEntertaining", "AdjustmentsAdjustmentsForRemunerationUnpaidWithin9Months",
                                 "AdjustmentsNon-tradingLoanRelationshipDebitsPerAccounts",
                                 "CapitalAllowancesBalancingCharges", "AdjustmentsRepairsAndRenewals",
                                 "AdjustmentsAccountancyLegalAndProfessionalFees", "AdjustedProfitForThePeriod"}));
    // The cast gives null both for a cell without a value and for a value that is not a note
    // reference, and either is reported as none. A label without a row makes RowAt throw.
    const auto key = [&](const char* label) {
        const CXBRLDataValue* v = CellValue(RowAt(Row(label)), kNote);
        const auto* ref = dynamic_cast<const CXBRLNoteRef*>(v);
        return ref != nullptr ? ref->GetKey() : std::string("<none>");
    };
    EXPECT_EQ(key("Leased cars disallowance"), "CTAP1.ExpensiveLeasedCars");
    EXPECT_EQ(key("Directors' remuneration not paid"), "CTAP1.DirectorsRemuneration");
    EXPECT_EQ(key("Balancing charge"), "CTAP1.CapitalAllowances");
    EXPECT_EQ(key("Depreciation"), "<none>");
}

// The research rows take the element of the company's size. An SME's additional deduction is one concept: one row
// with a figure carries it; with both rows printed they stay untagged and their sum is stated once, out of sight.
TEST_F(TradeProfitLossSectionTest, TheResearchRowsFollowTheCompanySize) {
    LoadOneYear();
    constexpr const char* kLarge = "AdjustmentsAdditionalDeductionForQualifyingRDExpenditureLargeCompany";
    constexpr const char* kSME = "AdjustmentsAdditionalDeductionForQualifyingRDExpenditureSME";
    // Size 37 takes the large company's element on the company's own research row and leaves the
    // subcontracted row untagged. Size 36 takes the SME element on whichever row prints alone.
    // With 2,000.4 and 999.6 the rows print 2,000 and 1,000, and the hidden fact is 3000.
    const struct {
        std::int16_t size;
        double own, subcontracted;
        const char* ownTag;
        const char* subcontractedTag;
        const char* hidden;  // the unprinted SME fact, or null
    } cases[] = {
        {37, 2000, 1000, kLarge, "", nullptr},
        {36, 2000, 1000, "", "", "3000"},
        {36, 2000.4, 999.6, "", "", "3000"},  // the rows as printed: 2,000 and 1,000
        {36, 2000, 0, kSME, "", nullptr},
        {36, 0, 1000, "", kSME, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.size) + " " + std::to_string(c.own) + " " + std::to_string(c.subcontracted));
        // The deductions total must cover both research figures, as the block of deductions is not
        // printed for a total of zero.
        TradeProfitLossFigures f = Figures(0, 50000, 0, c.own + c.subcontracted);
        f.rd_enhanced_deduction = c.own;
        f.subcontracted_research = c.subcontracted;
        // The company size comes from the return record and not from the trade's figures, so this
        // test needs Run with its access to the report data. The case can be captured by reference
        // because the callback is used within the same pass of the loop.
        Run([f, &c](CorpTaxCalcTradeProfitLoss& calc, CTAPReportData& data) {
            calc.SetCompanyFigures(f);
            data.returnRecord->enhanced_expenditure.CompanySize = c.size;
        });
        // Checked where there is a figure; for a zero figure the row may be absent, and an absent
        // row gives the same empty tag as an untagged one.
        if (c.own != 0) EXPECT_EQ(Tag("Research & Development enhanced deduction", kItem).element, c.ownTag);
        if (c.subcontracted != 0) {
            EXPECT_EQ(Tag("Sub Contracted research enhanced deduction", kItem).element, c.subcontractedTag);
            EXPECT_NE(Row("Sub Contracted research enhanced deduction"), -1);
        }
        // Other hidden facts are passed over, so the comparison below covers the SME element's
        // value and the number of times it is stated.
        std::vector<std::string> hidden;
        for (const CXBRLHiddenTag& h : Ctx()->GetHiddenTags())
            if (h.tag.element == kSME) hidden.push_back(h.value);
        EXPECT_EQ(hidden, c.hidden != nullptr ? std::vector<std::string>{c.hidden} : std::vector<std::string>{});
        const auto check = ctaxtest::CheckTaggedDocument(report_->GetDocument());
        int smeFacts = 0;
        // The key begins with the prefixed element name and a space. Matching the space too keeps
        // out a longer name with the same beginning. The comparison adds 1 or 0 to the count.
        for (const auto& [key, value] : check.values) smeFacts += key.rfind(std::string("ct-comp:") + kSME + " ", 0) == 0;
        // Tagged on a row or stated out of sight, the SME fact must be in the document once; for
        // the large company it must be absent.
        EXPECT_EQ(smeFacts, c.size == 37 ? 0 : 1);
    }
}

// The capital allowances of every kind (the structures and buildings allowance among them) and the balancing charges
// are one concept, the allowances net of the charges: the row that prints alone carries it (a charge with the minus
// sign); with more than one printed none does and their net, as printed, is stated once out of sight.
TEST_F(TradeProfitLossSectionTest, CapitalAllowancesAndBalancingChargesAreStatedOnceNet) {
    LoadOneYear();
    constexpr const char* kNet = "CapitalAllowancesBalancingCharges";
    // The concept is allowances less charges. With 900 and 3,000.4 the rows print 900 and 3,000,
    // so the fact is 2100 and not 2100.4; with 5,000 of charges and an allowance of 400 it is
    // -4600.
    const struct {
        double charge, allowances, balancingAllowance, structures;
        const char* tagged;  // the row carrying the concept, or null
        double fact;         // the concept's value in the document
    } cases[] = {
        {900, 0, 0, 0, "Balancing charge", -900},
        {0, 3000, 0, 0, "Capital allowances", 3000},
        {0, 0, 400, 0, "Balancing allowance", 400},
        {0, 0, 0, 600, "Structures And Building Allowance", 600},
        {900, 3000.4, 0, 0, nullptr, 2100},
        {900, 3000, 400, 0, nullptr, 2500},
        {5000, 0, 400, 0, nullptr, -4600},
        {0, 3000, 0, 600, nullptr, 3600},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.charge) + " " + std::to_string(c.allowances) + " " +
                     std::to_string(c.balancingAllowance));
        // A charge is an addition to profit and the allowances are deductions, so each amount goes
        // into the total of its own block; otherwise the block would not print.
        TradeProfitLossFigures f = Figures(0, 50000, c.charge, c.allowances + c.balancingAllowance + c.structures);
        f.balancing_charges = c.charge;
        f.capital_allowances = c.allowances;
        f.balancing_allowance = c.balancingAllowance;
        f.structures_allowance = c.structures;
        RunSingle(f);
        for (const char* label :
             {"Balancing charge", "Capital allowances", "Balancing allowance", "Structures And Building Allowance"}) {
            // A kind with a zero amount has no row, and there is nothing to compare for it.
            if (Row(label) < 0) continue;
            const CXBRLTag tag = Tag(label, kItem);
            const bool carries = c.tagged != nullptr && std::string(label) == c.tagged;
            EXPECT_EQ(tag.element, carries ? kNet : "") << label;
            // A charge prints as a plain 900 among the additions but lowers the concept, so the
            // minus sign attributes turn the tagged value into -900.
            if (carries && c.charge != 0)
                EXPECT_EQ(tag.attributes, report_->ReportContext().MoneyMinusSignAttributes.get());
        }
        std::vector<std::string> hidden;
        for (const CXBRLHiddenTag& h : Ctx()->GetHiddenTags())
            if (h.tag.element == kNet) {
                hidden.push_back(h.value);
                // The unprinted fact must have the same trade context that a tagged row would have
                // had; otherwise it would state something about another subject.
                EXPECT_EQ(h.tag.context, TradeContext(0));
            }
        // With several rows printed, none carries the concept and one hidden fact does; with one
        // row printed a hidden fact would state it twice.
        EXPECT_EQ(hidden.size(), c.tagged == nullptr ? 1u : 0u);
        const auto check = ctaxtest::CheckTaggedDocument(report_->GetDocument());
        ASSERT_TRUE(check.ok) << ctaxtest::Describe(check);
        int facts = 0;
        for (const auto& [key, value] : check.values)
            if (key.rfind(std::string("ct-comp:") + kNet + " ", 0) == 0) {
                ++facts;
                EXPECT_EQ(value.amount, c.fact);
            }
        // The loop above passes silently when no key matches, so the count is what proves that the
        // fact is there, and once.
        EXPECT_EQ(facts, 1);
    }
}

TEST_F(TradeProfitLossSectionTest, TradingChargesReferToTheChargesPaidNote) {
    LoadOneYear();
    TradeProfitLossFigures f = Figures(0, 30000, 1000);
    f.depreciation = 1000;
    // The adjusted result is 30,000 + 1,000 = 31,000. The charges of 4,000 are taken off after it
    // and leave the 27,000 checked at the end.
    f.SetTradingCharges(4000);
    // Given before charges, equal to the adjusted result, as no losses are used.
    f.profit_after_losses = f.adjusted_result;
    RunSingle(f);
    const auto lines = Lines();
    const int charges = Row("Less: Trading charges");
    // At least 2, because the two rows above the charges are read as well.
    ASSERT_GE(charges, 2);
    EXPECT_EQ(lines.at(static_cast<std::size_t>(charges - 2)), "|||-||");
    EXPECT_EQ(lines.at(static_cast<std::size_t>(charges - 1)), "|||31,000||");
    EXPECT_EQ(lines.at(static_cast<std::size_t>(charges)), "Less: Trading charges|||(4,000)||");
    const auto* ref = dynamic_cast<const CXBRLNoteRef*>(CellValue(RowAt(charges), kNote));
    ASSERT_NE(ref, nullptr);
    EXPECT_EQ(ref->GetKey(), "CTAP1.ChargesPaid");
    EXPECT_EQ(CellText(RowAt(Row("Net trading profit")), kResult, Ctx()), "27,000");
}

TEST_F(TradeProfitLossSectionTest, LossesBroughtForwardSetAgainstTheProfit) {
    LoadOneYear();
    // Without adjustments the losses row comes first, tagged.
    TradeProfitLossFigures f = Figures(0, 30000);
    // Figures does not derive one field from the other, so both are set by hand: 30,000 - 12,000 =
    // 18,000.
    f.losses_bf_used = 12000;
    f.profit_after_losses = 18000;
    RunSingle(f);
    // With no additions or deductions the profit per accounts is already the trading profit, so
    // the losses follow it directly and no separate trading profit row repeats the figure.
    EXPECT_EQ(Lines(), (std::vector<std::string>{
                           "Profit per accounts|||30,000||",
                           "Less Trading losses brought forward utilised against same trade|||12,000||",
                           "|||-||",
                           "Net trading profit||||18,000|",
                           "||||=|",
                       }));
    const CXBRLTag used = Tag(1, kSub);
    EXPECT_EQ(used.element, "LossesUsedAgainstTradingProfits");
    EXPECT_TRUE(used.flag);
    // With adjustments the trading profit heads the block.
    f = Figures(0, 30000, 500);
    f.depreciation = 500;
    // Here the adjusted result is 30,000 + 500 = 30,500, and taking off 12,000 leaves 18,500.
    f.losses_bf_used = 12000;
    f.profit_after_losses = 18500;
    RunSingle(f);
    const int profit = Row("Trading Profit");
    ASSERT_GE(profit, 0);
    EXPECT_EQ(Lines().at(static_cast<std::size_t>(profit)), "Trading Profit|||30,500||");
    // The losses must come straight below the figure they are set against.
    EXPECT_EQ(Row("Less Trading losses brought forward utilised against same trade"), profit + 1);
}

TEST_F(TradeProfitLossSectionTest, TheApportionmentLineOfACTAPShorterThanThePeriod) {
    LoadTwoCTAPs();  // 2022 and January to March 2023
    TradeProfitLossFigures f = Figures(0, 40000);
    // The whole period's profit, which the apportionment line quotes; the CTAP's share is the
    // 40,000 passed above, 0.8 of it.
    f.profit_per_accounts = 50000;
    f.apportionment_factor = 0.8;
    // Zero days in the figures makes the line fall back on the trading days of the account period.
    f.apportionment_days = 0;
    RunSingle(f, Day(2022, 1, 1));
    ASSERT_EQ(sections_.size(), 2u);
    // Read from the loaded period so that the expected text follows it. The numerators are each
    // CTAP's own days: 365 for 2022 and 31 + 28 + 31 = 90 for January to March 2023. Both CTAPs
    // get the same figures, so the days are what differs.
    const long trading = g_CTaxCurrency.account_period->GetTradingDays();
    EXPECT_EQ(Lines(0).at(1), "  (365/" + std::to_string(trading) + " of \u00a350000.00)|||||");
    EXPECT_EQ(Lines(1).at(1), "  (90/" + std::to_string(trading) + " of \u00a350000.00)|||||");

    // The figures' own trading days go first.
    f.apportionment_days = 400;
    // The 400 replaces the period's days in the denominator; the CTAP's own 365 stays.
    RunSingle(f, Day(2022, 1, 1));
    EXPECT_EQ(Lines(0).at(1), "  (365/400 of \u00a350000.00)|||||");

    // No line for a factor of 1, nor for a mean accounting period.
    f.apportionment_factor = 1.0;
    RunSingle(f, Day(2022, 1, 1));
    // Another row now takes second place, so the check looks for the line's opening bracket and
    // not for the row's absence.
    EXPECT_EQ(Lines(0).at(1).find("  ("), std::string::npos);
    f.apportionment_factor = 0.8;
    // The factor is back at 0.8, so it is this flag alone that suppresses the line.
    g_CTaxCurrency.account_period->SetIsMeanAccountingPeriod(true);
    RunSingle(f, Day(2022, 1, 1));
    EXPECT_EQ(Lines(0).at(1).find("  ("), std::string::npos);
    // The flag is kept with the period and would otherwise carry over into the run below.
    g_CTaxCurrency.account_period->SetIsMeanAccountingPeriod(false);
    // Each CTAP registers its own note.
    RunSingle(f, Day(2022, 1, 1));
    EXPECT_EQ(Note(0).GetSectionTitle(), "Note 1 - Trading Profit (Loss)");
    // The titles contain the note's number, so different titles show that the second CTAP's note
    // took a number of its own.
    EXPECT_NE(Note(1).GetSectionTitle(), Note(0).GetSectionTitle());
}

TEST_F(TradeProfitLossSectionTest, FrankedInvestmentIncomeIsNamedByTheCTAPsStart) {
    // Before the version-3 pages (1 April 2015) the deduction is the franked investment income alone.
    const struct {
        long start;
        const char* label;
    } cases[] = {{Day(2014, 10, 1), "Franked investment income"},
                 {Day(2020, 4, 1), "Franked investment income and Exempt ABGH distributions"}};
    // The first pass uses the fixture as the framework set it up; the second starts it afresh
    // before loading another year.
    bool first = true;
    for (const auto& c : cases) {
        if (!first) {
            TearDown();
            SetUp();
        }
        first = false;
        LoadOneYear(c.start, c.start + 364);
        // The deductions total equals the one item, which is enough to make the block and this row
        // appear.
        TradeProfitLossFigures f = Figures(0, 20000, 0, 1500);
        f.franked_investment_income = 1500;
        const long start = c.start;
        Run(
            [f, start](CorpTaxCalcTradeProfitLoss& calc, CTAPReportData& data) {
                calc.SetCompanyFigures(f);
                // The label is chosen by the CTAP's start in the return record, so the record is
                // given the same day as the loaded year.
                data.returnRecord->company_information.ctap_start = fpw_DATE_VALUE::FromDay(start);
            },
            c.start);
        const int row = Row(c.label);
        ASSERT_GE(row, 0) << c.label;
        // The wording changes with the date while the element and the referenced note stay the
        // same.
        EXPECT_EQ(Tag(row, kItem).element, "AdjustmentsFrankedInvestmentIncomePerAccount");
        const auto* ref = dynamic_cast<const CXBRLNoteRef*>(CellValue(RowAt(row), kNote));
        ASSERT_NE(ref, nullptr);
        EXPECT_EQ(ref->GetKey(), "CTAP1.CorporationTaxChargeable");
    }
}

// ---- Several trades and the property business ----------------------------------------------------------------------

TEST_F(TradeProfitLossSectionTest, SeveralTradesEachWithItsNameThenTheirSummary) {
    for (const bool older : {false, true}) {
        SCOPED_TRACE(older ? "taxonomy 12" : "taxonomy 40");
        if (older) {
            TearDown();
            SetUp();
        }
        // The two years fall on either side of the change of taxonomy, so the printed rows are
        // compared once and the element names twice.
        const long start = older ? Day(2014, 10, 1) : Day(2020, 4, 1);
        const long end = older ? Day(2015, 9, 30) : Day(2021, 3, 31);
        LoadOneYear(start, end);
        // Trade 1 began before the year and trade 3 on its first day, and both print. Trade 2
        // begins after the end and trade 4 on the last day, and both are left out. The first name
        // holds characters that need escaping in the document.
        StoreTrades({CMultipleTrade(1, "Widgets <b>&", start - 400, 0), CMultipleTrade(2, "Later", end + 10, 0),
                     CMultipleTrade(3, "Gadgets", start, 0), CMultipleTrade(4, "Last day", end, 0)});
        Run([](CorpTaxCalcTradeProfitLoss& calc, CTAPReportData&) {
            // The company's own 99,999 is put in to show that it is not printed once the trades
            // have computations of their own.
            calc.SetCompanyFigures(Figures(0, 99999));
            calc.SetTradeFigures(Figures(1, 10000));
            calc.SetTradeFigures(Figures(2, 0));
            calc.SetTradeFigures(Figures(3, -4000));
            calc.SetTradeFigures(Figures(4, 0));
        }, start);
        const auto lines = Lines();
        // Each trade has its name, its own computation and a closing blank row. The summary keeps
        // profits and losses apart: 10,000 and (4,000), not a net 6,000.
        EXPECT_EQ(lines, (std::vector<std::string>{
                             "Widgets <b>&|||||",
                             "|||||",
                             "Profit per accounts|||10,000||",
                             "Adjusted trading profit||||10,000|",
                             "|||||",
                             "Gadgets|||||",
                             "|||||",
                             "Loss per accounts|||(4,000)||",
                             "|||-||",
                             "Adjusted trading losses||||(4,000)|",
                             "||||-|",
                             "|||||",
                             "Summary|||||",
                             "Net trading profit|||||10,000",
                             "Losses arising in the CTAP|||||(4,000)",
                             "|||||=",
                         }));
        const CXBRLTag name = Tag(0, 0);
        EXPECT_EQ(name.element, "DescriptionOfTrade");
        EXPECT_TRUE(name.flag);
        EXPECT_EQ(name.attributes, nullptr);
        EXPECT_EQ(name.context, TradeContext(1));
        EXPECT_TRUE(CellValue(RowAt(0), 0)->IsBold());
        // Row 5 is the name of the second printed trade. Its context belongs to trade 3, so
        // contexts follow the trade's number and not its position in the note.
        EXPECT_EQ(Tag(5, 0).context, TradeContext(3));
        EXPECT_EQ(Tag("Adjusted trading profit", kResult).context, TradeContext(1));
        EXPECT_TRUE(CellValue(RowAt(Row("Summary")), 0)->IsBold());
        const CXBRLTag net = Tag(Row("Net trading profit"), kSummary);
        EXPECT_EQ(net.element, older ? "ScheduleDCaseIAdjustedProfitOfThisPeriod" : "AdjustedTradingProfitOfThisPeriod");
        EXPECT_TRUE(net.flag);
        // The summary's total is a figure of the whole company and must not be stated in the
        // context of any one trade.
        EXPECT_EQ(net.context, report_->ReportContext().GetCompanyContextSet(1)->GetPeriodContext(NoQualifiers));
        // The row prints under both taxonomies, but the section gives it an element under 12 and
        // not under 40.
        EXPECT_EQ(Tag(Row("Losses arising in the CTAP"), kSummary).element, older ? "LossArisingInPeriod" : "");
        // The trade's name reads back unchanged from the document.
        EXPECT_NE(report_->GetDocument().find("Widgets &lt;b&gt;&amp;"), std::string::npos);
    }
}

TEST_F(TradeProfitLossSectionTest, TradesThatAllStartLaterGiveTheSingleTradesComputation) {
    LoadOneYear();
    // One trade starts on the CTAP's last day; the other ended before the CTAP and has no figures of it.
    StoreTrades({CMultipleTrade(1, "Later", Day(2021, 3, 31), 0),
                 CMultipleTrade(2, "Ended", Day(2015, 1, 1), Day(2019, 12, 31))});
    Run([](CorpTaxCalcTradeProfitLoss& calc, CTAPReportData&) {
        // Neither trade has a computation of its own here, so the company's 5,000 is printed and
        // trade 1's 7,000 is not, though that trade does have figures.
        calc.SetCompanyFigures(Figures(0, 5000));
        calc.SetTradeFigures(Figures(1, 7000));
        // Makes sure that the case under test holds: the ended trade must have no figures when the
        // note is built.
        ASSERT_EQ(calc.FindTradeFigures(2), nullptr);
    });
    EXPECT_EQ(Lines(), (std::vector<std::string>{"Profit per accounts|||5,000||", "Net trading profit||||5,000|",
                                                 "||||=|"}));
}

TEST_F(TradeProfitLossSectionTest, ATradeSharingLossesWithTheOtherTrades) {
    LoadOneYear();
    StoreTrades({CMultipleTrade(1, "Profitable", Day(2019, 1, 1), 0), CMultipleTrade(2, "Loss making", Day(2019, 1, 1), 0)});
    // The same 3,000 is entered with opposite signs in the two trades. It brings the profit from
    // 10,000 to 7,000 and the loss from 5,000 to 2,000.
    TradeProfitLossFigures profitable = Figures(1, 10000);
    profitable.utilised_against_other_trades = -3000;  // the other trade's loss set against this profit
    TradeProfitLossFigures losing = Figures(2, -5000);
    losing.utilised_against_other_trades = 3000;  // this loss used by the other trade
    // The figures are captured by reference, which holds because they are read while Run is still
    // going on.
    Run([&](CorpTaxCalcTradeProfitLoss& calc, CTAPReportData&) {
        calc.SetTradeFigures(profitable);
        calc.SetTradeFigures(losing);
    });
    const auto lines = Lines();
    const int profit = Row("Trading profit");
    ASSERT_GE(profit, 0);
    EXPECT_EQ(lines.at(static_cast<std::size_t>(profit)), "Trading profit|||10,000||");
    EXPECT_EQ(lines.at(static_cast<std::size_t>(profit + 1)), "Less Other multiple trading losses|||3,000||");
    EXPECT_EQ(lines.at(static_cast<std::size_t>(profit + 2)), "|||-||");
    EXPECT_EQ(lines.at(static_cast<std::size_t>(profit + 3)), "Adjusted trading profit||||7,000|");
    const int loss = Row("Trading losses");
    // The loss making trade is number 2, so its rows must come after those of trade 1.
    ASSERT_GT(loss, profit);
    EXPECT_EQ(lines.at(static_cast<std::size_t>(loss)), "Trading losses|||(5,000)||");
    EXPECT_EQ(lines.at(static_cast<std::size_t>(loss + 1)), "Less Other multiple trading profits|||3,000||");
    EXPECT_EQ(lines.at(static_cast<std::size_t>(loss + 2)), "|||-||");
    // What is left of the loss, as the trades' summary counts it.
    EXPECT_EQ(lines.at(static_cast<std::size_t>(loss + 3)), "Adjusted trading losses||||(2,000)|");
    // The summary takes the loss left after sharing, not the 5,000 the trade made.
    EXPECT_EQ(CellText(RowAt(Row("Losses arising in the CTAP")), kSummary, Ctx()), "(2,000)");
    // The search starts at the loss row because the profitable trade above does have a row with
    // this label.
    EXPECT_EQ(FindRow(Table(), "Adjusted trading profit", Ctx(), loss), -1) << "a loss making trade has no profit row";
    const auto* ref = dynamic_cast<const CXBRLNoteRef*>(CellValue(RowAt(loss + 1), kNote));
    ASSERT_NE(ref, nullptr);
    // The reference sits on the row that uses up part of the loss and leads to the note on losses.
    EXPECT_EQ(ref->GetKey(), "CTAP1.TradingLosses");
}

TEST_F(TradeProfitLossSectionTest, APropertyBusinessUnderItsOwnHeadingAndMaps) {
    LoadOneYear();
    // The subtype turns the same section into the property business: another heading, other
    // labels, the property maps and a context set of its own.
    g_CTaxCurrency.subtype = 1;
    // The deductions are 1,000 + 800 + 500 = 2,300, which leaves the net profit of 9,700 checked
    // below.
    TradeProfitLossFigures f = Figures(0, 12000, 0, 2300);
    f.capital_allowances = 1000;
    f.land_remediation_property = 800;
    f.rent_receivable = 500;
    RunSingle(f);
    EXPECT_EQ(HeadingsOf(Note()), (std::vector<std::string>{"1 INCOME FROM UK LAND AND BUILDINGS"}));
    EXPECT_EQ(Note().GetSectionTitle(), "Note 1 - Income from UK Land and Buildings");
    EXPECT_NE(Row("Property capital allowances"), -1);
    EXPECT_EQ(Tag("Land remediation enhanced expenditure", kItem).element,
              "AdjustmentsAdditionalDeductionForQualifyingLandRemediationExpenditure");
    EXPECT_EQ(Tag("Rent receivable", kItem).element, "") << "the property map lacks the receipts row";
    const int net = Row("Net property profit");
    ASSERT_GE(net, 0);
    EXPECT_EQ(CellText(RowAt(net), kResult, Ctx()), "9,700");
    // The net figure is printed without a tag, even though the property map has a name for the
    // adjusted profit row (code 32).
    EXPECT_TRUE(CellValue(RowAt(net), kResult)->GetTags().empty());
    const ContextSet* property = report_->ReportContext().GetUKPropertyContextSet(1);
    // Rules out null before the next line uses the set to find the period context.
    ASSERT_NE(property, nullptr);
    EXPECT_EQ(Tag(0, kSub).context, property->GetPeriodContext(NoQualifiers));
    // The summary has a separate row for the property business, and the note's number goes there
    // and not to the trading profit row.
    EXPECT_EQ(SummaryNote("UK Land and Buildings"), "1");
}

}  // namespace
