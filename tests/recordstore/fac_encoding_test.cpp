// Field access over a record buffer: encoding, the empty-record measures, merging updates, UTF-8 cuts, overflow and
// damaged data areas. No file is involved: the control block is a plain one over buffers of the test.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "recordstore/btrieve.h"
#include "recordstore/fac.h"
#include "recordstore/kqerror.h"
#include "recordstore/tld.h"

namespace {

// A control block over buffers owned by the test, as an open file would give it.
class FakeFile {
public:
    // The control block holds raw pointers into the two vectors, which keep their size from here
    // on so that the pointers stay valid. A copied object's block would still point into the
    // original's buffers, so tests keep each one in place. Both buffers start as zeros, which
    // stands for a record without fields.
    FakeFile(int record_length, int key_length) : rec_(record_length, 0), key_(key_length, 0) {
        fcb.rec = rec_.data();
        fcb.key = key_.data();
        fcb.record_length = static_cast<std::uint16_t>(record_length);
        fcb.key_length = static_cast<std::uint16_t>(key_length);
        fcb.data_length = fcb.record_length;
        std::strcpy(fcb.file_name, "test.kql");
    }
    // Returns a copy, so a test can hold the bytes from before a call and compare them with those
    // after it.
    std::vector<char> Image() const { return rec_; }
    KQ_FCB fcb;

private:
    std::vector<char> rec_;
    std::vector<char> key_;
};

class FacTest : public ::testing::Test {
protected:
    // The error list outlives a single test, so it is emptied first; otherwise the checks on its
    // size would count errors of earlier tests.
    void SetUp() override { kq::ClearErrors(); }
};

// A page's record image: one variable of every shape the pages use.
struct Image {
    std::uint8_t u8 = 0;
    std::uint16_t u16 = 0;
    std::uint32_t u32 = 0;
    std::uint64_t u64 = 0;
    double amount = 0;
    char name[41] = {};
    char code[6] = {};
};

// The rows point at the members of `m`, so `m` must outlive the table. The same table serves both
// directions: insert_fac reads the variables through it and get_fac writes them. The empty last
// row ends the list.
std::vector<FAC_ROW> ImageTable(Image& m) {
    return {
        {1600, 1, kFacNumber, &m.u8},      {1601, 2, kFacNumber, &m.u16},   {1602, 4, kFacNumber, &m.u32},
        {1603, 8, kFacNumber, &m.u64},     {1604, 8, kFacNumber, &m.amount}, {1605, 41, kFacText, m.name},
        {1606, 6, kFacText, m.code},       {},
    };
}

TEST_F(FacTest, RoundTripOfNumbersDoublesAndTexts) {
    FakeFile file(2018, 18);
    Image out;
    out.u8 = 0xFE;
    out.u16 = 0xBEEF;
    out.u32 = 0xDEADBEEF;
    out.u64 = 0x0123456789ABCDEFull;
    out.amount = -1234.56;
    std::strcpy(out.name, "Société Générale £5 ✓");
    std::memcpy(out.code, "ABCDEF", 6);  // fills its width: no terminator
    auto out_table = ImageTable(out);
    // The result measures the stored fields; 4 or less means that no field had content, which is
    // the limit the tests below use for the calls that take a key length.
    EXPECT_GT(insert_fac(&file.fcb, out_table.data(), 18), 4);

    Image in;
    std::memset(static_cast<void*>(&in), 0x5A, sizeof in);  // stale contents must be overwritten
    auto in_table = ImageTable(in);
    EXPECT_EQ(get_fac(in_table.data(), &file.fcb, 18), 0);
    EXPECT_EQ(in.u8, out.u8);
    EXPECT_EQ(in.u16, out.u16);
    EXPECT_EQ(in.u32, out.u32);
    EXPECT_EQ(in.u64, out.u64);
    EXPECT_EQ(in.amount, out.amount);
    // Comparing all 41 bytes rather than the string also checks that the stale 0x5A bytes behind
    // the terminator became zeros.
    EXPECT_EQ(std::memcmp(in.name, out.name, sizeof in.name), 0);
    EXPECT_EQ(std::memcmp(in.code, "ABCDEF", 6), 0);
    EXPECT_TRUE(kq::Errors().empty());
}

TEST_F(FacTest, TheKeyIsNotTouchedAndFieldsStartAfterIt) {
    FakeFile file(60, 18);
    // A marker in the key bytes shows any write that strays in front of the data area, which
    // begins at the offset passed as the last argument, here 18.
    std::memset(file.fcb.rec, 'K', 18);
    std::uint32_t value = 7;
    FAC_ROW table[] = {{9, 4, kFacNumber, &value}, {}};
    insert_fac(&file.fcb, table, 18);
    EXPECT_EQ(std::string(file.fcb.rec, 18), std::string(18, 'K'));
    // Reset first, so that the 7 below can only have come from the record.
    value = 0;
    get_fac(table, &file.fcb, 18);
    EXPECT_EQ(value, 7u);
}

struct EmptyCase {
    const char* name;
    std::vector<char> bytes;  // the variable's contents
    std::uint16_t kind;
    // The expected verdict: true for a measure of at most 4, false for a larger one.
    bool empty;
};

// Deriving from FacTest makes its SetUp run before each case as well.
class FacEmptyRule : public FacTest, public ::testing::WithParamInterface<EmptyCase> {};

TEST_P(FacEmptyRule, MeasureTellsEmptyFromContent) {
    const EmptyCase& c = GetParam();
    // The parameter is const, while a table row needs a writable address, so the case works on a
    // copy.
    std::vector<char> var = c.bytes;
    // The zero number and the blank text are empty in each case, so the measure depends on the
    // first row alone. The blank text is ten spaces with no terminator, which must count as empty
    // too.
    std::uint32_t zero = 0;
    char blank[10];
    std::memset(blank, ' ', sizeof blank);
    const FAC_ROW table[] = {
        {100, static_cast<std::uint32_t>(var.size()), c.kind, var.data()},
        {101, 4, kFacNumber, &zero},
        {102, sizeof blank, kFacText, blank},
        {},
    };
    FakeFile file(2018, 18);
    const int inserted = insert_fac(&file.fcb, table, 18);
    // Runs over the record just inserted, with the same variables, so both calls must reach the
    // same verdict.
    const int updated = update_fac(&file.fcb, table, 18);
    if (c.empty) {
        EXPECT_LE(inserted, 4);
        EXPECT_LE(updated, 4);
    } else {
        EXPECT_GT(inserted, 4);
        EXPECT_GT(updated, 4);
    }
}

// Numbers are judged by their bytes, not their value: negative zero equals 0.0 but has its sign
// bit set in the last byte, 0x80, and so counts as content. Texts are judged up to the terminator,
// where spaces alone count as empty. The case names become part of the test names, so they must be
// unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, FacEmptyRule,
    ::testing::Values(EmptyCase{"ZeroByte", {0}, kFacNumber, true},
                      EmptyCase{"ZeroDouble", std::vector<char>(8, 0), kFacNumber, true},
                      EmptyCase{"Spaces", {' ', ' ', ' ', 0}, kFacText, true},
                      EmptyCase{"NulText", {0, 'x', 'y'}, kFacText, true},  // nothing before the terminator
                      EmptyCase{"OneByteNumber", {1}, kFacNumber, false},
                      EmptyCase{"NegativeZeroDouble", {0, 0, 0, 0, 0, 0, 0, char(0x80)}, kFacNumber, false},
                      EmptyCase{"OneCharacter", {'Y', 0}, kFacText, false},
                      EmptyCase{"SpaceThenText", {' ', 'a', 0}, kFacText, false}),
    [](const ::testing::TestParamInfo<EmptyCase>& info) { return info.param.name; });

