// cLBW_STRING.
#include <gtest/gtest.h>

#include "base/lbwstring.h"

namespace {

TEST(LbwString, StripByType) {
    struct Case {
        const char* text;
        int type;
        char c;
        const char* expected;
    } cases[] = {
        {"  a b  ", 1, ' ', "  a b"},
        {"  a b  ", 2, ' ', "a b  "},
        {"  a b  ", 3, ' ', "a b"},
        {"--12-34--", 3, '-', "12-34"},
        {"----", 3, '-', ""},
        {"  x  ", 0, ' ', "  x  "},
        {"", 3, ' ', ""},
    };
    for (const auto& c : cases) {
        cLBW_STRING s(c.text);
        s.strip(c.type, c.c);
        EXPECT_EQ(s, c.expected) << "'" << c.text << "' type " << c.type;
    }
}

TEST(LbwString, StripAnyRemovesBlanksTabsAndLineEnds) {
    cLBW_STRING s(" \t\r\n1234567890 \n");
    s.strip_any(3);
    EXPECT_EQ(s, "1234567890");
    cLBW_STRING t("xxabcyx");
    t.strip_any(1, "xy");
    EXPECT_EQ(t, "xxabc");
}

TEST(LbwString, CharacterCountsAndCutsNeverSplitUtf8) {
    const cLBW_STRING s("£10 ✓ done");
    EXPECT_EQ(s.length(), 13u);
    EXPECT_EQ(s.char_count(), 10u);
    EXPECT_EQ(s.left(1), "£");
    EXPECT_EQ(s.left(5), "£10 ✓");
    EXPECT_EQ(s.left(100), s);
    EXPECT_EQ(s.mid(4, 1), "✓");
    EXPECT_EQ(s.mid(6), "done");
    EXPECT_EQ(s.right(4), "done");
    EXPECT_EQ(s.right(50), s);
    // A company name cut to its first 29 characters.
    const cLBW_STRING name("Ærø Holdings & Shipping Company Limited");
    EXPECT_EQ(name.left(29).char_count(), 29u);
    EXPECT_EQ(name.left(29), "Ærø Holdings & Shipping Compa");
}

TEST(LbwString, FormatConcatenateReplaceCompare) {
    const cLBW_STRING rate = cLBW_STRING::format("%.2f%%", 19.0);
    EXPECT_EQ(rate, "19.00%");
    cLBW_STRING s = "Time" + cLBW_STRING(" Taken") + " : ";
    s += 'x';
    EXPECT_EQ(s.str(), "Time Taken : x");
    cLBW_STRING d("a\r\nb\r\nc");
    EXPECT_EQ(d.replace("\r\n", " "), 2);
    EXPECT_EQ(d, "a b c");
    EXPECT_EQ(d.replace("", "z"), 0);
    EXPECT_EQ(cLBW_STRING("ACME").compare_nocase("acme"), 0);
    EXPECT_LT(cLBW_STRING("abc").compare_nocase("ABD"), 0);
    EXPECT_GT(cLBW_STRING("abcd").compare_nocase("ABC"), 0);
    EXPECT_TRUE(cLBW_STRING("a") < cLBW_STRING("b"));
    EXPECT_EQ(cLBW_STRING(static_cast<const char*>(nullptr)), "");
    EXPECT_EQ(cLBW_STRING("MiXeD £").upper(), "MIXED £");
    EXPECT_EQ(cLBW_STRING("MiXeD").lower(), "mixed");
    EXPECT_EQ(cLBW_STRING("abcabc").find("ca"), 2u);
}

}  // namespace
