// The capital allowances note of the dimensional tagged computation: its pool table with the pool and total tags,
// the items scrapped and 100% allowances, the summaries and the net allowances line, the blocks of several trades,
// and the CTAPs for which it prints nothing and takes no note number.
#include "sections_fixture.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "busobjects/MultipleTrade.h"
#include "outputs/computation_report/calculators/CorpTaxCalcCapitalAllowances.h"
#include "records/computation_report/CorpTaxComputationOptionsModel.h"

namespace {

using namespace taggedtest;
using Orba::Tax::DAL::Wrappers::CMultipleTrade;

// The arguments follow the amount columns of the pool table, 1 to 7, and the name in column 0
// stays empty. Nothing is calculated: the caller supplies a carried-forward value that fits, such
// as 2,000 less 360 giving 1,640.
CapitalAllowancesPoolRow PoolRow(double bf, double add, double disp, double bc, double ba, double ca, double cf) {
    return {"", bf, add, disp, bc, ba, ca, cf};
}

// A summary of pool rows, its column totals added up as the calculator adds them.
struct SummaryBuilder {
    // Open to the tests, because some parts have no builder method. A test that fills such a part
    // directly, as with special_pool, must set its present flag and call AddToTotals itself, or
    // the totals row would miss that pool.
    CapitalAllowancesPoolSummary s;
    // Meant to be called once per summary: a second call would replace the row but add to the
    // totals again. The same goes for General.
    SummaryBuilder& Car(const CapitalAllowancesPoolRow& r) {
        s.car_pool = r;
        s.car_pool_present = 1;
        s.AddToTotals(r);
        return *this;
    }
    SummaryBuilder& General(const CapitalAllowancesPoolRow& r) {
        s.general_pool = r;
        s.general_pool_present = 1;
        s.AddToTotals(r);
        return *this;
    }
    // The row is taken by value so that it can be given its name here. Unlike the pools, assets
    // accumulate, and the separate count has to move together with the vector.
    SummaryBuilder& Asset(CapitalAllowancesPoolRow r, const char* name) {
        r.name = name;
        s.asset_rows.push_back(r);
        ++s.asset_row_count;
        s.AddToTotals(r);
        return *this;
    }
    // Sets the net figure outright instead of deriving it from the rows, so the test must work it
    // out, for instance 300 + 900 - 100 = 1,100.
    SummaryBuilder& Net(double net) {
        s.net_allowances = net;
        return *this;
    }
};

class CapitalAllowancesSectionTest : public TaggedSectionsTest {
protected:
    // Runs the report of the loaded year with the single-trade summary and the trade summaries given.
    void Run(const CapitalAllowancesPoolSummary& single,
             const std::map<int, CapitalAllowancesPoolSummary>& trades = {}) {
        // Assigning a new report destroys the one from an earlier Run, so tables, rows and cells
        // fetched before must be fetched again afterwards. The callback records the section it
        // adds in section_; were it called for several CTAPs, the last section would be the one
        // kept.
        report_ = std::make_unique<SectionsReport>(
            &g_CTaxCurrency, Day(2020, 4, 1), 0, [this](SectionsReport& r, CXBRLSection* contents, CTAPNo ctap) {
                section_ = new CCorpTaxSectionCapitalAllowances(CCTAPEnumerationSupport(ctap));
                r.AddSubSection(contents, section_);
            });
        // The lambda refers to the parameters of Run by reference, so it may only be called before
        // Run returns. Processing the same report again later would read summaries that no longer
        // exist.
        report_->setUp = [&](CTAPReportData& data, CTAPNo) {
            ASSERT_NE(data.capitalAllowances, nullptr);
            data.capitalAllowances->single_trade_summary = single;
            data.capitalAllowances->trade_summaries = trades;
            // Works on the copies in the report data, since each one receives its trade number.
            // The grand totals are built here too: a trade with 900 in figure 3 and an empty trade
            // together add 900 to total 3.
            for (auto& [id, s] : data.capitalAllowances->trade_summaries) {
                s.trade_number = id;
                for (int f = 0; f < 7; ++f) data.capitalAllowances->summary_totals[f] += s.summary_figures[f];
                data.capitalAllowances->summary_total += s.net_allowances;
            }
        };
        // On failure this returns from Run only, and the calling test continues with its own
        // checks.
        ASSERT_TRUE(report_->Process(nullptr));
    }
    const CXBRLReportContext* Context() const { return report_->GetContext(); }
    std::vector<const CXBRLTable*> Tables() const { return TablesOf(*section_); }
    // The element names of the tagged cells of a table, row by row.
    static std::vector<std::string> TaggedNames(const CXBRLTable& table) {
        // Untagged cells add nothing, so an empty result means that the whole table is untagged.
        // The names come out in cell order, which lets a test compare the complete list.
        std::vector<std::string> out;
        for (const auto& row : table.GetRows())
            for (const auto& cell : row->GetCells())
                for (const CXBRLTag& tag : cell.value->GetTags()) out.push_back(tag.element);
        return out;
    }
    // The tests pass trade 0 for the single-trade summary and the trade's own number for a trade
    // block. The result is null when there is no such context set.
    const CXBRLContext* TradePeriodContext(int trade) {
        ContextSet* set = report_->ReportContext().GetUKTradeContextSet(1, trade);
        return set != nullptr ? set->GetPeriodContext(NoQualifiers) : nullptr;
    }

