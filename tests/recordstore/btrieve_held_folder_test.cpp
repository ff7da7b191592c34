// Phases of the folder's use one after another while the folder stays held: a file found in an earlier one is not
// looked for or at again, yet every get still sees what other connections committed; once the folder was let go (or
// another folder taken), a file replaced meanwhile is opened afresh. A file written within phases has its log copied
// in when it really closes.
#include <sqlite3.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "base/datafolder.h"
#include "btrieve_test_util.h"
#include "recordstore/btrieve.h"

using namespace rstest;

namespace {

const char* const kHere = "btrieve_held_folder_test";
constexpr int kRecord = 2018;
constexpr int kMarkAt = 30;  // a byte of the record's data that tells one content from another

KQ_FCB* OpenPages(const TempFolder& folder, const char* name) {
    KQ_FCB* f = nullptr;
    _btopen(&f, 0, 0, kRecord, 18, folder.c_str(), name, "", kBtModeNormal, kHere, __LINE__, 0);
    return f;
}

// Makes `name` with one record of client `client` marked `mark`.
bool MakeFile(const TempFolder& folder, const char* name, std::uint32_t client, unsigned char mark) {
    if (const int s = _btcreate(folder.c_str(), name, PageSpec(), "", false, kHere, __LINE__, 0); s != kBsOk) {
        ADD_FAILURE() << name << " not made: status " << s;
        return false;
    }
    KQ_FCB* f = OpenPages(folder, name);
    if (f == nullptr) {
        ADD_FAILURE() << name << " not opened";
        return false;
    }
    std::memset(f->rec, 0, kRecord);
    PageKey(f->rec, 1, client, 0, 6, 0);
    f->rec[kMarkAt] = static_cast<char>(mark);
    const int status = _bt(kBtInsert, f, 0, kHere, __LINE__, 0);
    _btclose(&f, kHere, __LINE__, 0);
    if (status != kBsOk) ADD_FAILURE() << name << ": the record not inserted: status " << status;
    return status == kBsOk;
}

// The mark of the first record as a get through a new block on `name` finds it; -1 when there is none.
int MarkSeen(const TempFolder& folder, const char* name) {
    KQ_FCB* f = OpenPages(folder, name);
    if (f == nullptr) return -1;
    const int mark = _bt(kBtGetFirst, f, 0, kHere, __LINE__, 0) == kBsOk ? static_cast<unsigned char>(f->rec[kMarkAt])
                                                                         : -1;
    _btclose(&f, kHere, __LINE__, 0);
    return mark;
}

// Commits `mark` into the first record of the file through a connection of its own, as another process would.
bool MarkElsewhere(const std::string& path, unsigned char mark) {
    sqlite3* db = nullptr;
    bool done = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK;
    std::vector<unsigned char> data;
    sqlite3_stmt* get = nullptr;
    if (done && sqlite3_prepare_v2(db, "SELECT data FROM records ORDER BY id LIMIT 1", -1, &get, nullptr) == SQLITE_OK &&
        sqlite3_step(get) == SQLITE_ROW) {
        const auto* p = static_cast<const unsigned char*>(sqlite3_column_blob(get, 0));
        data.assign(p, p + sqlite3_column_bytes(get, 0));
    }
    sqlite3_finalize(get);
    if (data.size() <= std::size_t(kMarkAt)) data.resize(kMarkAt + 1, 0);
    data[kMarkAt] = mark;
    sqlite3_stmt* put = nullptr;
    done = done && sqlite3_prepare_v2(db, "UPDATE records SET data = ?1 WHERE id = (SELECT min(id) FROM records)", -1,
                                      &put, nullptr) == SQLITE_OK;
    if (done) {
        sqlite3_bind_blob(put, 1, data.data(), int(data.size()), SQLITE_TRANSIENT);
        done = sqlite3_step(put) == SQLITE_DONE && sqlite3_changes(db) == 1;
    }
    sqlite3_finalize(put);
    sqlite3_close(db);
    return done;
}

class HeldFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        recordstore::CloseAllFiles();
        kq::SetDataFolder(folder_.path());
        kq::EndFolderPhases();
        ASSERT_TRUE(MakeFile(folder_, "pages.kql", 1, 10));
    }
    void TearDown() override {
        kq::EndFolderPhases();
        recordstore::CloseAllFiles();
        kq::SetDataFolder("");
    }
    TempFolder folder_;
};

