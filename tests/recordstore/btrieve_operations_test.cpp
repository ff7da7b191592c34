// Record files: every operation and status, key order, duplicates, owners, bad input.
#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <functional>
#include <map>
#include <random>
#include <set>

#include "btrieve_test_util.h"
#include "recordstore/kqerror.h"

using namespace rstest;

namespace {

// Drives _btcreate, _btopen, _bt and _btclose against files in a temporary folder and checks the
// status, key buffer, record buffer and position that the calls leave behind. One fixture owns the
// folder and the open blocks; the parameterised suites and the three-key fixture build on it. A
// test typically creates a file, opens a block with matching lengths, inserts through rec and then
// searches by filling key. A block's position and buffers carry over from one call to the next, so
// the order of calls inside a test is part of what it checks. Later tests turn to owners, bad
// names and specifications, corrupt files and the table of known files.
const char* const kHere = "btrieve_operations_test";

// Blocks opened through Open are closed in TearDown, which gtest runs before the fixture is
// destroyed, so no block outlives folder_.
class RecordFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp makes gtest skip the test body, so no test goes on without a
        // folder.
        ASSERT_FALSE(folder_.path().empty());
        // Some tests compare the number of reported errors exactly, so errors left by an earlier
        // test have to go first.
        kq::ClearErrors();
    }
    void TearDown() override {
        // Bound by reference because _btclose takes the address of the pointer and sets it to
        // null; the slot in open_ is cleared, not a copy of it.
        for (KQ_FCB*& f : open_) _btclose(&f, kHere, __LINE__, 0);
    }

    // A failed assertion here returns from this helper only. The calling test goes on, and the
    // failure then usually shows up a second time as a block that does not open.
    void Create(const char* name, const FileSpec& spec, const char* owner = "") {
        ASSERT_EQ(_btcreate(folder_.c_str(), name, spec, owner, false, kHere, __LINE__, 1), kBsOk);
    }
    // Opens and remembers the block so that it is closed at the end; null on failure.
    KQ_FCB* Open(const char* name, int record_length, int key_length, int mode = kBtModeNormal, const char* owner = "",
                 int* status = nullptr) {
        KQ_FCB* fcb = nullptr;
        // The report flag is 0, so opens that are meant to fail add nothing to the error list.
        const int s =
            _btopen(&fcb, 0, 0, record_length, key_length, folder_.c_str(), name, owner, mode, kHere, __LINE__, 0);
        // Written on failure as well, so a test can check both the null block and the reason for
        // it.
        if (status != nullptr) *status = s;
        if (fcb != nullptr) open_.push_back(fcb);
        return fcb;
    }
    // Counts by walking `key` from its first entry. The gets are key-only, which leaves fcb->rec
    // alone, but the walk overwrites fcb->key and moves the position, so a caller must position
    // the block again before a next, update or delete. Any status other than kBsOk ends the count,
    // so a read error shows as a smaller number.
    int CountRecords(KQ_FCB* fcb, int key = 0) {
        int n = 0;
        // The cap keeps a walk that never reaches its end from hanging the test.
        for (int s = _bt(kBtGetFirst + kBtKeyOnly, fcb, key, kHere, __LINE__, 0); s == kBsOk && n < 100000;
             s = _bt(kBtGetNext + kBtKeyOnly, fcb, key, kHere, __LINE__, 0))
            ++n;
        return n;
    }

    TempFolder folder_;
    std::vector<KQ_FCB*> open_;
};

// ---- key order ------------------------------------------------------------------------------------------------

struct IntegerKeyCase {
    // Becomes the last part of the gtest name, so it may hold only letters, digits and
    // underscores.
    const char* name;
    KeyType type;
    // Width of the key in bytes: 1, 2, 4 or 8.
    int width;
};

class IntegerKeyOrderTest : public RecordFileTest, public ::testing::WithParamInterface<IntegerKeyCase> {};

// Values whose little-endian bytes sort differently from their values.
std::vector<long long> ValuesFor(const IntegerKeyCase& c) {
    // Unsigned values are carried as long long with the same bits: ULLONG_MAX is held as -1.
    // Whoever compares them has to look at c.type.
    std::vector<long long> v;
    if (c.type == KeyType::Unsigned) {
        // Eight bytes are a case apart because shifting a 64-bit value by 64 is undefined. For two
        // bytes this gives (1 << 16) - 1 = 65535.
        const unsigned long long max = c.width == 8 ? ULLONG_MAX : (1ULL << (8 * c.width)) - 1;
        // Values that do not fit the width are dropped: one byte keeps 0, 1, 2, 127, 128 and 255,
        // to which max adds 255 again and max - 1 adds 254.
        for (unsigned long long x : {0ULL, 1ULL, 2ULL, 127ULL, 128ULL, 255ULL, 256ULL, 257ULL, 511ULL, 65535ULL, 65536ULL,
                                     16777216ULL, 4294967295ULL, 4294967296ULL, max, max - 1})
            if (x <= max) v.push_back(static_cast<long long>(x));
    } else {
        // One byte gives max = (1 << 7) - 1 = 127 and min = -128, so 128 and -129 fall out below
        // while -128 stays. Writing min as -max - 1 avoids overflow at eight bytes.
        const long long max = c.width == 8 ? LLONG_MAX : (1LL << (8 * c.width - 1)) - 1;
        const long long min = -max - 1;
        for (long long x : {0LL, 1LL, -1LL, 2LL, -2LL, 127LL, -128LL, 128LL, -129LL, 255LL, 256LL, -256LL, -300LL,
                            65536LL, -65536LL, max, min, max - 1, min + 1})
            if (x >= min && x <= max) v.push_back(x);
    }
    // Unsigned values are cast back before comparing; otherwise the eight-byte maximum, held as
    // -1, would sort ahead of 0.
    std::sort(v.begin(), v.end(), [&c](long long a, long long b) {
        return c.type == KeyType::Unsigned ? static_cast<unsigned long long>(a) < static_cast<unsigned long long>(b)
                                           : a < b;
    });
    // The limits repeat listed values at some widths, such as 255 for one unsigned byte. The key
    // allows no duplicates, so a repeated value would make an insert fail.
    v.erase(std::unique(v.begin(), v.end()), v.end());
    return v;
}

// Inserts the values in mixed order, then reads them back in four ways: next, previous, repeated
// get greater and repeated get less. Each way must give the same sorted list.
TEST_P(IntegerKeyOrderTest, WalksVisitRecordsInValueOrder) {
    const IntegerKeyCase& c = GetParam();
    // The key sits at offset 0 with the width under test; offset 8 holds the whole value. The
    // block is opened with a key length of 8 at each width, which is allowed because a key buffer
    // may be longer than the key.
    Create("ints.kql", Spec(16, {Key(false, {{0, std::uint16_t(c.width), c.type}})}));
    KQ_FCB* f = Open("ints.kql", 16, 8);
    ASSERT_NE(f, nullptr);
    const std::vector<long long> sorted = ValuesFor(c);
    std::vector<long long> shuffled = sorted;
    // Mixed so that insertion order cannot pass for key order. The seed is fixed.
    std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(7));
    for (long long v : shuffled) {
        std::memset(f->rec, 0, 16);
        // With two bytes, 256 is stored as 00 01 and 1 as 01 00, so a plain byte comparison would
        // put 256 first. The key type has to undo that.
        std::memcpy(f->rec, &v, std::size_t(c.width));  // little-endian: the low bytes
        // The walks read this copy, so they need not widen or sign-extend a narrow key.
        Put(f->rec, 8, v);
        ASSERT_EQ(_bt(kBtInsert, f, 0, kHere, __LINE__, 1), kBsOk);
    }
    // First and next, last and previous.
    std::vector<long long> forward, backward;
    // The bound lets one record too many through, so a walk that repeats itself ends and then
    // fails the comparison with sorted.
    for (int s = _bt(kBtGetFirst, f, 0, kHere, __LINE__, 0); s == kBsOk && forward.size() <= sorted.size();
         s = _bt(kBtGetNext, f, 0, kHere, __LINE__, 0))
        forward.push_back(Take<long long>(f->rec, 8));
    // Shows that the walk stopped at the end of the file and not at some other status.
    EXPECT_EQ(f->last_status, kBsEndOfFile);
    for (int s = _bt(kBtGetLast, f, 0, kHere, __LINE__, 0); s == kBsOk && backward.size() <= sorted.size();
         s = _bt(kBtGetPrevious, f, 0, kHere, __LINE__, 0))
        backward.insert(backward.begin(), Take<long long>(f->rec, 8));
    EXPECT_EQ(forward, sorted);
    EXPECT_EQ(backward, sorted);
    // Repeated get greater from the smallest, and get less from the largest, with the key buffer carried over.
    std::vector<long long> greater{sorted.front()};
    // Only the starting key is set by hand. Each successful get writes the key it found into
    // f->key, and that is where the next get greater starts. The buffer is cleared first because
    // the key may be narrower than 8 bytes.
    std::memset(f->key, 0, 8);
    std::memcpy(f->key, &sorted.front(), std::size_t(c.width));
    while (greater.size() <= sorted.size() && _bt(kBtGetGreater, f, 0, kHere, __LINE__, 0) == kBsOk) greater.push_back(Take<long long>(f->rec, 8));
    // Running past the last key is "key not found" for a search such as get greater, but "end of
    // file" for get next above.
    EXPECT_EQ(f->last_status, kBsKeyNotFound);
    EXPECT_EQ(greater, sorted);
    std::vector<long long> less{sorted.back()};
    std::memcpy(f->key, &sorted.back(), std::size_t(c.width));
    while (less.size() <= sorted.size() && _bt(kBtGetLess, f, 0, kHere, __LINE__, 0) == kBsOk) less.insert(less.begin(), Take<long long>(f->rec, 8));
    EXPECT_EQ(less, sorted);
}