    std::unique_ptr<SectionsReport> report_;
    // Null until Run has built a report, and replaced by each further Run.
    CCorpTaxSectionCapitalAllowances* section_ = nullptr;
};

// Covers two separate reasons for an empty note: a summary without any figures, and real figures
// under a suppressed trade computation. In both cases no note number may be used.
TEST_F(CapitalAllowancesSectionTest, NothingPrintsWithoutAllowancesOrWithTheTradeComputationSuppressed) {
    LoadOneYear();
    Run(CapitalAllowancesPoolSummary{});
    EXPECT_FALSE(section_->HasContent());
    EXPECT_TRUE(Context()->GetNotes().empty());

    // Run constructs and processes the report in one go, which leaves no point at which to change
    // its options. The suppression is therefore saved to the store beforehand.
    CCorpTaxComputationOptionsModel options(g_CTaxCurrency.client_no, g_CTaxCurrency.period_id, 0);
    options.setSuppressTradeComputation(true, true);
    ASSERT_TRUE(options.Save());
    // The same car pool prints a full note in the next test, so only the saved option can explain
    // the empty section here.
    Run(SummaryBuilder().Car(PoolRow(2000, 0, 0, 0, 0, 360, 1640)).Net(360).s);
    EXPECT_FALSE(section_->HasContent());
    EXPECT_TRUE(Context()->GetNotes().empty()) << "no note number taken";
}

// The car pool's own row carries no tags. The two expected names come from the totals, and the
// balancing charges are tagged although their amount is zero.
TEST_F(CapitalAllowancesSectionTest, ACarPoolAloneTagsOnlyTheTotals) {
    LoadOneYear();
    SummaryBuilder b;
    b.Car(PoolRow(2000, 0, 0, 0, 0, 360, 1640)).Net(360);
    b.s.summary_figures[CapitalAllowancesPoolSummary::kWritingDownFigure] = 360;
    Run(b.s);
    EXPECT_EQ(section_->GetSectionTitle(), "Note 1 - Capital Allowances");
    EXPECT_EQ(HeadingsOf(*section_).at(0), "1 CAPITAL ALLOWANCES");
    const auto tables = Tables();
    ASSERT_GE(tables.size(), 3u);
    const auto lines = RowLines(*tables[0], Context());
    ASSERT_EQ(lines.size(), 4u);
    // Zero amounts print as a dash, and only the totals row has pound signs. With a single pool
    // the rows are the pool, a single rule, the totals and a double rule, which is why the totals
    // are read from row 2 here and in the next test.
    EXPECT_EQ(lines[0], "Car Pool|2,000| - | - | - | - |360|1,640");
    EXPECT_EQ(lines[1], "|-|-|-|-|-|-|-");
    EXPECT_EQ(lines[2], "|£2,000| - | - | - | - |£360|£1,640");
    EXPECT_EQ(lines[3], "|=|=|=|=|=|=|=");
    EXPECT_EQ(TaggedNames(*tables[0]), (std::vector<std::string>{"TotalBalancingCharges", "TotalCapitalAllowances"}));
    const CXBRLDataValue* ca = CellValue(*tables[0]->GetRows()[2], 6);
    ASSERT_NE(ca, nullptr);
    EXPECT_EQ(ca->GetTags().at(0).context, TradePeriodContext(0));
    // Summary and net line: one writing-down figure; the pool table carried the total, so the net line does not.
    EXPECT_EQ(RowLines(*tables[1], Context()).at(1), "Capital Allowances Summary||||£");
    // The summary has one amount column at the end, and the writing-down figure set above is the
    // 360 it shows.
    EXPECT_EQ(RowLines(*tables[1], Context()).at(2), "Writing down allowances||||360");
    EXPECT_TRUE(TaggedNames(*tables[2]).empty());
    EXPECT_TRUE(ctaxtest::CheckTaggedDocument(report_->GetDocument()).ok);
}

// TotalCapitalAllowances appears in one place at most. If one of the two allowance columns is
// zero, the other carries the tag, and if both are zero the allowances column does. If both have
// amounts, neither column is the whole total, so the tag moves to the net line, provided no
// balancing charge has reduced that figure.
TEST_F(CapitalAllowancesSectionTest, WhereTheAllowanceTotalsAreTagged) {
    struct Case {
        const char* name;
        double charge, balancingAllowance, allowances;
        const char* baTag;
        const char* caTag;
        bool netTagged;
    };
    // The last two cases differ only in the charge. Without it the net is 300 + 900 = 1,200, the
    // full allowances; with a charge of 100 the net is 1,100, which is no longer the total of the
    // allowances.
    const Case cases[] = {
        {"both zero: the dash carries the total", 0, 0, 0, "", "TotalCapitalAllowances", false},
        {"only a balancing allowance", 0, 300, 0, "TotalCapitalAllowances", "", false},
        {"both non-zero: the net line carries it", 0, 300, 900, "", "", true},
        {"both non-zero with a charge: nowhere", 100, 300, 900, "", "", false},
    };
    // One loaded year serves all the cases, because each Run builds its own report from the
    // summary it is given.
    LoadOneYear();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SummaryBuilder b;
        // The value carried forward is 8,000 in every case, whatever the movements come to. This
        // test looks at where the tags go, not at whether the pool balances.
        b.General(PoolRow(9000, 0, 500, c.charge, c.balancingAllowance, c.allowances, 8000));
        // A charge enters the summary figures as a negative, so that they add up to the net passed
        // below: -100 + 300 + 900 = 1,100 in the last case.
        b.s.summary_figures[0] = -c.charge;
        b.s.summary_figures[1] = c.balancingAllowance;
        b.s.summary_figures[3] = c.allowances;
        b.Net(c.balancingAllowance + c.allowances - c.charge);
        Run(b.s);
        const auto tables = Tables();
        ASSERT_FALSE(tables.empty());
        const auto& totals = *tables[0]->GetRows()[2];
        // A missing cell and an untagged one both give an empty string, which is what the cases
        // use for "no tag here".
        const auto tagOf = [&](int column) {
            const CXBRLDataValue* v = CellValue(totals, column);
            return v != nullptr && !v->GetTags().empty() ? v->GetTags()[0].element : std::string();
        };
        EXPECT_EQ(tagOf(5), c.baTag);
        EXPECT_EQ(tagOf(6), c.caTag);
        if (c.balancingAllowance == 0 && c.allowances == 0) {
            EXPECT_EQ(CellText(totals, 6, Context()), " - ");
            EXPECT_EQ(CellValue(totals, 6)->GetTags()[0].attributes,
                      report_->ReportContext().MoneyDashAttributes.get());
        }
        // The general pool's WDV b/f and c/f share one name, each at its own instant.
        const auto& general = *tables[0]->GetRows()[0];
        ASSERT_EQ(CellValue(general, 1)->GetTags().size(), 1u);
        EXPECT_EQ(CellValue(general, 1)->GetTags()[0].element, "MainPoolWrittenDownValue");
        EXPECT_EQ(CellValue(general, 7)->GetTags()[0].element, "MainPoolWrittenDownValue");
        EXPECT_NE(CellValue(general, 1)->GetTags()[0].context, CellValue(general, 7)->GetTags()[0].context);
        ASSERT_EQ(CellValue(general, 2)->GetTags().size(), 1u);
        EXPECT_EQ(CellValue(general, 2)->GetTags()[0].element, "MainPoolTotalQualifyingExpenditure");
        EXPECT_EQ(CellValue(general, 2)->GetTags()[0].context, TradePeriodContext(0));
        // Starts after the pool table, whose two candidate columns have been checked above, so a
        // hit here can only come from a later table.
        bool netTagged = false;
        for (std::size_t t = 1; t < tables.size(); ++t)
            for (const std::string& name : TaggedNames(*tables[t])) netTagged = netTagged || name == "TotalCapitalAllowances";
        EXPECT_EQ(netTagged, c.netTagged);
    }
}

