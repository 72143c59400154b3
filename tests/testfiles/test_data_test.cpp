// SPDX-License-Identifier: GPL-3.0-or-later
#include "testfiles/test_data.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace zv {
namespace {

// The alphabets as the data was specified: entry 0 the length marker, then
// the text. The fills must draw exactly these bytes.
std::vector<uint8_t> Alphabet(uint8_t marker, const std::string& text) {
  // Entry 0 holds the marker and entries 1 onward hold the text. For example, Alphabet(0x2E, "ab")
  // is {0x2E, 'a', 'b'}.
  std::vector<uint8_t> table(text.size() + 1, marker);
  std::copy(text.begin(), text.end(), table.begin() + 1);
  return table;
}

std::vector<uint8_t> Hex(const std::string& text) {
  std::vector<uint8_t> bytes;
  // Two hex digits are read at every third character, so tokens must be separated by exactly one
  // space. The last token is read without a trailing space.
  for (size_t i = 0; i < text.size(); i += 3) bytes.push_back(static_cast<uint8_t>(std::stoul(text.substr(i, 2), nullptr, 16)));
  return bytes;
}

// NextInt(30) reaches only entries 0 to 29, so set A levels 1 to 3 draw the marker and the first
// 29 characters. For level 1 those are one '1' and 28 blanks.
const std::vector<uint8_t> kA1 = Alphabet(0x2E, "  1                           WXYZ_ 1234567890");
const std::vector<uint8_t> kA2 = Alphabet(0x2E, "12   2  1  2  1  2  1   2  12 WXYZ_ 1234567890");
const std::vector<uint8_t> kA3 = Alphabet(0x2E, "1013 2 41672961 825 1 3 20 1 9WXYZ_ 1234567890");
// kA4 has 46 entries and kB4 has 59, matching the draw ranges used with them, so every entry can
// be drawn.
const std::vector<uint8_t> kA4 = Hex(
    "2E 31 30 31 33 43 32 41 34 31 36 37 32 39 36 31 44 38 32 35 45 31 46 33 48 32 30 4A 31 4B 39 57 58 59 5A 5F 20 "
    "22 23 A4 21 26 24 A3 2A C6");
const std::vector<uint8_t> kB4 = Hex(
    "3B 31 30 31 33 43 32 41 34 31 36 37 32 39 36 31 44 38 32 35 45 31 46 33 48 32 30 4A 31 4B 39 57 58 59 5A 5F 20 "
    "22 23 A4 21 26 24 A3 2A C6 D8 50 51 52 C5 54 4C 4D 4E 4F 50 42 47");
// Set C is drawn with range 56 and the guard, so entry 0 (0x3E) is never written and only entries
// 1 to 55 appear.
const std::vector<uint8_t> kC1 = Alphabet(0x3E, "     1                                                        ");
const std::vector<uint8_t> kC2Block = Alphabet(0x3E, "  12 1  1  1  1   1   1   1   10  1   1   1   1   1   1   1   ");
const std::vector<uint8_t> kC2Fixed = Alphabet(0x3E, "  12 13 14 15 16  17  18  19  10  1   1   1   1   1   1   1   ");
const std::vector<uint8_t> kC3 = Alphabet(0x3E, "  12 13 14 15 16  17  18  19  10  1A  1B  1C  1D  1E  1   1   ");
const std::vector<uint8_t> kC4 = Alphabet(0x3E, "AB12C13D14E15F16GH17IJ18KL19MNO0PQ1ARS1BTU1C  1D  1E  1   1   ");

// Reference draw, one byte at a time.
std::vector<uint8_t> Expected(const std::vector<uint8_t>& table, uint32_t n, size_t count, bool guard, BenchRandom& random) {
  std::vector<uint8_t> out(count);
  for (uint8_t& byte : out) {
    // table.at throws if a drawn index is past the end of the table.
    uint32_t k = random.NextInt(n);
    // The guard turns a drawn 0 into 1, so entry 1 comes up about twice as often as each other
    // entry.
    if (guard && k == 0) k = 1;
    byte = table.at(k);
  }
  return out;
}

// Copies count bytes from a raw pointer, so the shared buffer can be compared as a vector.
std::vector<uint8_t> Bytes(const uint8_t* data, size_t count) { return {data, data + count}; }

// Each test starts both generators from this seed, so their sequences match draw for draw.
constexpr uint32_t kSeed = 0x5EED1234u;

TEST(TestData, DataBufferIsOneAlignedBufferForTheProcess) {
  AlignedBuffer& buffer = DataBuffer();
  // DataBuffer hands back the same object on every call.
  EXPECT_EQ(&buffer, &DataBuffer());
  // 4,194,305 is 4 MiB (4,194,304) plus one byte.
  EXPECT_EQ(buffer.size(), 4'194'305u);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(buffer.data()) % 4096, 0u);
}

