// The losses notes of the dimensional tagged computation: trading losses (single trade and per-trade tables),
// deficits on non-trading loan relationships, property losses, management expenses and losses on intangible fixed
// assets. Which rows print in which column for CTAPs before, across and after 1 April 2017, what is tagged under
// taxonomies 24 and 25 on, in which context, and that the notes that refer to these find their numbers.
#include "sections_fixture.h"

#include <cmath>
#include <map>

#include "bustaxperiod/AccountPeriod.h"
#include "busobjects/MultipleTrade.h"
#include "records/computation_report/CorpTaxComputationOptionsModel.h"
#include "records/pages/losses/ScheduleDIII.h"
#include "outputs/computation_report/calculators/CorpTaxCalcDeductions.h"
#include "outputs/computation_report/calculators/CorpTaxCalcLosses.h"
#include "outputs/computation_report/calculators/CorpTaxCalcTradingLosses.h"
#include "outputs/tagged/TaggedReportConstants.h"
#include "outputs/tagged/dimensional/CTAPReportData.h"

namespace {

using namespace taggedtest;
using Orba::Tax::DAL::Wrappers::CMultipleTrade;
using Figures = std::function<void(CTAPReportData&)>;

// Each Run replaces the report, so section_, deductions_ and data_ point into the latest one and
// must not be used after the next Run. The callbacks overwrite these pointers for each CTAP, so
// the class suits reports of a single CTAP; the test with two CTAPs builds a report of its own.
// Figures are written after the calculators have run and before the section is built, so a test
// states the figures it wants printed.
class LossesSectionsTest : public TaggedSectionsTest {
protected:
    // The report of the loaded CTAP holding the section (after the deductions and reliefs note when asked), with
    // the figures put in; `taxonomy` 0 keeps the one the report's date selects (40).
    template <class Section>
    void Run(const Figures& figures, int taxonomy = 0, bool withDeductionsNote = false) {
        report_.reset();  // the current taxonomy is one per process: the old report ends first
        section_ = nullptr;
        // Cleared before the report is built, so that a run without the deductions note does not
        // leave the pointer of an earlier run behind.
        deductions_ = nullptr;
        report_ = std::make_unique<SectionsReport>(
            &g_CTaxCurrency, Day(2020, 4, 1), 0,
            [this, withDeductionsNote](SectionsReport& r, CXBRLSection* contents, CTAPNo ctap) {
                if (withDeductionsNote) {
                    // Added first, so this note is number 1 and the section under test number 2;
                    // its reference therefore has to find a note that comes later in the report.
                    deductions_ = new CCorpTaxSectionDeductionsAndReliefs(CCTAPEnumerationSupport(ctap));
                    r.AddSubSection(contents, deductions_);
                }
                section_ = new Section(CCTAPEnumerationSupport(ctap));
                r.AddSubSection(contents, section_);
            });
        report_->setUp = [this, figures](CTAPReportData& data, CTAPNo) {
            // Kept so that a test can read the figures again after Process, such as the fractions
            // that follow from the CTAP's dates.
            data_ = &data;
            if (figures) figures(data);
        };
        // Set once the report exists, since the report's own date selects a taxonomy first, and
        // before Process, where the sections decide what to tag.
        if (taxonomy != 0) CCorpTaxReportContext::SetTaxonomyId(taxonomy);
        ASSERT_TRUE(report_->Process(nullptr));
        const auto check = ctaxtest::CheckTaggedDocument(report_->GetDocument());
        EXPECT_TRUE(check.ok) << ctaxtest::Describe(check);
    }
    // A note that is left out still exists as a section; what shows that it did not print is that
    // it holds no table.
    bool Printed() const { return !TablesOf(*section_).empty(); }
    const CXBRLTable& Table(std::size_t i = 0) const { return *TablesOf(*section_).at(i); }
    std::vector<std::string> Lines(std::size_t i = 0) const { return RowLines(Table(i), report_->GetContext()); }
    int Row(const std::string& label) const { return FindRow(Table(), label, report_->GetContext()); }
    // Null stands both for a label that is not printed and for a cell without a value, so a test
    // that expects null needs another check that the row is there. Labels are given with their
    // leading spaces, as in the indented "  carried back", and are looked for in the first table
    // alone.
    const CXBRLDataValue* Cell(const std::string& label, int column) const {
        const int at = Row(label);
        return at < 0 ? nullptr : CellValue(*Table().GetRows().at(static_cast<std::size_t>(at)), column);
    }
    // A missing value, an untagged one and one with several tags all give an empty tag, so the
    // comparison of the element fails with a message instead of the test reading a tag that is not
    // there.
    static CXBRLTag TagOf(const CXBRLDataValue* v) {
        return v != nullptr && v->GetTags().size() == 1 ? v->GetTags()[0] : CXBRLTag{};
    }
    // The lines joined, for a failure's message.
    static std::string Joined(const std::vector<std::string>& lines) {
        std::string out;
        for (const std::string& l : lines) out += "\n  " + l;
        return out;
    }
    // False for a missing cell as well: expecting true proves that the cell is printed and has no
    // tag, while expecting false does not by itself prove a tag.
    static bool Untagged(const CXBRLDataValue* v) { return v != nullptr && v->GetTags().empty(); }
    // Each printed line of the heading is followed by a slash, and a slash within a line, as in
    // 01/04/17, looks the same in the result. A column without heading lines gives an empty
    // string.
    std::string Heading(const CXBRLTable& table, std::size_t column) const {
        std::string text;
        for (const auto& v : table.GetColumns().at(column)->GetHeading())
            text += v->GetPrintedText(report_->GetContext()) + "/";
        return text;
    }
    // Every tag of every table of the section.
    int TagCount() const {
        // Counts tags and not cells, over all the tables, so a number compared with it also rules
        // out tags on rows the test does not look at.
        int n = 0;
        for (const CXBRLTable* t : TablesOf(*section_))
            for (const auto& row : t->GetRows())
                for (const auto& cell : row->GetCells()) n += static_cast<int>(cell.value->GetTags().size());
        return n;
    }
    CCorpTaxReportContext& Context() { return report_->ReportContext(); }
    // The second argument is 0 for a company whose losses are not kept by trade; the tests of
    // several trades pass the trade's own id there.
    const ContextSet& Trade() { return *Context().GetUKTradeContextSet(1, 0); }
    const ContextSet& Company() { return *Context().GetCompanyContextSet(1); }

