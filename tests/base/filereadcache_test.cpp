// A settings file read once and kept while it stays as it was: what it reads again and when.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <fstream>
#include <string>

#include "base/datafolder.h"
#include "base/filereadcache.h"
#include "base/registry.h"
#include "base_test_folder.h"

namespace {

class FileReadCacheTest : public DataFolderTest {
protected:
    std::string Path() const { return (folder_ / "settings.txt").string(); }
    void Write(const std::string& text) const { std::ofstream(Path(), std::ios::binary | std::ios::trunc) << text; }
    // The file's times put an hour back, as a file not changed lately has them.
    void Age(const std::string& path) const {
        struct stat st {};
        ASSERT_EQ(::stat(path.c_str(), &st), 0);
        timespec times[2] = {st.st_atim, st.st_mtim};
        times[0].tv_sec -= 3600;
        times[1].tv_sec -= 3600;
        ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    }
    std::string Get(std::uint64_t writes = 0) {
        return cache_.Get(Path(), writes, [this](const std::string& path) {
            ++reads_;
            const kq::FileText file = kq::ReadFileText(path);
            return file.read ? file.text : std::string("(none)");
        });
    }
    kq::FileReadCache<std::string> cache_;
    int reads_ = 0;
};

TEST_F(FileReadCacheTest, AFileChangedWithinTheLastSecondsIsReadAtEveryLookOutsideAPhase) {
    // Its change time is now (even with the modification time put back): a change in place within the same tick
    // would leave every time as it is, so what was read cannot be vouched for yet.
    Write("a=1\n");
    Age(Path());
    EXPECT_EQ(Get(), "a=1\n");
    EXPECT_EQ(Get(), "a=1\n");
    EXPECT_EQ(reads_, 2);
}

TEST_F(FileReadCacheTest, ChangesBehindItsBackAreSeenOutsideAPhase) {
    Write("a=1\n");
    Age(Path());
    EXPECT_EQ(Get(), "a=1\n");
    // Changed in place to the same size, its modification time put back as it was: the change time still differs.
    struct stat before {};
    ASSERT_EQ(::stat(Path().c_str(), &before), 0);
    Write("a=2\n");
    timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, Path().c_str(), times, 0), 0);
    EXPECT_EQ(Get(), "a=2\n");
    // Changed again at once, within the clock's tick: read again while the file is that recent.
    Write("a=3\n");
    EXPECT_EQ(Get(), "a=3\n");
    Write("a=4\n");
    EXPECT_EQ(Get(), "a=4\n");
    // Replaced, removed, made again.
    std::ofstream(Path() + ".new") << "b=1\n";
    ASSERT_EQ(::rename((Path() + ".new").c_str(), Path().c_str()), 0);
    EXPECT_EQ(Get(), "b=1\n");
    std::filesystem::remove(Path());
    EXPECT_EQ(Get(), "(none)");
    Write("c=1\n");
    EXPECT_EQ(Get(), "c=1\n");
}

TEST_F(FileReadCacheTest, WithinAPhaseOnlyThisProcesssOwnWritesAreLookedFor) {
    Write("a=1\n");
    kq::BeginFolderPhase();
    EXPECT_EQ(Get(), "a=1\n");
    const int reads = reads_;
    // A phase's files are changed by no other process: what this one read holds for the rest of the phase...
    Write("a=2\n");
    EXPECT_EQ(Get(), "a=1\n");
    EXPECT_EQ(reads_, reads);
    // ...until it writes the file itself (its count of writes moves on), or the next phase.
    EXPECT_EQ(Get(1), "a=2\n");
    Write("a=3\n");
    kq::BeginFolderPhase();
    EXPECT_EQ(Get(1), "a=3\n");
    kq::EndFolderPhases();
    Write("a=4\n");
    EXPECT_EQ(Get(1), "a=4\n");
}

TEST_F(FileReadCacheTest, AnotherFileIsReadForItself) {
    Write("a=1\n");
    Age(Path());
    EXPECT_EQ(Get(), "a=1\n");
    kq::SetDataFolder((folder_ / "other").string());
    std::filesystem::create_directories(folder_ / "other");
    std::ofstream((folder_ / "other" / "settings.txt").string()) << "z=9\n";
    EXPECT_EQ(cache_.Get((folder_ / "other" / "settings.txt").string(), 0,
                         [](const std::string& path) { return kq::ReadFileText(path).text; }),
              "z=9\n");
    EXPECT_EQ(Get(), "a=1\n");
}

// Within a phase, the same file asked for by other names (relative to the current folder, with "." steps and doubled
// slashes) is the file read already; this process's write of it is seen whichever name asks.
TEST_F(FileReadCacheTest, AFileNamedTwoWaysIsReadOnce) {
    Write("a=1\n");
    kq::BeginFolderPhase();
    EXPECT_EQ(Get(), "a=1\n");
    ASSERT_EQ(reads_, 1);
    const auto read = [this](const std::string& path) {
        ++reads_;
        return kq::ReadFileText(path).text;
    };
    const std::string relative = std::filesystem::path(Path()).lexically_relative(std::filesystem::current_path()).string();
    const std::string dotted = (folder_ / "." / "settings.txt").string();
    const std::string doubled = folder_.string() + "//settings.txt";
    for (const std::string& name : {relative, dotted, doubled}) EXPECT_EQ(cache_.Get(name, 0, read), "a=1\n") << name;
    EXPECT_EQ(reads_, 1);
    Write("a=22\n");
    EXPECT_EQ(cache_.Get(relative, 1, read), "a=22\n");
    EXPECT_EQ(reads_, 2);
    kq::EndFolderPhases();
}

// The settings file: readers share what was read, and see every write, this process's or another's.
TEST_F(FileReadCacheTest, SettingsReadersSeeEveryWrite) {
    namespace reg = kq::registry;
    const std::string key = std::string(reg::kProductRoot) + "\\Toolbar";
    ASSERT_TRUE(reg::SetDword(key, "Choice", 1));
    Age(reg::SettingsPath());
    std::uint32_t value = 0;
    ASSERT_TRUE(reg::GetDword(key, "Choice", &value));
    EXPECT_EQ(value, 1u);
    kq::BeginFolderPhase();
    ASSERT_TRUE(reg::GetDword(key, "Choice", &value));
    ASSERT_TRUE(reg::SetDword(key, "Choice", 2));  // this process's own write, within the phase
    ASSERT_TRUE(reg::GetDword(key, "Choice", &value));
    EXPECT_EQ(value, 2u);
    EXPECT_TRUE(reg::KeyExists(key));
    kq::EndFolderPhases();
    // Another program's edit, in place and the same size, outside a phase.
    std::string text;
    {
        std::ifstream in(reg::SettingsPath(), std::ios::binary);
        text.assign(std::istreambuf_iterator<char>(in), {});
    }
    const auto at = text.find("dword:00000002");
    ASSERT_NE(at, std::string::npos);
    text.replace(at, 14, "dword:00000007");
    std::ofstream(reg::SettingsPath(), std::ios::binary | std::ios::trunc) << text;
    ASSERT_TRUE(reg::GetDword(key, "Choice", &value));
    EXPECT_EQ(value, 7u);
    // A damaged line written behind its back is found by the check.
    std::ofstream(reg::SettingsPath(), std::ios::binary | std::ios::app) << "not a line\n";
    std::string why;
    EXPECT_FALSE(reg::CheckSettingsFile(reg::SettingsPath(), &why));
    EXPECT_NE(why.find("line"), std::string::npos) << why;
}

}  // namespace
