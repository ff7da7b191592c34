// The names of a folder's files as the store lists them: read once a phase of the folder's use, every time outside.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/datafolder.h"
#include "btrieve_test_util.h"
#include "recordstore/btrieve.h"
#include "recordstore/changes.h"

using namespace rstest;

namespace {

const char* const kWhere = "btrieve_folder_names_test.cpp";

bool Holds(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

class FolderNamesTest : public ::testing::Test {
protected:
    void SetUp() override { recordstore::CloseAllFiles(); }
    void TearDown() override {
        kq::EndFolderPhases();
        recordstore::CloseAllFiles();
    }
    TempFolder folder_;
};

TEST_F(FolderNamesTest, OutsideAPhaseEveryCallReadsTheFolder) {
    std::ofstream(folder_.File("DVCPELTD.KQL")) << "x";
    std::vector<std::string> names = recordstore::FolderFileNames(folder_.path());
    EXPECT_TRUE(Holds(names, "DVCPELTD.KQL"));
    EXPECT_FALSE(Holds(names, ".") || Holds(names, ".."));
    std::ofstream(folder_.File("dvcpother.kql")) << "x";
    std::filesystem::remove(folder_.File("DVCPELTD.KQL"));
    names = recordstore::FolderFileNames(folder_.path());
    EXPECT_TRUE(Holds(names, "dvcpother.kql"));
    EXPECT_FALSE(Holds(names, "DVCPELTD.KQL"));
    EXPECT_TRUE(recordstore::FolderFileNames(folder_.File("no such folder")).empty());
}

TEST_F(FolderNamesTest, WithinAPhaseTheFolderIsReadOnceUntilThisProcessMakesAFile) {
    std::ofstream(folder_.File("dvcpeltd.kql")) << "x";
    kq::BeginFolderPhase();
    EXPECT_TRUE(Holds(recordstore::FolderFileNames(folder_.path()), "dvcpeltd.kql"));
    // No other process makes a phase's files: what was listed holds...
    std::ofstream(folder_.File("dvcpbehind.kql")) << "x";
    EXPECT_FALSE(Holds(recordstore::FolderFileNames(folder_.path()), "dvcpbehind.kql"));
    // ...until this process makes a file through the store, or the next phase.
    ASSERT_EQ(_btcreate(folder_.c_str(), "dvcpmade.kql", PageSpec(), "", false, kWhere, __LINE__, 1), kBsOk);
    std::vector<std::string> names = recordstore::FolderFileNames(folder_.path());
    EXPECT_TRUE(Holds(names, "dvcpmade.kql"));
    EXPECT_TRUE(Holds(names, "dvcpbehind.kql"));
    std::ofstream(folder_.File("dvcpnext.kql")) << "x";
    kq::BeginFolderPhase();
    EXPECT_TRUE(Holds(recordstore::FolderFileNames(folder_.path()), "dvcpnext.kql"));
    kq::EndFolderPhases();
    std::ofstream(folder_.File("dvcpafter.kql")) << "x";
    EXPECT_TRUE(Holds(recordstore::FolderFileNames(folder_.path()), "dvcpafter.kql"));
}

// Within a phase, the folder named another way (relative to the current folder, with a slash at the end or "." steps)
// is the folder listed already; a file this process makes through the store is seen under every name.
TEST_F(FolderNamesTest, AFolderNamedTwoWaysIsReadOnceAPhase) {
    std::ofstream(folder_.File("dvcpeltd.kql")) << "x";
    const std::string relative =
        std::filesystem::path(folder_.path()).lexically_relative(std::filesystem::current_path()).string();
    kq::BeginFolderPhase();
    const std::uint64_t reads = recordstore::FolderReads();
    const std::vector<std::string> listed = recordstore::FolderFileNames(folder_.path());
    EXPECT_TRUE(Holds(listed, "dvcpeltd.kql"));
    for (const std::string& name : {relative, folder_.path() + "/", folder_.path() + "/./"})
        EXPECT_EQ(recordstore::FolderFileNames(name), listed) << name;
    EXPECT_EQ(recordstore::FolderReads(), reads + 1);
    ASSERT_EQ(_btcreate(folder_.c_str(), "dvcpmade.kql", PageSpec(), "", false, kWhere, __LINE__, 1), kBsOk);
    EXPECT_TRUE(Holds(recordstore::FolderFileNames(relative), "dvcpmade.kql"));
}

}  // namespace

namespace {

// The import makes two posting files a client in a folder of very many: under its own names they are looked for by
// one look at the name, never by reading the folder. A file of that name is replaced as before; one of another
// spelling only is left as it is beside the new file, which every look-up of the name finds from then on. Outside
// the scope a create still finds the other spelling and replaces it.
TEST_F(FolderNamesTest, FilesMadeUnderTheirOwnNamesAreNotLookedForByReadingTheFolder) {
    const auto make = [&](const char* name) {
        return _btcreate(folder_.c_str(), name, PageSpec(), "", true, kWhere, __LINE__, 1);
    };
    ASSERT_EQ(make("eltd001p.kql"), kBsOk);
    ASSERT_EQ(make("ELTD002P.KQL"), kBsOk);  // made under its lower-case name
    std::filesystem::rename(folder_.File("eltd002p.kql"), folder_.File("ELTD002P.KQL"));
    const std::vector<char> other = ReadAll(folder_.File("ELTD002P.KQL"));
    recordstore::CloseAllFiles();
    const std::uint64_t reads = recordstore::FolderReads();
    {
        const recordstore::CreateUnderOwnNames own(folder_.path());
        for (const char* name : {"eltd001p.kql", "ELTD002P.kql", "eltd003p.kql"}) EXPECT_EQ(make(name), kBsOk) << name;
    }
    EXPECT_EQ(recordstore::FolderReads(), reads);
    EXPECT_TRUE(std::filesystem::exists(folder_.File("eltd002p.kql")));
    EXPECT_EQ(ReadAll(folder_.File("ELTD002P.KQL")), other);  // left as it was
    KQ_FCB* fcb = nullptr;
    ASSERT_EQ(_btopen(&fcb, 0, 0, 2018, 18, folder_.c_str(), "ELTD002P.KQL", "", kBtModeNormal, kWhere, __LINE__, 1),
              kBsOk);
    std::memset(fcb->rec, 0, fcb->record_length);
    ASSERT_EQ(_bt(kBtInsert, fcb, 0, kWhere, __LINE__, 1), kBsOk);
    ASSERT_EQ(_btclose(&fcb, kWhere, __LINE__, 1), kBsOk);
    recordstore::CloseAllFiles();
    EXPECT_EQ(ReadAll(folder_.File("ELTD002P.KQL")), other);  // the look-up found the new file
    // Outside the scope: the other spelling alone is found by reading the folder, and replaced where it is.
    std::filesystem::remove(folder_.File("eltd002p.kql"));
    EXPECT_EQ(make("eltd002p.kql"), kBsOk);
    EXPECT_FALSE(std::filesystem::exists(folder_.File("eltd002p.kql")));
    EXPECT_GT(recordstore::FolderReads(), reads);
}

}  // namespace
