// The chart posting-code file's owner and the record rules every writer shares: a file borrowed or opened for one
// use, update-or-insert, and a record of fields kept only while it holds any.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>

#include "base/datafolder.h"
#include "bustax/paths.h"
#include "bustaxaccounts/AccountsProduction.h"
#include "bustaxaccounts/PostingCodes.h"
#include "recordstore/btrieve.h"
#include "recordstore/fac.h"
#include "recordstore/kqerror.h"
#include "recordstore/knownlengths.h"
#include "recordstore/recordrules.h"
#include "recordstore/tld.h"

namespace fs = std::filesystem;

namespace {

// Gives each test an empty data folder, and helpers that create library files by name and work on
// records of tagged fields. The tests store through one call and read back through another, often
// on a separate handle, so a result does not rest on a buffer that the store itself filled. The
// helpers share the key and record buffers of the handle they are given, so a key has to be put in
// place again before each operation that uses it.
class RecordOwnersTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name keep test runs from sharing a folder, and remains of an
        // earlier run are removed before use.
        folder_ = fs::temp_directory_path() / ("record_owners_test_" + std::to_string(::getpid()) + "_" +
                                               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        kq::SetDataFolder(folder_.string());
    }
    void TearDown() override {
        kq::ClearErrors();
        kq::SetDataFolder("");
        fs::remove_all(folder_);
    }
    static void Create(const std::string& name) {
        // Only a name is passed, so the lengths come from what the library knows of that file. A
        // failed assertion here leaves just this helper, and the calling test goes on.
        ASSERT_EQ(recordstore::CreateKnownFile(GetDBPath(), name.c_str(), owner, false), kBsOk) << name;
    }

    // Records of the period-pools file: a 10-byte key led by an id, then tagged fields.
    static constexpr int kPoolsKey = 10;
    // The id takes the first 4 of the 10 bytes and the other 6 are zeroed, so one id gives the
    // same key each time. It serves the key buffer and the head of a record alike.
    static void PutId(char* at, std::uint32_t id) {
        std::memset(at, 0, kPoolsKey);
        std::memcpy(at, &id, 4);
    }
    // Fields 50 and 70 of the stored record {id}; false when there is none.
    static bool ReadFields50And70(KQ_FCB* fcb, std::uint32_t id, double* a, double* b) {
        // The lookup overwrites the handle's key and record buffers, so callers must not expect
        // either to survive this call.
        PutId(fcb->key, id);
        if (_bt(kBtGetEqual, fcb, 0, "test", __LINE__, 0) != kBsOk) return false;
        // Each row gives tag, size, kind and the variable to fill, and an empty row ends the
        // table. Fields are looked for after the 10-byte key.
        const FAC_ROW rows[] = {{50, 8, kFacNumber, a}, {70, 8, kFacNumber, b}, {}};
        EXPECT_EQ(get_fac(rows, fcb, kPoolsKey), 0);
        return true;
    }
    fs::path folder_;
};

// ---- posting codes ----

TEST_F(RecordOwnersTest, PostingCodesAreWrittenReplacedAndReadByEveryReader) {
    // The 8 bytes are a 4-byte client key followed by a 4-byte code, which is why a code of four
    // characters leaves no room for a NUL.
    EXPECT_EQ(postingcodes::RecordLength(), 8);
    EXPECT_EQ(postingcodes::KeyLength(), 4);
    EXPECT_EQ(postingcodes::FileName("ORBA"), "dvcpORBA.kql");
    // The file must exist before the first Write, which does not create it.
    Create(postingcodes::FileName("ORBA"));

    ASSERT_EQ(postingcodes::Write("ORBA", 7, "abc"), kBsOk);
    ASSERT_EQ(postingcodes::Write("ORBA", 3, "WXYZ"), kBsOk);   // four characters fill the field, no NUL
    ASSERT_EQ(postingcodes::Write("ORBA", 7, "B1"), kBsOk);     // the client's code is replaced, not doubled
    ASSERT_EQ(postingcodes::Write("ORBA", 9, "LONGER"), kBsOk); // cut to the field's four characters

    struct Case {
        std::uint32_t client;
        const char* stored;    // what the owner reads back
        const char* ap;        // the accounts-production call: upper case
        bool holds;
    };
    const Case cases[] = {
        {7, "B1", "B1", true},
        {3, "WXYZ", "WXYZ", true},
        {9, "LONG", "LONG", true},
        {4, "", "", false},
    };
    // The same clients go through three readers. Client 4 was not written and shows the answer for
    // a missing record: empty text from two of them, false from Holds.
    for (const Case& c : cases) {
        EXPECT_EQ(postingcodes::Find("ORBA", c.client), c.stored) << c.client;
        EXPECT_EQ(ap_client_posting_code(c.client, "ORBA"), c.ap) << c.client;
        EXPECT_EQ(postingcodes::Holds("ORBA", c.client), c.holds) << c.client;
    }
    const auto all = postingcodes::ReadAll("ORBA");
    // Four writes leave three records, because client 7 was written twice.
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all.at(3), "WXYZ");
    EXPECT_EQ(all.at(7), "B1");

    // A lower-case code as another writer may have left it reads as stored; the accounts-production call
    // upper-cases it.
    ASSERT_EQ(postingcodes::Write("ORBA", 11, "ab"), kBsOk);
    EXPECT_EQ(postingcodes::Find("ORBA", 11), "ab");
    EXPECT_EQ(ap_client_posting_code(11, "ORBA"), "AB");
}