TEST(TestData, FillTestBufferDrawsSetAAlphabets) {
  const std::pair<int, const std::vector<uint8_t>*> cases[] = {{1, &kA1}, {2, &kA2}, {3, &kA3}, {4, &kA4}};
  for (const auto& [level, table] : cases) {
    std::vector<uint8_t> buffer(5000);
    BenchRandom random(kSeed), reference(kSeed);
    // Passing 4999 makes the fill write 5000 bytes, one more than n, which fills the vector
    // exactly.
    FillTestBuffer(buffer, 4999, level, random);
    EXPECT_EQ(buffer, Expected(*table, level == 4 ? 46 : 30, 5000, false, reference)) << "level " << level;
    // Equal seeds afterwards mean the fill drew exactly one value per byte, as the reference did.
    EXPECT_EQ(random.Seed(), reference.Seed()) << "level " << level;
  }
}

TEST(TestData, FillDataBufferCoversAllBytesAndMatchesFillTestBuffer) {
  for (int level : {3, 5}) {
    BenchRandom random(kSeed), reference(kSeed);
    std::vector<uint8_t> expected(kDataBufferSize);
    // With n = kDataBufferSize - 1 the fill writes kDataBufferSize bytes, the whole buffer, and
    // FillDataBuffer must reproduce those bytes.
    FillTestBuffer(expected, kDataBufferSize - 1, level, reference);
    FillDataBuffer(level, random);
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), DataBuffer().data())) << "level " << level;
  }
  // Level 0 zeroes the 4 MiB and leaves the extra byte alone.
  DataBuffer().data()[kDataBufferSize - 1] = 0xAB;
  BenchRandom random(kSeed);
  FillDataBuffer(0, random);
  const uint8_t* data = DataBuffer().data();
  EXPECT_TRUE(std::all_of(data, data + kDataBufferPayload, [](uint8_t b) { return b == 0; }));
  EXPECT_EQ(data[kDataBufferSize - 1], 0xAB);
  EXPECT_EQ(random.Seed(), kSeed) << "level 0 draws nothing";
}

TEST(TestData, Level1IsMostlyBlanksAndLevel5NeverWrites0xFF) {
  BenchRandom random(kSeed);
  FillDataBuffer(1, random);
  std::map<uint8_t, size_t> counts;
  for (size_t i = 0; i < kDataBufferSize; ++i) ++counts[DataBuffer().data()[i]];
  EXPECT_EQ(counts.size(), 3u);
  for (const auto& [byte, count] : counts) EXPECT_TRUE(byte == 0x2E || byte == 0x31 || byte == 0x20) << int(byte);
  // 28 of the 30 reachable entries are blanks, so about 93.3% of the bytes are blanks. The 0.002
  // margin allows for sampling over 4 MiB.
  EXPECT_NEAR(static_cast<double>(counts[0x20]) / kDataBufferSize, 28.0 / 30.0, 0.002);

  FillDataBuffer(5, random);
  const uint8_t* data = DataBuffer().data();
  EXPECT_EQ(std::count(data, data + kDataBufferSize, 0xFF), 0);
  // Level 5 bytes reach 254 but never 255.
  EXPECT_EQ(*std::max_element(data, data + kDataBufferSize), 254);
}

