/*
 * Pins down the reader's rules on six bytes: both byte orders, reads and steps that fail without
 * moving, and a sub-reader that cannot see past its part.
 */
#include "platform/core/byte_reader.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

namespace {

const std::array<unsigned char, 6> kBytes{0x12, 0x34, 0x56, 0x78, 'R', 'I'};

TEST(ByteReader, ReadsBothByteOrders) {
  pf::ByteReader le(kBytes), be(kBytes);
  EXPECT_EQ(le.u32le(), 0x78563412u);
  EXPECT_EQ(be.u32be(), 0x12345678u);
  // The two bytes left are 'R' and 'I', 0x52 and 0x49.
  EXPECT_EQ(le.u16be(), 0x5249u);
  EXPECT_TRUE(le.atEnd());
}

TEST(ByteReader, AReadPastTheEndFailsAndMovesNothing) {
  pf::ByteReader r(kBytes);
  ASSERT_TRUE(r.skip(4));
  EXPECT_EQ(r.u32le(), std::nullopt);
  EXPECT_EQ(r.offset(), 4u);
  EXPECT_FALSE(r.skip(3));
  EXPECT_FALSE(r.skip(UINT64_MAX));  // a step that would wrap a 32- or 64-bit sum
  EXPECT_FALSE(r.seek(7));
  EXPECT_EQ(r.offset(), 4u);
  EXPECT_TRUE(r.at("RI"));
  EXPECT_EQ(r.upTo(0xFFFFFFF8u).size(), 2u);  // a cut chunk gives what is there
  EXPECT_TRUE(r.atEnd());
}

TEST(ByteReader, ASubReaderSeesItsPartAlone) {
  pf::ByteReader r(kBytes);
  ASSERT_TRUE(r.skip(1));
  auto part = r.sub(2);
  ASSERT_TRUE(part);
  EXPECT_EQ(part->size(), 2u);
  EXPECT_EQ(part->u16be(), 0x3456u);
  EXPECT_EQ(part->u8(), std::nullopt);
  // Taking the part moved the parent past it, 1 + 2, though reads inside the part do not.
  EXPECT_EQ(r.offset(), 3u);
  EXPECT_FALSE(r.sub(4));
}

}  // namespace
