// The printed reports of a data folder whose path is long, with a configuration folder beside it as long (as the
// gateway's credentials keep): `ctax report` writes its PDFs and ends cleanly. The font library the PDF writer uses
// loses a little memory of its own reading its configuration when that folder's path is long (94 characters or
// more); the tests' leak checker is told of that library's leak alone (tests/lsan-suppressions.txt), so anything
// this program itself leaks still fails the run.
#include <gtest/gtest.h>

#include <string>

#include "ctax_runner.h"

namespace {

using namespace ctaxtest;

class PrintedFromLongFoldersTest : public DataFolderTest {};

TEST_F(PrintedFromLongFoldersTest, ReportsOfALongNamedFolderWithItsConfigurationBesideItEndCleanly) {
    ASSERT_NO_FATAL_FAILURE(ImportDemo());
    // The demo copied to a folder of a long name, its configuration folder named after it.
    const fs::path folder = dir_.string() + "_" + std::string(60, 'd') + "/" + std::string(60, 'e');
    written_.push_back(folder.parent_path());
    fs::create_directories(folder.parent_path());
    fs::copy(dir_, folder, fs::copy_options::recursive);
    const std::string config = folder.string() + "_configuration";
    ASSERT_GE(config.size(), 150u);
    fs::create_directories(config);
    const ScopedEnv configuration("XDG_CONFIG_HOME", config);
    for (const int row : {10, 14}) {
        SCOPED_TRACE(row);
        const fs::path out = folder.parent_path() / ("row" + std::to_string(row));
        const Result r = Ctax("report " + Q(folder) + " --client ACME01 --row " + std::to_string(row) + " --out " +
                              Q(out));
        EXPECT_EQ(r.code, 0) << r.err << r.out;
        EXPECT_EQ(r.err.find("LeakSanitizer"), std::string::npos) << r.err;
        bool pdf = false;
        if (fs::exists(out))
            for (const auto& e : fs::directory_iterator(out)) pdf = pdf || (e.path().extension() == ".pdf" &&
                                                                              fs::file_size(e.path()) > 1000);
        EXPECT_TRUE(pdf) << r.out;
    }
}

}  // namespace