TEST_F(FacTest, UpdateKeepsTheFieldsItDoesNotName) {
    FakeFile file(2018, 18);
    std::uint32_t a = 11, b = 22, c = 33;
    char text[12] = "kept";
    const FAC_ROW all[] = {{10, 4, kFacNumber, &a}, {20, 4, kFacNumber, &b}, {30, 4, kFacNumber, &c},
                           {40, 12, kFacText, text}, {}};
    insert_fac(&file.fcb, all, 18);

    std::uint32_t new_b = 99, d = 44;
    // Field 20 replaces a stored value, while 25 is new and belongs between the stored 20 and 30.
    // Fields 10, 30 and 40 are left out and must come through unchanged.
    const FAC_ROW some[] = {{20, 4, kFacNumber, &new_b}, {25, 4, kFacNumber, &d}, {}};
    EXPECT_GT(update_fac(&file.fcb, some, 18), 4);

    std::uint32_t ra = 0, rb = 0, rc = 0, rd = 0;
    char rtext[12] = {};
    const FAC_ROW read[] = {{10, 4, kFacNumber, &ra}, {20, 4, kFacNumber, &rb}, {25, 4, kFacNumber, &rd},
                            {30, 4, kFacNumber, &rc}, {40, 12, kFacText, rtext}, {}};
    get_fac(read, &file.fcb, 18);
    EXPECT_EQ(ra, 11u);
    EXPECT_EQ(rb, 99u);
    EXPECT_EQ(rc, 33u);
    EXPECT_EQ(rd, 44u);
    EXPECT_STREQ(rtext, "kept");

    // Emptying a named field removes it; the others still stay.
    new_b = 0;
    update_fac(&file.fcb, some, 18);
    // A nonzero start value shows that get_fac clears the variable of the removed field rather
    // than skipping it.
    rb = 5;
    get_fac(read, &file.fcb, 18);
    EXPECT_EQ(rb, 0u);
    EXPECT_EQ(ra, 11u);
    EXPECT_EQ(rd, 44u);
}