// The name generator labels each case by its key type, such as u16, in place of an index.
INSTANTIATE_TEST_SUITE_P(Widths, IntegerKeyOrderTest,
                         ::testing::Values(IntegerKeyCase{"u8", KeyType::Unsigned, 1},
                                           IntegerKeyCase{"u16", KeyType::Unsigned, 2},
                                           IntegerKeyCase{"u32", KeyType::Unsigned, 4},
                                           IntegerKeyCase{"u64", KeyType::Unsigned, 8},
                                           IntegerKeyCase{"i8", KeyType::Signed, 1},
                                           IntegerKeyCase{"i16", KeyType::Signed, 2},
                                           IntegerKeyCase{"i32", KeyType::Signed, 4},
                                           IntegerKeyCase{"i64", KeyType::Signed, 8}),
                         [](const auto& info) { return std::string(info.param.name); });

// Reads one page's rows as a list: get greater or equal on sequence 0, then get greater from the
// key just found, until a part of the key before the sequence changes.
TEST_F(RecordFileTest, PageKeyWalksOneClientsRowsInSequenceOrder) {
    Create("dvar1350.kql", PageSpec());
    KQ_FCB* f = Open("dvar1350.kql", 2018, 18);
    ASSERT_NE(f, nullptr);
    // Rows of type 300 for client 5, period 9, CTAP 6, with neighbours that must not be visited: other types,
    // clients, periods and CTAPs, chosen so that bytewise order would interleave them.
    struct Row {
        // The fields are in the order of the page key: two bytes of type at offset 0, then four
        // bytes each at 2, 6, 10 and 14.
        std::uint16_t type;
        std::uint32_t client, period, ctap, seq;
    };
    // Several neighbours share low bytes with the wanted row: 261 and 1285 end in the byte 5 like
    // client 5, 265 ends in 9 like period 9, and 44 and 556 have the same low byte as type 300.
    std::vector<Row> rows = {{300, 5, 9, 6, 1},     {300, 5, 9, 6, 256},  {300, 5, 9, 6, 2},   {300, 5, 9, 6, 65536},
                             {300, 5, 9, 6, 0},     {300, 5, 9, 7, 1},    {300, 5, 9, 13, 0},  {300, 5, 265, 6, 3},
                             {300, 261, 9, 6, 1},   {300, 4, 9, 6, 7},    {44, 5, 9, 6, 1},    {556, 5, 9, 6, 1},
                             {300, 5, 9, 6, 300},   {300, 1285, 9, 6, 1}, {301, 0, 0, 0, 0}};
    std::mt19937 random(11);
    // The expected record for each wanted sequence, taken as it was inserted.
    std::map<std::uint32_t, std::vector<char>> images;
    for (const Row& r : rows) {
        // Data starts at 18, right after the key, and each row gets different bytes, so a get that
        // returns the wrong row's data is noticed.
        for (int i = 18; i < 2018; ++i) f->rec[i] = char(random());
        f->rec[2017] = 0;  // trailing zero bytes come back too
        PageKey(f->rec, r.type, r.client, r.period, r.ctap, r.seq);
        ASSERT_EQ(_bt(kBtInsert, f, 0, kHere, __LINE__, 1), kBsOk);
        if (r.type == 300 && r.client == 5 && r.period == 9 && r.ctap == 6)
            images[r.seq] = std::vector<char>(f->rec, f->rec + 2018);
    }
    // The list read: start at sequence 0, repeat get greater while type, client, period and CTAP still match.
    std::vector<std::uint32_t> seen;
    PageKey(f->key, 300, 5, 9, 6, 0);
    ASSERT_EQ(_bt(kBtGetGreaterEqual, f, 0, kHere, __LINE__, 0), kBsOk);
    do {
        // Looks at f->key because each successful get leaves the found key there. Here CTAP 7
        // follows the last wanted row and ends the loop.
        if (Take<std::uint16_t>(f->key, 0) != 300 || Take<std::uint32_t>(f->key, 2) != 5 ||
            Take<std::uint32_t>(f->key, 6) != 9 || Take<std::uint32_t>(f->key, 10) != 6)
            break;
        const std::uint32_t seq = Take<std::uint32_t>(f->key, 14);
        seen.push_back(seq);
        // For a sequence that was not inserted under this page, images[seq] makes an empty vector,
        // which cannot equal 2018 bytes, so the check fails as it should.
        EXPECT_EQ(std::vector<char>(f->rec, f->rec + 2018), images[seq]) << "sequence " << seq;
        EXPECT_EQ(0, std::memcmp(f->rec, f->key, 18));
    } while (seen.size() <= rows.size() && _bt(kBtGetGreater, f, 0, kHere, __LINE__, 0) == kBsOk);
    // Numeric order. Compared byte by byte as stored, 65536 (00 00 01 00) and 256 (00 01 00 00)
    // would both come before 1 (01 00 00 00).
    EXPECT_EQ(seen, (std::vector<std::uint32_t>{0, 1, 2, 256, 300, 65536}));
    // Get equal finds each by its whole key.
    PageKey(f->key, 300, 5, 265, 6, 3);
    EXPECT_EQ(_bt(kBtGetEqual, f, 0, kHere, __LINE__, 0), kBsOk);
    // Offset 6 is the period, which tells this row from the rows of period 9.
    EXPECT_EQ(Take<std::uint32_t>(f->rec, 6), 265u);
    PageKey(f->key, 300, 5, 265, 6, 4);
    EXPECT_EQ(_bt(kBtGetEqual, f, 0, kHere, __LINE__, 0), kBsKeyNotFound);
}

// ---- statuses of single operations ------------------------------------------------------------------------------

struct OpCase {
    // Used in failure messages and, with other characters replaced, as the test's name, so it must
    // differ from case to case.
    const char* what;
    // May have kBtKeyOnly added, and some cases hold numbers that are no operation at all.
    int operation;
    int key_number;
    // Put into the key buffer for each case, also for operations such as get first that do not
    // search by it.
    std::uint32_t key_value;
    int status;
    std::uint32_t found;  // key of the record the operation returns (when status is 0)
};

class OperationStatusTest : public RecordFileTest, public ::testing::WithParamInterface<OpCase> {};

