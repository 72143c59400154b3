#include "core/test_file_action.h"

namespace zv {

TestFileAction::TestFileAction(RunSettings& settings) : guard_(settings) {
  if (!guard_.acquired()) {
    refusal_ = kActionBusyMessage;
    busy_ = true;
    return;
  }
  const std::string folder = BenchFolder(settings);
  refusal_ = EnsureOwnedFolder(folder);
  if (!refusal_.empty()) {
    guard_.Release();
    return;
  }
  lock_ = FolderLock::TryAcquire(folder);
  if (!lock_.held()) {
    refusal_ = lock_.error();
    guard_.Release();
  }
}

}  // namespace zv
