// A report's own output file is deleted only when it is a regular file of the output folder.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "outputs/computation_report/output/ReportOutputFile.h"
#include "recordstore/kqerror.h"

namespace {

namespace fs = std::filesystem;

// Each test works on its own tree under the temporary directory, with the process id in the name
// so that runs side by side don't collide. The output folder is one level below root_, which
// leaves room beside it for files a deletion must not reach.
class ReportOutputFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() / ("ctax_report_file_" + std::to_string(::getpid()));
        fs::remove_all(root_);
        folder_ = root_ / "Reports";
        fs::create_directories(folder_);
        // Tests assert on the error list as a whole, so entries left by an earlier test would
        // break the checks that it is empty.
        kq::ClearErrors();
    }
    void TearDown() override {
        kq::ClearErrors();
        fs::remove_all(root_);
    }
    // The temporary stream closes at the end of the statement, so the file is complete on disk
    // before the deletion is tried.
    static void Touch(const fs::path& p) { std::ofstream(p) << "old report"; }

    fs::path root_;
    fs::path folder_;
};

TEST_F(ReportOutputFileTest, RegularFileOfTheFolderIsDeletedByNameOrFullPath) {
    for (const bool fullPath : {false, true}) {
        SCOPED_TRACE(fullPath);
        Touch(folder_ / "ACME-VAR.pdf");
        const std::string name = fullPath ? (folder_ / "ACME-VAR.pdf").string() : "ACME-VAR.pdf";
        EXPECT_EQ(DeleteReportOutputFile(folder_.string(), name), ReportFileDeletion::Deleted);
        EXPECT_FALSE(fs::exists(folder_ / "ACME-VAR.pdf"));
        // Deleting again gives Absent, not Refused, and the check after the loop shows that a
        // missing file records no error.
        EXPECT_EQ(DeleteReportOutputFile(folder_.string(), name), ReportFileDeletion::Absent);
    }
    EXPECT_TRUE(kq::Errors().empty());
}

// An output folder named through ".." (as --out may name it) holds the file named by its full path either way.
TEST_F(ReportOutputFileTest, AFolderNamedThroughDotDotIsTheFolderItLeadsTo) {
    // This folder must exist, because the file system resolves ".." through a real directory.
    fs::create_directories(root_ / "elsewhere");
    const fs::path roundabout = root_ / "elsewhere" / ".." / "Reports";
    // The roundabout spelling is tried once for the folder and once for the file; comparing the
    // two strings by prefix would fail both ways.
    for (const auto& [folder, file] : {std::pair{roundabout, folder_ / "ACME-VAR.pdf"},
                                       std::pair{folder_, roundabout / "ACME-VAR.pdf"}}) {
        SCOPED_TRACE(folder.string() + " " + file.string());
        Touch(folder_ / "ACME-VAR.pdf");
        EXPECT_EQ(DeleteReportOutputFile(folder.string(), file.string()), ReportFileDeletion::Deleted);
        EXPECT_FALSE(fs::exists(folder_ / "ACME-VAR.pdf"));
    }
    EXPECT_TRUE(kq::Errors().empty());
}

TEST_F(ReportOutputFileTest, NamesOutsideTheFolderAreRefusedAndLeftInPlace) {
    Touch(root_ / "precious.txt");
    fs::create_directories(folder_ / "sub");
    Touch(folder_ / "sub" / "inner.txt");
    const std::string names[] = {
        "../precious.txt",
        (root_ / "precious.txt").string(),
        (folder_ / ".." / "precious.txt").string(),
        "sub/inner.txt",
        (folder_ / "sub" / "inner.txt").string(),
        "",
        ".",
        "..",
    };
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        // Cleared for each name, so that the error found below belongs to this refusal and not to
        // the one before.
        kq::ClearErrors();
        EXPECT_EQ(DeleteReportOutputFile(folder_.string(), name), ReportFileDeletion::Refused);
        EXPECT_FALSE(kq::Errors().empty()) << "the refusal is reported";
    }
    EXPECT_TRUE(fs::exists(root_ / "precious.txt"));
    EXPECT_TRUE(fs::exists(folder_ / "sub" / "inner.txt"));
}

TEST_F(ReportOutputFileTest, LinkAndFolderOfThatNameAreLeftInPlace) {
    Touch(root_ / "precious.txt");
    fs::create_symlink(root_ / "precious.txt", folder_ / "ACME-VAR.pdf");
    fs::create_directories(folder_ / "ACME-VAR.txt");
    EXPECT_EQ(DeleteReportOutputFile(folder_.string(), "ACME-VAR.pdf"), ReportFileDeletion::Refused);
    EXPECT_EQ(DeleteReportOutputFile(folder_.string(), "ACME-VAR.txt"), ReportFileDeletion::Refused);
    // Looks at the link itself, whereas fs::exists would follow it to precious.txt.
    EXPECT_TRUE(fs::is_symlink(folder_ / "ACME-VAR.pdf"));
    EXPECT_TRUE(fs::exists(root_ / "precious.txt"));
    EXPECT_TRUE(fs::is_directory(folder_ / "ACME-VAR.txt"));
}

}  // namespace