    std::unique_ptr<SectionsReport> report_;
    CXBRLSection* section_ = nullptr;
    CXBRLSection* deductions_ = nullptr;
    CTAPReportData* data_ = nullptr;
};

// ---- Trading losses: one trade ------------------------------------------------------------------------------------

constexpr int kPre = 2, kPost = 3, kInner = 4, kOuter = 5;

// Returned by reference, so what a test writes is what the section later reads. The figures of a
// single trade are reached through FindTradeLosses instead.
TradingLossesFigures& CompanyLosses(CTAPReportData& d) { return d.tradingLosses->GetCompanyLosses(); }

// A profit of 5,000 with 10,000 brought forward: 4,000 used against the trade, 6,000 carried forward.
const Figures kProfitWithLossesBroughtForward = [](CTAPReportData& d) {
    TradingLossesFigures& f = CompanyLosses(d);
    // A fresh struct wipes what the calculator worked out from the loaded company, so nothing but
    // the fields set below can differ from the defaults.
    f = TradingLossesFigures{};
    f.trading_result = 5000;
    f.losses_bf = 10000;
    f.bf_available = 10000;
    f.bf_used_against_same_trade = 4000;
    f.losses_cf = 6000;
};

TEST_F(LossesSectionsTest, TradingLossesOfAProfitBeforeTheReformUseTheOuterColumn) {
    // A CTAP that ends on 31 March 2016 lies wholly before 1 April 2017, so the balances have no
    // parts: each amount stands in the outer column alone.
    LoadOneYear(Day(2015, 4, 1), Day(2016, 3, 31));
    Run<CCorpTaxSectionTradingLosses>(kProfitWithLossesBroughtForward);
    ASSERT_TRUE(Printed());
    EXPECT_EQ(HeadingsOf(*section_), std::vector<std::string>{"1 SUMMARY OF TRADING LOSSES"});
    EXPECT_EQ(section_->GetSectionTitle(), "Note 1 - Summary Of Trading Losses");
    EXPECT_EQ(Lines(), (std::vector<std::string>{"Losses brought forward|||||10,000",
                                                 "Utilised against trading income|||||(4,000)", "|||||-",
                                                 "Losses carried forward|||||6,000", "|||||="}));
    // The pre and post headings print over empty cells.
    EXPECT_EQ(Heading(Table(), 1), "Note/");
    EXPECT_EQ(Heading(Table(), kPre), "\xC2\xA3/Pre/01/04/17/");
    EXPECT_EQ(Heading(Table(), kPost), "\xC2\xA3/Post/01/04/17/");
    EXPECT_EQ(Heading(Table(), kOuter), "\xC2\xA3/");

    // Brought forward and carried forward share one element; the context alone tells them apart,
    // which is why the two contexts are also compared with each other further down.
    const CXBRLTag bf = TagOf(Cell("Losses brought forward", kOuter));
    EXPECT_EQ(bf.element, "BalanceOfLossesBroughtForwardCarriedForward");
    EXPECT_EQ(bf.attributes, Context().MoneyAttributes.get());
    EXPECT_EQ(bf.context, Trade().GetBroughtForwardContext(NoQualifiers));
    const CXBRLTag used = TagOf(Cell("Utilised against trading income", kOuter));
    EXPECT_EQ(used.element, "TradingLossesBroughtForwardAmountUsedAgainstTradingProfits");
    EXPECT_EQ(used.attributes, Context().MoneyPlusSignAttributes.get());
    // The balances belong to the trade, but the amount used is tagged in the company's context for
    // the period.
    EXPECT_EQ(used.context, Company().GetPeriodContext(NoQualifiers));
    const CXBRLTag cf = TagOf(Cell("Losses carried forward", kOuter));
    EXPECT_EQ(cf.element, "BalanceOfLossesBroughtForwardCarriedForward");
    EXPECT_EQ(cf.context, Trade().GetCarriedForwardContext(NoQualifiers));
    EXPECT_NE(cf.context, bf.context);

    // Taxonomy 24 knows no element for the amount used: the row prints untagged; the balances stay tagged.
    Run<CCorpTaxSectionTradingLosses>(kProfitWithLossesBroughtForward, 24);
    EXPECT_TRUE(Untagged(Cell("Utilised against trading income", kOuter)));
    EXPECT_EQ(TagOf(Cell("Losses brought forward", kOuter)).element, "BalanceOfLossesBroughtForwardCarriedForward");
    EXPECT_EQ(TagOf(Cell("Losses carried forward", kOuter)).element, "BalanceOfLossesBroughtForwardCarriedForward");
}

// After the reform: 10,000 brought forward (7,000 before, 3,000 after), 4,000 used against the trade (3,000 and
// 1,000), 500 against other income, 200 surrendered, 5,300 carried forward (4,000 and 1,300).
const Figures kProfitAfterTheReform = [](CTAPReportData& d) {
    TradingLossesFigures& f = CompanyLosses(d);
    // The figures add up by column: 7,000 - 3,000 = 4,000 before the reform, and 3,000 - 1,000 -
    // 500 - 200 = 1,300 after it, together 5,300. The 500 and the 200 have no split field here and
    // are expected whole in the post column.
    f = TradingLossesFigures{};
    f.trading_result = 5000;
    f.losses_bf = 10000;
    f.losses_bf_pre = 7000;
    f.losses_bf_post = 3000;
    f.bf_available = 10000;
    f.bf_used_against_same_trade = 4000;
    f.overridden_pre = 3000;
    f.overridden_post = 1000;
    f.used_against_non_trading_income = 500;
    f.bf_surrendered_to_group = 200;
    f.losses_cf = 5300;
    f.losses_cf_pre = 4000;
    f.losses_cf_post = 1300;
};

TEST_F(LossesSectionsTest, TradingLossesAfterTheReformSplitTheBalancesAndTagThePartsFromTaxonomy25) {
    // Called without dates, LoadOneYear gives a CTAP after the reform, so no loss is apportioned
    // and the split comes from the figures put in.
    LoadOneYear();
    Run<CCorpTaxSectionTradingLosses>(kProfitAfterTheReform, 24);
    ASSERT_TRUE(Printed());
    // Movements are in brackets, balances are not, and each outer amount is the sum of its parts.
    // The trading result of 5,000 prints nowhere: for a profit the note starts at the losses
    // brought forward.
    EXPECT_EQ(Lines(), (std::vector<std::string>{
                           "Losses brought forward||7,000|3,000||10,000",
                           "Utilised against trading income||(3,000)|(1,000)||(4,000)",
                           "Utilised against non trading income|||(500)||(500)",
                           "B/Fwd Surrendered to group|||(200)||(200)",
                           "||-|-||-",
                           "Losses carried forward||4,000|1,300||5,300",
                           "|||||="}));
    // Under taxonomy 24 the parts and the totals of the movements are untagged; the balances' totals are tagged.
    for (const char* label : {"Losses brought forward", "Losses carried forward"}) {
        EXPECT_TRUE(Untagged(Cell(label, kPre))) << label;
        EXPECT_TRUE(Untagged(Cell(label, kPost))) << label;
        EXPECT_FALSE(Untagged(Cell(label, kOuter))) << label;
    }
    for (const char* label : {"Utilised against trading income", "Utilised against non trading income",
                              "B/Fwd Surrendered to group"})
        EXPECT_TRUE(Untagged(Cell(label, kOuter))) << label;

    Run<CCorpTaxSectionTradingLosses>(kProfitAfterTheReform, 25);
    // From taxonomy 25 the parts are tagged with the same element as the total and told apart by
    // the pre-reform and post-reform qualifiers of the context.
    const CXBRLTag pre = TagOf(Cell("Losses brought forward", kPre));
    EXPECT_EQ(pre.element, "BalanceOfLossesBroughtForwardCarriedForward");
    EXPECT_EQ(pre.context, Trade().GetBroughtForwardContext(PreLossReformQualifiers));
    EXPECT_EQ(TagOf(Cell("Losses brought forward", kPost)).context,
              Trade().GetBroughtForwardContext(PostLossReformQualifiers));
    EXPECT_EQ(TagOf(Cell("Losses carried forward", kPre)).context,
              Trade().GetCarriedForwardContext(PreLossReformQualifiers));
    EXPECT_EQ(TagOf(Cell("Losses carried forward", kPost)).context,
              Trade().GetCarriedForwardContext(PostLossReformQualifiers));
    const CXBRLTag other = TagOf(Cell("Utilised against non trading income", kOuter));
    EXPECT_EQ(other.element, "TradingLossesBroughtForwardAmountUsedAgainstTotalProfits");
    // The two movements have different owners: the use against other income is tagged for the
    // company, the surrender of losses brought forward for the trade.
    EXPECT_EQ(other.context, Company().GetPeriodContext(NoQualifiers));
    const CXBRLTag surrendered = TagOf(Cell("B/Fwd Surrendered to group", kOuter));
    EXPECT_EQ(surrendered.element, "TradingLossesCarriedForwardSurrendered");
    EXPECT_EQ(surrendered.attributes, Context().MoneyPlusSignAttributes.get());
    EXPECT_EQ(surrendered.context, Trade().GetPeriodContext(NoQualifiers));
    EXPECT_TRUE(Untagged(Cell("Utilised against trading income", kPre))) << "the parts of a use are never tagged";
    EXPECT_TRUE(Untagged(Cell("Utilised against non trading income", kPost)));
}

TEST_F(LossesSectionsTest, TradingLossOfTheCTAPWithAGroupSurrenderRunsInTheOuterColumn) {
    LoadOneYear();
    Run<CCorpTaxSectionTradingLosses>([](CTAPReportData& d) {
        TradingLossesFigures& f = CompanyLosses(d);
        f = TradingLossesFigures{};
        // A loss is held as a negative result and printed as a positive amount. The steps run
        // 8,000 - 1,000 = 7,000 after the surrender, then 7,000 - 2,000 - 1,000 = 4,000 left to
        // carry forward.
        f.trading_result = -8000;
        f.surrendered_to_group = 1000;
        f.loss_after_group_surrender = 7000;
        f.current_year_claim = 2000;
        f.loss_carried_back = 1000;
        f.loss_remaining = 4000;
        f.losses_cf = 4000;
        f.losses_cf_pre = 0;
        f.losses_cf_post = 4000;
    });
    ASSERT_TRUE(Printed());
    // The surrender's note is not in this report: its reference prints blank.
    EXPECT_EQ(Lines(), (std::vector<std::string>{"Trading loss||||8,000|", "Surrendered to group||||1,000|",
                                                 "||||-|", "||||7,000|", "Utilised:|||||", "  current year|||||(2,000)",
                                                 "  carried back|||||(1,000)", "|||||-",
                                                 "Losses carried forward||NIL|4,000||4,000",
                                                 "|||||="}));
    const CXBRLTag loss = TagOf(Cell("Trading loss", kInner));
    EXPECT_EQ(loss.element, "AdjustedLossOfPeriod");
    EXPECT_EQ(loss.attributes, Context().MoneyAttributes.get());
    EXPECT_EQ(loss.context, Trade().GetPeriodContext(NoQualifiers));
    EXPECT_TRUE(Untagged(Cell("Surrendered to group", kInner)));
    EXPECT_EQ(TagOf(Cell("  current year", kOuter)).element, "LossesUsedAgainstTotalProfits");
    EXPECT_EQ(TagOf(Cell("  carried back", kOuter)).element, "LossesCarriedBack");
    const int surrender = Row("Surrendered to group");
    ASSERT_GE(surrender, 0);
    // The printed lines show an empty cell here, which a missing reference would give as well. The
    // cast tells the two apart: it yields null unless the cell holds a note reference, and the key
    // then shows which note is meant.
    const auto* note = dynamic_cast<const CXBRLNoteRef*>(CellValue(*Table().GetRows()[surrender], 1));
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->GetKey(), "CTAP1.GroupReliefSurrender");
}