TEST_F(FacTest, UpdateThatEmptiesEveryFieldMeasuresEmpty) {
    FakeFile file(2018, 18);
    std::uint32_t a = 1;
    double x = 2.5;
    const FAC_ROW table[] = {{10, 4, kFacNumber, &a}, {11, 8, kFacNumber, &x}, {}};
    EXPECT_GT(insert_fac(&file.fcb, table, 18), 4);
    a = 0;
    x = 0;
    // A low measure from an update tells the caller that no field content is left in the record,
    // even though it held two fields before.
    EXPECT_LE(update_fac(&file.fcb, table, 18), 4);
}

TEST_F(FacTest, InsertBuildsAfreshWithoutStaleFields) {
    FakeFile file(2018, 18);
    std::uint32_t a = 1, b = 2;
    const FAC_ROW both[] = {{10, 4, kFacNumber, &a}, {11, 4, kFacNumber, &b}, {}};
    insert_fac(&file.fcb, both, 18);
    const FAC_ROW only_a[] = {{10, 4, kFacNumber, &a}, {}};
    insert_fac(&file.fcb, only_a, 18);
    // A value found nowhere in the record, so reading back 2 would mean a leftover field and 77 an
    // untouched variable.
    b = 77;
    get_fac(both, &file.fcb, 18);
    EXPECT_EQ(b, 0u);  // absent from the record: cleared
}

TEST_F(FacTest, MissingFieldClearsItsVariable) {
    FakeFile file(2018, 18);
    std::uint32_t a = 5;
    const FAC_ROW write[] = {{10, 4, kFacNumber, &a}, {}};
    insert_fac(&file.fcb, write, 18);
    double amount = 3.0;
    char text[8];
    std::memset(text, 'x', sizeof text);
    const FAC_ROW read[] = {{10, 4, kFacNumber, &a}, {12, 8, kFacNumber, &amount}, {13, 8, kFacText, text}, {}};
    get_fac(read, &file.fcb, 18);
    EXPECT_EQ(amount, 0.0);
    // All eight bytes must be zero, not just the first, since the text was filled with 'x' to its
    // full width.
    EXPECT_EQ(std::string(text, 8), std::string(8, '\0'));
}

