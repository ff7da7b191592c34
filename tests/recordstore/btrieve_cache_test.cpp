// Record files kept open for the life of the process: opens served by the open connection, files replaced or
// deleted underneath, missing files, write batches, other processes' commits and kills.
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "btrieve_test_util.h"
#include "sqlite_integrity.h"
#include "recordstore/changes.h"

using namespace rstest;

namespace {

const char* const kHere = "btrieve_cache_test";
constexpr int kRecord = 2018;

KQ_FCB* OpenPages(const TempFolder& folder, const char* name, int mode = kBtModeNormal, int* status = nullptr) {
    KQ_FCB* f = nullptr;
    const int s = _btopen(&f, 0, 0, kRecord, 18, folder.c_str(), name, "", mode, kHere, __LINE__, 0);
    if (status != nullptr) *status = s;
    return f;
}

int Insert(KQ_FCB* f, std::uint32_t client, std::uint32_t seq, std::uint32_t version = 0) {
    std::memset(f->rec, 0, kRecord);
    PageKey(f->rec, 1, client, 0, 6, seq);
    Put(f->rec, 18, version);
    std::memset(f->rec + 22, int(seq & 0x7F) + 1, 1000);
    return _bt(kBtInsert, f, 0, kHere, __LINE__, 0);
}

// Records of `client`, or -1 when one of them is not whole.
int CountClient(KQ_FCB* f, std::uint32_t client) {
    int n = 0;
    PageKey(f->key, 1, client, 0, 0, 0);
    for (int s = _bt(kBtGetGreaterEqual, f, 0, kHere, __LINE__, 0); s == kBsOk && Take<std::uint32_t>(f->rec, 2) == client;
         s = _bt(kBtGetNext, f, 0, kHere, __LINE__, 0)) {
        const std::uint32_t seq = Take<std::uint32_t>(f->rec, 14);
        for (int j = 22; j < 1022; ++j)
            if (f->rec[j] != char(int(seq & 0x7F) + 1)) return -1;
        ++n;
    }
    return n;
}

// Opens, counts and closes again: the program's own pattern of one read.
int CountClientIn(const TempFolder& folder, const char* name, std::uint32_t client) {
    KQ_FCB* f = OpenPages(folder, name, kBtModeReadOnly);
    if (f == nullptr) return -2;
    const int n = CountClient(f, client);
    _btclose(&f, kHere, __LINE__, 0);
    return n;
}

bool WriteByte(int fd) {
    const char b = 1;
    return ::write(fd, &b, 1) == 1;
}
bool ReadByte(int fd) {
    char b = 0;
    return ::read(fd, &b, 1) == 1;
}

class FileCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        recordstore::CloseAllFiles();
        ASSERT_EQ(_btcreate(folder_.c_str(), "pages.kql", PageSpec(), "", false, kHere, __LINE__, 1), kBsOk);
    }
    void TearDown() override { recordstore::CloseAllFiles(); }
    // `count` records of client 1 written into pages.kql, and every file closed.
    void Filled(std::uint32_t count) {
        KQ_FCB* f = OpenPages(folder_, "pages.kql");
        ASSERT_NE(f, nullptr);
        for (std::uint32_t seq = 0; seq < count; ++seq) ASSERT_EQ(Insert(f, 1, seq), kBsOk);
        _btclose(&f, kHere, __LINE__, 0);
        recordstore::CloseAllFiles();
    }
    TempFolder folder_;
};