TEST_F(LossesSectionsTest, ALossOfATradeThatCeasedBeforeTheCTAPRemainsAndIsNotCarriedForward) {
    LoadOneYear();
    Run<CCorpTaxSectionTradingLosses>([](CTAPReportData& d) {
        TradingLossesFigures& f = CompanyLosses(d);
        f = TradingLossesFigures{};
        f.trading_result = -3000;
        f.loss_carried_back = 1000;
        f.loss_remaining = 2000;
        f.losses_cf = 2000;
        // With this flag the 3,000 - 1,000 = 2,000 left over is labelled as remaining, although
        // losses_cf is filled in too, and the amounts stay in the inner column with nothing in the
        // outer one.
        f.trade_ended_before_ctap = 1;
    });
    ASSERT_TRUE(Printed());
    EXPECT_EQ(Lines(), (std::vector<std::string>{"Trading loss||||3,000|", "  carried back||||(1,000)|", "||||-|",
                                                 "Losses remaining||||2,000|", "||||=|"}));
    EXPECT_EQ(Row("Utilised:"), -1) << "no current-year relief: no \"Utilised:\" line";
    EXPECT_TRUE(Untagged(Cell("Losses remaining", kInner)));
}

TEST_F(LossesSectionsTest, ALossAcrossTheReformIsApportionedAndFollowedByTheLossesBroughtForward) {
    // The CTAP runs from 1 October 2016 to 30 September 2017, so 1 April 2017 falls inside it and
    // both fractions are above zero.
    LoadOneYear(Day(2016, 10, 1), Day(2017, 9, 30));
    const Figures figures = [](CTAPReportData& d) {
        TradingLossesFigures& f = CompanyLosses(d);
        // The fractions come from the CTAP's dates, not from the figures under test. They are
        // saved before the struct is wiped and put back after it; without them the section would
        // have nothing to split the loss of 3,650 by.
        const double pre = f.pre_2017_fraction, post = f.post_2017_fraction;
        f = TradingLossesFigures{};
        f.pre_2017_fraction = pre;
        f.post_2017_fraction = post;
        // 3,650 + 1,000 - 400 - 50 = 4,200 is carried forward, and its parts 2,400 and 1,800 add
        // up to that. The 400 used is charged in full to the losses from before the reform,
        // through bf_used_elsewhere_pre.
        f.trading_result = -3650;
        f.loss_remaining = 3650;
        f.losses_bf = 1000;
        f.losses_bf_pre = 1000;
        f.loss_against_investment_income = 400;
        f.bf_used_elsewhere_pre = 400;
        f.unavailable_to_carry_forward = 50;
        f.losses_cf = 4200;
        f.losses_cf_pre = 2400;
        f.losses_cf_post = 1800;
    };
    Run<CCorpTaxSectionTradingLosses>(figures, 25);
    ASSERT_TRUE(Printed());
    const TradingLossesFigures& f = data_->tradingLosses->GetCompanyLosses();
    ASSERT_GT(f.pre_2017_fraction, 0.0);
    ASSERT_GT(f.post_2017_fraction, 0.0);
    const CXBRLDataValue* pre = Cell("Trading loss", kPre);
    ASSERT_NE(pre, nullptr);
    // The sum of the parts is compared, with a small tolerance for floating-point arithmetic, so
    // the test does not depend on how the days are counted.
    EXPECT_NEAR(pre->GetNumericValue() + Cell("Trading loss", kPost)->GetNumericValue(), 3650, 1e-6);
    EXPECT_EQ(TagOf(pre).context, Trade().GetPeriodContext(PreLossReformQualifiers));
    EXPECT_EQ(TagOf(Cell("Trading loss", kPost)).context, Trade().GetPeriodContext(PostLossReformQualifiers));
    const auto lines = Lines();
    // The size is asserted before the lines are indexed, and the first line is passed over because
    // its parts depend on the fractions.
    ASSERT_EQ(lines.size(), 9u) << Joined(lines);
    EXPECT_EQ(lines[1], "||||-|");
    EXPECT_EQ(lines[2], "Loss remaining||||3,650|");
    EXPECT_EQ(lines[3], "Losses brought forward||1,000||1,000|");
    EXPECT_EQ(lines[4], "Utilised against investment income||(400)||(400)|");
    EXPECT_EQ(lines[5], "Losses unavailable to carry forward||||(50)|");
    EXPECT_EQ(lines[6], "||||-|");
    // For a loss followed by losses brought forward the totals stay in the inner column down to
    // the closing rule, and the outer column is empty.
    EXPECT_EQ(lines[7], "Losses carried forward||2,400|1,800|4,200|");
    EXPECT_EQ(lines[8], "||||=|");
    EXPECT_EQ(Row("Losses remaining"), -1);
    EXPECT_EQ(TagOf(Cell("Losses brought forward", kInner)).context, Trade().GetBroughtForwardContext(NoQualifiers));

    // Under taxonomy 24 only the whole loss is tagged.
    Run<CCorpTaxSectionTradingLosses>(figures, 24);
    EXPECT_TRUE(Untagged(Cell("Trading loss", kPre)));
    EXPECT_EQ(TagOf(Cell("Trading loss", kInner)).element, "AdjustedLossOfPeriod");
}

TEST_F(LossesSectionsTest, TradingLossesNeedALossOrLossesBroughtForwardAndTheTradeComputation) {
    LoadOneYear();
    Run<CCorpTaxSectionTradingLosses>([](CTAPReportData& d) {
        CompanyLosses(d) = TradingLossesFigures{};
        // A profit with nothing brought forward gives the note no subject, so it has neither a
        // table nor a title.
        CompanyLosses(d).trading_result = 4000;
    });
    EXPECT_FALSE(Printed());
    EXPECT_TRUE(section_->GetSectionTitle().empty());

    CCorpTaxComputationOptionsModel options(g_CTaxCurrency.client_no, g_CTaxCurrency.period_id, 0);
    options.setSuppressTradeComputation(true, true);
    ASSERT_TRUE(options.Save());
    // These are the figures that give a note in an earlier test, so the saved option is what keeps
    // it out here.
    Run<CCorpTaxSectionTradingLosses>(kProfitWithLossesBroughtForward);
    EXPECT_FALSE(Printed());
}

// ---- Trading losses: several trades -------------------------------------------------------------------------------

class TradingLossesTradeTablesTest : public LossesSectionsTest {
protected:
    // Call this after LoadOneYear, because the trades are stored under the loaded client. Ids
    // start at 1, matching those FillTrades looks up, and the trades begin before the CTAPs used
    // here.
    void StoreTrades(int count) {
        for (int id = 1; id <= count; ++id)
            ASSERT_TRUE(CMultipleTrade::StoreTrade(g_CTaxCurrency.client_ref,
                                                   CMultipleTrade(id, "Trade " + std::to_string(id), Day(2015, 1, 1), 0)));
    }
    // Each trade of the calculator: 1,000 brought forward, 400 used against its own profits, 600 carried forward;
    // the company holds the sums.
    static void FillTrades(CTAPReportData& d, int count) {
        TradingLossesFigures& company = CompanyLosses(d);
        // The company's figures start from nothing and grow by one share per trade: seven trades
        // make 7,000 brought forward, 2,800 used and 4,200 carried forward.
        company = TradingLossesFigures{};
        for (int id = 1; id <= count; ++id) {
            TradingLossesFigures* f = d.tradingLosses->FindTradeLosses(static_cast<std::uint32_t>(id));
            // Null here means the calculator has no figures for the trade, as when fewer trades
            // were stored than are being filled.
            ASSERT_NE(f, nullptr) << id;
            *f = TradingLossesFigures{};
            // The wipe clears the id as well, so it is put back along with the figures.
            f->trade_id = static_cast<std::uint32_t>(id);
            f->losses_bf = 1000;
            f->bf_used_against_same_trade_signed = 400;
            f->losses_cf = 600;
            company.losses_bf += 1000;
            // The row "Less utilised against same trade profits" rests on two different fields: a
            // trade's column on bf_used_against_same_trade_signed, the Total on the company's
            // bf_used_elsewhere. Both have to be set for the row to agree.
            company.bf_used_elsewhere += 400;
            company.losses_cf += 600;
        }
    }
    std::string Bold(std::size_t table, std::size_t row, int column) const {
        const CXBRLDataValue* v = CellValue(*Table(table).GetRows().at(row), column);
        // A word rather than a bool, so that a missing cell is reported as such and not taken for
        // plain text.
        return v == nullptr ? "none" : v->IsBold() ? "bold" : "plain";
    }
};