// A written-down value is an instant: each pool states the value brought forward at the day before the period
// and the value carried forward at its end, in the trade's instant contexts, never two values in the period's
// context (which the taxonomy check refuses as duplicate facts).
TEST_F(CapitalAllowancesSectionTest, PoolsStateTheirWrittenDownValuesAtTheirOwnInstants) {
    LoadOneYear();
    SummaryBuilder b;
    b.General(PoolRow(9000, 1000, 0, 0, 0, 1800, 8200));
    // The special pool has no builder method, so its row, its flag and its share of the totals are
    // set one by one.
    b.s.special_pool = PoolRow(5000, 0, 0, 0, 0, 300, 4700);
    b.s.special_pool_present = 1;
    b.s.AddToTotals(b.s.special_pool);
    // The two pools' allowances together: 1,800 + 300 = 2,100. Each row balances as well, with
    // 9,000 + 1,000 - 1,800 = 8,200 and 5,000 - 300 = 4,700.
    b.s.summary_figures[3] = 2100;
    b.Net(2100);
    Run(b.s);
    // The check also returns the facts it read from the finished document, keyed by element and
    // context. The amounts below therefore come from the output itself and not from the cells in
    // memory.
    const auto check = ctaxtest::CheckTaggedDocument(report_->GetDocument());
    EXPECT_TRUE(check.ok) << ctaxtest::Describe(check);

    ContextSet* set = report_->ReportContext().GetUKTradeContextSet(1, 0);
    ASSERT_NE(set, nullptr);
    const CXBRLContextInstant* broughtForward = set->GetBroughtForwardContext(NoQualifiers);
    const CXBRLContextInstant* carriedForward = set->GetCarriedForwardContext(NoQualifiers);
    ASSERT_NE(broughtForward, nullptr);
    ASSERT_NE(carriedForward, nullptr);
    EXPECT_EQ(broughtForward->GetDate(), Day(2020, 3, 31));
    EXPECT_EQ(carriedForward->GetDate(), Day(2021, 3, 31));

    // There is no car pool in this summary, so the general pool is row 0 and the special pool row
    // 1.
    const struct {
        int row;
        const char* element;
        double broughtForward;
        double carriedForward;
    } pools[] = {{0, "MainPoolWrittenDownValue", 9000, 8200}, {1, "SpecialRatePoolWrittenDownValue", 5000, 4700}};
    const auto& rows = Tables().at(0)->GetRows();
    for (const auto& pool : pools) {
        SCOPED_TRACE(pool.element);
        const auto& row = *rows.at(static_cast<std::size_t>(pool.row));
        // Column 1 is the value brought forward and column 7 the value carried forward. The
        // contexts are compared by address, so the cell must use the very object held in the
        // trade's context set.
        const std::pair<int, const CXBRLContext*> columns[] = {{1, broughtForward}, {7, carriedForward}};
        for (const auto& [column, context] : columns) {
            ASSERT_EQ(CellValue(row, column)->GetTags().size(), 1u);
            EXPECT_EQ(CellValue(row, column)->GetTags()[0].element, pool.element);
            EXPECT_EQ(CellValue(row, column)->GetTags()[0].context, context);
        }
        // A fact missing from the document makes at() throw, which fails the test without
        // comparing any amount.
        EXPECT_EQ(check.values.at("ct-comp:" + std::string(pool.element) + " in context \"" + broughtForward->GetContextRefId() + "\"").amount,
                  pool.broughtForward);
        EXPECT_EQ(check.values.at("ct-comp:" + std::string(pool.element) + " in context \"" + carriedForward->GetContextRefId() + "\"").amount,
                  pool.carriedForward);
        // Finding both instants does not rule out a further fact, so its absence from the period's
        // context is checked separately.
        EXPECT_EQ(check.values.count("ct-comp:" + std::string(pool.element) + " in context \"" +
                                     TradePeriodContext(0)->GetContextRefId() + "\""),
                  0u)
            << "no written-down value in the period's context";
    }
}

