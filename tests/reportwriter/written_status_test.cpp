// A report that is closed names on the status line (and so in the transcript) each file it wrote, once, and never a
// file it could not write.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "base/datafolder.h"
#include "recordstore/kqerror.h"
#include "recordstore/kqhelpers.h"
#include "reportwriter/rp.h"
#include "useragent/agents.h"

namespace {

namespace fs = std::filesystem;

class WrittenStatusTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() / ("ctax_rp_status_" + std::to_string(::getpid()) + "_" +
                                               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        kq::SetDataFolder(folder_.string());
        rp_reset();
        kq::ClearErrors();
        strncpy2(block_.title, "Corporation Tax", sizeof block_.title);
    }
    void TearDown() override {
        rp_reset();
        kq::SetDataFolder("");
        fs::remove_all(folder_);
    }
    // Prints a line of the report with the outputs and closes it; answers rp_close.
    int PrintOneLine(std::uint16_t outputs, const char* file) {
        block_.output_flags = outputs;
        strncpy2(block_.output_file, file, sizeof block_.output_file);
        EXPECT_EQ(rp_openVV(2, &block_), 1);
        rp_print("Tax payable %s\n", "41,785.21");
        return rp_close(1);
    }
    std::string Reports() const { return (folder_ / "Reports").string(); }

    fs::path folder_;
    RP_INIT_t block_{};
    ua::ScriptAgent agent_;
};

TEST_F(WrittenStatusTest, ThePdfAndTheTextBesideAreNamed) {
    ua::ScopedAgent scoped(agent_);
    ASSERT_EQ(PrintOneLine(kRpOutputPdf | kRpOutputTextFile, "ACME01-VAR.pdf"), 1);
    const std::string status =
        "Corporation Tax written: " + Reports() + "/ACME01-VAR.pdf, " + Reports() + "/ACME01-VAR.txt";
    EXPECT_EQ(ua::StatusLine(), status);
    EXPECT_TRUE(agent_.transcript().Contains("status: " + status)) << agent_.transcript().Text();
}

TEST_F(WrittenStatusTest, AFileThatCouldNotBeWrittenIsNotNamed) {
    ua::ScopedAgent scoped(agent_);
    // A folder stands where the PDF would go: the PDF fails, the text beside it is written.
    fs::create_directories(folder_ / "Reports" / "ACME01-CT2.pdf");
    EXPECT_EQ(PrintOneLine(kRpOutputPdf | kRpOutputTextFile, "ACME01-CT2.pdf"), 0);
    EXPECT_EQ(ua::StatusLine(), "Corporation Tax written: " + Reports() + "/ACME01-CT2.txt");
    // Nothing written at all: the status line says nothing of files.
    ua::ShowStatus("before");
    fs::create_directories(folder_ / "Reports" / "ONLY.txt");
    EXPECT_EQ(PrintOneLine(kRpOutputTextFile, "ONLY.txt"), 0);
    EXPECT_EQ(ua::StatusLine(), "before");
    EXPECT_EQ(agent_.transcript().Text().find("ONLY.txt"), std::string::npos) << agent_.transcript().Text();
}

}  // namespace
