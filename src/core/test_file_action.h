// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What an action that uses the benchmark folder's files holds while it runs:
// the program's one action slot (nothing else in this process starts), the
// benchmark folder of the drive under test as an open folder of this user,
// and the folder's run lock (no other process uses its files meanwhile).

#include <memory>
#include <string>
#include <vector>

#include "core/action_guard.h"
#include "core/host.h"
#include "core/run_settings.h"
#include "platform/owned_folder.h"

namespace zv {

class TestFileAction {
 public:
  // Takes all three or none: a refusal releases what was taken.
  explicit TestFileAction(RunSettings& settings);
  TestFileAction(const TestFileAction&) = delete;
  TestFileAction& operator=(const TestFileAction&) = delete;

  bool held() const { return refusal_.empty(); }
  // kActionBusyMessage while another action runs here; else why the folder
  // can't be used ("Another run is using <folder>", a folder that can't be made).
  const std::string& refusal() const { return refusal_; }
  // The action slot was taken by someone else (a message, not an error).
  bool busy() const { return busy_; }
  // Shows the refusal: the busy message as a message, anything else as an error.
  void ShowRefusal(Host& host) const;
  // The folder the action writes in, as its first status line (saying so
  // when a folder of ours beside another user's is used), then what became
  // of the test files an earlier session kept.
  void Announce(Host& host) const;
  OwnedFolder& folder() const { return *folder_; }

 private:
  ActionGuard guard_;
  std::shared_ptr<OwnedFolder> folder_;
  FolderLock lock_;
  std::vector<std::string> kept_notices_;
  std::string refusal_;
  bool busy_ = false;
};

}  // namespace zv