TEST_F(RecordOwnersTest, AChartWithoutItsFileHoldsNoCodeAndCannotBeWritten) {
    // For the readers a missing file is the same as a file without codes, so they give an empty or
    // false answer. Write returns an error status instead.
    EXPECT_EQ(postingcodes::Find("NONE", 1), "");
    EXPECT_FALSE(postingcodes::Holds("NONE", 1));
    EXPECT_TRUE(postingcodes::ReadAll("NONE").empty());
    EXPECT_NE(postingcodes::Write("NONE", 1, "A"), kBsOk);  // only the import creates the file
    EXPECT_FALSE(fs::exists(folder_ / "dvcpNONE.kql"));
    EXPECT_EQ(postingcodes::Find("", 1), "");
    kq::ClearErrors();
}

// ---- a file borrowed or opened for one use ----

TEST_F(RecordOwnersTest, AFileForOneUseBorrowsTheHeldHandleOrOpensAndClosesItsOwn) {
    Create(postingcodes::FileName("ORBA"));
    ASSERT_EQ(postingcodes::Write("ORBA", 5, "P5"), kBsOk);

    KQ_FCB* held = nullptr;
    ASSERT_EQ(postingcodes::Open(&held, "ORBA", kBtModeNormal, "test", __LINE__), kBsOk);
    {
        // The request asks for read-only, yet the handle already held, opened in normal mode, is
        // what comes back. Name and mode do not lead to a second open here.
        recordstore::FileForUse file(held, GetDBPath(), "dvcpORBA.kql", owner, kBtModeReadOnly, "test");
        EXPECT_EQ(file.get(), held);
        EXPECT_TRUE(file.borrowed());
        EXPECT_EQ(file.status(), kBsOk);
    }
    // The borrowed handle is still open and usable after the use.
    EXPECT_EQ(postingcodes::Find(held, 5), "P5");
    // Closing stays with whoever opened the handle, so the test does it after the borrower has
    // gone out of scope.
    ASSERT_EQ(_btclose(&held, "test", __LINE__, 0), kBsOk);

    {
        // A null held handle is the signal to open the file by name, and borrowed() then answers
        // false.
        recordstore::FileForUse file(nullptr, GetDBPath(), "dvcpORBA.kql", owner, kBtModeReadOnly, "test");
        ASSERT_NE(file.get(), nullptr);
        EXPECT_FALSE(file.borrowed());
        EXPECT_EQ(file.get()->record_length, 8);  // the known file's own lengths
        EXPECT_EQ(postingcodes::Find(file.get(), 5), "P5");
    }
    {
        // When the open fails the object still exists, with a null handle and the reason in
        // status(). Callers have to check get() before using it.
        recordstore::FileForUse file(nullptr, GetDBPath(), "dvcpGONE.kql", owner, kBtModeReadOnly, "test");
        EXPECT_EQ(file.get(), nullptr);
        EXPECT_EQ(file.status(), kBsFileNotFound);
        EXPECT_FALSE(file.borrowed());
    }
    kq::ClearErrors();
}

// ---- fields kept only while a record holds any ----

