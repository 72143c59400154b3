// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Creation of the benchmark's test files. Writing the read or write test
// file is itself the sequential 4 MiB write measurement: its cells, its
// score field and, during a full run, its history row come from here.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

#include "core/host.h"
#include "core/row_texts.h"
#include "core/run_settings.h"
#include "store/history_statements.h"

namespace zv {

// The detail rows of the two creations (the catalog's "seq-write" and
// "seq64k" tests).
inline constexpr std::string_view kSeq4MWriteDescription = "Full, 4MB Seq write";
inline constexpr std::string_view kSeq64KWriteDescription = "64KB Seq write";
// How long a creation may write, per GiB of test size.
inline constexpr int64_t kSeq4MWriteMsPerGiB = 90'000;
inline constexpr int64_t kSeq64KWriteMsPerGiB = 50'000;
// A 4 MiB creation times each of these steps of its file on its own, so a
// rate that falls mid-write shows.
inline constexpr int64_t kSeqWriteRateStep = 128LL << 20;

// What test-file creation reads and writes besides the file itself.
struct TestFileContext {
  RunSettings& settings;
  Host& host;
  long double& seq_write_points;    // _Seq_Write_Points
  long double& seq_write64_points;  // _Seq_Write64KB_Points
  // Receives the sequential-write figures of every 4 MiB creation that
  // wrote the whole file, and its MB/s in each kSeqWriteRateStep in order;
  // stores them as a detail row while a history row is open.
  std::function<void(const store::BenchmarkDetailRow&, const Measured&, std::span<const double> step_mbs)> record;
  // The figures of the last 64 KiB creation that wrote the whole file; that
  // creation stores no history row, so a front end shows them from here.
  std::optional<store::BenchmarkDetailRow> seq64k_row{};
  std::optional<Measured> seq64k_measured{};
  // Why the last creation did not make a whole file; empty after one that did.
  std::string failure{};
  // The bytes the last 4 MiB creation wrote, also when it fell short: the
  // drive wrote them although the file is gone again.
  int64_t written = 0;
};

// The folder of a test file could not be created: ends the action that
// asked for the file.
class TestFolderError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Sequential 4 MiB unbuffered writes of one prepared buffer until the test
// size is written or 90 s per GiB have passed. True when the whole size was
// written. A creation that failed, timed out or was stopped shows what it
// achieved but stores no row and sets no score, deletes its partial file so
// nothing ever measures it, and says why in context.failure.
bool CreateTestFileSeq4M(TestFileContext& context, const std::string& path);
// The status and the "Seq 4MB" write row after `total` bytes in `ms`, with
// the MB/s cell's fill back to normal.
void ShowSeq4MWriteRow(Host& host, int64_t total, uint32_t ms);
// 64 KiB write-through writes from three prepared buffers until the test
// size is written or 50 s per GiB have passed; stores no row but keeps its
// figures in context.seq64k_row, also when the time limit ended the writes
// (the rate reached is then the result). True when the whole size was
// written; else context.failure says why.
bool CreateTestFileSeq64K(TestFileContext& context, const std::string& path);
// Why a creation ended at its time limit of `limit_ms_per_gib` ms per GiB:
// the limit, the rate reached and how much of `size` the file holds.
std::string TimeLimitFailure(const std::string& path, int64_t written, int64_t size, uint32_t ms,
                             int64_t limit_ms_per_gib);
// Create the file when it is missing, stale or shorter than the test size.
// True when a whole file is there; the stale flag is cleared only then, so a
// failed creation is retried rather than its leftovers measured.
bool EnsureReadTestFile(TestFileContext& context);
bool EnsureWriteTestFile(TestFileContext& context);
// The file holds the test size (a regular file, not a link).
bool HoldsTestSize(const RunSettings& settings, const std::string& path);

}  // namespace zv
