// The car checks of the asset form: which categories count as motor vehicles by their chart description, and
// which claim tick a company car's CO2 emissions contradict under the limits of its purchase date.
#include <gtest/gtest.h>

#include <string>

#include "screens/capital_allowances/assets/FixedAssetForm.h"
#include "taxdata/CO2Limits.h"
#include "taxdata/daynumber.h"

namespace {

TEST(FixedAssetCarChecks, MotorCategoriesAreNamedByWholeWords) {
    struct Case {
        const char* description;
        bool motor;
    };
    for (const Case& c : {Case{"Motor vehicles", true}, Case{"Cars", true}, Case{"Company car", true},
                          Case{"MOTOR", true}, Case{"Vans and other vehicles", true}, Case{"Fixtures and carpets", false},
                          Case{"Scaffolding", false}, Case{"Cardboard baler", false}, Case{"Plant & machinery", false},
                          Case{"", false}})
        EXPECT_EQ(IsMotorGroupDescription(c.description), c.motor) << c.description;
}

TEST(FixedAssetCarChecks, EmissionsAgainstTheClaimTicksAcrossTheLimits) {
    // 2019: main pool up to 110 g/km, 100% FYA up to 50; 2014: 130 and 95.
    const CCO2Limits y2019 = CCO2Limits::ForDate(0, taxdata::DayNumber(2019, 6, 1));
    const CCO2Limits y2014 = CCO2Limits::ForDate(0, taxdata::DayNumber(2014, 6, 1));
    struct Case {
        const CCO2Limits* limits;
        int co2;
        bool goods, main, special, fya;
        int expected;
    };
    const Case cases[] = {
        {&y2019, 111, false, false, true, false, 0},             // above the limit, special rate: right
        {&y2019, 111, false, true, false, false, kCO2SpecialRate},  // above the limit in the main pool
        {&y2019, 111, false, false, true, true, kCO2SpecialRate},   // ... claiming the FYA
        {&y2019, 110, false, true, false, false, 0},             // at the limit: main pool
        {&y2019, 110, false, false, true, false, kCO2MainPool},
        {&y2019, 110, false, true, false, true, kCO2FirstYear},  // FYA claimed above the first-year limit
        {&y2019, 50, false, true, false, true, 0},               // within the first-year limit, claimed
        {&y2019, 50, false, true, false, false, kCO2FirstYear},  // ... not claimed
        {&y2014, 120, false, true, false, false, 0},             // main pool under the 2013 limit of 130
        {&y2014, 95, false, true, false, true, 0},
        {&y2019, -1, false, true, true, true, 0},                // emissions not known
        {&y2019, 0, true, false, false, false, 0},               // zero-emission goods vehicle
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.limits->ValidateC02EmissionFlags(c.co2, c.goods, c.main, c.special, c.fya), c.expected)
            << c.co2 << " main " << c.main << " special " << c.special << " fya " << c.fya;
    }
    for (int flag : {kCO2SpecialRate, kCO2MainPool, kCO2FirstYear}) EXPECT_FALSE(y2019.GetCO2EmissionErrorMessage(flag).empty());
    EXPECT_NE(y2019.GetCO2EmissionErrorMessage(kCO2SpecialRate).find("110 g/km"), std::string::npos);
    EXPECT_TRUE(y2019.GetCO2EmissionErrorMessage(0).empty());
}

}  // namespace