TEST_F(FileCacheTest, AnOpenOfAnOpenFileUsesItsConnectionAndStillSeesOtherProcessesCommits) {
    KQ_FCB* f = OpenPages(folder_, "pages.kql");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(Insert(f, 1, 1), kBsOk);
    _btclose(&f, kHere, __LINE__, 0);
    const recordstore::FileCounters before = recordstore::Counters();
    for (int i = 0; i < 20; ++i) ASSERT_EQ(CountClientIn(folder_, "PAGES.KQL", 1), 1);
    const recordstore::FileCounters after = recordstore::Counters();
    EXPECT_EQ(after.real_opens, before.real_opens) << "a closed file was opened again";
    EXPECT_EQ(after.cache_hits, before.cache_hits + 20);
    EXPECT_EQ(recordstore::OpenFileCount(), 1);

    // Another process writes while this one keeps the file open; every read here sees each commit at once.
    int to_child[2], to_parent[2];
    ASSERT_EQ(::pipe(to_child), 0);
    ASSERT_EQ(::pipe(to_parent), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(to_child[1]);
        ::close(to_parent[0]);
        for (std::uint32_t seq = 0; seq < 10; ++seq) {
            KQ_FCB* w = OpenPages(folder_, "pages.kql");
            if (w == nullptr || Insert(w, 2, seq) != kBsOk) ::_exit(2);
            _btclose(&w, kHere, __LINE__, 0);
            if (!WriteByte(to_parent[1]) || !ReadByte(to_child[0])) ::_exit(3);
        }
        ::_exit(0);
    }
    ::close(to_child[0]);
    ::close(to_parent[1]);
    for (int seq = 0; seq < 10; ++seq) {
        ASSERT_TRUE(ReadByte(to_parent[0]));
        EXPECT_EQ(CountClientIn(folder_, "pages.kql", 2), seq + 1);
        ASSERT_TRUE(WriteByte(to_child[1]));
    }
    int wstatus = 0;
    ASSERT_EQ(::waitpid(child, &wstatus, 0), child);
    EXPECT_TRUE(WIFEXITED(wstatus) && WEXITSTATUS(wstatus) == 0);
    ::close(to_child[1]);
    ::close(to_parent[0]);
    // The writes of this process are seen by the other blocks open on the file, read-only ones too.
    KQ_FCB* w = OpenPages(folder_, "pages.kql");
    KQ_FCB* r = OpenPages(folder_, "pages.kql", kBtModeReadOnly);
    ASSERT_NE(w, nullptr);
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(Insert(w, 3, 0), kBsOk);
    EXPECT_EQ(CountClient(r, 3), 1);
    EXPECT_EQ(Insert(r, 3, 1), kBsWriteProtected) << "a read-only block wrote through the shared connection";
    _btclose(&w, kHere, __LINE__, 0);
    _btclose(&r, kHere, __LINE__, 0);
}

TEST_F(FileCacheTest, AFileReplacedOrDeletedOnDiskIsOpenedAfresh) {
    KQ_FCB* f = OpenPages(folder_, "pages.kql");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(Insert(f, 1, 1), kBsOk);
    _btclose(&f, kHere, __LINE__, 0);

    // Another record file takes its place by rename: its records, not the cached file's.
    ASSERT_EQ(_btcreate(folder_.c_str(), "other.kql", PageSpec(), "", false, kHere, __LINE__, 1), kBsOk);
    KQ_FCB* o = OpenPages(folder_, "other.kql");
    ASSERT_NE(o, nullptr);
    ASSERT_EQ(Insert(o, 7, 1), kBsOk);
    ASSERT_EQ(Insert(o, 7, 2), kBsOk);
    _btclose(&o, kHere, __LINE__, 0);
    recordstore::CloseIdleFiles();  // the copy on disk holds every record
    ASSERT_EQ(CountClientIn(folder_, "pages.kql", 1), 1);
    ASSERT_EQ(::rename(folder_.File("other.kql").c_str(), folder_.File("pages.kql").c_str()), 0);
    EXPECT_EQ(CountClientIn(folder_, "pages.kql", 1), 0);
    EXPECT_EQ(CountClientIn(folder_, "pages.kql", 7), 2);

    // Deleted: not found, however long the connection stays open elsewhere.
    std::filesystem::remove(folder_.File("pages.kql"));
    int status = kBsOk;
    EXPECT_EQ(OpenPages(folder_, "pages.kql", kBtModeNormal, &status), nullptr);
    EXPECT_EQ(status, kBsFileNotFound);
}

