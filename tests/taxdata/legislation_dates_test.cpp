/*
 * Checks the dates on which business tax rules change and the choices made from them: whether a
 * period straddles a date, which losses rules a period falls under, and how group companies are
 * described. A numeric id leads to a day number, and periods are compared with that day, their end
 * day included. The cases sit on either side of each change, since an error of one day is what
 * they are meant to catch. Some calls go through the broker and others straight to the legislation
 * classes.
 */
#include <gtest/gtest.h>

#include "recordstore/kqerror.h"
#include "taxdata/LegislationDates.h"
#include "taxdata/TaxBusinessObjectBroker.h"

using taxdata::DayNumber;

namespace {

TEST(LegislationDates, KnownIds) {
    const struct {
        int id;
        std::int32_t date;
    } cases[] = {
        {34, DayNumber(2008, 4, 1)},  {117, DayNumber(2015, 4, 1)}, {120, DayNumber(2017, 4, 1)},
        {124, DayNumber(2017, 4, 1)}, {126, DayNumber(2019, 4, 1)}, {129, DayNumber(2019, 4, 1)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CTaxBusinessObjectBroker::GetBusinessTaxLegislationDates().GetDate(c.id), c.date) << c.id;
    }
    // The table entry and the named constant must stay equal, as both give the same start date.
    EXPECT_EQ(CBusinessTaxLegislationDates::GetDate(34), CDatesDEvu::CA2008LTDStartDate);
}

TEST(LegislationDates, UnknownIdIsReportedAndGivesZero) {
    // The error list is shared, so it is emptied before the count and again at the end.
    kq::ClearErrors();
    EXPECT_FALSE(CBusinessTaxLegislationDates::HasDate(1));
    EXPECT_EQ(CBusinessTaxLegislationDates::GetDate(1), 0);
    // HasDate and GetDate together leave one error. The assertion also stops the test before
    // Errors()[0] is read from an empty list.
    ASSERT_EQ(kq::Errors().size(), 1u);
    EXPECT_NE(kq::Errors()[0].message.find("1"), std::string::npos);
    EXPECT_FALSE(CBusinessTaxLegislationDates::DoesPeriodStraddleDate(1, 0, 100000));
    kq::ClearErrors();
}

TEST(LegislationDates, StraddleMeansStartBeforeAndEndOnOrAfter) {
    const std::int32_t d = DayNumber(2020, 4, 1);  // id 125
    // A period that ends on the very day of the change already straddles it, while one that starts
    // on that day does not.
    EXPECT_TRUE(CBusinessTaxLegislationDates::DoesPeriodStraddleDate(125, d - 1, d));
    EXPECT_FALSE(CBusinessTaxLegislationDates::DoesPeriodStraddleDate(125, d, d + 364));
    EXPECT_FALSE(CBusinessTaxLegislationDates::DoesPeriodStraddleDate(125, d - 365, d - 1));
}

TEST(LossesLegislationType, AgainstFirstApril2017) {
    const std::int32_t reform = DayNumber(2017, 4, 1);
    // Type 0 ends before the reform, 1 straddles it and 2 starts on or after it. A period ending
    // on 1 April 2017 itself is therefore type 1.
    const struct {
        std::int32_t start, end;
        int type;
    } cases[] = {
        {reform - 365, reform - 1, 0},
        {reform - 365, reform, 1},
        {reform - 1, reform + 300, 1},
        {reform, reform + 364, 2},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CTaxBusinessObjectBroker::GetBusinessTaxLegislation().GetLossesLegislationType(c.start, c.end),
                  c.type)
            << c.start << ".." << c.end;
    }
}

TEST(LossesLegislationType, OfTheCTAPBeforeAPeriod) {
    // The previous period ends the day before periodStart, and its start decides the answer when
    // known. For 1 October 2017, a previous start of 1 June 2017 gives type 2, where a plain year
    // back, from 1 October 2016, would give 1.
    const struct {
        const char* name;
        std::int32_t periodStart, previousStart;
        int type;
    } cases[] = {
        {"a previous year across the reform", DayNumber(2017, 10, 1), DayNumber(2016, 10, 1), 1},
        {"a previous year from the reform", DayNumber(2018, 4, 1), DayNumber(2017, 4, 1), 2},
        {"a short previous period from after the reform", DayNumber(2017, 10, 1), DayNumber(2017, 6, 1), 2},
        {"a previous year wholly before it", DayNumber(2017, 1, 1), DayNumber(2016, 1, 1), 0},
        // Eighteen months from 1 October 2016: its last CTAP runs from 1 October 2017, wholly after the reform.
        {"the last CTAP of a long previous period", DayNumber(2018, 4, 1), DayNumber(2016, 10, 1), 2},
        // Eighteen months from 1 January 2016: its last CTAP, from 1 January 2017, crosses the reform.
        {"a long previous period whose last CTAP crosses it", DayNumber(2017, 7, 1), DayNumber(2016, 1, 1), 1},
        // No previous period known: a year back decides.
        {"unknown, a year back crosses the reform", DayNumber(2018, 3, 1), 0, 1},
        {"unknown, a year back is after it", DayNumber(2018, 4, 1), 0, 2},
        {"unknown from 29 February", DayNumber(2020, 2, 29), 0, 2},
        {"a previous start not before the period counts as unknown", DayNumber(2017, 10, 1), DayNumber(2017, 10, 1),
         1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CBusinessTaxLegislation::GetLossesLegislationTypeOfPreviousCTAP(c.periodStart, c.previousStart),
                  c.type)
            << c.name;
}

// Who shares the company's limits: associated companies, then 51% group companies from 1 April 2015 to
// 31 March 2023, then associated companies again; the printed computation and the instalment workings agree.
TEST(LegislationDates, GroupCompanyTextsFollowTheCTAPStart) {
    // The start day alone picks the wording: a CTAP starting on 31 March 2023 keeps the 51% group
    // wording although nearly all of it falls after the change.
    const struct {
        std::int32_t start;
        const char* title;
        const char* instalments;
    } cases[] = {
        {DayNumber(2015, 3, 31), "ASSOCIATED COMPANIES\n", "Associated companies in FY"},
        {DayNumber(2015, 4, 1), "51% GROUP COMPANIES\n", "Related 51% group companies in FY"},
        {DayNumber(2023, 3, 31), "51% GROUP COMPANIES\n", "Related 51% group companies in FY"},
        {DayNumber(2023, 4, 1), "ASSOCIATED COMPANIES\n", "Associated companies in FY"},
    };
    for (const auto& c : cases) {
        const CGroupCompanyText t = CTaxBusinessObjectBroker::GetGroupCompanyText(c.start);
        EXPECT_EQ(t.GetBasicReportTitle(), c.title) << c.start;
        EXPECT_EQ(t.GetQIPNumberOfGroupCompaniesFYInfo(), c.instalments) << c.start;
    }
}

}  // namespace
