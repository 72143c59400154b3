// SPDX-License-Identifier: GPL-3.0-or-later
#include "endurance/md5_verify.h"

#include <openssl/evp.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <memory>

#include "core/action_guard.h"
#include "core/text_format.h"
#include "platform/clock.h"
#include "platform/file_facts.h"
#include "platform/file_io.h"
#include "platform/owned_folder.h"
#include "platform/read_ahead.h"
#include "platform/trimmed.h"
#include "store/endurance_statements.h"

namespace zv::endurance {
namespace {

// 256 KiB per copy transfer.
constexpr size_t kCopyChunk = 262'144;
// 1 MiB reads: unbuffered, smaller ones leave the drive idle between them.
constexpr size_t kDigestChunk = size_t{1} << 20;
// Messages are pumped every 8 MiB digested, and a stop is looked for every 64 MiB. Both are tested
// as exact multiples of the bytes done, which whole 1 MiB chunks, or 256 KiB chunks in the copy,
// reach.
constexpr int64_t kPumpBytes = int64_t{8} << 20;
constexpr int64_t kStopLookBytes = int64_t{64} << 20;
constexpr uint32_t kUnbufferedFlags = kFlagNoBuffering | kAttributeNormal;
// Others may read the file while it is read, but may not write it.
constexpr OpenMode kReadDenyWrite{Access::Read, Share::Read, Disposition::OpenExisting, kUnbufferedFlags};
// Share::None keeps anyone else out of the copy while it is being written.
constexpr OpenMode kCreateExclusive{Access::ReadWrite, Share::None, Disposition::CreateAlways, kUnbufferedFlags};
constexpr long double kMiB = 1024.0L * 1024;

// No errno is passed, so a failed open here has error 0 and is never taken as lack of space.
TestFile OpenOrThrow(const std::string& path, const OpenMode& mode) {
  TestFile file = OpenTestFile(path, mode);
  if (!file.IsOpen()) throw FileOpenError("Cannot open file \"" + path + "\". " + file.OpenErrorText());
  return file;
}

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char ch) { return std::tolower(ch); });
  return text;
}

struct DigestFree {
  void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};

}  // namespace

std::optional<int64_t> UnbufferedCopy(Host& host, const std::string& source, const OwnedFolder& folder,
                                      std::string_view name) {
  // The buffer is aligned because unbuffered transfers require it.
  AlignedBuffer buffer(kCopyChunk);
  TestFile in = OpenOrThrow(source, kReadDenyWrite);
  const std::string target = folder.PathOf(name);
  // Only this user may read a copy of a file that may be private.
  TestFile out = folder.Open(name, kCreateExclusive, 0600);
  if (!out.IsOpen())
    throw FileOpenError("Cannot open file \"" + target + "\". " + out.OpenErrorText(), out.OpenError());
  const int64_t alignment = UnbufferedTransferUnit(folder.path());
  int64_t count = 0;
  bool rounded = false;
  for (;;) {
    const int64_t n = in.ReadAt(buffer.data(), kCopyChunk, count);
    // A copy cut short would later read as the drive corrupting the file.
    if (in.LastError() != 0)
      throw FileOpenError("Cannot read file \"" + source + "\". " + std::strerror(in.LastError()), in.LastError());
    if (n > 0) {
      // Unbuffered writes need whole transfer units. With n = 1000 and an alignment of 4096, 4096
      // bytes are written, including stale buffer bytes, but count grows by 1000. Truncate later
      // cuts the file back.
      const int64_t length = RoundUp(n, alignment);
      rounded = rounded || length != n;
      if (out.WriteAt(buffer.data(), static_cast<size_t>(length), count) != length) {
        // A short write with no errno is reported as ENOSPC.
        const int error = out.LastError() != 0 ? out.LastError() : ENOSPC;
        throw FileOpenError("Cannot write file \"" + target + "\". " + std::strerror(error), error);
      }
      count += n;
    }
    host.ProcessMessages();
    // A short read means end of file, so the stop check runs only after full chunks. A stop leaves
    // the partial copy for the caller to unlink.
    if (n < static_cast<int64_t>(kCopyChunk)) break;
    if (count % kStopLookBytes == 0 && host.StopRequested()) return std::nullopt;
  }
  // Flush comes before Truncate, so the rounded tail is on disk before it is cut.
  out.Flush();
  if (rounded) out.Truncate(count);
  out.Close();
  return count;
}

std::string FileMD5Hex(const std::string& path, Host* pump) {
  return FileMD5Hex(OpenOrThrow(path, kReadDenyWrite), UnbufferedTransferUnit(path), pump);
}

