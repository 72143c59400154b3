// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/run_settings.h"

#include <cstdlib>
#include <filesystem>

#include "platform/file_facts.h"
#include "platform/volumes.h"

namespace zv {
namespace {

// Test sizes in GB, indexed by a 1-based selection: selection 5 is 8 GB.
constexpr std::array<int64_t, 10> kSizeBySelection{1, 2, 3, 4, 8, 12, 16, 32, 60, 64};

}  // namespace

// An out-of-range selection, including the 0 that TestSizeSelection returns, becomes 1, which is 1
// GB. Both file names share the same base, with "R" or "W" before ".tst".
void SetTestSize(RunSettings& settings, int selection) {
  if (selection < 1 || selection > static_cast<int>(kSizeBySelection.size())) selection = 1;
  settings.TestSizeGB = kSizeBySelection[selection - 1];
  const std::string base = BenchFolder(settings) + "/" + settings.TestFileBaseNames[selection - 1];
  settings.ReadTestFileName = base + "R" + ".tst";
  settings.WriteTestFileName = base + "W" + ".tst";
}

// Returns the 1-based selection, or 0 for an unlisted size; through SetTestSize, an unlisted 5 GB
// becomes 1 GB.
int TestSizeSelection(int64_t size_gb) {
  for (size_t i = 0; i < kSizeBySelection.size(); ++i) {
    if (kSizeBySelection[i] == size_gb) return static_cast<int>(i) + 1;
  }
  return 0;
}

// An opened folder's own path wins. Otherwise TestRoot and the folder name are joined by a single
// slash, so "/mnt/x" and "/mnt/x/" give the same folder.
std::string BenchFolder(const RunSettings& settings) {
  if (settings.Folders.bench && settings.Folders.bench->ok()) return settings.Folders.bench->path();
  const std::string& root = settings.TestRoot;
  return root + (!root.empty() && root.back() == '/' ? "" : "/") + kBenchFolderName;
}

namespace {

// Reopens only when nothing is held or the held folder failed; a working folder is reused as it
// is.
std::shared_ptr<OwnedFolder> UseFolder(std::shared_ptr<OwnedFolder>& held, const std::string& root, const char* name) {
  // A folder that could not be had is tried again by the next action.
  if (!held || !held->ok()) held = OwnedFolder::OpenOrCreate(root, name);
  return held;
}

}  // namespace

// Returns the bare name only for a path directly inside the opened bench folder. With prefix
// "/m/b/", the path "/m/b/a/c" gives "", as does any path when no folder is open.
std::string BenchEntry(const RunSettings& settings, const std::string& path) {
  const std::shared_ptr<OwnedFolder>& folder = settings.Folders.bench;
  if (!folder || !folder->ok()) return {};
  const std::string prefix = folder->path() + "/";
  if (!path.starts_with(prefix)) return {};
  const std::string name = path.substr(prefix.size());
  return name.find('/') == std::string::npos ? name : std::string();
}

// Before opening, the path is built from TestRoot. If the opened folder's path differs, the test
// file names are rebuilt so BenchEntry can match them.
std::shared_ptr<OwnedFolder> UseBenchFolder(RunSettings& settings) {
  const std::string before = BenchFolder(settings);
  std::shared_ptr<OwnedFolder> folder = UseFolder(settings.Folders.bench, settings.TestRoot, kBenchFolderName);
  if (folder->ok() && folder->path() != before) SetTestSize(settings, TestSizeSelection(settings.TestSizeGB));
  return folder;
}

std::shared_ptr<OwnedFolder> UseTestFolder(RunSettings& settings) {
  return UseFolder(settings.Folders.test, settings.TestRoot, kTestFolderName);
}

TestFile OpenBenchFile(const RunSettings& settings, const std::string& path, const OpenMode& mode) {
  const std::string name = BenchEntry(settings, path);
  if (name.empty()) return OpenTestFileIn(-1, "", mode, path);  // fails with EINVAL
  return settings.Folders.bench->Open(name, mode);
}

// Returns -1 for a path outside the bench folder.
int64_t BenchFileSize(const RunSettings& settings, const std::string& path) {
  const std::string name = BenchEntry(settings, path);
  return name.empty() ? -1 : settings.Folders.bench->FileSize(name);
}

// A path outside the bench folder counts as removed, since nothing of it is in the folder.
bool DeleteBenchFile(const RunSettings& settings, const std::string& path) {
  const std::string name = BenchEntry(settings, path);
  return name.empty() ? true : settings.Folders.bench->Unlink(name);
}

// Prefers a writable mount point. Failing that, it takes HOME, resolved, but only if HOME is on
// that mount and writable; otherwise it keeps the mount point anyway.
std::string SelectTestRoot(const std::string& mount_point) {
  if (FolderWritable(mount_point)) return mount_point;
  const char* home = std::getenv("HOME");
  if (home != nullptr && *home != '\0' && MountPointOf(home) == mount_point && FolderWritable(home)) {
    return ResolvedPath(home);
  }
  return mount_point;
}

// Clearing Folders drops the old handles so UseFolder opens anew under the new root. TestRoot must
// be set before SetTestSize, because BenchFolder then falls back to it.
void SetTestDrive(RunSettings& settings, const std::string& mount_point) {
  settings.Folders = {};
  settings.TestDrive = mount_point;
  settings.TestRoot = SelectTestRoot(mount_point);
  SetTestSize(settings, TestSizeSelection(settings.TestSizeGB));
}

// As SetTestDrive, except the drive is derived from the resolved folder instead of the other way
// round.
void SetTestFolder(RunSettings& settings, const std::string& folder) {
  settings.Folders = {};
  settings.TestRoot = ResolvedPath(folder);
  settings.TestDrive = MountPointOf(settings.TestRoot);
  SetTestSize(settings, TestSizeSelection(settings.TestSizeGB));
}

}  // namespace zv
