// Leased expensive cars: the disallowed rental by the price and CO2 rules, the cars file and its list, and the
// computation's callers.
#include "../../computation/steps_fixture.h"
#include "leased_cars_store.h"

#include <cstring>

#include "bustax/paths.h"
#include "computation/calculators/CorpTaxCalcTradeProfitLoss.h"
#include "recordstore/btrieve.h"
#include "sharedtypes/bytes.h"

namespace {

// The period runs from 6 April 2021 to 5 April 2022, and many date cases below sit on its edges.
// Business type 8002 is the company of the case table; 3 stands there for income tax.
class LeasedCarsTest : public StepsFixture {
protected:
    void SetUp() override {
        StepsFixture::SetUp();
        LoadOneCTAP(Day(2021, 4, 6), Day(2022, 4, 5));
        g_CTaxCurrency.business_type = 8002;
    }
    void TearDown() override {
        // The list is shared state with a loaded flag. Left alone, it would make the next test's
        // ReadLeasedCars do nothing and keep this test's cars.
        ResetLeasedCars();
        StepsFixture::TearDown();
    }

    // Whether the file holds a record of the client under {period, car}.
    static bool HasRecord(std::uint32_t periodId, std::uint32_t carNo) {
        // Opens the file through a block of its own, so it does not depend on whether the test has
        // the cars file open. A failed open also gives false.
        KQ_FCB* fcb = nullptr;
        if (_btopen(&fcb, 0, 0, kLeasedCarsRecordLength, kLeasedCarsKeyLength, GetDBPath(), kLeasedCarsFileName,
                    owner, kBtModeNormal, "test", __LINE__, 0) != kBsOk)
            return false;
        // Clearing the whole key first sets the bytes not written below: 10 and 11 lie between the
        // period and the car number. A stray value there would keep an equal match from being
        // found.
        std::memset(fcb->key, 0, kLeasedCarsKeyLength);
        le::Put<std::uint16_t>(fcb->key, 0, 1);
        le::Put<std::uint32_t>(fcb->key, 2, g_CTaxCurrency.client_no);
        // Three kinds of record differ by the last two parts of the key: period 0 with a car
        // number is the car, a period with a car number is that car's rental, and a period with
        // car 0 is the show-period-only tick.
        le::Put<std::uint32_t>(fcb->key, 6, periodId);
        le::Put<std::uint32_t>(fcb->key, 12, carNo);
        const bool found = _bt(kBtGetEqual, fcb, 0, "test", __LINE__, 0) == kBsOk;
        (void)_btclose(&fcb, "test", __LINE__, 0);
        return found;
    }

