// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/application.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "core/kept_test_files.h"
#include "core/text_format.h"
#include "platform/data_home.h"
#include "platform/file_io.h"
#include "platform/owned_folder.h"
#include "platform/trimmed.h"
#include "platform/file_facts.h"
#include "platform/volumes.h"
#include "shell/command_line.h"
#include "store/database.h"
#include "sysinfo/drive_description.h"
#include "testfiles/test_data.h"

namespace zv {
namespace {

namespace fs = std::filesystem;

std::string ParentFolder(const std::string& path) {
  std::error_code ec;
  return fs::absolute(path, ec).parent_path().string();
}

std::string FolderError(std::string_view action, const std::string& folder, int error) {
  return "Cannot " + std::string(action) + " folder " + folder + ": " + std::strerror(error);
}

// Deletes what this process made in the benchmark folder (but the test
// files it keeps, when asked to keep them), then each of the
// drive's folders when nothing else is left in it: never a recursive removal, and never a
// folder this process did not open, so files the program did not make here
// survive (and keep their folder). False, reported, when the benchmark folder
// stays. While another process holds a folder, the files are that run's.
bool RemoveTestFiles(Host& host, const RunSettings& settings) {
  bool removed = true;
  for (const std::shared_ptr<OwnedFolder>& folder : {settings.Folders.bench, settings.Folders.test}) {
    if (!folder || !folder->ok()) continue;
    const FolderLock lock = folder->TryLock();
    if (!lock.held()) continue;
    // The endurance folder keeps what its actions leave on purpose
    // (bigfile.txt until "Delete testfile"); its loops delete their own files.
    if (folder != settings.Folders.bench) {
      folder->RemoveIfEmpty();
      continue;
    }
    if (const std::string fault = KeepTestFiles(settings); !fault.empty()) host.ShowError(fault);
    // Kept test files, and files an action left on purpose (the developer
    // TRIM files), keep their folder, as they should.
    if (folder->RemoveMadeFiles() || (errno == ENOTEMPTY && (settings.KeepTestFiles || folder->HoldsKeptFiles()))) continue;
    host.ShowError(FolderError("remove", folder->path(), errno));
    removed = false;
  }
  return removed;
}

// A program installed by a package lives in the system's folders. Those are
// the package manager's, even for root, so its data goes per user.
bool InSystemFolders(const std::string& folder) {
  for (const std::string_view prefix : {"/usr", "/bin", "/sbin"}) {
    if (folder == prefix || folder.starts_with(std::string(prefix) + "/")) return true;
  }
  return false;
}

}  // namespace

Application::Application() = default;
Application::~Application() = default;

DataHomeChoice ChooseDataHome(const StartupOptions& options) {
  if (!options.data_dir.empty()) return {options.data_dir, "--data-dir"};
  if (const char* home = std::getenv("ZAVODAZ_HOME"); home != nullptr && *home != '\0') return {home, "ZAVODAZ_HOME"};
  const std::string executable = options.executable_path.empty() ? ThisExecutable() : options.executable_path;
  const std::string beside = ParentFolder(executable);
  // The program's folder holds the data only when it is the user's own: a
  // folder another user can write could hold their links at DATA.
  if (!InSystemFolders(beside) && FolderFitsAsDataHome(beside) &&
      (FolderWritable(beside) || FolderWritable(beside + "/DATA"))) {
    return {beside, "the program's folder"};
  }
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg != nullptr && xdg[0] == '/') return {std::string(xdg) + "/zavodaz", "XDG_DATA_HOME"};
  const char* home = std::getenv("HOME");
  const bool from_home = home != nullptr && *home != '\0';
  return {UserHomeFolder() + "/.local/share/zavodaz", from_home ? "HOME" : "the user's passwd entry"};
}

std::string ResolveDataHome(const StartupOptions& options) { return ChooseDataHome(options).folder; }

