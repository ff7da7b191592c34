// Field access against real record files: the page write pattern, the typed-table access, file objects and the
// master sequence numbers (including two processes at once).
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "base/datafolder.h"
#include "recordstore/btrieve.h"
#include "recordstore/fa_basic.h"
#include "recordstore/fac.h"
#include "recordstore/kqerror.h"
#include "recordstore/tld.h"

namespace {

constexpr const char* kOwner = "ctaxowner";

class FacFileTest : public ::testing::Test {
protected:
    // mkdtemp writes the unique suffix into the template itself, so the name has to be a writable
    // array and not a pointer to a literal. Clearing the error list lets the tests count only the
    // errors they cause themselves.
    void SetUp() override {
        char name[] = "/tmp/fac_file_test_XXXXXX";
        ASSERT_NE(::mkdtemp(name), nullptr);
        folder_ = name;
        kq::SetDataFolder(folder_);
        kq::ClearErrors();
    }
    // The error_code overload keeps a failed removal from throwing out of the teardown.
    void TearDown() override {
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }
    // ASSERT_EQ leaves only this helper when it fails; the test that called it goes on.
    void Create(const char* file) {
        ASSERT_EQ(recordstore::CreateKnownFile(folder_.c_str(), file, kOwner, false), 0) << file;
    }
    // EXPECT_EQ is used because ASSERT_EQ cannot stand in a function that returns a value. Callers
    // must therefore test the result for null before they use it.
    KQ_FCB* Open(const char* file, int record_length, int key_length) {
        KQ_FCB* fcb = nullptr;
        EXPECT_EQ(_btopen(&fcb, 0, 0, record_length, key_length, folder_.c_str(), file, kOwner, 0, "test", __LINE__,
                          1),
                  0);
        return fcb;
    }
    std::string folder_;
};

// Lays five numbers end to end without padding: 2 bytes at 0, then 4 each at 2, 6, 10 and 14, 18
// bytes in all. memcpy is needed because offsets such as 2 and 6 are not aligned for a 32-bit
// store. The tests use it for the key buffer and for the head of the record alike.
void PageKey(char* out, std::uint16_t type, std::uint32_t client, std::uint32_t period, std::uint32_t ctap,
             std::uint32_t sequence) {
    std::memcpy(out, &type, 2);
    std::memcpy(out + 2, &client, 4);
    std::memcpy(out + 6, &period, 4);
    std::memcpy(out + 10, &ctap, 4);
    std::memcpy(out + 14, &sequence, 4);
}

// The indicators page: five fields of widths 4, 4, 4, 2 and 8.
struct Indicators {
    std::uint32_t a = 0, b = 0, c = 0;
    std::uint16_t d = 0;
    double e = 0;
};

// The rows hold the addresses of m's fields, so m must outlive the table, and a later change to m
// is seen without building the table again. The empty row ends it.
std::vector<FAC_ROW> IndicatorTable(Indicators& m) {
    return {{1600, 4, kFacNumber, &m.a}, {1601, 4, kFacNumber, &m.b}, {1602, 4, kFacNumber, &m.c},
            {1603, 2, kFacNumber, &m.d}, {1604, 8, kFacNumber, &m.e}, {}};
}

// The page writer's pattern: look up; update or delete when found; insert only a record with content.
void WritePage(KQ_FCB* fcb, const FAC_ROW* table) {
    std::memset(fcb->key, 0, 18);
    std::memset(fcb->rec, 0, 2018);
    // The key goes into both buffers: the lookup reads it from the key, while an insert takes it
    // from the first 18 bytes of the record.
    PageKey(fcb->key, 70, 5, 9, 6, 0);
    PageKey(fcb->rec, 70, 5, 9, 6, 0);
    if (_bt(kBtGetEqual, fcb, 0, "test", __LINE__, 0) == 0) {
        // A result of 4 or less counts as a record without content, which is deleted here and not
        // inserted in the other branch. Update and delete are reached only after the lookup has
        // found the record.
        _bt(update_fac(fcb, table, 18) > 4 ? kBtUpdate : kBtDelete, fcb, 0, "test", __LINE__, 1);
    } else if (insert_fac(fcb, table, 18) > 4) {
        _bt(kBtInsert, fcb, 0, "test", __LINE__, 1);
    }
}

TEST_F(FacFileTest, PageRecordIsKeptWhileItHasContentAndDeletedWhenEmptied) {
    Create("dvar1350.kql");
    KQ_FCB* fcb = Open("dvar1350.kql", 2018, 18);
    ASSERT_NE(fcb, nullptr);
    Indicators m;
    auto table = IndicatorTable(m);

    WritePage(fcb, table.data());  // all zero: nothing is created
    PageKey(fcb->key, 70, 5, 9, 6, 0);
    EXPECT_EQ(_bt(kBtGetEqual, fcb, 0, "test", __LINE__, 0), kBsKeyNotFound);

    m.d = 1;
    m.e = 99.5;
    WritePage(fcb, table.data());
    // Starts from zeros, so the 1 and the 99.5 expected below can only have come from the file.
    // 99.5 has an exact binary form, which makes the equality test valid.
    Indicators back;
    auto back_table = IndicatorTable(back);
    PageKey(fcb->key, 70, 5, 9, 6, 0);
    ASSERT_EQ(_bt(kBtGetEqual, fcb, 0, "test", __LINE__, 0), 0);
    get_fac(back_table.data(), fcb, 18);
    EXPECT_EQ(back.d, 1);
    EXPECT_EQ(back.e, 99.5);

    // Assigned in place: the rows of the table still point at these fields and now find zeros.
    m = Indicators{};
    WritePage(fcb, table.data());  // emptied: the record goes
    PageKey(fcb->key, 70, 5, 9, 6, 0);
    EXPECT_EQ(_bt(kBtGetEqual, fcb, 0, "test", __LINE__, 0), kBsKeyNotFound);
    // Four of the lookups above miss, two inside WritePage and two here. A missed lookup is an
    // ordinary answer and must not reach the error list.
    EXPECT_TRUE(kq::Errors().empty());
    _btclose(&fcb, "test", __LINE__, 1);
}

// The typed-table descriptor of the page data table.
const TLD_SEGMENT kPageSegments[] = {{1, 0, 2}, {2, 2, 4}, {3, 6, 4}, {4, 10, 4}, {5, 14, 4}, {0, 0, 0}};
// The segments cover 2 + 4 + 4 + 4 + 4 = 18 bytes, at the offsets PageKey writes. A change to
// either has to be made in both.
const TLD_DESC kPageDesc = {18, 2018, 18, "dvar1350.kql", kOwner, kPageSegments, 5, 1, 0};

TEST_F(FacFileTest, TypedTableRoundTripThroughTheFile) {
    Create("dvar1350.kql");
    KQ_TCB* handle = nullptr;
    ASSERT_EQ(_tldopen(&handle, &kPageDesc, folder_.c_str()), 0);
    ASSERT_NE(handle, nullptr);

    DFAC map;
    void* buffer = nullptr;
    // The 16 bytes hold two doubles, at b and b + 8. The map is given those addresses, so values
    // copied into the buffer afterwards are the ones an insert stores, and a read puts its values
    // back there.
    ASSERT_EQ(dfac_init(&map, &buffer, 16, 0), 0);
    char* b = static_cast<char*>(buffer);
    dfac_addtype(&map, 12500, b, 8, 0);
    dfac_addtype(&map, 12501, b + 8, 8, 0);
    const double interest = 1234.5, withheld = 99.25;
    std::memcpy(b, &interest, 8);
    std::memcpy(b + 8, &withheld, 8);

    PageKey(handle->key(), 253, 5, 9, 6, 0);
    // The miss shows that the record read back later was created by the insert below. The lookup
    // takes its key from key(), the insert from the head of rec().
    ASSERT_EQ(_tld(kBtGetEqual, handle, map, 0, "test", __LINE__, 0), kBsKeyNotFound);
    PageKey(handle->rec(), 253, 5, 9, 6, 0);
    ASSERT_EQ(_tld(kBtInsert, handle, map, 0, "test", __LINE__, 1), 0);
    ASSERT_EQ(_tldclose(&handle, "test", __LINE__, 1), 0);
    EXPECT_EQ(handle, nullptr);

    // A second access reads it back, then updates one field through a map that names only that field.
    std::memset(b, 0, 16);
    ASSERT_EQ(_tldopen(&handle, &kPageDesc, folder_.c_str()), 0);
    PageKey(handle->key(), 253, 5, 9, 6, 0);
    ASSERT_EQ(_tld(kBtGetEqual, handle, map, 0, "test", __LINE__, 0), 0);
    double got = 0;
    std::memcpy(&got, b, 8);
    EXPECT_EQ(got, interest);
    std::memcpy(&got, b + 8, 8);
    EXPECT_EQ(got, withheld);

    DFAC one;
    double new_withheld = 10.0;
    dfac_addtype(&one, 12501, &new_withheld, 8, 0);
    // Works on the record found by the lookup above. The map names only 12501, so 12500 has to
    // survive from the stored record.
    ASSERT_EQ(_tld(kBtUpdate, handle, one, 0, "test", __LINE__, 1), 0);
    // Without this the old 1234.5 would still be in the buffer and the check below would pass even
    // if the update had lost the field.
    std::memset(b, 0, 16);
    PageKey(handle->key(), 253, 5, 9, 6, 0);
    ASSERT_EQ(_tld(kBtGetEqual, handle, map, 0, "test", __LINE__, 0), 0);
    std::memcpy(&got, b, 8);
    EXPECT_EQ(got, interest);  // kept
    std::memcpy(&got, b + 8, 8);
    EXPECT_EQ(got, 10.0);
    _tldclose(&handle, "test", __LINE__, 1);
    // Comes after the last use of b, which points into the buffer released here.
    dfac_free(&map, &buffer);
    EXPECT_TRUE(kq::Errors().empty());
}

TEST_F(FacFileTest, TypedTableUpdateThatDoesNotFitLeavesTheStoredRecord) {
    Create("dvar1350.kql");
    KQ_TCB* handle = nullptr;
    ASSERT_EQ(_tldopen(&handle, &kPageDesc, folder_.c_str()), 0);
    std::uint32_t small = 42;
    const FAC_ROW small_table[] = {{700, 4, kFacNumber, &small}, {}};
    PageKey(handle->rec(), 236, 1, 2, 6, 7);
    ASSERT_EQ(_tld(kBtInsert, handle, small_table, 0, "test", __LINE__, 1), 0);

    // 2100 bytes are more than the whole 2018-byte record, so a table with this field can never
    // fit, whatever else the record holds.
    std::vector<char> big(2100, 'x');
    const FAC_ROW big_table[] = {{700, 4, kFacNumber, &small}, {701, 2100, kFacNumber, big.data()}, {}};
    PageKey(handle->key(), 236, 1, 2, 6, 7);
    ASSERT_EQ(_tld(kBtGetEqual, handle, small_table, 0, "test", __LINE__, 0), 0);
    // Gives a partly applied update something to show: if the first field were written before the
    // second is refused, the file would hold 43 and not 42.
    small = 43;
    EXPECT_EQ(_tld(kBtUpdate, handle, big_table, 0, "test", __LINE__, 1), kBsDataBufferLength);
    EXPECT_EQ(kq::Errors().size(), 1u);
    // An insert under a new key that does not fit writes nothing either.
    PageKey(handle->rec(), 236, 1, 2, 6, 8);
    EXPECT_EQ(_tld(kBtInsert, handle, big_table, 0, "test", __LINE__, 1), kBsDataBufferLength);
    _tldclose(&handle, "test", __LINE__, 1);

    // Opened afresh, so the checks below see what the file holds and not what the refused calls
    // left in the handle's buffers. Zeroing small serves the same end.
    ASSERT_EQ(_tldopen(&handle, &kPageDesc, folder_.c_str()), 0);
    PageKey(handle->key(), 236, 1, 2, 6, 7);
    small = 0;
    ASSERT_EQ(_tld(kBtGetEqual, handle, small_table, 0, "test", __LINE__, 0), 0);
    EXPECT_EQ(small, 42u);
    PageKey(handle->key(), 236, 1, 2, 6, 8);
    EXPECT_EQ(_tld(kBtGetEqual, handle, small_table, 0, "test", __LINE__, 0), kBsKeyNotFound);
    _tldclose(&handle, "test", __LINE__, 1);
}

TEST_F(FacFileTest, TypedTableOnAMissingFileGivesNoHandle) {
    // Starts from a value that is not null, to show that a failed open sets the handle to null and
    // does not just leave it alone. The calls after it show that a null handle is answered with a
    // status, and that closing it succeeds.
    KQ_TCB* handle = reinterpret_cast<KQ_TCB*>(1);
    EXPECT_NE(_tldopen(&handle, &kPageDesc, folder_.c_str()), 0);
    EXPECT_EQ(handle, nullptr);
    std::uint32_t v = 0;
    const FAC_ROW table[] = {{1, 4, kFacNumber, &v}, {}};
    EXPECT_EQ(_tld(kBtGetEqual, handle, table, 0, "test", __LINE__, 0), kBsFileNotOpen);
    EXPECT_EQ(_tldclose(&handle, "test", __LINE__, 1), 0);
}

TEST_F(FacFileTest, MasterSequenceNumbersIncreasePerKind) {
    Create("dvar1000.kql");
    KQ_FCB* fcb = Open("dvar1000.kql", 1002, 2);
    ASSERT_NE(fcb, nullptr);
    EXPECT_EQ(get_master_seqno(fcb, 3000), 1u);
    EXPECT_EQ(get_master_seqno(fcb, 3000), 2u);
    EXPECT_EQ(get_master_seqno(fcb, 185), 1u);  // another kind counts on its own
    EXPECT_EQ(get_master_seqno(fcb, 3000), 3u);
    _btclose(&fcb, "test", __LINE__, 1);

    // The second open shows that the counters live in the file: kind 3000 goes on from 3 to 4 and
    // kind 185 from 1 to 2.
    fcb = Open("dvar1000.kql", 1002, 2);
    EXPECT_EQ(get_master_seqno(fcb, 3000), 4u);  // kept in the file
    EXPECT_EQ(get_master_seqno(fcb, 185), 2u);
    EXPECT_TRUE(kq::Errors().empty());

    // Numbers start at 1, so 0 is free to mean failure. Each of the two refused calls lists one
    // error, hence the count of 2.
    EXPECT_EQ(get_master_seqno(fcb, 65535), 0u);  // the lock's own kind
    EXPECT_EQ(get_master_seqno(nullptr, 1), 0u);
    EXPECT_EQ(kq::Errors().size(), 2u);
    _btclose(&fcb, "test", __LINE__, 1);
}

TEST_F(FacFileTest, LockLeftByAProcessThatDiedIsCleared) {
    Create("dvar1000.kql");
    const pid_t dead = ::fork();
    ASSERT_GE(dead, 0);
    // _exit ends the child without running the exit handlers and buffer flushes it inherited from
    // the test program. Once the parent has waited for it, its process number names no running
    // process.
    if (dead == 0) ::_exit(0);
    ::waitpid(dead, nullptr, 0);

    KQ_FCB* fcb = Open("dvar1000.kql", 1002, 2);
    ASSERT_NE(fcb, nullptr);
    // Builds a lock record by hand: kind 0xFFFF at 0, the holder's process number at 2 and a time
    // in milliseconds at 6. The rest stays zero.
    std::memset(fcb->rec, 0, 1002);
    const std::uint16_t lock_kind = 0xFFFF;
    const auto pid = static_cast<std::uint32_t>(dead);
    std::memcpy(fcb->rec, &lock_kind, 2);
    std::memcpy(fcb->rec + 2, &pid, 4);
    const std::int64_t now_ms = 0x7FFFFFFFFFFFll;  // far from stale by age: only the dead holder frees it
    std::memcpy(fcb->rec + 6, &now_ms, 8);
    ASSERT_EQ(_bt(kBtInsert, fcb, 0, "test", __LINE__, 1), 0);

    EXPECT_EQ(get_master_seqno(fcb, 23), 1u);
    _btclose(&fcb, "test", __LINE__, 1);
}

TEST_F(FacFileTest, TwoProcessesNeverGetTheSameNumber) {
    Create("dvar1000.kql");
    constexpr int kEach = 100;
    int pipes[2][2];
    pid_t children[2];
    for (int c = 0; c < 2; ++c) {
        // Each child has its own pipe. The parent closes its write end before the next fork, so
        // the second child does not inherit it and reading the first pipe ends when the first
        // child does.
        ASSERT_EQ(::pipe(pipes[c]), 0);
        children[c] = ::fork();
        ASSERT_GE(children[c], 0);
        if (children[c] == 0) {
            ::close(pipes[c][0]);
            // Opened after the fork, in the child itself: the record files are SQLite databases,
            // and a SQLite connection must not be carried across a fork.
            KQ_FCB* fcb = nullptr;
            // A failed expectation in a child would not reach the parent's test result, so the
            // child reports through its exit status: 2 for a failed open, 3 for a failed write.
            if (_btopen(&fcb, 0, 0, 1002, 2, folder_.c_str(), "dvar1000.kql", kOwner, 0, "child", __LINE__, 0) != 0) {
                ::_exit(2);
            }
            for (int i = 0; i < kEach; ++i) {
                const std::uint32_t n = get_master_seqno(fcb, 184);
                if (::write(pipes[c][1], &n, sizeof n) != static_cast<ssize_t>(sizeof n)) ::_exit(3);
            }
            _btclose(&fcb, "child", __LINE__, 0);
            ::_exit(0);
        }
        ::close(pipes[c][1]);
    }
    // A multiset keeps duplicates and sorts them. Had both processes drawn 2, the walk below would
    // meet 1, 2, 2 where it expects 1, 2, 3.
    std::multiset<std::uint32_t> numbers;
    for (int c = 0; c < 2; ++c) {
        std::uint32_t n = 0;
        while (::read(pipes[c][0], &n, sizeof n) == static_cast<ssize_t>(sizeof n)) numbers.insert(n);
        ::close(pipes[c][0]);
        int status = 0;
        ::waitpid(children[c], &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child " << c;
    }
    ASSERT_EQ(numbers.size(), static_cast<std::size_t>(2 * kEach));
    std::uint32_t expect = 1;
    for (std::uint32_t n : numbers) EXPECT_EQ(n, expect++);  // 1 .. 200, each once
}

// A record type of the tests' own over the data-mining table's layout, with a tagged part after 23 bytes.
struct TestRec {
    char bytes[4119];
};
// Packed, the fields take 4 + 1 + 4 + 4 + 4 = 17 bytes, the key length in the file spec. Without
// the attribute client would move from offset 5 to 8 and no longer match SetTestKey.
struct TestKey {
    std::uint32_t kind;
    std::uint8_t client_kind;
    std::uint32_t client;
    std::uint32_t date;
    std::uint32_t zero;
} __attribute__((packed));
struct TestTld {
    std::int32_t company_type;
    double turnover;
    char reason[81];
};

// Here the pointer column holds offsets into TestTld, not addresses as in IndicatorTable, because
// the struct itself is handed to xfa_pack and xfa_unpack. offsetof also takes care of the padding
// before turnover.
const FAC_ROW kTestTldFields[] = {
    {1, 4, kFacNumber, reinterpret_cast<void*>(offsetof(TestTld, company_type))},
    {2, 8, kFacNumber, reinterpret_cast<void*>(offsetof(TestTld, turnover))},
    {3, 81, kFacText, reinterpret_cast<void*>(offsetof(TestTld, reason))},
    {},
};

// A table object as the module builds one: its hooks pack and unpack the tagged part.
class TestTable : public XFA_TPLATE<TestRec, TestKey, TestTld> {
public:
    TestTable(const char* folder) : XFA_TPLATE(folder, nullptr, kOwner) {}
    TestTld tld{};
    int reads = 0;

protected:
    int on_read() override {
        ++reads;
        xfa_unpack(&tld);
        return XFA_TPLATE::on_read();
    }
    // Packs before the base's hook runs, so that hook already meets the record with the current
    // tld in it.
    int on_write(int operation) override {
        xfa_pack(&tld, operation);
        return XFA_TPLATE::on_write(operation);
    }
};

}  // namespace

// The unnamed namespace is closed around this because a specialization has to be declared in a
// namespace that encloses its template.
template <>
const XFA_FILESPEC& xfa_get_filespec<TestRec>() {
    // Static, since the caller gets a reference that must outlive the call.
    static const XFA_FILESPEC spec{"dvar1460.kql", 4119, 17, 23, kTestTldFields};
    return spec;
}

namespace {

void SetTestKey(char* out, std::uint32_t client, std::uint32_t date) {
    const std::uint32_t kind = 6, zero = 0;
    const std::uint8_t client_kind = 2;
    std::memcpy(out, &kind, 4);
    std::memcpy(out + 4, &client_kind, 1);
    std::memcpy(out + 5, &client, 4);
    std::memcpy(out + 9, &date, 4);
    std::memcpy(out + 13, &zero, 4);
}

TEST_F(FacFileTest, FileObjectPacksAndUnpacksThroughItsHooks) {
    Create("dvar1460.kql");
    {
        // The inner scope destroys the writing object, so the second one has to get everything
        // from the file.
        TestTable table(folder_.c_str());
        ASSERT_TRUE(table.fa_is_open());
        ASSERT_NE(table.fa_LCD_FCB(), nullptr);
        // Clears the record before the key is set, which leaves the bytes between the 17-byte key
        // and the tagged part at 23 as zeros.
        std::memset(table.buff_pointer(), 0, 4119);
        SetTestKey(table.buff_pointer(), 77, 45000);
        table.tld.company_type = 3;
        table.tld.turnover = 5e5;
        std::strcpy(table.tld.reason, "Non-trading £");
        ASSERT_EQ(table.fa_insert(), 0);
    }
    TestTable table(folder_.c_str());
    table.tld = TestTld{};
    SetTestKey(table.key_pointer(), 77, 45000);
    ASSERT_EQ(table.fa_geteq(), 0);
    EXPECT_EQ(table.reads, 1);
    EXPECT_EQ(table.get_rec_len_read(), 4119);
    EXPECT_EQ(table.tld.company_type, 3);
    EXPECT_EQ(table.tld.turnover, 5e5);
    EXPECT_STREQ(table.tld.reason, "Non-trading £");
    const std::uint32_t client = table.key()->client;  // a packed field: compared by value
    EXPECT_EQ(client, 77u);

    table.tld.turnover = 0;  // an update that empties one field keeps the others
    ASSERT_EQ(table.fa_update(), 0);
    table.tld = TestTld{};
    SetTestKey(table.key_pointer(), 77, 45000);
    ASSERT_EQ(table.fa_get(kBtGetEqual + kBtKeyOnly), 0);
    EXPECT_EQ(table.reads, 1);  // key-only: no record, no hook
    ASSERT_EQ(table.fa_geteq(), 0);
    // A turnover left behind in the record would show here as 5e5. The company type proves that
    // the record was really read into the emptied struct.
    EXPECT_EQ(table.tld.turnover, 0.0);
    EXPECT_EQ(table.tld.company_type, 3);
    ASSERT_EQ(table.fa_delete(), 0);
    SetTestKey(table.key_pointer(), 77, 45000);
    EXPECT_EQ(table.fa_geteq(), kBsKeyNotFound);
}

// No file is created first. Construction still succeeds, so users of such an object must ask
// fa_is_open before writing through buff_pointer, which is null here.
TEST_F(FacFileTest, FileObjectOnAMissingFileBehavesAsEmpty) {
    TestTable table(folder_.c_str());
    EXPECT_FALSE(table.fa_is_open());
    EXPECT_EQ(table.fa_geteq(), kBsFileNotOpen);
    EXPECT_EQ(table.fa_insert(), kBsFileNotOpen);
    EXPECT_EQ(table.buff_pointer(), nullptr);
}

}  // namespace
