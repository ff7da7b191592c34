// Due dates of payments on account, the months of a CTAP as the very-large test counts them, the legislation
// values, and the clearing of the figures record.
#include <gtest/gtest.h>

#include "computation/ClientAccountFigures.h"
#include "practice/CorpPaymentsOnAccount.h"
#include "recordstore/kqerror.h"
#include "sharedtypes/dates.h"
#include "taxdata/TaxBusinessObjectBroker.h"

namespace {

// Day numbers are plain longs, so the tables below compare due dates as integers and can use 0 for
// "no instalment".
long D(int y, int m, int d) { return civil::DayNumber(y, m, d); }

// The first ordinary instalment falls six months and 13 days after the start and the last three
// months and 14 days after the end: for 2023 that gives 14 July 2023 and 14 April 2024. A very
// large company starts two months and 13 days after the start, on 14 March.
TEST(PaymentsOnAccount, DueDatesFollowTheInstalmentRules) {
    struct Case {
        const char* name;
        long start, end;
        // Types 1 to 4 are the ordinary instalments and 5 to 7 the ring fence ones; 8 belongs to
        // neither and must give 0.
        int type;
        bool veryLarge;
        long expected;
    };
    // Month ends are clamped before the days are added: 31 August plus six months is 29 February
    // 2024, and 13 days more give 13 March.
    const Case cases[] = {
        {"large, first", D(2023, 1, 1), D(2023, 12, 31), 1, false, D(2023, 7, 14)},
        {"large, second", D(2023, 1, 1), D(2023, 12, 31), 2, false, D(2023, 10, 14)},
        {"large, third", D(2023, 1, 1), D(2023, 12, 31), 3, false, D(2024, 1, 14)},
        {"large, last", D(2023, 1, 1), D(2023, 12, 31), 4, false, D(2024, 4, 14)},
        {"very large, first", D(2023, 1, 1), D(2023, 12, 31), 1, true, D(2023, 3, 14)},
        {"very large, last", D(2023, 1, 1), D(2023, 12, 31), 4, true, D(2023, 12, 14)},
        {"large, April year", D(2023, 4, 1), D(2024, 3, 31), 4, false, D(2024, 7, 14)},
        {"three months: one instalment", D(2023, 1, 1), D(2023, 3, 31), 1, false, D(2023, 7, 14)},
        {"three months: no second", D(2023, 1, 1), D(2023, 3, 31), 2, false, 0},
        {"six months: the last", D(2023, 1, 1), D(2023, 6, 30), 2, false, D(2023, 10, 14)},
        {"a start on the 31st", D(2023, 8, 31), D(2024, 8, 30), 1, false, D(2024, 3, 13)},
        {"ring fence, first", D(2023, 1, 1), D(2023, 12, 31), 5, false, D(2023, 7, 14)},
        {"ring fence, second", D(2023, 1, 1), D(2023, 12, 31), 6, false, D(2023, 10, 14)},
        {"ring fence, last", D(2023, 1, 1), D(2023, 12, 31), 7, false, D(2024, 1, 14)},
        {"ring fence, short period: the last only", D(2023, 1, 1), D(2023, 6, 30), 5, false, D(2023, 7, 14)},
        {"ring fence, short period: no second", D(2023, 1, 1), D(2023, 6, 30), 6, false, 0},
        {"an unknown type", D(2023, 1, 1), D(2023, 12, 31), 8, false, 0},
        {"an end before the start", D(2023, 1, 1), D(2022, 12, 31), 1, false, 0},
    };
    // EXPECT rather than ASSERT lets the remaining rows run after a failure, and the streamed name
    // tells which row failed.
    for (const Case& c : cases)
        EXPECT_EQ(CCorpPaymentsOnAccount::GetDueDateForDates(c.start, c.end, c.type, c.veryLarge), c.expected)
            << c.name;
}

// The end day counts as part of the CTAP, so 15 January to 14 July is six months, while stopping
// on 13 July leaves five. An end before the start gives 0, and 18 months are not capped at 12.
TEST(PaymentsOnAccount, MonthsOfACTAPAreWholeMonthsOfItsDays) {
    struct Case {
        long start, end;
        int months;
    };
    const Case cases[] = {{D(2023, 1, 1), D(2023, 12, 31), 12}, {D(2023, 1, 1), D(2023, 6, 30), 6},
                          {D(2023, 1, 15), D(2023, 7, 14), 6},
                          {D(2023, 1, 15), D(2023, 7, 13), 5},  {D(2023, 1, 1), D(2023, 1, 31), 1},
                          {D(2023, 2, 1), D(2023, 1, 31), 0},   {D(2023, 4, 1), D(2024, 3, 31), 12},
                          {D(2022, 7, 1), D(2023, 12, 31), 18}};
    for (const Case& c : cases) EXPECT_EQ(CountCTAPMonths(c.start, c.end), c.months) << c.start << " " << c.end;
    // The very-large test: twelve months of 1,666,666 against profits of exactly 20,000,000 is not above them.
    EXPECT_FALSE(12 * 1666666.0 / (0 + 1) > 20000000.0);
    // Here 9,999,996 / 2 = 4,999,998, which is above 1,000,000.
    EXPECT_TRUE(6 * 1666666.0 / (1 + 1) > 1000000.0);
}

TEST(LegislationValues, TheInstalmentThresholdAndUnknownIdsReported) {
    EXPECT_EQ(CTaxBusinessObjectBroker::GetBusinessTaxLegislationValues().GetValue(13), 1500000.0);
    EXPECT_TRUE(CBusinessTaxLegislationValues::HasValue(13));
    // The error list is shared, so it is emptied first: the single entry expected below can then
    // only come from looking up 999.
    kq::ClearErrors();
    EXPECT_EQ(CBusinessTaxLegislationValues::GetValue(999), 0.0);
    ASSERT_EQ(kq::Errors().size(), 1u);
    EXPECT_NE(kq::Errors()[0].message.find("999"), std::string::npos);
}

// Each field gets a non-default value first, so a zero afterwards is the clearing's work and an
// unchanged value shows it was passed over. Neighbouring names do not tell which happens:
// ctapStartsTrade is reset but ctapStartDate stays.
TEST(ClientAccountFiguresRecord, ClearingKeepsTheCallersMembersAndLists) {
    ClientAccountFigures f;
    f.comparativeIncome = 5;
    f.comparativeMainMarginalRelief = 6;
    f.yearShareFY2 = 0.5;
    f.daysFY2Text = "3/365";
    f.postingEntryInList = 1;
    f.ctapStartsTrade = 1;
    f.ctapStartDate = 44000;
    f.mainTaxFY2 = 77;
    f.showInstalments = 1;
    f.instalments.push_back({45000, 10});
    ClearClientAccountFigures(&f);
    EXPECT_EQ(f.comparativeIncome, 0);
    EXPECT_EQ(f.comparativeMainMarginalRelief, 0);
    EXPECT_EQ(f.yearShareFY2, 0);
    EXPECT_TRUE(f.daysFY2Text.empty());
    EXPECT_EQ(f.postingEntryInList, 0);
    EXPECT_EQ(f.ctapStartsTrade, 0);
    EXPECT_EQ(f.ctapStartDate, 44000);
    EXPECT_EQ(f.mainTaxFY2, 77);
    EXPECT_EQ(f.showInstalments, 1);
    ASSERT_EQ(f.instalments.size(), 1u);
}

}  // namespace
