// What a person keys into a decimal-number field: the field's digit limit and decimals hold, an over-long number
// is refused with the field's error instead of stopping the program, and a refused keying leaves the value.
#include <string>

#include <gtest/gtest.h>

#include "forms/format.h"
#include "forms/forms.h"

namespace {

struct Case {
    const char* keyed;
    int digits;
    int decimals;
    bool accepted;
    double value;        // when accepted
    const char* error;   // part of the error when refused
};

TEST(NumberField, KeyedTextIsBoundedByTheFieldsDigitsAndDecimals) {
    const std::string hundreds(400, '9');
    const std::string longFraction = "1." + std::string(400, '5');
    const Case cases[] = {
        {"12.5", 10, 2, true, 12.5, ""},
        {"-3", 10, 2, true, -3, ""},
        {"", 10, 2, true, 0, ""},
        {"  7.25 ", 10, 2, true, 7.25, ""},
        {"1234567890", 10, 2, true, 1234567890, ""},
        {"12345678901", 10, 2, false, 0, "more than 10 digits"},
        {"999", 2, 0, false, 0, "more than 2 digits"},
        {"99", 2, 0, true, 99, ""},
        {"0099", 2, 0, false, 0, "more than 2 digits"},
        {"1.234", 10, 2, false, 0, "decimal places"},
        {hundreds.c_str(), 10, 2, false, 0, "more than 10 digits"},
        // A field that would allow more digits than a double holds is still bounded.
        {hundreds.c_str(), 400, 2, false, 0, "more than 15 digits"},
        {"1234567890123456", 20, 0, false, 0, "more than 15 digits"},
        {"123456789012345", 20, 0, true, 123456789012345.0, ""},
        {longFraction.c_str(), 10, 2, false, 0, "decimal places"},
        {"1e400", 10, 2, false, 0, "not a number"},
        {"1.2.3", 10, 2, false, 0, "not a number"},
        {"-", 10, 2, false, 0, "not a number"},
        {"abc", 10, 2, false, 0, "not a number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("keyed \"") + c.keyed + "\" digits " + std::to_string(c.digits));
        fp_NUMBER_FIELD field(1, c.digits, c.decimals);
        field.set(42);
        std::string error;
        EXPECT_EQ(field.key(c.keyed, &error), c.accepted);
        if (c.accepted) {
            EXPECT_DOUBLE_EQ(field.get(), c.value);
            EXPECT_EQ(error, "");
        } else {
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
            EXPECT_DOUBLE_EQ(field.get(), 42) << "a refused keying changed the value";
        }
    }
}

TEST(NumberField, ParseNumberNeverThrowsOnHugeText) {
    double value = 7;
    std::string error;
    EXPECT_FALSE(fp::ParseNumber(std::string(5000, '1'), 1000, 2, &value, &error));
    EXPECT_DOUBLE_EQ(value, 7);
    EXPECT_NE(error.find("digits"), std::string::npos);
}

}  // namespace
