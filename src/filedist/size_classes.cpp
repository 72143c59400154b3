// SPDX-License-Identifier: GPL-3.0-or-later
#include "filedist/size_classes.h"

#include "core/text_format.h"

namespace zv::filedist {

// A file goes to the first class whose bound it does not exceed: 4096 goes to class 0, 4097 to
// class 1, and 200000 passes all six bounds into ">128KB". Sizes are added as KiB, so an empty
// file adds 1 and a 1025-byte file adds 2.
void SizeTallies::Add(int64_t size) {
  static constexpr int64_t kUpperBounds[] = {4096, 8192, 16384, 32768, 65536, 131072};
  const int64_t kb = FileKB(size);
  size_t index = 0;
  while (index < std::size(kUpperBounds) && size > kUpperBounds[index]) ++index;
  classes[index].count += 1;
  classes[index].size += kb;
  if (index == 0) {
    // Only class 0 files are split further: 512 goes to 0, 513 to 1, 2048 to 2 and 4096 to 3.
    // Empty files fall into the 512B split.
    const size_t split = size <= 512 ? 0 : size <= 1024 ? 1 : size <= 2048 ? 2 : 3;
    small[split].count += 1;
    small[split].size += kb;
  }
  // `cnt` counts every file, so it equals the sum of the seven class counts.
  ++cnt;
}

// Each line is name, count and KiB separated by tabs, and the class lines add a percent: 1 file of
// 3 gives 33.333… as FormatShortest writes it. The finer block is always emitted. The class lines
// are skipped when no file was found, because the share divides by `cnt`.
std::vector<std::string> ReportLines(const SizeTallies& tallies) {
  const auto line = [](const char* block, const ClassTally& tally) {
    return std::string(block) + '\t' + std::to_string(tally.count) + '\t' + std::to_string(tally.size);
  };
  static constexpr const char* kSmallNames[] = {"512B", "1024B", "2048B", "4096B"};
  static constexpr const char* kClassNames[] = {"4KB", "8KB", "16KB", "32KB", "64KB", "128KB", ">128KB"};

  std::vector<std::string> lines = {"Block\tCount\tSize"};
  for (size_t i = 0; i < tallies.small.size(); ++i) lines.push_back(line(kSmallNames[i], tallies.small[i]));
  lines.push_back("--- 512B-4096B are included in 4096B---");
  lines.push_back("");
  lines.push_back("Block\tCount\tSize\t%");
  if (tallies.cnt > 0) {
    for (size_t i = 0; i < tallies.classes.size(); ++i) {
      const long double share = static_cast<long double>(tallies.classes[i].count) * 100 / tallies.cnt;
      lines.push_back(line(kClassNames[i], tallies.classes[i]) + '\t' + FormatShortest(share));
    }
  }
  return lines;
}

}  // namespace zv::filedist
