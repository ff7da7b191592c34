// Reads kept open across gets: every get still sees what other connections committed, and the read lets go of the
// file when its use ends (the last block closed outside a phase of the folder's use, the phase ended, a fork).
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "base/datafolder.h"
#include "btrieve_test_util.h"
#include "recordstore/btrieve.h"
#include "recordstore/changes.h"

using namespace rstest;

namespace {

const char* const kHere = "btrieve_held_read_test";
constexpr int kRecord = 2018;
constexpr int kMarkAt = 30;  // a byte of the record's data that the other connection rewrites

// A connection of its own to a record file, as another program (or another process of this one) would hold.
class OtherConnection {
public:
    explicit OtherConnection(const std::string& path) {
        if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
            sqlite3_close(db_);
            db_ = nullptr;
        }
    }
    ~OtherConnection() { sqlite3_close(db_); }
    OtherConnection(const OtherConnection&) = delete;
    OtherConnection& operator=(const OtherConnection&) = delete;
    bool ok() const { return db_ != nullptr; }

    // Commits the first record with `mark` at kMarkAt (its keys unchanged).
    bool Mark(unsigned char mark) {
        std::vector<unsigned char> data;
        {
            sqlite3_stmt* get = nullptr;
            if (sqlite3_prepare_v2(db_, "SELECT data FROM records ORDER BY id LIMIT 1", -1, &get, nullptr) != SQLITE_OK)
                return false;
            if (sqlite3_step(get) == SQLITE_ROW) {
                const auto* p = static_cast<const unsigned char*>(sqlite3_column_blob(get, 0));
                data.assign(p, p + sqlite3_column_bytes(get, 0));
            }
            sqlite3_finalize(get);
        }
        if (data.size() <= std::size_t(kMarkAt)) return false;
        data[kMarkAt] = mark;
        sqlite3_stmt* put = nullptr;
        if (sqlite3_prepare_v2(db_, "UPDATE records SET data = ?1 WHERE id = (SELECT min(id) FROM records)", -1, &put,
                               nullptr) != SQLITE_OK)
            return false;
        sqlite3_bind_blob(put, 1, data.data(), int(data.size()), SQLITE_TRANSIENT);
        const bool done = sqlite3_step(put) == SQLITE_DONE && sqlite3_changes(db_) == 1;
        sqlite3_finalize(put);
        return done;
    }

    // True when the file's log could be copied into the file and emptied now: no connection of any process holds a
    // read of the file that still needs the log.
    bool LogCanBeEmptied() {
        int logged = -1, copied = -1;
        return sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_TRUNCATE, &logged, &copied) == SQLITE_OK;
    }

private:
    sqlite3* db_ = nullptr;
};

// A process of its own that tells whether this process holds a read of a file that reads the file itself, not its
// log (SQLite's first read lock in the file's shared memory: a lock another process sees, and this one does not).
// Started before any read: a fork ends this process's reads.
class ReadLockWatcher {
public:
    explicit ReadLockWatcher(const std::string& path) {
        int ask[2], tell[2];
        if (::pipe(ask) != 0) return;
        if (::pipe(tell) != 0) {
            ::close(ask[0]);
            ::close(ask[1]);
            return;
        }
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(ask[1]);
            ::close(tell[0]);
            const std::string shm = path + "-shm";
            char c = 0;
            while (::read(ask[0], &c, 1) == 1) {
                char held = '?';
                const int fd = ::open(shm.c_str(), O_RDONLY | O_CLOEXEC);
                if (fd >= 0) {
                    struct flock lock {};
                    lock.l_type = F_WRLCK;
                    lock.l_whence = SEEK_SET;
                    lock.l_start = kFirstReadLock;
                    lock.l_len = 1;
                    if (::fcntl(fd, F_GETLK, &lock) == 0) held = lock.l_type == F_UNLCK ? 'n' : 'y';
                    ::close(fd);
                }
                if (::write(tell[1], &held, 1) != 1) break;
            }
            ::_exit(0);
        }
        ::close(ask[0]);
        ::close(tell[1]);
        ask_ = ask[1];
        tell_ = tell[0];
    }
    ~ReadLockWatcher() {
        if (ask_ >= 0) ::close(ask_);
        if (tell_ >= 0) ::close(tell_);
        int status = 0;
        if (pid_ > 0) ::waitpid(pid_, &status, 0);
    }
    ReadLockWatcher(const ReadLockWatcher&) = delete;
    ReadLockWatcher& operator=(const ReadLockWatcher&) = delete;
    // 'y': a read of the file itself is held; 'n': none; '?': the watcher could not tell.
    char Held() {
        char c = 'q', held = '?';
        if (ask_ < 0 || ::write(ask_, &c, 1) != 1 || ::read(tell_, &held, 1) != 1) return '?';
        return held;
    }