// Each pool's additions and allowances carry the pool's own concepts: the allowances column is the writing-down
// allowance alone, or with the annual investment allowance the pool's total allowances, and untagged where a
// balancing allowance beside it leaves it neither.
TEST_F(CapitalAllowancesSectionTest, EachPoolTagsItsAdditionsAndAllowances) {
    // The cases change the other-allowances flag and the balancing allowance for both pools alike.
    // The tag on the additions stays the same throughout; only the tag in the allowances column
    // follows the case.
    LoadOneYear();
    const struct {
        bool others;
        double balancingAllowance;
        const char* main;
        const char* special;
    } cases[] = {
        {false, 0, "MainPoolWritingDownAllowances", "SpecialRatePoolWritingDownAllowance"},
        {true, 0, "MainPoolTotalAllowances", "SpecialRatePoolTotalAllowances"},
        {true, 50, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.others) + " " + std::to_string(c.balancingAllowance));
        SummaryBuilder b;
        // The carried-forward values absorb the balancing allowance so that the rows still
        // balance: 9,000 + 2,000 - 3,620 = 7,380, or 7,330 with a balancing allowance of 50.
        b.General(PoolRow(9000, 2000, 0, 0, c.balancingAllowance, 3620, 7380 - c.balancingAllowance));
        b.s.general_pool_other_allowances = c.others ? 1 : 0;
        b.s.special_pool = PoolRow(5000, 1000, 0, 0, c.balancingAllowance, 360, 5640 - c.balancingAllowance);
        b.s.special_pool_present = 1;
        b.s.special_pool_other_allowances = c.others ? 1 : 0;
        b.s.AddToTotals(b.s.special_pool);
        // The allowances of the two pools, 3,620 + 360. The net then adds the balancing allowance
        // once for each pool, giving 4,080 when it is 50.
        b.s.summary_figures[3] = 3980;
        b.Net(3980 + 2 * c.balancingAllowance);
        Run(b.s);
        const auto& rows = Tables().at(0)->GetRows();
        const auto tag = [&](int row, int column) {
            const CXBRLDataValue* v = CellValue(*rows.at(static_cast<std::size_t>(row)), column);
            return v != nullptr && !v->GetTags().empty() ? v->GetTags()[0].element : std::string();
        };
        EXPECT_EQ(tag(0, 2), "MainPoolTotalQualifyingExpenditure");
        EXPECT_EQ(tag(1, 2), "SpecialRatePoolTotalSpecialRateExpenditure");
        EXPECT_EQ(tag(0, 6), c.main);
        EXPECT_EQ(tag(1, 6), c.special);
        const auto check = ctaxtest::CheckTaggedDocument(report_->GetDocument());
        EXPECT_TRUE(check.ok) << ctaxtest::Describe(check);
        // The tagged amount is the 2,000 of additions alone, without the 9,000 brought forward.
        EXPECT_EQ(check.values.at("ct-comp:MainPoolTotalQualifyingExpenditure in context \"" +
                                  TradePeriodContext(0)->GetContextRefId() + "\"")
                      .amount,
                  2000);
    }
}