TEST_F(FileCacheTest, ReplacingAFileEmptiesItForEveryBlock) {
    KQ_FCB* kept = OpenPages(folder_, "pages.kql");
    ASSERT_NE(kept, nullptr);
    for (std::uint32_t i = 0; i < 5; ++i) ASSERT_EQ(Insert(kept, 1, i), kBsOk);
    // With a block open on it.
    ASSERT_EQ(_btcreate(folder_.c_str(), "pages.kql", PageSpec(), "", true, kHere, __LINE__, 1), kBsOk);
    EXPECT_EQ(CountClient(kept, 1), 0);
    EXPECT_EQ(CountClientIn(folder_, "pages.kql", 1), 0);
    EXPECT_EQ(Insert(kept, 1, 9), kBsOk);
    _btclose(&kept, kHere, __LINE__, 0);
    // Idle.
    EXPECT_EQ(CountClientIn(folder_, "pages.kql", 1), 1);
    ASSERT_EQ(_btcreate(folder_.c_str(), "pages.kql", PageSpec(), "", true, kHere, __LINE__, 1), kBsOk);
    EXPECT_EQ(CountClientIn(folder_, "pages.kql", 1), 0);
    // With another layout: the open checks the new one.
    ASSERT_EQ(_btcreate(folder_.c_str(), "pages.kql", Spec(8, {Key(false, {U(0, 4)})}), "", true, kHere, __LINE__, 1),
              kBsOk);
    int status = kBsOk;
    EXPECT_EQ(OpenPages(folder_, "pages.kql", kBtModeNormal, &status), nullptr);
    EXPECT_EQ(status, kBsDataBufferLength);
    EXPECT_EQ(IntegrityCheck(folder_.File("pages.kql")), "ok");
}

TEST_F(FileCacheTest, AMissingFileIsRememberedUntilCreated) {
    int status = kBsOk;
    EXPECT_EQ(OpenPages(folder_, "later.kql", kBtModeNormal, &status), nullptr);
    EXPECT_EQ(status, kBsFileNotFound);
    const std::uint64_t remembered = recordstore::Counters().missing_remembered;
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(OpenPages(folder_, "LATER.kql", kBtModeReadOnly, &status), nullptr);
        EXPECT_EQ(status, kBsFileNotFound);
    }
    EXPECT_EQ(recordstore::Counters().missing_remembered, remembered + 3);
    ASSERT_EQ(_btcreate(folder_.c_str(), "later.kql", PageSpec(), "", false, kHere, __LINE__, 1), kBsOk);
    KQ_FCB* f = OpenPages(folder_, "later.kql", kBtModeNormal, &status);
    EXPECT_EQ(status, kBsOk);
    _btclose(&f, kHere, __LINE__, 0);
    // Created by other means while remembered missing: found once the files are released.
    EXPECT_EQ(OpenPages(folder_, "copy.kql", kBtModeNormal, &status), nullptr);
    std::filesystem::copy_file(folder_.File("later.kql"), folder_.File("copy.kql"));
    recordstore::CloseIdleFiles();
    f = OpenPages(folder_, "copy.kql", kBtModeNormal, &status);
    EXPECT_EQ(status, kBsOk);
    _btclose(&f, kHere, __LINE__, 0);
}

TEST_F(FileCacheTest, FilesBeyondTheIdleLimitReallyClose) {
    for (int i = 0; i < 70; ++i) {
        const std::string name = "f" + std::to_string(i) + ".kql";
        ASSERT_EQ(_btcreate(folder_.c_str(), name.c_str(), PageSpec(), "", false, kHere, __LINE__, 1), kBsOk);
        KQ_FCB* f = OpenPages(folder_, name.c_str());
        ASSERT_NE(f, nullptr);
        ASSERT_EQ(Insert(f, 1, std::uint32_t(i)), kBsOk);
        _btclose(&f, kHere, __LINE__, 0);
    }
    EXPECT_LT(recordstore::OpenFileCount(), 70) << "every idle file was kept open";
    for (int i = 0; i < 70; ++i) {
        const std::string name = "f" + std::to_string(i) + ".kql";
        EXPECT_EQ(CountClientIn(folder_, name.c_str(), 1), 1) << name;
        EXPECT_EQ(IntegrityCheck(folder_.File(name)), "ok") << name;
    }
    recordstore::CloseIdleFiles();
    EXPECT_EQ(recordstore::OpenFileCount(), 0);
}