private:
    static constexpr int kFirstReadLock = 123;  // SQLite's WAL_READ_LOCK(0) in the shared memory's lock bytes
    pid_t pid_ = -1;
    int ask_ = -1, tell_ = -1;
};

KQ_FCB* OpenPages(const TempFolder& folder, const char* name) {
    KQ_FCB* f = nullptr;
    _btopen(&f, 0, 0, kRecord, 18, folder.c_str(), name, "", kBtModeNormal, kHere, __LINE__, 0);
    return f;
}

// The mark of the first record as a get through `f` finds it; -1 when the get fails.
int MarkSeen(KQ_FCB* f) {
    PageKey(f->key, 1, 7, 0, 6, 0);
    if (_bt(kBtGetEqual, f, 0, kHere, __LINE__, 0) != kBsOk) return -1;
    return static_cast<unsigned char>(f->rec[kMarkAt]);
}

class HeldReadTest : public ::testing::Test {
protected:
    void SetUp() override {
        recordstore::CloseAllFiles();
        kq::EndFolderPhases();
        for (const char* name : {"pages.kql", "other.kql"})
            ASSERT_EQ(_btcreate(folder_.c_str(), name, PageSpec(), "", false, kHere, __LINE__, 1), kBsOk);
        KQ_FCB* f = OpenPages(folder_, "pages.kql");
        ASSERT_NE(f, nullptr);
        std::memset(f->rec, 0, kRecord);
        PageKey(f->rec, 1, 7, 0, 6, 0);
        std::memset(f->rec + 22, 1, 100);
        ASSERT_EQ(_bt(kBtInsert, f, 0, kHere, __LINE__, 0), kBsOk);
        _btclose(&f, kHere, __LINE__, 0);
    }
    void TearDown() override {
        kq::EndFolderPhases();
        recordstore::CloseAllFiles();
    }
    TempFolder folder_;
};

TEST_F(HeldReadTest, EveryGetSeesCommitsMadeWhileTheBlockStaysOpen) {
    OtherConnection other(folder_.File("pages.kql"));
    ASSERT_TRUE(other.ok());
    for (const bool phase : {false, true}) {
        SCOPED_TRACE(phase ? "within a phase" : "outside phases");
        if (phase) kq::BeginFolderPhase();
        KQ_FCB* f = OpenPages(folder_, "pages.kql");
        ASSERT_NE(f, nullptr);
        // Runs of gets with commits of the other connection between them, and a write of this process's own.
        for (unsigned char mark : {10, 11, 12}) {
            ASSERT_TRUE(other.Mark(mark));
            EXPECT_EQ(MarkSeen(f), mark);
            EXPECT_EQ(MarkSeen(f), mark);
        }
        f->rec[kMarkAt] = 40;
        ASSERT_EQ(_bt(kBtUpdate, f, 0, kHere, __LINE__, 0), kBsOk);
        EXPECT_EQ(MarkSeen(f), 40);
        ASSERT_TRUE(other.Mark(41));
        EXPECT_EQ(MarkSeen(f), 41);
        _btclose(&f, kHere, __LINE__, 0);
        ASSERT_TRUE(other.Mark(42));
        f = OpenPages(folder_, "pages.kql");
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(MarkSeen(f), 42);
        _btclose(&f, kHere, __LINE__, 0);
    }
}

