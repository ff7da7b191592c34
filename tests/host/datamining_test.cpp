// ctax init installing the CT600 schema, and ctax mine on the demo practice and on bad input.
#include <gtest/gtest.h>

#include <string>

#include "bustax/xsdsearch.h"
#include "ctax_runner.h"

namespace {

using ctaxtest::Ctax;
using ctaxtest::Q;
namespace fs = std::filesystem;

// Drives the ctax command against the fixture's folder dir_ and judges it by exit code, its two
// output streams and the files it leaves. One test reads the installed schema through XSDSearch;
// the other two import the demo practice before mining. The mining runs depend on their order: the
// later ones expect nothing written because the first has stored the records.
class MineTest : public ctaxtest::DataFolderTest {};

// No command is run here, so the schema files must already be in dir_ when the fixture's set-up
// ends.
TEST_F(MineTest, InitInstallsTheReturnSchemaWhereTheSummaryLooks) {
    const XSDSearch xsd(dir_.string(), kCT600SchemaRelativePath);
    ASSERT_TRUE(xsd.isLoaded());
    // Index 2 is the third item, so this checks the order of the list as well as its wording.
    EXPECT_EQ(xsd.GetXSDEnumerationItemList("NoAccountsReason", true).at(2), "Not within charge to CT");
    EXPECT_TRUE(fs::exists(dir_ / "Tax Files" / "Return Files" / "envelope-v2-0-HMRC.xsd"));
    EXPECT_TRUE(fs::exists(dir_ / "Tax Files" / "Return Files" / "xmldsig-core-schema.xsd"));
}

TEST_F(MineTest, TheDemoPracticeIsMinedOnceAndASecondRunRewritesNothingUnchanged) {
    ASSERT_NO_FATAL_FAILURE(ImportDemo());
    const auto first = Ctax("mine " + Q(dir_));
    EXPECT_EQ(first.code, 0) << first.err;
    EXPECT_NE(first.out.find("LONG03      1 period(s) computed, 2 record(s) written"), std::string::npos) << first.out;
    // The leading newline ties the count to the start of its line; a total of 19 would otherwise
    // match too.
    EXPECT_NE(first.out.find("\n9 record(s) written\n"), std::string::npos) << first.out;
    // The mined periods are computed again; their figures are as they were, so no record is written.
    const auto second = Ctax("mine " + Q(dir_));
    EXPECT_EQ(second.code, 0) << second.err;
    EXPECT_NE(second.out.find("LONG03      1 period(s) computed, 0 record(s) written"), std::string::npos) << second.out;
    EXPECT_NE(second.out.find("\n0 record(s) written\n"), std::string::npos) << second.out;

    // One client: its records are there already and hold its figures.
    const auto one = Ctax("mine " + Q(dir_) + " --client acme01");
    EXPECT_EQ(one.code, 0) << one.err;
    // The id was given as acme01 and comes back as ACME01, so the option finds a client whatever
    // the case.
    EXPECT_NE(one.out.find("ACME01      1 period(s) computed, 0 record(s) written"), std::string::npos) << one.out;
}

TEST_F(MineTest, BadInputIsRefusedWithItsReasonAndWritesNothing) {
    ASSERT_NO_FATAL_FAILURE(ImportDemo());
    // Taken after the import, so the comparison at the end covers the refused commands alone.
    const auto before = ctaxtest::Snapshot(dir_);
    struct Case {
        std::string args;
        std::string reason;
    };
    // Write is used for the path it returns: the file gives way to an empty directory of the same
    // name, a folder that exists but holds no data.
    const fs::path notData = Write("plain", "");
    fs::remove(notData);
    fs::create_directories(notData);
    const Case cases[] = {
        {"mine " + Q(dir_) + " --client NOSUCH", "no client \"NOSUCH\""},
        {"mine " + Q(notData), "is not a data folder"},
        {"mine " + Q(dir_) + " --client", "--client needs a value"},
        {"mine", "mine needs a data folder"},
        {"mine " + Q(dir_) + " --period 2024-03-31", "unknown option --period"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const auto r = Ctax(c.args);
        EXPECT_NE(r.code, 0);
        EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
        EXPECT_TRUE(r.out.empty()) << r.out;
    }
    EXPECT_TRUE(ctaxtest::Snapshot(dir_) == before) << "the data folder changed";
    EXPECT_TRUE(fs::is_empty(notData));
    EXPECT_EQ(Ctax("mine --help").code, 0);
}

}  // namespace