TEST_F(TradingLossesTradeTablesTest, OneTradeGivesItsColumnTheTotalAndFiveBlankColumns) {
    LoadOneYear(Day(2015, 4, 1), Day(2016, 3, 31));
    StoreTrades(1);
    Run<CCorpTaxSectionTradingLosses>([](CTAPReportData& d) { FillTrades(d, 1); });
    ASSERT_TRUE(Printed());
    ASSERT_EQ(TablesOf(*section_).size(), 1u);
    EXPECT_EQ(HeadingsOf(*section_), std::vector<std::string>{"1 SUMMARY OF TRADING LOSSES"});
    const CXBRLTable& t = Table();
    // The table keeps eight columns when there is less to show: one for the labels and seven for
    // trades and Total. One trade uses two of the seven and leaves five blank, headings and cells
    // alike.
    ASSERT_EQ(t.GetColumns().size(), 8u);
    EXPECT_EQ(t.GetColumns()[0]->GetWidth(), 35);
    EXPECT_EQ(Heading(t, 1), "Trade 1/\xC2\xA3/");
    EXPECT_EQ(Heading(t, 2), "Total/\xC2\xA3/");
    for (std::size_t c = 3; c < 8; ++c) EXPECT_EQ(Heading(t, c), "") << c;
    const auto lines = Lines();
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0], "Losses brought forward|1,000|1,000|||||");
    EXPECT_EQ(lines[1], "Less utilised against same trade profits|400|400|||||");
    EXPECT_EQ(lines[2], "-|-|-|||||");
    EXPECT_EQ(lines[3], "Losses carried forward|600|600|||||");
    EXPECT_EQ(lines[4], "-|-|-|||||");
    EXPECT_EQ(lines[5], "|||||||");
    EXPECT_EQ(Bold(0, 0, 1), "plain");
    EXPECT_EQ(Bold(0, 0, 2), "bold");
    // A trade's balances are tagged in the trade's own contexts, as a company with one trade has its trade's
    // tagged; the Total is printed only.
    EXPECT_EQ(TagCount(), 2);
    const CXBRLDataValue* broughtForward = CellValue(*t.GetRows().at(0), 1);
    ASSERT_NE(broughtForward, nullptr);
    ASSERT_EQ(broughtForward->GetTags().size(), 1u);
    EXPECT_EQ(broughtForward->GetTags()[0].element, "BalanceOfLossesBroughtForwardCarriedForward");
    EXPECT_EQ(broughtForward->GetTags()[0].context,
              Context().GetUKTradeContextSet(1, 1)->GetBroughtForwardContext(NoQualifiers));
    EXPECT_TRUE(Untagged(CellValue(*t.GetRows().at(0), 2)));
}

TEST_F(TradingLossesTradeTablesTest, SevenTradesPutTheTotalInASecondTableThatRepeatsTheRows) {
    LoadOneYear(Day(2015, 4, 1), Day(2016, 3, 31));
    // Seven trades fill the seven figure columns exactly, so the Total is the first to need
    // another table.
    StoreTrades(7);
    Run<CCorpTaxSectionTradingLosses>([](CTAPReportData& d) {
        FillTrades(d, 7);
        // Trade 3 alone has losses arising: the row prints in both tables, " - " where a column has none.
        d.tradingLosses->FindTradeLosses(3)->losses_arising_in_ctap = 250;
        CompanyLosses(d).losses_arising_in_ctap = 250;
    });
    ASSERT_TRUE(Printed());
    ASSERT_EQ(TablesOf(*section_).size(), 2u);
    EXPECT_EQ(Heading(Table(0), 7), "Trade 7/\xC2\xA3/");
    EXPECT_EQ(Heading(Table(1), 1), "Total/\xC2\xA3/");
    EXPECT_EQ(Heading(Table(1), 2), "");
    const auto first = Lines(0), second = Lines(1);
    // Both tables have the same seven rows, so a row can be read across from one to the other. One
    // trade with losses arising is enough to print that row for the others too.
    ASSERT_EQ(first.size(), 7u);
    ASSERT_EQ(second.size(), 7u);
    EXPECT_EQ(first[2], "Losses arising in CTAP| - | - |250| - | - | - | - ");
    EXPECT_EQ(second[0], "Losses brought forward|7,000||||||");
    EXPECT_EQ(second[1], "Less utilised against same trade profits|2,800||||||");
    EXPECT_EQ(second[2], "Losses arising in CTAP|250||||||");
    EXPECT_EQ(second[4], "Losses carried forward|4,200||||||");
    EXPECT_EQ(Bold(1, 0, 1), "bold");
}

TEST_F(TradingLossesTradeTablesTest, PostReformOrderAndALastTradeWithoutFiguresKeepsTheTotal) {
    LoadOneYear();
    StoreTrades(2);
    Run<CCorpTaxSectionTradingLosses>([this](CTAPReportData& d) {
        FillTrades(d, 2);
        // Trade 1 gave 300 of its profits to trade 2's losses (held negative on the giving side).
        d.tradingLosses->FindTradeLosses(1)->used_against_other_trades = -300;
        // The amount is entered again for the company, whose figures stand behind the Total
        // column.
        CompanyLosses(d).used_against_other_trades = -300;
        d.tradingLosses->FindTradeLosses(2)->bf_used_against_other_trades = 100;
        CompanyLosses(d).bf_used_against_other_trades = 100;
        d.tradingLosses->FindTradeLosses(2)->losses_arising_in_ctap = 900;
        CompanyLosses(d).losses_arising_in_ctap = 900;
        // A trade the calculator has no figures for, listed last.
        Context().Trades.emplace_back(9, "Trade 9", Day(2015, 1, 1), 0);
    });
    ASSERT_TRUE(Printed());
    const auto lines = Lines();
    ASSERT_EQ(lines.size(), 9u) << Joined(lines);
    // Trade 9 gets a column of its own from the report's list of trades alone; without figures its
    // cells print " - ".
    EXPECT_EQ(Heading(Table(), 3), "Trade 9/\xC2\xA3/");
    EXPECT_EQ(Heading(Table(), 4), "Total/\xC2\xA3/") << "the Total stays although the last trade has no figures";
    // Type 2: 0, 1, 5 (allocated), 7 (arising), then 2 (other trades) below it, then the rest.
    EXPECT_EQ(lines[0], "Losses brought forward|1,000|1,000| - |2,000|||");
    EXPECT_EQ(lines[1], "Less utilised against same trade profits|400|400| - |800|||");
    EXPECT_EQ(lines[2], "Less amount allocated to other trades| - |100| - |100|||");
    EXPECT_EQ(lines[3], "Losses arising in CTAP| - |900| - |900|||");
    EXPECT_EQ(lines[4], "Less utilised against other trades|(300)| - | - |(300)|||")
        << "a trade's amount gives the row its sign, the Total's too";
    EXPECT_EQ(lines[6], "Losses carried forward|600|600| - |1,200|||");
    // Tagged in each trade's context: both trades' balances brought and carried forward and trade 2's loss arising;
    // the amounts used against other trades, trade 9's blanks and the Total are not.
    EXPECT_EQ(TagCount(), 5);
}

// ---- Deficits on non-trading loan relationships -------------------------------------------------------------------

constexpr int kDPre = 1, kDPost = 2, kAmount = 3, kSubtotal = 4;

CorpTaxCalcDeficitsNonTradeLoans& Deficits(CTAPReportData& d) { return *d.deficitsNonTradeLoans; }
// The note takes its rows partly from the calculator and partly from this page of the return, so
// the tests set figures on both sides and have to keep them in agreement by hand.
CT600ScheduleDIIIRecord& DeficitsPage(CTAPReportData& d) { return d.returnRecord->schedule_d_case_3.record; }

// Clears what the collection worked out, keeping the flags and fractions of the CTAP's dates.
void ClearDeficits(CTAPReportData& d) {
    CorpTaxCalcDeficitsNonTradeLoans& c = Deficits(d);
    // Wiping the whole calculator would lose what it holds about the CTAP's dates, so the fields
    // are zeroed one by one, while the page's record is replaced whole. A figure that is added to
    // the calculator has to be added here, or the loaded company's value can show through.
    c.deficit_carried_forward = 0;
    c.this_period_lines = c.brought_back_lines = c.brought_forward_lines = c.subtotal_count = 0;
    c.deficits_for_period = c.this_period_subtotal = c.brought_back_subtotal = c.brought_forward_subtotal = 0;
    c.unavailable_to_carry_forward = 0;
    DeficitsPage(d) = CT600ScheduleDIIIRecord{};
}

