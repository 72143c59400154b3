// SPDX-License-Identifier: GPL-3.0-or-later
#include "filedist/distribution_scan.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <exception>

#include "core/text_format.h"
#include "platform/clock.h"
#include "platform/file_facts.h"
#include "platform/volumes.h"
#include "store/filedist_statements.h"

namespace zv::filedist {
namespace {

// The file search excluded no attribute: files of every kind were asked for.
constexpr int64_t kExcludedAttributes = 0;
// Each 1000th file found updates the found label and processes pending window messages; the check
// runs after SizeTallies::Add, so it fires at counts 1000, 2000 and so on.
constexpr int64_t kProgressEvery = 1000;

}  // namespace

// Builds "YYYY-MM-DD HH:MM:SS.mmm", 23 characters, in text_. The date and time part is rebuilt
// only when the second changes, and the milliseconds are rewritten on every call, so the returned
// view changes under an earlier caller.
std::string_view TimeStampTexts::Of(const struct timespec& moment) {
  // Digits by hand: this runs once per file of a scan.
  const auto put = [this](int at, int digits, int value) {
    // Writes the lowest `digits` decimal digits of `value` right to left, padded with zeros:
    // put(5, 2, 3) writes "03" at positions 5 and 6.
    for (int i = at + digits - 1; i >= at; --i, value /= 10) text_[i] = static_cast<char>('0' + value % 10);
  };
  // The first call has no cached second to compare against, so `converted_` forces the conversion
  // even when tv_sec equals the initial second_ of 0.
  if (!converted_ || moment.tv_sec != second_) {
    std::tm local{};
    localtime_r(&moment.tv_sec, &local);
    put(0, 4, local.tm_year + 1900);
    text_[4] = '-';
    put(5, 2, local.tm_mon + 1);
    text_[7] = '-';
    put(8, 2, local.tm_mday);
    text_[10] = ' ';
    put(11, 2, local.tm_hour);
    text_[13] = ':';
    put(14, 2, local.tm_min);
    text_[16] = ':';
    put(17, 2, local.tm_sec);
    text_[19] = '.';
    second_ = moment.tv_sec;
    converted_ = true;
  }
  // Nanoseconds are truncated to milliseconds, not rounded: 123999999 ns gives "123".
  put(20, 3, static_cast<int>(moment.tv_nsec / 1000000));
  return std::string_view(text_, sizeof text_);
}

// The folder is checked before any transaction is opened. Each found file is listed, tallied and
// appended as a row, and only a complete walk commits. Every failure path returns with `ok` false,
// and the user hears of it through `host`.
ScanOutcome RunDistributionScan(SQLite::Database& db, Host& host, const WalkRequest& request,
                                const std::function<void(std::string_view path)>& list_file) {
  ScanOutcome outcome;
  // A bad folder is reported here, before the writer exists, so FILES is never touched.
  if (const std::string problem = CheckWalkFolder(request.folder); !problem.empty()) {
    host.ShowError(problem);
    return outcome;
  }
  // A window sees Stop only while it processes messages: when no 1000th
  // file did so since the last question (a mask that matches little, a
  // tree of folders), the question does.
  int64_t pumps = 0, pumps_at_last_question = 0;
  const auto stop_requested = [&] {
    if (pumps == pumps_at_last_question) host.ProcessMessages();
    pumps_at_last_question = pumps;
    return host.StopRequested();
  };
  try {
    // The writer lives inside the try block, so every return before Commit, and every exception,
    // leaves its scope without committing.
    store::FilesWriter writer(db);
    host.SetCaption(Cell::FilesFound, "0 files found.");
    const uint32_t start = TickCount();
    // The mount point is computed once, and every row of the scan carries the same value.
    const std::string drive = MountPointOf(request.folder);
    std::string name_scratch, path_scratch;
    TimeStampTexts time_stamps;
    SizeTallies& tallies = outcome.tallies;
    // This runs once per file and in a fixed order: the list gets the path first, then the tally,
    // the progress update and finally the database row.
    DirectoryWalkOutcome walk = WalkFiles(request, [&](const FoundFile& file) {
      if (list_file) {
        path_scratch.assign(file.folder);
        path_scratch.append(file.name);
        list_file(path_scratch);
      }
      const int64_t size = file.status.st_size;
      tallies.Add(size);
      // ++pumps records that messages were just processed, so the next stop question does not
      // process them again.
      if (tallies.cnt % kProgressEvery == 0) {
        host.SetCaption(Cell::FilesFound, std::to_string(tallies.cnt) + "...");
        host.ProcessMessages();
        ++pumps;
      }
      // The name is stored as valid UTF-8, and the extension is taken from that converted name.
      // `name_scratch` is reused, so `name` is valid only until the next file.
      const std::string_view name = ValidUtf8(file.name, name_scratch);
      // The rows carry the size in bytes and, separately, the same size as whole KiB (FileKB), so
      // a 1500-byte file stores 1500 and 2.
      writer.Append({size, AttributeBits(file.name, file.status.st_mode), name, kExcludedAttributes,
                     time_stamps.Of(file.status.st_mtim), file.folder_utf8, drive, FileKB(size), Extension(name)});
    }, stop_requested);
    // Returning before the commit rolls every row back.
    if (walk.start_error != 0) {
      host.ShowError("Folder cannot be read: " + request.folder + ": " + std::strerror(walk.start_error));
      return outcome;
    }
    // A stop is shown in the found label rather than through ShowError, and `stopped` lets the
    // caller tell it apart from an error.
    if (walk.stopped) {
      host.SetCaption(Cell::FilesFound, kScanStopped);
      outcome.stopped = true;
      return outcome;
    }
    // The commit happens only after the walk finished unstopped and the folder could be read.
    writer.Commit();
    outcome.elapsed_ms = TickElapsedMs(start);
    // The walk's lists are moved rather than copied; `walk` is not used after this.
    outcome.unreadable_folders = std::move(walk.unreadable);
    outcome.other_file_systems = std::move(walk.other_file_systems);
  } catch (const std::exception& error) {
    host.ShowError(error.what());
    return outcome;
  }
  // The found label ends up showing, for example, "2500 files found. [340ms]".
  host.SetCaption(Cell::FilesFound, std::to_string(outcome.tallies.cnt) + " files found. [" +
                                   std::to_string(outcome.elapsed_ms) + "ms]");
  outcome.memo = ReportLines(outcome.tallies);
  if (!outcome.unreadable_folders.empty())
    outcome.memo.push_back(std::to_string(outcome.unreadable_folders.size()) + " folders could not be read");
  if (!outcome.other_file_systems.empty()) {
    outcome.memo.push_back(std::to_string(outcome.other_file_systems.size()) + " other file systems were not scanned:");
    // Mount point names come from the system and can hold invalid UTF-8 or control bytes, so each
    // one is made printable before it reaches the memo.
    for (const std::string& mount_point : outcome.other_file_systems) outcome.memo.push_back(Printable(mount_point));
  }
  outcome.ok = true;
  return outcome;
}

// Returns the file's name, its size and its short date, or nullopt when the status lookup fails
// for any reason. For "/data/a/b.txt" the name is "b.txt", and a path without a slash is its own
// name. `short_name` is left empty.
std::optional<FileInfoTexts> LookUpFile(const std::string& path) {
  const PathStatus status = StatusOf(path, false);
  if (!status.ok()) return std::nullopt;
  FileInfoTexts texts;
  const size_t slash = path.rfind('/');
  texts.name = slash == std::string::npos ? path : path.substr(slash + 1);
  texts.size = std::to_string(status.size) + " bytes";
  std::tm local{};
  localtime_r(&status.modified.tv_sec, &local);
  texts.modified = FormatShortDate(local);
  return texts;
}

}  // namespace zv::filedist
