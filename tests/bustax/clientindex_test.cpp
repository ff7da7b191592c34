// The client index's owner: every reader and writer of DVAR1005.KQL sees the same entries.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>
#include <algorithm>

#include "base/datafolder.h"
#include "bustax/clientindex.h"
#include "bustax/paths.h"
#include "bustaxaccounts/ChartAccounts.h"
#include "recordstore/btrieve.h"
#include "recordstore/changes.h"
#include "recordstore/kqerror.h"

namespace fs = std::filesystem;

namespace {

class ClientIndexTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() / ("clientindex_test_" + std::to_string(::getpid()) + "_" +
                                               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        kq::SetDataFolder(folder_.string());
        ASSERT_EQ(recordstore::CreateKnownFile(GetDBPath(), clientindex::kFileName, owner, false), kBsOk);
    }
    void TearDown() override {
        kq::ClearErrors();
        kq::SetDataFolder("");
        fs::remove_all(folder_);
    }
    fs::path folder_;
};

TEST_F(ClientIndexTest, LengthsComeFromTheKnownFileTable) {
    EXPECT_EQ(clientindex::RecordLength(), 28);
    EXPECT_EQ(clientindex::KeyLength(), 12);
}

TEST_F(ClientIndexTest, WrittenEntriesAreFoundByIdAndByNumberAndListedInKeyOrder) {
    ASSERT_EQ(clientindex::Write({"BETA", 7, 1, 0}), kBsOk);
    ASSERT_EQ(clientindex::Write({"ALPHA", 3, 1, 1}), kBsOk);
    // The writer the import uses lands in the same layout.
    ASSERT_EQ(WriteClientDatabaseRecord("ELEVENCHARS", 12, 0, 0), kBsOk);

    clientindex::Entry e;
    ASSERT_TRUE(clientindex::Find("ALPHA", &e));
    EXPECT_EQ(e.number, 3u);
    EXPECT_EQ(e.status20, 1u);
    EXPECT_EQ(e.status24, 1u);
    ASSERT_TRUE(clientindex::Find("ELEVENCHARS", &e));  // an id of all 11 characters has no NUL in the record
    EXPECT_EQ(e.id, "ELEVENCHARS");
    EXPECT_EQ(e.number, 12u);
    EXPECT_FALSE(clientindex::Find("alpha", &e));  // the key is the id as stored
    EXPECT_FALSE(clientindex::Find("ELEVENCHARSX", &e));
    EXPECT_FALSE(clientindex::Find("", &e));

    EXPECT_EQ(clientindex::VisibleIdOf(7), "BETA");
    EXPECT_EQ(clientindex::VisibleIdOf(12), "ELEVENCHARS");
    EXPECT_EQ(clientindex::VisibleIdOf(99), "");
    EXPECT_EQ(clientindex::VisibleIdOf(0), "");

    int status = -1;
    const auto all = clientindex::ReadAll(&status);
    EXPECT_EQ(status, kBsOk);
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].id, "ALPHA");
    EXPECT_EQ(all[1].id, "BETA");
    EXPECT_EQ(all[2].id, "ELEVENCHARS");
}

TEST_F(ClientIndexTest, WritingAnIdAgainReplacesItsEntry) {
    ASSERT_EQ(clientindex::Write({"ACME", 4, 1, 0}), kBsOk);
    ASSERT_EQ(clientindex::Write({"ACME", 5, 0, 1}), kBsOk);
    const auto all = clientindex::ReadAll();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].number, 5u);
    EXPECT_EQ(all[0].status20, 0u);
    EXPECT_EQ(all[0].status24, 1u);
    EXPECT_EQ(clientindex::VisibleIdOf(4), "");
}

