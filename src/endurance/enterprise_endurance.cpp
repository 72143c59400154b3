// SPDX-License-Identifier: GPL-3.0-or-later
#include "endurance/enterprise_endurance.h"

#include <cerrno>
#include <cstring>
#include <cmath>
#include <optional>

#include "core/action_guard.h"
#include "core/text_format.h"
#include "platform/clock.h"
#include "platform/file_facts.h"
#include "platform/file_io.h"
#include "platform/owned_folder.h"
#include "platform/volumes.h"
#include "store/endurance_statements.h"
#include "testfiles/test_data.h"
#include "testfiles/test_files.h"

namespace zv::endurance {
namespace {

constexpr int64_t kBlock4M = 4'194'304;
constexpr int64_t kBlock4K = 4096;
constexpr int64_t kMinFreeBytes = 8 * 1024 * 1024;
constexpr long double kMiB = 1024.0L * 1024;
constexpr long double kGiB = kMiB * 1024;

long double Rate(long double mib, uint32_t ms) { return ms > 0 ? mib / (ms / 1000.0L) : 0; }

// Rates compare by their one-decimal rounding, as they are stored.
bool RateChanged(long double rate, long double& remembered) {
  if (std::round(rate * 10) == std::round(remembered * 10)) return false;
  remembered = rate;
  return true;
}

int64_t AvailableBytes(const std::string& path) {
  const VolumeSpace space = QueryVolumeSpace(path);
  return space.ok ? space.available_bytes : 0;
}

// The action's guard, refusing through the host while another action runs.
bool Refused(const ActionGuard& guard, Host& host) {
  if (guard.acquired()) return false;
  host.ShowMessage(kActionBusyMessage);
  return true;
}

void SeedForRandomIo(BenchRandom& random) {
  random.ReseedFromClock();
  random.SetSeed(random.NextInt(3333));
}

bool OpenFailed(Host& host, const TestFile& file, const std::string& path) {
  if (file.IsOpen()) return false;
  host.ShowMessage("Error!");
  host.SetStatus("Error! " + path + ": " + file.OpenErrorText());
  return true;
}

// The closing displays of a random write or read.
void ShowRandomResult(EnduranceContext& c, Cell moved_cell, long double mib, uint32_t ms) {
  c.totals.EnterpriseMiBTotal += mib;
  c.host.SetCaption(Cell::EnterpriseMiBs, FormatFixed(Rate(mib, ms), 2));
  c.host.SetCaption(moved_cell, FormatFixed(c.totals.EnterpriseMiBTotal, 2));
  c.host.SetCaption(Cell::EnterpriseElapsed, FormatFixed(ms / 1000.0L, 2));
  c.host.ProcessMessages();
}

}  // namespace

std::string BigFilePath(const EnduranceContext& context) {
  return EnduranceFolderPath(context.settings) + "/" + std::string(kBigFileName);
}

namespace {

// The endurance folder when it is there, without making it.
std::shared_ptr<OwnedFolder> ExistingEnduranceFolder(const RunSettings& settings) {
  if (settings.Folders.test && settings.Folders.test->ok()) return settings.Folders.test;
  return OwnedFolder::OpenExisting(settings.TestRoot, kTestFolderName);
}

int64_t BigFileSize(const RunSettings& settings) {
  const std::shared_ptr<OwnedFolder> folder = ExistingEnduranceFolder(settings);
  return folder ? folder->FileSize(kBigFileName) : -1;
}

// The endurance folder held for an action; nothing, its reason shown, when
// it can't be had.
std::optional<EnduranceFolder> HoldOrShowWhyNot(EnduranceContext& c) {
  try {
    return UseEnduranceFolder(c.settings, c.host);
  } catch (const EnduranceFolderError& e) {
    c.host.ShowError(e.what());
    return std::nullopt;
  }
}

// What a user may still write on the drive under test.
int64_t FreeBytes(const RunSettings& settings) {
  const std::shared_ptr<OwnedFolder> folder = ExistingEnduranceFolder(settings);
  return folder ? folder->AvailableBytes() : AvailableBytes(settings.TestRoot);
}

}  // namespace

int64_t SkewedOffset(BenchRandom& random, int64_t range) {
  int64_t v = static_cast<int64_t>(random.NextReal() * static_cast<double>(range));
  if (v >= range) v = range - 1;
  if (v % 2 == 0) v /= 4;
  return v - v % kBlock4K;
}

void OpenEnterprisePage(EnduranceContext& c) {
  c.totals.EnterpriseFileSize = BigFileSize(c.settings);
  c.host.SetCaption(Cell::EnterpriseGiBFree, FormatFixed(FreeBytes(c.settings) / kGiB, 2));
  // No file yet reads as after "Delete testfile", not as a size of -1 byte.
  c.host.SetCaption(Cell::EnterpriseFileSize, c.totals.EnterpriseFileSize < 0 ? std::string("<n/a>")
                                                                           : FormatFixed(c.totals.EnterpriseFileSize / kGiB, 2));
}

bool FillDrive(EnduranceContext& c, const OwnedFolder& folder, int64_t& bytes, uint32_t& ms) {
  bytes = 0;
  ms = 0;
  int64_t writes = 0;
  const std::string path = folder.PathOf(kBigFileName);
  c.host.SetStatus("Creating testfile...");
  c.host.ProcessMessages();
  TestFile file =
      folder.Open(kBigFileName, {Access::ReadWrite, Share::ReadWrite, Disposition::CreateAlways, kSequentialReadFlags});
  if (!file.IsOpen()) {
    c.host.ShowMessage("Error creating testfile!");
    c.host.SetStatus(path + ": " + file.OpenErrorText());
    return false;
  }
  FillDataBuffer(c.settings.CompressionLevel, ProcessRandom());
  const uint8_t* data = DataBuffer().data();
  c.host.SetFill(kSeqWriteRow.mbs, kColorRed);
  c.host.Repaint(kSeqWriteRow.mbs);
  const uint32_t t0 = TickCount();
  long double remembered = 0;
  int write_error = 0;
  for (;;) {
    const int64_t written = file.WriteAt(data, kBlock4M, bytes);
    // A full disk ends the fill as planned; any other refused or short write
    // ends it too, as the next unbuffered write could not go on from there.
    const bool write_ended = written != kBlock4M;
    if (write_ended) write_error = file.LastError();
    bytes += written;
    ++writes;
    c.host.SetStatus(FormatFixed(bytes / kGiB, 2) + "GB written");
    c.host.ProcessMessages();
    if (writes % 10 == 0) {
      const uint32_t e = TickElapsedMs(t0);
      c.host.SetCaption(Cell::EnterpriseMiBsSeq, FormatFixed(Rate(bytes / kMiB, e), 2));
      c.host.SetCaption(Cell::EnterpriseElapsed, FormatFixed(e / 1000.0L, 2));
      if (e > 0 && RateChanged(Rate(bytes / kMiB, e), remembered))
        c.database.LoggMBS("SEQ 4MB Write", e / 1000, writes, remembered, bytes / kMiB);
    }
    // The free space of the drive that holds the file, as a user may use it:
    // the blocks reserved for the system stay free.
    if (c.host.StopRequested() || write_ended || folder.AvailableBytes() < kMinFreeBytes) break;
  }
  const uint32_t e = TickElapsedMs(t0);
  ms = e;
  if (e > 0) c.database.LoggMBS("SEQ 4MB Write", e / 1000, writes, Rate(bytes / kMiB, e), bytes / kMiB);
  file.Flush();
  file.Close();
  c.host.SetCaption(Cell::EnterpriseElapsed, FormatFixed(e / 1000.0L, 2));
  ShowSeq4MWriteRow(c.host, bytes, e);
  if (write_error != 0 && write_error != ENOSPC) c.host.SetStatus(path + ": " + std::strerror(write_error));
  c.host.ProcessMessages();
  SleepMs(250);
  return write_error == 0 || write_error == ENOSPC;
}

bool FillDriveAction(EnduranceContext& c) {
  ActionGuard guard(c.settings);
  if (Refused(guard, c.host)) return false;
  try {
    const int64_t uid = store::InsertEnduranceLog(
        c.db(), {0, "Fill-Drive", c.settings.CompressionLevel, DeduplicationColumn(c.settings)});
    const uint32_t t0 = TickCount();
    int64_t bytes = 0;
    uint32_t write_ms = 0;
    bool created = false;
    std::string folder_error;
    try {
      const EnduranceFolder held = UseEnduranceFolder(c.settings, c.host);
      created = FillDrive(c, *held.folder, bytes, write_ms);
    } catch (const EnduranceFolderError& e) {
      folder_error = e.what();
    }
    // The row is completed also when the fill could not start.
    const uint32_t ms = TickElapsedMs(t0);
    store::UpdateEnduranceLogFiles(c.db(), uid, 1, static_cast<double>(bytes / kMiB), ms, ms / 1000.0);
    if (!folder_error.empty()) throw EnduranceFolderError(folder_error);
    c.host.SetCaption(Cell::EnterpriseFileSize, FormatFixed(bytes / kGiB, 2));
    c.host.SetCaption(Cell::EnterpriseGiBFree, FormatFixed(FreeBytes(c.settings) / kGiB, 2));
    // The rate of the writing alone: the action's time also holds the
    // flush, the closing pause and the database rows.
    c.host.SetCaption(Cell::EnterpriseMiBsSeq, FormatFixed(Rate(bytes / kMiB, write_ms), 2));
    return created;
  } catch (const std::exception& e) {
    c.host.ShowError(e.what());
    return false;
  }
}

bool DeleteBigFile(EnduranceContext& c) {
  ActionGuard guard(c.settings);
  if (Refused(guard, c.host)) return false;
  // Only through the folder held as ours, under its lock: never a file that a
  // link at the folder's name leads to, nor one another run is using.
  const std::optional<EnduranceFolder> held = HoldOrShowWhyNot(c);
  if (!held) return false;
  // An earlier fill may have written into another folder of ours beside the
  // name (the name was someone else's then): that file is ours to delete.
  bool deleted = false;
  for (const std::shared_ptr<OwnedFolder>& folder : OwnedFolder::OpenAllExisting(c.settings.TestRoot, kTestFolderName)) {
    if (!folder->HoldsFile(kBigFileName)) continue;
    const bool is_held = folder->path() == held->folder->path();
    const FolderLock lock = is_held ? FolderLock() : folder->TryLock();
    if (!is_held && !lock.held()) {
      c.host.ShowError(lock.error());
      continue;
    }
    deleted = folder->Unlink(kBigFileName) || deleted;
    if (!is_held) folder->RemoveIfEmpty();
  }
  if (!deleted) return false;
  c.host.SetCaption(Cell::EnterpriseFileSize, "<n/a>");
  c.host.SetCaption(Cell::EnterpriseGiBFree, FormatFixed(held->folder->AvailableBytes() / kGiB, 2));
  return true;
}

bool EnterpriseRandomWrite(EnduranceContext& c) {
  ActionGuard guard(c.settings);
  if (Refused(guard, c.host)) return false;
  const std::optional<EnduranceFolder> held = HoldOrShowWhyNot(c);
  if (!held) return false;
  const std::string path = held->folder->PathOf(kBigFileName);
  BenchRandom& random = ProcessRandom();
  AlignedBuffer block(kBlock4K);
  const std::span<uint8_t> bytes_of_block{block.data(), block.size()};
  FillBlock4KFixed(bytes_of_block, Level2Row::Fixed, c.settings.CompressionLevel, random);
  SeedForRandomIo(random);
  c.totals.EnterpriseFileSize = held->folder->FileSize(kBigFileName);
  const int64_t range = c.totals.EnterpriseFileSize;
  if (range < 0) {
    c.host.ShowMessage("Error!");
    c.host.SetStatus("Error! " + path + ": no such file");
    return false;
  }
  TestFile file = held->folder->Open(
      kBigFileName, {Access::ReadWrite, Share::ReadWrite, Disposition::OpenExisting, c.settings.RandomIOFlags});
  if (OpenFailed(c.host, file, path)) return false;
  c.host.ProcessMessages();
  int64_t total = 0;
  int64_t ios = 0;
  long double remembered = 0;
  const uint32_t t0 = TickCount();
  int write_error = 0;
  bool failed = false;
  try {
    for (;;) {
      const int64_t written = file.WriteAt(block.data(), kBlock4K, SkewedOffset(random, range));
      total += written;
      // A refused or short write ends the run: what follows would measure
      // failures, not a drive.
      if (written != kBlock4K) {
        write_error = file.LastError() != 0 ? file.LastError() : EIO;
        break;
      }
      ++ios;
      if (ios % 100 == 0) {
        const uint32_t e = TickElapsedMs(t0);
        if (e > 0) {
          const long double r = Rate(total / kMiB, e);
          c.host.SetCaption(Cell::EnterpriseMiBs, FormatFixed(r, 2));
          if (RateChanged(r, remembered) && ios % 500 == 0) c.database.LoggMBS("4K RW", e / 1000, ios, r, total / kMiB);
        }
        c.host.SetCaption(Cell::EnterpriseMiBWritten, FormatFixed(total / kMiB, 2));
        c.host.SetCaption(Cell::EnterpriseElapsed, FormatFixed(e / 1000.0L, 2));
        c.host.ProcessMessages();
      }
      FillBlock4KFixed(bytes_of_block, Level2Row::Fixed, c.settings.CompressionLevel, random);
      if (total / kMiB >= range / 1024.0L) break;
      if (TickElapsedMs(t0) > c.settings.EnterpriseRandomWriteMs || c.host.StopRequested()) break;
    }
  } catch (const std::exception& e) {
    c.host.ShowError(e.what());
    failed = true;
  }
  file.Flush();
  file.Close();
  ShowRandomResult(c, Cell::EnterpriseMiBWritten, total / kMiB, TickElapsedMs(t0));
  if (failed) return false;
  if (write_error != 0) {
    c.host.ShowMessage("Error!");
    c.host.SetStatus("Error! " + path + ": " + std::strerror(write_error));
    return false;
  }
  return true;
}

bool EnterpriseRandomRead(EnduranceContext& c, const std::string& device) {
  ActionGuard guard(c.settings);
  if (Refused(guard, c.host)) return false;
  BenchRandom& random = ProcessRandom();
  SeedForRandomIo(random);
  TestFile file = OpenTestFile(device, {Access::Read, Share::ReadWrite, Disposition::OpenExisting, c.settings.RandomIOFlags});
  if (OpenFailed(c.host, file, device)) return false;
  // The offsets stay on the device that is read: a named device smaller
  // than the drive under test would otherwise be read past its end.
  const int64_t named_size = FileOrDeviceSize(device);
  c.totals.EnterpriseFileSize = named_size > 0 ? named_size : c.settings.PhysicalDriveSize;
  const int64_t range = c.totals.EnterpriseFileSize;
  if (range < kBlock4K) {
    c.host.ShowMessage("Error!");
    c.host.SetStatus("Error! " + device + ": its size is unknown");
    return false;
  }
  AlignedBuffer buffer(kBlock4K);
  c.host.ProcessMessages();
  int64_t total = 0;
  int64_t ios = 0;
  long double remembered = 0;
  const uint32_t t0 = TickCount();
  uint32_t last_pump_ms = 0;
  try {
    for (;;) {
      total += file.ReadAt(buffer.data(), kBlock4K, SkewedOffset(random, range));
      ++ios;
      const uint32_t now_ms = TickElapsedMs(t0);
      // 5000 reads of a disk with heads take most of a minute: Stop is
      // looked at every tenth of a second, not only at the checkpoints.
      if (now_ms - last_pump_ms >= 100) {
        last_pump_ms = now_ms;
        c.host.ProcessMessages();
      }
      if (ios % 5000 == 0) {
        const uint32_t e = now_ms;
        if (e > 0) {
          const long double r = Rate(total / kMiB, e);
          c.host.SetCaption(Cell::EnterpriseMiBs, FormatFixed(r, 2));
          if (RateChanged(r, remembered)) c.database.LoggMBS("4K PHD-RR", e / 1000, ios, r, total / kMiB);
        }
        c.host.SetCaption(Cell::EnterpriseMiBRead, FormatFixed(total / kMiB, 2));
        c.host.SetCaption(Cell::EnterpriseElapsed, FormatFixed(e / 1000.0L, 2));
        c.host.ProcessMessages();
      }
      if (total / kMiB >= range / 1024.0L) break;
      if (now_ms > c.settings.EnterpriseRandomWriteMs || c.host.StopRequested()) break;
    }
  } catch (const std::exception& e) {
    c.host.ShowError(e.what());
  }
  file.Close();
  ShowRandomResult(c, Cell::EnterpriseMiBRead, total / kMiB, TickElapsedMs(t0));
  return true;
}

}  // namespace zv::endurance
