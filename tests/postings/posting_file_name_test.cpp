// The posting file's name is made only of the short letter-or-digit codes a client record holds: anything else names
// no file, so nothing outside the posting folder can be opened through it.
#include <gtest/gtest.h>

#include "postings/PostingFile.h"

namespace {

TEST(PostingFileNameCodes, OnlyShortLetterOrDigitCodesNameAFile) {
    struct Case {
        const char* chart;
        const char* posting;
        const char* name;
    };
    const Case cases[] = {
        {"ELTD", "ABC", "ELTDABCp.kql"},
        {"ELTD", "001", "ELTD001p.kql"},
        {"E1", "Z", "E1Zp.kql"},
        {"ELTD", "", ""},
        {"", "ABC", ""},
        {"ELTD", "A/B", ""},
        {"ELTD", "..", ""},
        {"ELTD", "A.B", ""},
        {"EL/T", "ABC", ""},
        {"../E", "ABC", ""},
        {"ELTD", "A\\B", ""},
        {"ELTD", "A\tB", ""},
        {"ELTD", "ABCD", ""},  // longer than a posting code
        {"ELTDX", "ABC", ""},  // longer than a chart code
        {"ELTD", "A B", ""},
        {"ELTD", "\xc2\xa3", ""},  // not ASCII
    };
    for (const Case& c : cases) EXPECT_EQ(PostingFileName(c.chart, c.posting), c.name) << c.chart << "|" << c.posting;
    EXPECT_EQ(PostingFileName(nullptr, "ABC"), "");
    EXPECT_EQ(PostingFileName("ELTD", nullptr), "");
}

}  // namespace
