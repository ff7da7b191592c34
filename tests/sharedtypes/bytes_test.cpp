// Numbers stored in byte buffers: little-endian images at any offset, nothing else touched.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "sharedtypes/bytes.h"

namespace {

// The values fill bytes 1 to 4 and 5 to 6, so the 0xEE left at 0 and 7 shows that neither write
// spilled over.
TEST(LittleEndianBytes, PutWritesLeastSignificantByteFirstAtAnUnalignedOffset) {
    std::array<unsigned char, 8> buffer;
    buffer.fill(0xEE);
    le::Put<std::uint32_t>(buffer.data(), 1, 0x11223344u);
    le::Put<std::uint16_t>(buffer.data(), 5, 0xA1B2);
    const std::array<unsigned char, 8> expected = {0xEE, 0x44, 0x33, 0x22, 0x11, 0xB2, 0xA1, 0xEE};
    EXPECT_EQ(buffer, expected);
}

// The values lie end to end: two bytes from 3, eight from 5 and eight from 13, which leaves 21 as
// the first free byte.
TEST(LittleEndianBytes, TakeReadsWhatPutWrote) {
    char buffer[32] = {};
    le::Put(buffer, 3, std::int16_t{-2});
    le::Put(buffer, 5, -1234.5);
    le::Put(buffer, 13, std::uint64_t{0x0102030405060708ull});
    EXPECT_EQ(le::Take<std::int16_t>(buffer, 3), -2);
    EXPECT_DOUBLE_EQ(le::Take<double>(buffer, 5), -1234.5);
    EXPECT_EQ(le::Take<std::uint64_t>(buffer, 13), 0x0102030405060708ull);
    // A round trip alone would pass with either byte order; this pins the lowest byte first.
    EXPECT_EQ(static_cast<unsigned char>(buffer[13]), 0x08);
    EXPECT_EQ(le::Take<std::uint8_t>(buffer, 21), 0);  // past the last value: untouched
}

}  // namespace
