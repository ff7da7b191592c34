// The folder check reads a file whole only when it changed since a check last found it whole: a command after an
// untouched folder runs no quick check, yet a file damaged after a good check (in place, keeping its size, or taken
// away) is still named by every command, and stays named until it is mended.
#include <fstream>
#include <string>
#include <vector>

#include "ctax_runner.h"

namespace {

using namespace ctaxtest;

// The quick checks a command ran, as its record store's statement log shows them.
int QuickChecks(const fs::path& log) {
    std::ifstream in(log);
    int n = 0;
    for (std::string line; std::getline(in, line);)
        if (line.find("PRAGMA quick_check") != std::string::npos) ++n;
    return n;
}

class FolderCheckRecordTest : public DataFolderTest {
protected:
    // Runs a command with the store's statements logged; the quick checks it ran.
    int ChecksOf(const std::string& command, Result* result) {
        const fs::path log = dir_.string() + "_statements.log";
        written_.push_back(log);
        fs::remove(log);
        ScopedEnv logged("CTAX_STORE_LOG", log.string());
        *result = Ctax(command);
        return QuickChecks(log);
    }
};

TEST_F(FolderCheckRecordTest, AnUntouchedFolderIsNotReadWholeAgainButAChangedFileIs) {
    ASSERT_NO_FATAL_FAILURE(ImportDemo());
    const std::string compute = "compute " + Q(dir_) + " --client ACME01 --json";
    Result first, second, third;
    // The copied folder's files are new to the record: checked whole once.
    EXPECT_GT(ChecksOf(compute, &first), 10);
    ASSERT_EQ(first.code, 0) << first.err;
    // Nothing changed but what the compute wrote itself: nothing is read whole, and the figures are the same.
    EXPECT_EQ(ChecksOf(compute, &second), 0);
    ASSERT_EQ(second.code, 0) << second.err;
    EXPECT_EQ(second.out, first.out);
    // A listing reads no client's files and checks nothing either.
    Result listed;
    EXPECT_EQ(ChecksOf("clients " + Q(dir_), &listed), 0);
    EXPECT_EQ(listed.code, 0) << listed.err;
    // A file written by other means is checked whole again, and only that one.
    {
        const fs::path file = dir_ / "dvar1202.kql";
        const std::string bytes = Slurp(file);
        std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
    }
    EXPECT_EQ(ChecksOf(compute, &third), 1);
    EXPECT_EQ(third.code, 0) << third.err;
    EXPECT_EQ(third.out, first.out);
}

TEST_F(FolderCheckRecordTest, AFileDamagedAfterAGoodCheckIsNamedByEveryCommandUntilMended) {
    ASSERT_NO_FATAL_FAILURE(ImportDemo());
    const std::string compute = "compute " + Q(dir_) + " --client ACME01";
    ASSERT_EQ(Ctax(compute).code, 0);  // every file checked whole and recorded
    struct Case {
        std::string file;
        bool keepSize;  // overwritten in place with as many bytes, else cut short
    };
    const std::vector<Case> cases = {
        {"dvar1350.kql", true},          {"dvar1202.kql", false},         {"dvbo0100.kql", true},
        {"postings/eltd001p.kql", true}, {"dvcseltd.kql", false},         {"dvar1005.kql", true},
    };
    for (const Case& c : cases) {
        const fs::path file = dir_ / c.file;
        const std::string whole = Slurp(file);
        ASSERT_FALSE(whole.empty()) << c.file;
        std::string damaged = whole;
        if (c.keepSize) {
            // The pages past the file's header turned to rubbish, the size as it was.
            for (std::size_t i = 100; i < damaged.size(); ++i) damaged[i] = static_cast<char>('x' + i % 3);
        } else {
            damaged.resize(damaged.size() / 2);
        }
        std::ofstream(file, std::ios::binary | std::ios::trunc) << damaged;
        // Twice: a file found damaged is not taken as checked by the next command either.
        for (int round = 0; round < 2; ++round) {
            const Result r = Ctax(compute);
            EXPECT_EQ(r.code, 1) << c.file << " round " << round;
            EXPECT_NE(r.err.find(file.string()), std::string::npos) << c.file << ": " << r.err;
            EXPECT_TRUE(r.out.empty()) << c.file << ": " << r.out;
        }
        // Mended, it is taken again.
        std::ofstream(file, std::ios::binary | std::ios::trunc) << whole;
        const Result mended = Ctax(compute);
        EXPECT_EQ(mended.code, 0) << c.file << ": " << mended.err;
    }
}

TEST_F(FolderCheckRecordTest, ARecordThatIsCutShortOrForeignIsIgnored) {
    ASSERT_NO_FATAL_FAILURE(ImportDemo());
    const std::string compute = "compute " + Q(dir_) + " --client ACME01 --json";
    Result base;
    ASSERT_GT(ChecksOf(compute, &base), 10);
    ASSERT_EQ(ChecksOf(compute, &base), 0);
    ASSERT_EQ(base.code, 0) << base.err;
    const fs::path record = dir_ / ".ctax-checked";
    ASSERT_TRUE(fs::exists(record));
    const std::string kept = Slurp(record);
    const std::vector<std::string> broken = {
        kept.substr(0, kept.size() / 2),                    // cut short: no end mark
        "ctax-checked 1 999999\n" + kept.substr(kept.find('\n') + 1),  // another user's
        "rubbish\n",
    };
    for (const std::string& text : broken) {
        std::ofstream(record, std::ios::binary | std::ios::trunc) << text;
        Result r;
        EXPECT_GT(ChecksOf(compute, &r), 10) << text.substr(0, 40);
        EXPECT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(r.out, base.out);
    }
}

}  // namespace