// Runs the same summary twice. The first has one unrestricted item and no total line; the second
// adds a restriction, the special amounts and a scrapped item, and the total line appears although
// there is still only one item.
TEST_F(CapitalAllowancesSectionTest, HundredPercentAllowancesAndItsRestrictions) {
    LoadOneYear();
    SummaryBuilder b;
    b.Asset(PoolRow(0, 1000, 0, 0, 0, 1000, 0), "Charger");
    b.s.hundred_percent_items.push_back({"Charger", 1000, 1000, "@ 100%", "", 1});
    b.s.hundred_percent_total = 1000;
    Run(b.s);
    auto lines = RowLines(*Tables().at(1), Context());
    EXPECT_EQ(lines, (std::vector<std::string>{"|||||", "100% Allowances|||||",
                                               "Capital allowances include the following 100% allowances:|||||",
                                               "First Year Allowances:|||||", "Charger||1,000|@ 100%|1,000|"}))
        << "one item and no special amounts: no total";

    // The builder is reused, so the summary keeps its asset row and its item. The allowance is cut
    // from 1,000 to 800 and the total has to be lowered with it, as nothing recalculates it.
    b.s.hundred_percent_items.front().marker = "*";
    b.s.hundred_percent_items.front().allowance = 800;
    b.s.hundred_percent_total = 800;
    b.s.enterprise_zone_amount = 800;
    b.s.zero_emission_goods_vehicles_amount = 300;
    b.s.items_scrapped = {"Old press"};
    Run(b.s);
    const auto tables = Tables();
    ASSERT_GE(tables.size(), 4u);
    lines = RowLines(*tables[1], Context());
    // Scrapped items go into the same table ahead of the 100% allowances and push those rows down.
    // The total line is therefore searched for below instead of being read at a fixed index.
    EXPECT_EQ(lines.at(1), "ITEMS SCRAPPED|||||");
    EXPECT_EQ(lines.at(2), "Old press|||||");
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Total 100% Allowances**||||800|"), lines.end());
    EXPECT_EQ(RowLines(*tables[2], Context()).at(0), "**Total 100% First Year Allowances on|-|");
    EXPECT_EQ(RowLines(*tables[2], Context()).at(1), "Enterprise zone included above|800|");
    const auto zero = RowLines(*tables[3], Context());
    EXPECT_EQ(zero.at(1), "zero emission goods vehicles included above|300|");
    // The footnote explains the asterisk set as the item's marker and closes the last of these
    // tables.
    EXPECT_EQ(zero.back(), "* allowance has been restricted||");
    const CXBRLDataValue* zeroEmission = CellValue(*tables[3]->GetRows()[1], 1);
    ASSERT_EQ(zeroEmission->GetTags().size(), 1u);
    EXPECT_EQ(zeroEmission->GetTags()[0].element, "HundredPercentFirstYearAllowancesOnZeroEmissionGoodsVehicles");
    // Unlike the pool values, this amount is stated in the company's period context and not in a
    // trade's.
    EXPECT_EQ(zeroEmission->GetTags()[0].context,
              report_->ReportContext().GetCompanyContextSet(1)->GetPeriodContext(NoQualifiers));
    EXPECT_TRUE(TaggedNames(*tables[2]).empty()) << "the enterprise-zone amount is untagged";
    EXPECT_TRUE(ctaxtest::CheckTaggedDocument(report_->GetDocument()).ok);
}

