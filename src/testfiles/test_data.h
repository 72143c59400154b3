// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Compressible test data. Bytes are drawn at random from small fixed
// alphabets dominated by a few characters (mostly blanks), so a drive that
// compresses internally sees data of a known, repeatable compressibility.
// Every fill takes the compressibility level (RunSettings::CompressionLevel,
// 0..5; anything else throws std::out_of_range) and the caller's generator.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "core/compression_levels.h"
#include "platform/file_io.h"
#include "testfiles/bench_random.h"

namespace zv {

// The fills write one byte past 4 MiB, so the buffer holds that byte too.
inline constexpr size_t kDataBufferSize = 4'194'305;
inline constexpr size_t kDataBufferPayload = 4'194'304;  // what writers use
inline constexpr size_t kFill64KSize = 65'537;           // bytes per target of FillDataBuffer64K
inline constexpr size_t kBlock4KFixedSize = 4096;

// The process-wide 4 MiB data buffer: kDataBufferSize bytes on a 4096-byte
// boundary, alive until the process ends. Filled on the GUI thread only,
// never while a writer uses it.
AlignedBuffer& DataBuffer();

// Which level-2 alphabet FillBlock4KFixed uses: the endurance writers take
// their own row, "Write 4K testfile" the one FillBlock4K uses.
enum class Level2Row : uint8_t { Block4K, Fixed };

// All kDataBufferSize bytes of DataBuffer(); level 0 zeroes the first
// kDataBufferPayload.
void FillDataBuffer(int level, BenchRandom& random);
// buffer[0..n] (n + 1 bytes; level 0 zeroes n bytes); nothing for n < 0.
// Throws std::length_error when the buffer is too small.
void FillTestBuffer(std::span<uint8_t> buffer, int64_t n, int level, BenchRandom& random);
// kFill64KSize bytes of DataBuffer(), `second` and `third`, in that order,
// each with its own alphabet (level 0: 65,536 zero bytes each).
void FillDataBuffer64K(std::span<uint8_t> second, std::span<uint8_t> third, int level, BenchRandom& random);
// Every byte of the block (1 KiB to 512 KiB).
void FillBlock4K(std::span<uint8_t> block, int level, BenchRandom& random);
// The first 4096 bytes of the block; at levels 1 to 4 the last four of them
// keep 0xFF.
void FillBlock4KFixed(std::span<uint8_t> block, Level2Row row, int level, BenchRandom& random);

}  // namespace zv