TEST(TestData, FillTestBufferByteCounts) {
  struct Case {
    int level;
    int64_t n;
    size_t written;
  };
  // Levels above 0 write n + 1 bytes, level 0 writes n, and a negative n writes nothing. So {2,
  // 10, 11} writes 11 bytes and {5, -1, 0} writes none.
  const Case cases[] = {{0, 0, 0}, {1, 0, 1}, {5, 0, 1}, {0, 10, 10}, {2, 10, 11}, {5, -1, 0}, {1, -7, 0}};
  for (const Case& c : cases) {
    std::vector<uint8_t> buffer(16, 0xEE);
    BenchRandom random(kSeed);
    FillTestBuffer(buffer, c.n, c.level, random);
    const auto written = static_cast<size_t>(std::find(buffer.begin(), buffer.end(), 0xEE) - buffer.begin());
    EXPECT_EQ(written, c.written) << "level " << c.level << " n " << c.n;
    EXPECT_TRUE(std::all_of(buffer.begin() + written, buffer.end(), [](uint8_t b) { return b == 0xEE; }));
  }
}

TEST(TestData, FillDataBuffer64KUsesOneAlphabetPerTarget) {
  struct Case {
    int level;
    // data, second and third are the tables for the shared buffer and for the two buffers passed
    // in.
    std::vector<uint8_t> data, second, third;
    uint32_t n;
  };
  const auto b1_data = Alphabet(0x2E, "  1    1                      WXYZ_ 1234567890");
  const auto b2_data = Alphabet(0x2E, "12  32 41  2  1  2  1   2  12 WXYZ_ 1234567890");
  const auto b2_second = Alphabet(0x2E, "12  32  1  2  1  2  1   2  12 WXYZ_ 1234567890");
  const auto b3_data = Alphabet(0x2E, "1013A2 41672961 825 1 3 20 1 9WXYZ_ 1234567890");
  const auto b3_second = Alphabet(0x2E, "1013A2B41672961 825 1 3 20 1 9WXYZ_ 1234567890");
  // Level 1 uses its own table only for the shared buffer and kA1 for the other two. Levels 2 and
  // 3 share one table between data and third, and level 4 uses kB4 everywhere with range 59.
  const Case cases[] = {{1, b1_data, kA1, kA1, 30},
                        {2, b2_data, b2_second, b2_data, 30},
                        {3, b3_data, b3_second, b3_data, 30},
                        {4, kB4, kB4, kB4, 59}};
  for (const Case& c : cases) {
    std::vector<uint8_t> second(kDataBufferSize), third(kDataBufferSize);
    BenchRandom random(kSeed), reference(kSeed);
    // The three expectations draw from one reference in the order shared buffer, second, third.
    // The fill must therefore consume the generator in that order.
    FillDataBuffer64K(second, third, c.level, random);
    EXPECT_EQ(Bytes(DataBuffer().data(), kFill64KSize), Expected(c.data, c.n, kFill64KSize, false, reference)) << c.level;
    EXPECT_EQ(Bytes(second.data(), kFill64KSize), Expected(c.second, c.n, kFill64KSize, false, reference)) << c.level;
    EXPECT_EQ(Bytes(third.data(), kFill64KSize), Expected(c.third, c.n, kFill64KSize, false, reference)) << c.level;
    // Each target gets kFill64KSize bytes, 65,537, and the next byte keeps its zero.
    EXPECT_EQ(second[kFill64KSize], 0) << "only 65,537 bytes are written";
  }
}

TEST(TestData, FillDataBuffer64KLevelsZeroAndFive) {
  std::vector<uint8_t> second(kFill64KSize, 0xEE), third(kFill64KSize, 0xEE);
  BenchRandom random(kSeed);
  FillDataBuffer64K(second, third, 0, random);
  // Level 0 zeroes only 65,536 bytes, leaving the last of the 65,537 untouched, whereas level 5
  // writes it.
  EXPECT_EQ(std::count(second.begin(), second.end(), 0), 65536);
  EXPECT_EQ(second.back(), 0xEE);
  FillDataBuffer64K(second, third, 5, random);
  EXPECT_EQ(std::count(third.begin(), third.end(), 0xFF), 0);
  EXPECT_NE(third.back(), 0xEE);
}

