// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A history of many runs stored straight into a database, fast (one
// transaction), for the tests of listings over stores of some size: runs on
// a few drives, some stored before runs kept their identity.

#include <SQLiteCpp/SQLiteCpp.h>

#include <cstdint>
#include <span>

namespace zv::testing {

struct SeedDrive {
  const char* model;  // "" for a drive without one (tmpfs, loop)
  const char* volume;
  const char* block_device;
  const char* name;  // the identity's drive name
};

// Runs i = 0 .. runs - 1 (UID i + 1) on drives[i % drives.size()], stored i
// hours after 2024 began, complete with scores 10, 20 and 30. Each has two
// results, "4K random read" at QD1 (MBs 10 + i) and "4K random read QD4"
// (MBs 40 + i). A run for which has_identity(i) holds has its RunIdentity
// row (engine "threads" 2), and its QD4 result the id "4k-qd4" with p50
// 0.25 ms and p99.99 9.5 ms.
inline void SeedRuns(SQLite::Database& db, std::span<const SeedDrive> drives, int runs, bool (*has_identity)(int)) {
  SQLite::Transaction transaction(db);
  SQLite::Statement run(db, "INSERT INTO MyBenchmarks (TS, DRIVE, FW, VOLUME, READ_PTS, WRITE_PTS, TOTAL_PTS, "
                            "Completed) VALUES (datetime('2024-01-01', ? || ' hours'), ?, 'FW1', ?, 10, 20, 30, 1)");
  SQLite::Statement identity(db, "INSERT INTO RunIdentity (FK_UID, DRIVE_NAME, MODEL, BLOCK_DEVICE, MOUNT_POINT, "
                                 "ENGINE, ENGINE_VERSION) VALUES (?, ?, ?, ?, ?, 'threads', 2)");
  SQLite::Statement detail(db, "INSERT INTO MyBenchmarksData (FK_UID, Description, Seq_Random, ReadWriteMix, "
                               "BlockSize, QD, MBs) VALUES (?, ?, 'Random', 'Read', 4096, ?, ?)");
  SQLite::Statement extra(db, "INSERT INTO MyBenchmarksDataExtra (FK_DATA_UID, FK_UID, TEST_ID, RespTime_p50_ms, "
                              "RespTime_p99_99_ms) VALUES (?, ?, '4k-qd4', 0.25, 9.5)");
  for (int i = 0; i < runs; ++i) {
    const SeedDrive& drive = drives[i % drives.size()];
    run.bind(1, i);
    run.bind(2, drive.model);
    run.bind(3, drive.volume);
    run.exec();
    run.reset();
    const int64_t uid = db.getLastInsertRowid();
    if (has_identity(i)) {
      identity.bind(1, uid);
      identity.bind(2, drive.name);
      identity.bind(3, drive.model);
      identity.bind(4, drive.block_device);
      identity.bind(5, drive.volume);
      identity.exec();
      identity.reset();
    }
    for (const int qd : {1, 4}) {
      detail.bind(1, uid);
      detail.bind(2, qd == 1 ? "4K random read" : "4K random read QD4");
      detail.bind(3, qd);
      detail.bind(4, 10.0 * qd + i);
      detail.exec();
      detail.reset();
      if (qd == 4 && has_identity(i)) {
        extra.bind(1, db.getLastInsertRowid());
        extra.bind(2, uid);
        extra.exec();
        extra.reset();
      }
    }
  }
  transaction.commit();
}

}  // namespace zv::testing
