// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench/enterprise_tests.h"

#include <string>

#include "bench/result_cells.h"

namespace zv::bench {
namespace {

// The whole-disk reads are 4 KiB at 4 KiB offsets.
constexpr int64_t kPhysicalBlock = 4096;

// The offsets a whole-disk read may start at lie below this: the device's
// size rounded down to whole blocks, so a last partial block (a device of
// 64 MiB + 512 bytes) is never drawn and its short read never fails a run.
int64_t WholeBlocksRange(int64_t device_size) { return device_size - device_size % kPhysicalBlock; }

// The swapped target of a physical-drive run, put back however the run ends.
class PhysicalTarget {
 public:
  explicit PhysicalTarget(RunSettings& settings) : settings_(settings), file_name_(settings.ReadTestFileName) {
    settings.ReadTestFileName = settings.PhysicalDriveName;
  }
  ~PhysicalTarget() { settings_.ReadTestFileName = file_name_; }
  PhysicalTarget(const PhysicalTarget&) = delete;
  PhysicalTarget& operator=(const PhysicalTarget&) = delete;

 private:
  RunSettings& settings_;
  const std::string file_name_;
};

}  // namespace

bool Seq64KWrite(BenchContext& context, const BenchTest& test) {
  TestFileContext files = context.TestFiles();
  // A drive too slow for the whole file within the time limit gets the rate
  // it reached as its result; the short file is no write test file.
  if (!CreateTestFileSeq64K(files, context.settings.WriteTestFileName)) {
    context.settings.WriteTestFileStale = true;
    if (!files.seq64k_row || !files.seq64k_measured) {
      context.Fail(test, files.failure);
      return false;
    }
  }
  // Kept for the command line's JSON; this test stores no history row.
  TestResult result;
  result.test = &test;
  result.row = *files.seq64k_row;
  result.measured = *files.seq64k_measured;
  context.Keep(std::move(result));
  return true;
}

bool Random4KBWinThreadPHY(BenchContext& context, const BenchTest& test) {
  RunSettings& settings = context.settings;
  std::string refusal;
  if (settings.PhysicalDriveName.empty() || settings.PhysicalDriveSize <= 0)
    refusal = "No physical drive holds " + settings.TestDrive + ": the physical-drive tests can't run there";
  else if (WholeBlocksRange(settings.PhysicalDriveSize) == 0)
    refusal = settings.PhysicalDriveName + " holds " + std::to_string(settings.PhysicalDriveSize) +
              " bytes, less than one " + std::to_string(kPhysicalBlock) + "-byte block";
  if (!refusal.empty()) {
    // The message box's own word first, then why: a front end that shows
    // only messages (the command line) still tells the cause.
    const std::string message = "Error! " + refusal;
    context.host.ShowMessage(message);
    context.host.SetStatus(refusal);
    context.Fail(test, message);
    return false;
  }
  const PhysicalTarget target(settings);
  return MeasureQueueDepthTest(context, test, WholeBlocksRange(settings.PhysicalDriveSize));
}

}  // namespace zv::bench
