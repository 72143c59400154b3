// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a run measured and with what: one RunIdentity row beside its
// MyBenchmarks row (keyed by its UID), and one MyBenchmarksDataExtra row
// beside each MyBenchmarksData row with the result's catalog id and latency
// percentiles. The tables of old keep every column as it is; these hold what
// they have no column for. Every value goes in as a bound parameter.

#include <cstdint>
#include <optional>
#include <string>

namespace SQLite {
class Database;
}

namespace zv::store {

struct RunIdentityRow {
  std::string KIND = "benchmark";  // "benchmark", "workbench"
  std::string PROGRAM_VERSION;
  std::string ENGINE;  // "threads", "io_uring"
  int64_t ENGINE_VERSION = 0;
  std::string HOST;
  std::string KERNEL;
  std::string STARTED_UTC;  // ISO 8601 with the zone: "2026-12-17T17:35:41Z"
  std::optional<std::string> ENDED_UTC;  // unset while the run goes on, or when it never closed
  // A name that tells the drive apart even without a model text:
  // the model, or "tmpfs at /mnt/a", "loop0 over /img/x.img", "virtio disk vda".
  std::string DRIVE_NAME;
  std::string MODEL;
  std::string FIRMWARE;
  std::string SERIAL;
  std::string BLOCK_DEVICE;  // "/dev/sda"; empty for a file system on no device (tmpfs)
  std::string MOUNT_POINT;
  std::string FS_TYPE;
  int64_t CAPACITY_BYTES = 0;  // of the file system holding the test folder
  int64_t TEST_SIZE_GB = 0;
  int64_t COMPRESSION = 0;
  std::string SETTINGS;  // a JSON object of the settings that change figures
  bool operator==(const RunIdentityRow&) const = default;
};

// A result's catalog id and the latency percentiles of a threaded result.
struct ResultExtraRow {
  std::string TEST_ID;  // "4k-qd4"
  std::optional<double> RespTime_p50_ms{};
  std::optional<double> RespTime_p90_ms{};
  std::optional<double> RespTime_p99_ms{};
  std::optional<double> RespTime_p99_9_ms{};
  std::optional<double> RespTime_p99_99_ms{};
  bool operator==(const ResultExtraRow&) const = default;
};

void InsertRunIdentity(SQLite::Database& db, int64_t fk_uid, const RunIdentityRow& identity);
// Writes the end time of the run `fk_uid`.
void CloseRunIdentity(SQLite::Database& db, int64_t fk_uid, const std::string& ended_utc);
// Unset for a run stored before identities were (or by another program).
std::optional<RunIdentityRow> FindRunIdentity(SQLite::Database& db, int64_t fk_uid);

void InsertResultExtra(SQLite::Database& db, int64_t data_uid, int64_t fk_uid, const ResultExtraRow& extra);
std::optional<ResultExtraRow> FindResultExtra(SQLite::Database& db, int64_t data_uid);

}  // namespace zv::store
