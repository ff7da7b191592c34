// The enhanced expenditure page's box numbers and the amounts of a CTAP split by the R&D legislation date: which
// box numbers show for the CT600 in force, the company's size and the trade view; the R&D, sub-contracted and
// vaccine amounts keyed in two parts reach boxes 660, 675 and 680 once, however often the page is saved, and
// F8 clears both parts. (Several trades are keyed through the host:
// tests/host/enhanced_expenditure_boxes_run_test.cpp.)
#include <map>
#include <set>
#include <vector>

#include "busobjects/CapitalAllowances.h"
#include "busobjects/MultipleTrade.h"
#include "credits_fixture.h"
#include "screens/credits/EnhancedExpenditureBoxRows.h"
#include "screens/credits/EnhancedExpenditureUI.h"

namespace {

// A keying script that keeps what page 12 showed before each of its actions.
class PageViewAgent : public ua::ScriptAgent {
public:
    ua::Action NextFormAction(const ua::FormView& form) override {
        if (form.dialog_id == 30484) {
            last = form;
            seen.push_back(form);
        }
        return ua::ScriptAgent::NextFormAction(form);
    }
    // The page's field as last seen; null when it has none.
    const ua::FieldView* Field(long id) const {
        for (const ua::FieldView& f : last.fields)
            if (f.id == id) return &f;
        return nullptr;
    }
    ua::FormView last;
    std::vector<ua::FormView> seen;  // before each action on the page
};

// The box-number labels of the page, by the box of their row.
const std::map<int, long> kBoxLabels = {{660, 50096}, {665, 50094}, {670, 50084},
                                        {675, 50085}, {680, 50086}, {685, 50087}};

class EnhancedExpenditureBoxRowsTest : public CreditsFixture {
protected:
    // Runs page 12 on CTAP 1; true when the run ended with OK.
    bool RunPage(const std::string& script) {
        view_ = PageViewAgent();
        view_.LoadText(script, "page12.key");
        ua::ScopedAgent scoped(view_);
        return RunEnhancedExpenditureUI(long(Period()), g_CTaxCurrency.period_start.GetDay(),
                                        g_CTaxCurrency.period_end.GetDay(), Client(), 1, 0);
    }
    std::string PageFailure() const { return view_.Failure() ? view_.Failure()->Message() : ""; }
    // The boxes whose number the page showed last, and the number each label holds.
    std::set<int> BoxesShown() const { return BoxesShownIn(view_.last); }
    static std::set<int> BoxesShownIn(const ua::FormView& form) {
        std::set<int> shown;
        for (const ua::FieldView& f : form.fields)
            for (const auto& [box, id] : kBoxLabels)
                if (f.id == id && f.visible) shown.insert(box);
        return shown;
    }
    std::string Label(int box) const {
        const ua::FieldView* f = view_.Field(kBoxLabels.at(box));
        return f != nullptr ? f->value : "(none)";
    }
    void StoreCompany(std::int16_t size) {
        CCapitalAllowances s(Client(), Period(), 1);
        s.SetCompanySize(size);
        ASSERT_TRUE(s.EnsurePersisted());
    }
    static CCapitalAllowances Stored(long trade = 0) { return CCapitalAllowances(Client(), Period(), 1, trade); }
    PageViewAgent view_;
};

TEST(EnhancedExpenditureBoxRowRule, EachRowShowsForItsReturnSizeAndView) {
    const long sme = kCompanySizeSmall, medium = kCompanySizeMedium, large = kCompanySizeLarge;
    const long trade = kEnhancedExpenditureTradeView, total = kEnhancedExpenditureBusinessTotalView;
    const long start2016 = taxdata::DayNumber(2016, 4, 1), start2017 = taxdata::DayNumber(2017, 4, 1);
    const struct {
        int kind;
        bool post2015, multi;
        long view, size, start;
        bool shown;
    } cases[] = {
        // 680: a large company's vaccine research while the relief lasts, not for one trade of several.
        {kBoxRow680, true, false, total, large, start2016, true},
        {kBoxRow680, false, true, total, large, start2016, true},
        {kBoxRow680, true, true, trade, large, start2016, false},
        {kBoxRow680, true, false, total, large, start2017, false},
        {kBoxRow680, true, false, total, sme, start2016, false},
        // 675: an SME's sub-contracted research, not for one trade of several.
        {kBoxRow675, false, false, total, sme, start2016, true},
        {kBoxRow675, true, false, trade, medium, start2016, true},  // one trade: the view is not looked at
        {kBoxRow675, true, true, trade, medium, start2016, false},
        {kBoxRow675, true, false, total, large, start2016, false},
        // 665 and 660: the April 2015 return only, for the whole business.
        {kBoxRow665, true, false, trade, large, start2016, true},
        {kBoxRow665, false, false, total, sme, start2016, false},
        {kBoxRow665, true, true, total, sme, start2016, true},
        {kBoxRow665, true, true, trade, sme, start2016, false},
        {kBoxRow660, true, true, total, sme, start2016, true},
        {kBoxRow660, false, true, total, sme, start2016, false},
        {kBoxRow660, true, true, trade, large, start2016, false},
        // 685 and 670: any return, for the whole business.
        {kBoxRow685, false, false, trade, sme, start2016, true},
        {kBoxRow685, false, true, total, sme, start2016, true},
        {kBoxRow685, true, true, trade, sme, start2016, false},
        {kBoxRow670, false, true, total, large, start2016, true},
        {kBoxRow670, true, true, trade, large, start2016, false},
        // Any other kind never.
        {0, true, false, total, large, start2016, false},
        {7, true, false, total, sme, start2016, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsBoxNumberRowVisible(c.kind, c.post2015, c.multi, c.view, c.size, c.start), c.shown)
            << "kind " << c.kind << " post2015 " << c.post2015 << " multi " << c.multi << " view " << c.view << " size "
            << c.size << " start " << c.start;
    }
}

struct BoxNumbersCase {
    const char* name;
    long start, end;
    std::int16_t size;
    std::set<int> shown;
    std::map<int, std::string> labels;
    const char* subconCaption;
};

void PrintTo(const BoxNumbersCase& c, std::ostream* os) { *os << c.name; }

class EnhancedExpenditureBoxNumbersTest : public EnhancedExpenditureBoxRowsTest,
                                          public ::testing::WithParamInterface<BoxNumbersCase> {};

TEST_P(EnhancedExpenditureBoxNumbersTest, BoxNumbersFollowTheReturnInForceAndTheSize) {
    const BoxNumbersCase& c = GetParam();
    LoadOne(c.start, c.end);
    StoreCompany(c.size);
    EXPECT_FALSE(RunPage("expect field 1137 = 0.00\ncancel\n"));
    EXPECT_TRUE(PageFailure().empty()) << PageFailure();
    EXPECT_EQ(BoxesShown(), c.shown);
    for (const auto& [box, text] : c.labels) EXPECT_EQ(Label(box), text) << box;
    ASSERT_NE(view_.Field(50137), nullptr);
    EXPECT_EQ(view_.Field(50137)->value, c.subconCaption);
    ASSERT_NE(view_.Field(4197), nullptr);
    EXPECT_EQ(view_.Field(4197)->value, "Adj Trade Profits by");
}

const char* const kSubconSince2015 =
    "R&D enhanced expenditure of an SME on work sub contracted to it by a large company";
const BoxNumbersCase kBoxNumbersCases[] = {
    {"SmallBeforeTheApril2015Return",
     Day(2014, 4, 1),
     Day(2015, 3, 31),
     kCompanySizeSmall,
     {670, 675, 685},
     {{670, "127"}, {675, "128"}, {680, "129"}, {685, "130"}},
     "Subcontracted research expenditure"},
    {"LargeBeforeTheApril2015Return",
     Day(2014, 4, 1),
     Day(2015, 3, 31),
     kCompanySizeLarge,
     {670, 680, 685},
     {{660, "127"}, {670, "127"}, {680, "129"}, {685, "130"}},
     "Subcontracted research expenditure"},
    {"LargeOnTheApril2015ReturnIn2016",
     Day(2016, 4, 1),
     Day(2017, 3, 31),
     kCompanySizeLarge,
     {660, 665, 670, 680, 685},
     {{660, "660"}, {665, "665"}, {670, "670"}, {680, "680"}, {685, "685"}},
     kSubconSince2015},
    {"MediumIn2023",
     Day(2023, 4, 1),
     Day(2024, 3, 31),
     kCompanySizeMedium,
     {660, 665, 670, 675, 685},
     {{660, "660"}, {675, "675"}, {685, "685"}},
     kSubconSince2015},
    // Vaccine research relief ended for large companies from April 2017: no row, no box number.
    {"LargeIn2023",
     Day(2023, 4, 1),
     Day(2024, 3, 31),
     kCompanySizeLarge,
     {660, 665, 670, 685},
     {{660, "660"}, {670, "670"}},
     kSubconSince2015},
};

INSTANTIATE_TEST_SUITE_P(ByReturnAndSize, EnhancedExpenditureBoxNumbersTest, ::testing::ValuesIn(kBoxNumbersCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(EnhancedExpenditureBoxRowsTest, ASizeChangeOnThePageMovesTheBoxNumbersAtOnce) {
    LoadOne(Day(2016, 4, 1), Day(2017, 3, 31));
    StoreCompany(kCompanySizeSmall);
    EXPECT_FALSE(RunPage("tick 1129\nexpect field 1137 = 0.00\ncancel\nanswer Yes\n"));
    EXPECT_TRUE(PageFailure().empty()) << PageFailure();
    EXPECT_EQ(BoxesShown(), (std::set<int>{660, 665, 670, 680, 685}));
    EXPECT_FALSE(RunPage("tick 1128\nexpect field 1137 = 0.00\ncancel\nanswer Yes\n"));
    EXPECT_EQ(BoxesShown(), (std::set<int>{660, 665, 670, 675, 685}));
}

TEST_F(EnhancedExpenditureBoxRowsTest, OneTradeOfSeveralShowsNoBoxNumbersAndTheBusinessTotalShowsThem) {
    LoadOne(Day(2016, 4, 1), Day(2017, 3, 31));
    using Orba::Tax::DAL::Wrappers::CMultipleTrade;
    ASSERT_TRUE(CMultipleTrade::StoreTrade(Client(), CMultipleTrade(1, "Retail", 0, 0)));
    ASSERT_TRUE(CMultipleTrade::StoreTrade(Client(), CMultipleTrade(2, "Haulage", 0, 0)));
    StoreCompany(kCompanySizeSmall);
    EXPECT_FALSE(
        RunPage("expect field 50082 = chosen\ntick 50081\nchoose 50083 = Haulage\n"
                "expect field 50083 = Haulage\ntick 50082\nexpect field 50082 = chosen\ncancel\n"));
    EXPECT_TRUE(PageFailure().empty()) << PageFailure();
    ASSERT_EQ(view_.seen.size(), 7u);
    const std::set<int> total{660, 665, 670, 675, 685};
    EXPECT_EQ(BoxesShownIn(view_.seen[0]), total) << "the business total first";
    EXPECT_EQ(BoxesShownIn(view_.seen[3]), std::set<int>{}) << "one trade";
    EXPECT_EQ(BoxesShownIn(view_.seen[5]), total) << "the business total again";
}

TEST_F(EnhancedExpenditureBoxRowsTest, APropertyCompanyHasNoTradingProfitsColumn) {
    LoadOne(Day(2023, 4, 1), Day(2024, 3, 31));
    const auto subtype = g_CTaxCurrency.subtype;
    for (const bool property : {false, true}) {
        SCOPED_TRACE(property);
        g_CTaxCurrency.subtype = property ? 1 : 0;
        EXPECT_FALSE(RunPage("expect field 1136 = 0.00\ncancel\n"));
        EXPECT_TRUE(PageFailure().empty()) << PageFailure();
        for (long id : {4197L, 4142L, 1137L, 1131L}) {
            ASSERT_NE(view_.Field(id), nullptr) << id;
            EXPECT_EQ(view_.Field(id)->visible, !property) << id;
        }
        EXPECT_TRUE(view_.Field(1138)->visible) << "the property income column stays";
    }
    g_CTaxCurrency.subtype = subtype;
}

struct SplitCase {
    const char* name;
    long start, end;
    std::int16_t size;
    const char* input;              // keyed on the input form
    const char* page;               // keyed on the page afterwards
    double rAndD, subcon, vaccine;  // boxes 660, 675, 680
};

void PrintTo(const SplitCase& c, std::ostream* os) { *os << c.name; }

class EnhancedExpenditureSplitTest : public EnhancedExpenditureBoxRowsTest,
                                     public ::testing::WithParamInterface<SplitCase> {};

TEST_P(EnhancedExpenditureSplitTest, TheAmountsReachTheReturnOnceHoweverOftenThePageIsSaved) {
    const SplitCase& c = GetParam();
    LoadOne(c.start, c.end);
    StoreCompany(c.size);
    const std::string input =
        *c.input != '\0' ? std::string("push Input Enhanced Expenditure\n") + c.input + "ok\n" : std::string();
    ASSERT_TRUE(RunPage(input + c.page + "ok\n")) << PageFailure();
    const auto boxes = [&](const char* when) {
        SCOPED_TRACE(when);
        const CT600EnhancedExpenditure& e = Return(6).enhanced_expenditure;
        EXPECT_DOUBLE_EQ(e.RAndD, c.rAndD);
        EXPECT_DOUBLE_EQ(e.SubconResearchExpenditure, c.subcon);
        EXPECT_DOUBLE_EQ(e.VaccineResearch, c.vaccine);
        const CCapitalAllowances s = Stored();
        EXPECT_DOUBLE_EQ(s.GetRAndD(c.start, c.end), c.rAndD);
        EXPECT_DOUBLE_EQ(s.GetSubconResearchExpenditure(c.start, c.end), c.subcon);
        EXPECT_DOUBLE_EQ(s.GetVaccineResearch(c.start, c.end), c.vaccine);
    };
    boxes("first save");
    // The page shows the amounts of the CTAP; saving it again, and again after another change, keeps them.
    char shown[200];
    std::snprintf(shown, sizeof shown, "expect field 4140 = %.2f\nexpect field 1102 = %.2f\nexpect field 1134 = %.2f\n",
                  c.rAndD, c.subcon, c.vaccine);
    ASSERT_TRUE(RunPage(std::string(shown) + "set 1137 = 5\nset 1136 = 15\nok\n")) << PageFailure();
    boxes("saved again");
    ASSERT_TRUE(RunPage(std::string(shown) + "set 1137 = 6\nok\n")) << PageFailure();
    boxes("and again");
    EXPECT_DOUBLE_EQ(Return(6).enhanced_expenditure.RAndDAndFilmsTotal, c.rAndD) << "box 670 with no creative relief";
}

const SplitCase kSplitCases[] = {
    // Across the SME's 2008 change (1 August 2008, legislation year 30): all three in two parts.
    {"SMEAcrossIts2008Change", Day(2008, 4, 1), Day(2009, 3, 31), kCompanySizeSmall,
     "set 31056 = 1,000\nset 31057 = 2,000\nset 31058 = 100\nset 31059 = 200\nset 31060 = 10\nset 31061 = 20\n", "",
     3000, 300, 30},
    // Across 1 April 2011 (year 32): R&D and vaccine in two parts; sub-contracted keyed on the page, all of it from
    // the 2008 change.
    {"SMEAcrossApril2011", Day(2010, 10, 1), Day(2011, 9, 30), kCompanySizeMedium,
     "set 31056 = 1,000\nset 31057 = 2,000\nset 31060 = 10\nset 31061 = 20\n", "set 1102 = 100\n", 3000, 100, 30},
    // A large company across its 2008 change (1 April 2008): no sub-contracted part after it.
    {"LargeAcrossIts2008Change", Day(2007, 10, 1), Day(2008, 9, 30), kCompanySizeLarge,
     "set 31056 = 1,000\nset 31057 = 2,000\nset 31058 = 100\nset 31060 = 10\nset 31061 = 20\n", "", 3000, 100, 30},
    // Wholly before and wholly after a change: keyed on the page.
    {"SMEWhollyBefore2008", Day(2007, 4, 1), Day(2008, 3, 31), kCompanySizeSmall, "",
     "set 4140 = 1,000\nset 1102 = 100\nset 1134 = 10\n", 1000, 100, 10},
    {"SMEWhollyAfterApril2011", Day(2011, 4, 1), Day(2012, 3, 31), kCompanySizeSmall, "",
     "set 4140 = 1,000\nset 1102 = 100\nset 1134 = 10\n", 1000, 100, 10},
    {"LargeWhollyAfterIts2008Change", Day(2008, 4, 1), Day(2009, 3, 31), kCompanySizeLarge, "",
     "set 4140 = 1,000\nset 1134 = 10\n", 1000, 0, 10},
};

INSTANTIATE_TEST_SUITE_P(AroundTheDate, EnhancedExpenditureSplitTest, ::testing::ValuesIn(kSplitCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(EnhancedExpenditureBoxRowsTest, PartsFromTheDateKeptForACTAPNotSplitAreDroppedOnSave) {
    // Figures of a CTAP that no longer runs across a date (its dates or the company's size changed).
    LoadOne(Day(2011, 4, 1), Day(2012, 3, 31));
    CCapitalAllowances s(Client(), Period(), 1);
    s.SetCompanySize(kCompanySizeSmall);
    s.SetRAndDEnhancedExpenditureCT600(1000);
    s.SetRAndDPostLegislation(700);
    s.SetVaccineResearchPostLegislation(70);
    ASSERT_TRUE(s.EnsurePersisted());
    ASSERT_TRUE(RunPage("expect field 4140 = 1,000.00\nset 1137 = 1\nset 1136 = 3\nok\n")) << PageFailure();
    EXPECT_DOUBLE_EQ(Stored().GetRAndDPostLegislation(), 0);
    EXPECT_DOUBLE_EQ(Stored().GetVaccineResearchPostLegislation(), 0);
    EXPECT_DOUBLE_EQ(Return(6).enhanced_expenditure.RAndD, 1000);
}

TEST_F(EnhancedExpenditureBoxRowsTest, F8ClearsBothPartsOfASplitCTAP) {
    LoadOne(Day(2008, 4, 1), Day(2009, 3, 31));
    StoreCompany(kCompanySizeSmall);
    ASSERT_TRUE(
        RunPage("push Input Enhanced Expenditure\nset 31056 = 1,000\nset 31057 = 2,000\nset 31058 = 100\n"
                "set 31059 = 200\nset 31060 = 10\nset 31061 = 20\nok\nok\n"))
        << PageFailure();
    ASSERT_DOUBLE_EQ(Return(6).enhanced_expenditure.RAndD, 3000);
    ASSERT_TRUE(RunPage("press F8\nexpect field 4140 = 0.00\nok\n")) << PageFailure();
    const CCapitalAllowances s = Stored();
    for (const double v :
         {s.GetRAndD(Day(2008, 4, 1), Day(2009, 3, 31)),
          s.GetSubconResearchExpenditure(Day(2008, 4, 1), Day(2009, 3, 31)),
          s.GetVaccineResearch(Day(2008, 4, 1), Day(2009, 3, 31)), Return(6).enhanced_expenditure.RAndD,
          Return(6).enhanced_expenditure.SubconResearchExpenditure, Return(6).enhanced_expenditure.VaccineResearch})
        EXPECT_DOUBLE_EQ(v, 0);
    EXPECT_FALSE(RunPage("expect field 4140 = 0.00\nexpect field 1102 = 0.00\nexpect field 1134 = 0.00\ncancel\n"));
    EXPECT_TRUE(PageFailure().empty()) << PageFailure();
}

}  // namespace