TEST_F(LossesSectionsTest, OnlyADeficitOfThePeriodCarriesItForwardInColumnThree) {
    LoadOneYear();
    Run<CCorpTaxSectionDeficitsNonTradeLoans>([](CTAPReportData& d) {
        ClearDeficits(d);
        // The deficit is held negative and printed positive. The count of lines is set by hand
        // with it; subtotal_count stays at 0, and the balance carried forward then stands in
        // column three instead of four.
        Deficits(d).deficits_for_period = -500;
        Deficits(d).this_period_lines = 1;
        Deficits(d).this_period_subtotal = 500;
        Deficits(d).deficit_carried_forward = 500;
        DeficitsPage(d).cf_post = 500;
    });
    ASSERT_TRUE(Printed());
    EXPECT_EQ(HeadingsOf(*section_),
              std::vector<std::string>{"1 SUMMARY OF DEFICITS ON NON-TRADING LOAN RELATIONSHIPS"});
    EXPECT_EQ(section_->GetSectionTitle(), "Note 1 - Summary of deficits on non-trading loan relationships");
    EXPECT_EQ(Lines(), (std::vector<std::string>{"Deficits for this period|||500|", "|-|-|-|",
                                                 "Deficit carried forward|NIL|500|500|",
                                                 "|||=|"}));
    const CXBRLTag deficit = TagOf(Cell("Deficits for this period", kAmount));
    EXPECT_EQ(deficit.element, "LoanRelationshipsNon-tradingDeficit");
    EXPECT_EQ(deficit.attributes, Context().MoneyPlusSignAttributes.get());
    EXPECT_EQ(deficit.context, Company().GetPeriodContext(NoQualifiers));
    EXPECT_EQ(CellValue(*Table().GetRows()[0], kDPre), nullptr) << "type 2: the period's deficit is not split";
    const CXBRLTag cf = TagOf(Cell("Deficit carried forward", kAmount));
    EXPECT_EQ(cf.element, "LoanRelationshipsNon-tradeLoanRelationshipDeficit");
    EXPECT_EQ(cf.context, Company().GetCarriedForwardContext(NoQualifiers));
    // Deficits have separate elements for the parts before and after the reform and an unqualified
    // context, where trading losses keep one element and qualify the context.
    EXPECT_EQ(TagOf(Cell("Deficit carried forward", kDPost)).element,
              "LoanRelationshipsPost-lossReformNon-tradeLoanRelationshipDeficit");
}

TEST_F(LossesSectionsTest, DeficitsOfThePeriodAndBroughtBackCloseBothBlocksAndCarryForwardInColumnFour) {
    LoadOneYear(Day(2015, 4, 1), Day(2016, 3, 31));
    Run<CCorpTaxSectionDeficitsNonTradeLoans>([](CTAPReportData& d) {
        ClearDeficits(d);
        CorpTaxCalcDeficitsNonTradeLoans& c = Deficits(d);
        c.deficits_for_period = -500;
        DeficitsPage(d).surrendered_group_relief = 100;  // entered positive: shown negative
        DeficitsPage(d).carried_back = -50;               // entered negative: shown negative too
        DeficitsPage(d).brought_back = 300;
        // Three lines for the period give 500 - 100 - 50 = 350, and one line for the amount
        // brought back gives 300. The figure carried forward is the period's 350 alone; the 300 is
        // not added to it.
        c.this_period_lines = 3;
        c.brought_back_lines = 1;
        c.this_period_subtotal = 350;
        c.brought_back_subtotal = 300;
        c.subtotal_count = 3;
        c.deficit_carried_forward = 350;
    });
    ASSERT_TRUE(Printed());
    // Each block closes with a rule in column three and its subtotal in column four, where the
    // balance carried forward then stands too.
    EXPECT_EQ(Lines(), (std::vector<std::string>{"Deficits for this period|||500|", "Group relief|||(100)|",
                                                 "Carried Back|||(50)|", "|||-|", "||||350",
                                                 "Deficit brought back|||300|", "|||-|", "||||300",
                                                 "||||-", "Deficit carried forward||||350", "||||="}));
    EXPECT_EQ(TagOf(Cell("Group relief", kAmount)).element, "LoanRelationshipsSurrenderedAsGroupRelief");
    EXPECT_EQ(TagOf(Cell("Carried Back", kAmount)).element,
              "LoanRelationshipsNon-tradeLoanRelationshipDeficitCarriedBack");
    EXPECT_EQ(TagOf(Cell("Deficit brought back", kAmount)).element,
              "LoanRelationshipsNon-tradeLoanRelationshipDeficitBroughtBack");
    EXPECT_TRUE(Untagged(CellValue(*Table().GetRows()[4], kSubtotal))) << "the period's subtotal is untagged";
}

TEST_F(LossesSectionsTest, ASurrenderOfDeficitsBroughtForwardLeavesTheBroughtBackSubtotal) {
    LoadOneYear();
    Run<CCorpTaxSectionDeficitsNonTradeLoans>([](CTAPReportData& d) {
        ClearDeficits(d);
        CT600ScheduleDIIIRecord& s = DeficitsPage(d);
        s.brought_back = 300;
        s.bf_total = 1000;
        // The parts make up the total, 600 + 400 = 1,000, and the surrender of 200 comes off the
        // later part: 400 - 200 = 200, which leaves 600 + 200 = 800 to carry forward.
        s.bf_pre = 600;
        s.bf_post = 400;
        s.bf_surrendered_group_relief = 200;
        s.cf_split_entered = 1;
        s.cf_pre = 600;
        s.cf_post = 200;
        // The page is marked as loaded and copied into the cache too, so that the calculator made
        // below meets the same figures in both places.
        d.returnRecord->schedule_d_case_3.loaded = 1;
        ASSERT_NE(ScheduleDIIICache(6), nullptr);
        *ScheduleDIIICache(6) = s;
        // The calculator works the figures out afresh from the page.
        delete d.deficitsNonTradeLoans;
        // The calculator from the collection has already done its sums, so a new one is made in
        // its place. The data's pointer has to be set again at once, because the old object is
        // gone.
        d.deficitsNonTradeLoans = new CorpTaxCalcDeficitsNonTradeLoans(&g_CTaxCurrency, d.ctap, d.returnRecord,
                                                                       &g_CurrentCTAPData);
        d.deficitsNonTradeLoans->Calculate();
    });
    ASSERT_TRUE(Printed());
    const CorpTaxCalcDeficitsNonTradeLoans& c = *data_->deficitsNonTradeLoans;
    EXPECT_EQ(c.brought_back_subtotal, 300.0) << "the surrender belongs to the brought-forward block";
    // 1,000 brought forward less the 200 surrendered is 800; taking the 200 off the other block
    // would give 100 there and 1,000 here.
    EXPECT_EQ(c.brought_forward_subtotal, 800.0);
    EXPECT_EQ(c.deficit_carried_forward, 800.0);
    const auto lines = Lines();
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], "Deficit brought back|||300|");
    EXPECT_EQ(lines[1], "|||-|");
    EXPECT_EQ(lines[2], "||||300") << "row 8: the deficit brought back less its own use only";
    EXPECT_EQ(lines[3], "Deficit brought forward|600|400|1,000|");
    EXPECT_EQ(lines[4], "B/Fwd Surrendered to group||(200)|(200)|");
    EXPECT_EQ(lines[6], "||||800");
    // The subtotal of the brought-forward block carries a tag, unlike the period's subtotal, which
    // prints untagged.
    EXPECT_EQ(TagOf(CellValue(*Table().GetRows()[6], kSubtotal)).element,
              "LoanRelationshipsNon-tradeDeficitsBroughtForward");
    EXPECT_EQ(lines[8], "Deficit carried forward|600|200||800");
}

