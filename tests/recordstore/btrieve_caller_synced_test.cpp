// Writes whose durability the caller answers for (an import under its journal): new files made in place and kept
// open, nothing synced by the store, and everything whole once the files are closed.
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "base/datafolder.h"
#include "btrieve_test_util.h"
#include "recordstore/callersynced.h"
#include "recordstore/changes.h"
#include "sqlite_integrity.h"

using namespace rstest;

namespace {

const char* const kHere = "btrieve_caller_synced_test";
constexpr int kRecord = 2018;

KQ_FCB* OpenPagesFile(const TempFolder& folder, const char* name, int mode = kBtModeNormal) {
    KQ_FCB* f = nullptr;
    (void)_btopen(&f, 0, 0, kRecord, 18, folder.c_str(), name, "", mode, kHere, __LINE__, 0);
    return f;
}

int InsertPage(KQ_FCB* f, std::uint32_t client, std::uint32_t seq) {
    std::memset(f->rec, 0, kRecord);
    PageKey(f->rec, 1, client, 0, 6, seq);
    std::memset(f->rec + 22, int(seq & 0x7F) + 1, 500);
    return _bt(kBtInsert, f, 0, kHere, __LINE__, 0);
}

int PagesOf(const TempFolder& folder, const char* name, std::uint32_t client) {
    KQ_FCB* f = OpenPagesFile(folder, name, kBtModeReadOnly);
    if (f == nullptr) return -1;
    int n = 0;
    PageKey(f->key, 1, client, 0, 0, 0);
    for (int s = _bt(kBtGetGreaterEqual, f, 0, kHere, __LINE__, 0); s == kBsOk && Take<std::uint32_t>(f->rec, 2) == client;
         s = _bt(kBtGetNext, f, 0, kHere, __LINE__, 0))
        ++n;
    _btclose(&f, kHere, __LINE__, 0);
    return n;
}

// Names in the folder other than the record files themselves and SQLite's files beside them.
std::vector<std::string> Strays(const TempFolder& folder) {
    std::vector<std::string> strays;
    for (const auto& e : std::filesystem::directory_iterator(folder.path())) {
        const std::string name = e.path().filename().string();
        if (name.find(".kql") == std::string::npos) strays.push_back(name);
        if (name.find(".tmp") != std::string::npos) strays.push_back(name);
    }
    return strays;
}

class CallerSyncedTest : public ::testing::Test {
protected:
    void SetUp() override {
        recordstore::CloseAllFiles();
        ASSERT_EQ(_btcreate(folder_.c_str(), "pages.kql", PageSpec(), "", false, kHere, __LINE__, 1), kBsOk);
    }
    void TearDown() override {
        recordstore::EndCallerSyncedWrites();
        recordstore::CloseAllFiles();
    }
    TempFolder folder_;
};

TEST_F(CallerSyncedTest, NewFilesAreMadeInPlaceKeptOpenAndWholeOnceClosed) {
    recordstore::BeginCallerSyncedWrites();
    EXPECT_TRUE(recordstore::CallerSyncedWrites());
    ASSERT_EQ(recordstore::BeginWriteBatch(), kBsOk);
    KQ_FCB* old = OpenPagesFile(folder_, "pages.kql");
    ASSERT_NE(old, nullptr);
    ASSERT_EQ(InsertPage(old, 7, 1), kBsOk);
    // Made under its own name, no temporary file beside it; an existing file is refused as before, and a file
    // created again with replace is emptied inside the batch.
    ASSERT_EQ(_btcreate(folder_.c_str(), "Fresh.kql", PageSpec(), "", false, kHere, __LINE__, 0), kBsOk);
    EXPECT_EQ(_btcreate(folder_.c_str(), "fresh.kql", PageSpec(), "", false, kHere, __LINE__, 0), kBsFileAlreadyExists);
    EXPECT_TRUE(Strays(folder_).empty()) << Strays(folder_).front();
    EXPECT_TRUE(std::filesystem::exists(folder_.File("fresh.kql")));
    // Its connection is the one the create made: the open that follows opens nothing.
    const std::uint64_t opens = recordstore::Counters().real_opens;
    KQ_FCB* fresh = OpenPagesFile(folder_, "fresh.kql");
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(recordstore::Counters().real_opens, opens);
    for (std::uint32_t i = 1; i <= 5; ++i) ASSERT_EQ(InsertPage(fresh, 3, i), kBsOk);
    _btclose(&fresh, kHere, __LINE__, 0);
    _btclose(&old, kHere, __LINE__, 0);
    ASSERT_EQ(recordstore::EndWriteBatch(true), kBsOk);
    // The caller closes every file before it syncs them: each file then holds all its records on its own.
    recordstore::CloseAllFiles();
    recordstore::EndCallerSyncedWrites();
    EXPECT_FALSE(recordstore::CallerSyncedWrites());
    for (const char* name : {"pages.kql", "fresh.kql"}) {
        std::error_code ec;
        EXPECT_FALSE(std::filesystem::exists(folder_.File(name) + "-wal", ec)) << name;
        EXPECT_EQ(IntegrityCheck(folder_.File(name)), "ok") << name;
    }
    EXPECT_EQ(PagesOf(folder_, "fresh.kql", 3), 5);
    EXPECT_EQ(PagesOf(folder_, "pages.kql", 7), 1);
}

// Files made one after another (an import's clients' posting files) are looked for without reading the folder for
// each: their own names first, the folder's names read once for the span, with the files made joining them, also
// within a phase of the folder's use inside the span (an import's record writing). A file there under another case
// is still found, and not made again.
TEST_F(CallerSyncedTest, FilesMadeOneAfterAnotherReadTheFolderOnceAndOtherCasesAreStillFound) {
    std::filesystem::copy_file(folder_.File("pages.kql"), folder_.File("Other.KQL"));
    const auto reads = [] { return recordstore::FolderReads(); };
    // Outside a span every create reads the folder.
    std::uint64_t before = reads();
    for (const char* name : {"out1.kql", "out2.kql"})
        ASSERT_EQ(_btcreate(folder_.c_str(), name, PageSpec(), "", false, kHere, __LINE__, 0), kBsOk) << name;
    EXPECT_EQ(reads(), before + 2);
    for (const bool phase : {false, true}) {
        SCOPED_TRACE(phase ? "within a phase of the folder's use" : "outside phases");
        const std::string prefix = phase ? "phased" : "client";
        recordstore::BeginCallerSyncedWrites();
        if (phase) kq::BeginFolderPhase();
        before = reads();
        for (int i = 0; i < 30; ++i) {
            const std::string name = prefix + std::to_string(i) + ".kql";
            ASSERT_EQ(_btcreate(folder_.c_str(), name.c_str(), PageSpec(), "", false, kHere, __LINE__, 0), kBsOk)
                << name;
        }
        EXPECT_LE(reads(), before + 1);
        // Under another case, before and after the files made: found, and refused as a file to make.
        for (const std::string& name : {std::string("other.kql"), prefix + "7.KQL"})
            EXPECT_EQ(_btcreate(folder_.c_str(), name.c_str(), PageSpec(), "", false, kHere, __LINE__, 0),
                      kBsFileAlreadyExists)
                << name;
        KQ_FCB* other = OpenPagesFile(folder_, "OTHER.kql");
        ASSERT_NE(other, nullptr);
        _btclose(&other, kHere, __LINE__, 0);
        EXPECT_FALSE(std::filesystem::exists(folder_.File("other.kql")));
        KQ_FCB* made = OpenPagesFile(folder_, (prefix + "29.KQL").c_str());
        ASSERT_NE(made, nullptr);
        _btclose(&made, kHere, __LINE__, 0);
        EXPECT_LE(reads(), before + 1);
        // A file still missing is answered from what was read.
        KQ_FCB* missing = OpenPagesFile(folder_, "nobody.kql");
        EXPECT_EQ(missing, nullptr);
        EXPECT_LE(reads(), before + 1);
        if (phase) kq::EndFolderPhases();
        recordstore::CloseAllFiles();
        recordstore::EndCallerSyncedWrites();
    }
}

TEST_F(CallerSyncedTest, ABatchRolledBackLeavesTheNewFileEmptyButARecordFile) {
    recordstore::BeginCallerSyncedWrites();
    ASSERT_EQ(recordstore::BeginWriteBatch(), kBsOk);
    ASSERT_EQ(_btcreate(folder_.c_str(), "fresh.kql", PageSpec(), "", false, kHere, __LINE__, 0), kBsOk);
    KQ_FCB* fresh = OpenPagesFile(folder_, "fresh.kql");
    ASSERT_NE(fresh, nullptr);
    ASSERT_EQ(InsertPage(fresh, 3, 1), kBsOk);
    _btclose(&fresh, kHere, __LINE__, 0);
    EXPECT_EQ(recordstore::EndWriteBatch(false), kBsOk);
    recordstore::CloseAllFiles();
    recordstore::EndCallerSyncedWrites();
    EXPECT_EQ(IntegrityCheck(folder_.File("fresh.kql")), "ok");
    EXPECT_EQ(PagesOf(folder_, "fresh.kql", 3), 0);
}

TEST_F(CallerSyncedTest, ACreateIntoAMissingOrUnwritableFolderFailsAndLeavesNothing) {
    recordstore::BeginCallerSyncedWrites();
    const std::string missing = folder_.File("none");
    EXPECT_EQ(_btcreate(missing.c_str(), "fresh.kql", PageSpec(), "", false, kHere, __LINE__, 0), kBsFileNotFound);
    // A folder this user may not write: refused with the system's reason, nothing made.
    if (::geteuid() != 0) {
        const std::string locked = folder_.File("locked");
        ASSERT_TRUE(std::filesystem::create_directory(locked));
        ASSERT_EQ(::chmod(locked.c_str(), 0555), 0);
        recordstore::ClearWriteFailure();
        EXPECT_EQ(_btcreate(locked.c_str(), "fresh.kql", PageSpec(), "", false, kHere, __LINE__, 0), kBsIoError);
        EXPECT_FALSE(recordstore::LastWriteFailure().empty());
        EXPECT_FALSE(std::filesystem::exists(locked + "/fresh.kql"));
        ::chmod(locked.c_str(), 0755);
    }
    EXPECT_FALSE(std::filesystem::exists(folder_.File("fresh.kql")));
}

}  // namespace
