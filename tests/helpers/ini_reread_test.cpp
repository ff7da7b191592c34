// KQ.INI read once for many look-ups: every change is still seen, whoever made it.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "base/datafolder.h"
#include "helpers/kqini.h"

namespace fs = std::filesystem;

namespace {

// Gives each test a data folder of its own, so the real settings are not touched. Changes are made
// directly to the file or through the library, and then read back by both reading routes.
class IniRereadTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and test name keep runs at the same time out of each other's folders.
        folder_ = fs::temp_directory_path() / ("kqini_reread_" + std::to_string(::getpid()) + "_" +
                                               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        kq::SetDataFolder(folder_.string());
    }
    void TearDown() override {
        // Any phase a test began is ended before the folder is switched and removed.
        kq::EndFolderPhases();
        kq::SetDataFolder("");
        fs::remove_all(folder_);
    }
    std::string Path() const { return kq::IniPath(); }
    void Write(const std::string& text) { std::ofstream(Path(), std::ios::binary | std::ios::trunc) << text; }
    // Moves the modification time back an hour and leaves the contents alone, so the file does not
    // look freshly written.
    void AgeKeepingSize() {
        struct stat st {};
        ASSERT_EQ(::stat(Path().c_str(), &st), 0);
        timespec times[2] = {st.st_atim, st.st_mtim};
        times[1].tv_sec -= 3600;
        ASSERT_EQ(::utimensat(AT_FDCWD, Path().c_str(), times, 0), 0);
    }
    // The second reading route, through an open handle. "(no file)" marks a failed open, apart
    // from "-", which marks a missing key.
    std::string ReadThroughOpen(const char* key) {
        KQ_INI* ini = kq_iniopen(Path().c_str());
        char value[64] = {};
        if (ini != nullptr) kq_iniread(ini, "CTAX", key, "-", value, sizeof value);
        kq_iniclose(ini);
        return ini != nullptr ? value : "(no file)";
    }
    fs::path folder_;
};

TEST_F(IniRereadTest, ChangesMadeBehindItsBackAreSeen) {
    Write("[CTAX]\nPOSTINGPATH=postings\nOWNER=A\n");
    AgeKeepingSize();
    EXPECT_EQ(kq::IniGetString("CTAX", "OWNER", "-"), "A");
    EXPECT_EQ(ReadThroughOpen("POSTINGPATH"), "postings");
    // Another program's edit in place, the same size, with the old modification time put back.
    struct stat before {};
    // Taken before the edit. "postings" and "postingz" have the same length, so with this time put
    // back neither size nor modification time gives the change away.
    ASSERT_EQ(::stat(Path().c_str(), &before), 0);
    Write("[CTAX]\nPOSTINGPATH=postingz\nOWNER=B\n");
    timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, Path().c_str(), times, 0), 0);
    EXPECT_EQ(kq::IniGetString("CTAX", "OWNER", "-"), "B");
    EXPECT_EQ(ReadThroughOpen("POSTINGPATH"), "postingz");
    // A damaged file is found by the check however recently it was read whole.
    std::string why;
    EXPECT_TRUE(kq::CheckIniFile(Path(), &why)) << why;
    Write("[CTAX]\nPOSTINGPATH=postings\nno setting here\n");
    EXPECT_FALSE(kq::CheckIniFile(Path(), &why));
    EXPECT_NE(why.find("line 3"), std::string::npos) << why;
    fs::remove(Path());
    EXPECT_EQ(ReadThroughOpen("OWNER"), "(no file)");
    EXPECT_FALSE(kq::CheckIniFile(Path(), &why));
    // With the file removed, the caller's default comes back and not the value read earlier.
    EXPECT_EQ(kq::IniGetString("CTAX", "OWNER", "gone"), "gone");
}

// Within one phase, a write by either route must be seen by both: B is written by IniSetString and
// C through a handle.
TEST_F(IniRereadTest, ThisProcesssWritesAreSeenWithinAPhase) {
    Write("[CTAX]\nOWNER=A\n");
    kq::BeginFolderPhase();
    EXPECT_EQ(kq::IniGetString("CTAX", "OWNER", "-"), "A");
    ASSERT_TRUE(kq::IniSetString("CTAX", "OWNER", "B"));
    EXPECT_EQ(kq::IniGetString("CTAX", "OWNER", "-"), "B");
    KQ_INI* ini = kq_iniopen(Path().c_str());
    ASSERT_NE(ini, nullptr);
    ASSERT_EQ(kq_iniwrite(ini, "CTAX", "OWNER", "C"), 0);
    // The handle is closed before the value is read back.
    kq_iniclose(ini);
    EXPECT_EQ(ReadThroughOpen("OWNER"), "C");
    EXPECT_EQ(kq::IniGetString("CTAX", "OWNER", "-"), "C");
    // The next phase looks at the file again: what another program wrote between two commands is seen.
    Write("[CTAX]\nOWNER=D\n");
    // The outside edit to D is only checked after a new phase begins; nothing is promised for a
    // read before that.
    kq::BeginFolderPhase();
    EXPECT_EQ(kq::IniGetString("CTAX", "OWNER", "-"), "D");
}

}  // namespace