// A fresh handle (no position) on a file holding keys 10, 20 and 30 (key 0 unique, key 1 = key 0 / 10 with
// duplicates allowed... all distinct here).
TEST_P(OperationStatusTest, FreshHandle) {
    const OpCase& c = GetParam();
    Create("ops.kql", Spec(12, {Key(false, {U(0, 4)}), Key(true, {U(4, 4)})}));
    KQ_FCB* w = Open("ops.kql", 12, 4);
    ASSERT_NE(w, nullptr);
    // Inserted out of order, so that get first and get last cannot succeed by insertion order.
    for (std::uint32_t v : {20u, 10u, 30u}) {
        Put(w->rec, 0, v);
        Put(w->rec, 4, v / 10);
        // Marks the record apart from its keys: the record with key 20 has 2 in key 1 and 1020
        // here, so the test can tell which record came back whichever key was searched.
        Put(w->rec, 8, v + 1000);
        ASSERT_EQ(_bt(kBtInsert, w, 0, kHere, __LINE__, 1), kBsOk);
    }
    // A second block is needed because the inserts leave w with a current record, while the
    // positioning cases want a block that has none.
    KQ_FCB* f = Open("ops.kql", 12, 4);
    ASSERT_NE(f, nullptr);
    Put(f->key, 0, c.key_value);
    // A known fill shows whether the operation wrote to the record buffer: untouched, four bytes
    // read back as 0x5A5A5A5A.
    std::memset(f->rec, 0x5A, 12);
    EXPECT_EQ(_bt(c.operation, f, c.key_number, kHere, __LINE__, 0), c.status) << c.what;
    EXPECT_EQ(f->last_status, c.status);
    // The operation is kept as it was passed, with the key-only part included and also when it was
    // refused.
    EXPECT_EQ(f->last_operation, c.operation);
    if (c.status == kBsOk) {
        const std::uint32_t key = Take<std::uint32_t>(f->key, 0);
        // The key buffer receives the value of the key that was searched. Get equal on key 1 with
        // 3 finds the record whose key 0 is 30, and the buffer then holds 30 / 10 = 3.
        const std::uint32_t rec_key = c.key_number == 0 ? c.found : c.found / 10;
        EXPECT_EQ(key, rec_key) << c.what;
        // kBtKeyOnly is added to the operation's number, so a lower number is a get that fills the
        // record.
        if (c.operation < kBtKeyOnly)
            EXPECT_EQ(Take<std::uint32_t>(f->rec, 8), c.found + 1000) << c.what;
        else
            EXPECT_EQ(Take<std::uint32_t>(f->rec, 8), 0x5A5A5A5Au) << c.what << ": key-only get filled the record";
    } else {
        EXPECT_EQ(Take<std::uint32_t>(f->rec, 8), 0x5A5A5A5Au) << c.what << ": a failed get changed the record";
    }
    // None of the cases may succeed in writing, so the refused inserts, updates and deletes must
    // leave three records.
    EXPECT_EQ(CountRecords(w), 3) << c.what;
}

// In the cases on key 1 the key value is a tenth of key 0, but the last number still names the
// record by key 0. Where the status is not kBsOk the last number is not used.
INSTANTIATE_TEST_SUITE_P(
    Operations, OperationStatusTest,
    ::testing::Values(
        OpCase{"get equal", kBtGetEqual, 0, 20, kBsOk, 20}, OpCase{"get equal missing", kBtGetEqual, 0, 21, kBsKeyNotFound, 0},
        OpCase{"get equal on key 1", kBtGetEqual, 1, 3, kBsOk, 30},
        OpCase{"get greater", kBtGetGreater, 0, 20, kBsOk, 30}, OpCase{"get greater between", kBtGetGreater, 0, 11, kBsOk, 20},
        OpCase{"get greater past the end", kBtGetGreater, 0, 30, kBsKeyNotFound, 0},
        OpCase{"get greater or equal exact", kBtGetGreaterEqual, 0, 20, kBsOk, 20},
        OpCase{"get greater or equal between", kBtGetGreaterEqual, 0, 21, kBsOk, 30},
        OpCase{"get greater or equal past the end", kBtGetGreaterEqual, 0, 31, kBsKeyNotFound, 0},
        OpCase{"get less", kBtGetLess, 0, 20, kBsOk, 10}, OpCase{"get less before the start", kBtGetLess, 0, 10, kBsKeyNotFound, 0},
        OpCase{"get less or equal exact", kBtGetLessEqual, 0, 20, kBsOk, 20},
        OpCase{"get less or equal between", kBtGetLessEqual, 0, 29, kBsOk, 20},
        OpCase{"get less or equal before the start", kBtGetLessEqual, 0, 9, kBsKeyNotFound, 0},
        OpCase{"get first", kBtGetFirst, 0, 0, kBsOk, 10}, OpCase{"get last", kBtGetLast, 0, 0, kBsOk, 30},
        OpCase{"get last on key 1", kBtGetLast, 1, 0, kBsOk, 30},
        OpCase{"get equal key-only", kBtGetEqual + kBtKeyOnly, 0, 30, kBsOk, 30},
        OpCase{"get less key-only", kBtGetLess + kBtKeyOnly, 0, 30, kBsOk, 20},
        OpCase{"get greater key-only", kBtGetGreater + kBtKeyOnly, 0, 10, kBsOk, 20},
        OpCase{"get equal key-only missing", kBtGetEqual + kBtKeyOnly, 0, 15, kBsKeyNotFound, 0},
        OpCase{"get next without a position", kBtGetNext, 0, 10, kBsInvalidPositioning, 0},
        OpCase{"get previous without a position", kBtGetPrevious, 0, 10, kBsInvalidPositioning, 0},
        OpCase{"update without a current record", kBtUpdate, 0, 10, kBsInvalidPositioning, 0},
        OpCase{"delete without a current record", kBtDelete, 0, 10, kBsInvalidPositioning, 0},
        OpCase{"key number too high", kBtGetEqual, 2, 10, kBsInvalidKeyNumber, 0},
        OpCase{"negative key number", kBtGetFirst, -1, 10, kBsInvalidKeyNumber, 0},
        OpCase{"insert with a bad key number", kBtInsert, 7, 0, kBsInvalidKeyNumber, 0},
        OpCase{"operation 0", 0, 0, 10, kBsInvalidOperation, 0}, OpCase{"operation 1", 1, 0, 10, kBsInvalidOperation, 0},
        OpCase{"operation 14", 14, 0, 10, kBsInvalidOperation, 0}, OpCase{"operation -5", -5, 0, 10, kBsInvalidOperation, 0},
        OpCase{"key-only insert", kBtInsert + kBtKeyOnly, 0, 10, kBsInvalidOperation, 0},
        OpCase{"key-only delete", kBtDelete + kBtKeyOnly, 0, 10, kBsInvalidOperation, 0},
        OpCase{"operation 99", 99, 0, 10, kBsInvalidOperation, 0}),
    [](const auto& info) {
        // Test names may hold only letters, digits and underscores: "operation -5" becomes
        // "operation__5". The cast is there because isalnum is undefined for negative char values.
        std::string name = info.param.what;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return name;
    });

// With no records, the gets that go by position report the end of the file, while a search by
// value reports that the key was not found.
TEST_F(RecordFileTest, EmptyFileHasNoFirstOrLast) {
    Create("empty.kql", Spec(8, {Key(false, {U(0, 4)})}));
    KQ_FCB* f = Open("empty.kql", 8, 4);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(_bt(kBtGetFirst, f, 0, kHere, __LINE__, 0), kBsEndOfFile);
    EXPECT_EQ(_bt(kBtGetLast, f, 0, kHere, __LINE__, 0), kBsEndOfFile);
    EXPECT_EQ(_bt(kBtGetEqual, f, 0, kHere, __LINE__, 0), kBsKeyNotFound);
}

// ---- positioning, update, delete -----------------------------------------------------------------------------