TEST_F(FacTest, TextCutByItsWidthNeverSplitsACharacter) {
    FakeFile file(200, 10);
    // "ab£" and the first byte of a second "£": the width ends inside that character.
    char var[5] = {'a', 'b', char(0xC2), char(0xA3), char(0xC2)};
    const FAC_ROW write[] = {{50, 5, kFacText, var}, {}};
    // The text fills its width without a terminator. "ab£" takes 1 + 1 + 2 = 4 bytes, and the
    // fifth byte opens a two-byte character that cannot be completed, so 4 bytes are stored.
    insert_fac(&file.fcb, write, 10);
    char read_back[5];
    std::memset(read_back, 'z', sizeof read_back);
    const FAC_ROW read[] = {{50, 5, kFacText, read_back}, {}};
    get_fac(read, &file.fcb, 10);
    // The explicit length 5 keeps the closing zero in the expected string; without it the literal
    // would end at 4 bytes.
    EXPECT_EQ(std::string(read_back, 5), std::string("ab\xC2\xA3\0", 5));
}

TEST_F(FacTest, LongerStoredTextIsCutAtACharacterForANarrowerReader) {
    FakeFile file(200, 10);
    char wide[16] = "\xE2\x9C\x93\xC2\xA3\xC2\xA3";  // "✓££": 3 + 2 + 2 bytes
    const FAC_ROW write[] = {{50, 16, kFacText, wide}, {}};
    insert_fac(&file.fcb, write, 10);
    // The stored value has 7 bytes. Width 7 takes it whole and width 8 adds a zero. Width 6 leaves
    // 5 bytes beside the terminator, enough for "✓£" (3 + 2). Width 5 leaves 4, which would split
    // the "£", so "✓" remains. Width 3 leaves 2, too few for the "✓", so the result is empty.
    struct Case {
        std::uint32_t width;
        std::string expect;  // then zeros
    };
    // A value that fits the width exactly is kept whole; a longer one keeps room for the terminator.
    for (const Case& c : {Case{7, "\xE2\x9C\x93\xC2\xA3\xC2\xA3"}, Case{6, "\xE2\x9C\x93\xC2\xA3"}, Case{5, "\xE2\x9C\x93"},
                          Case{3, ""}, Case{8, "\xE2\x9C\x93\xC2\xA3\xC2\xA3"}}) {
        std::vector<char> narrow(c.width, 'z');
        const FAC_ROW read[] = {{50, c.width, kFacText, narrow.data()}, {}};
        get_fac(read, &file.fcb, 10);
        std::string want = c.expect;
        // Padding to the full width makes the comparison cover the tail as well, where any
        // remaining 'z' would show.
        want.resize(c.width, '\0');
        EXPECT_EQ(std::string(narrow.data(), narrow.size()), want) << "width " << c.width;
    }
}

TEST(FacUtf8Cut, CutsOnlyAtCharacterBoundaries) {
    const std::string s = "a\xC2\xA3\xE2\x9C\x93\xF0\x9F\x98\x80";  // a £ ✓ 😀 : 1 + 2 + 3 + 4 bytes
    struct Case {
        std::size_t max;
        std::size_t want;
    };
    // Characters end at 1, 3, 6 and 10 bytes, and the cut falls back to the last such end within
    // `max`: 5 gives 3 because the "✓" needs 6, and 9 gives 6 because the last character needs 10.
    // A `max` beyond the text gives its length, 10.
    for (const Case& c : {Case{0, 0}, Case{1, 1}, Case{2, 1}, Case{3, 3}, Case{4, 3}, Case{5, 3}, Case{6, 6},
                          Case{7, 6}, Case{9, 6}, Case{10, 10}, Case{50, 10}}) {
        EXPECT_EQ(recordstore::fac::Utf8Cut(s.data(), s.size(), c.max), c.want) << "max " << c.max;
    }
}

