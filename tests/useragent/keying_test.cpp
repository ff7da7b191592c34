// The keying language parser and text matching.
#include <gtest/gtest.h>

#include "useragent/keying.h"

namespace {

// The expected parts of one parsed line. Parts that a verb does not use must come back as an empty
// string or zero, so a stray value left in them fails the test.
struct Good {
    const char* line;
    ua::Verb verb;
    const char* target;
    const char* value;
    // Filled by menu and page with the keyed number, and by press with the key's code; zero for
    // the other verbs in the table.
    long number;
};

class GoodLineTest : public ::testing::TestWithParam<Good> {};

TEST_P(GoodLineTest, Parses) {
    const Good& g = GetParam();
    const ua::ParsedLine p = ua::ParseKeyingLine(g.line);
    // The error is checked before the action so that a refused line prints its reason, and both
    // checks stop the test before the action is dereferenced.
    ASSERT_TRUE(p.error.empty()) << p.error;
    ASSERT_TRUE(p.action.has_value());
    EXPECT_EQ(p.action->verb, g.verb);
    EXPECT_EQ(p.action->target, g.target);
    EXPECT_EQ(p.action->value, g.value);
    EXPECT_EQ(p.action->number, g.number);
}

// Quotes protect the separators: in set "A = B" = "x # y" the target is A = B and the value x # y,
// while an unquoted # starts a note. Names of several words need no quotes. "set Name =" is a
// valid empty value. "choose Maintain" has no equals sign, so its word lands in value and the
// target stays empty. "press f5" keeps the spelling as keyed in target and puts 0x74 in number.
INSTANTIATE_TEST_SUITE_P(
    Lines, GoodLineTest,
    ::testing::Values(Good{"set 7887 = 1,234.50", ua::Verb::Set, "7887", "1,234.50", 0},
                      Good{"  SET \"Ring fenced profits included\" = -5  # a note", ua::Verb::Set,
                           "Ring fenced profits included", "-5", 0},
                      Good{"set \"A = B\" = \"x # y\"", ua::Verb::Set, "A = B", "x # y", 0},
                      Good{"set Name =", ua::Verb::Set, "Name", "", 0},
                      Good{"tick Box 22 includes CVS loss relief", ua::Verb::Tick, "Box 22 includes CVS loss relief", "", 0},
                      Good{"choose Kind = #2", ua::Verb::Choose, "Kind", "#2", 0},
                      Good{"choose Maintain", ua::Verb::Choose, "", "Maintain", 0},
                      Good{"dblclick 9301 = Sales", ua::Verb::DoubleClick, "9301", "Sales", 0},
                      Good{"press f5", ua::Verb::Press, "f5", "", 0x74},
                      Good{"press Esc", ua::Verb::Press, "Esc", "", 0x1B},
                      Good{"answer cAncel", ua::Verb::Answer, "cAncel", "", 0},
                      Good{"menu 11842", ua::Verb::Menu, "", "", 11842},
                      Good{"page 6", ua::Verb::Page, "", "", 6},
                      Good{"expect form Deductions and Reliefs", ua::Verb::ExpectForm, "Deductions and Reliefs", "", 0},
                      Good{"expect box \"Error\"", ua::Verb::ExpectBox, "Error", "", 0},
                      Good{"expect field Total = 1,434.50", ua::Verb::ExpectField, "Total", "1,434.50", 0},
                      Good{"ok", ua::Verb::Ok, "", "", 0}, Good{"stop", ua::Verb::Stop, "", "", 0},
                      Good{"stop print", ua::Verb::StopPrint, "", "", 0}, Good{"Stop Print", ua::Verb::StopPrint, "", "", 0},
                      Good{"leave", ua::Verb::Leave, "", "", 0}, Good{"tab #2", ua::Verb::Tab, "#2", "", 0}));

// A line that must be refused, with a fragment of the reason; the fragment may sit anywhere in the
// full message.
struct Bad {
    const char* line;
    const char* error;
};

class BadParseTest : public ::testing::TestWithParam<Bad> {};

TEST_P(BadParseTest, GivesTheReason) {
    const ua::ParsedLine p = ua::ParseKeyingLine(GetParam().line);
    EXPECT_FALSE(p.action.has_value());
    EXPECT_NE(p.error.find(GetParam().error), std::string::npos) << p.error;
}

// Surplus text is refused rather than ignored: "ok now" and "stop now" fail although "ok", "stop"
// and "stop print" parse. "set Name" fails for want of an equals sign, which keeps a forgotten
// value apart from the deliberate blank of "set Name =".
INSTANTIATE_TEST_SUITE_P(Lines, BadParseTest,
                         ::testing::Values(Bad{"fly away", "unknown verb \"fly\""},
                                           Bad{"set = 5", "set needs a field"},
                                           Bad{"set Name", "needs \"= VALUE\""},
                                           Bad{"tick Name = 1", "tick takes no value"},
                                           Bad{"menu abc", "menu needs a number"},
                                           Bad{"page three", "page needs a number"},
                                           Bad{"ok now", "ok takes nothing"},
                                           Bad{"stop now", "stop takes nothing"},
                                           Bad{"press Ctrl", "unknown key"},
                                           Bad{"expect window X", "expect needs form, box or field"},
                                           Bad{"set \"Name = 5", "no closing quote"}));

// This is a third outcome beside success and refusal: no action and no error. A caller therefore
// has to check both before it treats a missing action as a mistake.
TEST(KeyingTest, BlankAndCommentLinesAreNothing) {
    for (const char* line : {"", "   ", "# a comment", "   # indented comment"}) {
        const ua::ParsedLine p = ua::ParseKeyingLine(line);
        EXPECT_FALSE(p.action.has_value()) << line;
        EXPECT_TRUE(p.error.empty()) << line;
    }
}

TEST(KeyingTest, TextMatchingIgnoresCaseAcceleratorsAndTrailingColon) {
    EXPECT_TRUE(ua::TextMatches("&Corporation Tax Accounting Period", "corporation tax accounting period"));
    EXPECT_TRUE(ua::TextMatches("Description:", "description"));
    EXPECT_TRUE(ua::TextMatches("cAncel", "CANCEL"));
    // The whole text has to match; a leading part such as "Can" does not pick Cancel.
    EXPECT_FALSE(ua::TextMatches("Cancel", "Can"));
}

TEST(KeyingTest, KeyNamesRoundTrip) {
    // These are the codes of F1 to F12, so F5 is 0x70 + 4 = 0x74. Each code is turned into its
    // name and back.
    for (unsigned k = 0x70; k <= 0x7B; ++k) EXPECT_EQ(ua::KeyCode(ua::KeyName(k)), k);
    EXPECT_EQ(ua::KeyCode("Delete"), 0x2Eu);
    // Zero is the answer for a name that is no key, so it cannot serve as a real key code.
    EXPECT_EQ(ua::KeyCode("F0"), 0u);
}

TEST(KeyingTest, HelpListsEveryVerb) {
    const std::string help = ua::KeyingHelp();
    for (const char* verb : {"set", "tick", "untick", "choose", "select", "dblclick", "push", "press", "ok", "cancel",
                             "answer", "tab", "menu", "page", "leave", "expect", "stop", "help"})
        EXPECT_NE(help.find(std::string("  ") + verb + " "), std::string::npos) << verb;
}

// A keyed line with a control character is refused with what and where it is; a tab between words still separates,
// but a keyed value holds one line and no tab.
TEST(KeyingControlCharactersTest, ALineWithAControlCharacterIsRefusedNamingIt) {
    // The line is a std::string because one row holds a zero byte, which needs the explicit length
    // of 14. Positions count from 1: in the first row the escape follows thirteen characters and
    // is reported at 14. For a tab inside a quoted value the count starts within the value, so "A,
    // tab, B" reports character 2. A tab next to the equals sign only separates words and is
    // accepted.
    const struct {
        std::string line;
        const char* error;  // empty: the line parses
    } cases[] = {
        {"set 1 = \"Acme\x1b[31mRed\"", "the line holds the control character \\x1b at character 14"},
        {"set Name = A\x01" "B", "the line holds the control character \\x01 at character 13"},
        {std::string("set Name = A\0B", 14), "the line holds the control character \\x00"},
        {"set Name = A\x7f", "the line holds the control character \\x7f"},
        {"set\tName = \"A\tB\"", "the value holds the control character \\x09 at character 2"},
        {"set\tName\t=\tAB", ""},
        {"menu\t11842", ""},
    };
    for (const auto& c : cases) {
        const ua::ParsedLine p = ua::ParseKeyingLine(c.line);
        if (*c.error == '\0') {
            EXPECT_TRUE(p.error.empty()) << p.error;
            EXPECT_TRUE(p.action.has_value());
            continue;
        }
        EXPECT_FALSE(p.action.has_value());
        EXPECT_NE(p.error.find(c.error), std::string::npos) << p.error;
        // The message has to spell the character out, as in \x1b, and never carry the raw byte,
        // since it may end up on a terminal.
        for (const char ch : p.error) EXPECT_FALSE(ch == '\x1b' || ch == '\x01' || ch == '\0' || ch == '\x7f') << p.error;
    }
    // A word that is no verb is quoted in part.
    const ua::ParsedLine p = ua::ParseKeyingLine(std::string(100000, 'q'));
    // The limit is far below the 100000 characters keyed, so the message cannot repeat the whole
    // word.
    EXPECT_LT(p.error.size(), 200u) << p.error.size();
}

}  // namespace