class ThreeKeyFile : public RecordFileTest {
protected:
    // Records of 32 bytes: u32 id (key 0, unique), i32 group (key 1, duplicates), text[8] + u16 (key 2, unique).
    void SetUp() override {
        // The override hides the base version, so the folder check and the clearing of errors have
        // to be called for.
        RecordFileTest::SetUp();
        Create("three.kql", Spec(32, {Key(false, {U(0, 4)}), Key(true, {S(4, 4)}), Key(false, {B(8, 8), U(16, 2)})}));
        // The longest key is key 2 with 8 + 2 = 10 bytes, so a key buffer of 16 serves all three.
        f_ = Open("three.kql", 32, 16);
        ASSERT_NE(f_, nullptr);
    }
    // Returns the status without checking it, because some tests expect a refusal. strncpy fills
    // the rest of the 8 bytes with zeros, so a shorter text always gives the same key bytes. The
    // insert goes by key 0, which is the key the block is then positioned on.
    int Insert(std::uint32_t id, std::int32_t group, const char* text, std::uint16_t n) {
        std::memset(f_->rec, 0, 32);
        Put(f_->rec, 0, id);
        Put(f_->rec, 4, group);
        std::strncpy(f_->rec + 8, text, 8);
        Put(f_->rec, 16, n);
        return _bt(kBtInsert, f_, 0, kHere, __LINE__, 0);
    }
    // Gives the ids in the order of `key`, at most 100 of them. It moves the block's position and
    // overwrites both buffers, and a status other than kBsOk just ends the list, so an error shows
    // as missing ids.
    std::vector<std::uint32_t> Walk(int key, bool backwards = false) {
        std::vector<std::uint32_t> ids;
        for (int s = _bt(backwards ? kBtGetLast : kBtGetFirst, f_, key, kHere, __LINE__, 0); s == kBsOk && ids.size() < 100;
             s = _bt(backwards ? kBtGetPrevious : kBtGetNext, f_, key, kHere, __LINE__, 0))
            ids.push_back(Take<std::uint32_t>(f_->rec, 0));
        return ids;
    }
    // Also held in open_, which closes it in TearDown. Closing it through this pointer would leave
    // the old address in open_.
    KQ_FCB* f_ = nullptr;
};

TEST_F(ThreeKeyFile, DuplicatesComeBackInInsertionOrder) {
    ASSERT_EQ(Insert(1, 5, "a", 0), kBsOk);
    ASSERT_EQ(Insert(2, -7, "b", 0), kBsOk);
    ASSERT_EQ(Insert(3, 5, "c", 0), kBsOk);
    ASSERT_EQ(Insert(4, 256, "d", 0), kBsOk);
    ASSERT_EQ(Insert(5, 5, "e", 0), kBsOk);
    ASSERT_EQ(Insert(6, -1, "f", 0), kBsOk);
    // The groups in signed order are -7 (id 2), -1 (id 6), 5 (ids 1, 3 and 5 as inserted) and 256
    // (id 4).
    EXPECT_EQ(Walk(1), (std::vector<std::uint32_t>{2, 6, 1, 3, 5, 4}));
    // Walking back reverses the records within a duplicated value too: 5, 3, 1.
    EXPECT_EQ(Walk(1, true), (std::vector<std::uint32_t>{4, 5, 3, 1, 6, 2}));
    // Get equal on a duplicated value gives the first inserted; next walks the rest of them.
    Put(f_->key, 0, std::int32_t(5));
    ASSERT_EQ(_bt(kBtGetEqual, f_, 1, kHere, __LINE__, 0), kBsOk);
    EXPECT_EQ(Take<std::uint32_t>(f_->rec, 0), 1u);
    ASSERT_EQ(_bt(kBtGetNext, f_, 1, kHere, __LINE__, 0), kBsOk);
    EXPECT_EQ(Take<std::uint32_t>(f_->rec, 0), 3u);
    // Next on another key than the last get is refused.
    EXPECT_EQ(_bt(kBtGetNext, f_, 0, kHere, __LINE__, 0), kBsDifferentKeyNumber);
    // Keys that allow no duplicates refuse them on insert, and nothing is stored.
    EXPECT_EQ(Insert(3, 9, "z", 0), kBsDuplicateKey);
    // Id 9 is free, but text "c" with number 0 is record 3's key 2. A clash on any one of the
    // unique keys refuses the whole insert.
    EXPECT_EQ(Insert(9, 9, "c", 0), kBsDuplicateKey);
    EXPECT_EQ(CountRecords(f_), 6);
}

TEST_F(ThreeKeyFile, MultiSegmentTextAndNumberKeyOrder) {
    ASSERT_EQ(Insert(1, 0, "beta", 1), kBsOk);
    ASSERT_EQ(Insert(2, 0, "alpha", 256), kBsOk);
    ASSERT_EQ(Insert(3, 0, "alpha", 2), kBsOk);
    ASSERT_EQ(Insert(4, 0, "alph", 9), kBsOk);
    // The text decides first: "alph", padded with zeros, precedes "alpha". Between the two "alpha"
    // records the number decides, by value: 2 before 256.
    EXPECT_EQ(Walk(2), (std::vector<std::uint32_t>{4, 3, 2, 1}));
}

TEST_F(ThreeKeyFile, UpdateActsOnTheLastGetAndMayChangeKeys) {
    // The number part of key 2 is the id, which keeps that unique key distinct although the text
    // is the same.
    for (std::uint32_t id : {10u, 20u, 30u}) ASSERT_EQ(Insert(id, std::int32_t(id), "x", std::uint16_t(id)), kBsOk);
    Put(f_->key, 0, 20u);
    ASSERT_EQ(_bt(kBtGetEqual, f_, 0, kHere, __LINE__, 0), kBsOk);
    Put(f_->rec, 0, 35u);  // a new key 0 value
    Put(f_->rec, 4, std::int32_t(-4));
    Put(f_->rec, 24, 777u);
    // The key buffer still holds 20 here. Update goes by the record that the last get found, not
    // by either buffer's key.
    ASSERT_EQ(_bt(kBtUpdate, f_, 0, kHere, __LINE__, 1), kBsOk);
    // The position follows the record to its new place in key 0.
    EXPECT_EQ(_bt(kBtGetNext, f_, 0, kHere, __LINE__, 0), kBsEndOfFile);
    // The failed next left the position on 35: had it moved past the end, previous would give 35
    // and not 30.
    ASSERT_EQ(_bt(kBtGetPrevious, f_, 0, kHere, __LINE__, 0), kBsOk);
    EXPECT_EQ(Take<std::uint32_t>(f_->rec, 0), 30u);
    Put(f_->key, 0, 20u);
    EXPECT_EQ(_bt(kBtGetEqual, f_, 0, kHere, __LINE__, 0), kBsKeyNotFound);
    Put(f_->key, 0, 35u);
    ASSERT_EQ(_bt(kBtGetEqual, f_, 0, kHere, __LINE__, 0), kBsOk);
    EXPECT_EQ(Take<std::uint32_t>(f_->rec, 24), 777u);
    EXPECT_EQ(Walk(0), (std::vector<std::uint32_t>{10, 30, 35}));
    // The new group -4 moves record 35 to the front of key 1, so an update reorders the other keys
    // as well as the one it was made through.
    EXPECT_EQ(Walk(1), (std::vector<std::uint32_t>{35, 10, 30}));
    // An update onto another record's unique key fails and leaves both records as they were.
    Put(f_->key, 0, 35u);
    ASSERT_EQ(_bt(kBtGetEqual, f_, 0, kHere, __LINE__, 0), kBsOk);
    Put(f_->rec, 0, 10u);
    // Record 35 is current and its buffer now claims id 10, which another record has.
    EXPECT_EQ(_bt(kBtUpdate, f_, 0, kHere, __LINE__, 0), kBsDuplicateKey);
    EXPECT_EQ(Walk(0), (std::vector<std::uint32_t>{10, 30, 35}));
    Put(f_->key, 0, 10u);
    ASSERT_EQ(_bt(kBtGetEqual, f_, 0, kHere, __LINE__, 0), kBsOk);
    // Record 10 still has its own group; record 35's would be -4.
    EXPECT_EQ(Take<std::int32_t>(f_->rec, 4), 10);
}