TEST_F(LossesSectionsTest, EachCTAPSetsItsDeficitBroughtBackAgainstItsOwnLoanRelationshipProfits) {
    LoadTwoCTAPs();
    // Declared before the report, whose callback writes to it by reference, so that it outlives
    // the report.
    std::map<CTAPNo, CXBRLSection*> sections;
    SectionsReport report(&g_CTaxCurrency, Day(2022, 1, 1), 0,
                          [&sections](SectionsReport& r, CXBRLSection* contents, CTAPNo ctap) {
                              sections[ctap] = new CCorpTaxSectionDeficitsNonTradeLoans(CCTAPEnumerationSupport(ctap));
                              r.AddSubSection(contents, sections[ctap]);
                          });
    report.setUp = [](CTAPReportData& d, CTAPNo ctap) {
        ClearDeficits(d);
        // The same 300 is brought back in both CTAPs, but the profits differ: the first can use
        // min(300, 100) = 100, the second min(300, 450) = 300. Were one result read for both, the
        // two notes would show the same amount.
        DeficitsPage(d).brought_back = 300;
        d.returnRecord->income.a.NetOfDeficitCarriedBack = 1;
        Deficits(d).brought_back_lines = 2;
        // The profits of each CTAP's own result; the sections are built once both CTAPs were collected.
        d.ctap->GetCTAXResult()->loan_relationships = ctap == CTAPNo_1 ? 100 : 450;
    };
    ASSERT_TRUE(report.Process(nullptr));
    ASSERT_EQ(sections.size(), 2u);
    for (const auto& [ctap, expected] : {std::pair{CTAPNo_1, std::string("100")}, std::pair{CTAPNo_2, std::string("300")}}) {
        const auto tables = TablesOf(*sections.at(ctap));
        ASSERT_EQ(tables.size(), 1u);
        const auto lines = RowLines(*tables[0], report.GetContext());
        ASSERT_GE(lines.size(), 2u);
        EXPECT_EQ(lines[0], "Deficit brought back|||300|");
        EXPECT_EQ(lines[1], "Utilised|||" + expected + "|") << "the smaller of the CTAP's profits and the deficit";
    }
}

const Figures kDeficitsBroughtForwardAfterTheReform = [](CTAPReportData& d) {
    ClearDeficits(d);
    CorpTaxCalcDeficitsNonTradeLoans& c = Deficits(d);
    CT600ScheduleDIIIRecord& s = DeficitsPage(d);
    // The balances follow from the figures below: before the reform 700 - 150 = 550; after it 300
    // - 50 - 100 + 365 = 515, the period's own deficit joining the later part. Together they make
    // 1,065, which is also the sum of the subtotals 365 and 700.
    c.deficits_for_period = -365;
    s.bf_total = 1000;
    s.bf_pre = 700;
    s.bf_post = 300;
    s.bf_utilised_pre = 150;
    s.bf_utilised_post = 50;
    // The 200 is the sum of the page's parts 150 and 50 but is held in another record, so all
    // three must be changed together. The next amount is held negative and prints in brackets like
    // the positive ones.
    d.returnRecord->income.b.NonTradeDeficitsBroughtForward = 200;
    d.returnRecord->deductions_and_reliefs.CarriedForwardNonTradeDeficits = -100;
    s.cf_pre = 550;
    s.cf_post = 515;
    c.this_period_lines = 1;
    c.brought_forward_lines = 3;
    c.this_period_subtotal = 365;
    c.brought_forward_subtotal = 700;
    c.subtotal_count = 2;
    c.deficit_carried_forward = 1065;
};

TEST_F(LossesSectionsTest, DeficitsBroughtForwardAfterTheReformSplitTheBalancesButNotThePeriod) {
    LoadOneYear();
    Run<CCorpTaxSectionDeficitsNonTradeLoans>(kDeficitsBroughtForwardAfterTheReform, 25);
    ASSERT_TRUE(Printed());
    // The period's 365 prints without parts, although the balance carried forward includes it in
    // the post column. The 100 used against trading income has no split field here and is expected
    // in the post column.
    EXPECT_EQ(Lines(), (std::vector<std::string>{
                           "Deficits for this period|||365|", "|||-|", "||||365",
                           "Deficit brought forward|700|300|1,000|",
                           "Utilised against non trading income|(150)|(50)|(200)|",
                           "Utilised against trading income||(100)|(100)|", "|||-|", "||||700",
                           "|-|-||-", "Deficit carried forward|550|515||1,065",
                           "||||="}));
    const CXBRLTag pre = TagOf(Cell("Deficit brought forward", kDPre));
    EXPECT_EQ(pre.element, "LoanRelationshipsPre-lossReformNon-tradeLoanRelationshipDeficit");
    EXPECT_EQ(pre.context, Company().GetBroughtForwardContext(NoQualifiers));
    EXPECT_EQ(TagOf(Cell("Deficit carried forward", kDPost)).context, Company().GetCarriedForwardContext(NoQualifiers));
    EXPECT_EQ(TagOf(Cell("Utilised against non trading income", kAmount)).element,
              "LoanRelationshipsNon-tradeDeficitsBroughtForwardSetAgainstNon-tradingProfits");
    EXPECT_EQ(TagOf(Cell("Utilised against trading income", kAmount)).element,
              "LoanRelationshipsNon-tradeDeficitsBroughtForwardSetAgainstTotalProfits");

    // Taxonomy 24: the amounts print, the pre, post and set-against elements are not tagged.
    Run<CCorpTaxSectionDeficitsNonTradeLoans>(kDeficitsBroughtForwardAfterTheReform, 24);
    EXPECT_TRUE(Untagged(Cell("Deficit brought forward", kDPre)));
    EXPECT_TRUE(Untagged(Cell("Deficit brought forward", kDPost)));
    EXPECT_TRUE(Untagged(Cell("Deficit carried forward", kDPre)));
    EXPECT_TRUE(Untagged(Cell("Utilised against non trading income", kAmount)));
    EXPECT_TRUE(Untagged(Cell("Utilised against trading income", kAmount)));
    EXPECT_EQ(TagOf(Cell("Deficit brought forward", kAmount)).element,
              "LoanRelationshipsNon-tradeLoanRelationshipDeficit");
}

TEST_F(LossesSectionsTest, ADeficitCarriedForwardOfNothingIsUntaggedAndTheOptionSuppressesTheNote) {
    LoadOneYear();
    const Figures usedUp = [](CTAPReportData& d) {
        ClearDeficits(d);
        Deficits(d).deficits_for_period = -500;
        // 500 of relief takes up the deficit of 500, so the balance stays at the zero
        // ClearDeficits left. An earlier test enters the relief as a positive amount; either sign
        // has to come out negative in the note.
        DeficitsPage(d).surrendered_group_relief = -500;
        Deficits(d).this_period_lines = 2;
    };
    Run<CCorpTaxSectionDeficitsNonTradeLoans>(usedUp);
    ASSERT_TRUE(Printed());
    EXPECT_EQ(Cell("Group relief", kAmount)->GetNumericValue(), -500.0) << "entered negative, shown negative";
    EXPECT_TRUE(Untagged(Cell("Deficit carried forward", kAmount)));

    CCorpTaxComputationOptionsModel options(g_CTaxCurrency.client_no, g_CTaxCurrency.period_id, 0);
    options.setSuppressLoanRelationships(true, true);
    ASSERT_TRUE(options.Save());
    Run<CCorpTaxSectionDeficitsNonTradeLoans>(usedUp);
    EXPECT_FALSE(Printed());
    EXPECT_TRUE(section_->GetSectionTitle().empty());
}

// ---- Management expenses ------------------------------------------------------------------------------------------

constexpr int kSPre = 1, kSPost = 2, kTotal = 3;

CT600ManagementExpenses& Expenses(CTAPReportData& d) { return d.returnRecord->management_expenses; }
// The page's figures and the calculator's workings from them.
void SetExpenses(CTAPReportData& d, double incurred, double groupRelief, double broughtForward, double carriedForward) {
    CT600ManagementExpenses& m = Expenses(d);
    m.incurred_total = incurred;
    m.surrendered = groupRelief;
    m.bf_total = broughtForward;
    m.cf_total = carriedForward;
    CorpTaxCalcManagementExpenses& c = *d.managementExpenses;
    // The workings are derived from the same inputs as the page: 1000, 400 and 700 give 600 after
    // group relief and 1,300 with the amount brought forward. The pre and post parts, and the
    // surrender out of the amount brought forward, are not set here; a test that needs them sets
    // them afterwards.
    c.expenses_carried_forward = carriedForward;
    c.incurred_less_group_relief = incurred - groupRelief;
    c.with_brought_forward = incurred - groupRelief + broughtForward;
}

