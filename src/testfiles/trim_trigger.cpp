#include "testfiles/trim_trigger.h"

#include <cerrno>
#include <cstring>

#include "core/action_guard.h"
#include "platform/file_io.h"
#include "platform/free_space_trim.h"
#include "platform/owned_folder.h"
#include "sysinfo/drive_description.h"

namespace zv {
namespace {

constexpr int kMaxDeveloperTrimFiles = 128;

long double FreeGiB(const RunSettings& settings) { return DriveInfo(settings.TestDrive).free / 1024; }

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

std::string FreeSpaceTrimText(const std::string& mount_point) {
  const FreeSpaceTrim trim = TrimFreeSpace(mount_point);
  if (trim.done)
    return "FITRIM on " + mount_point + " trimmed " + std::to_string(trim.trimmed_bytes) + " bytes.";
  if (trim.error == EPERM || trim.error == EACCES)
    return "FITRIM on " + mount_point + " was not issued: it needs root.";
  if (trim.error == ENOTTY || trim.error == EOPNOTSUPP)
    return "FITRIM on " + mount_point + " was not issued: the file system or its device has no FITRIM.";
  return "FITRIM on " + mount_point + " failed: " + std::strerror(trim.error);
}

}  // namespace

std::string TrimFilePath(const RunSettings& settings, int32_t number) {
  return BenchFolder(settings) + "/" + TrimFileName(number);
}

TrimFileResult CreateTrimFile(RunSettings& settings, int64_t size_gib) {
  TrimFileResult result;
  result.path = TrimFilePath(settings, settings.TrimFileCounter);
  const std::shared_ptr<OwnedFolder> folder = UseBenchFolder(settings);
  result.error = folder->ok() ? CreateAllocatedFile(*folder, TrimFileName(settings.TrimFileCounter),
                                                    size_gib * kTrimFileBytes)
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
  long double free = FreeGiB(settings);
  if (free <= 1) {
    host.ShowMessage("There is not enough free space on drive " + drive + "\r\n" +
                     "A minimum of 1GB is required for running the \"TRIM\" procedure!");
    return false;
  }
  FolderLock lock;
  if (std::string error = PrepareFolder(settings, host, lock); !error.empty()) {
    host.ShowError(error);
    return false;
  }

  const int32_t first = settings.TrimFileCounter;
  TrimFileResult failed;
  while (free > 1) {
    host.SetStatus("Creating TRIM file " + std::to_string(settings.TrimFileCounter));
    host.ProcessMessages();
    const TrimFileResult result = CreateTrimFile(settings, 1);
    if (!result.created) {
      failed = result;
      break;
    }
    free = FreeGiB(settings);
  }
  host.SetStatus("Deleting TRIM files");
  // Only the numbers this action used: the next one may be a file that the
  // developer item of an earlier run left on purpose.
  for (int32_t n = first; n < settings.TrimFileCounter; ++n) DeleteBenchFile(settings, TrimFilePath(settings, n));
  host.SetStatus("");

  // The failed number left at most an empty file, which is gone too.
  const bool made_files = settings.TrimFileCounter - first > (failed.error != 0 ? 1 : 0);
  if (failed.error != 0) host.ShowMessage(FailureText(settings, failed));
  if (!made_files) return false;
  host.ShowMessage("Triggering TRIM completed on drive " + drive + "\r\n" + "\r\n" +
                   "All drives do not respond to the \"TRIM\" command!" + "\r\n" +
                   "If the drive responds, it could take minutes before the drive is ready and back to full speed." +
                   "\r\n\r\n" + FreeSpaceTrimText(drive));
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
    const TrimFileResult result = CreateTrimFile(settings, 1);
    if (!result.created) {
      DeleteBenchFile(settings, result.path);
      host.ShowMessage(FailureText(settings, result));
      return false;
    }
  }
  host.SetStatus("");
  return true;
}

}  // namespace zv
