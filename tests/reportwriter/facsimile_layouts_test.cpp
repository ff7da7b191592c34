// Every facsimile layout the product installs, with every box filled to its width on every line: no two texts or
// frames of a page overlap, and no box shows its number.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "recordstore/kqerror.h"
#include "reportwriter/rp.h"
#include "reportwriter/taxi.h"

namespace {

namespace fs = std::filesystem;

// The quarter columns a cell takes on its row: a text its characters, a framed box its width and the frame drawn a
// quarter of a column outside it on either side.
struct Extent {
    int from;
    int to;  // one past the last column
    std::string what;
};

int Characters(const std::string& text) {
    int n = 0;
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

Extent ExtentOf(const RpCell& cell) {
    if (cell.boxed)
        return {4 * cell.position - 1, 4 * (cell.position + cell.width) + 1, "box at " + std::to_string(cell.position)};
    int from = cell.position;
    const int length = Characters(cell.text);
    if (cell.justification == 2 && length <= cell.width) from = cell.position + cell.width - length;
    return {4 * from, 4 * (from + length), "\"" + cell.text + "\""};
}

std::vector<std::string> Overlaps(const RpReport& report) {
    std::vector<std::string> found;
    for (const RpPage& page : report.pages) {
        for (std::size_t row = 0; row < page.body.size(); ++row) {
            std::vector<Extent> extents;
            for (const RpCell& cell : page.body[row].cells) {
                EXPECT_EQ(cell.text.find('\n'), std::string::npos) << "a cell of one row: " << cell.text;
                if (!cell.boxed && cell.text.empty()) continue;
                extents.push_back(ExtentOf(cell));
            }
            for (std::size_t i = 0; i < extents.size(); ++i)
                for (std::size_t j = i + 1; j < extents.size(); ++j)
                    if (extents[i].from < extents[j].to && extents[j].from < extents[i].to)
                        found.push_back("page " + std::to_string(page.number) + " row " + std::to_string(row) + ": " +
                                        extents[i].what + " and " + extents[j].what);
        }
    }
    return found;
}

TEST(FacsimileLayouts, NoTwoTextsOfAnyPageOverlapWithEveryBoxFull) {
    const fs::path folder = fs::path(CTAX_SOURCE_DIR) / "data" / "layouts";
    int layouts = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        if (entry.path().extension() != ".layout") continue;
        ++layouts;
        SCOPED_TRACE(entry.path().filename().string());
        kq::ClearErrors();
        const int layout = taxi_loadlayout(entry.path().c_str(), 0);
        ASSERT_GT(layout, 0);
        rp_reset();
        RP_INIT_t block{};
        ASSERT_EQ(rp_openVV(2, &block), 1);
        for (int page = 1; page <= taxi_pagecount(layout); ++page) {
            // Every box of the page as full as it can be: its width in "8" on every line it takes.
            for (long id = 1; id < 100000; ++id) {
                const int lines = taxi_boxlines(layout, id);
                if (lines == 0) continue;
                TAXI_BOXDATA box{};
                ASSERT_EQ(taxi_getbox(layout, id, 0, &box), 0);
                for (int line = 0; line < lines; ++line)
                    ASSERT_EQ(taxi_addboxtext(&box, std::string(box.width, '8').c_str()), 0);
            }
            static_cast<void>(taxi_printpage(layout, page));
        }
        ASSERT_EQ(rp_close(0), 1);
        const RpReport& report = rp_currentreport();
        EXPECT_FALSE(report.pages.empty());
        for (const std::string& overlap : Overlaps(report)) ADD_FAILURE() << overlap;
        // No box shows its number: "[" never starts a text of the pages.
        for (const RpPage& page : report.pages)
            for (const RpLine& line : page.body)
                for (const RpCell& cell : line.cells) EXPECT_NE(cell.text.rfind('[', 0), 0u) << cell.text;
        taxi_freelayout(layout);
    }
    EXPECT_GE(layouts, 14);
    rp_reset();
}

// The overlap check itself: two frames that touch are found, as is a caption that runs into a frame.
TEST(FacsimileLayouts, TheOverlapCheckFindsTouchingBoxesAndCaptions) {
    RpReport report;
    report.pages.resize(1);
    report.pages[0].body.resize(1);
    RpCell a;
    a.position = 0;
    a.width = 5;
    a.boxed = true;
    RpCell b = a;
    b.position = 5;  // its frame and a's meet
    RpCell caption;
    caption.position = 14;
    caption.width = 10;
    caption.text = "captions";  // its last character at column 21, where c's frame stands
    RpCell c = a;
    c.position = 22;
    report.pages[0].body[0].cells = {a, b, caption, c};
    EXPECT_EQ(Overlaps(report).size(), 2u);
    report.pages[0].body[0].cells[1].position = 6;
    report.pages[0].body[0].cells[2].text = "caption";
    EXPECT_TRUE(Overlaps(report).empty());
}

}  // namespace