TEST_F(HeldReadTest, TheReadLetsGoOfTheFileWhenItsUseEnds) {
    OtherConnection other(folder_.File("pages.kql"));
    ASSERT_TRUE(other.ok());
    // The other connection's commits stay in the log, so that a read of this process needs the log.
    const auto read_once = [&](unsigned char mark) {
        EXPECT_TRUE(other.Mark(mark));
        KQ_FCB* f = OpenPages(folder_, "pages.kql");
        EXPECT_NE(f, nullptr);
        if (f == nullptr) return static_cast<KQ_FCB*>(nullptr);
        EXPECT_EQ(MarkSeen(f), mark);
        return f;
    };

    // Outside phases the file's use ends with its last block.
    KQ_FCB* f = read_once(20);
    _btclose(&f, kHere, __LINE__, 0);
    EXPECT_TRUE(other.LogCanBeEmptied());

    // Within a phase the read is kept while the phase lasts (the file is opened and closed many times in one), and
    // ends when the next phase begins and the store is used again, or when phases end.
    for (const bool next_phase : {true, false}) {
        SCOPED_TRACE(next_phase ? "next phase" : "phases ended");
        kq::BeginFolderPhase();
        f = read_once(next_phase ? 21 : 22);
        _btclose(&f, kHere, __LINE__, 0);
        EXPECT_FALSE(other.LogCanBeEmptied());
        if (next_phase)
            kq::BeginFolderPhase();
        else
            kq::EndFolderPhases();
        KQ_FCB* g = OpenPages(folder_, "other.kql");
        ASSERT_NE(g, nullptr);
        _btclose(&g, kHere, __LINE__, 0);
        EXPECT_TRUE(other.LogCanBeEmptied());
        kq::EndFolderPhases();
    }

    // A process made by fork: the parent's read ends before it, with the block still open.
    kq::BeginFolderPhase();
    f = read_once(23);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) ::_exit(0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(other.LogCanBeEmptied());
    ASSERT_TRUE(other.Mark(24));
    EXPECT_EQ(MarkSeen(f), 24);
    _btclose(&f, kHere, __LINE__, 0);
}