std::string FileMD5Hex(const OwnedFolder& folder, std::string_view name, Host* pump) {
  TestFile file = folder.Open(name, kReadDenyWrite);
  if (!file.IsOpen())
    throw FileOpenError("Cannot open file \"" + folder.PathOf(name) + "\". " + file.OpenErrorText(), file.OpenError());
  return FileMD5Hex(std::move(file), UnbufferedTransferUnit(folder.path()), pump);
}

std::string FileMD5Hex(TestFile file, int64_t alignment, Host* pump) {
  std::unique_ptr<EVP_MD_CTX, DigestFree> context(EVP_MD_CTX_new());
  // The context is freed by DigestFree on every exit, including throws.
  if (!context || EVP_DigestInit_ex(context.get(), EVP_md5(), nullptr) != 1) throw std::runtime_error("MD5 is unavailable");
  ChunkReadAhead reads(file, static_cast<int64_t>(kDigestChunk), alignment);
  for (;;) {
    const ChunkReadAhead::Chunk chunk = reads.Next();
    // A zero-byte chunk marks the end of the file.
    if (chunk.bytes == 0) break;
    // A read that fails or falls short leaves no digest: digesting what came
    // back would report the drive's error as a checksum mismatch at best.
    if (chunk.error != 0) {
      throw FileOpenError(std::string("Cannot read file. ") + std::strerror(chunk.error), chunk.error);
    }
    EVP_DigestUpdate(context.get(), chunk.data, static_cast<size_t>(chunk.bytes));
    // Done is called only after the chunk's data has been digested.
    reads.Done();
    if (pump == nullptr) continue;
    // Done is the end offset of this chunk. A chunk at 63 MiB ends at 64 MiB, so it both pumps and
    // checks for a stop.
    const int64_t done = chunk.offset + chunk.bytes;
    if (done % kPumpBytes == 0) pump->ProcessMessages();
    if (done % kStopLookBytes == 0 && pump->StopRequested()) return "";
  }
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_DigestFinal_ex(context.get(), digest, &length);
  // MD5 gives 16 bytes, which is 32 upper-case hex characters.
  return HexText(digest, length, HexCase::Upper);
}

bool IsMD5Text(const std::string& text) {
  // Either case is accepted, because MD5Verify compares lower-cased texts.
  return text.size() == 32 && std::all_of(text.begin(), text.end(), [](unsigned char ch) { return std::isxdigit(ch); });
}