TEST_F(FacTest, FieldsThatDoNotFitGiveAStatusAndAnErrorAndWriteNothing) {
    // The area has 30 bytes. An entry takes 4 bytes plus its value, so the small field needs 8 and
    // fits, while both fields together need 8 + 44 = 52.
    FakeFile file(18 + 30, 18);
    char big[40];
    std::memset(big, 'x', sizeof big);
    std::uint32_t small = 3;
    const FAC_ROW small_table[] = {{10, 4, kFacNumber, &small}, {}};
    const int before_measure = insert_fac(&file.fcb, small_table, 18);
    ASSERT_GT(before_measure, 4);
    const std::vector<char> before = file.Image();

    const FAC_ROW too_big[] = {{10, 4, kFacNumber, &small}, {11, 40, kFacText, big}, {}};
    kq::ClearErrors();
    // A refused update returns the measure of the old record, so a caller that decides by the
    // measure still sees a record with content.
    EXPECT_EQ(update_fac(&file.fcb, too_big, 18), before_measure);  // the record as it stands
    EXPECT_EQ(file.Image(), before);
    EXPECT_EQ(file.fcb.last_status, kBsDataBufferLength);
    ASSERT_EQ(kq::Errors().size(), 1u);
    EXPECT_EQ(kq::Errors()[0].kind, kq::ErrorKind::RecordFile);

    kq::ClearErrors();
    // The status is reset so that the check after the insert cannot pass on the value left by the
    // update.
    file.fcb.last_status = 0;
    EXPECT_LE(insert_fac(&file.fcb, too_big, 18), 4);  // nothing that a caller would insert
    EXPECT_EQ(file.fcb.last_status, kBsDataBufferLength);
    EXPECT_EQ(kq::Errors().size(), 1u);
    small = 9;
    // Here the two calls differ: a refused update leaves the old fields, whereas a refused insert
    // leaves an empty area, so the variable is cleared from 9 to 0.
    get_fac(small_table, &file.fcb, 18);
    EXPECT_EQ(small, 0u);  // no cut record: the area holds nothing
}

TEST_F(FacTest, FieldsThatExactlyFillTheAreaFit) {
    // Two entries of 4 + 8 bytes fill 24 bytes exactly: no room for an end mark, none needed.
    FakeFile file(10 + 24, 10);
    double x = 1.5, y = -2.5;
    const FAC_ROW table[] = {{1, 8, kFacNumber, &x}, {2, 8, kFacNumber, &y}, {}};
    EXPECT_EQ(insert_fac(&file.fcb, table, 10), 24);
    x = y = 0;
    // With no end mark, reading has to stop at the end of the area, and doing so must not count as
    // damage.
    EXPECT_EQ(get_fac(table, &file.fcb, 10), 0);
    EXPECT_EQ(x, 1.5);
    EXPECT_EQ(y, -2.5);
    EXPECT_TRUE(kq::Errors().empty());
}

TEST_F(FacTest, DamagedDataAreaIsReportedAndLeftAlone) {
    FakeFile file(60, 10);
    // An entry whose length runs past the end of the area.
    const unsigned char bad[] = {0x05, 0x00, 0xFF, 0x00, 'a', 'b'};
    // The first two bytes are the field id 5 and the next two the length, low byte first: 0xFF is
    // 255, far more than the 50 bytes of the area.
    std::memcpy(file.fcb.rec + 10, bad, sizeof bad);
    const std::vector<char> before = file.Image();
    std::uint32_t v = 123;
    const FAC_ROW table[] = {{5, 4, kFacNumber, &v}, {}};
    EXPECT_EQ(get_fac(table, &file.fcb, 10), kBsNotARecordFile);
    // The variable is cleared even though the call fails, so a caller that ignores the status does
    // not go on with the old 123.
    EXPECT_EQ(v, 0u);
    // A nonzero value gives the update something to store, so the unchanged image shows that it
    // refused to write.
    v = 1;
    EXPECT_GT(update_fac(&file.fcb, table, 10), 4);  // a caller keeps the record rather than deleting it
    EXPECT_EQ(file.Image(), before);
    // One error from the read and one from the update.
    EXPECT_EQ(kq::Errors().size(), 2u);
}