TEST_F(LossesSectionsTest, ManagementExpensesIncurredAndCarriedForward) {
    LoadOneYear(Day(2015, 4, 1), Day(2016, 3, 31));
    const Figures figures = [](CTAPReportData& d) { SetExpenses(d, 1000, 0, 0, 1000); };
    for (int taxonomy : {24, 40}) {
        Run<CCorpTaxSectionManagementExpenses>(figures, taxonomy);
        ASSERT_TRUE(Printed());
        EXPECT_EQ(section_->GetSectionTitle(), "Note 1 - Summary Of Management Expenses");
        EXPECT_EQ(Lines(), (std::vector<std::string>{"Expenses incurred|||1,000", "|||-",
                                                     "Expenses carried forward|||1,000", "|||="}));
        // Fetched anew in each pass, since the set belongs to the report's context and Run has
        // just replaced the report.
        const ContextSet& set = *Context().GetManagementExpensesContextSet(1);
        // The amount incurred is untagged under 24 and tagged under 40; the balance below is
        // tagged under both.
        if (taxonomy < 25) {
            EXPECT_TRUE(Untagged(Cell("Expenses incurred", kTotal)));
        } else {
            const CXBRLTag incurred = TagOf(Cell("Expenses incurred", kTotal));
            EXPECT_EQ(incurred.element, "ManagementExpensesExpensesOfPeriod");
            EXPECT_EQ(incurred.context, set.GetPeriodContext(NoQualifiers));
        }
        const CXBRLTag cf = TagOf(Cell("Expenses carried forward", kTotal));
        EXPECT_EQ(cf.element, "ManagementExpensesBalance") << taxonomy;
        EXPECT_EQ(cf.attributes, Context().MoneyAttributes.get());
        EXPECT_EQ(cf.context, set.GetCarriedForwardContext(NoQualifiers));
    }
}

TEST_F(LossesSectionsTest, ManagementExpensesUsedUpCarryForwardADashAndASubtotalEqualToTheBalanceEndsTheNote) {
    LoadOneYear();
    Run<CCorpTaxSectionManagementExpenses>(
        [](CTAPReportData& d) {
            // 1,000 incurred and 500 brought forward make the subtotal of 1,500, and the 1,500
            // used brings it to nothing, which prints as a dash without pre and post parts.
            SetExpenses(d, 1000, 0, 500, 0);
            Expenses(d).bf_pre = 500;
            Expenses(d).cf_pre = 0;
            d.returnRecord->deductions_and_reliefs.ManagementExpenses = 1500;
        },
        25);
    ASSERT_TRUE(Printed());
    EXPECT_EQ(Lines(), (std::vector<std::string>{"Expenses incurred|||1,000",
                                                 "Expenses brought forward|500|0|500", "|||-", "|||1,500",
                                                 "Expenses utilised|||(1,500)", "|-|-|-",
                                                 "Expenses carried forward|||-", "|||="}));
    EXPECT_TRUE(Untagged(Cell("Expenses carried forward", kTotal))) << "nothing carried forward: no tag";
    EXPECT_EQ(Cell("Expenses carried forward", kSPre), nullptr);
    EXPECT_EQ(TagOf(Cell("Expenses brought forward", kSPost)).context,
              Context().GetManagementExpensesContextSet(1)->GetBroughtForwardContext(PostLossReformQualifiers))
        << "a zero part of a split balance is shown and tagged";

    // Expenses less group relief equal to the balance: the note ends there, whatever was brought forward.
    Run<CCorpTaxSectionManagementExpenses>([](CTAPReportData& d) {
        // 1,000 less 400 is already the 600 carried forward, so the 700 brought forward and the 50
        // surrendered get no rows even though both are filled in.
        SetExpenses(d, 1000, 400, 700, 600);
        Expenses(d).cf_post = 600;
        Expenses(d).bf_surrendered = 50;
    });
    EXPECT_EQ(Lines(), (std::vector<std::string>{"Expenses incurred|||1,000", "Group relief|||(400)", "|||-",
                                                 "Expenses carried forward|0|600|600", "|||="}));
    const CXBRLTag group = TagOf(Cell("Group relief", kTotal));
    EXPECT_EQ(group.element, "ManagementExpensesSurrenderedAsGroupRelief");
    EXPECT_EQ(group.attributes, Context().MoneyPlusSignAttributes.get());
}

TEST_F(LossesSectionsTest, ManagementExpensesUtilisedWithTheBalanceAlreadyReachedNeedNoRuleBeforeTheBalance) {
    LoadOneYear();
    Run<CCorpTaxSectionManagementExpenses>([](CTAPReportData& d) {
        // The expenses incurred equal the balance from the start. The 400 used still gets its row,
        // but no rule or subtotal stands before the balance.
        SetExpenses(d, 1000, 0, 0, 1000);
        Expenses(d).cf_post = 1000;
        d.returnRecord->deductions_and_reliefs.ManagementExpenses = 400;
    });
    ASSERT_TRUE(Printed());
    EXPECT_EQ(Lines(), (std::vector<std::string>{"Expenses incurred|||1,000", "Expenses utilised|||(400)",
                                                 "Expenses carried forward|0|1,000|1,000", "|||="}));
    EXPECT_TRUE(Untagged(Cell("Expenses utilised", kTotal)));
}

TEST_F(LossesSectionsTest, NoManagementExpensesNoNote) {
    LoadOneYear();
    Run<CCorpTaxSectionManagementExpenses>([](CTAPReportData& d) { SetExpenses(d, 0, 0, 0, 0); });
    EXPECT_FALSE(Printed());
    EXPECT_TRUE(section_->GetSectionTitle().empty());
}

// ---- Losses on intangible fixed assets ----------------------------------------------------------------------------

CorpTaxCalcIntangibleFixedAssets& Intangibles(CTAPReportData& d) {
    // What is put into the return only opens the note. The amounts printed come from the
    // calculator returned here, so the 5,000 appears in no row unless a test enters it there as
    // well.
    CT600Struct& r = *d.returnRecord;
    r.non_trading_intangible_fixed_assets.loss_bf = 0;
    r.losses.NonTradingLossesOnIntangiableFixedAssetsMaxAvail = 5000;  // what HasLosses looks at
    return *d.intangibleFixedAssets;
}

TEST_F(LossesSectionsTest, IntangibleLossesAllUtilisedCarryForwardNothingAndTagNothing) {
    LoadOneYear(Day(2015, 4, 1), Day(2016, 3, 31));
    Run<CCorpTaxSectionIntangibleFixedAssetsLosses>([](CTAPReportData& d) {
        CorpTaxCalcIntangibleFixedAssets& c = Intangibles(d);
        c.losses_incurred = 5000;
        c.losses_utilised = 5000;
        c.losses_carried_forward = 0;
    });
    ASSERT_TRUE(Printed());
    EXPECT_EQ(HeadingsOf(*section_), std::vector<std::string>{"1 SUMMARY OF LOSSES ON INTANGIBLE FIXED ASSETS"});
    // A balance of nothing prints as NIL in the total column, and the pre and post cells are empty
    // because the CTAP ended before the reform.
    EXPECT_EQ(Lines(), (std::vector<std::string>{"Losses incurred|||5,000", "Losses utilised|||(5,000)", "|||-",
                                                 "Losses carried forward|||NIL", "|||="}));
    EXPECT_EQ(Cell("Losses carried forward", kTotal)->GetUsingString().GetSpec(),
              "le:16 de:0 ne:br ro:ne co:ye ju:ri ze:ni cs:uk");
    EXPECT_EQ(TagCount(), 0);
}

TEST_F(LossesSectionsTest, IntangibleLossesAfterTheReformTagOnlyTheSplitBalancesFromTaxonomy25) {
    LoadOneYear();
    const Figures figures = [](CTAPReportData& d) {
        CorpTaxCalcIntangibleFixedAssets& c = Intangibles(d);
        // 3,000 - 1,000 - 500 = 1,500, all of it from after the reform. The two zero parts from
        // before it are treated differently: brought forward the cell is empty, carried forward it
        // prints 0 and is tagged.
        c.losses_brought_forward = 3000;
        c.brought_forward_pre = 0;
        c.brought_forward_post = 3000;
        c.losses_utilised = 1000;
        c.losses_surrendered = 500;
        c.losses_carried_forward = 1500;
        c.carried_forward_pre = 0;
        c.carried_forward_post = 1500;
    };
    Run<CCorpTaxSectionIntangibleFixedAssetsLosses>(figures, 25);
    ASSERT_TRUE(Printed());
    EXPECT_EQ(Lines(), (std::vector<std::string>{"Losses brought forward||3,000|3,000", "Losses utilised|||(1,000)",
                                                 "Losses surrendered|||(500)", "|-|-|-",
                                                 "Losses carried forward|0|1,500|1,500", "|||="}));
    EXPECT_EQ(Cell("Losses brought forward", kSPre), nullptr) << "a part of nothing brought forward is left out";
    const CXBRLTag cfPre = TagOf(Cell("Losses carried forward", kSPre));
    EXPECT_EQ(cfPre.element, "IntangibleFixedAssetsPre-lossReformNon-tradingLossesOnIntangibleFixedAssets");
    EXPECT_EQ(cfPre.attributes, Context().MoneyPlusSignAttributes.get());
    EXPECT_EQ(cfPre.context, Company().GetCarriedForwardContext(NoQualifiers));
    EXPECT_EQ(TagOf(Cell("Losses brought forward", kSPost)).context, Company().GetBroughtForwardContext(NoQualifiers));
    // The three are the later part brought forward and both parts carried forward; the totals and
    // the movements have none.
    EXPECT_EQ(TagCount(), 3);

    Run<CCorpTaxSectionIntangibleFixedAssetsLosses>(figures, 24);
    EXPECT_EQ(TagCount(), 0);
}