bool Application::FormCreate(Host& host, const StartupOptions& options) {
  // The process start scans the command line before any window exists.
  arguments_ = options.arguments;
  ReadCommandLine(settings, arguments_);

  // Numbers are formatted by our own functions with "." as the decimal
  // point; the locale's thousand separator is fixed now, before any worker
  // formats.
  ThousandSeparator();
  scores = {};
  const std::string executable = options.executable_path.empty() ? ThisExecutable() : options.executable_path;
  executable_folder_ = ParentFolder(executable);
  // The drive under test starts as the folder the program was started from,
  // as on the command line; the window's selector changes it.
  SetTestFolder(settings, CurrentFolder());
  SetTestSize(settings, 1);
  settings.RandomReadRunMs = 15000;

  StartupOptions resolved = options;
  resolved.executable_path = executable;
  const DataHomeChoice data_home = ChooseDataHome(resolved);
  data_folder_ = data_home.folder + "/DATA";
  DataFolderHandle data = DataFolderHandle::Open(data_home.folder, store::kDatabaseFileName, data_home.named_by);
  if (!data.ok()) {
    host.ShowError(data.error());
    const bool not_made = data.fault() == DataFolderFault::CannotCreate;
    startup_failure_ = not_made ? StartupFailure::DataFolder : StartupFailure::Unusable;
    return false;
  }

  database_ = store::Database::Open(host, std::move(data));
  if (!database_ || !database_->CreateDataFiles(host)) {
    startup_failure_ = StartupFailure::Database;
    return false;
  }
  // The installer's tables are only needed by the pages that use them, which
  // report the engine's error then; start-up goes on without them.
  database_->ProvisionInstallerTables(host);
  Current_Bench_UID = -1;
  return true;
}

void Application::FormClose(Host& host) {
  host.SetStatus("Deleting workfiles...");
  // A folder that other files keep alive is reported, and the program still
  // closes: the test files are gone either way.
  RemoveTestFiles(host, settings);
}

bool Application::ChangeDrive(Host& host, const std::string& mount_point, int size_selection) {
  if (!RemoveTestFiles(host, settings)) return false;
  settings.ReadTestFileStale = true;
  settings.WriteTestFileStale = true;
  SetTestDrive(settings, mount_point);
  SetTestSize(settings, size_selection);
  return true;
}

void Application::ChangeTestSize(int selection) {
  const int64_t before = settings.TestSizeGB;
  SetTestSize(settings, selection);
  if (settings.TestSizeGB != before) {
    settings.ReadTestFileStale = true;
    settings.WriteTestFileStale = true;
  }
}

DriveLabelTexts Application::DriveLabels() const {
  const DriveSpaceMiB space = DriveInfo(settings.TestDrive);
  const int level = settings.CompressionLevel;
  const bool known_level = level >= 0 && level < static_cast<int>(CompressionLevelNames.size());
  return {TestfileSizeLabel(settings),
          "Compression " + std::string(known_level ? CompressionLevelNames[level] : ""),
          DriveLabel(settings.TestDrive, space.total, space.free)};
}

std::string TestSizeText(const RunSettings& settings) { return std::to_string(settings.TestSizeGB) + "GB"; }

std::string TestfileSizeLabel(const RunSettings& settings) {
  return "Testfilename " + settings.ReadTestFileName + " " + TestSizeText(settings);
}

std::string DriveLabel(const std::string& drive, long double total_mib, long double free_mib) {
  std::string text = "Drive " + drive + " " + FormatFixed(total_mib / 1024, 1) + "/" + FormatFixed(free_mib / 1024, 1);
  if (total_mib != 0) text += "GB free (" + FormatFixed(free_mib / (total_mib / 100), 1) + "%)";
  return text;
}

std::string ClipboardLine(std::string_view nickname, long double read_points, long double write_points,
                          const RunSettings& settings) {
  return std::string(nickname) + ": Read " + FormatFixed(read_points, 2) + " Write " + FormatFixed(write_points, 2) +
         " Total :" + FormatFixed(read_points + write_points, 2) + " (" + Trimmed(settings.DriveModel) + " " +
         settings.DriveSizeText + "/" + Trimmed(settings.DriveFirmware) + ")";
}

}  // namespace zv
