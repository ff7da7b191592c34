/*
 * Checks how a period of account is split into CTAPs of at most twelve months, the last taking the
 * remainder. Split asks for the rows and owns them; ExpectRows then compares dates, numbering and
 * day shares, and the zero row that ends the list. A period that can't be split must give an empty
 * list and one entry in the shared error list, which is why that list is cleared before each bad
 * case.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "practice/paeh080.h"
#include "recordstore/kqerror.h"
#include "taxdata/daynumber.h"

using taxdata::DayNumber;

namespace {

// The rows are given back through the library's own free function, not `delete`.
struct RowsDeleter {
    void operator()(PAEH_CTAP_DATES* p) const { paeh080_free_ctap_dates(p); }
};
using Rows = std::unique_ptr<PAEH_CTAP_DATES, RowsDeleter>;

// Takes start then end, but the call below wants the end first; swapping them would ask for a
// period that ends before it starts.
Rows Split(std::int32_t start, std::int32_t end) {
    const PMCO_INT_REF client{kClientKindCompany, 42};
    return Rows(paeh080_get_ctap_dates(&client, static_cast<std::uint32_t>(end), static_cast<std::uint32_t>(start)));
}

struct Expected {
    std::int32_t start, end;
};

// `expected` must hold at least one row, in date order and without gaps: the period's length is
// taken from its first start and last end.
void ExpectRows(const PAEH_CTAP_DATES* rows, const std::vector<Expected>& expected) {
    ASSERT_NE(rows, nullptr);
    ASSERT_EQ(paeh080_count_ctap_rows(rows), static_cast<int>(expected.size()));
    // Both end days count, hence the + 1. For 1 January 2019 to 30 June 2020 that is 547 days, and
    // the shares are 365/547 and 182/547.
    const double period_days = static_cast<double>(expected.back().end - expected.front().start + 1);
    double shares = 0;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const PAEH_CTAP_DATES& r = rows[i];
        EXPECT_EQ(r.start, static_cast<std::uint32_t>(expected[i].start)) << "row " << i;
        EXPECT_EQ(r.end, static_cast<std::uint32_t>(expected[i].end)) << "row " << i;
        EXPECT_EQ(r.ctap_no, static_cast<std::int8_t>(i + 1));
        EXPECT_EQ(r.value_16, 0u);
        const double share = (expected[i].end - expected[i].start + 1) / period_days;
        EXPECT_DOUBLE_EQ(r.row_factor, share);
        EXPECT_DOUBLE_EQ(r.period_share, share);
        shares += r.period_share;
    }
    EXPECT_NEAR(shares, 1.0, 1e-12);
    // The ending row is all zero.
    const unsigned char zero[sizeof(PAEH_CTAP_DATES)] = {};
    // Reads one row past the counted ones, which the list must therefore have room for.
    EXPECT_EQ(std::memcmp(&rows[expected.size()], zero, sizeof zero), 0);
}

TEST(CTAPSplit, TwelveMonthsIsOneCTAP) {
    // The temporary Rows lives until the whole call ends, so the pointer from get() stays valid
    // inside ExpectRows.
    ExpectRows(Split(DayNumber(2020, 4, 1), DayNumber(2021, 3, 31)).get(),
               {{DayNumber(2020, 4, 1), DayNumber(2021, 3, 31)}});
}

TEST(CTAPSplit, EighteenMonthsIsTwelvePlusSix) {
    ExpectRows(Split(DayNumber(2019, 1, 1), DayNumber(2020, 6, 30)).get(),
               {{DayNumber(2019, 1, 1), DayNumber(2019, 12, 31)}, {DayNumber(2020, 1, 1), DayNumber(2020, 6, 30)}});
}

TEST(CTAPSplit, StartOn29FebruaryEndsOn28February) {
    // Twelve months from 29 February end on 28 February, and the next CTAP starts on 1 March, so
    // no day is lost or counted twice.
    ExpectRows(Split(DayNumber(2020, 2, 29), DayNumber(2021, 8, 31)).get(),
               {{DayNumber(2020, 2, 29), DayNumber(2021, 2, 28)}, {DayNumber(2021, 3, 1), DayNumber(2021, 8, 31)}});
}

TEST(CTAPSplit, ShortAndOneDayPeriods) {
    ExpectRows(Split(DayNumber(2021, 5, 1), DayNumber(2021, 9, 30)).get(),
               {{DayNumber(2021, 5, 1), DayNumber(2021, 9, 30)}});
    ExpectRows(Split(DayNumber(2021, 5, 1), DayNumber(2021, 5, 1)).get(),
               {{DayNumber(2021, 5, 1), DayNumber(2021, 5, 1)}});
}

TEST(CTAPSplit, MoreThanFourCTAPsAreAllReturned) {
    const Rows rows = Split(DayNumber(2015, 1, 1), DayNumber(2019, 6, 30));
    ExpectRows(rows.get(), {{DayNumber(2015, 1, 1), DayNumber(2015, 12, 31)},
                            {DayNumber(2016, 1, 1), DayNumber(2016, 12, 31)},
                            {DayNumber(2017, 1, 1), DayNumber(2017, 12, 31)},
                            {DayNumber(2018, 1, 1), DayNumber(2018, 12, 31)},
                            {DayNumber(2019, 1, 1), DayNumber(2019, 6, 30)}});
    EXPECT_GT(paeh080_count_ctap_rows(rows.get()), 4);
}

TEST(CTAPSplit, BadPeriodGivesNoRowsAndIsReported) {
    const struct {
        std::int32_t start, end;
    } cases[] = {
        {DayNumber(2021, 1, 2), DayNumber(2021, 1, 1)},  // ends before it starts
        {0, DayNumber(2021, 1, 1)},                      // no start
        {DayNumber(1900, 1, 1), DayNumber(2050, 1, 1)},  // more than 100 CTAPs
    };
    for (const auto& c : cases) {
        kq::ClearErrors();
        const Rows rows = Split(c.start, c.end);
        // A refused period still returns a list, holding no CTAPs, and not null.
        ASSERT_NE(rows, nullptr);
        EXPECT_EQ(paeh080_count_ctap_rows(rows.get()), 0);
        EXPECT_EQ(kq::Errors().size(), 1u) << c.start << ".." << c.end;
    }
    // Leaves no errors behind for later tests; a null list counts as zero rows.
    kq::ClearErrors();
    EXPECT_EQ(paeh080_count_ctap_rows(nullptr), 0);
}

}  // namespace