// ---- Property losses ----------------------------------------------------------------------------------------------

void ClearPropertyLosses(CorpTaxCalcPropertyLosses& c) {
    // Twelve fields are zeroed; four of them are pre and post parts, which leaves the eight
    // figures that decide whether the note prints. What the calculator holds for apportioning a
    // loss is left alone, and the test across the reform relies on that.
    c.losses_in_current_year = c.losses_surrendered = c.brought_forward_surrendered = 0;
    c.losses_brought_forward = c.brought_forward_pre = c.brought_forward_post = 0;
    c.losses_utilised = c.land_remediation_adjustment = c.losses_unavailable = 0;
    c.losses_carried_forward = c.carried_forward_pre = c.carried_forward_post = 0;
}

TEST_F(LossesSectionsTest, PropertyLossesWithOnlyAnAmountUnavailablePrintItWithoutLess) {
    LoadOneYear(Day(2015, 4, 1), Day(2016, 3, 31));
    Run<CCorpTaxSectionPropertyLosses>([](CTAPReportData& d) {
        ClearPropertyLosses(*d.propertyLosses);
        d.propertyLosses->losses_brought_forward = 800;
        // With nothing else to deduct, the amount unavailable prints as a plain row, with neither
        // the "Less:" line nor brackets; 800 - 800 leaves NIL.
        d.propertyLosses->losses_unavailable = 800;
    });
    ASSERT_TRUE(Printed());
    EXPECT_EQ(section_->GetSectionTitle(), "Note 1 - Summary Of Property losses");
    EXPECT_EQ(Lines(), (std::vector<std::string>{"Losses brought forward|||800",
                                                 "Losses unavailable to carry forward|||800", "|||-",
                                                 "Losses carried forward|||NIL", "|||="}));
    EXPECT_EQ(Row("Less:"), -1);
    // A reference into the current report's context, so it is used before the next Run replaces
    // that report.
    const ContextSet& property = *Context().GetUKPropertyContextSet(1);
    EXPECT_EQ(TagOf(Cell("Losses brought forward", kTotal)).context, property.GetBroughtForwardContext(NoQualifiers));
    EXPECT_TRUE(Untagged(Cell("Losses unavailable to carry forward", kTotal)));

    Run<CCorpTaxSectionPropertyLosses>([](CTAPReportData& d) { ClearPropertyLosses(*d.propertyLosses); });
    EXPECT_FALSE(Printed()) << "all eight figures zero: no note";
    EXPECT_TRUE(section_->GetSectionTitle().empty());

    CCorpTaxComputationOptionsModel options(g_CTaxCurrency.client_no, g_CTaxCurrency.period_id, 0);
    options.setSuppressPropertyIncome(true, true);
    ASSERT_TRUE(options.Save());
    Run<CCorpTaxSectionPropertyLosses>([](CTAPReportData& d) {
        ClearPropertyLosses(*d.propertyLosses);
        // A figure that is not zero is put in, so that the note is missing because of the option
        // and not for want of losses.
        d.propertyLosses->losses_brought_forward = 800;
    });
    EXPECT_FALSE(Printed()) << "property income suppressed: no note";
}

TEST_F(LossesSectionsTest, PropertyLossAcrossTheReformIsApportionedAndTaggedInThePropertyContexts) {
    LoadOneYear(Day(2016, 10, 1), Day(2017, 9, 30));
    const Figures figures = [](CTAPReportData& d) {
        CorpTaxCalcPropertyLosses& c = *d.propertyLosses;
        ClearPropertyLosses(c);
        // 3,650 + 1,000 - 650 - 100 - 200 = 3,700 is carried forward, which the parts make up:
        // 1,000 - 200 = 800 before the reform and 3,650 - 650 - 100 = 2,900 after it.
        c.losses_in_current_year = 3650;
        c.losses_surrendered = 650;
        c.brought_forward_surrendered = 100;
        c.losses_brought_forward = 1000;
        c.brought_forward_pre = 1000;
        c.losses_utilised = 200;
        c.losses_carried_forward = 3700;
        c.carried_forward_pre = 800;
        c.carried_forward_post = 2900;
    };
    Run<CCorpTaxSectionPropertyLosses>(figures, 25);
    ASSERT_TRUE(Printed());
    const ContextSet& property = *Context().GetUKPropertyContextSet(1);
    const CXBRLDataValue* pre = Cell("Losses in current year", kSPre);
    const CXBRLDataValue* post = Cell("Losses in current year", kSPost);
    ASSERT_NE(pre, nullptr);
    ASSERT_NE(post, nullptr);
    EXPECT_NEAR(pre->GetNumericValue() + post->GetNumericValue(), 3650, 1e-6);
    EXPECT_EQ(TagOf(pre).element, "AdjustedLossOfPeriod");
    EXPECT_EQ(TagOf(pre).context, property.GetPeriodContext(PreLossReformQualifiers));
    EXPECT_EQ(TagOf(post).context, property.GetPeriodContext(PostLossReformQualifiers));
    const auto lines = Lines();
    EXPECT_EQ(lines[0], "Losses brought forward|1,000||1,000");
    EXPECT_EQ(lines[2], "Less:|||");
    EXPECT_EQ(lines[3], "Losses surrendered to group|||650");
    EXPECT_EQ(lines[4], "Losses b/fwd surrendered to group|||100");
    EXPECT_EQ(lines[5], "Losses utilised|||200");
    EXPECT_EQ(lines[7], "Losses carried forward|800|2,900|3,700");
    EXPECT_EQ(TagOf(Cell("Losses surrendered to group", kTotal)).element, "LossTreatedAsSurrendered");
    EXPECT_EQ(TagOf(Cell("Losses b/fwd surrendered to group", kTotal)).element,
              "ExcessUKPropertyBusinessLossesCarriedForwardSurrendered");
    EXPECT_EQ(TagOf(Cell("Losses utilised", kTotal)).element, "LossesUsedAgainstTotalProfits");
    // Property losses are tagged in the manner of trading losses: qualified contexts mark the
    // parts, taken from the set that belongs to the property business.
    EXPECT_EQ(TagOf(Cell("Losses carried forward", kSPost)).context,
              property.GetCarriedForwardContext(PostLossReformQualifiers));

    Run<CCorpTaxSectionPropertyLosses>(figures, 24);
    EXPECT_TRUE(Untagged(Cell("Losses in current year", kSPre)));
    EXPECT_TRUE(Untagged(Cell("Losses carried forward", kSPre)));
    EXPECT_TRUE(Untagged(Cell("Losses b/fwd surrendered to group", kTotal)));
    // The whole loss of the year keeps its tag under 24; it is the parts and the surrender of
    // losses brought forward that lose theirs.
    EXPECT_EQ(TagOf(Cell("Losses in current year", kTotal)).element, "AdjustedLossOfPeriod");
}

// ---- The notes that refer to these ----------------------------------------------------------------------------

TEST_F(LossesSectionsTest, TheDeductionsAndReliefsNoteFindsTheManagementExpensesNote) {
    LoadOneYear();
    Run<CCorpTaxSectionManagementExpenses>(
        [](CTAPReportData& d) {
            // 1,000 incurred less 600 used leaves 400. The 600 is entered in the return for this
            // note and again in the calculator's line, line count and total for the deductions
            // note, because the figures are put in after the calculators ran and the total has to
            // agree with its line.
            SetExpenses(d, 1000, 0, 0, 400);
            d.returnRecord->deductions_and_reliefs.ManagementExpenses = 600;
            CorpTaxCalcDeductionsAndReliefs& dr = *d.deductionsAndReliefs;
            dr.lines[CorpTaxCalcDeductionsAndReliefs::kManagementExpenses] = 600;
            dr.line_count = 1;
            dr.total = 600;
        },
        0, true);
    ASSERT_TRUE(Printed());
    EXPECT_EQ(section_->GetSectionTitle(), "Note 2 - Summary Of Management Expenses");
    const CXBRLTable& t = *TablesOf(*deductions_).at(0);
    const int at = FindRow(t, "Management expenses", report_->GetContext());
    ASSERT_GE(at, 0);
    // The cell holds a reference, not an amount: it prints the number of the management expenses
    // note, which stands after this one in the report.
    EXPECT_EQ(CellText(*t.GetRows()[static_cast<std::size_t>(at)], 1, report_->GetContext()), "2");
}

}  // namespace