TEST_F(ThreeKeyFile, DeleteLeavesThePositionForNextAndPrevious) {
    // The id written as text keeps the unique key 2 distinct while all the records share group 1.
    for (std::uint32_t id : {10u, 20u, 30u, 40u}) ASSERT_EQ(Insert(id, 1, std::to_string(id).c_str(), 0), kBsOk);
    Put(f_->key, 0, 20u);
    ASSERT_EQ(_bt(kBtGetEqual, f_, 0, kHere, __LINE__, 0), kBsOk);
    ASSERT_EQ(_bt(kBtDelete, f_, 0, kHere, __LINE__, 1), kBsOk);
    // After a delete there is no current record, so a second delete and an update are refused,
    // although next and previous still work from the place the record had.
    EXPECT_EQ(_bt(kBtDelete, f_, 0, kHere, __LINE__, 0), kBsInvalidPositioning);
    EXPECT_EQ(_bt(kBtUpdate, f_, 0, kHere, __LINE__, 0), kBsInvalidPositioning);
    ASSERT_EQ(_bt(kBtGetNext, f_, 0, kHere, __LINE__, 0), kBsOk);
    EXPECT_EQ(Take<std::uint32_t>(f_->rec, 0), 30u);
    // Goes from 30 straight to 10, because 20 is gone.
    ASSERT_EQ(_bt(kBtGetPrevious, f_, 0, kHere, __LINE__, 0), kBsOk);
    EXPECT_EQ(Take<std::uint32_t>(f_->rec, 0), 10u);
    EXPECT_EQ(Walk(0), (std::vector<std::uint32_t>{10, 30, 40}));
}

TEST_F(ThreeKeyFile, KeyOnlyGetPositionsWithoutACurrentRecord) {
    for (std::uint32_t id : {10u, 20u, 30u}) ASSERT_EQ(Insert(id, 1, std::to_string(id).c_str(), 0), kBsOk);
    Put(f_->key, 0, 20u);
    ASSERT_EQ(_bt(kBtGetEqual + kBtKeyOnly, f_, 0, kHere, __LINE__, 0), kBsOk);
    // A key-only get sets the position but reads no record, so there is nothing for a delete to
    // act on. The next after it still starts from 20.
    EXPECT_EQ(_bt(kBtDelete, f_, 0, kHere, __LINE__, 0), kBsInvalidPositioning);
    ASSERT_EQ(_bt(kBtGetNext, f_, 0, kHere, __LINE__, 0), kBsOk);
    EXPECT_EQ(Take<std::uint32_t>(f_->rec, 0), 30u);
    EXPECT_EQ(Take<std::uint32_t>(f_->key, 0), 30u);
}

TEST_F(ThreeKeyFile, InsertMakesTheNewRecordCurrent) {
    ASSERT_EQ(Insert(10, 1, "a", 0), kBsOk);
    ASSERT_EQ(Insert(20, 1, "b", 0), kBsOk);
    // The insert writes the new record's key into the key buffer, as a get would.
    EXPECT_EQ(Take<std::uint32_t>(f_->key, 0), 20u);
    Put(f_->rec, 24, 5u);
    // Updates straight after the insert, with no get between them; the read at the end must find
    // the 5 in record 20.
    ASSERT_EQ(_bt(kBtUpdate, f_, 0, kHere, __LINE__, 0), kBsOk);
    ASSERT_EQ(_bt(kBtGetPrevious, f_, 0, kHere, __LINE__, 0), kBsOk);
    EXPECT_EQ(Take<std::uint32_t>(f_->rec, 0), 10u);
    Put(f_->key, 0, 20u);
    ASSERT_EQ(_bt(kBtGetEqual, f_, 0, kHere, __LINE__, 0), kBsOk);
    EXPECT_EQ(Take<std::uint32_t>(f_->rec, 24), 5u);
}

TEST_F(ThreeKeyFile, RecordsComeBackByteForByte) {
    std::memset(f_->rec, 0, 32);
    Put(f_->rec, 0, 1u);
    f_->rec[20] = 0;
    // A value with zeros on both sides shows that a zero byte does not end the record.
    f_->rec[21] = 7;
    f_->rec[31] = 0;  // trailing zeros
    ASSERT_EQ(_bt(kBtInsert, f_, 0, kHere, __LINE__, 0), kBsOk);
    // A shorter write stores only data_length bytes: the rest reads back as zeros.
    std::memset(f_->rec, 0x33, 32);
    Put(f_->rec, 0, 2u);
    // This length holds for the write that follows. After a successful full get the field is back
    // at the record length, which is checked below.
    f_->data_length = 24;
    ASSERT_EQ(_bt(kBtInsert, f_, 0, kHere, __LINE__, 0), kBsOk);
    // A third fill value, so that zeros found past byte 24 must have been put there by the get and
    // cannot be left from before.
    std::memset(f_->rec, 0x77, 32);
    Put(f_->key, 0, 1u);
    ASSERT_EQ(_bt(kBtGetEqual, f_, 0, kHere, __LINE__, 0), kBsOk);
    std::vector<char> want(32, 0);
    want[0] = 1;
    want[21] = 7;
    EXPECT_EQ(std::vector<char>(f_->rec, f_->rec + 32), want);
    EXPECT_EQ(f_->data_length, 32);
    Put(f_->key, 0, 2u);
    ASSERT_EQ(_bt(kBtGetEqual, f_, 0, kHere, __LINE__, 0), kBsOk);
    // Expected for record 2: the id in bytes 0 to 3, 0x33 in 4 to 23, and zeros from 24 to 31.
    want.assign(32, 0x33);
    Put(want.data(), 0, 2u);
    std::fill(want.begin() + 24, want.end(), 0);
    EXPECT_EQ(std::vector<char>(f_->rec, f_->rec + 32), want);
}

TEST_F(ThreeKeyFile, WriteLengthsOutsideTheRecordAreRefused) {
    std::memset(f_->rec, 0, 32);
    // One byte more than the record length.
    f_->data_length = 33;
    EXPECT_EQ(_bt(kBtInsert, f_, 0, kHere, __LINE__, 0), kBsDataBufferLength);
    f_->data_length = 17;  // ends inside key 2
    EXPECT_EQ(_bt(kBtInsert, f_, 0, kHere, __LINE__, 0), kBsDataBufferLength);
    // Key 2 ends at 16 + 2 = 18, so this is the shortest write that holds all the keys. The insert
    // goes by key 0, yet the length must still cover the others.
    f_->data_length = 18;
    EXPECT_EQ(_bt(kBtInsert, f_, 0, kHere, __LINE__, 0), kBsOk);
    EXPECT_EQ(CountRecords(f_), 1);
}

// ---- open modes, files, owners -------------------------------------------------------------------------------

TEST_F(RecordFileTest, ReadOnlyOpenRefusesWritesButSeesOthers) {
    Create("ro.kql", Spec(8, {Key(false, {U(0, 4)})}));
    KQ_FCB* w = Open("ro.kql", 8, 4);
    ASSERT_NE(w, nullptr);
    Put(w->rec, 0, 1u);
    ASSERT_EQ(_bt(kBtInsert, w, 0, kHere, __LINE__, 0), kBsOk);
    KQ_FCB* r = Open("ro.kql", 8, 4, kBtModeReadOnly);
    ASSERT_NE(r, nullptr);
    Put(r->key, 0, 1u);
    ASSERT_EQ(_bt(kBtGetEqual, r, 0, kHere, __LINE__, 0), kBsOk);
    // Changes only r's own buffer. The read through w further down expects the stored field still
    // to be 0.
    Put(r->rec, 4, 99u);
    EXPECT_EQ(_bt(kBtUpdate, r, 0, kHere, __LINE__, 0), kBsWriteProtected);
    EXPECT_EQ(_bt(kBtDelete, r, 0, kHere, __LINE__, 0), kBsWriteProtected);
    Put(r->rec, 0, 2u);
    EXPECT_EQ(_bt(kBtInsert, r, 0, kHere, __LINE__, 0), kBsWriteProtected);
    EXPECT_EQ(CountRecords(w), 1);
    Put(w->key, 0, 1u);
    ASSERT_EQ(_bt(kBtGetEqual, w, 0, kHere, __LINE__, 0), kBsOk);
    EXPECT_EQ(Take<std::uint32_t>(w->rec, 4), 0u);
    // Another handle's write is seen by the next get of the read-only one.
    Put(w->rec, 0, 7u);
    ASSERT_EQ(_bt(kBtInsert, w, 0, kHere, __LINE__, 0), kBsOk);
    Put(r->key, 0, 7u);
    EXPECT_EQ(_bt(kBtGetEqual, r, 0, kHere, __LINE__, 0), kBsOk);
}

