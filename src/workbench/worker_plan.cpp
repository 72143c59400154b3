#include "workbench/worker_plan.h"

#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>

#include "testfiles/test_data.h"

namespace zv::workbench {
namespace {

constexpr uint32_t kWriteBlockSeed = 2011;  // every write worker sends the same block
constexpr int kWorkerNice = -5;

}  // namespace

TestFile OpenTarget(const WorkerPlan& plan) {
  if (plan.whole_disk) return OpenTestFile(plan.path, plan.mode);
  if (plan.folder && !plan.entry.empty()) return plan.folder->Open(plan.entry, plan.mode);
  // A name outside the held folder: EBADF says no folder holds it.
  return OpenTestFileIn(-1, plan.path.substr(plan.path.rfind('/') + 1), plan.mode, plan.path);
}

void PrepareBlock(const WorkerPlan& plan, std::span<uint8_t> block, BenchRandom& random) {
  if (plan.fill == BlockFill::FixedSeed) {
    random.SetSeed(kWriteBlockSeed);
    FillBlock4K(block, plan.compression_level, random);
  }
  random.ReseedFromClock();
  if (plan.fill == BlockFill::FromClock) FillBlock4K(block, plan.compression_level, random);
}

void RaiseThreadPriority() {
  const id_t thread = static_cast<id_t>(::gettid());
  errno = 0;
  const int current = ::getpriority(PRIO_PROCESS, thread);
  if (errno == 0 && current > kWorkerNice) ::setpriority(PRIO_PROCESS, thread, kWorkerNice);
}

}  // namespace zv::workbench
