// SPDX-License-Identifier: GPL-3.0-or-later
#include "endurance/space_labels.h"

#include "core/text_format.h"
#include "endurance/endurance_context.h"
#include "platform/volumes.h"

namespace zv::endurance {

// Gets the MB figure by dividing by 2^20 and the GB figure by 2^30 before FormatFixed. For
// example, 3221225472 bytes gives 3072 and 3. The same GB text fills both the "Space free" label
// and gib_free.
EnduranceSpaceTexts EnduranceSpaceLabels(int64_t free_bytes, const std::string& test_folder) {
  const long double free = static_cast<long double>(free_bytes);
  const std::string gib = FormatFixed(free / (1 << 30), 2);
  return {FormatFixed(free / (1 << 20), 0) + " MB free " + "(" + gib + ") GB free", "Test Directory " + test_folder, gib};
}

EnduranceSpaceTexts EnduranceSpaceLabels(const RunSettings& settings) {
  const VolumeSpace space = QueryVolumeSpace(settings.TestRoot);
  // A failed volume query is shown as 0 free bytes rather than as an error.
  return EnduranceSpaceLabels(space.ok ? space.free_bytes : 0, EnduranceFolderPath(settings));
}

}  // namespace zv::endurance
