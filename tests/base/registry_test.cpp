// The settings file that stands for the registry.
#include <gtest/gtest.h>

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "base/registry.h"
#include "base_test_folder.h"

namespace reg = kq::registry;

namespace {

const std::string kDraft = "Software\\Kestrel Quorum\\Vazivudi Rur\\Toolbar\\Vazivudi Rur Toolbar Draft Return";
const std::string kFinal = "Software\\Kestrel Quorum\\Vazivudi Rur\\Toolbar\\Vazivudi Rur Toolbar Final Return";

class RegistryTest : public DataFolderTest {
protected:
    std::string FileText() const {
        std::ifstream in(reg::SettingsPath(), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

TEST_F(RegistryTest, MissingValuesReadAsMissing) {
    std::string text = "untouched";
    std::uint32_t number = 99;
    EXPECT_FALSE(reg::GetString(kDraft, "Choice", &text));
    EXPECT_FALSE(reg::GetDword(kDraft, "Choice", &number));
    EXPECT_EQ(text, "untouched");
    EXPECT_EQ(number, 99u);
    EXPECT_FALSE(reg::KeyExists(kDraft));
}

TEST_F(RegistryTest, StringAndDwordRoundTripAndPersist) {
    ASSERT_TRUE(reg::SetDword(kDraft, "Choice", 51));
    ASSERT_TRUE(reg::SetString(kFinal, "LastDirectory", "C:\\Reports \"2024\"\nnext £ ✓"));
    ASSERT_TRUE(reg::SetString(kFinal, "", "default"));

    // Another "process" start: nothing is cached, everything comes from the file.
    kq::SetDataFolder("");
    kq::SetDataFolder(folder_.string());
    std::uint32_t choice = 0;
    EXPECT_TRUE(reg::GetDword(kDraft, "Choice", &choice));
    EXPECT_EQ(choice, 51u);
    std::string text;
    EXPECT_TRUE(reg::GetString(kFinal, "LastDirectory", &text));
    EXPECT_EQ(text, "C:\\Reports \"2024\"\nnext £ ✓");
    EXPECT_TRUE(reg::GetString(kFinal, "", &text));
    EXPECT_EQ(text, "default");

    // Types do not mix.
    EXPECT_FALSE(reg::GetString(kDraft, "Choice", &text));
    EXPECT_FALSE(reg::GetDword(kFinal, "LastDirectory", &choice));
}

TEST_F(RegistryTest, NamesMatchWithoutCaseAndRootPrefixIsIgnored) {
    ASSERT_TRUE(reg::SetDword("HKEY_CURRENT_USER\\" + kDraft + "\\", "Choice", 50));
    std::uint32_t v = 0;
    EXPECT_TRUE(reg::GetDword("software\\kestrel quorum\\vazivudi rur\\toolbar\\vazivudi rur toolbar draft return",
                              "CHOICE", &v));
    EXPECT_EQ(v, 50u);
    ASSERT_TRUE(reg::SetDword(kDraft, "choice", 51));  // replaces, keeps one value
    EXPECT_EQ(reg::ValueNames(kDraft), std::vector<std::string>{"Choice"});
    EXPECT_TRUE(reg::GetDword(kDraft, "Choice", &v));
    EXPECT_EQ(v, 51u);
}

TEST_F(RegistryTest, ReplacingChangesTheType) {
    ASSERT_TRUE(reg::SetString(kDraft, "Choice", "CT600"));
    ASSERT_TRUE(reg::SetDword(kDraft, "Choice", 0xFFFFFFFFu));
    std::uint32_t v = 0;
    EXPECT_TRUE(reg::GetDword(kDraft, "Choice", &v));
    EXPECT_EQ(v, 0xFFFFFFFFu);
    EXPECT_FALSE(reg::GetString(kDraft, "Choice", nullptr));
}

TEST_F(RegistryTest, DeleteValueAndKeyWithSubKeys) {
    ASSERT_TRUE(reg::SetDword(kDraft, "Choice", 51));
    ASSERT_TRUE(reg::SetDword(kDraft, "Other", 1));
    ASSERT_TRUE(reg::SetDword(kFinal, "Choice", 53));
    ASSERT_TRUE(reg::SetString(std::string(reg::kProductRoot), "Keep", "yes"));

    EXPECT_TRUE(reg::DeleteValue(kDraft, "Choice"));
    EXPECT_TRUE(reg::DeleteValue(kDraft, "Choice"));  // already gone
    EXPECT_FALSE(reg::GetDword(kDraft, "Choice", nullptr));
    EXPECT_TRUE(reg::GetDword(kDraft, "Other", nullptr));

    const std::string toolbar = std::string(reg::kProductRoot) + "\\Toolbar";
    EXPECT_EQ(reg::SubKeyNames(toolbar),
              (std::vector<std::string>{"Vazivudi Rur Toolbar Draft Return", "Vazivudi Rur Toolbar Final Return"}));
    EXPECT_TRUE(reg::KeyExists(toolbar));
    EXPECT_TRUE(reg::DeleteKey(toolbar));
    EXPECT_FALSE(reg::KeyExists(toolbar));
    EXPECT_FALSE(reg::GetDword(kFinal, "Choice", nullptr));
    std::string keep;
    EXPECT_TRUE(reg::GetString(reg::kProductRoot, "Keep", &keep));  // the parent stays
    EXPECT_EQ(keep, "yes");
}

TEST_F(RegistryTest, FileIsReadableTextAndReplacedWhole) {
    ASSERT_TRUE(reg::SetDword(kDraft, "Choice", 51));
    ASSERT_TRUE(reg::SetString(kDraft, "Path", "a\\b"));
    const std::string text = FileText();
    EXPECT_NE(text.find("[" + kDraft + "]\n\"Choice\"=dword:00000033\n\"Path\"=\"a\\\\b\"\n"), std::string::npos);
    // No temporary files are left behind.
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder_))
        files += entry.path().filename().string().find(".tmp") == std::string::npos ? 0 : 1;
    EXPECT_EQ(files, 0);
}

TEST_F(RegistryTest, UnreadableFileIsNeverRewritten) {
    {
        std::ofstream out(reg::SettingsPath(), std::ios::binary);
        out << "[Software\\X]\n\"A\"=dword:00000001\nthis line is damaged\n";
    }
    const std::string before = FileText();
    EXPECT_FALSE(reg::SetDword("Software\\X", "B", 2));
    EXPECT_FALSE(reg::DeleteKey("Software\\X"));
    EXPECT_EQ(FileText(), before);
    std::uint32_t v = 0;
    EXPECT_TRUE(reg::GetDword("Software\\X", "A", &v));  // what can be read still reads
    EXPECT_EQ(v, 1u);
}

// A settings file the system will not let the process read (permission denied) is not an empty one: a write is
// refused and the file keeps every setting. The superuser reads every file, so the write is then made by a child
// running as "nobody", to whom the folder belongs but not the file.
TEST_F(RegistryTest, AFileThatCannotBeReadIsNeverWrittenOver) {
    {
        std::ofstream out(reg::SettingsPath(), std::ios::binary);
        out << "[Software\\X]\n\"A\"=dword:00000001\n";
    }
    const std::string before = FileText();
    const bool asNobody = ::geteuid() == 0;
    if (asNobody) ASSERT_EQ(::chown(folder_.c_str(), 65534, 65534), 0);
    ASSERT_EQ(::chmod(reg::SettingsPath().c_str(), 0), 0);
    int refused = 0;  // 1 when both writes were refused, 2 when either went through
    if (asNobody) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            if (::setgroups(0, nullptr) != 0 || ::setresgid(65534, 65534, 65534) != 0 ||
                ::setresuid(65534, 65534, 65534) != 0)
                ::_exit(3);
            const bool wrote = reg::SetDword("Software\\X", "B", 2) || reg::DeleteKey("Software\\X");
            ::_exit(wrote ? 2 : 1);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        refused = WEXITSTATUS(status);
    } else {
        refused = reg::SetDword("Software\\X", "B", 2) || reg::DeleteKey("Software\\X") ? 2 : 1;
    }
    ASSERT_EQ(::chmod(reg::SettingsPath().c_str(), 0600), 0);
    EXPECT_EQ(refused, 1) << "a write went through (3: the child could not become nobody)";
    EXPECT_EQ(FileText(), before);
}

TEST_F(RegistryTest, BadKeysAreRefused) {
    EXPECT_FALSE(reg::SetDword("", "A", 1));
    EXPECT_FALSE(reg::SetDword("HKEY_CURRENT_USER\\", "A", 1));
    EXPECT_FALSE(reg::SetString("Software\\Bad\nKey", "A", "x"));
    EXPECT_FALSE(reg::DeleteKey(""));
    EXPECT_FALSE(std::filesystem::exists(reg::SettingsPath()));
}

TEST_F(RegistryTest, ConcurrentWritersLoseNothing) {
    constexpr int kThreads = 4, kEach = 25;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < kEach; ++i)
                reg::SetDword(kDraft, "v" + std::to_string(t) + "_" + std::to_string(i), static_cast<unsigned>(i));
        });
    for (auto& th : threads) th.join();
    EXPECT_EQ(reg::ValueNames(kDraft).size(), static_cast<std::size_t>(kThreads * kEach));
}

}  // namespace
