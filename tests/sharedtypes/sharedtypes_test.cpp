// The shared records: exact byte images of the stored keys, and the clear-and-copy use of the in-memory
// records.

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <type_traits>

#include "sharedtypes/sharedtypes.h"

namespace {

// Taking the bytes with memcpy gives the stored image without forming a reference to a packed
// member. The array's length is part of its type, so a record whose size differs from the expected
// image stops the build at the comparison instead of comparing a shortened image.
template <typename T>
std::array<unsigned char, sizeof(T)> BytesOf(const T& value) {
    std::array<unsigned char, sizeof(T)> bytes{};
    std::memcpy(bytes.data(), &value, sizeof(T));
    return bytes;
}

TEST(CT600RecordKey, ByteImageIsPackedLittleEndian) {
    // Every byte of the larger fields is different, so a swapped or shifted byte shows up at its
    // own place. The image is 2 + 4 + 4 + 4 + 4 = 18 bytes: 0x0102 gives 02 01, and the code 13
    // gives 13, 0, 0, 0. Padding after the two-byte record_type would move client_no from offset 2
    // to offset 4 and break the stored key.
    CT600RecordKey key{};
    key.record_type = 0x0102;
    key.client_no = 0x03040506;
    key.period_id = 0x0708090A;
    key.ctap_code = 13;
    key.sequence = 0x11223344;
    const auto b = BytesOf(key);
    const std::array<unsigned char, 18> expected = {0x02, 0x01, 0x06, 0x05, 0x04, 0x03, 0x0A, 0x09, 0x08,
                                                    0x07, 13,   0,    0,    0,    0x44, 0x33, 0x22, 0x11};
    EXPECT_EQ(b, expected);

    // The opposite direction: the literal image is read into a fresh key, so reading is checked
    // against fixed bytes and not against what the writing half produced.
    CT600RecordKey back{};
    std::memcpy(&back, expected.data(), sizeof back);
    // Packed members are read by value (unary +), never bound to references.
    EXPECT_EQ(+back.record_type, 0x0102);
    EXPECT_EQ(+back.client_no, 0x03040506u);
    EXPECT_EQ(+back.period_id, 0x0708090Au);
    EXPECT_EQ(+back.ctap_code, 13u);
    EXPECT_EQ(+back.sequence, 0x11223344u);
}

TEST(PMCO_INT_REF, FiveBytesKindThenClientNumber) {
    // The kind takes one byte and the client number follows straight after it, low byte first:
    // 0xA1B2C3D4 becomes D4 C3 B2 A1. With natural alignment the number would start at offset 4
    // and the record would take eight bytes.
    const PMCO_INT_REF ref{kClientKindCompany, 0xA1B2C3D4};
    const std::array<unsigned char, 5> expected = {2, 0xD4, 0xC3, 0xB2, 0xA1};
    EXPECT_EQ(BytesOf(ref), expected);
    // Embedded in the client record it keeps its five bytes and survives a record copy.
    G_CURRENCY client{};
    client.client_ref = ref;
    G_CURRENCY copy = client;
    EXPECT_EQ(BytesOf(copy.client_ref), expected);
}

// Every record is cleared with memset and copied bytewise by the code that holds it.
template <typename T>
class SharedRecord : public ::testing::Test {};

using Records = ::testing::Types<G_CURRENCY, ctap_datastruct, FinancialYearSlice, ap_data, CT600Struct, TAX_RATES,
                                 TBCTRL, kqdllctl, fpw_DATE_VALUE, PMCO_INT_REF, CT600RecordKey, ORValue,
                                 CTChargeStruct>;
TYPED_TEST_SUITE(SharedRecord, Records);

TYPED_TEST(SharedRecord, MayBeClearedWithMemsetAndCopiedBytewise) {
    // The checks are made by the compiler, so a record that gains a string, a virtual function or
    // a member with a default value fails the build. A default value matters because memset would
    // put zero in its place; a member that owns memory would end up with two owners after a
    // bytewise copy.
    static_assert(std::is_trivially_copyable_v<TypeParam>);
    static_assert(std::is_trivially_default_constructible_v<TypeParam>);
    static_assert(std::is_standard_layout_v<TypeParam>);
    SUCCEED();
}

TEST(ctap_datastruct, ClearedRecordReadsNotComputedWithZeroFiguresAndNullLinks) {
    ctap_datastruct record;
    // Filling with 0xFF first makes the zeros read below the work of the second memset, not of
    // memory that happened to be zero already.
    std::memset(&record, 0xFF, sizeof record);
    std::memset(&record, 0, sizeof record);
    EXPECT_EQ(record.next, nullptr);
    EXPECT_EQ(record.previous, nullptr);
    EXPECT_EQ(record.fy_slices, nullptr);
    EXPECT_EQ(record.computed, 0u);
    EXPECT_TRUE(record.ctap_start.IsEmpty());
    EXPECT_EQ(record.pcct, 0.0);
    EXPECT_EQ(record.deficitBroughtBackUsed, 0.0);
}

TEST(ctap_datastruct, BytewiseCopyCarriesFiguresSlicesAndPools) {
    // The figures go into element 1 of both arrays, so reading them back also depends on the
    // element size and not just on the address of the block.
    FinancialYearSlice slices[2]{};
    ap_data pools[3]{};
    slices[1].rate_f = 25.0;
    slices[1].ring_fence_denominator = 400;
    pools[1].wdvcf = 1234.5;
    pools[1].mergeassets = 1;

    ctap_datastruct original{};
    original.ctap_no = 2;
    original.fy_slices = slices;
    original.motor_pool = &pools[0];
    original.general_pool = &pools[1];
    original.special_pool = &pools[2];
    original.ctap_start = fpw_DATE_VALUE::FromDay(43922);
    original.restricted_allowances[4].charges = 7.0;
    std::memcpy(original.field_10, "123", 4);
    original.currency_factor = 0.5;

    // The copy is left uninitialised on purpose: memcpy writes all of its bytes, so whatever is
    // read from it came from the original.
    ctap_datastruct copy;
    std::memcpy(&copy, &original, sizeof copy);
    EXPECT_EQ(copy.ctap_no, 2u);
    EXPECT_EQ(copy.ctap_start.GetDay(), 43922);
    EXPECT_EQ(copy.restricted_allowances[4].charges, 7.0);
    EXPECT_STREQ(copy.field_10, "123");
    EXPECT_EQ(copy.currency_factor, 0.5);
    // These two reads go through the copied pointers into the original's own arrays. A bytewise
    // copy shares the blocks, so they must outlive both records.
    EXPECT_EQ(copy.fy_slices[1].rate_f, 25.0);
    EXPECT_EQ(copy.general_pool->wdvcf, 1234.5);

    // A deep copy of the slices and pools is independent of the original's blocks.
    FinancialYearSlice slice_copy[2];
    std::memcpy(slice_copy, slices, sizeof slice_copy);
    slices[1].rate_f = 0;
    EXPECT_EQ(slice_copy[1].ring_fence_denominator, 400);
    EXPECT_EQ(slice_copy[1].rate_f, 25.0);
}

TEST(CT600Struct, ChainAndBlocksSurviveClearAndCopy) {
    auto* first = new CT600Struct{};
    auto* second = new CT600Struct{};
    first->next = second;
    first->company_information.company_type = kCompanyTypeCloseInvestmentHolding;
    first->company_information.ctap_end = fpw_DATE_VALUE::FromDay(44286);
    first->summary.supplementary_page_required[11] = 1;
    first->reconciliation.TouringMuseum.PayableCreditRate = 0.2;
    first->enhanced_expenditure.TouringMuseum.AdjDI = -3.0;
    // An original of 100 and an override of 40 are both set, so the copy must carry the two
    // figures and the overridden state: GetVal gives 40 and GetOriginal still gives 100.
    first->deductions_and_reliefs.NonTradeDeficits.SetOriginal(100.0, false);
    first->deductions_and_reliefs.NonTradeDeficits.SetOverride(40.0);
    first->turnover.loaded = 1;
    first->research_and_development_flags.figures_usable = 1;

    CT600Struct copy;
    std::memcpy(&copy, first, sizeof copy);
    EXPECT_EQ(copy.next, second);
    EXPECT_EQ(copy.company_information.company_type, 17);
    EXPECT_EQ(copy.company_information.ctap_end.GetDay(), 44286);
    EXPECT_EQ(copy.summary.supplementary_page_required[11], 1);
    EXPECT_EQ(copy.reconciliation.TouringMuseum.PayableCreditRate, 0.2);
    EXPECT_EQ(copy.enhanced_expenditure.TouringMuseum.AdjDI, -3.0);
    EXPECT_EQ(copy.deductions_and_reliefs.NonTradeDeficits.GetVal(), 40.0);
    EXPECT_EQ(copy.deductions_and_reliefs.NonTradeDeficits.GetOriginal(), 100.0);
    EXPECT_EQ(copy.turnover.loaded, 1);
    EXPECT_EQ(copy.research_and_development_flags.figures_usable, 1);

    // Clearing the first record drops its link but does not free the second, which is why the test
    // keeps its own pointer to it and deletes both. The overridden figure must read 0 afterwards,
    // so the override of 40 has to go as well as the original.
    std::memset(static_cast<void*>(first), 0, sizeof *first);
    EXPECT_EQ(first->next, nullptr);
    EXPECT_EQ(first->turnover.loaded, 0);
    EXPECT_EQ(first->deductions_and_reliefs.NonTradeDeficits.GetVal(), 0.0);
    delete first;
    delete second;
}

TEST(ORValue, ValueIsOverrideOnlyWhenOverridden) {
    ORValue v{};
    v.SetOriginal(12.5, false);
    EXPECT_FALSE(v.GetOverridden());
    EXPECT_EQ(v.GetVal(), 12.5);
    // The override hides the original without overwriting it: the value goes from 12.5 to 3 while
    // the original stays 12.5.
    v.SetOverride(3.0);
    EXPECT_TRUE(v.GetOverridden());
    EXPECT_EQ(v.GetVal(), 3.0);
    EXPECT_EQ(v.GetOriginal(), 12.5);
}

TEST(fpw_DATE_VALUE, OrdersByDayNumberAndZeroIsNoDate) {
    const auto a = fpw_DATE_VALUE::FromDay(43921);
    const auto b = fpw_DATE_VALUE::FromDay(43922);
    EXPECT_LT(a, b);
    EXPECT_EQ(a, fpw_DATE_VALUE::FromDay(43921));
    EXPECT_FALSE(a.IsEmpty());
    EXPECT_TRUE(fpw_DATE_VALUE{}.IsEmpty());
}

}  // namespace