TEST_F(RecordOwnersTest, AFieldRecordIsStoredMergedReplacedAndDeletedWhenEmpty) {
    Create("dvar1204.kql");  // a file of tagged fields after a 10-byte key
    KQ_FCB* fcb = nullptr;
    ASSERT_EQ(recordstore::OpenKnownFile(&fcb, GetDBPath(), "dvar1204.kql", owner, kBtModeNormal, "test", __LINE__, 0),
              kBsOk);
    constexpr int kKey = kPoolsKey;
    double first = 0.0, second = 0.0;
    // The rows point at first and second, so a store takes whatever these two hold at the moment
    // of the call.
    const FAC_ROW both[] = {{50, 8, kFacNumber, &first}, {70, 8, kFacNumber, &second}, {}};
    const FAC_ROW onlyFirst[] = {{50, 8, kFacNumber, &first}, {}};
    const auto setKey = [](char* at) { PutId(at, 4201); };
    const auto stored = [&](double* a, double* b) { return ReadFields50And70(fcb, 4201, a, b); };
    struct Step {
        const char* what;
        const FAC_ROW* table;
        double first, second;
        // False merges the table into the stored record, true builds the record from the table
        // alone. From {1, 2}, storing 3 in the first field merged gives {3, 2}; storing 4 with
        // replace gives {4, 0}.
        bool replace;
        bool kept;           // the record is there afterwards
        double wantFirst, wantSecond;
    };
    // The order matters, as each step starts from the record the one before it left. The list
    // begins without a record and ends with it deleted, so the second pass starts from the same
    // state as the first.
    const Step steps[] = {
        {"nothing to store, no record: nothing written", both, 0, 0, false, false, 0, 0},
        {"a field: inserted", both, 12.5, 0, false, true, 12.5, 0},
        {"both set", both, 1, 2, false, true, 1, 2},
        {"merged: the second field stays", onlyFirst, 3, 0, false, true, 3, 2},
        {"packed anew: only the table's fields", onlyFirst, 4, 0, true, true, 4, 0},
        {"the last field goes: the record goes", onlyFirst, 0, 0, false, false, 0, 0},
        {"inserted again", both, 0, 9, true, true, 0, 9},
        {"packed anew with nothing: deleted", both, 0, 0, true, false, 0, 0},
    };
    // The steps run twice: told as what became of the record, then as the operation carried out.
    for (const bool byOperation : {false, true}) {
        for (const Step& s : steps) {
            // This lookup writes into first and second, so it has to come before they are given
            // the step's values. It is also what tells an insert from an update, and a delete from
            // nothing to do.
            const bool before = stored(&first, &second);
            first = s.first;
            second = s.second;
            setKey(fcb->key);
            if (byOperation) {
                // No operation is reported as 0, so starting at -1 exposes a call that does not
                // set the result.
                int operation = -1;
                ASSERT_EQ(recordstore::StoreFieldsOrDelete(fcb, s.table, kKey, s.replace, setKey, "test", __LINE__,
                                                           &operation),
                          kBsOk)
                    << s.what;
                // For example, the second step finds no record and keeps one, an insert; the third
                // finds it and keeps it, an update; the first finds none and keeps none, 0.
                const int want = s.kept ? (before ? kBtUpdate : kBtInsert) : (before ? kBtDelete : 0);
                EXPECT_EQ(operation, want) << s.what;
            } else {
                // The type of the last pointer picks the form of the result. This one says Stored
                // for an insert and an update alike, so it tells less than the operation does.
                auto done = recordstore::FieldRecord::Unchanged;
                ASSERT_EQ(
                    recordstore::StoreFieldsOrDelete(fcb, s.table, kKey, s.replace, setKey, "test", __LINE__, &done),
                    kBsOk)
                    << s.what;
                const auto want = s.kept ? recordstore::FieldRecord::Stored
                                         : (before ? recordstore::FieldRecord::Deleted
                                                   : recordstore::FieldRecord::Unchanged);
                EXPECT_EQ(done, want) << s.what;
            }
            // Starting at -1 proves that the read sets both values. A field the record does not
            // hold must come back as 0, not be left alone.
            double a = -1, b = -1;
            ASSERT_EQ(stored(&a, &b), s.kept) << s.what;
            if (s.kept) {
                EXPECT_EQ(a, s.wantFirst) << s.what;
                EXPECT_EQ(b, s.wantSecond) << s.what;
            }
        }
    }
    // A null handle is answered with a status, and the result pointer may be left out.
    EXPECT_EQ(recordstore::StoreFieldsOrDelete(nullptr, both, kKey, false, setKey, "test", __LINE__), kBsFileNotOpen);
    ASSERT_EQ(_btclose(&fcb, "test", __LINE__, 0), kBsOk);
}

