// SPDX-License-Identifier: GPL-3.0-or-later
#include "endurance/endurance_context.h"

#include "core/text_format.h"
#include "platform/owned_folder.h"

namespace zv::endurance {

long double HoursBetween(WallClock::time_point from, WallClock::time_point to) {
  // A duration whose period is 3600 seconds counts hours with a fraction: 90 minutes gives 1.5.
  return std::chrono::duration<long double, std::ratio<3600>>(to - from).count();
}

std::string LogTimeText(WallClock::time_point moment) { return FormatLogTime(WallClock::to_time_t(moment)); }

EnduranceFolder UseEnduranceFolder(RunSettings& settings, Host& host) {
  EnduranceFolder held{UseTestFolder(settings), {}};
  // The folder's state is checked before locking; a throw leaves no lock taken, while the returned
  // lock stays held as long as the caller keeps the struct.
  if (!held.folder->ok()) throw EnduranceFolderError(held.folder->error());
  held.lock = held.folder->TryLock();
  if (!held.lock.held()) throw EnduranceFolderError(held.lock.error());
  host.Announce(held.folder->notice().empty() ? "Endurance files in " + held.folder->path() : held.folder->notice());
  return held;
}

std::string EnduranceFolderPath(const RunSettings& settings) {
  if (settings.Folders.test && settings.Folders.test->ok()) return settings.Folders.test->path();
  // Used when TEST was never opened or failed: a root of "/" gives "/TEST", and "/mnt/x" gives
  // "/mnt/x/TEST".
  const std::string& root = settings.TestRoot;
  return root + (!root.empty() && root.back() == '/' ? "" : "/") + kTestFolderName;
}

}  // namespace zv::endurance