TEST_F(FileCacheTest, AWriteBatchCommitsEachFileOnceOrRollsBack) {
    ASSERT_EQ(_btcreate(folder_.c_str(), "second.kql", PageSpec(), "", false, kHere, __LINE__, 1), kBsOk);
    KQ_FCB* f = OpenPages(folder_, "pages.kql");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(Insert(f, 1, 0), kBsOk);  // committed before the batch

    struct Case {
        const char* what;
        bool commit;
        int expected;
    };
    for (const Case& c : {Case{"rolled back", false, 0}, Case{"committed", true, 3}}) {
        ASSERT_EQ(recordstore::BeginWriteBatch(), kBsOk) << c.what;
        EXPECT_EQ(recordstore::BeginWriteBatch(), kBsInvalidOperation) << "batches do not nest";
        for (std::uint32_t i = 1; i <= 3; ++i) {
            ASSERT_EQ(Insert(f, 2, i), kBsOk);
            KQ_FCB* s = OpenPages(folder_, "second.kql");
            ASSERT_NE(s, nullptr);
            ASSERT_EQ(Insert(s, 2, i), kBsOk);
            _btclose(&s, kHere, __LINE__, 0);
        }
        // A failed write leaves the batch's earlier writes.
        EXPECT_EQ(Insert(f, 2, 1), kBsDuplicateKey);
        // This process sees the writes; another process sees none of them yet.
        EXPECT_EQ(CountClientIn(folder_, "second.kql", 2), 3);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            const int a = CountClientIn(folder_, "pages.kql", 2), b = CountClientIn(folder_, "second.kql", 2);
            const int z = CountClientIn(folder_, "pages.kql", 1);
            ::_exit(a == 0 && b == 0 && z == 1 ? 0 : 1);
        }
        int wstatus = 0;
        ASSERT_EQ(::waitpid(child, &wstatus, 0), child);
        EXPECT_TRUE(WIFEXITED(wstatus) && WEXITSTATUS(wstatus) == 0) << "another process saw an open batch";
        EXPECT_EQ(recordstore::EndWriteBatch(c.commit), kBsOk) << c.what;
        EXPECT_EQ(recordstore::EndWriteBatch(true), kBsInvalidOperation);
        EXPECT_EQ(CountClient(f, 2), c.expected) << c.what;
        EXPECT_EQ(CountClientIn(folder_, "second.kql", 2), c.expected) << c.what;
        EXPECT_EQ(CountClient(f, 1), 1) << c.what;
    }
    _btclose(&f, kHere, __LINE__, 0);
    // Closing every file rolls back a batch left open.
    ASSERT_EQ(recordstore::BeginWriteBatch(), kBsOk);
    f = OpenPages(folder_, "pages.kql");
    ASSERT_EQ(Insert(f, 4, 1), kBsOk);
    _btclose(&f, kHere, __LINE__, 0);
    recordstore::CloseAllFiles();
    EXPECT_FALSE(recordstore::InWriteBatch());
    EXPECT_EQ(CountClientIn(folder_, "pages.kql", 4), 0);
    EXPECT_EQ(IntegrityCheck(folder_.File("pages.kql")), "ok");
}