TEST_F(RecordOwnersTest, UpdateOrInsertGivesTheFillTheStoredRecord) {
    Create(postingcodes::FileName("ORBA"));
    KQ_FCB* fcb = nullptr;
    ASSERT_EQ(postingcodes::Open(&fcb, "ORBA", kBtModeNormal, "test", __LINE__), kBsOk);
    // Collects what the fill was shown on each call: a dash when no record was found, otherwise
    // the stored code.
    std::string seen;
    for (const char* code : {"A", "B"}) {
        // The key buffer decides which record is looked up, so it is set before each call.
        postingcodes::SetKey(fcb, 1);
        ASSERT_EQ(recordstore::UpdateOrInsert(
                      fcb,
                      [&](char* record, bool found) {
                          // The old code has to be read before Encode writes the new one into the
                          // same buffer.
                          seen += found ? postingcodes::Decode(record) : std::string("-");
                          postingcodes::Encode(1, code, record, 8);
                      },
                      "test", __LINE__),
                  kBsOk);
    }
    EXPECT_EQ(seen, "-A");  // first an insert over zeros, then an update that saw the stored record
    EXPECT_EQ(postingcodes::Find(fcb, 1), "B");
    // A record built in the buffer is stored under its own key: a new one inserted, an existing one replaced.
    for (const auto& [client, code] : {std::pair<std::uint32_t, const char*>{2, "C"}, {1, "D"}, {2, "E"}}) {
        std::memset(fcb->key, 0xFF, fcb->key_length);  // whatever the key buffer held before
        postingcodes::Encode(client, code, fcb->rec, 8);
        // The 4 is the length of the key at the head of the record, from which the lookup key is
        // taken in place of the 0xFF bytes.
        ASSERT_EQ(recordstore::UpdateOrInsertBuffer(fcb, 4, "test", __LINE__), kBsOk) << code;
    }
    const auto all = postingcodes::ReadAll("ORBA");
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all.at(1), "D");
    EXPECT_EQ(all.at(2), "E");
    EXPECT_EQ(recordstore::UpdateOrInsert(nullptr, [](char*, bool) {}, "test", __LINE__), kBsFileNotOpen);
    ASSERT_EQ(_btclose(&fcb, "test", __LINE__, 0), kBsOk);
}


TEST_F(RecordOwnersTest, TheTypedUpdateOrInsertMergesTheMapAndKeepsAnEmptyRecord) {
    Create("dvar1204.kql");
    KQ_FCB* fcb = nullptr;
    ASSERT_EQ(recordstore::OpenKnownFile(&fcb, GetDBPath(), "dvar1204.kql", owner, kBtModeNormal, "test", __LINE__, 0),
              kBsOk);
    KQ_TCB tcb;
    tcb.fcb = fcb;  // no descriptor: the fields follow the key
    double first = 0.0, second = 0.0;
    const FAC_ROW both[] = {{50, 8, kFacNumber, &first}, {70, 8, kFacNumber, &second}, {}};
    const FAC_ROW onlySecond[] = {{70, 8, kFacNumber, &second}, {}};
    const auto setKey = [](char* at) { PutId(at, 77); };
    const auto store = [&](const FAC_ROW* map) {
        // The key is put in the buffer for the lookup, and the same function is passed on so that
        // a new record can be given its key.
        setKey(fcb->key);
        return recordstore::UpdateOrInsertTyped(&tcb, 0, map, setKey, "test", __LINE__);
    };
    const auto read = [&](double* a, double* b) { return ReadFields50And70(fcb, 77, a, b); };
    struct Step {
        const char* what;
        const FAC_ROW* map;
        double first, second;
        double wantFirst, wantSecond;
    };
    // Each step builds on the record before it. In the second, first is 0 but its row is not in
    // the map, so the stored 1.5 stays while 9 replaces 2.5.
    const Step steps[] = {
        {"inserted under the key put", both, 1.5, 2.5, 1.5, 2.5},
        {"merged: the field outside the map stays", onlySecond, 0, 9, 1.5, 9},
        {"emptied, but kept", both, 0, 0, 0, 0},
    };
    for (const Step& s : steps) {
        first = s.first;
        second = s.second;
        ASSERT_EQ(store(s.map), kBsOk) << s.what;
        double a = -1, b = -1;
        // This must hold after the last step too: with both fields at 0 the record stays, where
        // StoreFieldsOrDelete would have deleted it.
        ASSERT_TRUE(read(&a, &b)) << s.what;
        EXPECT_EQ(a, s.wantFirst) << s.what;
        EXPECT_EQ(b, s.wantSecond) << s.what;
    }
    EXPECT_EQ(recordstore::UpdateOrInsertTyped(nullptr, 0, both, setKey, "test", __LINE__), kBsFileNotOpen);
    ASSERT_EQ(_btclose(&fcb, "test", __LINE__, 0), kBsOk);
}