TEST_F(FacTest, FieldIdsAboveSixteenBitsRoundTrip) {
    FakeFile file(200, 10);
    std::uint32_t a = 1, b = 2, c = 3;
    // The ids straddle the top of the 16-bit range: 65534 and 65535 are its last two values and
    // 70000 lies beyond it. Three different values show whether any two ids end up sharing an
    // entry.
    const FAC_ROW table[] = {{65534, 4, kFacNumber, &a}, {65535, 4, kFacNumber, &b}, {70000, 4, kFacNumber, &c}, {}};
    insert_fac(&file.fcb, table, 10);
    a = b = c = 0;
    get_fac(table, &file.fcb, 10);
    EXPECT_EQ(a, 1u);
    EXPECT_EQ(b, 2u);
    EXPECT_EQ(c, 3u);
}

// The period-pools file: 10-byte key {u32 period, u16 code, u32 trade}; fields 1, 2, 3 are the key.
const TLD_SEGMENT kPoolSegments[] = {{1, 0, 4}, {2, 4, 2}, {3, 6, 4}, {0, 0, 0}};
// The segments give field id, offset and length, and cover the key without gaps: bytes 0 to 3, 4
// to 5 and 6 to 9. The calls ending in 2 use them to place key fields, and the sizes here must
// agree with the FakeFile(1010, 10) of the tests.
const TLD_DESC kPoolDesc = {10, 1010, 10, "dvar1204.kql", "", kPoolSegments, 3, 1, 0};

struct PeriodRecord {
    std::uint32_t period = 0;
    std::uint16_t code = 0;
    std::uint32_t trade = 0;
    char text10[4] = {};
    double loss_bf = 0;
    std::uint32_t done = 0;
};

// The first three rows are the key fields of kPoolSegments; the others belong to the data area. As
// with ImageTable, `r` must outlive the table.
std::vector<FAC_ROW> PeriodTable(PeriodRecord& r) {
    return {{1, 4, kFacNumber, &r.period}, {2, 2, kFacNumber, &r.code},      {3, 4, kFacNumber, &r.trade},
            {10, 4, kFacText, r.text10},  {50, 8, kFacNumber, &r.loss_bf}, {229, 4, kFacNumber, &r.done},
            {}};
}

TEST_F(FacTest, PoolRecordHoldingOnlyItsKeyMeasuresTen) {
    FakeFile file(1010, 10);
    KQ_TCB tcb{&file.fcb, &kPoolDesc};
    PeriodRecord r;
    r.period = 4711;
    r.code = 1;
    r.trade = 3;
    std::memcpy(r.text10, "   ", 3);
    auto table = PeriodTable(r);
    // This family of calls counts the key in its measure, so "no content" is the key length, 10,
    // instead of 4. The filled key fields do not count as content, and the spaces, the zero loss
    // and the zero flag are all empty.
    EXPECT_EQ(insert_fac2(&tcb, table.data()), 10);
    EXPECT_EQ(update_fac2(&tcb, table.data()), 10);

    // The key fields went into the key area, at their positions.
    std::uint32_t period = 0, trade = 0;
    std::uint16_t code = 0;
    // Copied bytewise because the fields are packed: `trade` starts at offset 6, which is not
    // aligned for a 4-byte number.
    std::memcpy(&period, file.fcb.rec, 4);
    std::memcpy(&code, file.fcb.rec + 4, 2);
    std::memcpy(&trade, file.fcb.rec + 6, 4);
    EXPECT_EQ(period, 4711u);
    EXPECT_EQ(code, 1u);
    EXPECT_EQ(trade, 3u);

    r.done = 1;
    // One nonzero field outside the key is enough to lift the measure above the key length.
    EXPECT_GT(update_fac2(&tcb, table.data()), 10);

    PeriodRecord back;
    auto back_table = PeriodTable(back);
    // Key variables are filled as well, from the key area, so one table reads the whole record
    // back.
    EXPECT_EQ(get_fac2(&tcb, back_table.data()), 0);
    EXPECT_EQ(back.period, 4711u);
    EXPECT_EQ(back.code, 1u);
    EXPECT_EQ(back.trade, 3u);
    EXPECT_EQ(back.done, 1u);
}

