// The leased expensive cars schedule and the directors' remuneration memorandum of the computation report: the
// cars that fall in the period with their working texts and tables, the entire-company text of a period of
// several CTAPs, and the directors' rows from the account totals and the posting file.

#include "../../computation/steps_fixture.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bustaxperiod/AccountPeriod.h"
#include "records/computation_report/CorpTaxComputationOptionsModel.h"
#include "outputs/computation_report/calculators/CorpTaxCalcDirectorsRemuneration.h"
#include "outputs/computation_report/calculators/CorpTaxCalcLeasedExpensiveCars.h"
#include "postings/BusinessTaxPostingFile.h"
#include "postings/PostingFile.h"
#include "recordstore/kqerror.h"
#include "records/schedules/leased_cars/LeasedExpensiveCars1100.h"

namespace {

// One leased car as a test states it. An end of 0 stands for a lease still running, a co2 of -1
// for a car without a CO2 figure, and a trade of 0 for a car tied to no trade; a trade such as 7
// puts the car in that trade's table.
struct CarSpec {
    const char* description;
    long start, end;
    double price, rental;
    int co2, trade;
};

class ScheduleCalculatorsTest : public StepsFixture {
protected:
    // The CTAP runs from 1/4/2020 to 31/3/2021, and the lease dates in the car tests are chosen
    // around those two days. The base set-up must come first, because the CTAP is loaded into the
    // client it prepares.
    void SetUp() override {
        StepsFixture::SetUp();
        LoadOneCTAP(Day(2020, 4, 1), Day(2021, 3, 31));
    }
    void TearDown() override {
        // The two readers are set through free functions and so outlive a test. Clearing them here
        // stops the names or details of one test from appearing in the rows of the next.
        SetDirectorNamesReader(nullptr);
        SetDirectorDetailsReader(nullptr);
        StepsFixture::TearDown();
    }
    static CCTAP* FirstCTAP() { return g_CTaxCurrency.account_period->GetCTAPCollection()->Get(CTAPNo_1); }

    // The leased-cars list holds exactly these cars, as if read.
    static void SeedCars(std::initializer_list<CarSpec> specs) {
        LeasedCarRecord* head = nullptr;
        // The link points at the place where the next car has to be hung, first the head and then
        // the last car's next field. The cars therefore keep the order of the specs, which the row
        // checks rely on, and an empty list leaves a null head.
        LeasedCarRecord** link = &head;
        std::uint32_t number = 0;
        for (const CarSpec& s : specs) {
            auto* car = new LeasedCarRecord{};
            CopyLeasedCarText(car->description, sizeof car->description, s.description);
            car->lease_start = static_cast<std::int32_t>(s.start);
            car->lease_end = static_cast<std::int32_t>(s.end);
            car->retail_price = s.price;
            car->rental = s.rental;
            car->co2 = s.co2;
            car->trade_id = s.trade;
            car->car_no = ++number;
            *link = car;
            link = &car->next;
        }
        ReplaceLeasedCars(head);
        // Marks the list as already read, so that the calculator works on these cars.
        GetLeasedCarList()->loaded = 1;
    }

    // The client can be replaced for the test of several CTAPs, but the CTAP and the return still
    // come from the fixture. Cars must be seeded before this call, since the calculation runs at
    // once.
    static std::unique_ptr<CorpTaxCalcLeasedExpensiveCars> Cars(G_CURRENCY* client = &g_CTaxCurrency) {
        auto calc = std::make_unique<CorpTaxCalcLeasedExpensiveCars>(client, FirstCTAP(), Return());
        calc->Calculate();
        return calc;
    }