// A file that may only be read: every rule answers the refusal and leaves the stored records as they were.
TEST_F(RecordOwnersTest, EveryRuleAnswersARefusedWriteAndChangesNothing) {
    Create("dvar1204.kql");
    constexpr int kKey = kPoolsKey;
    double value = 0.0;
    // The row points at value, which all cases share, so setting value just before a call decides
    // what that call tries to store.
    const FAC_ROW table[] = {{50, 8, kFacNumber, &value}, {}};
    // The id is captured by copy because the returned function is used after keyOf has returned.
    const auto keyOf = [](std::uint32_t id) { return [id](char* at) { PutId(at, id); }; };
    KQ_FCB* writer = nullptr;
    ASSERT_EQ(recordstore::OpenKnownFile(&writer, GetDBPath(), "dvar1204.kql", owner, kBtModeNormal, "test", __LINE__,
                                         0),
              kBsOk);
    value = 5.0;  // record 1 holds 5; record 2 is not there
    keyOf(1)(writer->key);
    ASSERT_EQ(recordstore::StoreFieldsOrDelete(writer, table, kKey, false, keyOf(1), "test", __LINE__), kBsOk);

    KQ_FCB* fcb = nullptr;
    // A second handle on the same file, this one read-only. The writer stays open to look at the
    // stored records independently.
    ASSERT_EQ(recordstore::OpenKnownFile(&fcb, GetDBPath(), "dvar1204.kql", owner, kBtModeReadOnly, "test", __LINE__,
                                         0),
              kBsOk);
    KQ_TCB tcb;
    tcb.fcb = fcb;
    // The record of `id` holding the value, built in the record buffer.
    const auto fill = [&](std::uint32_t id) {
        // The id is copied since this function outlives the call to fill. The key goes through the
        // pointer given and the field through fcb, so both land in one record when the pointer is
        // that handle's record buffer.
        return [&, id](char* record, bool) {
            keyOf(id)(record);
            insert_fac(fcb, table, kKey);
        };
    };
    struct Case {
        const char* what;
        std::uint32_t id;
        double value;
        std::function<int()> run;
    };
    // Record 1 exists and record 2 does not, so the id steers a call towards an update or an
    // insert. For the delete, value 0 would leave record 1 without a field.
    const Case cases[] = {
        {"update-or-insert, an update", 1, 6,
         [&] { return recordstore::UpdateOrInsert(fcb, fill(1), "test", __LINE__); }},
        {"update-or-insert, an insert", 2, 6,
         [&] { return recordstore::UpdateOrInsert(fcb, fill(2), "test", __LINE__); }},
        {"update-or-insert of the buffer", 2, 6,
         [&] {
             // This rule takes no fill function, so the case builds the whole record itself,
             // starting from zeros to leave no remains of an earlier case.
             std::memset(fcb->rec, 0, fcb->record_length);
             fill(2)(fcb->rec, false);
             return recordstore::UpdateOrInsertBuffer(fcb, kKey, "test", __LINE__);
         }},
        {"fields, an update", 1, 7,
         [&] { return recordstore::StoreFieldsOrDelete(fcb, table, kKey, false, keyOf(1), "test", __LINE__); }},
        {"fields, a delete", 1, 0,
         [&] { return recordstore::StoreFieldsOrDelete(fcb, table, kKey, false, keyOf(1), "test", __LINE__); }},
        {"fields, an insert", 2, 7,
         [&] { return recordstore::StoreFieldsOrDelete(fcb, table, kKey, true, keyOf(2), "test", __LINE__); }},
        {"typed, an update", 1, 8,
         [&] { return recordstore::UpdateOrInsertTyped(&tcb, 0, table, keyOf(1), "test", __LINE__); }},
        {"typed, an insert", 2, 8,
         [&] { return recordstore::UpdateOrInsertTyped(&tcb, 0, table, keyOf(2), "test", __LINE__); }},
    };
    for (const Case& c : cases) {
        // The value and the key are set before the run, as the stored functions read both only
        // when called.
        value = c.value;
        keyOf(c.id)(fcb->key);
        // The refusal must come back as the same status whether the rule was updating, inserting
        // or deleting.
        EXPECT_EQ(c.run(), kBsWriteProtected) << c.what;
        // What the writer's handle finds: record 1 still holds 5, record 2 is still missing.
        double a = -1, b = -1;
        // Checking after each case, not once at the end, ties a changed record to the call that
        // changed it.
        ASSERT_TRUE(ReadFields50And70(writer, 1, &a, &b)) << c.what;
        EXPECT_EQ(a, 5.0) << c.what;
        EXPECT_FALSE(ReadFields50And70(writer, 2, &a, &b)) << c.what;
    }
    ASSERT_EQ(_btclose(&fcb, "test", __LINE__, 0), kBsOk);
    ASSERT_EQ(_btclose(&writer, "test", __LINE__, 0), kBsOk);
    kq::ClearErrors();
}

}  // namespace
