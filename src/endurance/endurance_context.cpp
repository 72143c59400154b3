#include "endurance/endurance_context.h"

#include "core/text_format.h"
#include "platform/owned_folder.h"

namespace zv::endurance {

long double HoursBetween(WallClock::time_point from, WallClock::time_point to) {
  return std::chrono::duration<long double, std::ratio<3600>>(to - from).count();
}

std::string LogTimeText(WallClock::time_point moment) { return FormatLogTime(WallClock::to_time_t(moment)); }

FolderLock UseEnduranceFolder(const std::string& folder) {
  const std::string problem = EnsureOwnedFolder(folder);
  if (!problem.empty()) throw EnduranceFolderError(problem);
  FolderLock lock = FolderLock::TryAcquire(folder);
  if (!lock.held()) throw EnduranceFolderError(lock.error());
  return lock;
}

}  // namespace zv::endurance