// Within a held read a get asked again may be answered without reading the file again; whatever this process wrote
// since, through another block, in a write batch kept or rolled back, or by inserting and deleting, is what the next
// get finds, and a get that finds a record positions the block as a read of the file would.
TEST_F(HeldReadTest, AGetAskedAgainFindsWhatThisProcessWroteSince) {
    kq::BeginFolderPhase();
    KQ_FCB* f = OpenPages(folder_, "pages.kql");
    KQ_FCB* w = OpenPages(folder_, "pages.kql");  // another block of this process, the one that writes
    ASSERT_NE(f, nullptr);
    ASSERT_NE(w, nullptr);
    // The mark of the record with ctap `ctap` as a get through `block` finds it; -1 when there is none.
    const auto mark = [](KQ_FCB* block, std::uint32_t ctap) {
        PageKey(block->key, 1, 7, 0, ctap, 0);
        if (_bt(kBtGetEqual, block, 0, kHere, __LINE__, 0) != kBsOk) return -1;
        return static_cast<int>(static_cast<unsigned char>(block->rec[kMarkAt]));
    };
    const auto rewrite = [&](std::uint32_t ctap, unsigned char value) {
        ASSERT_NE(mark(w, ctap), -1);
        w->rec[kMarkAt] = static_cast<char>(value);
        ASSERT_EQ(_bt(kBtUpdate, w, 0, kHere, __LINE__, 0), kBsOk);
    };
    const auto insert = [&](std::uint32_t ctap, unsigned char value) {
        std::memset(w->rec, 0, kRecord);
        PageKey(w->rec, 1, 7, 0, ctap, 0);
        w->rec[kMarkAt] = static_cast<char>(value);
        ASSERT_EQ(_bt(kBtInsert, w, 0, kHere, __LINE__, 0), kBsOk);
    };
    const auto remove = [&](std::uint32_t ctap) {
        ASSERT_NE(mark(w, ctap), -1);
        ASSERT_EQ(_bt(kBtDelete, w, 0, kHere, __LINE__, 0), kBsOk);
    };
    const auto batch = [&](unsigned char value, bool commit) {
        ASSERT_EQ(recordstore::BeginWriteBatch(), kBsOk);
        rewrite(6, value);
        EXPECT_EQ(mark(f, 6), value);  // a batch's writes are seen by every block of the process
        ASSERT_EQ(recordstore::EndWriteBatch(commit), kBsOk);
    };
    struct Step {
        const char* what;
        std::function<void()> write;
        std::uint32_t ctap;
        int expected;  // the mark a get of `ctap` finds after the write, twice
    };
    const std::vector<Step> steps = {
        {"as set up", [] {}, 6, 1},
        {"rewritten through another block", [&] { rewrite(6, 5); }, 6, 5},
        {"rewritten in a batch kept", [&] { batch(8, true); }, 6, 8},
        {"rewritten in a batch rolled back", [&] { batch(9, false); }, 6, 8},
        {"a key not there", [] {}, 9, -1},
        {"inserted", [&] { insert(9, 30); }, 9, 30},
        {"deleted", [&] { remove(9); }, 9, -1},
        {"inserted again", [&] { insert(9, 31); }, 9, 31},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        (void)mark(f, step.ctap);  // asked before the write too: what it found must not outlast the write
        step.write();
        EXPECT_EQ(mark(f, step.ctap), step.expected);
        EXPECT_EQ(mark(f, step.ctap), step.expected);
    }
    // A get answered again positions the block: the next record follows it, and a key-only get fills the key alone.
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(mark(f, 6), 8);
        ASSERT_EQ(_bt(kBtGetNext, f, 0, kHere, __LINE__, 0), kBsOk);
        EXPECT_EQ(static_cast<unsigned char>(f->rec[kMarkAt]), 31);
        EXPECT_EQ(_bt(kBtGetNext, f, 0, kHere, __LINE__, 0), kBsEndOfFile);
        std::memset(f->rec, 0xEE, kRecord);
        PageKey(f->key, 1, 7, 0, 9, 0);
        ASSERT_EQ(_bt(kBtGetEqual + kBtKeyOnly, f, 0, kHere, __LINE__, 0), kBsOk);
        EXPECT_EQ(static_cast<unsigned char>(f->rec[kMarkAt]), 0xEE);
    }
    _btclose(&f, kHere, __LINE__, 0);
    _btclose(&w, kHere, __LINE__, 0);
    kq::EndFolderPhases();
}

// A walk over every client asks each get once, and nothing it finds is kept; what was kept before it still gives
// way to a write made during the walk, and a get after the walk finds what was written.
TEST_F(HeldReadTest, AGetInAWalkThatAsksEachOnceSeesWritesAsAnyGetDoes) {
    kq::BeginFolderPhase();
    KQ_FCB* f = OpenPages(folder_, "pages.kql");
    KQ_FCB* w = OpenPages(folder_, "pages.kql");
    ASSERT_NE(f, nullptr);
    ASSERT_NE(w, nullptr);
    const auto rewrite = [&](unsigned char value) {
        ASSERT_NE(MarkSeen(w), -1);
        w->rec[kMarkAt] = static_cast<char>(value);
        ASSERT_EQ(_bt(kBtUpdate, w, 0, kHere, __LINE__, 0), kBsOk);
    };
    EXPECT_EQ(MarkSeen(f), 1);
    EXPECT_EQ(MarkSeen(f), 1);  // answered again from the read
    {
        const recordstore::GetsAskedOnce walk;
        EXPECT_EQ(MarkSeen(f), 1);
        rewrite(5);
        EXPECT_EQ(MarkSeen(f), 5);
        rewrite(6);
        EXPECT_EQ(MarkSeen(f), 6);
    }
    EXPECT_EQ(MarkSeen(f), 6);
    EXPECT_EQ(MarkSeen(f), 6);
    rewrite(7);
    EXPECT_EQ(MarkSeen(f), 7);
    _btclose(&f, kHere, __LINE__, 0);
    _btclose(&w, kHere, __LINE__, 0);
    kq::EndFolderPhases();
}

