// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One action at a time, program-wide: every action that touches a test file
// or a drive (tests, runs, workbench starts in any window, endurance, fills,
// TRIM, enterprise tests) holds the one slot in RunSettings while it runs.

#include <string_view>

#include "core/run_settings.h"

namespace zv {

inline constexpr std::string_view kActionBusyMessage = "A test is running";

class ActionGuard {
 public:
  // Takes the slot when it is free; acquired() tells whether it did.
  explicit ActionGuard(RunSettings& settings) : settings_(settings), acquired_(!settings.ActionRunning) {
    if (acquired_) settings_.ActionRunning = true;
  }
  ~ActionGuard() { Release(); }
  ActionGuard(const ActionGuard&) = delete;
  ActionGuard& operator=(const ActionGuard&) = delete;
  bool acquired() const { return acquired_; }
  // Gives the slot back before the guard ends (an action refused after all).
  void Release() {
    if (acquired_) settings_.ActionRunning = false;
    acquired_ = false;
  }

 private:
  RunSettings& settings_;
  bool acquired_;
};

}  // namespace zv
