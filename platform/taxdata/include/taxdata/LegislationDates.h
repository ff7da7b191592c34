// Legislation dates: the numbered dates of the business objects (`CBusinessTaxLegislationDates`), the fixed dates
// of the shared business-tax library (`CDatesDEvu`) and the losses legislation type. All dates are day numbers.
// docs/legislation-dates.md lists every date with its meaning.
#pragma once

#include <cstdint>

#include "taxdata/daynumber.h"

// Fixed dates of the shared business-tax library.
class CDatesDEvu {
public:
    // Capital allowances.
    static constexpr std::int32_t CA2008LTDStartDate = taxdata::DayNumber(2008, 4, 1);     // AIA, special-rate pool
    static constexpr std::int32_t CA2008TradesStartDate = taxdata::DayNumber(2008, 4, 6);  // the same, income tax
    static constexpr std::int32_t CA2009LTDStartDate = taxdata::DayNumber(2009, 4, 1);     // 40% FYA, CO2 car rules
    static constexpr std::int32_t CA2009LTDEndDate = taxdata::DayNumber(2010, 3, 31);      // last day of 40% FYA
    static constexpr std::int32_t CA2009TradesStartDate = taxdata::DayNumber(2009, 4, 6);  // CO2 car rules, income tax
    static constexpr std::int32_t CA2010LTDStartDate = taxdata::DayNumber(2010, 4, 1);
    // The separate pool of cars costing 12,000 or less ends (companies): from this day it merges into the main pool.
    static constexpr std::int32_t MAPoolsCutOffDate = taxdata::DayNumber(2009, 4, 1);
    // Field allowances against the supplementary charge: periods ending after this day (fields consented from 22
    // April 2009).
    static constexpr std::int32_t CT600ICutOffDate2009 = taxdata::DayNumber(2009, 4, 21);
    static constexpr std::int32_t CAEnterpriseZonesStartDate = taxdata::DayNumber(2012, 4, 1);
    static constexpr std::int32_t CAZeroEmissionsGoodsVehicleEndDate = taxdata::DayNumber(2025, 3, 31);
    // End of the transitional year of the move of unincorporated businesses to the current-year basis (1996-97):
    // the printed capital allowances mark a transitional basis period that ends after it.
    static constexpr std::int32_t TransDate = taxdata::DayNumber(1997, 4, 5);
    static constexpr std::int32_t IT100FYAEnd = taxdata::DayNumber(2004, 3, 31);  // 100% FYA on ICT
    // Small enterprises' 100% FYA on information and communication technology, from this day to IT100FYAEnd.
    static constexpr std::int32_t StartDate = taxdata::DayNumber(2000, 4, 1);
    // The 100% FYA on energy-saving plant for businesses of every size.
    static constexpr std::int32_t LgeCoStartDate = taxdata::DayNumber(2001, 4, 1);
    // Advance corporation tax: the cut-off day itself still falls under the ACT rules.
    static constexpr std::int32_t ACTCutOffDate = taxdata::DayNumber(1999, 4, 5);
    static constexpr std::int32_t ShadowACTStartDate = taxdata::DayNumber(1999, 4, 6);
    // The companies that share the profit limits: 51% group companies from the first date, associated companies
    // again from the second.
    static constexpr std::int32_t GroupCompaniesStartDate = taxdata::DayNumber(2015, 4, 1);
    static constexpr std::int32_t AssociatedCompaniesRestartDate = taxdata::DayNumber(2023, 4, 1);
    // Non-corporate distribution rate.
    static constexpr std::int32_t NCDLegislationStartDate = taxdata::DayNumber(2004, 4, 1);
    static constexpr std::int32_t NCDLegislationEndDate = taxdata::DayNumber(2006, 3, 31);
    // Adoption of UITF abstract 40.
    static constexpr std::int32_t UITF40AdjustmentAdoptedDateOfIssueStart = taxdata::DayNumber(2005, 6, 22);

    // Structures and buildings allowance: expenditure on or after this day qualifies; a period ending before it
    // has the older building allowances instead.
    static constexpr std::int32_t StructuresAndBuildingsAllowanceStartDate = taxdata::DayNumber(2018, 10, 29);
    // The 2002 edition of the return: a CTAP starting on or after this day no longer keys the repayment claim and
    // the construction-industry deductions on the 2002 data-entry screen.
    static constexpr std::int32_t CT600Edition2002EntriesEndDate = taxdata::DayNumber(2002, 4, 6);

    // Postings last used before this day are warned of when a period has more than one CTAP. No law fixes it:
    // the suite's value is 1 April 2008 and a practice (or a test) may move it.
    static std::int32_t PostingDateWarningCutOffDate();
    static void SetPostingDateWarningCutOffDate(std::int32_t day);

    // The large-company research and development scheme: the return's large-company tick is offered only for a
    // CTAP ending after this day. The scheme covers expenditure from 1 April 2002 (Finance Act 2002), the suite's
    // value; a practice (or a test) may move it.
    static std::int32_t CutoffDate();
    static void SetCutoffDate(std::int32_t day);

