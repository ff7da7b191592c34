// The client's tax reference at the head of both computations, for a client brought in by the practice import:
// the printed computation's headings and the tagged computation's cover sheet.
#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "ctax_runner.h"

namespace {

using namespace ctaxtest;

class TaxReferenceLinesTest : public DataFolderTest {
protected:
    void SetUp() override {
        DataFolderTest::SetUp();
        demo_ = dir_.string() + "_demo";
        written_.push_back(demo_);
        fs::remove_all(demo_);
        const Result r = Ctax("demo --dir " + Q(demo_));
        ASSERT_EQ(r.code, 0) << r.err;
    }
    // The text of a report row of ACME01: the named file of its output, runs of blanks and markup made one blank.
    std::string ReportText(const char* row, const std::string& file) {
        const fs::path out = demo_ / ("out" + std::string(row));
        const Result r = Ctax("report " + Q(demo_) + " --client ACME01 --row " + row + " --out " + Q(out));
        EXPECT_EQ(r.code, 0) << row << ": " << r.err;
        const std::string raw = Slurp(out / file);
        std::string text;
        bool inTag = false;
        for (std::size_t i = 0; i < raw.size(); ++i) {
            bool blank = false;
            if (raw[i] == '<') inTag = true;
            if (inTag) {
                inTag = raw[i] != '>';
                blank = true;
            } else if (raw.compare(i, 6, "&#160;") == 0 || raw.compare(i, 6, "&nbsp;") == 0) {
                i += 5;
                blank = true;
            } else if (raw.compare(i, 2, "\xC2\xA0") == 0) {
                i += 1;
                blank = true;
            } else {
                blank = std::isspace(static_cast<unsigned char>(raw[i])) != 0;
            }
            if (!blank)
                text += raw[i];
            else if (!text.empty() && text.back() != ' ')
                text += ' ';
        }
        return text;
    }
    fs::path demo_;
};

TEST_F(TaxReferenceLinesTest, TheImportedReferenceHeadsThePrintedAndTheTaggedComputation) {
    const struct {
        const char* row;
        const char* file;
    } reports[] = {{"14", "ACME01-Computation-CTAP1.txt"}, {"16", "ACME01-TaggedComputationPractice-CTAP1.xhtml"}};
    for (const auto& report : reports) {
        const std::string text = ReportText(report.row, report.file);
        EXPECT_NE(text.find("Tax Reference: 1234567890"), std::string::npos) << report.row << ": " << text;
        // The demo client keeps no office prefix: there is no district to show.
        EXPECT_EQ(text.find("Tax District:"), std::string::npos) << report.row;
    }
}

}  // namespace
