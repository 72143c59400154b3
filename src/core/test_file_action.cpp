// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/test_file_action.h"

#include "core/kept_test_files.h"

namespace zv {

// Takes the action slot, then the benchmark folder, then its run lock, in that order; each refusal
// after the slot releases the guard so a later action can start, and only the slot case sets
// busy_.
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
    return;
  }
  // The flag is set before adoption runs, so it is tried at most once per drive; it runs only with
  // the lock held, when no other run uses those files.
  if (!settings.Folders.kept_files_adopted) {
    settings.Folders.kept_files_adopted = true;
    kept_notices_ = AdoptKeptTestFiles(settings);
  }
}

void TestFileAction::ShowRefusal(Host& host) const {
  if (busy_)
    host.ShowMessage(refusal_);
  else
    host.ShowError(refusal_);
}

void TestFileAction::Announce(Host& host) const {
  if (!folder_ || !folder_->ok()) return;
  host.Announce(folder_->notice().empty() ? "Test files in " + folder_->path() : folder_->notice());
  for (const std::string& notice : kept_notices_) host.Announce(notice);
}

}  // namespace zv