    // The director's posting record of the period: not paid this year, brought forward and now paid.
    static void DirectorPosting(std::uint32_t director, double unpaid, double broughtForward, double nowPaid) {
        // The record starts zeroed, so the figures not given here count as nothing. The assertion
        // at the end leaves this helper alone when it fails: the calling test goes on without the
        // posting.
        POSTING p{};
        p.kind = kPostingKindSpecific;
        p.entry = kBtEntry;
        p.posting_type = 11;
        p.number = director;
        p.directors[1] = unpaid;
        p.directors[3] = broughtForward;
        p.directors[4] = nowPaid;
        ASSERT_EQ(WriteBusinessTaxPosting(btpost_fcb, p), kBsOk);
    }

    static std::unique_ptr<CorpTaxCalcDirectorsRemuneration> Directors() {
        auto calc = std::make_unique<CorpTaxCalcDirectorsRemuneration>(&g_CTaxCurrency, FirstCTAP(), Return());
        calc->Calculate();
        return calc;
    }
};

// ---- Leased expensive cars ----

TEST_F(ScheduleCalculatorsTest, WorkingTextsSpellTheRuleEachCarFollows) {
    // The working is compared as a whole string and the amount as a number, so a change of wording
    // and a change of rule fail separately.
    struct Case {
        const char* name;
        CarSpec car;
        const char* working;
        double amount;
    };
    const long co2Rules = Day(2017, 6, 1);  // upper limit 130 g/km
    // With a rental of 5,000 the CO2 cases disallow 5,000 x 0.15 = 750 or nothing, and a missing
    // figure is treated as above the limit. The 2005 lease uses the price: (12,000 + 0.5 x 8,000)
    // / 20,000 = 0.8, so 3,200 of the 4,000 is allowed and 800 is left. The pound sign's bytes
    // stand in literals of their own because a hex escape would swallow the digits that follow.
    const Case cases[] = {
        {"under the CO2 limit", {"Saloon", co2Rules, 0, 30000, 5000, 110, 0}, "110 g/km - no restriction", 0},
        {"no CO2 figure", {"Estate", co2Rules, 0, 30000, 5000, -1, 0}, ">130 g/km - \xC2\xA3" "5000 x 0.15", 750},
        {"above the CO2 limit", {"Coupe", co2Rules, 0, 30000, 5000, 180, 0}, "180 g/km - \xC2\xA3" "5000 x 0.15", 750},
        {"the price rules",
         {"Tourer", Day(2005, 5, 1), 0, 20000, 4000, -1, 0},
         "\xC2\xA3" "4000 - ((\xC2\xA3" "12000 + 0.5 x (\xC2\xA3" "20000 - \xC2\xA3" "12000)) / \xC2\xA3" "20000) x \xC2\xA3"
         "4000",
         4000 - (12000 + 4000) / 20000.0 * 4000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Seeding replaces the whole list, so the cars of earlier cases do not add up and one row
        // is expected each time.
        SeedCars({c.car});
        const auto calc = Cars();
        ASSERT_TRUE(calc->HasCars());
        ASSERT_EQ(calc->untied.rows.size(), 1u);
        EXPECT_EQ(calc->untied.rows[0].working, c.working);
        EXPECT_DOUBLE_EQ(calc->untied.rows[0].amount, c.amount);
        EXPECT_DOUBLE_EQ(calc->untied.total, c.amount);
        EXPECT_TRUE(calc->period_text.empty()) << "one CTAP: no entire-company text";
    }
}

TEST_F(ScheduleCalculatorsTest, CarsTiedToATradeHaveTheirOwnTableAndEndedLeasesAreLeftOut) {
    const long start = Day(2017, 6, 1);
    // The pool car gives 5,000 x 0.15 = 750 in the untied table. The two cars of trade 7 share one
    // table, with 300 and 150 making 450. The returned car's lease ended on 31/12/2019, three
    // months before the CTAP starts.
    SeedCars({{"Pool car", start, 0, 30000, 5000, 180, 0},
              {"Trade van", start, 0, 30000, 2000, 200, 7},
              {"Trade car", start, 0, 30000, 1000, 200, 7},
              {"Returned car", start, Day(2019, 12, 31), 30000, 5000, 200, 0}});
    const auto calc = Cars();
    ASSERT_EQ(calc->untied.rows.size(), 1u) << "the lease that ended before the period is not listed";
    EXPECT_DOUBLE_EQ(calc->untied.total, 750);
    ASSERT_EQ(calc->trade_tables.size(), 1u);
    const LeasedCarScheduleTable& trade = calc->trade_tables.at(7);
    // The size is asserted before the rows are indexed, as a shorter table would otherwise be read
    // past its end.
    ASSERT_EQ(trade.rows.size(), 2u);
    EXPECT_EQ(trade.rows[0].description, "Trade van");
    EXPECT_DOUBLE_EQ(trade.total, 300 + 150);
}

TEST_F(ScheduleCalculatorsTest, NoCarInThePeriodGivesNoSchedule) {
    // One lease ends before 1/4/2020 and the other starts after 31/3/2021, so both sides of the
    // period are tried.
    SeedCars({{"Returned car", Day(2015, 1, 1), Day(2019, 12, 31), 30000, 5000, 200, 0},
              {"Future car", Day(2021, 6, 1), 0, 30000, 5000, 200, 0}});
    const auto calc = Cars();
    EXPECT_FALSE(calc->HasCars());
    // The count stays at 0 although the period does have one CTAP: without a car in the period,
    // nothing of the schedule is filled in.
    EXPECT_EQ(calc->number_of_ctaps, 0u);
    EXPECT_TRUE(calc->untied.rows.empty());
}

TEST_F(ScheduleCalculatorsTest, APeriodOfTwoCTAPsNamesTheWholePeriod) {
    SeedCars({{"Saloon", Day(2017, 6, 1), 0, 30000, 5000, 110, 0}});
    // The period is built locally and hung on a copy of the client, so the fixture's own period is
    // left as it was. The copy has to be complete apart from that pointer, because the calculator
    // is given it in place of the global client.
    CAccountPeriod period(Day(2020, 4, 1), Day(2021, 3, 31), g_CTaxCurrency.period_id);
    period.GetCTAPCollection()->Add(new CCTAP(CTAPNo_1, Day(2020, 4, 1), Day(2020, 12, 31), nullptr));
    period.GetCTAPCollection()->Add(new CCTAP(CTAPNo_2, Day(2021, 1, 1), Day(2021, 3, 31), nullptr));
    G_CURRENCY client = g_CTaxCurrency;
    client.account_period = &period;
    const auto calc = Cars(&client);
    EXPECT_EQ(calc->number_of_ctaps, 2u);
    // The text must name the whole period. The first CTAP added here ends on 31/12/2020, so an
    // ending taken from that CTAP would not match. Days and months are written without leading
    // zeros.
    const std::string ending = "1/4/2020 to 31/3/2021\n";
    // A text shorter than the ending would make the subtraction below wrap round and substr throw,
    // so the length is asserted first.
    ASSERT_GE(calc->period_text.size(), ending.size());
    EXPECT_EQ(calc->period_text.substr(calc->period_text.size() - ending.size()), ending);
    EXPECT_EQ(calc->period_text.find("      This schedule relates to the entire company\n"), 0u);
}

// ---- Directors' remuneration ----

std::vector<std::string> ThreeNames() { return {"Ann Able", "", "Cyril Cole"}; }

TEST_F(ScheduleCalculatorsTest, DirectorsRowsFromThePostingFileAndTheirNames) {
    // The director's number counts from 1 into these names. Director 2 has an empty name and is
    // shown by number instead.
    SetDirectorNamesReader(&ThreeNames);
    DirectorPosting(1, 500, 200, 150);
    DirectorPosting(2, 100, 0, 0);
    DirectorPosting(4, 0, 0, 0);  // nothing at all: skipped
    const auto calc = Directors();
    ASSERT_EQ(calc->rows.size(), 2u);
    EXPECT_EQ(calc->rows[0].name, "Ann Able");
    // Carried forward is unpaid plus brought forward less now paid: 500 + 200 - 150 = 550.
    // Director 2 adds 100, which gives the total of 650 checked below.
    EXPECT_EQ(calc->rows[0].carried_forward, 550.0);
    EXPECT_EQ(calc->rows[1].name, "** DIRECTOR 2 **");
    EXPECT_EQ(calc->totals.unpaid_this_year, 600.0);
    EXPECT_EQ(calc->totals.brought_forward, 200.0);
    EXPECT_EQ(calc->totals.now_paid, 150.0);
    EXPECT_EQ(calc->totals.carried_forward, 650.0);
    EXPECT_EQ(calc->several_ctaps, 0);
    EXPECT_TRUE(calc->period_text.empty());
    EXPECT_TRUE(calc->HasDirectors());
}

TEST_F(ScheduleCalculatorsTest, UnspecifiedDirectorsFromAccount407) {
    // The row takes the 1,200 and not the 1,000. The line must be added before the totals are
    // read, and the totals read before the calculation, since the row comes from the account
    // totals.
    AddLedgerLine(1, 407, 1000, 1200, Day(2020, 6, 30));
    ReadTotals();
    const auto calc = Directors();
    ASSERT_EQ(calc->rows.size(), 1u);
    EXPECT_EQ(calc->rows[0].name, "Unspecified directors");
    EXPECT_EQ(calc->rows[0].voted, 1200.0);
    EXPECT_EQ(calc->totals.voted, 1200.0);
}

TEST_F(ScheduleCalculatorsTest, TheSuppressOptionHidesTheMemorandum) {
    DirectorPosting(1, 500, 0, 0);
    // The option is saved under the client and period that the calculator is run for, and before
    // it runs. The row is still worked out; only the answer of HasDirectors changes, so a caller
    // has to ask it before printing.
    CCorpTaxComputationOptionsModel options(g_CTaxCurrency.client_no, g_CTaxCurrency.period_id, 0);
    options.setSuppressDirectorsRemunerationMemo(true, true);
    ASSERT_TRUE(options.Save());
    const auto calc = Directors();
    EXPECT_EQ(calc->rows.size(), 1u);
    EXPECT_FALSE(calc->HasDirectors());
}

TEST_F(ScheduleCalculatorsTest, APostingFileThatIsNotOpenIsReportedOnce) {
    AddLedgerLine(1, 341, 1000, 900, Day(2020, 6, 30));  // director 2's remuneration account
    ReadTotals();
    KQ_FCB* open = btpost_fcb;
    // The posting file is taken away just for the calculation and put back before the first
    // assertion. A failing ASSERT leaves the test at once, and the tear-down would then meet a
    // null file.
    btpost_fcb = nullptr;
    // Reports left by the set-up are dropped, so the count below holds what the calculation itself
    // raised.
    kq::ClearErrors();
    const auto calc = Directors();
    btpost_fcb = open;
    int reports = 0;
    for (const kq::ErrorReport& e : kq::Errors())
        if (e.code == 615) ++reports;
    EXPECT_EQ(reports, 1);
    ASSERT_EQ(calc->rows.size(), 1u) << "the account totals still give the director's row";
    EXPECT_EQ(calc->rows[0].name, "** DIRECTOR 2 **");
    EXPECT_EQ(calc->rows[0].voted, 900.0);
}

std::vector<DirectorDetail> TwoDetails(const CT600Struct*) {
    // The first two figures make the voted remuneration, 1,000 + 500 = 1,500, and the third is the
    // further figure. The second director has no figures and so gets no row.
    return {{"Version Two", {1000, 500, 25}}, {"Second", {0, 0, 0}}};
}

TEST_F(ScheduleCalculatorsTest, AVersion2ChartTakesTheDirectorDetailsAndNoUnspecifiedRow) {
    SetDirectorDetailsReader(&TwoDetails);
    g_CTaxCurrency.version2 = 1;
    // On another chart this line would give a row of unspecified directors with 1,200. Here it
    // must leave no trace, so the expected count of one proves both that and the skipped director.
    AddLedgerLine(1, 407, 1000, 1200, Day(2020, 6, 30));
    ReadTotals();
    const auto calc = Directors();
    // The flag belongs to the global client, so it is cleared before any assertion can end the
    // test.
    g_CTaxCurrency.version2 = 0;
    ASSERT_EQ(calc->rows.size(), 1u) << "a director without figures is skipped";
    EXPECT_EQ(calc->rows[0].name, "Version Two");
    EXPECT_EQ(calc->rows[0].voted, 1500.0);
    EXPECT_EQ(calc->rows[0].further, 25.0);
}

// With no reader set, a version-2 chart's directors are the figures lines of the first CTAP's return record: salary
// and bonus make the voted remuneration, the line's exchange rate is the further figure.
TEST_F(ScheduleCalculatorsTest, AVersion2ChartReadsTheFirstReturnRecordsDirectorsLines) {
    CT600Struct* first = GetCT600StructForCTAP(6);
    ASSERT_NE(first, nullptr);
    struct Line {
        std::string name;
        double salary, bonus, rate;
    };
    // Voted is salary plus bonus: 1,500, then 42, then 300, together 1,842. The last line is an
    // ordinary line that happens to bear this name; it is not the row made from account 407, whose
    // 1,200 would change the total.
    const Line lines[] = {{"Ann Smith", 1000, 500, 1.25},
                          {"Idle Director", 0, 0, 1.25},
                          {std::string(sizeof(CT600DirectorNode::name), 'x'), 40, 2, 1.25},  // a name filling its field
                          {"UNSPECIFIED DIRECTORS", 300, 0, 1.25}};
    CT600DirectorNode** link = &first->directors_remuneration.directors;
    // The lines are hung on this pointer, so it must be empty: an existing chain would be cut off
    // by the first one.
    ASSERT_EQ(*link, nullptr);
    for (const Line& l : lines) {
        auto* node = new CT600DirectorNode{};
        // The copy stops at the field's width. The long name therefore fills the field with no
        // terminating zero, while the shorter names end in the zeros of the new node. Reading the
        // field as a plain C string would run on past it.
        std::memcpy(node->name, l.name.data(), std::min(l.name.size(), sizeof node->name));
        node->salary = l.salary;
        node->bonus = l.bonus;
        node->exchangeRate = l.rate;
        *link = node;
        link = &node->next;
    }
    first->directors_remuneration.remuneration_read = 1;  // as client set-up leaves it
    g_CTaxCurrency.version2 = 1;
    AddLedgerLine(1, 407, 1000, 1200, Day(2020, 6, 30));  // account 407 is not a version-2 chart's
    ReadTotals();
    const auto calc = Directors();
    g_CTaxCurrency.version2 = 0;
    ASSERT_EQ(calc->rows.size(), 3u) << "the line without figures is skipped";
    EXPECT_EQ(calc->rows[0].name, "Ann Smith");
    EXPECT_EQ(calc->rows[0].voted, 1500.0);
    EXPECT_EQ(calc->rows[0].further, 1.25);
    EXPECT_EQ(calc->rows[1].name, lines[2].name) << "read to the field's width, never beyond";
    EXPECT_EQ(calc->rows[1].voted, 42.0);
    EXPECT_EQ(calc->rows[2].name, "UNSPECIFIED DIRECTORS");
    EXPECT_EQ(calc->rows[2].voted, 300.0);
    EXPECT_EQ(calc->totals.voted, 1842.0);
    // The total of the further column stays at 0 although the first row holds 1.25 there.
    EXPECT_EQ(calc->totals.further, 0.0);
}

}  // namespace