TEST(TestData, BlockFillsDrawSetCWithTheGuard) {
  struct Case {
    int level;
    Level2Row row;
    const std::vector<uint8_t>* table;
  };
  const Case cases[] = {{1, Level2Row::Fixed, &kC1},     {2, Level2Row::Block4K, &kC2Block},
                        {2, Level2Row::Fixed, &kC2Fixed}, {3, Level2Row::Fixed, &kC3},
                        {4, Level2Row::Block4K, &kC4}};
  for (const Case& c : cases) {
    std::vector<uint8_t> fixed(4096);
    BenchRandom random(kSeed), reference(kSeed);
    FillBlock4KFixed(fixed, c.row, c.level, random);
    // FillBlock4KFixed draws 4092 guarded bytes and ends the block with four 0xFF bytes.
    std::vector<uint8_t> expected = Expected(*c.table, 56, 4092, true, reference);
    expected.insert(expected.end(), 4, 0xFF);
    EXPECT_EQ(fixed, expected) << "level " << c.level;
    EXPECT_EQ(std::count(fixed.begin(), fixed.end(), 0x3E), 0) << "entry 0 is never written";

    // FillBlock4K takes no row, and at level 2 it draws the Block4K table, so the level 2 Fixed
    // case is skipped here.
    if (c.row == Level2Row::Block4K || c.level != 2) {
      std::vector<uint8_t> block(8192);
      BenchRandom block_random(kSeed), block_reference(kSeed);
      // FillBlock4K fills every byte of the given block with guarded draws, here 8192 bytes.
      FillBlock4K(block, c.level, block_random);
      EXPECT_EQ(block, Expected(*c.table, 56, block.size(), true, block_reference)) << "level " << c.level;
    }
  }
}

TEST(TestData, BlockFillsAtLevelsZeroAndFiveOverwriteEveryByte) {
  for (size_t size : {size_t{1024}, size_t{4096}, size_t{512 * 1024}}) {
    std::vector<uint8_t> block(size, 0xFF);
    BenchRandom random(kSeed);
    FillBlock4K(block, 5, random);
    // At level 5 every byte is at most 174 for each size, and level 0 then zeroes them all.
    EXPECT_LE(*std::max_element(block.begin(), block.end()), 174) << size;
    FillBlock4K(block, 0, random);
    EXPECT_EQ(std::count(block.begin(), block.end(), 0), static_cast<long>(size));
  }
  std::vector<uint8_t> fixed(4096);
  BenchRandom random(kSeed);
  FillBlock4KFixed(fixed, Level2Row::Fixed, 0, random);
  EXPECT_EQ(std::count(fixed.begin(), fixed.end(), 0), 4096);
  FillBlock4KFixed(fixed, Level2Row::Fixed, 5, random);
  EXPECT_LE(*std::max_element(fixed.begin(), fixed.end()), 174);
  // Level 5 on the fixed block overwrites the 0xFF trailer as well.
  EXPECT_EQ(std::count(fixed.end() - 4, fixed.end(), 0xFF), 0);
}

TEST(TestData, SameSeedSameBlock) {
  std::vector<uint8_t> first(4096), second(4096);
  BenchRandom a(2011), b(2011);
  FillBlock4K(first, 3, a);
  FillBlock4K(second, 3, b);
  // Two generators with the same seed produce identical blocks at the same level.
  EXPECT_EQ(first, second);
}

TEST(TestData, RejectsUnknownLevelsAndShortBuffers) {
  BenchRandom random;
  std::vector<uint8_t> small(100);
  // Levels such as 6 and -1 throw std::out_of_range, while buffers that are too small throw
  // std::length_error.
  EXPECT_THROW(FillBlock4K(small, 6, random), std::out_of_range);
  EXPECT_THROW(FillDataBuffer(-1, random), std::out_of_range);
  EXPECT_THROW(FillTestBuffer(small, 100, 1, random), std::length_error);
  // 100 bytes hold level 0's n bytes, while level 1 with the same n needs 101.
  EXPECT_NO_THROW(FillTestBuffer(small, 100, 0, random));  // level 0 writes n bytes
  // FillBlock4KFixed needs 4096 bytes and FillDataBuffer64K needs 65,537 per buffer, so 100 is too
  // short for both.
  EXPECT_THROW(FillBlock4KFixed(small, Level2Row::Fixed, 1, random), std::length_error);
  EXPECT_THROW(FillDataBuffer64K(small, small, 1, random), std::length_error);
}

TEST(TestData, Captions) {
  // CompressionLevelNames is indexed by level, from 0 to 5.
  EXPECT_EQ(CompressionLevelNames[0], "0-Fill");
  EXPECT_EQ(CompressionLevelNames[3], "46% (Applications)");
  EXPECT_EQ(CompressionLevelNames[5], "100% (Incompressible)");
}

}  // namespace
}  // namespace zv