    // Film tax relief begins (legislation date 156): a CTAP ending before it has no film tax credit.
    static constexpr std::int32_t CT6002006Date = taxdata::DayNumber(2007, 1, 1);

    static constexpr std::uint32_t NumberOfDaysInYear = 365;
    static constexpr std::uint32_t NumberOfDaysInLeapYear = 366;
};

// Special dates of the forms library.
class CommonSpecialDates {
public:
    // From this day HMRC takes a company's accounts and computation with an online return only as iXBRL (PDF only
    // where the company is exempt from iXBRL, or for periods ending before 1 April 2010 filed before it).
    static constexpr std::int32_t HMRC_iXBRL_Only_Date = taxdata::DayNumber(2011, 4, 1);
};

// Numbered legislation dates of the business objects.
class CBusinessTaxLegislationDates {
public:
    // The date of an id; 0 (and an error report) for an id that has no date.
    static std::int32_t GetDate(int id);
    // True when the id has a date.
    static bool HasDate(int id);
    // True when the period starts before the id's date and ends on or after it. False for an unknown id.
    static bool DoesPeriodStraddleDate(int id, std::int32_t start, std::int32_t end);
};

// Dated rules of the business objects.
class CBusinessTaxLegislation {
public:
    // Whether the creative-industry boxes of the return are ticked: any of the twelve enhanced-expenditure
    // amounts (films, drama, documentary, animation, television, children's programming, video games, theatre
    // touring and main rate, orchestra, the two museum amounts) of a CTAP ending on `ctapEnd` is not zero.
    static bool TickBoxFilmsExpenditure(const double (&amounts)[12], std::int32_t ctapEnd);
    // Losses legislation type of a period against the losses reform of 1 April 2017 (legislation date 120):
    // 0 when the period ends before it, 1 when it starts before it and ends on or after it, 2 when it starts on or
    // after it.
    static int GetLossesLegislationType(std::int32_t start, std::int32_t end);
    // The shares of a CTAP from `start` to `end` (day numbers) of losses legislation `type` that fall before the
    // losses reform and from it: 1 and 0 for type 0, 0 and 1 for type 2, by days for type 1 (the days before the
    // reform over the CTAP's days, and the rest). Any other type, or a CTAP without days, gives 0 and 0.
    static void GetLossesLegislationCTAPFractions(int type, std::int32_t start, std::int32_t end, double* pre2017,
                                                  double* post2017);
    // The losses legislation type of the CTAP that ends on the day before `periodStart`: the last CTAP of the
    // accounting period that starts on `previousPeriodStart` (CTAPs run twelve months at a time from a period's
    // start). With the previous period unknown (`previousPeriodStart` 0 or not before `periodStart`) it is taken
    // as the longest a CTAP can be, a year, so that it counts as wholly after the reform only when it must be.
    static int GetLossesLegislationTypeOfPreviousCTAP(std::int32_t periodStart, std::int32_t previousPeriodStart);
    // The percentage of the first-year tax credit for a window of days from `from` to `to`: 19 for a window starting
    // before legislation date 128, from it two-thirds of the main rate in force on `from`, rounded up to two
    // decimals (12.67 at a main rate of 19%).
    static double GetCapAllowFirstYearTaxCreditPercentage(std::int32_t from, std::int32_t to);
    // True when a CTAP from `start` to `end` straddles the change of the first-year tax credit (legislation date
    // 128): it starts before the change and ends on or after it.
    static bool GetCapAllowFirstYearTaxCreditStraddles(std::int32_t start, std::int32_t end);
    // True when a CTAP starting on `start` files the version-3 return (legislation date 117).
    static bool GetIsUsingPostApril2015CT600(std::int32_t start);
    // Whether the annual investment allowance is relevant for a period from `start` to `end` (day numbers): the
    // allowance exists from `CDatesDEvu::CA2008LTDStartDate` (1 April 2008), so a period ending on or after that day.
    // False for dates missing or reversed. The rule is the same for every business type.
    static bool GetAIARelevantForPeriod(std::int32_t businessType, std::int32_t start, std::int32_t end);
    static bool IsLeapYear(int year) { return taxdata::IsLeapYear(year); }
    // The yearly cap on the writing-down allowance of an expensive car (one costing more than £12,000) kept in a
    // pool of its own under the rules for cars bought before `CDatesDEvu::CA2009LTDStartDate`; those rules end for
    // periods starting on or after legislation date 52. 0 for a car bought from that date on: it has no cap.
    static double GetExpensiveCarWDACap(std::int32_t purchaseDate);
    // The number of companies that share the small-profits limits on a date: the company and its associated
    // companies (a negative count counts as none). The rule has been the same on every date that has limits.
    static int GetNumberOfGroupCompanies(std::int32_t /*date*/, int associatedCompanies) {
        return (associatedCompanies > 0 ? associatedCompanies : 0) + 1;
    }

