#include "core/test_file_action.h"

namespace zv {

TestFileAction::TestFileAction(RunSettings& settings) : guard_(settings) {
  if (!guard_.acquired()) {
    refusal_ = kActionBusyMessage;
    busy_ = true;
    return;
  }
  folder_ = UseBenchFolder(settings);
  if (!folder_->ok()) {
    refusal_ = folder_->error();
    guard_.Release();
    return;
  }
  lock_ = folder_->TryLock();
  if (!lock_.held()) {
    refusal_ = lock_.error();
    guard_.Release();
  }
}

void TestFileAction::ShowRefusal(Host& host) const {
  if (busy_)
    host.ShowMessage(refusal_);
  else
    host.ShowError(refusal_);
}

std::string TestFileAction::FolderText() const {
  if (!folder_ || !folder_->ok()) return {};
  return folder_->notice().empty() ? "Test files in " + folder_->path() : folder_->notice();
}

}  // namespace zv