// The write generation moves with every change this process makes to a record file and with nothing else: what
// was worked out from the files while it stays put was worked out from the same records.
TEST_F(FileCacheTest, TheWriteGenerationMovesWithEveryChangeAndNoRead) {
    KQ_FCB* f = OpenPages(folder_, "pages.kql");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(Insert(f, 1, 1), kBsOk);
    struct Case {
        const char* what;
        bool changes;
        std::function<void()> step;
    };
    const Case cases[] = {
        {"reads, opens and closes", false,
         [&] {
             EXPECT_EQ(CountClient(f, 1), 1);
             EXPECT_EQ(CountClientIn(folder_, "pages.kql", 1), 1);
             EXPECT_EQ(CountClientIn(folder_, "missing.kql", 1), -2);
         }},
        {"a failed insert", false, [&] { EXPECT_EQ(Insert(f, 1, 1), kBsDuplicateKey); }},
        {"an insert", true, [&] { EXPECT_EQ(Insert(f, 1, 2), kBsOk); }},
        {"an update", true,
         [&] {
             PageKey(f->key, 1, 1, 0, 6, 2);
             ASSERT_EQ(_bt(kBtGetEqual, f, 0, kHere, __LINE__, 0), kBsOk);
             f->rec[30] = 9;
             EXPECT_EQ(_bt(kBtUpdate, f, 0, kHere, __LINE__, 0), kBsOk);
         }},
        {"a delete", true,
         [&] {
             PageKey(f->key, 1, 1, 0, 6, 2);
             ASSERT_EQ(_bt(kBtGetEqual, f, 0, kHere, __LINE__, 0), kBsOk);
             EXPECT_EQ(_bt(kBtDelete, f, 0, kHere, __LINE__, 0), kBsOk);
         }},
        {"a file created", true,
         [&] { EXPECT_EQ(_btcreate(folder_.c_str(), "new.kql", PageSpec(), "", false, kHere, __LINE__, 0), kBsOk); }},
        {"a file replaced", true,
         [&] { EXPECT_EQ(_btcreate(folder_.c_str(), "new.kql", PageSpec(), "", true, kHere, __LINE__, 0), kBsOk); }},
        {"a write batch rolled back", true,
         [&] {
             ASSERT_EQ(recordstore::BeginWriteBatch(), kBsOk);
             ASSERT_EQ(Insert(f, 3, 1), kBsOk);
             const std::uint64_t inside = recordstore::WriteGeneration();
             EXPECT_EQ(recordstore::EndWriteBatch(false), kBsOk);
             EXPECT_NE(recordstore::WriteGeneration(), inside) << "the rolled-back insert is gone";
         }},
    };
    // A file's own generation moves with the writes of its records and with the changes that may touch any file
    // (creates, replaces, batches ended); another file's writes leave it where it was. Names are matched in any case.
    const std::vector<std::string> anyFile = {"a file created", "a file replaced", "a write batch rolled back"};
    for (const Case& c : cases) {
        const std::uint64_t before = recordstore::WriteGeneration();
        const std::uint64_t pagesBefore = recordstore::FileWriteGeneration("pages.kql");
        const std::uint64_t otherBefore = recordstore::FileWriteGeneration("other.kql");
        c.step();
        EXPECT_EQ(recordstore::WriteGeneration() != before, c.changes) << c.what;
        EXPECT_EQ(recordstore::FileWriteGeneration("PAGES.KQL") != pagesBefore, c.changes) << c.what;
        const bool touchesAny = std::find(anyFile.begin(), anyFile.end(), c.what) != anyFile.end();
        EXPECT_EQ(recordstore::FileWriteGeneration("other.kql") != otherBefore, touchesAny) << c.what;
    }
    _btclose(&f, kHere, __LINE__, 0);

    // Values read once are kept from a load's beginning until files are released; nothing is kept outside a load.
    EXPECT_EQ(recordstore::ValuesReadOnceEpoch(), 0u);
    recordstore::BeginValuesReadOnce();
    const std::uint64_t epoch = recordstore::ValuesReadOnceEpoch();
    EXPECT_NE(epoch, 0u);
    EXPECT_EQ(recordstore::ValuesReadOnceEpoch(), epoch);
    recordstore::BeginValuesReadOnce();  // the next load
    EXPECT_NE(recordstore::ValuesReadOnceEpoch(), epoch);
    recordstore::CloseIdleFiles();
    EXPECT_EQ(recordstore::ValuesReadOnceEpoch(), 0u);
}