TEST_F(FacTest, PoolUpdateKeepsFieldsAnotherListWrote) {
    // A CTAP record: the pool fields are written by one list and must survive updates through another.
    FakeFile file(1010, 10);
    KQ_TCB tcb{&file.fcb, &kPoolDesc};
    double wdv_bf = 1000.0;
    const FAC_ROW pools[] = {{100, 8, kFacNumber, &wdv_bf}, {}};
    insert_fac2(&tcb, pools);
    double loss = 12.5;
    // Field 50 sorts ahead of the stored 100, so the update has to place the new entry in front of
    // the one it keeps.
    const FAC_ROW ctap[] = {{50, 8, kFacNumber, &loss}, {}};
    EXPECT_GT(update_fac2(&tcb, ctap), 10);
    wdv_bf = 0;
    loss = 0;
    // Each list reads only its own field; the one it does not name is passed over without an
    // error.
    get_fac2(&tcb, pools);
    get_fac2(&tcb, ctap);
    EXPECT_EQ(wdv_bf, 1000.0);
    EXPECT_EQ(loss, 12.5);
}

TEST_F(FacTest, FindTldGivesAnItemInPlace) {
    FakeFile file(16010, 10);
    const char notes[] = "first line\0\0third line";  // embedded zeros: a raw field of exact width
    std::vector<char> var(notes, notes + sizeof notes);
    // Stored as a number so that all 23 bytes count (10 + 2 + 10 and the literal's own
    // terminator); as a text the value would end at the first zero.
    const FAC_ROW table[] = {{10, static_cast<std::uint32_t>(var.size()), kFacNumber, var.data()}, {}};
    insert_fac(&file.fcb, table, 10);
    TLD_ITEM item;
    ASSERT_NE(find_tld(10, &file.fcb, 10, &item), 0);
    EXPECT_EQ(item.length, static_cast<std::int16_t>(sizeof notes));
    EXPECT_EQ(std::memcmp(item.data, notes, sizeof notes), 0);
    // The same item is used again on purpose: a miss must reset its length and pointer, so no
    // caller goes on with the previous field.
    EXPECT_EQ(find_tld(11, &file.fcb, 10, &item), 0);
    EXPECT_EQ(item.length, 0);
    EXPECT_EQ(item.data, nullptr);
}

TEST_F(FacTest, TaggedCallsWithoutControlBlockUseMemberOffsets) {
    struct Summary {
        std::int32_t type;
        double turnover;
        char reason[81];
    };
    // The pointer slots hold offsets here, and the calls add the address of the struct passed
    // last, so one static table serves any Summary. The first offset is 0 and looks like a null
    // pointer, yet the row must still be used.
    static const FAC_ROW fields[] = {
        {1, 4, kFacNumber, reinterpret_cast<void*>(offsetof(Summary, type))},  // offset 0
        {2, 8, kFacNumber, reinterpret_cast<void*>(offsetof(Summary, turnover))},
        {3, 81, kFacText, reinterpret_cast<void*>(offsetof(Summary, reason))},
        {},
    };
    std::vector<char> rec(300, 0);
    Summary s{};
    s.type = 2;
    s.turnover = 1e6;
    std::strcpy(s.reason, "Dormant");
    // The measure includes the 23 bytes in front of the data area, so a result above 23 means
    // stored content.
    EXPECT_GT(TLDInsertFacNoTCB(rec.data(), 300, 23, fields, &s), 23);
    Summary back{};
    back.type = 9;
    EXPECT_EQ(TLDGetFacNoTCB(rec.data(), 300, 23, fields, &back), 0);
    EXPECT_EQ(back.type, 2);
    EXPECT_EQ(back.turnover, 1e6);
    EXPECT_STREQ(back.reason, "Dormant");

    Summary cleared{};
    // An all-zero struct empties the three stored fields, which brings the measure back to exactly
    // 23.
    EXPECT_EQ(TLDUpdateFacNoTCB(rec.data(), 300, 23, fields, &cleared), 23);
}

