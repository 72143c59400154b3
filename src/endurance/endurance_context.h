// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What every endurance action works with: the run-time state (whose drive
// under test holds the endurance folder TEST), the control values of the
// endurance pages, the host, the database and the running totals. Displays
// are the Endurance* and Enterprise* cells of core/cells.h.

#include <chrono>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "core/host.h"
#include "core/run_settings.h"
#include "platform/owned_folder.h"
#include "store/database.h"
#include "store/settings_table.h"

namespace zv::endurance {

using WallClock = std::chrono::system_clock;

// Fields of the main window, zero when it is created; they live for the
// process and reach the database only through Endurance rows.
struct EnduranceTotals {
  long double endurance_GB_written = 0;
  long double endurance_TB_written = 0;
  int64_t endurance_Files_created = 0;
  long double endurance_MBRandomWrite = 0;
  long double endurance_GB_written_start_session = 0;
  WallClock::time_point endurance_started{};
  WallClock::time_point endurance_ended{};
  int64_t endurance_MD5_runs = 0;
  int64_t endurance_MD5_failed = 0;
  // The current run's random-write phases that could not run, and why the
  // first of them could not: a run with one is not the run it claims.
  int64_t random_write_phases_skipped = 0;
  std::string random_write_skip_reason;
  // Enterprise endurance: the range of the random I/O and the MiB all random
  // writes and reads of the process moved.
  int64_t EnterpriseFileSize = -1;
  long double EnterpriseMiBTotal = 0;
};

struct EnduranceContext {
  RunSettings& settings;
  const store::SettingsValues& values;
  Host& host;
  store::Database& database;
  EnduranceTotals& totals;
  // Appends a line to the "Error log" memo.
  std::function<void(const std::string&)> error_log;

  SQLite::Database& db() const { return database.Sql(); }
};

// The endurance folder cannot be used (not creatable, a link, another
// owner, or locked by another run): ends the action that needs it.
class EnduranceFolderError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Endurance_Log's Deduplication column: 0 when deduplication is allowed.
inline int64_t DeduplicationColumn(const RunSettings& settings) { return settings.AllowDeduplication ? 0 : 1; }
// Hours from `from` to `to`.
long double HoursBetween(WallClock::time_point from, WallClock::time_point to);
// "dd-mmm-yyyy hh:nn:ss" of a moment.
std::string LogTimeText(WallClock::time_point moment);

}  // namespace zv::endurance

namespace zv::endurance {

// The endurance folder held for an action: open, ours, and locked.
struct EnduranceFolder {
  std::shared_ptr<OwnedFolder> folder;
  FolderLock lock;
};
// The TEST folder of the drive under test, made when missing, checked to be
// this user's own and locked for this process; announced through the host on
// first use. Throws EnduranceFolderError.
EnduranceFolder UseEnduranceFolder(RunSettings& settings, Host& host);
// The endurance folder's path, for labels: where it is or will be.
std::string EnduranceFolderPath(const RunSettings& settings);

}  // namespace zv::endurance