void MD5Verify(EnduranceContext& c, int64_t loop_no) {
  const uint32_t t0 = TickCount();
  EnduranceTotals& t = c.totals;
  std::string status;
  const auto set_status = [&](std::string text) {
    status = std::move(text);
    c.host.SetStatus(status);
  };
  // finish shows runs/failed and appends the elapsed time to the current status. The early returns
  // on stop or an emptied source skip it.
  const auto finish = [&] {
    c.host.SetCaption(Cell::EnduranceMD5Runs,
                      FormatFixed(t.endurance_MD5_runs, 0) + " / " + FormatFixed(t.endurance_MD5_failed, 0));
    set_status(status + " " + ", Cost = " + std::to_string(TickElapsedMs(t0)) + "ms");
  };
  const std::string source = Trimmed(c.values.MD5_file_source);
  const std::string& checksum = c.values.MD5_file_CheckSum;
  // The checks run in order, and each failure ends the run uncounted except a bad checksum, which
  // is also written to the error log.
  if (source.empty() || !FileExists(source)) {
    set_status("No file specified for testing");
  } else if (RegularFileSize(source) == 0) {
    // Nothing a drive could corrupt: no copy is made, and no run counted.
    set_status("The MD5 source file " + source + " is empty");
  } else if (!IsMD5Text(checksum)) {
    set_status("The MD5 checksum must be 32 hexadecimal digits");
    c.error_log(status + ": \"" + checksum + "\"");
  } else {
    const EnduranceFolder held = UseEnduranceFolder(c.settings, c.host);
    const OwnedFolder& folder = *held.folder;
    // Another filesystem than the endurance folder's: the copy is what the
    // drive under test must return intact.
    const bool copy = !SameFileSystem(source, folder.path());
    // A copy or digest that fails is a verification that failed, not the
    // end of a run that may have days to go.
    const auto failed = [&](const FileOpenError& error) {
      if (copy) folder.Unlink(kMD5CopyName);
      ++t.endurance_MD5_runs;
      ++t.endurance_MD5_failed;
      const bool no_space = error.error == ENOSPC || error.error == EDQUOT;
      set_status(no_space ? "Insufficient space for MD5 testfile" : error.what());
      c.error_log(no_space ? status + ": " + error.what() : std::string(error.what()));
      if (loop_no == 0) c.host.ShowMessage(status);
      finish();
    };
    if (copy) {
      // The log row is inserted before copying, so a failed copy still gets its elapsed time
      // recorded below.
      const int64_t uid = store::InsertEnduranceLog(
          c.db(), {loop_no, "MD5-test", c.settings.CompressionLevel, DeduplicationColumn(c.settings)});
      set_status("Copying file...");
      c.host.ProcessMessages();
      const uint32_t t1 = TickCount();
      std::optional<int64_t> copied;
      try {
        copied = UnbufferedCopy(c.host, source, folder, kMD5CopyName);
      } catch (const FileOpenError& error) {
        store::UpdateEnduranceLogFiles(c.db(), uid, 0, 0, TickElapsedMs(t1), TickElapsedMs(t1) / 1000.0);
        failed(error);
        return;
      }
      // nullopt means stopped: the partial copy is removed, nothing is counted, and finish is
      // skipped.
      if (!copied) {
        folder.Unlink(kMD5CopyName);
        set_status("");
        return;
      }
      const int64_t size = *copied;
      const uint32_t t2 = TickCount();
      if (size <= 0) {
        // The source was emptied meanwhile: the empty copy goes too.
        folder.Unlink(kMD5CopyName);
        c.host.ShowMessage("Insufficient space for MD5 testfile");
        return;
      }
      // size is in bytes: 512 MiB adds 0.5 GiB and about 0.000488 TiB.
      t.endurance_GB_written += size / (kMiB * 1024);
      t.endurance_TB_written += size / (kMiB * kMiB);
      set_status("File copied...");
      c.host.ProcessMessages();
      c.host.SetCaption(Cell::EnduranceGiBWritten, FormatFixed(t.endurance_GB_written, 2));
      c.host.SetCaption(Cell::EnduranceTiBWritten, FormatFixed(t.endurance_TB_written, 4));
      const long double seconds = std::chrono::duration<long double>(WallClock::now() - t.endurance_started).count();
      const long double session_mib = (t.endurance_GB_written - t.endurance_GB_written_start_session) * 1024;
      // The average is MiB written this session divided by the seconds since the endurance run
      // started; it is 0 when no time has passed.
      c.host.SetCaption(Cell::EnduranceAvgMBs, FormatFixed(seconds > 0 ? session_mib / seconds : 0, 2));
      store::UpdateEnduranceLogFiles(c.db(), uid, 1, static_cast<double>(size / kMiB), TickDifferenceMs(t1, t2),
                                     TickDifferenceMs(t1, t2) / 1000.0);
    }
    set_status("Testing file...");
    c.host.ProcessMessages();
    set_status("Performing MD5 on file...");
    c.host.ProcessMessages();
    std::string digest;
    try {
      // The digest is upper-case hex, so it is lowered here to match the lowered checksum.
      digest = Lower(copy ? FileMD5Hex(folder, kMD5CopyName, &c.host) : FileMD5Hex(source, &c.host));
    } catch (const FileOpenError& error) {
      // The path is added because the open-file overload's read error does not name the file.
      failed(FileOpenError((copy ? folder.PathOf(kMD5CopyName) : source) + ": " + error.what(), error.error));
      return;
    }
    // The copy goes whether or not the digest matches.
    if (copy) folder.Unlink(kMD5CopyName);
    // An empty digest means stopped: the run goes uncounted.
    if (digest.empty()) {
      set_status("");
      return;
    }
    ++t.endurance_MD5_runs;
    // On a mismatch the status stays "Performing MD5 on file..." and finish adds the cost to it.
    if (digest != Lower(checksum)) {
      c.error_log("Checksum error " + digest + " vs " + Lower(checksum));
      ++t.endurance_MD5_failed;
    } else {
      set_status("MD5 checksum compares");
    }
  }
  finish();
}

bool RunMD5Test(EnduranceContext& c) {
  // Only one action may hold the slot, so a second one is refused with a message.
  ActionGuard guard(c.settings);
  if (!guard.acquired()) {
    c.host.ShowMessage(kActionBusyMessage);
    return false;
  }
  try {
    MD5Verify(c, 0);
  } catch (const std::exception& e) {
    c.host.ShowError(e.what());
    return false;
  }
  return true;
}

}  // namespace zv::endurance