TEST_F(RecordFileTest, MissingFileIsNotCreatedByOpen) {
    // Starts as a non-null value, which is never followed, to show that a failed open sets the
    // pointer to null.
    KQ_FCB* f = reinterpret_cast<KQ_FCB*>(0x1);
    // The source name and line are made up so that the checks below can find exactly these values
    // in the reported error.
    EXPECT_EQ(_btopen(&f, 0, 0, 8, 4, folder_.c_str(), "nothere.kql", "", 0, "FileHandling", 42, 1), kBsFileNotFound);
    EXPECT_EQ(f, nullptr);
    EXPECT_FALSE(std::filesystem::exists(folder_.File("nothere.kql")));
    const auto errors = kq::Errors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].kind, kq::ErrorKind::RecordFile);
    EXPECT_EQ(errors[0].sub_code, kBsFileNotFound);
    EXPECT_EQ(errors[0].source_file, "FileHandling");
    EXPECT_EQ(errors[0].line, 42);
    EXPECT_NE(errors[0].message.find("nothere.kql"), std::string::npos);
    // Without the report flag nothing is reported.
    EXPECT_EQ(_btopen(&f, 0, 0, 8, 4, folder_.c_str(), "nothere.kql", "", 0, kHere, __LINE__, 0), kBsFileNotFound);
    // Still the one error from the first open.
    EXPECT_EQ(kq::Errors().size(), 1u);
}

TEST_F(RecordFileTest, NamesAreLowerCaseOnDiskAndFoundWithoutRegardToCase) {
    Create("DVAR1350.KQL", PageSpec());
    EXPECT_TRUE(std::filesystem::exists(folder_.File("dvar1350.kql")));
    // Holds only on a file system that tells upper and lower case apart.
    EXPECT_FALSE(std::filesystem::exists(folder_.File("DVAR1350.KQL")));
    EXPECT_NE(Open("Dvar1350.Kql", 2018, 18), nullptr);
    // Only the file name is put into lower case; the folder's path is kept as it is.
    EXPECT_EQ(recordstore::RecordFilePath(folder_.c_str(), "AbC.KQL"), folder_.path() + "/abc.kql");
    // A file put there under another case is found too, and a create does not make a second one.
    std::filesystem::rename(folder_.File("dvar1350.kql"), folder_.File("DvAr1350.kQl"));
    EXPECT_NE(Open("DVAR1350.kql", 2018, 18), nullptr);
    EXPECT_EQ(_btcreate(folder_.c_str(), "dvar1350.kql", PageSpec(), "", false, kHere, __LINE__, 0),
              kBsFileAlreadyExists);
}

TEST_F(RecordFileTest, WrongLengthsAndModesAtOpen) {
    // Key 0 takes 4 + 2 = 6 bytes and key 1 takes 10. A key length of 9 would do for key 0 but is
    // refused below, since the buffer must hold the longest key. The record length has to match
    // exactly: 39 and 41 both fail.
    Create("len.kql", Spec(40, {Key(false, {U(0, 4), U(4, 2)}), Key(true, {B(10, 10)})}));
    struct Case {
        int record_length, key_length, mode, status;
    } cases[] = {{40, 10, 0, kBsOk},  {40, 20, 0, kBsOk},  {39, 10, 0, kBsDataBufferLength},
                 {41, 10, 0, kBsDataBufferLength}, {40, 9, 0, kBsKeyBufferTooShort}, {40, 0, 0, kBsKeyBufferTooShort},
                 {40, 10, -2, kBsOk}, {40, 10, 7, kBsInvalidOperation}};
    for (const Case& c : cases) {
        int status = -1;
        KQ_FCB* f = Open("len.kql", c.record_length, c.key_length, c.mode, "", &status);
        EXPECT_EQ(status, c.status) << c.record_length << "/" << c.key_length << "/" << c.mode;
        // A block comes back exactly when the status is kBsOk.
        EXPECT_EQ(f != nullptr, c.status == kBsOk);
    }
}

TEST_F(RecordFileTest, BadFileNames) {
    const std::string too_long(64, 'a');
    // Besides the empty and the overlong name, these hold a separator or are "." and "..", so they
    // do not name a file directly in the folder. Open and create must agree on refusing them.
    for (const char* name : {"", "a/b.kql", "..", ".", "a\\b", too_long.c_str()}) {
        KQ_FCB* f = nullptr;
        EXPECT_EQ(_btopen(&f, 0, 0, 8, 4, folder_.c_str(), name, "", 0, kHere, __LINE__, 0), kBsInvalidFileName) << name;
        EXPECT_EQ(_btcreate(folder_.c_str(), name, Spec(8, {Key(false, {U(0, 4)})}), "", false, kHere, __LINE__, 0),
                  kBsInvalidFileName)
            << name;
    }
    KQ_FCB* f = nullptr;
    EXPECT_EQ(_btopen(&f, 0, 0, 8, 4, folder_.c_str(), nullptr, "", 0, kHere, __LINE__, 0), kBsInvalidFileName);
    // With nowhere to put the block, the status is "file not open" before the name matters.
    EXPECT_EQ(_btopen(nullptr, 0, 0, 8, 4, folder_.c_str(), "x.kql", "", 0, kHere, __LINE__, 0), kBsFileNotOpen);
    EXPECT_EQ(_btcreate((folder_.path() + "/no/such").c_str(), "x.kql", Spec(8, {Key(false, {U(0, 4)})}), "", false,
                        kHere, __LINE__, 0),
              kBsFileNotFound);
}

TEST_F(RecordFileTest, NullAndClosedControlBlocks) {
    Create("c.kql", Spec(8, {Key(false, {U(0, 4)})}));
    EXPECT_EQ(_bt(kBtGetFirst, nullptr, 0, kHere, __LINE__, 1), kBsFileNotOpen);
    ASSERT_EQ(kq::Errors().size(), 1u);
    KQ_FCB* f = nullptr;
    ASSERT_EQ(_btopen(&f, 0, 0, 8, 4, folder_.c_str(), "c.kql", "", 0, kHere, __LINE__, 0), kBsOk);
    // Closing sets only f to null, so this copy keeps the old address and stands for a caller that
    // uses a block after closing it.
    KQ_FCB* stale = f;
    EXPECT_EQ(_btclose(&f, kHere, __LINE__, 0), kBsOk);
    EXPECT_EQ(f, nullptr);
    EXPECT_EQ(_btclose(&f, kHere, __LINE__, 0), kBsOk);  // closing a null block is a no-op
    EXPECT_EQ(_bt(kBtGetFirst, stale, 0, kHere, __LINE__, 0), kBsFileNotOpen);
    EXPECT_EQ(_btclose(&stale, kHere, __LINE__, 0), kBsFileNotOpen);
    // A block that did not come from _btopen is refused in the same way as a closed one.
    KQ_FCB forged;
    EXPECT_EQ(_bt(kBtInsert, &forged, 0, kHere, __LINE__, 0), kBsFileNotOpen);
}

TEST_F(RecordFileTest, OwnerNameGuardsTheFileAndIsNotStoredInClear) {
    const char* owner = "Qx7-owner-name";
    Create("own.kql", Spec(8, {Key(false, {U(0, 4)})}), owner);
    int status = -1;
    EXPECT_NE(Open("own.kql", 8, 4, 0, owner, &status), nullptr);
    // A wrong name, an empty one and a null one all give the same status, and read-only mode makes
    // no exception.
    EXPECT_EQ(Open("own.kql", 8, 4, 0, "someone else", &status), nullptr);
    EXPECT_EQ(status, kBsInvalidOwner);
    EXPECT_EQ(Open("own.kql", 8, 4, 0, "", &status), nullptr);
    EXPECT_EQ(status, kBsInvalidOwner);
    EXPECT_EQ(Open("own.kql", 8, 4, kBtModeReadOnly, nullptr, &status), nullptr);
    EXPECT_EQ(status, kBsInvalidOwner);
    const std::vector<char> bytes = ReadAll(folder_.File("own.kql"));
    // std::search returns the end of the range when the name does not occur. strlen leaves out the
    // terminator, so the name would be found inside longer text too.
    EXPECT_EQ(std::search(bytes.begin(), bytes.end(), owner, owner + std::strlen(owner)), bytes.end());
    // Replacing needs the owner too.
    EXPECT_EQ(_btcreate(folder_.c_str(), "own.kql", Spec(8, {Key(false, {U(0, 4)})}), "x", true, kHere, __LINE__, 0),
              kBsInvalidOwner);
    // A file without an owner opens with any owner name.
    Create("free.kql", Spec(8, {Key(false, {U(0, 4)})}));
    EXPECT_NE(Open("free.kql", 8, 4, 0, "anyone"), nullptr);
}

