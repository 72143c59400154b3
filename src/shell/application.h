// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The application core shared by the window, the command line and the tests:
// the run-time state, the database, and the start-up and shutdown steps that
// are not window work. Front ends own one Application and pass it by
// reference.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "bench/scores.h"
#include "core/host.h"
#include "core/run_settings.h"
#include "store/settings_table.h"

namespace zv::store {
class Database;
}

namespace zv {

struct StartupOptions {
  // Folder that holds DATA; empty: ZAVODAZ_HOME when set, else
  // beside the executable when that folder is writable, the user's own (or
  // root's) and writable by no one else, and not one of the system's program
  // folders (/usr, /bin, /sbin), else $XDG_DATA_HOME/zavodaz
  // (~/.local/share/zavodaz, from the passwd entry when HOME is unset).
  std::string data_dir;
  // Path of the running executable (where DATA may live beside it);
  // empty: this process's executable.
  std::string executable_path;
  // Command-line arguments after the program name.
  std::vector<std::string> arguments;
};

// Why FormCreate returned false: the data folder could not be made; the
// data home, DATA or the database file is another user's, full or not
// writable; or the database failed.
enum class StartupFailure { None, DataFolder, Unusable, Database };

// The texts of the system panel's "Testfile size", "Compression" and "Drive"
// labels.
struct DriveLabelTexts {
  std::string testfile_size;
  std::string compression;
  std::string drive;
};

class Application {
 public:
  Application();
  ~Application();
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  RunSettings settings;
  // No benchmark history row is open while this is -1.
  int64_t Current_Bench_UID = -1;
  // The score fields of the benchmark, kept between runs.
  bench::BenchScores scores;
  // The persisted values that have no RunSettings field (nickname, ...).
  store::SettingsValues settings_values;

  // The start-up steps of the main window's creation, preceded by the
  // process start's scan of the command line for "/ENT". Reports failures
  // through the host; returns false when the database is not usable (the
  // program still runs).
  bool FormCreate(Host& host, const StartupOptions& options);
  // The shutdown steps. Always returns, with the test files deleted where
  // possible; a benchmark folder that cannot be removed is reported.
  void FormClose(Host& host);

  // The drive selector's change to the volume mounted at `mount_point`.
  // False when the old benchmark folder cannot be removed: reported, and the
  // drive stays as it was. On success the caller describes the new drive
  // (the drive description's SjekkDisk) and then shows DriveLabels().
  bool ChangeDrive(Host& host, const std::string& mount_point, int size_selection);
  // The test-size drop-down: renames for `selection` and marks both test
  // files stale when the size changed.
  void ChangeTestSize(int selection);

  // The labels, from the drive-space query of TestDrive.
  DriveLabelTexts DriveLabels() const;

  // Null when the database could not be created or opened.
  store::Database* database() { return database_.get(); }
  StartupFailure startup_failure() const { return startup_failure_; }
  const std::string& DataFolder() const { return data_folder_; }  // ".../DATA"
  const std::string& ExecutableFolder() const { return executable_folder_; }
  // The arguments FormCreate was given, for the first show's rules.
  const std::vector<std::string>& Arguments() const { return arguments_; }

 private:
  std::unique_ptr<store::Database> database_;
  StartupFailure startup_failure_ = StartupFailure::None;
  std::string data_folder_;
  std::string executable_folder_;
  std::vector<std::string> arguments_;
};

// The folder that holds DATA for these options (see StartupOptions), and
// what chose it ("--data-dir", "ZAVODAZ_HOME", "XDG_DATA_HOME", "HOME", ...)
// for the messages that refuse it.
struct DataHomeChoice {
  std::string folder;
  std::string named_by;
};
DataHomeChoice ChooseDataHome(const StartupOptions& options);
std::string ResolveDataHome(const StartupOptions& options);
// "Testfilename " + ReadTestFileName + " " + the test-size text.
std::string TestfileSizeLabel(const RunSettings& settings);
// The test-size drop-down's text for TestSizeGB: "1GB" ... "32GB".
std::string TestSizeText(const RunSettings& settings);
// The "Drive" label for a drive of `total_mib` and `free_mib` whole MiB.
std::string DriveLabel(const std::string& drive, long double total_mib, long double free_mib);
// The "Copy results to Clipboard" line.
std::string ClipboardLine(std::string_view nickname, long double read_points, long double write_points,
                          const RunSettings& settings);

}  // namespace zv
