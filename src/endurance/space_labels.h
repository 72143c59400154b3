// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The endurance pages' space texts: "Space free", the two "Test Directory"
// labels and AdvSmoothLabel_Free.

#include <cstdint>
#include <string>

#include "core/run_settings.h"

namespace zv::endurance {

struct EnduranceSpaceTexts {
  std::string space_free;
  std::string test_directory;
  std::string gib_free;
};

// "Space free" and AdvSmoothLabel_Free for `free_bytes`, and "Test
// Directory" for `test_folder`.
EnduranceSpaceTexts EnduranceSpaceLabels(int64_t free_bytes, const std::string& test_folder);
// From all free bytes of TestDrive's volume, as it is now.
EnduranceSpaceTexts EnduranceSpaceLabels(const RunSettings& settings);

}  // namespace zv::endurance