    // The pointers lead into the shared list and go stale when it is read again, as
    // DeleteLeasedCar does.
    static std::vector<const LeasedCarRecord*> Cars() {
        std::vector<const LeasedCarRecord*> out;
        for (const LeasedCarRecord* c = GetLeasedCarList()->cars; c != nullptr; c = c->next) out.push_back(c);
        return out;
    }
};

// Above the threshold the price rules disallow rental x (price - threshold) / (2 x price): 5,000 x
// 8,000 / 40,000 = 1,000. The CO2 rules disallow 15% when the figure is over the limit or not
// given (-1): 4,000 gives 600. The rules change on 1 April for a company and on 6 April for income
// tax; a date of 0 means none.
TEST_F(LeasedCarsTest, DisallowedRentalByThePriceAndTheCO2Rules) {
    struct Case {
        const char* what;
        std::int32_t business_type;
        long start, end;
        double price, rental;
        std::int32_t co2;
        double expected;
    } cases[] = {
        {"price rules: 5,000 - 5,000 x 16,000 / 20,000", 8002, Day(2005, 6, 1), 0, 20000, 5000, -1, 1000.0},
        {"price equal to the threshold", 8002, Day(2005, 6, 1), 0, 12000, 5000, -1, 0.0},
        {"price below the threshold", 8002, Day(2005, 6, 1), 0, 11999.99, 5000, -1, 0.0},
        {"price 0", 8002, Day(2005, 6, 1), 0, 0, 5000, -1, 0.0},
        {"lease from 10 March 1992: threshold 8,000, 5,000 x 6,000 / 20,000", 8002, Day(1992, 3, 10), 0, 20000, 5000,
         -1, 1500.0},
        {"lease from 11 March 1992: threshold 12,000", 8002, Day(1992, 3, 11), 0, 20000, 5000, -1, 1000.0},
        {"no start: threshold 12,000 and never the CO2 rules", 8002, 0, 0, 20000, 5000, 300, 1000.0},
        {"ended the day before the period start", 8002, Day(2005, 6, 1), Day(2021, 4, 5), 20000, 5000, -1, 0.0},
        {"ends on the period start", 8002, Day(2005, 6, 1), Day(2021, 4, 6), 20000, 5000, -1, 1000.0},
        {"company, May 2019, CO2 110 = limit", 8002, Day(2019, 5, 1), 0, 50000, 4000, 110, 0.0},
        {"company, May 2019, CO2 111", 8002, Day(2019, 5, 1), 0, 50000, 4000, 111, 600.0},
        {"company, May 2019, CO2 not given", 8002, Day(2019, 5, 1), 0, 50000, 4000, -1, 600.0},
        {"company, 1 April 2009: CO2 rules, limit 160", 8002, Day(2009, 4, 1), 0, 50000, 4000, 160, 0.0},
        {"company, 1 April 2009, CO2 161", 8002, Day(2009, 4, 1), 0, 50000, 4000, 161, 600.0},
        {"company, 31 March 2009: price rules whatever the CO2", 8002, Day(2009, 3, 31), 0, 20000, 5000, 300, 1000.0},
        {"company, 1 April 2013: limit 130", 8002, Day(2013, 4, 1), 0, 50000, 4000, 131, 600.0},
        {"company, 31 March 2018: limit still 130", 8002, Day(2018, 3, 31), 0, 50000, 4000, 130, 0.0},
        {"company, 1 April 2021: limit 50", 8002, Day(2021, 4, 1), 0, 50000, 4000, 51, 600.0},
        {"company, 1 April 2021, CO2 50", 8002, Day(2021, 4, 1), 0, 50000, 4000, 50, 0.0},
        {"income tax, 2 April 2009: price rules", 3, Day(2009, 4, 2), 0, 20000, 5000, 300, 1000.0},
        {"income tax, 6 April 2009: CO2 rules", 3, Day(2009, 4, 6), 0, 20000, 5000, 161, 750.0},
        {"income tax, 3 April 2021: limit still 110", 3, Day(2021, 4, 3), 0, 50000, 4000, 100, 0.0},
        {"income tax, 6 April 2021: limit 50", 3, Day(2021, 4, 6), 0, 50000, 4000, 100, 600.0},
        {"CO2 rules with no rental", 8002, Day(2019, 5, 1), 0, 50000, 0, -1, 0.0},
    };
    for (const Case& c : cases) {
        // The rules depend on the business type, which the function takes from the client record
        // and not as an argument.
        g_CTaxCurrency.business_type = c.business_type;
        EXPECT_NEAR(CalculateLeasedCarDisallowance(std::int32_t(c.start), std::int32_t(c.end), c.price, c.rental,
                                                   c.co2),
                    c.expected, 1e-9)
            << c.what;
    }
}

// Position 1 is before the period, 2 within it with both end days included, 3 after it.
TEST_F(LeasedCarsTest, PositionThresholdAndCountingForThePeriod) {
    EXPECT_EQ(GetLeasePositionInPeriod(std::int32_t(Day(2021, 4, 5)), 0), 1);
    EXPECT_EQ(GetLeasePositionInPeriod(std::int32_t(Day(2021, 4, 6)), 0), 2);
    EXPECT_EQ(GetLeasePositionInPeriod(std::int32_t(Day(2022, 4, 5)), 0), 2);
    EXPECT_EQ(GetLeasePositionInPeriod(std::int32_t(Day(2022, 4, 6)), 0), 3);
    EXPECT_EQ(GetLeasePositionInPeriod(0, 0), 1);  // no start: taken as begun before any period
    // No start gives the later threshold of 12,000, although GetLeasePositionInPeriod places such
    // a lease before the period.
    EXPECT_DOUBLE_EQ(GetLeasedCarPriceThreshold(0), 12000.0);
    EXPECT_DOUBLE_EQ(GetLeasedCarPriceThreshold(std::int32_t(Day(1992, 3, 10))), 8000.0);

    struct Case {
        long start, end;
        bool counts;
    } cases[] = {
        {Day(2020, 1, 1), 0, true},                  // runs on
        {Day(2020, 1, 1), Day(2021, 4, 5), false},   // ended the day before the period
        {Day(2020, 1, 1), Day(2021, 4, 6), true},    // ends on the period start
        {Day(2021, 6, 1), Day(2021, 5, 1), true},    // begins in the period: the end does not matter
        {Day(2022, 4, 6), 0, false},                 // begins after the period
        {0, 0, true},                                // no dates at all
    };
    for (const Case& c : cases)
        EXPECT_EQ(LeasedCarCountsForPeriod(std::int32_t(c.start), std::int32_t(c.end)), c.counts) << c.start;
}

// Stored as 7 then 3, read as 3 then 7. The total is car 7's 1,000 alone: car 3 is over its CO2
// limit of 110, but 15% of no rental is 0.
TEST_F(LeasedCarsTest, CarsAreReadInCarNumberOrderWithTheRentalOfTheCurrentPeriod) {
    StoreLeasedCars({{7, Day(2005, 6, 1), 0, 20000, 5000, -1, 0, "Saloon"}, {3, Day(2019, 5, 1), 0, 40000, 0, 150}});
    ASSERT_TRUE(OpenLeasedCarsFile());
    ASSERT_EQ(ReadLeasedCars(), 1);
    const auto cars = Cars();
    ASSERT_EQ(cars.size(), 2u);
    EXPECT_EQ(cars[0]->car_no, 3u);
    EXPECT_EQ(cars[0]->rental, 0.0);  // no rental record for the period
    EXPECT_EQ(cars[0]->co2, 150);
    EXPECT_EQ(cars[1]->car_no, 7u);
    EXPECT_STREQ(cars[1]->description, "Saloon");
    EXPECT_EQ(cars[1]->lease_start, Day(2005, 6, 1));
    EXPECT_DOUBLE_EQ(cars[1]->retail_price, 20000.0);
    EXPECT_DOUBLE_EQ(cars[1]->rental, 5000.0);
    EXPECT_EQ(cars[1]->co2, -1);
    EXPECT_DOUBLE_EQ(GetLeasedCarList()->total_disallowed_rental, 1000.0);

    // Read again while loaded: nothing is done and nothing changes.
    LeasedCarRecord* before = GetLeasedCarList()->cars;
    // 0 means already loaded, 1 that a read was made. The unchanged head pointer shows that the
    // list was not built afresh.
    EXPECT_EQ(ReadLeasedCars(), 0);
    EXPECT_EQ(GetLeasedCarList()->cars, before);
    EXPECT_EQ(Cars().size(), 2u);

    // Another period's rental is that period's alone.
    EXPECT_DOUBLE_EQ(ReadLeasedCarPeriodRental(7, g_CTaxCurrency.period_id), 5000.0);
    EXPECT_DOUBLE_EQ(ReadLeasedCarPeriodRental(7, g_CTaxCurrency.period_id + 1), 0.0);
    CloseLeasedCarsFile();
}

// WriteLeasedCarPeriodRental and WriteShowPeriodDataOnly work on the current period. Writing 0
// removes the record, and reading a missing one gives 0, so to a caller no record and a value of
// nothing are the same.
TEST_F(LeasedCarsTest, RecordsThatWouldHoldNothingAreDeletedAndNeverInserted) {
    StoreLeasedCars({{5, Day(2005, 6, 1), 0, 20000, 0}});
    EXPECT_TRUE(HasRecord(0, 5));
    EXPECT_FALSE(HasRecord(g_CTaxCurrency.period_id, 5));  // rental 0: never inserted
    ASSERT_TRUE(OpenLeasedCarsFile());
    ASSERT_TRUE(WriteLeasedCarPeriodRental(5, 750.0));
    EXPECT_TRUE(HasRecord(g_CTaxCurrency.period_id, 5));
    ASSERT_TRUE(WriteLeasedCarPeriodRental(5, 0.0));
    EXPECT_FALSE(HasRecord(g_CTaxCurrency.period_id, 5));  // updated to nothing: deleted

    EXPECT_EQ(ReadShowPeriodDataOnly(), 0u);
    ASSERT_TRUE(WriteShowPeriodDataOnly(1));
    EXPECT_EQ(ReadShowPeriodDataOnly(), 1u);
    EXPECT_TRUE(HasRecord(g_CTaxCurrency.period_id, 0));
    ASSERT_TRUE(WriteShowPeriodDataOnly(0));
    EXPECT_FALSE(HasRecord(g_CTaxCurrency.period_id, 0));
    CloseLeasedCarsFile();
}

TEST_F(LeasedCarsTest, DeletingACarKeepsItsRentalsAndReadsTheListAgain) {
    StoreLeasedCars({{1, Day(2005, 6, 1), 0, 20000, 5000}, {2, Day(2006, 6, 1), 0, 30000, 6000}});
    ASSERT_TRUE(OpenLeasedCarsFile());
    ASSERT_EQ(ReadLeasedCars(), 1);
    // Only the {0, 1} record goes; the rental under {period, 1} stays in the file. The call itself
    // reads the shared list again, so Cars() is used without another ReadLeasedCars.
    ASSERT_TRUE(DeleteLeasedCar(1));
    const auto cars = Cars();
    ASSERT_EQ(cars.size(), 1u);
    EXPECT_EQ(cars[0]->car_no, 2u);
    EXPECT_FALSE(HasRecord(0, 1));
    EXPECT_TRUE(HasRecord(g_CTaxCurrency.period_id, 1));
    CloseLeasedCarsFile();
}

TEST_F(LeasedCarsTest, TextsAreCutAtACharacterBoundary) {
    // 99 ASCII bytes then a two-byte character: the character would end past the 99 bytes the field keeps.
    std::string description(99, 'a');
    description += "\u00a3";
    std::string makeModel(126, 'b');  // the two-byte character would end on the 128th byte, where the end mark goes
    makeModel += "\u00e9, model";
    char field[kLeasedCarDescriptionLength];
    CopyLeasedCarText(field, sizeof field, description.c_str());
    EXPECT_EQ(std::string(field), std::string(99, 'a'));
    // The size passed includes the end mark, so the field keeps one byte less. Here 126 + 2 bytes
    // is one more than the 127 that fit, and the whole character goes; with one b fewer, 125 + 2 =
    // 127 fits exactly and only the rest is cut.
    char mm[kLeasedCarMakeModelLength];
    CopyLeasedCarText(mm, sizeof mm, makeModel.c_str());
    EXPECT_EQ(std::string(mm), std::string(126, 'b'));
    makeModel.erase(0, 1);
    CopyLeasedCarText(mm, sizeof mm, makeModel.c_str());
    EXPECT_EQ(std::string(mm), std::string(125, 'b') + "\u00e9");

    TestCar car{9, Day(2005, 6, 1), 0, 20000, 5000};
    car.description = description.c_str();
    StoreLeasedCars({car});
    ASSERT_TRUE(OpenLeasedCarsFile());
    ASSERT_EQ(ReadLeasedCars(), 1);
    EXPECT_EQ(std::string(GetLeasedCarList()->cars->description), std::string(99, 'a'));
    CloseLeasedCarsFile();
}

// Derives from StepsFixture directly, as the test loads two CTAPs itself instead of the single one
// of LeasedCarsTest.
class LeasedCarsTwoCTAPsTest : public StepsFixture {
protected:
    void TearDown() override {
        ResetLeasedCars();
        StepsFixture::TearDown();
    }
};

// The car gives 1,000 for the whole period, and 12/15 and 3/15 of it make 800 and 200.
TEST_F(LeasedCarsTwoCTAPsTest, EachCTAPOfAPeriodTakesItsShareOfTheAddBack) {
    // A period of fifteen months: a first CTAP of twelve months and a second of three.
    LoadComputationClient(Day(2021, 1, 1), Day(2022, 3, 31), {0.8, 0.2});
    g_CTaxCurrency.business_type = 8002;
    BuildPostingMaster();
    StoreLeasedCars({{1, Day(2005, 6, 1), 0, 20000, 5000}});
    const struct {
        int number;
        std::int32_t code;
        double expected;
    } ctaps[] = {{1, 6, 800.0}, {2, 7, 200.0}};
    for (const auto& c : ctaps) {
        // do_sdc1 is given no CTAP code, so the global has to name the CTAP before the call. A
        // currency factor of 1 leaves the amount unscaled.
        g_ComputeCTAPCode = c.code;
        Result(c.number)->currency_factor = 1.0;
        do_sdc1(&g_CTaxCurrency, Result(c.number));
        EXPECT_DOUBLE_EQ(Result(c.number)->sch_d_case1, c.expected) << "CTAP " << c.number;
        EXPECT_DOUBLE_EQ(ApportionLeasedCarAmountToCTAP(c.code, 1000.0), c.expected);
    }
}

}  // namespace