TEST_F(FacTest, DynamicMapsBuildTablesAtRunTime) {
    DFAC map;
    void* buffer = nullptr;
    // Supplies a 16-byte buffer for the variables, here two 8-byte numbers at offsets 0 and 8. It
    // belongs to the map's life cycle and is given back through dfac_free.
    ASSERT_EQ(dfac_init(&map, &buffer, 16, 0), 0);
    ASSERT_NE(buffer, nullptr);
    char* b = static_cast<char*>(buffer);
    EXPECT_EQ(dfac_addtype(&map, 12500, b, 8, 0), 0);
    EXPECT_EQ(dfac_addtype(&map, 12501, b + 8, 8, 0), 0);
    EXPECT_EQ(dfac_addtype(&map, 0, b, 8, 0), -1);       // no field id
    EXPECT_EQ(dfac_addtype(&map, 12502, nullptr, 8, 0), -1);
    EXPECT_EQ(kq::Errors().size(), 2u);
    // The refused calls each recorded an error but added no row, and the end row stays last.
    ASSERT_EQ(map.rows.size(), 3u);  // two rows and the end row

    const double interest = 250.75, withheld = 50.0;
    std::memcpy(b, &interest, 8);
    std::memcpy(b + 8, &withheld, 8);
    FakeFile file(2018, 18);
    EXPECT_GT(insert_fac(&file.fcb, &map, 18), 4);
    // Clears the variables the map points at, not the record, so the following get_fac can bring
    // the values back.
    clear_fac(&map);
    EXPECT_EQ(std::vector<char>(b, b + 16), std::vector<char>(16, 0));
    get_fac(&map, &file.fcb, 18);
    double got = 0;
    std::memcpy(&got, b + 8, 8);
    EXPECT_EQ(got, 50.0);

    dfac_free(&map, &buffer);
    EXPECT_EQ(buffer, nullptr);
    EXPECT_TRUE(map.rows.empty());
    // Even without rows the map still yields a table, one that ends at once, so code walking it
    // needs no special case.
    EXPECT_EQ(map.table()->field_id, kFacEndOfTable);
}

TEST_F(FacTest, TheEncodingIsSortedWithAnEndMark) {
    // Fields given out of order are stored sorted; the area after them is zero.
    FakeFile file(40, 10);
    std::uint8_t a = 1, b = 2;
    const FAC_ROW table[] = {{300, 1, kFacNumber, &b}, {7, 1, kFacNumber, &a}, {}};
    insert_fac(&file.fcb, table, 10);
    std::vector<recordstore::fac::Entry> entries;
    std::size_t used = 0;
    ASSERT_TRUE(recordstore::fac::ParseArea(file.fcb.rec + 10, 30, &entries, &used));
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].id, 7u);
    EXPECT_EQ(entries[1].id, 300u);
    // Two entries of 4 + 1 bytes; the end mark is not part of the count.
    EXPECT_EQ(used, 10u);
    // The area starts at 10 and its entries take 10 bytes, so the bytes from 20 up to the record's
    // end must be zero.
    for (int i = 10 + 10; i < 40; ++i) EXPECT_EQ(file.fcb.rec[i], 0) << i;
}

}  // namespace
