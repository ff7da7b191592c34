// KQ.INI reading and writing.
#include <gtest/gtest.h>

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "base/datafolder.h"
#include "helpers/kqini.h"

namespace fs = std::filesystem;

namespace {

// Exercises KQ.INI through both of its interfaces: the handle calls (kq_iniopen, kq_iniread,
// kq_iniwrite, kq_iniclose) and the calls without a handle (kq::IniGetString, kq::IniSetString).
// Each test has a folder of its own, made the data folder before the test body runs, so both
// interfaces meet the same file. WriteIni puts exact bytes there and ReadIni takes them back,
// which lets a test compare the whole file and not just one value. A handle that was opened has to
// be closed by the test itself.
class IniTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test's name keep test programs running at the same time out of
        // each other's folders.
        folder_ = fs::temp_directory_path() / ("kqini_test_" + std::to_string(::getpid()) + "_" +
                                               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A run that was cut short may have left a folder of this name, and an old KQ.INI would
        // spoil the tests that need none.
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        kq::SetDataFolder(folder_.string());
    }
    void TearDown() override {
        // The setting outlives the fixture, so it is reset before the folder it names goes.
        kq::SetDataFolder("");
        fs::remove_all(folder_);
    }
    // Binary mode keeps CRLF and the byte order mark as given. The temporary stream closes at the
    // end of the statement, so the file is complete on return.
    void WriteIni(const std::string& text) { std::ofstream(folder_ / "KQ.INI", std::ios::binary) << text; }
    // A missing file comes back as an empty string, the same as an empty file.
    std::string ReadIni() const {
        std::ifstream in(folder_ / "KQ.INI", std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // `size` is what kq_iniread is told, not the real buffer, so truncation can be tested; it must
    // not exceed 128.
    std::string Read(KQ_INI* ini, const char* section, const char* key, const char* def, int size = 64) {
        char buf[128];
        kq_iniread(ini, section, key, def, buf, size);
        return buf;
    }
    fs::path folder_;
};

// The byte order mark stands before a comment, one comment holds an equals sign that could pass
// for a key, and [ctax2] begins like [CTAX], which would expose a match on the prefix alone.
const char* kSample =
    "\xEF\xBB\xBF; suite settings\r\n"
    "[CTAX]\r\n"
    "GATEWAYTEST=1\r\n"
    "  XML_UTR = 1234567890  \r\n"
    "# a comment = not a key\r\n"
    "XML_URI=\"https://example.test/submit\"\r\n"
    "\r\n"
    "[Reports]\r\n"
    "FontGroup=3,Draft £\r\n"
    "Empty=\r\n"
    "[ctax2]\r\n"
    "GATEWAYTEST=0\r\n";

TEST_F(IniTest, PathIsInTheDataFolder) {
    char path[512];
    ASSERT_EQ(kqcomini_path(path, sizeof path), 0);
    EXPECT_EQ(std::string(path), (folder_ / "KQ.INI").string());
    // Too small a buffer gives -1 and an empty string, never a cut path.
    char small[4];
    EXPECT_EQ(kqcomini_path(small, sizeof small), -1);
    EXPECT_STREQ(small, "");
}

TEST_F(IniTest, MissingFileDoesNotOpen) {
    char path[512];
    kqcomini_path(path, sizeof path);
    EXPECT_EQ(kq_iniopen(path), nullptr);
    EXPECT_EQ(kq_iniopen(nullptr), nullptr);
    EXPECT_EQ(kq::IniGetString("CTAX", "GATEWAYTEST", "0"), "0");
    // Reading through a null handle gives the default.
    EXPECT_EQ(Read(nullptr, "CTAX", "GATEWAYTEST", "0"), "0");
    kq_iniclose(nullptr);
}

TEST_F(IniTest, SectionsKeysDefaultsAndComments) {
    WriteIni(kSample);
    char path[512];
    kqcomini_path(path, sizeof path);
    KQ_INI* ini = kq_iniopen(path);
    ASSERT_NE(ini, nullptr);
    EXPECT_EQ(Read(ini, "CTAX", "GATEWAYTEST", "0"), "1");
    EXPECT_EQ(Read(ini, "ctax", "gatewaytest", "0"), "1");     // names match without regard to case
    EXPECT_EQ(Read(ini, "CTAX", "XML_UTR", ""), "1234567890");   // blanks trimmed
    EXPECT_EQ(Read(ini, "CTAX", "XML_URI", ""), "https://example.test/submit");
    EXPECT_EQ(Read(ini, "CTAX", "# a comment", "none"), "none");
    EXPECT_EQ(Read(ini, "CTAX", "FontGroup", "1,Final"), "1,Final");  // key of another section
    EXPECT_EQ(Read(ini, "Reports", "FontGroup", "1,Final"), "3,Draft £");
    EXPECT_EQ(Read(ini, "Reports", "Empty", "x"), "");                // present but empty is not missing
    EXPECT_EQ(Read(ini, "ctax2", "GATEWAYTEST", "9"), "0");
    EXPECT_EQ(Read(ini, "Nowhere", "Key", nullptr), "");
    EXPECT_EQ(Read(ini, "CTAX", "XML_UTR", "", 3), "12");             // buffer of 3 bytes
    // Ten bytes leave nine for text: "3,Draft " takes eight, and the two bytes of "£" would make
    // ten.
    EXPECT_EQ(Read(ini, "Reports", "FontGroup", "", 10), "3,Draft ");  // "£" does not fit whole
    EXPECT_EQ(kq_inireadint(ini, "CTAX", "GATEWAYTEST", 5), 1);
    // "3,Draft £" is not a number as a whole, so the default 5 comes back and not the leading 3.
    EXPECT_EQ(kq_inireadint(ini, "Reports", "FontGroup", 5), 5);
    EXPECT_EQ(kq_inireadint(ini, "Reports", "Missing", 7), 7);
    kq_iniclose(ini);
    EXPECT_EQ(kq::IniGetString("Reports", "FontGroup", ""), "3,Draft £");
}

TEST_F(IniTest, WriteKeepsCommentsAndOrderAndAddsWhatIsMissing) {
    WriteIni("; keep me\n[Reports]\nFontGroup=1,Final\n; trailing comment\n\n[Other]\nA=1\n");
    KQ_INI* ini = kq_iniopen(kq::IniPath().c_str());
    ASSERT_NE(ini, nullptr);
    // The section is found despite its case, and its heading keeps the spelling of the file.
    EXPECT_EQ(kq_iniwrite(ini, "reports", "FontGroup", "2,Draft"), 0);
    // A new key goes after the section's last key, ahead of the trailing comment.
    EXPECT_EQ(kq_iniwrite(ini, "Reports", "Extra", "x"), 0);
    EXPECT_EQ(kq_iniwrite(ini, "New", "Key", "v"), 0);
    EXPECT_EQ(kq_iniwrite(ini, "Other", "A", nullptr), 0);  // removes
    EXPECT_EQ(Read(ini, "Reports", "FontGroup", ""), "2,Draft");
    kq_iniclose(ini);
    EXPECT_EQ(ReadIni(),
              "; keep me\n[Reports]\nFontGroup=2,Draft\nExtra=x\n; trailing comment\n\n[Other]\n\n[New]\nKey=v\n");
    EXPECT_EQ(kq::IniGetString("New", "Key", ""), "v");
}

TEST_F(IniTest, WriteKeepsChangesMadeSinceTheOpen) {
    WriteIni("[A]\nx=1\n");
    KQ_INI* ini = kq_iniopen(kq::IniPath().c_str());
    ASSERT_NE(ini, nullptr);
    // The handle was opened before this line reached the file, so the next write must start from
    // the file as it now stands or y would be lost.
    ASSERT_TRUE(kq::IniSetString("A", "y", "2"));  // someone else writes meanwhile
    EXPECT_EQ(kq_iniwrite(ini, "A", "z", "3"), 0);
    kq_iniclose(ini);
    EXPECT_EQ(kq::IniGetString("A", "y", ""), "2");
    EXPECT_EQ(kq::IniGetString("A", "z", ""), "3");
}

TEST_F(IniTest, SetStringCreatesTheFile) {
    EXPECT_TRUE(kq::IniSetString("CTAX", "GATEWAYTEST", "1"));
    EXPECT_EQ(ReadIni(), "[CTAX]\nGATEWAYTEST=1\n");
    EXPECT_FALSE(kq::IniSetString("CTAX", "", "1"));
}

// A KQ.INI the system will not let the process read (permission denied) is not a missing one: setting a value, by
// its own or through an INI opened before, is refused and the file keeps every line. The superuser reads every file,
// so the setting is then made by a child running as "nobody", to whom the folder belongs but not the file.
TEST_F(IniTest, ASettingNeverWritesOverAFileThatCannotBeRead) {
    WriteIni("[PRACTICE]\nCLIENTSERVICES=1\n\n[CTAX]\nGATEWAYTEST=1\n");
    const std::string before = ReadIni();
    const std::string ini = kq::IniPath();
    // Opening it now gives the second write below a handle that already exists when the file
    // becomes unreadable.
    KQ_INI* opened = kq_iniopen(ini.c_str());  // read while it could be
    ASSERT_NE(opened, nullptr);
    const bool asNobody = ::geteuid() == 0;
    // With the folder its own, the child could create or replace files there, so only the
    // unreadable file stands in the way.
    if (asNobody) ASSERT_EQ(::chown(folder_.c_str(), 65534, 65534), 0);
    ASSERT_EQ(::chmod(ini.c_str(), 0), 0);
    const auto writes = [&] {  // 1 both refused, 2 either written
        const bool wrote = kq::IniSetString("REPORTS", "DATETIMESTAMP", "1") ||
                           kq_iniwrite(opened, "REPORTS", "SUPPRESSAGENTDETAILS", "1") == 0;
        return wrote ? 2 : 1;
    };
    int outcome = 0;
    if (asNobody) {
        // Only the child gives up its rights; the parent still needs them to restore the mode and
        // clear the folder.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Groups go before the user id, because a process that is no longer root may not
            // change them.
            if (::setgroups(0, nullptr) != 0 || ::setresgid(65534, 65534, 65534) != 0 ||
                ::setresuid(65534, 65534, 65534) != 0)
                ::_exit(3);
            ::_exit(writes());
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // A child ended by a signal has no exit code to read.
        ASSERT_TRUE(WIFEXITED(status));
        outcome = WEXITSTATUS(status);
    } else {
        outcome = writes();
    }
    kq_iniclose(opened);
    // Without this an ordinary user could not read the file back for the comparison below.
    ASSERT_EQ(::chmod(ini.c_str(), 0600), 0);
    EXPECT_EQ(outcome, 1) << "a setting went through (3: the child could not become nobody)";
    EXPECT_EQ(ReadIni(), before);
}

}  // namespace