TEST_F(ClientIndexTest, AnEntryIsRemovedOnlyWhenItNamesTheClient) {
    ASSERT_EQ(clientindex::Write({"ACME", 4, 1, 0}), kBsOk);
    ASSERT_EQ(clientindex::Write({"BETA", 5, 1, 0}), kBsOk);
    struct Case {
        const char* id;
        std::uint32_t number;
        bool acmeLeft, betaLeft;
    };
    const Case cases[] = {
        {"ACME", 5, true, true},    // the id names another client: kept
        {"acme", 4, true, true},    // ids are keyed as stored
        {"NOBODY", 4, true, true},  // no entry: nothing to do
        {"", 4, true, true},
        {"ACMEACMEACME", 4, true, true},  // longer than an id can be
        {"ACME", 4, false, true},
        {"ACME", 4, false, true},   // gone already
    };
    for (const Case& c : cases) {
        EXPECT_EQ(clientindex::Remove(c.id, c.number), kBsOk) << c.id;
        clientindex::Entry e;
        EXPECT_EQ(clientindex::Find("ACME", &e), c.acmeLeft) << c.id;
        EXPECT_EQ(clientindex::Find("BETA", &e), c.betaLeft) << c.id;
    }
}

TEST_F(ClientIndexTest, AClientIsActiveByBitZeroOfEachStatusWord) {
    struct Case {
        std::uint32_t status20, status24;
        bool active;
    };
    const Case cases[] = {{1, 0, true},  {3, 0, true},  {0xFFFFFFFFu, 0xFFFFFFFEu, true}, {0, 0, false},
                          {2, 0, false}, {1, 1, false}, {1, 3, false},                     {1, 2, true}};
    for (const Case& c : cases)
        EXPECT_EQ(clientindex::IsActive({"X", 1, c.status20, c.status24}), c.active) << c.status20 << "/" << c.status24;
}

TEST_F(ClientIndexTest, AMissingIndexReadsAsEmptyWithItsStatus) {
    fs::create_directories(folder_ / "empty");
    kq::SetDataFolder((folder_ / "empty").string());
    int status = kBsOk;
    EXPECT_TRUE(clientindex::ReadAll(&status).empty());
    EXPECT_EQ(status, kBsFileNotFound);
    clientindex::Entry e;
    EXPECT_FALSE(clientindex::Find("ACME", &e));
    EXPECT_EQ(clientindex::VisibleIdOf(1), "");
    EXPECT_NE(clientindex::Write({"ACME", 1, 1, 0}), kBsOk);
    EXPECT_EQ(clientindex::Remove("ACME", 1), kBsOk);  // nothing to remove from an index not there
}

}  // namespace