// A read begun while every frame of the file's log is copied into the file reads the file itself and holds no part of
// the log: it goes on into the next phase while nothing is committed to the file (the log can be emptied all the
// while), and ends once something is; every get still sees what was committed before it.
TEST_F(HeldReadTest, AReadOfTheFileItselfGoesOnIntoTheNextPhaseUntilSomethingIsCommitted) {
    OtherConnection other(folder_.File("pages.kql"));
    ASSERT_TRUE(other.ok());
    ASSERT_TRUE(other.LogCanBeEmptied());  // the setup's insert copied into the file
    ReadLockWatcher watcher(folder_.File("pages.kql"));
    const auto use_the_store = [&] {
        KQ_FCB* g = OpenPages(folder_, "other.kql");
        ASSERT_NE(g, nullptr);
        _btclose(&g, kHere, __LINE__, 0);
    };
    kq::BeginFolderPhase();
    KQ_FCB* f = OpenPages(folder_, "pages.kql");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(MarkSeen(f), 1);
    _btclose(&f, kHere, __LINE__, 0);
    EXPECT_EQ(watcher.Held(), 'y');

    kq::BeginFolderPhase();
    use_the_store();
    EXPECT_EQ(watcher.Held(), 'y');
    EXPECT_TRUE(other.LogCanBeEmptied());
    f = OpenPages(folder_, "pages.kql");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(MarkSeen(f), 1);
    ASSERT_TRUE(other.Mark(50));
    EXPECT_EQ(MarkSeen(f), 50);  // the read that needs the log now begins after the commit
    _btclose(&f, kHere, __LINE__, 0);
    EXPECT_EQ(watcher.Held(), 'n');

    // A read that needs the log ends with its phase, as before.
    kq::BeginFolderPhase();
    use_the_store();
    EXPECT_TRUE(other.LogCanBeEmptied());
    kq::EndFolderPhases();
}

// A record file that is a symbolic link (planted in a shared folder, say) is never followed, in a phase or out of
// one: the open fails and the file it points at is left as it was, with no log beside the link.
TEST_F(HeldReadTest, ARecordFileThatIsALinkIsNotFollowed) {
    TempFolder linking;
    std::error_code ec;
    std::filesystem::create_symlink(folder_.File("pages.kql"), linking.File("pages.kql"), ec);
    ASSERT_FALSE(ec) << ec.message();
    OtherConnection other(folder_.File("pages.kql"));
    ASSERT_TRUE(other.ok());
    ASSERT_TRUE(other.Mark(60));
    for (int phase = 0; phase < 2; ++phase) {
        SCOPED_TRACE(phase);
        if (phase == 1) kq::BeginFolderPhase();
        KQ_FCB* f = OpenPages(linking, "pages.kql");
        EXPECT_EQ(f, nullptr);
        if (f != nullptr) _btclose(&f, kHere, __LINE__, 0);
        struct stat st;
        EXPECT_NE(::lstat(linking.File("pages.kql-wal").c_str(), &st), 0);
    }
    kq::EndFolderPhases();
    KQ_FCB* g = OpenPages(folder_, "pages.kql");
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(MarkSeen(g), 60);
    _btclose(&g, kHere, __LINE__, 0);
    recordstore::CloseAllFiles();
}

}  // namespace