TEST(FolderHeldSince, IsTheFirstPhaseOfTheRunOfPhasesTheFolderIsHeldThrough) {
    TempFolder one, two;
    kq::SetDataFolder(one.path());
    kq::EndFolderPhases();
    EXPECT_EQ(kq::FolderHeldSince(), 0u);
    kq::BeginFolderPhase();
    const std::uint64_t first = kq::FolderPhase();
    EXPECT_EQ(kq::FolderHeldSince(), first);
    kq::BeginFolderPhase();
    EXPECT_GT(kq::FolderPhase(), first);
    EXPECT_EQ(kq::FolderHeldSince(), first);
    // Let go, or another folder taken: the next phase begins another run.
    for (const bool anotherFolder : {false, true}) {
        if (anotherFolder)
            kq::SetDataFolder(two.path());
        else
            kq::EndFolderPhases();
        EXPECT_EQ(kq::FolderHeldSince(), 0u);
        kq::BeginFolderPhase();
        EXPECT_EQ(kq::FolderHeldSince(), kq::FolderPhase());
        EXPECT_GT(kq::FolderHeldSince(), first);
    }
    kq::EndFolderPhases();
    kq::SetDataFolder("");
}

TEST_F(HeldFolderTest, AnotherConnectionsCommitIsSeenInEveryPhaseWhileTheFolderIsHeld) {
    kq::BeginFolderPhase();
    ASSERT_EQ(MarkSeen(folder_, "pages.kql"), 10);
    const recordstore::FileCounters before = recordstore::Counters();
    for (unsigned char mark : {20, 21, 22}) {
        kq::BeginFolderPhase();
        ASSERT_TRUE(MarkElsewhere(folder_.File("pages.kql"), mark));
        EXPECT_EQ(MarkSeen(folder_, "pages.kql"), mark);
    }
    // The file found in the first phase served every later one.
    EXPECT_EQ(recordstore::Counters().real_opens, before.real_opens);
}

TEST_F(HeldFolderTest, AFileReplacedWhileTheFolderWasNotHeldIsOpenedAfresh) {
    TempFolder elsewhere, spare;
    struct Case {
        const char* name;
        bool anotherFolder;  // another folder taken between, else the folder let go
        unsigned char mark;  // the replacing file's
    };
    for (const Case& c : {Case{"let go", false, 77}, Case{"another folder", true, 88}}) {
        SCOPED_TRACE(c.name);
        // The file that will take its place, made aside and closed (whole on its own, no log beside it).
        ASSERT_TRUE(MakeFile(spare, "next.kql", 1, c.mark));
        recordstore::CloseIdleFiles();
        kq::BeginFolderPhase();
        ASSERT_GE(MarkSeen(folder_, "pages.kql"), 0);
        if (c.anotherFolder) {
            kq::SetDataFolder(elsewhere.path());
            kq::SetDataFolder(folder_.path());
        } else {
            kq::EndFolderPhases();
        }
        // Another file takes its place by rename, as an import's rollback puts a copy back.
        ASSERT_EQ(std::rename(spare.File("next.kql").c_str(), folder_.File("pages.kql").c_str()), 0);
        kq::BeginFolderPhase();
        EXPECT_EQ(MarkSeen(folder_, "pages.kql"), c.mark);
        kq::EndFolderPhases();
    }
}

TEST_F(HeldFolderTest, AFileWrittenWithinPhasesHoldsEveryRecordOnItsOwnOnceReallyClosed) {
    kq::BeginFolderPhase();
    for (std::uint32_t client = 2; client <= 4; ++client) {
        kq::BeginFolderPhase();
        KQ_FCB* f = OpenPages(folder_, "pages.kql");
        ASSERT_NE(f, nullptr);
        std::memset(f->rec, 0, kRecord);
        PageKey(f->rec, 1, client, 0, 6, 0);
        ASSERT_EQ(_bt(kBtInsert, f, 0, kHere, __LINE__, 0), kBsOk);
        _btclose(&f, kHere, __LINE__, 0);
    }
    recordstore::CloseIdleFiles();
    // The file alone, without its log: a copy of it holds all four records.
    WriteAll(folder_.File("copy.kql"), ReadAll(folder_.File("pages.kql")));
    KQ_FCB* f = OpenPages(folder_, "copy.kql");
    ASSERT_NE(f, nullptr);
    int records = 0;
    for (int op = kBtGetFirst; _bt(op, f, 0, kHere, __LINE__, 0) == kBsOk; op = kBtGetNext) ++records;
    _btclose(&f, kHere, __LINE__, 0);
    EXPECT_EQ(records, 4);
}

}  // namespace