// An update that would store the record exactly as it is stored begins no transaction: it takes no write lock,
// moves no write generation and starts no log; any real change is written as before.
TEST_F(FileCacheTest, AnUpdateThatChangesNothingWritesNothing) {
    KQ_FCB* f = OpenPages(folder_, "pages.kql");
    KQ_FCB* r = OpenPages(folder_, "pages.kql", kBtModeReadOnly);
    ASSERT_NE(f, nullptr);
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(Insert(f, 1, 1), kBsOk);
    ASSERT_EQ(Insert(f, 1, 2), kBsOk);
    auto get = [](KQ_FCB* block, std::uint32_t seq) {
        PageKey(block->key, 1, 1, 0, 6, seq);
        return _bt(kBtGetEqual, block, 0, kHere, __LINE__, 0);
    };
    auto stored = [&](std::uint32_t seq) {
        EXPECT_EQ(get(r, seq), kBsOk);
        return std::vector<char>(r->rec, r->rec + kRecord);
    };
    struct Case {
        const char* what;
        std::function<void()> change;  // on the record just read into f
        int status;
        bool unchanged;
    };
    const Case cases[] = {
        {"the record as read", [] {}, kBsOk, true},
        {"the record as read, its trailing zero bytes left out", [&] { f->data_length = 1022; }, kBsOk, true},
        {"one byte changed", [&] { f->rec[500] = 'x'; }, kBsOk, false},
        {"a byte set beyond the stored image", [&] { f->rec[1500] = 'y'; }, kBsOk, false},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(get(f, 1), kBsOk) << c.what;
        c.change();
        const std::vector<char> want(f->rec, f->rec + kRecord);
        const recordstore::OperationCounters before = recordstore::Operations();
        const std::uint64_t generation = recordstore::FileWriteGeneration("pages.kql");
        EXPECT_EQ(_bt(kBtUpdate, f, 0, kHere, __LINE__, 0), c.status) << c.what;
        const recordstore::OperationCounters after = recordstore::Operations();
        EXPECT_EQ(after.writes, before.writes + 1) << c.what;
        EXPECT_EQ(after.unchanged_writes - before.unchanged_writes, c.unchanged ? 1u : 0u) << c.what;
        EXPECT_EQ(recordstore::FileWriteGeneration("pages.kql") == generation, c.unchanged) << c.what;
        std::vector<char> expected = want;
        std::fill(expected.begin() + f->data_length, expected.end(), 0);
        EXPECT_EQ(stored(1), expected) << c.what;
        // The block keeps its current record and its place: next finds the record after it.
        EXPECT_EQ(_bt(kBtGetNext, f, 0, kHere, __LINE__, 0), kBsOk) << c.what;
        EXPECT_EQ(Take<std::uint32_t>(f->rec, 14), 2u) << c.what;
    }

    // Another connection holds the file's write lock: an update that changes nothing does not wait for it.
    {
        sqlite3* other = nullptr;
        ASSERT_EQ(sqlite3_open(folder_.File("pages.kql").c_str(), &other), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
        ASSERT_EQ(get(f, 2), kBsOk);
        EXPECT_EQ(_bt(kBtUpdate, f, 0, kHere, __LINE__, 0), kBsOk);
        sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(other);
    }
    // Changing nothing is still refused where writing is: a read-only block, or a record deleted meanwhile.
    ASSERT_EQ(get(r, 2), kBsOk);
    EXPECT_EQ(_bt(kBtUpdate, r, 0, kHere, __LINE__, 0), kBsWriteProtected);
    ASSERT_EQ(get(f, 2), kBsOk);
    KQ_FCB* d = OpenPages(folder_, "pages.kql");
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(get(d, 2), kBsOk);
    ASSERT_EQ(_bt(kBtDelete, d, 0, kHere, __LINE__, 0), kBsOk);
    EXPECT_EQ(_bt(kBtUpdate, f, 0, kHere, __LINE__, 0), kBsConflict);
    _btclose(&d, kHere, __LINE__, 0);

    // In a write batch an update compares with the batch's own writes: a record changed and put back in one batch
    // ends as it was, and one changed and rolled back is as it was too.
    const std::vector<char> original = stored(1);
    for (bool commit : {true, false}) {
        ASSERT_EQ(recordstore::BeginWriteBatch(), kBsOk);
        ASSERT_EQ(get(f, 1), kBsOk);
        const std::vector<char> image(f->rec, f->rec + kRecord);
        f->rec[700] = 'z';
        ASSERT_EQ(_bt(kBtUpdate, f, 0, kHere, __LINE__, 0), kBsOk);
        ASSERT_EQ(get(f, 1), kBsOk);
        EXPECT_EQ(f->rec[700], 'z');
        std::copy(image.begin(), image.end(), f->rec);
        const std::uint64_t unchanged = recordstore::Operations().unchanged_writes;
        ASSERT_EQ(_bt(kBtUpdate, f, 0, kHere, __LINE__, 0), kBsOk);
        EXPECT_EQ(recordstore::Operations().unchanged_writes, unchanged) << "the batch had changed the record";
        ASSERT_EQ(recordstore::EndWriteBatch(commit), kBsOk);
        EXPECT_EQ(stored(1), original) << commit;
    }
    _btclose(&f, kHere, __LINE__, 0);
    _btclose(&r, kHere, __LINE__, 0);
}

// A record file checked whole stays open for the next open of it; a file that fails the check is never kept, and a
// file changed on disk since this process opened it is checked as it now is.
TEST_F(FileCacheTest, ACheckedFileStaysOpenAndADamagedOneIsNotKept) {
    ASSERT_NO_FATAL_FAILURE(Filled(300));
    std::string reason;
    const recordstore::FileCounters before = recordstore::Counters();
    ASSERT_EQ(recordstore::CheckRecordFile(folder_.File("pages.kql"), &reason), kBsOk) << reason;
    ASSERT_EQ(recordstore::CheckRecordFile(folder_.File("pages.kql"), &reason), kBsOk) << reason;
    EXPECT_EQ(recordstore::OpenFileCount(), 1);
    EXPECT_EQ(CountClientIn(folder_, "pages.kql", 1), 300);
    const recordstore::FileCounters after = recordstore::Counters();
    EXPECT_EQ(after.real_opens, before.real_opens + 1) << "the checks and the read share one connection";

    // A foreign file fails and is not kept.
    const std::string foreign = folder_.File("foreign.kql");
    std::vector<char> text(8192, 'x');
    WriteAll(foreign, text);
    EXPECT_EQ(recordstore::CheckRecordFile(foreign, &reason), kBsNotARecordFile);
    EXPECT_EQ(recordstore::OpenFileCount(), 1);

    // The kept file wrecked on disk behind this process's back: the check sees the damage.
    std::vector<char> bytes = ReadAll(folder_.File("pages.kql"));
    ASSERT_GT(bytes.size(), 40u * 4096u);
    for (std::size_t i = 8 * 4096; i < bytes.size(); ++i) bytes[i] = char((i * 7919) >> 3);
    WriteAll(folder_.File("pages.kql"), bytes);
    reason.clear();
    EXPECT_NE(recordstore::CheckRecordFile(folder_.File("pages.kql"), &reason), kBsOk);
    EXPECT_NE(reason.find("damaged"), std::string::npos) << reason;
}

// The file system record files are opened through, made to refuse the opening of a record file's log as SQLite
// refuses a log that needs recovering while its shared-memory index cannot be written: SQLite's refusal, with no
// system error behind it. (On this machine's SQLite such a refusal is not met by a test run as the superuser, which
// may write every file: so it is made here.)
sqlite3_vfs* g_refusing_vfs = nullptr;
int (*g_plain_open)(sqlite3_vfs*, sqlite3_filename, sqlite3_file*, int, int*) = nullptr;
int OpenRefusingTheLog(sqlite3_vfs* vfs, sqlite3_filename name, sqlite3_file* file, int flags, int* out) {
    if ((flags & SQLITE_OPEN_WAL) != 0) {
        file->pMethods = nullptr;
        return SQLITE_READONLY_RECOVERY;
    }
    return g_plain_open(vfs, name, file, flags, out);
}

// While it lives, the record files' logs cannot be opened (see OpenRefusingTheLog).
class LogRefused {
public:
    LogRefused() {
        g_refusing_vfs = sqlite3_vfs_find("kq-record-files");
        if (g_refusing_vfs == nullptr) return;
        g_plain_open = g_refusing_vfs->xOpen;
        g_refusing_vfs->xOpen = OpenRefusingTheLog;
    }
    ~LogRefused() {
        if (g_refusing_vfs != nullptr) g_refusing_vfs->xOpen = g_plain_open;
    }
    LogRefused(const LogRefused&) = delete;
    LogRefused& operator=(const LogRefused&) = delete;
    bool active() const { return g_refusing_vfs != nullptr; }
};

// A record file SQLite refuses to read without a system error (its log needs recovering and the shared-memory index
// cannot be written) is not a permission refused: the open fails as the system's failures do (never taken as a
// missing or damaged file), naming SQLite's own reason, and never "Permission denied", which no system call said.
// Once the log can be opened, the file reads whole.
TEST_F(FileCacheTest, ARefusalOfSQLiteWithoutASystemErrorIsNamedAsSQLitesNotAsAPermission) {
    ASSERT_NO_FATAL_FAILURE(Filled(5));
    {
        const LogRefused refused;
        ASSERT_TRUE(refused.active()) << "the record files' file system is registered once a file was opened";
        recordstore::ClearStorageFailure();
        int status = kBsOk;
        KQ_FCB* f = OpenPages(folder_, "pages.kql", kBtModeNormal, &status);
        EXPECT_EQ(f, nullptr);
        if (f != nullptr) _btclose(&f, kHere, __LINE__, 0);
        EXPECT_EQ(status, kBsIoError) << "neither missing nor damaged";
        const recordstore::StorageFailure failure = recordstore::FirstStorageFailure();
        EXPECT_EQ(failure.system_error, 0);
        const std::string text = failure.Text();
        EXPECT_NE(text.find("pages.kql: cannot be opened: SQLite refused it without a system error: its log needs "
                            "recovering"),
                  std::string::npos)
            << text;
        EXPECT_EQ(text.find("Permission denied"), std::string::npos) << text;
        std::string reason;
        int err = -1;
        EXPECT_EQ(recordstore::CheckRecordFile(folder_.File("pages.kql"), &reason, &err), kBsIoError);
        EXPECT_EQ(err, 0);
        EXPECT_NE(reason.find("its log needs recovering"), std::string::npos) << reason;
        EXPECT_EQ(reason.find("Permission denied"), std::string::npos) << reason;
        recordstore::ClearStorageFailure();
    }
    recordstore::CloseAllFiles();
    EXPECT_EQ(CountClientIn(folder_, "pages.kql", 1), 5);
}

// A writer with files kept open, killed at random moments: one record at a time (open, insert, close), or a batch
// of records. Every file stays whole, every committed record is there, and a batch is all there or not at all.
TEST_F(FileCacheTest, KilledWritersLeaveWholeFilesAndWholeBatches) {
    std::mt19937 random(23);
    for (std::uint32_t round = 1; round <= 6; ++round) {
        const bool batches = round % 2 == 0;
        int progress[2];
        ASSERT_EQ(::pipe(progress), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(progress[0]);
            for (std::uint32_t seq = 0;; seq += batches ? 25 : 1) {
                if (batches && recordstore::BeginWriteBatch() != kBsOk) ::_exit(2);
                for (std::uint32_t i = 0; i < (batches ? 25u : 1u); ++i) {
                    KQ_FCB* f = OpenPages(folder_, "pages.kql");
                    if (f == nullptr || Insert(f, round, seq + i) != kBsOk) ::_exit(3);
                    _btclose(&f, kHere, __LINE__, 0);
                }
                if (batches && recordstore::EndWriteBatch(true) != kBsOk) ::_exit(4);
                if (!WriteByte(progress[1])) ::_exit(5);
            }
        }
        ::close(progress[1]);
        for (int n = 0; n < (batches ? 8 : 100); ++n) ASSERT_TRUE(ReadByte(progress[0])) << "the writer stopped";
        ::usleep(std::uniform_int_distribution<int>(0, 4000)(random));
        ::kill(child, SIGKILL);
        int wstatus = 0;
        ASSERT_EQ(::waitpid(child, &wstatus, 0), child);
        ::close(progress[0]);
        ASSERT_TRUE(WIFSIGNALED(wstatus)) << "the writer exited with " << WEXITSTATUS(wstatus);

        EXPECT_EQ(IntegrityCheck(folder_.File("pages.kql")), "ok") << "round " << round;
        const int count = CountClientIn(folder_, "pages.kql", round);
        EXPECT_GE(count, batches ? 8 * 25 : 100) << "round " << round;
        if (batches) {
            EXPECT_EQ(count % 25, 0) << "a batch landed in part, round " << round;
        }
        // The file takes writes again.
        KQ_FCB* f = OpenPages(folder_, "pages.kql");
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(Insert(f, round, 1000000), kBsOk);
        _btclose(&f, kHere, __LINE__, 0);
    }
}

}  // namespace
