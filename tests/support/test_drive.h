// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Makes a folder the drive under test, as --drive does, and opens its
// benchmark folder as an action would, so a test can put test files there
// by path before it runs what opens them through the folder's handle.

#include <gtest/gtest.h>

#include <string>

#include "core/run_settings.h"

namespace zv::testing {

inline void UseTestDrive(RunSettings& settings, const std::string& root) {
  SetTestFolder(settings, root);
  const auto folder = UseBenchFolder(settings);
  EXPECT_TRUE(folder->ok()) << folder->error();
}

}  // namespace zv::testing
