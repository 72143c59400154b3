// SPDX-License-Identifier: GPL-3.0-or-later
#include "testfiles/test_data.h"

#include <cstring>
#include <stdexcept>
#include <string>

namespace zv {
namespace {

// An alphabet: entry 0 is the table's length marker, entries 1.. the text.
// Only entries 0..draw-1 are ever reached.
struct Alphabet {
  // Points at entry 0, the marker; `draw` bounds the index, so entries at `draw` and above are
  // never read.
  const uint8_t* entries;
  uint32_t draw;  // N of NextInt(N)
};

// Copies the text after the marker; the literal's terminator slot becomes room for the marker, so
// "ab" (L = 3) gives {marker, 'a', 'b'} with no terminating zero.
template <size_t L>
constexpr std::array<uint8_t, L> Table(uint8_t marker, const char (&text)[L]) {
  std::array<uint8_t, L> table{marker};  // L counts the literal's terminator: room for the marker
  for (size_t i = 0; i + 1 < L; ++i) table[i + 1] = static_cast<uint8_t>(text[i]);
  return table;
}

// Set A: FillDataBuffer and FillTestBuffer.
constexpr auto kA1 = Table(0x2E, "  1                           WXYZ_ 1234567890");
constexpr auto kA2 = Table(0x2E, "12   2  1  2  1  2  1   2  12 WXYZ_ 1234567890");
constexpr auto kA3 = Table(0x2E, "1013 2 41672961 825 1 3 20 1 9WXYZ_ 1234567890");
constexpr uint8_t kA4[] = {0x2E, 0x31, 0x30, 0x31, 0x33, 0x43, 0x32, 0x41, 0x34, 0x31, 0x36, 0x37, 0x32, 0x39, 0x36, 0x31,
                           0x44, 0x38, 0x32, 0x35, 0x45, 0x31, 0x46, 0x33, 0x48, 0x32, 0x30, 0x4A, 0x31, 0x4B, 0x39, 0x57,
                           0x58, 0x59, 0x5A, 0x5F, 0x20, 0x22, 0x23, 0xA4, 0x21, 0x26, 0x24, 0xA3, 0x2A, 0xC6, 0xD8};

// Set B: FillDataBuffer64K, one table per target.
constexpr auto kB1Data = Table(0x2E, "  1    1                      WXYZ_ 1234567890");
constexpr auto kB1Other = Table(0x2E, "  1                           WXYZ_ 1234567890");
constexpr auto kB2DataThird = Table(0x2E, "12  32 41  2  1  2  1   2  12 WXYZ_ 1234567890");
constexpr auto kB2Second = Table(0x2E, "12  32  1  2  1  2  1   2  12 WXYZ_ 1234567890");
constexpr auto kB3DataThird = Table(0x2E, "1013A2 41672961 825 1 3 20 1 9WXYZ_ 1234567890");
constexpr auto kB3Second = Table(0x2E, "1013A2B41672961 825 1 3 20 1 9WXYZ_ 1234567890");
constexpr uint8_t kB4[] = {0x3B, 0x31, 0x30, 0x31, 0x33, 0x43, 0x32, 0x41, 0x34, 0x31, 0x36, 0x37, 0x32, 0x39, 0x36,
                           0x31, 0x44, 0x38, 0x32, 0x35, 0x45, 0x31, 0x46, 0x33, 0x48, 0x32, 0x30, 0x4A, 0x31, 0x4B,
                           0x39, 0x57, 0x58, 0x59, 0x5A, 0x5F, 0x20, 0x22, 0x23, 0xA4, 0x21, 0x26, 0x24, 0xA3, 0x2A,
                           0xC6, 0xD8, 0x50, 0x51, 0x52, 0xC5, 0x54, 0x4C, 0x4D, 0x4E, 0x4F, 0x50, 0x42, 0x47, 'S'};

// Set C: the block fills, drawn with NextInt(56) and the guard.
constexpr auto kC1 = Table(0x3E, "     1                                                        ");
constexpr auto kC2Block4K = Table(0x3E, "  12 1  1  1  1   1   1   1   10  1   1   1   1   1   1   1   ");
constexpr auto kC2Fixed = Table(0x3E, "  12 13 14 15 16  17  18  19  10  1   1   1   1   1   1   1   ");
constexpr auto kC3 = Table(0x3E, "  12 13 14 15 16  17  18  19  10  1A  1B  1C  1D  1E  1   1   ");
constexpr auto kC4 = Table(0x3E, "AB12C13D14E15F16GH17IJ18KL19MNO0PQ1ARS1BTU1C  1D  1E  1   1   ");

// NextInt(30) reaches only indices 0..29: the marker and the first 29 text characters of each
// set-A table, so later characters are never drawn.
constexpr uint32_t kSetADraw = 30;
// kA4 has 47 entries, and NextInt(46) reaches indices 0..45, so its last entry is never drawn.
constexpr uint32_t kSetALevel4Draw = 46;
constexpr uint32_t kSetBDraw = 30;
// kB4 has 60 entries, and NextInt(59) reaches indices 0..58, so its last entry is never drawn.
constexpr uint32_t kSetBLevel4Draw = 59;
constexpr uint32_t kSetCDraw = 56;
// At level 5 the bytes are NextInt(255), 0..254.
constexpr uint32_t kIncompressibleBound = 255;       // 0xFF never occurs
// The block fills at level 5 use NextInt(175), 0..174.
constexpr uint32_t kIncompressibleBlockBound = 175;  // blocks stay below 0xAF

// Valid levels are 0 to kCompressionLevelCount - 1; the message text names 0..5.
void CheckLevel(int level) {
  if (level < 0 || level >= kCompressionLevelCount)
    throw std::out_of_range("compression level " + std::to_string(level) + " is not 0..5");
}

void CheckRoom(std::span<uint8_t> buffer, size_t needed) {
  if (buffer.size() < needed)
    throw std::length_error("test-data buffer of " + std::to_string(buffer.size()) + " bytes, " +
                            std::to_string(needed) + " needed");
}

// Levels 0 and 5 never reach here, because FillSetA handles them, so the default serves level 4.
Alphabet SetA(int level) {
  switch (level) {
    case 1: return {kA1.data(), kSetADraw};
    case 2: return {kA2.data(), kSetADraw};
    case 3: return {kA3.data(), kSetADraw};
    default: return {kA4, kSetALevel4Draw};
  }
}

enum class Target : uint8_t { Data, Second, Third };

// At level 1 only the data buffer has its own table and the other two share one; at levels 2 and 3
// only `second` has its own; at level 4 all three share kB4.
Alphabet SetB(int level, Target target) {
  switch (level) {
    case 1: return {target == Target::Data ? kB1Data.data() : kB1Other.data(), kSetBDraw};
    case 2: return {target == Target::Second ? kB2Second.data() : kB2DataThird.data(), kSetBDraw};
    case 3: return {target == Target::Second ? kB3Second.data() : kB3DataThird.data(), kSetBDraw};
    default: return {kB4, kSetBLevel4Draw};
  }
}

// The row matters only at level 2; every level draws with NextInt(56).
Alphabet SetC(int level, Level2Row row) {
  switch (level) {
    case 1: return {kC1.data(), kSetCDraw};
    case 2: return {row == Level2Row::Fixed ? kC2Fixed.data() : kC2Block4K.data(), kSetCDraw};
    case 3: return {kC3.data(), kSetCDraw};
    default: return {kC4.data(), kSetCDraw};
  }
}

// The draws run on a local copy of the generator: stores through uint8_t*
// may alias anything, and a member seed would be reloaded every byte.
template <bool kGuard>
void DrawFrom(const Alphabet& alphabet, uint8_t* out, size_t count, BenchRandom& random) {
  // The seed is written back at the end, so the caller's generator continues exactly as if each
  // byte had been drawn from it directly. Without the write-back, the next fill would repeat the
  // same bytes.
  BenchRandom local(random.Seed());
  const uint8_t* entries = alphabet.entries;
  const uint32_t draw = alphabet.draw;
  for (size_t i = 0; i < count; ++i) {
    uint32_t k = local.NextInt(draw);
    if constexpr (kGuard) k = k == 0 ? 1 : k;
    out[i] = entries[k];
  }
  random.SetSeed(local.Seed());
}

void DrawBelow(uint32_t bound, uint8_t* out, size_t count, BenchRandom& random) {
  BenchRandom local(random.Seed());
  // Each byte is NextInt(bound), so it lies in 0..bound - 1, and the seed is passed on as in
  // DrawFrom.
  for (size_t i = 0; i < count; ++i) out[i] = static_cast<uint8_t>(local.NextInt(bound));
  random.SetSeed(local.Seed());
}

// Set A fill of `count` bytes; level 0 zeroes one byte fewer.
void FillSetA(uint8_t* out, size_t count, int level, BenchRandom& random) {
  // Level 0 does not touch the generator and leaves the last of the `count` bytes as it was.
  if (level == 0)
    std::memset(out, 0, count - 1);
  else if (level == 5)
    DrawBelow(kIncompressibleBound, out, count, random);
  else
    DrawFrom<false>(SetA(level), out, count, random);
}

}  // namespace

AlignedBuffer& DataBuffer() {
  static AlignedBuffer buffer(kDataBufferSize);
  return buffer;
}

// Writes all kDataBufferSize bytes, or at level 0 zeroes only the payload and leaves the extra
// byte unchanged.
void FillDataBuffer(int level, BenchRandom& random) {
  CheckLevel(level);
  FillSetA(DataBuffer().data(), kDataBufferSize, level, random);
}

void FillTestBuffer(std::span<uint8_t> buffer, int64_t n, int level, BenchRandom& random) {
  CheckLevel(level);
  // For n = 0 one byte is drawn, while level 0 zeroes count - 1 = 0 bytes and needs no room.
  if (n < 0) return;
  const size_t count = static_cast<size_t>(n) + 1;
  // Checks room for exactly what the level writes: n bytes at level 0, n + 1 otherwise.
  CheckRoom(buffer, level == 0 ? count - 1 : count);
  FillSetA(buffer.data(), count, level, random);
}

void FillDataBuffer64K(std::span<uint8_t> second, std::span<uint8_t> third, int level, BenchRandom& random) {
  CheckLevel(level);
  CheckRoom(second, kFill64KSize);
  CheckRoom(third, kFill64KSize);
  // One generator flows through all three targets in this order, so each buffer's bytes depend on
  // the fills before it.
  const std::pair<uint8_t*, Target> targets[] = {
      {DataBuffer().data(), Target::Data}, {second.data(), Target::Second}, {third.data(), Target::Third}};
  for (const auto& [out, target] : targets) {
    // Level 0 zeroes 65,536 of the 65,537 bytes of each target.
    if (level == 0)
      std::memset(out, 0, kFill64KSize - 1);
    else if (level == 5)
      DrawBelow(kIncompressibleBound, out, kFill64KSize, random);
    else
      DrawFrom<false>(SetB(level, target), out, kFill64KSize, random);
  }
}

// There is no size check: every byte of the span is written, and level 0 zeroes all of them,
// unlike sets A and B.
void FillBlock4K(std::span<uint8_t> block, int level, BenchRandom& random) {
  CheckLevel(level);
  if (level == 0)
    std::memset(block.data(), 0, block.size());
  else if (level == 5)
    DrawBelow(kIncompressibleBlockBound, block.data(), block.size(), random);
  else
    DrawFrom<true>(SetC(level, Level2Row::Block4K), block.data(), block.size(), random);
}

void FillBlock4KFixed(std::span<uint8_t> block, Level2Row row, int level, BenchRandom& random) {
  CheckLevel(level);
  CheckRoom(block, kBlock4KFixedSize);
  uint8_t* out = block.data();
  // The 0xFF prefill is what keeps the last four bytes at levels 1 to 4, because DrawFrom writes
  // only 4092; levels 0 and 5 overwrite all 4096.
  std::memset(out, 0xFF, kBlock4KFixedSize);
  if (level == 0)
    std::memset(out, 0, kBlock4KFixedSize);
  else if (level == 5)
    DrawBelow(kIncompressibleBlockBound, out, kBlock4KFixedSize, random);
  else
    DrawFrom<true>(SetC(level, row), out, kBlock4KFixedSize - 4, random);
}

}  // namespace zv
