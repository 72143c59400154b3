// SPDX-License-Identifier: GPL-3.0-or-later
#include "testfiles/trim_trigger.h"

#include <cerrno>
#include <cstring>
#include <vector>

#include "core/action_guard.h"
#include "core/text_format.h"
#include "platform/file_io.h"
#include "platform/free_space_trim.h"
#include "platform/owned_folder.h"
#include "platform/volumes.h"

namespace zv {
namespace {

constexpr int kMaxDeveloperTrimFiles = 128;

// What a user without root's reserve may still fill (f_bavail), not all the
// free blocks: filling root's reserve too would leave the volume briefly 100 %
// full for everyone, the system's own writes included.
// Counted in whole MiB, as the drive's free space is everywhere else.
long double FreeGiB(const RunSettings& settings) {
  return static_cast<long double>(QueryVolumeSpace(settings.TestDrive).available_bytes / (1024 * 1024)) / 1024;
}

// The benchmark folder, ours and held for the action, and named as the
// place the TRIM files go; "" or the message.
std::string PrepareFolder(RunSettings& settings, Host& host, FolderLock& lock) {
  const std::shared_ptr<OwnedFolder> folder = UseBenchFolder(settings);
  if (!folder->ok()) return folder->error();
  lock = folder->TryLock();
  if (!lock.held()) return lock.error();
  host.Announce(folder->notice().empty() ? "TRIM files in " + folder->path() : folder->notice());
  return {};
}

std::string TrimFileName(int32_t number) { return "KVT_" + std::to_string(number) + ".TRM"; }

std::string FailureText(const RunSettings& settings, const TrimFileResult& result) {
  if (result.error == EOPNOTSUPP)
    return "The file system of drive " + settings.TestDrive +
           " can't allocate space without writing it (no fallocate), so TRIM can't be triggered there.";
  return "Could not create the TRIM file " + result.path + ": " + std::strerror(result.error);
}

struct FreeSpaceTrimOutcome {
  bool done = false;
  std::string text;
};

// Commits the deletions first: FITRIM skips blocks whose release the journal
// has not yet committed, which right after the deletes is most of them.
FreeSpaceTrimOutcome TrimFreeSpaceOf(const OwnedFolder& folder, const std::string& mount_point) {
  if (const int error = SyncFileSystem(folder); error != 0)
    return {false, "FITRIM on " + mount_point + " was not issued: syncfs failed: " + std::strerror(error)};
  const FreeSpaceTrim trim = TrimFreeSpace(mount_point);
  if (trim.done) return {true, "FITRIM on " + mount_point + " trimmed " + std::to_string(trim.trimmed_bytes) + " bytes."};
  if (trim.error == EPERM || trim.error == EACCES)
    return {false, "FITRIM on " + mount_point + " was not issued: it needs root."};
  if (trim.error == ENOTTY || trim.error == EOPNOTSUPP)
    return {false, "FITRIM on " + mount_point + " was not issued: the file system or its device has no FITRIM."};
  return {false, "FITRIM on " + mount_point + " failed: " + std::strerror(trim.error)};
}

}  // namespace

std::string TrimFilePath(const RunSettings& settings, int32_t number) {
  return BenchFolder(settings) + "/" + TrimFileName(number);
}

TrimFileResult CreateTrimFile(RunSettings& settings, int64_t size_gib, ExistingFile existing) {
  TrimFileResult result;
  result.path = TrimFilePath(settings, settings.TrimFileCounter);
  const std::shared_ptr<OwnedFolder> folder = UseBenchFolder(settings);
  result.error = folder->ok() ? CreateAllocatedFile(*folder, TrimFileName(settings.TrimFileCounter),
                                                    size_gib * kTrimFileBytes, existing)
                              : EACCES;
  result.created = result.error == 0;
  ++settings.TrimFileCounter;
  return result;
}

bool TriggerTrim(RunSettings& settings, Host& host) {
  ActionGuard guard(settings);
  if (!guard.acquired()) {
    host.ShowMessage(kActionBusyMessage);
    return false;
  }
  const std::string& drive = settings.TestDrive;
  if (!host.AskYesNo("Confirm", "Do you want to trigger TRIM on drive " + drive + "?\r\n" +
                                    "It will trigger TRIM on most drives that support TRIM."))
    return false;
  if (const std::string kind = MemoryFileSystemAt(drive); !kind.empty()) {
    host.ShowMessage("Drive " + drive + " is a " + kind +
                     " file system, kept in memory: it has no blocks to trim, so TRIM is not triggered there.");
    return false;
  }
  // Said also where the question is answered in advance (--yes).
  if (!MayTrimFreeSpace()) {
    host.Announce("FITRIM needs root, and this program does not run as root: the free space of drive " + drive +
                  " would be filled and freed, but not trimmed now.");
    if (!host.AskYesNo("Confirm", "FITRIM needs root. Do you want to fill and free the free space anyway?"))
      return false;
  }
  long double free = FreeGiB(settings);
  if (free <= 1) {
    host.ShowMessage("There is not enough free space on drive " + drive + "\r\n" +
                     "A minimum of 1GB is required for running the \"TRIM\" procedure!\r\n" +
                     "Needed: more than 1GB; free: " + FormatFixed(free, 2) + "GB.");
    return false;
  }
  FolderLock lock;
  if (std::string error = PrepareFolder(settings, host, lock); !error.empty()) {
    host.ShowError(error);
    return false;
  }
  const std::shared_ptr<OwnedFolder> folder = UseBenchFolder(settings);

  // Only the files this action made are deleted: a number already there is
  // a file that the developer item left on purpose, perhaps in an earlier
  // process, whose counter also started at 1.
  std::vector<std::string> made;
  TrimFileResult failed;
  bool stopped = false;
  while (free > 1) {
    host.SetStatus("Creating TRIM file " + std::to_string(settings.TrimFileCounter));
    host.ProcessMessages();
    if (host.StopRequested()) {
      stopped = true;
      break;
    }
    const int32_t number = settings.TrimFileCounter;
    TrimFileResult result = CreateTrimFile(settings, 1, ExistingFile::Keep);
    if (result.error == EEXIST) {
      folder->Keep(TrimFileName(number));
      continue;
    }
    if (!result.created) {
      failed = std::move(result);
      break;
    }
    made.push_back(std::move(result.path));
    free = FreeGiB(settings);
  }
  host.SetStatus("Deleting TRIM files");
  // The failed number left at most an empty file of ours, which goes too.
  if (failed.error != 0) DeleteBenchFile(settings, failed.path);
  for (const std::string& path : made) DeleteBenchFile(settings, path);
  host.SetStatus("");

  if (stopped) {
    host.ShowMessage("TRIM stopped on drive " + drive + ": the " + std::to_string(made.size()) +
                     " TRIM files made are deleted, nothing was trimmed.");
    return false;
  }
  if (failed.error == EOPNOTSUPP && made.empty()) {
    // Nothing can be filled, but the blocks the file system already knows to
    // be free can still be trimmed.
    if (!host.AskYesNo("Confirm", FailureText(settings, failed) + "\r\n" +
                                      "Do you want to issue FITRIM alone? It trims the space drive " + drive +
                                      " already has free."))
      return false;
    const FreeSpaceTrimOutcome trim = TrimFreeSpaceOf(*folder, drive);
    host.ShowMessage(trim.text);
    return trim.done;
  }
  if (failed.error != 0) host.ShowMessage(FailureText(settings, failed));
  if (made.empty()) return false;
  // Done means trimmed: space filled and freed without FITRIM (no root, a
  // device without it) is said as such, and the action failed.
  const FreeSpaceTrimOutcome trim = TrimFreeSpaceOf(*folder, drive);
  if (!trim.done) {
    host.ShowMessage("The free space of drive " + drive + " was filled and freed, but not trimmed: " + trim.text);
    return false;
  }
  host.ShowMessage("Triggering TRIM completed on drive " + drive + "\r\n" + "\r\n" +
                   "All drives do not respond to the \"TRIM\" command!" + "\r\n" +
                   "If the drive responds, it could take minutes before the drive is ready and back to full speed." +
                   "\r\n\r\n" + trim.text);
  return failed.error == 0;
}

bool CreateTrimFiles(RunSettings& settings, Host& host) {
  ActionGuard guard(settings);
  if (!guard.acquired()) {
    host.ShowMessage(kActionBusyMessage);
    return false;
  }
  FolderLock lock;
  bool folder_ready = false;
  for (int i = 0; i < kMaxDeveloperTrimFiles; ++i) {
    if (FreeGiB(settings) <= 1) {
      host.ShowMessage("Out of disk space!");
      return false;
    }
    if (!folder_ready) {
      if (std::string error = PrepareFolder(settings, host, lock); !error.empty()) {
        host.ShowError(error);
        return false;
      }
      folder_ready = true;
    }
    host.SetStatus("Creating TRIM file " + std::to_string(settings.TrimFileCounter));
    host.ProcessMessages();
    const int32_t number = settings.TrimFileCounter;
    const TrimFileResult result = CreateTrimFile(settings, 1);
    if (!result.created) {
      DeleteBenchFile(settings, result.path);
      host.ShowMessage(FailureText(settings, result));
      return false;
    }
    // Left on purpose: the end of the session must not take it with the test files.
    UseBenchFolder(settings)->Keep(TrimFileName(number));
  }
  host.SetStatus("");
  return true;
}

}  // namespace zv