    // The research and development expenditure credit (above the line). Its rate changes on legislation dates 150
    // (10%), 117 (11%), 127 (12%), 151 (13%) and 152 (20%); a ring-fence trade has 49% throughout (percentage 17).
    // The rate in force on `date`, as a percentage; 0 before date 150.
    static double GetATLCreditPercentage(std::int32_t date);
    // The date id of the change of rate that a CTAP from `start` to `end` straddles (the last when it straddles
    // several); -1 when none falls inside it.
    static int GetDateIdIfPeriodStraddlesATLLegislationChange(std::int32_t start, std::int32_t end);
    // The date id of the rate in force on `start`; -1 before date 150.
    static int GetATLLegislationChangeDateId(std::int32_t start);

    // The creative-industry reliefs, each from its start date (a day number on or after it answers true): film
    // (date 156), television and animation with drama, documentary and video games (157), theatre (158),
    // children's television (159), orchestras (160), museums and galleries exhibitions (161).
    static bool UseFilmEnhancedExpenditure(std::int32_t date);
    static bool UseCreativeIndustryEnhancedExpenditure(std::int32_t date);
    static bool UseTheatreTaxCredit(std::int32_t date);
    static bool UseChildrensProgrammingEnhancedExpenditure(std::int32_t date);
    static bool UseOrchestraEnhancedExpenditure(std::int32_t date);
    static bool UseMuseumEnhancedExpenditure(std::int32_t date);
    // Whether a period beginning on `periodStart` falls under the merged R&D scheme (CTA 2009 Part 13 Chapter 1A,
    // periods beginning on or after 1 April 2024, date 173).
    static bool UseMergedRAndDScheme(std::int32_t periodStart);
    // True when a controlled foreign company's charge of a period beginning on `periodStart` is under TIOPA 2010
    // Part 9A (s.371BC), false under s.747 ICTA 1988 (periods beginning before legislation date 176).
    static bool IsCFCChargeUnderTIOPA(std::int32_t periodStart);
    // The payable credit rate (percent) of the theatre, orchestra and museums and galleries exhibition reliefs over
    // a CTAP from `start` to `end` (day numbers, both included): a touring production, an orchestra concert series
    // and a touring exhibition take the touring rate, any other production or exhibition the other. 20% and 25%
    // (touring) to 26 October 2021; 45% and 50% from 27 October 2021 (FA 2022 s.17, s.19 and s.21, extended to 31
    // March 2025 by F(No.2)A 2023 s.14, date 174); 40% and 45% from 1 April 2025 (F(No.2)A 2024, date 175). A CTAP
    // across a change takes each rate for its days (the surrenderable loss apportioned by time), to two decimals.
    // 0 for an empty range.
    static double CulturalPayableCreditPercent(bool touring, std::int32_t start, std::int32_t end);
    // The payable credit rate (percent) of the television reliefs (high-end drama and documentaries, animation,
    // children's television) and of video games relief: 25% of the loss surrendered from each relief's start (CTA
    // 2009 s.1216CF(2), s.1217CF(2)), with no other rate. Film's credit is not here: a film's loss above its 25% band
    // took 20% before FA 2015 s.29 (s.1202), so its rate is chosen with the claim.
    static double TelevisionAndGamesPayableCreditPercent();
    // The payable credit rate (percent) of a small or medium-sized company's surrendered R&D loss, in force on `date`
    // (CTA 2009 s.1058; FA 2000 Sch 20 para 16 before it): 16% from 1 April 2000, 14% from 1 August 2008 (date 162),
    // 12.5% from 1 April 2011 (153), 11% from 1 April 2012 (154), 14.5% from 1 April 2014 (155), 10% from 1 April
    // 2023 (152); 0 before the scheme began. The one table of these rates: the screens' checks and the loss a credit
    // gives up both read it.
    static double SMEPayableCreditPercent(std::int32_t date);
    // The same rate over a CTAP from `start` to `end` (both included), each rate taken for its days; 0 for an empty
    // range.
    static double SMEPayableCreditPercent(std::int32_t start, std::int32_t end);

    // Whether the enhanced expenditure of a CTAP starting on `date` (a day number) has a sub-contracted research row
    // for a large company: its sub-contracted research counts only before the large company's 2008 change of the
    // R&D rules (date 163), so a CTAP starting before it. (A small or medium-sized company's row does not depend
    // on it.) False for no date.
    static bool DoesSubContractedResearchApply(std::int32_t date);
    // Whether vaccine research relief applies to a CTAP starting on `date` for a company of `size` (37 large, any
    // other small or medium-sized): the relief ends for small and medium-sized companies on date 171 and for large
    // companies on date 172, so a CTAP starting before the company's end date. False for no date.
    static bool DoesVaccineResearchApply(std::int32_t date, int size);
};
