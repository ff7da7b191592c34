// strncpy2 and striptail.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "helpers/kqhelpers.h"

namespace {

// Checks two helpers that work on C strings in the caller's buffer: strncpy2, a bounded copy that
// keeps UTF-8 characters whole, and striptail, which cuts trailing spaces in place. Both return
// the buffer they were given, and null for a null one.
struct CopyCase {
    const char* src;
    int n;
    const char* expected;
};

TEST(Strncpy2, CopiesAtMostNMinusOneBytesWithoutSplittingCharacters) {
    const CopyCase cases[] = {
        {"ACME", 5, "ACME"},
        {"ACMEX", 5, "ACME"},
        {"", 5, ""},
        {"abc", 1, ""},
        {"£12", 3, "£"},          // "£" is two bytes
        {"£12", 2, ""},           // one byte left: the pound sign does not fit whole
        {"a£", 3, "a"},
        {"a£", 4, "a£"},
        {"✓✓", 6, "✓"},          // three-byte character
        {"✓✓", 7, "✓✓"},
        {"x😀", 5, "x"},          // four-byte character
        {"x😀", 6, "x😀"},
        {"VARUDE and more", 17, "VARUDE and more"},
    };
    for (const auto& c : cases) {
        char buf[32];
        // The filler shows which bytes were written. The largest n is 17, so buf[c.n] stays inside
        // the 32 bytes.
        std::memset(buf, 'Z', sizeof buf);
        EXPECT_EQ(strncpy2(buf, c.src, c.n), buf);
        EXPECT_STREQ(buf, c.expected) << c.src << " n=" << c.n;
        // The n bytes are terminated and zero-filled; nothing beyond n is touched.
        for (int i = static_cast<int>(std::strlen(buf)); i < c.n; ++i) EXPECT_EQ(buf[i], '\0');
        EXPECT_EQ(buf[c.n], 'Z');
    }
}

TEST(Strncpy2, NullSourceAndNonPositiveSize) {
    char buf[4] = {'q', 'q', 'q', 'q'};
    strncpy2(buf, nullptr, 4);
    EXPECT_STREQ(buf, "");
    char keep[2] = {'k', 'k'};
    strncpy2(keep, "abc", 0);
    // A size of zero or less writes nothing, not even a terminator.
    strncpy2(keep, "abc", -3);
    EXPECT_EQ(keep[0], 'k');
    EXPECT_EQ(strncpy2(nullptr, "abc", 5), nullptr);
}

TEST(Strncpy2, StrayBytesAreCopiedOneByOne) {
    char buf[8];
    // 0x80 has no lead byte and 0xC2 lacks its second; the copy must still stop at the terminator.
    const char bad[] = {'a', static_cast<char>(0x80), static_cast<char>(0xC2), '\0'};  // lead byte cut short
    strncpy2(buf, bad, sizeof buf);
    EXPECT_EQ(std::string(buf), std::string(bad));
}

TEST(Strncpy2, OverlappingCopyWithinOneBuffer) {
    char buf[16] = "hello world";
    // Six bytes hold "world" and its terminator, which lands on the old space just before the
    // source.
    strncpy2(buf, buf + 6, 6);
    EXPECT_STREQ(buf, "world");
}

TEST(Striptail, RemovesTrailingSpacesOnly) {
    const std::pair<const char*, const char*> cases[] = {
        {"abc   ", "abc"}, {"  abc", "  abc"}, {"a b ", "a b"}, {"    ", ""}, {"", ""}, {"abc\t ", "abc\t"},
        {"£ ", "£"},
    };
    for (const auto& [in, out] : cases) {
        char buf[16];
        // striptail writes to its argument, so the literal is copied first.
        std::strcpy(buf, in);
        EXPECT_EQ(striptail(buf), buf);
        EXPECT_STREQ(buf, out) << "'" << in << "'";
    }
    EXPECT_EQ(striptail(nullptr), nullptr);
}

}  // namespace