// The subtype changes the title and the heading to the property wording, while the main pool keeps
// the same element name.
TEST_F(CapitalAllowancesSectionTest, APropertyCompanysNote) {
    LoadOneYear();
    g_CTaxCurrency.subtype = 1;
    Run(SummaryBuilder().General(PoolRow(9000, 0, 0, 0, 0, 1620, 7380)).Net(1620).s);
    EXPECT_EQ(section_->GetSectionTitle(), "Note 1 - Property Capital Allowances");
    EXPECT_EQ(HeadingsOf(*section_).at(0), "1 PROPERTY CAPITAL ALLOWANCES");
    EXPECT_EQ(CellValue(*Tables().at(0)->GetRows()[0], 1)->GetTags().at(0).element, "MainPoolWrittenDownValue");
    EXPECT_EQ(section_->GetElementName(1), "") << "no trade description in the property table";
    // g_CTaxCurrency is global and outlives this test, so the subtype is put back for whatever
    // runs next.
    g_CTaxCurrency.subtype = 0;
}

// Three trades are stored, but trade 1 gets no summary and trade 3 an empty one. Only trade 2 has
// a block and a line in the trades summary.
TEST_F(CapitalAllowancesSectionTest, SeveralTradesGiveBlocksOfThoseWithDataAndATradesSummary) {
    LoadOneYear();
    for (long id : {1, 2, 3})
        ASSERT_TRUE(CMultipleTrade::StoreTrade(g_CTaxCurrency.client_ref,
                                               CMultipleTrade(id, "Trade " + std::to_string(id), Day(2015, 1, 1), 0)));
    SummaryBuilder withData;
    withData.General(PoolRow(5000, 0, 0, 0, 0, 900, 4100)).Net(900);
    withData.s.summary_figures[3] = 900;
    // The single-trade summary stays empty, so whatever prints must come from the trade summaries.
    Run(CapitalAllowancesPoolSummary{}, {{2, withData.s}, {3, CapitalAllowancesPoolSummary{}}});
    const auto headings = HeadingsOf(*section_);
    EXPECT_EQ(headings, (std::vector<std::string>{"1 CAPITAL ALLOWANCES", "", "Trade 2", "", "Capital Allowances Summary",
                                                  "", "AIA Limit Calculation"}));
    const auto tables = Tables();
    ASSERT_GE(tables.size(), 2u);
    // Trade 2's pool table is tagged in its own trade contexts (the value brought forward at its instant, a
    // movement in the period); no single-trade summary in a trade block.
    EXPECT_EQ(CellValue(*tables[0]->GetRows()[0], 1)->GetTags().at(0).context,
              report_->ReportContext().GetUKTradeContextSet(1, 2)->GetBroughtForwardContext(NoQualifiers));
    // Column 3 is the disposals, which are zero here. The cell is tagged all the same, in the
    // period context of trade 2.
    EXPECT_EQ(CellValue(*tables[0]->GetRows()[0], 3)->GetTags().at(0).context, TradePeriodContext(2));
    const auto summary = RowLines(*tables[1], Context());
    ASSERT_EQ(summary.size(), 4u);
    // After the name come the seven summary figures and then the net, so figure 3 lands in column
    // 4 and the net allowances in column 8.
    EXPECT_EQ(summary[0], "Trade 2| - | - | - |900| - | - | - |900");
    // The totals are those Run added up over the trades. With only one trade holding data they
    // repeat its line.
    EXPECT_EQ(summary[2], "| - | - | - |900| - | - | - |900");
    EXPECT_EQ(tables[1]->GetColumns()[1]->GetHeading().size(), 2u) << "\"Balancing\" over \"charge\"";
    // Every column is headed: the trades' names and their net allowances with the total as well.
    ASSERT_EQ(tables[1]->GetColumns().size(), 9u);
    EXPECT_EQ(tables[1]->GetColumns()[0]->GetHeading().size(), 1u) << "\"Trade\"";
    EXPECT_EQ(tables[1]->GetColumns()[8]->GetHeading().size(), 2u) << "\"Net\" over \"allowances\"";
    EXPECT_TRUE(ctaxtest::CheckTaggedDocument(report_->GetDocument()).ok);
}

}  // namespace
