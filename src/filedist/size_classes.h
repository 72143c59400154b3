// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The size classes of the file distribution: every file counts in one of
// seven classes from 4KB to >128KB, and a file of 4096 bytes or less also in
// one of four finer classes. A size is a sum of FileKB values.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace zv::filedist {

// Whole KiB, rounded up; an empty file counts as 1.
constexpr int64_t FileKB(int64_t size) { return size <= 0 ? 1 : (size + 1023) / 1024; }

struct ClassTally {
  int64_t count = 0;
  int64_t size = 0;  // KiB
};

struct SizeTallies {
  // 512B, 1024B, 2048B, 4096B: the split of the files up to 4096 bytes.
  std::array<ClassTally, 4> small;
  // 4KB, 8KB, 16KB, 32KB, 64KB, 128KB, >128KB.
  std::array<ClassTally, 7> classes;
  int64_t cnt = 0;

  void Add(int64_t size);
};

// The report memo: the block of the finer classes, an empty line, and the
// block of the seven classes with their share of all files (the lines only
// when a file was found); fields separated by tabs.
std::vector<std::string> ReportLines(const SizeTallies& tallies);

}  // namespace zv::filedist