namespace {

// Changes the index as another program would, without this process's client index owner seeing it: the entry of
// `id` is added with the number `number`, given that number, or removed when `number` is 0.
void ChangeBehindTheOwner(const std::string& id, std::uint32_t number) {
    KQ_FCB* fcb = nullptr;
    ASSERT_EQ(clientindex::Open(&fcb, kBtModeNormal, "test", __LINE__), kBsOk);
    clientindex::SetKey(fcb, id);
    const bool exists = _bt(kBtGetEqual, fcb, 0, "test", __LINE__, 0) == kBsOk;
    if (number == 0) {
        EXPECT_EQ(_bt(kBtDelete, fcb, 0, "test", __LINE__, 1), kBsOk) << id;
    } else {
        clientindex::Encode({id, number, 1, 0}, fcb->rec, static_cast<std::size_t>(fcb->record_length));
        clientindex::SetKey(fcb, id);
        fcb->data_length = fcb->record_length;
        EXPECT_EQ(_bt(exists ? kBtUpdate : kBtInsert, fcb, 0, "test", __LINE__, 1), kBsOk) << id;
    }
    _btclose(&fcb, "test", __LINE__, 0);
}

// Steps to the next entry (a walk of the index) and reads by key made while `read` runs.
struct Reads {
    std::uint64_t steps = 0;
    std::uint64_t gets = 0;
};
template <typename F>
Reads Counted(F read) {
    const recordstore::OperationCounters before = recordstore::Operations();
    read();
    const recordstore::OperationCounters after = recordstore::Operations();
    return {after.steps - before.steps, after.gets - before.gets};
}

// A client number whose id this process has met (found, written, or walked past) is answered by one keyed read of
// that id, which must still give the number; an entry another program renumbered or removed since is never answered
// from what was met.
TEST_F(ClientIndexTest, ANumbersIdMetBeforeIsReadByItsKeyAndConfirmedByTheIndex) {
    // Numbers no earlier run of this test in the process has met.
    static std::uint32_t runs = 0;
    const std::uint32_t n = 1000 * ++runs;
    const struct Case {
        const char* name;
        std::function<void()> before;  // what happens first
        std::uint32_t number;          // the number looked up
        std::string id;                // the answer
        bool walks;                    // whether the index is walked for it
    } cases[] = {
        {"a number never met", [] {}, n + 9, "GAMMA", true},
        {"an id walked past for another number", [] {}, n + 11, "DELTA", false},
        {"an id found by its key", [] { clientindex::Entry e; ASSERT_TRUE(clientindex::Find("ZETA", &e)); }, n + 7,
         "ZETA", false},
        {"an id written by this process", [n] { ASSERT_EQ(clientindex::Write({"EPSILON", n + 20, 1, 0}), kBsOk); },
         n + 20, "EPSILON", false},
        {"an id renumbered by another program", [n] { ChangeBehindTheOwner("ZETA", n + 8); }, n + 7, "", true},
        {"the renumbered id, under its new number", [] {}, n + 8, "ZETA", false},
        {"an id removed by another program", [] { ChangeBehindTheOwner("DELTA", 0); }, n + 11, "", true},
        {"a number no entry has", [] {}, n + 99, "", true},
    };
    // Written by another program: this process has met none of them.
    ChangeBehindTheOwner("ALPHA", n + 3);
    ChangeBehindTheOwner("ZETA", n + 7);
    ChangeBehindTheOwner("DELTA", n + 11);
    ChangeBehindTheOwner("GAMMA", n + 9);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.before();
        std::string id;
        const Reads reads = Counted([&] { id = clientindex::VisibleIdOf(c.number); });
        EXPECT_EQ(id, c.id);
        if (c.walks) {
            EXPECT_GT(reads.steps, 0u);
        } else {
            EXPECT_EQ(reads.steps, 0u);
            EXPECT_EQ(reads.gets, 1u);
        }
    }
}

// Looking up the id of every client, one after another in the index's order (as a practice-wide run does), walks
// the index once, not once from its start for each client; one looked up out of that order, added behind this
// process's back, or not there at all is still answered, by going round from the start.
TEST_F(ClientIndexTest, EveryClientsIdInTurnIsFoundInOneWalkOfTheIndex) {
    static std::uint32_t runs = 0;
    const std::uint32_t base = 100000 * ++runs + 50000;  // numbers no other test of the process has met
    constexpr std::uint32_t kClients = 200;
    const auto idOf = [](std::uint32_t i) {
        char id[12];
        std::snprintf(id, sizeof id, "W%05u", i);
        return std::string(id);
    };
    for (std::uint32_t i = 0; i < kClients; ++i) ChangeBehindTheOwner(idOf(i), base + i);
    std::uint64_t reads = 0;
    for (std::uint32_t i = 0; i < kClients; ++i) {
        std::string id;
        const Reads r = Counted([&] { id = clientindex::VisibleIdOf(base + i); });
        reads += r.steps + r.gets;
        ASSERT_EQ(id, idOf(i));
    }
    EXPECT_LE(reads, std::uint64_t(3 * kClients));
    // An entry before where the walks stopped, written by another program, is found by going round.
    ChangeBehindTheOwner("A0000", base + kClients);
    EXPECT_EQ(clientindex::VisibleIdOf(base + kClients), "A0000");
    EXPECT_EQ(clientindex::VisibleIdOf(base + 17), idOf(17));
    EXPECT_EQ(clientindex::VisibleIdOf(base + kClients + 1), "");
    // The entry the last walk stopped at, removed by another program: the next walk goes round the whole index.
    ChangeBehindTheOwner("W99999", base + kClients + 2);
    EXPECT_EQ(clientindex::VisibleIdOf(base + kClients + 2), "W99999");
    ChangeBehindTheOwner("W99999", 0);
    EXPECT_EQ(clientindex::VisibleIdOf(base + kClients + 1), "");
    ChangeBehindTheOwner("W99998", base + kClients + 3);
    EXPECT_EQ(clientindex::VisibleIdOf(base + kClients + 3), "W99998");
    EXPECT_EQ(clientindex::VisibleIdOf(base + 3), idOf(3));
    // The caller's guess (the id a command was given) is taken by one keyed read when the index confirms it; a
    // guess naming another client is not.
    ChangeBehindTheOwner("HINTED", base + kClients + 4);
    ChangeBehindTheOwner("MISLED", base + kClients + 5);
    std::string id;
    Reads r = Counted([&] { id = clientindex::VisibleIdOf(base + kClients + 4, "HINTED"); });
    EXPECT_EQ(id, "HINTED");
    EXPECT_EQ(r.steps, 0u);
    EXPECT_EQ(r.gets, 1u);
    EXPECT_EQ(clientindex::VisibleIdOf(base + kClients + 5, "HINTED"), "MISLED");
}

}  // namespace