TEST_F(RecordFileTest, CreateRefusesExistingFilesAndReplaceEmptiesThem) {
    Create("r.kql", Spec(8, {Key(false, {U(0, 4)})}));
    KQ_FCB* f = Open("r.kql", 8, 4);
    ASSERT_NE(f, nullptr);
    Put(f->rec, 0, 5u);
    ASSERT_EQ(_bt(kBtInsert, f, 0, kHere, __LINE__, 0), kBsOk);
    EXPECT_EQ(_btcreate(folder_.c_str(), "r.kql", Spec(8, {Key(false, {U(0, 4)})}), "", false, kHere, __LINE__, 0),
              kBsFileAlreadyExists);
    // The refused create must leave the record that was already there.
    EXPECT_EQ(CountRecords(f), 1);
    // Replaces the file while f is still open on it, and with a different layout. Opening with a
    // record length of 12 afterwards shows that the new specification took effect.
    ASSERT_EQ(_btcreate(folder_.c_str(), "r.kql", Spec(12, {Key(true, {U(4, 4)})}), "", true, kHere, __LINE__, 0), kBsOk);
    KQ_FCB* g = Open("r.kql", 12, 4);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(CountRecords(g), 0);
}

TEST_F(RecordFileTest, BadKeySpecificationsAreRefused) {
    struct Case {
        const char* what;
        FileSpec spec;
    };
    FileSpec no_keys = Spec(8, {});
    FileSpec too_many_segments = Spec(64, {Key(false, {U(0, 1)})});
    // The specification is valid until only the count is raised, so the refusal can come from
    // nothing but the count. The same is done for the keys below.
    too_many_segments.keys[0].segment_count = KeySpec::kMaxSegments + 1;
    FileSpec too_many_keys = Spec(8, {Key(false, {U(0, 4)})});
    too_many_keys.key_count = FileSpec::kMaxKeys + 1;
    // Each case breaks one rule. For instance, the segment at offset 6 with 4 bytes ends at 10 in
    // a record of 8, and two segments of 200 bytes make a key of 400, over the 255 allowed
    // although the record of 600 holds them.
    const Case cases[] = {
        {"no keys", no_keys},
        {"no record", Spec(0, {Key(false, {U(0, 4)})})},
        {"segment past the record", Spec(8, {Key(false, {U(6, 4)})})},
        {"integer of 3 bytes", Spec(8, {Key(false, {U(0, 3)})})},
        {"signed of 16 bytes", Spec(32, {Key(false, {S(0, 16)})})},
        {"empty byte segment", Spec(8, {Key(false, {B(0, 0)})})},
        {"key over 255 bytes", Spec(600, {Key(false, {B(0, 200), B(200, 200)})})},
        {"key without segments", Spec(8, {Key(false, {})})},
        {"too many segments", too_many_segments},
        {"too many keys", too_many_keys},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(_btcreate(folder_.c_str(), "bad.kql", c.spec, "", false, kHere, __LINE__, 0), kBsBadKeySpec) << c.what;
        // The refusal must come before anything is written to the folder.
        EXPECT_FALSE(std::filesystem::exists(folder_.File("bad.kql"))) << c.what;
    }
}

// ---- corrupt and foreign files -------------------------------------------------------------------------------

std::vector<char> Garbage(std::size_t n, unsigned seed) {
    // The same seed gives the same bytes in each run, so a failure can be repeated.
    std::mt19937 random(seed);
    std::vector<char> bytes(n);
    for (char& b : bytes) b = char(random());
    return bytes;
}

