// SPDX-License-Identifier: GPL-3.0-or-later
// Speed of the test-data fills: MB/s of FillDataBuffer and FillBlock4K
// (4 KiB and 512 KiB blocks) per compressibility level, and the time of one
// DataBuffer fill. Test-file creation and the queue-depth workers fill before
// they start timing, but the endurance writer refills inside its timed phase,
// so a slow fill shows up in endurance results.
//
// Usage: fill_speed [seconds per measurement, default 0.5]

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "testfiles/bench_random.h"
#include "testfiles/test_data.h"

namespace {

struct Rate {
  double mb_per_s;
  double ms_per_call;
};

// Calls `fill` until `seconds` have passed; every call writes `bytes`.
Rate Measure(const std::function<void()>& fill, size_t bytes, double seconds) {
  fill();  // first touch of the pages stays out of the figure
  int64_t calls = 0;
  const int64_t start = zv::QpcNow();
  const int64_t limit = static_cast<int64_t>(seconds * static_cast<double>(zv::QpcFrequency()));
  int64_t now = start;
  do {
    fill();
    ++calls;
    now = zv::QpcNow();
  } while (now - start < limit);
  const double elapsed_s = static_cast<double>(now - start) / static_cast<double>(zv::QpcFrequency());
  return {static_cast<double>(bytes) * static_cast<double>(calls) / (1024.0 * 1024.0) / elapsed_s,
          elapsed_s * 1000.0 / static_cast<double>(calls)};
}

}  // namespace

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::atof(argv[1]) : 0.5;
  zv::BenchRandom random(2011);
  zv::AlignedBuffer block4k(4096), block512k(512 * 1024);

  std::printf("%-24s %18s %14s %16s %16s\n", "level", "DataBuffer MB/s", "DataBuffer ms", "Block 4K MB/s",
              "Block 512K MB/s");
  for (int level = 0; level < zv::kCompressionLevelCount; ++level) {
    const Rate data = Measure([&] { zv::FillDataBuffer(level, random); }, zv::kDataBufferSize, seconds);
    const Rate small = Measure([&] { zv::FillBlock4K({block4k.data(), block4k.size()}, level, random); },
                               block4k.size(), seconds);
    const Rate large = Measure([&] { zv::FillBlock4K({block512k.data(), block512k.size()}, level, random); },
                               block512k.size(), seconds);
    std::printf("%-24s %18.1f %14.3f %16.1f %16.1f\n", std::string(zv::CompressionLevelNames[level]).c_str(),
                data.mb_per_s, data.ms_per_call, small.mb_per_s, large.mb_per_s);
  }
  return EXIT_SUCCESS;
}