namespace {

// Ids are kept in the case given, and the import finds a client by its id in any case: each spelling the index holds
// is found by following the two cases of each letter only as far as some id begins so, a few gets whatever the
// index holds; an id that only begins another's, or is begun by one, is not it.
TEST_F(ClientIndexTest, AnIdIsFoundInEveryCaseTheIndexHoldsItByAFewGets) {
    for (const clientindex::Entry& e : std::initializer_list<clientindex::Entry>{
             {"ACME01", 1, 1, 0}, {"acme02", 2, 1, 0}, {"AcMe03", 3, 1, 0}, {"ACME0", 4, 1, 0}, {"ACME01X", 5, 1, 0},
             {"Beta-1", 6, 1, 0}, {"BETA-1", 7, 1, 0}, {"beta-1", 8, 1, 0}, {"12345", 9, 1, 0}})
        ASSERT_EQ(clientindex::Write(e), kBsOk) << e.id;
    for (int i = 0; i < 300; ++i) {
        char id[16];
        std::snprintf(id, sizeof id, "ACME%04d", i);
        ASSERT_EQ(clientindex::Write({id, 100u + static_cast<std::uint32_t>(i), 1, 0}), kBsOk);
    }
    struct Case {
        const char* asked;
        std::vector<std::string> found;  // in key order
    };
    const Case cases[] = {
        {"acme01", {"ACME01"}},   {"ACME02", {"acme02"}}, {"aCmE03", {"AcMe03"}}, {"acme0", {"ACME0"}},
        {"ACME01x", {"ACME01X"}}, {"ACME", {}},           {"ACME011", {}},        {"BETA-1", {"BETA-1", "Beta-1", "beta-1"}},
        {"12345", {"12345"}},     {"", {}},               {"TWELVE-CHARS", {}},   {"acme0123", {"ACME0123"}},
    };
    for (const Case& c : cases) {
        const std::uint64_t before = recordstore::Operations().gets + recordstore::Operations().steps;
        int status = -1;
        std::vector<std::string> ids;
        for (const clientindex::Entry& e : clientindex::FindAnyCase(c.asked, &status)) ids.push_back(e.id);
        EXPECT_EQ(status, kBsOk) << c.asked;
        EXPECT_EQ(ids, c.found) << c.asked;
        // A get for each case of a character after each spelling begun so far (the ids here begin alike in several
        // cases on purpose), and one for each id found: a few dozen at most, where a walk would read 309 entries.
        const std::uint64_t used = recordstore::Operations().gets + recordstore::Operations().steps - before;
        EXPECT_LE(used, 6 * std::strlen(c.asked) + c.found.size()) << c.asked;
    }
    recordstore::CloseAllFiles();
}

}  // namespace