// Builds a database with SQLite directly, bypassing _btcreate. The statement is checked with
// EXPECT so that the connection is closed even when it fails.
void MakeSqlite(const std::string& path, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

TEST_F(RecordFileTest, ForeignAndCorruptFilesAreRefusedAndLeftAlone) {
    struct Case {
        const char* name;
        // Writes the unsuitable file at the path it is given.
        std::function<void(const std::string&)> make;
    };
    const Case cases[] = {
        {"empty.kql", [](const std::string& p) { WriteAll(p, {}); }},
        {"text.kql", [](const std::string& p) { WriteAll(p, std::vector<char>{'h', 'e', 'l', 'l', 'o', '\n'}); }},
        {"garbage.kql", [](const std::string& p) { WriteAll(p, Garbage(8192, 3)); }},
        {"otherdb.kql", [](const std::string& p) { MakeSqlite(p, "CREATE TABLE t(a); INSERT INTO t VALUES(1);"); }},
        {"badmeta.kql",
         [](const std::string& p) {
             // The row has the record length 8 that the open below asks for, but a keyspec of just
             // two bytes and no table of records. Having a kq_meta table is not enough to be
             // accepted.
             MakeSqlite(p, "CREATE TABLE kq_meta(id INTEGER PRIMARY KEY, magic TEXT, version INTEGER, record_length "
                           "INTEGER, keyspec BLOB, owner_salt BLOB, owner_hash BLOB);"
                           "INSERT INTO kq_meta VALUES(1, 'kq-record-file', 1, 8, x'0102', NULL, NULL);");
         }},
        {"header.kql",
         [](const std::string& p) {
             std::vector<char> bytes = Garbage(4096, 5);
             const char magic[] = "SQLite format 3";
             // The array is 16 bytes with its terminator, which is the whole header string of a
             // SQLite file; what follows is noise. The file passes a look at its first bytes and
             // nothing more.
             std::memcpy(bytes.data(), magic, sizeof magic);
             WriteAll(p, bytes);
         }},
    };
    for (const Case& c : cases) {
        const std::string path = folder_.File(c.name);
        c.make(path);
        const std::vector<char> before = ReadAll(path);
        // Each round expects exactly one error, so those of the round before are cleared.
        kq::ClearErrors();
        KQ_FCB* f = nullptr;
        EXPECT_EQ(_btopen(&f, 0, 0, 8, 4, folder_.c_str(), c.name, "", 0, kHere, __LINE__, 1), kBsNotARecordFile)
            << c.name;
        EXPECT_EQ(f, nullptr);
        EXPECT_EQ(kq::Errors().size(), 1u) << c.name;
        EXPECT_EQ(ReadAll(path), before) << c.name;
        // Looking at a foreign file must not start a log beside it.
        EXPECT_FALSE(std::filesystem::exists(path + "-wal")) << c.name;
        // Even with replace set, create refuses to overwrite a file that is not a record file.
        EXPECT_EQ(_btcreate(folder_.c_str(), c.name, Spec(8, {Key(false, {U(0, 4)})}), "", true, kHere, __LINE__, 0),
                  kBsNotARecordFile)
            << c.name;
        EXPECT_EQ(ReadAll(path), before) << c.name;
    }
}

// Overwrites most of a filled file with noise, then opens, walks, searches and inserts. Which call
// notices the damage is left open, but each must return a status and at least one must fail.
TEST_F(RecordFileTest, DamagedPagesGiveStatusesNotCrashes) {
    Create("dmg.kql", PageSpec());
    {
        KQ_FCB* f = Open("dmg.kql", 2018, 18);
        ASSERT_NE(f, nullptr);
        for (std::uint32_t i = 0; i < 300; ++i) {
            // Row i has client i, period 7 * i and sequence i, which lets the search below work
            // out a whole key.
            PageKey(f->rec, 1, i, i * 7, 6, i);
            std::memset(f->rec + 18, int(i), 2000);
            ASSERT_EQ(_bt(kBtInsert, f, 0, kHere, __LINE__, 0), kBsOk);
        }
        _btclose(&f, kHere, __LINE__, 0);
        // _btclose set only the local f to null. The vector still holds the old address, and
        // TearDown would close it a second time.
        open_.clear();
    }
    std::vector<char> bytes = ReadAll(folder_.File("dmg.kql"));
    // Ensures that there is plenty beyond the first eight pages and that the subtraction on the
    // next line cannot wrap around. The records alone come to 300 * 2018 = 605400 bytes, against
    // 163840 asked for.
    ASSERT_GT(bytes.size(), 40u * 4096u);
    const std::vector<char> junk = Garbage(bytes.size() - 8 * 4096, 9);
    std::copy(junk.begin(), junk.end(), bytes.begin() + 8 * 4096);  // keep the first pages, wreck the rest
    WriteAll(folder_.File("dmg.kql"), bytes);
    int status = -1;
    KQ_FCB* f = Open("dmg.kql", 2018, 18, 0, "", &status);
    // Refusing the damaged file at open is a valid outcome, and then there is nothing more to try.
    if (f == nullptr) {
        EXPECT_NE(status, kBsOk);
        return;
    }
    int failures = 0;
    // Only 300 records were inserted, so the limit of 400 stops a walk that damaged pages send
    // round in circles.
    for (int s = _bt(kBtGetFirst, f, 0, kHere, __LINE__, 0), n = 0; n < 400; s = _bt(kBtGetNext, f, 0, kHere, __LINE__, 0), ++n) {
        if (s == kBsEndOfFile) break;
        if (s != kBsOk) {
            ++failures;
            break;
        }
    }
    // The key of row 250, whose period is 250 * 7 = 1750.
    PageKey(f->key, 1, 250, 1750, 6, 250);
    const int s = _bt(kBtGetEqual, f, 0, kHere, __LINE__, 0);
    EXPECT_TRUE(s == kBsOk || s == kBsKeyNotFound || s == kBsNotARecordFile || s == kBsIoError) << s;
    // Client 999 was not among the rows, so this would be a new key in an undamaged file.
    PageKey(f->rec, 1, 999, 0, 6, 0);
    const int w = _bt(kBtInsert, f, 0, kHere, __LINE__, 0);
    EXPECT_TRUE(w == kBsOk || w == kBsNotARecordFile || w == kBsIoError || w == kBsDuplicateKey) << w;
    // Adds up the walk, the search and the insert, each counting one when it failed.
    EXPECT_GT(failures + (s != kBsOk) + (w != kBsOk), 0) << "a wrecked file read back cleanly";
}

// ---- the table of known files --------------------------------------------------------------------------------

std::string Concrete(const std::string& pattern) {
    std::string name = pattern;
    // The longer pattern has to be tried first because it begins with the shorter one; the other
    // way round, "<postingcode>" would be left in the name. The lengths 20 and 7 are those of the
    // patterns being replaced.
    if (const auto at = name.find("<chart><postingcode>"); at != std::string::npos) name.replace(at, 20, "eltd0001");
    if (const auto at = name.find("<chart>"); at != std::string::npos) name.replace(at, 7, "orba");
    return name;
}

TEST_F(RecordFileTest, EveryKnownFileCanBeCreatedAndOpened) {
    ASSERT_GT(recordstore::KnownFileCount(), 0);
    std::set<std::string> names;
    for (int i = 0; i < recordstore::KnownFileCount(); ++i) {
        const recordstore::KnownFile& known = recordstore::KnownFileAt(i);
        const std::string name = Concrete(known.name);
        // insert reports false for a name already in the set, which catches two entries that
        // resolve to the same file.
        EXPECT_TRUE(names.insert(name).second) << "listed twice: " << name;
        // Compares addresses: looking up the concrete name must lead back to this very entry and
        // not to another pattern that also fits.
        ASSERT_EQ(recordstore::FindKnownFile(name.c_str()), &known) << name;
        ASSERT_EQ(recordstore::CreateKnownFile(folder_.c_str(), name.c_str(), "owner", false), kBsOk) << name;
        // Adds up the segments of each key and keeps the largest sum, since an open is refused
        // when the key buffer is shorter than the longest key.
        int longest = 0;
        for (int k = 0; k < known.spec.key_count; ++k) {
            int n = 0;
            for (int s = 0; s < known.spec.keys[k].segment_count; ++s) n += known.spec.keys[k].segments[s].length;
            longest = std::max(longest, n);
        }
        int status = -1;
        KQ_FCB* f = Open(name.c_str(), known.spec.record_length, longest, 0, "owner", &status);
        ASSERT_NE(f, nullptr) << name << " status " << status;
        std::memset(f->rec, 0, known.spec.record_length);
        f->rec[0] = 1;
        EXPECT_EQ(_bt(kBtInsert, f, 0, kHere, __LINE__, 0), kBsOk) << name;
        // Reads through the last key, so that a file with several keys is also tried on one other
        // than key 0.
        EXPECT_EQ(_bt(kBtGetFirst, f, known.spec.key_count - 1, kHere, __LINE__, 0), kBsOk) << name;
    }
}

TEST_F(RecordFileTest, KnownFileLayoutsAndNamePatterns) {
    struct Case {
        const char* name;
        int record_length;  // 0: not known
        int key_count;
        int key0_length;
    } cases[] = {
        {"dvar1350.kql", 2018, 1, 18}, {"DVAR1350.KQL", 2018, 1, 18}, {"dvar1202.kql", 14, 2, 10},
        {"DVAR1203.kql", 16400, 1, 16}, {"dvar1204.kql", 1010, 1, 10}, {"dvar1000.kql", 1002, 1, 2},
        {"dvar1205.kql", 16010, 1, 10}, {"dvar3000.kql", 512, 1, 6},  {"dvcaORBA.kql", 1036, 1, 12},
        {"dvcsELTD.kql", 1040, 1, 16},  {"dvcpeltd.kql", 8, 1, 4},    {"dvcfORBA.kql", 540, 2, 22},
        {"ELTD0001P.KQL", 4136, 5, 8},  {"orbaabcdp.kql", 4136, 5, 8}, {"dvca.kql", 0, 0, 0},
        {"dvca../x.kql", 0, 0, 0},      {"unknown.kql", 0, 0, 0},     {"p.kql", 0, 0, 0},
        {"dvar1350.dat", 0, 0, 0},
    };
    for (const Case& c : cases) {
        const recordstore::KnownFile* known = recordstore::FindKnownFile(c.name);
        // These names must not be found: a prefix with nothing after it, a name with a path in it,
        // an unknown name or another extension.
        if (c.record_length == 0) {
            EXPECT_EQ(known, nullptr) << c.name;
            continue;
        }
        ASSERT_NE(known, nullptr) << c.name;
        EXPECT_EQ(known->spec.record_length, c.record_length) << c.name;
        EXPECT_EQ(known->spec.key_count, c.key_count) << c.name;
        int n = 0;
        for (int s = 0; s < known->spec.keys[0].segment_count; ++s) n += known->spec.keys[0].segments[s].length;
        EXPECT_EQ(n, c.key0_length) << c.name;
    }
    // A name outside the table gives "invalid file name", as there is no layout to create the file
    // from.
    EXPECT_EQ(recordstore::CreateKnownFile(folder_.c_str(), "unknown.kql", "", false), kBsInvalidFileName);
    // The page data table's key is the five segments of the page key, in order.
    const FileSpec& page = recordstore::FindKnownFile("dvar1350.kql")->spec;
    ASSERT_EQ(page.keys[0].segment_count, 5);
    // Each offset is the one before plus its length: 0 + 2 = 2, then 6, 10 and 14. The last
    // segment ends at 18, the key length expected for this file above.
    const int offsets[] = {0, 2, 6, 10, 14}, lengths[] = {2, 4, 4, 4, 4};
    for (int s = 0; s < 5; ++s) {
        EXPECT_EQ(page.keys[0].segments[s].offset, offsets[s]);
        EXPECT_EQ(page.keys[0].segments[s].length, lengths[s]);
        EXPECT_EQ(page.keys[0].segments[s].type, KeyType::Unsigned);
    }
}

}  // namespace
