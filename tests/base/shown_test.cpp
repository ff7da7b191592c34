// Text from data on its way to a person: control characters found, escaped when shown, long values quoted in part.
#include <gtest/gtest.h>

#include <string>

#include "base/shown.h"

namespace {

// Checks how text is searched for control characters and shown: the search answers a byte offset
// or npos, and the reason turns such an offset into a place counted in characters. Printable keeps
// line breaks and tabs, while Quoted escapes a line break and cuts long text.
TEST(ShownTextTest, FindsEveryControlCharacterButTheLineBreaksOfAMultiLineText) {
    const struct {
        // A std::string rather than a char pointer, so the case with an embedded NUL keeps its 3
        // bytes.
        std::string text;
        bool multiLine;
        std::size_t at;
    } cases[] = {
        {"Acme Widgets Ltd", false, std::string::npos},
        {"Acme\x1b[31mRed", false, 4},
        {std::string("A\0B", 3), false, 1},
        {"Tab\there", false, 3},
        {"Tab\there", true, std::string::npos},
        {"two\nlines\r\n", true, std::string::npos},
        {"two\nlines", false, 3},
        {"bell\x07 in a note", true, 4},
        {"delete\x7f", true, 6},
        {"\xc2\xa3" "100 \xe2\x9c\x93", false, std::string::npos},  // a pound sign and a tick are no controls
    };
    for (const auto& c : cases) EXPECT_EQ(kq::FindControlCharacter(c.text, c.multiLine), c.at) << kq::Printable(c.text);
}

TEST(ShownTextTest, TheReasonNamesTheCharacterAndItsPlaceCountedInCharacters) {
    // Each pound sign takes two bytes, so the escape at byte 4 is character 3, counting from 1.
    const std::string text = "\xc2\xa3\xc2\xa3\x1b";
    EXPECT_EQ(kq::ControlCharacterReason(text, 4),
              "holds the control character \\x1b at character 3 (control characters are not allowed)");
}

TEST(ShownTextTest, PrintableEscapesControlsButKeepsLineBreaksAndTabs) {
    EXPECT_EQ(kq::Printable("Acme\x01\x1b[31mRed\n\tnext\x7f"), "Acme\\x01\\x1b[31mRed\n\tnext\\x7f");
    // Bytes c2 and a3 are negative where char is signed, so a plain signed comparison with 0x20
    // would wrongly escape them.
    EXPECT_EQ(kq::Printable("\xc2\xa3 5"), "\xc2\xa3 5");
}

TEST(ShownTextTest, QuotedCutsLongValuesAtACharacterAndSaysHowLongTheyWere) {
    EXPECT_EQ(kq::Quoted("short"), "short");
    const std::string big(10'000'000, '9');
    const std::string shown = kq::Quoted(big);
    EXPECT_EQ(shown, std::string(80, '9') + "... (10000000 bytes)");
    // 81 pound signs: 80 are quoted whole, never half a character.
    std::string pounds;
    for (int i = 0; i < 81; ++i) pounds += "\xc2\xa3";
    std::string eighty;
    for (int i = 0; i < 80; ++i) eighty += "\xc2\xa3";
    // The cut counts characters but the length counts bytes: 81 x 2 = 162.
    EXPECT_EQ(kq::Quoted(pounds), eighty + "... (162 bytes)");
    EXPECT_EQ(kq::Quoted("a\nb\x1b"), "a\\x0ab\\x1b");
    // Exactly 80 characters is still whole, with no length added.
    EXPECT_EQ(kq::Quoted(std::string(80, 'x')), std::string(80, 'x'));
}

}  // namespace
