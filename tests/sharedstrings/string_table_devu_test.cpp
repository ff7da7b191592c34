/*
 * Checks the shared string table from two sides: by id through GetString, which the Text helper
 * turns into a std::string, and by walking the whole table through Entries. The id checks cover
 * presence, exact wording, joining blanks and the results for ids that have no text. The walks
 * check placeholders, order and uniqueness, and that lookup agrees with the entries. The last test
 * compares two of the texts with the values listed in a schema file read from disk.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "sharedstrings/StringTableDEvu.h"

namespace {

std::string Text(std::uint32_t id) { return CStringTableDEvu::GetString(id).str(); }

// Every shared id the corporation-tax module asks for.
constexpr std::uint32_t kUsedIds[] = {
    113, 114, 115, 116, 126, 139, 143, 184, 199, 201, 208, 209, 218, 240, 241, 242, 243, 246, 249, 252, 253,
    254, 255, 256, 257, 258, 259, 260, 261, 262, 263, 264, 265, 272, 273, 274, 275, 276, 284, 286, 309, 316,
    317, 318, 319, 320, 321, 322, 323, 324, 326, 327, 328, 329, 330, 331, 332, 333, 334, 335, 336, 346, 359,
    372, 385, 387, 388, 393, 394, 408, 409, 410, 411, 412, 413, 414, 415, 416, 420, 426, 432, 433, 434, 435,
    436, 439, 440, 445, 446, 447, 448, 449, 450, 451, 452, 453, 454, 455, 456, 457, 459, 460, 461, 464, 465,
    466, 467, 471, 473, 474, 476, 477, 478, 479, 480, 481, 484, 485, 487, 488, 489, 490, 491, 492, 510, 512,
    513, 516, 517, 518, 519, 520, 521, 522, 523, 524, 525, 527, 536, 539, 540, 541, 544, 545, 546, 547, 552,
    562, 569, 570, 576, 577, 578, 579, 581, 583, 584, 585, 586, 590, 591, 592, 593, 596, 598, 599, 600, 601,
    604, 605, 606, 607, 608, 609, 610, 611, 613, 614, 623, 624, 626, 627, 629, 630, 631, 632, 633, 636, 638,
};

TEST(StringTableDEvu, EveryIdTheModuleUsesHasAText) {
    for (std::uint32_t id : kUsedIds) EXPECT_FALSE(Text(id).empty()) << "id " << id;
}

TEST(StringTableDEvu, TextsGivenByTheirUse) {
    EXPECT_EQ(Text(416), "Add new asset details");  // the title line of the asset form when adding
    EXPECT_EQ(Text(473), "new");                     // values of the return type
    EXPECT_EQ(Text(474), "amended");
}

// Callers add no blank of their own, so trimming one of these texts would run words together. The
// blank between the label parts belongs to the start of 263, so 261 and 262 must not end in one,
// or it would be doubled.
TEST(StringTableDEvu, TextsJoinedWithoutASeparatorCarryTheirOwnBlank) {
    // Trading-name prefixes go straight before the name; the profit label's second part straight after the first.
    for (std::uint32_t id : {113u, 114u}) EXPECT_EQ(Text(id).back(), ' ') << "id " << id;
    EXPECT_EQ(Text(263).front(), ' ');
    EXPECT_NE(Text(261).back(), ' ');
    EXPECT_NE(Text(262).back(), ' ');
}

TEST(StringTableDEvu, OnlyTextsThatTakeAValueHoldAPlaceholder) {
    // 408 takes a date as "%s" and 545 a number of CTAPs; every other text is shown as it stands.
    for (const DEvuStringEntry& e : CStringTableDEvu::Entries()) {
        const std::string text = e.text;
        if (e.id == 408) {
            // Equal positions mean that the first percent sign is the one that opens the expected
            // placeholder. The next check searches from just after it, so a second percent sign of
            // any kind fails.
            EXPECT_EQ(text.find('%'), text.find("%s"));
            EXPECT_EQ(text.find('%', text.find("%s") + 1), std::string::npos);
        } else if (e.id == 545) {
            EXPECT_EQ(text.find('%'), text.find("%d"));
            EXPECT_EQ(text.find('%', text.find("%d") + 1), std::string::npos);
        } else {
            EXPECT_EQ(text.find('%'), std::string::npos) << "id " << e.id;
        }
    }
    // Needed besides the loop: with no percent sign at all both searches there give npos and
    // compare equal, and a missing entry is never visited.
    EXPECT_NE(Text(408).find("%s"), std::string::npos);
    EXPECT_NE(Text(545).find("%d"), std::string::npos);
}

// The ids include gaps beside used ones, such as 112 before 113 and 637 between 636 and 638, and
// the value just below the one that gives a message.
TEST(StringTableDEvu, IdsWithoutAStringGiveAnEmptyText) {
    for (std::uint32_t id : {0u, 1u, 112u, 117u, 500u, 637u, 30001u, 0xFFFFFFFEu})
        EXPECT_EQ(Text(id), "") << "id " << id;
}

TEST(StringTableDEvu, TheNoStringIdGivesItsMessage) {
    EXPECT_EQ(Text(0xFFFFFFFFu), "<Could not find string>");
}

TEST(StringTableDEvu, EntriesAreSortedEachIdOnceAndFoundByTheirId) {
    const auto table = CStringTableDEvu::Entries();
    std::set<std::uint32_t> seen;
    for (std::size_t i = 0; i < table.size(); ++i) {
        ASSERT_NE(table[i].text, nullptr);
        // The set also catches a repeat that is not next to its twin, which the neighbour
        // comparison below would report only as wrong order.
        EXPECT_TRUE(seen.insert(table[i].id).second) << "id " << table[i].id << " twice";
        if (i > 0) {
            EXPECT_LT(table[i - 1].id, table[i].id);
        }
        EXPECT_EQ(Text(table[i].id), table[i].text);
    }
}

TEST(StringTableDEvu, ReturnTypeValuesAreThoseOfTheSchema) {
    const char* root = std::getenv("CTAX_TEST_SOURCE_DIR");
    std::ifstream in(std::string(root != nullptr ? root : ".") + "/data/hmrc/CT-2014-v1-993.xsd");
    // The schema is kept in the project (data/hmrc); without it the test cannot check the values.
    ASSERT_TRUE(in) << "return schema data/hmrc/CT-2014-v1-993.xsd not found in the project";
    std::stringstream text;
    text << in.rdbuf();
    const std::string xsd = text.str();
    const std::size_t start = xsd.find("name=\"ReturnType\"");
    ASSERT_NE(start, std::string::npos);
    // Cutting at the end of this attribute keeps enumeration values of other schema types out of
    // the set.
    const std::size_t end = xsd.find("</xsd:attribute>", start);
    ASSERT_NE(end, std::string::npos);
    const std::string block = xsd.substr(start, end - start);
    std::set<std::string> values;
    const std::string attr = "<xsd:enumeration value=\"";
    for (std::size_t at = block.find(attr); at != std::string::npos; at = block.find(attr, at)) {
        // Steps past the opening quote, so the text up to the next quote is the value; the search
        // then resumes from that closing quote.
        at += attr.size();
        const std::size_t close = block.find('"', at);
        if (close == std::string::npos) break;
        values.insert(block.substr(at, close - at));
        at = close;
    }
    EXPECT_EQ(values.count(Text(473)), 1u);
    EXPECT_EQ(values.count(Text(474)), 1u);
}

}  // namespace
