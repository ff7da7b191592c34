// File helpers: existence, forced copy and delete, atomic replacement and search.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>

#include "base/filemanagement.h"
#include "base_test_folder.h"

namespace fs = std::filesystem;

namespace {

class FileManagementTest : public DataFolderTest {
protected:
    std::string Path(const char* name) const { return (folder_ / name).string(); }
    void Write(const char* name, const std::string& text) { std::ofstream(folder_ / name, std::ios::binary) << text; }
    std::string Read(const char* name) const {
        std::ifstream in(folder_ / name, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

TEST_F(FileManagementTest, ExistenceCopyAndDelete) {
    Write("a.pdf", "content £");
    EXPECT_TRUE(CFileManagement::FileExist(Path("a.pdf").c_str()));
    EXPECT_FALSE(CFileManagement::FileExist(Path("b.pdf").c_str()));
    EXPECT_FALSE(CFileManagement::FileExist(folder_.c_str()));  // a folder is not a file
    EXPECT_FALSE(CFileManagement::FileExist(nullptr));

    Write("b.pdf", "old");
    fs::permissions(folder_ / "b.pdf", fs::perms::owner_read);
    EXPECT_TRUE(CFileManagement::ForceCopyFile(Path("a.pdf").c_str(), Path("b.pdf").c_str()));
    EXPECT_EQ(Read("b.pdf"), "content £");
    EXPECT_FALSE(CFileManagement::ForceCopyFile(Path("missing").c_str(), Path("b.pdf").c_str()));
    EXPECT_EQ(Read("b.pdf"), "content £");

    fs::permissions(folder_ / "b.pdf", fs::perms::owner_read);
    EXPECT_TRUE(CFileManagement::ForceDeleteFile(Path("b.pdf").c_str()));
    EXPECT_FALSE(fs::exists(folder_ / "b.pdf"));
    EXPECT_TRUE(CFileManagement::ForceDeleteFile(Path("b.pdf").c_str()));  // already gone
    fs::create_directory(folder_ / "dir");
    EXPECT_FALSE(CFileManagement::ForceDeleteFile(Path("dir").c_str()));
    EXPECT_TRUE(fs::exists(folder_ / "dir"));

    EXPECT_GT(CFileManagement::GetModificationTimestamp(Path("a.pdf").c_str()), 1600000000);
    EXPECT_EQ(CFileManagement::GetModificationTimestamp(Path("nothing").c_str()), 0);
}

TEST_F(FileManagementTest, AtomicReplaceFailsWithoutTouchingTheTarget) {
    fs::create_directory(folder_ / "target");
    Write("target/inner", "kept");
    EXPECT_FALSE(kq::ReplaceFileAtomically(Path("target"), "new"));  // a folder cannot be replaced by a file
    EXPECT_EQ(Read("target/inner"), "kept");
    EXPECT_FALSE(kq::ReplaceFileAtomically(Path("no/such/folder/file"), "x"));
    EXPECT_TRUE(kq::ReplaceFileAtomically(Path("fresh"), "one"));
    EXPECT_TRUE(kq::ReplaceFileAtomically(Path("fresh"), "two"));
    EXPECT_EQ(Read("fresh"), "two");
    int temporaries = 0;
    for (const auto& e : fs::directory_iterator(folder_))
        temporaries += e.path().filename().string().find(".tmp") != std::string::npos;
    EXPECT_EQ(temporaries, 0);
}

// The unsynced writes of a batch replace their targets whole or leave them as they were, as the synced ones do; the
// batch's one sync answers for the file system that holds a path, and fails for no path.
TEST_F(FileManagementTest, UnsyncedWritesReplaceWholeOrNotAtAllAndTheBatchIsSyncedOnce) {
    Write("source", "copied bytes");
    fs::create_directory(folder_ / "taken");
    Write("taken/inner", "kept");
    const struct {
        const char* name;
        std::function<bool(const std::string&)> write;
        const char* written;
    } cases[] = {
        {"text", [](const std::string& to) { return kq::ReplaceFileUnsynced(to, "new text"); }, "new text"},
        {"copy", [this](const std::string& to) { return kq::CopyFileUnsynced(Path("source"), to); }, "copied bytes"},
    };
    for (const auto& c : cases) {
        Write("target", "old");
        EXPECT_TRUE(c.write(Path("target"))) << c.name;
        EXPECT_EQ(Read("target"), c.written) << c.name;
        EXPECT_FALSE(c.write(Path("taken"))) << c.name;  // a folder cannot be replaced by a file
        EXPECT_EQ(Read("taken/inner"), "kept") << c.name;
        EXPECT_FALSE(c.write(Path("no/such/folder/file"))) << c.name;
    }
    EXPECT_FALSE(kq::CopyFileUnsynced(Path("missing"), Path("target")));
    EXPECT_EQ(Read("target"), "copied bytes");
    int temporaries = 0;
    for (const auto& e : fs::directory_iterator(folder_))
        temporaries += e.path().filename().string().find(".tmp") != std::string::npos;
    EXPECT_EQ(temporaries, 0);
    EXPECT_TRUE(kq::SyncFileSystemOf(folder_.string()));
    EXPECT_TRUE(kq::SyncFileSystemOf(Path("target")));
    EXPECT_FALSE(kq::SyncFileSystemOf(Path("missing")));
}

TEST_F(FileManagementTest, FindFilesByPattern) {
    for (const char* name : {"DVCP0001.KQL", "dvcp0002.kql", "dvcf0001.kql", "notes.txt", "dvcp.kql"}) Write(name, "");
    fs::create_directory(folder_ / "dvcp9999.kql");  // folders are not listed
    EXPECT_EQ(kq::FindFiles(folder_.string(), "dvcp*.kql"),
              (std::vector<std::string>{"DVCP0001.KQL", "dvcp.kql", "dvcp0002.kql"}));
    EXPECT_EQ(kq::FindFiles(folder_.string(), "dvc?0001.kql"),
              (std::vector<std::string>{"DVCP0001.KQL", "dvcf0001.kql"}));
    EXPECT_TRUE(kq::FindFiles((folder_ / "missing").string(), "*").empty());
    EXPECT_TRUE(kq::MatchFileName("abc", "*"));
    EXPECT_TRUE(kq::MatchFileName("", "*"));
    EXPECT_FALSE(kq::MatchFileName("abc", "ab"));
    EXPECT_TRUE(kq::MatchFileName("a.b.c", "*.c"));
    EXPECT_FALSE(kq::MatchFileName("a.b.cd", "*.c"));
}

}  // namespace
