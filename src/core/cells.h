// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Every cell and label the core writes to, as a typed id. Each has one
// control name, which front ends give the widget as its objectName (the
// screenshot, the tests and the window's own lookups rely on those names),
// and the page that holds it, so that a front end looks a cell up on its own
// page and two pages can never catch each other's texts.

#include <cstdint>
#include <span>
#include <string_view>

namespace zv {

enum class Cell : uint8_t {
  // The main window.
  Status,
  // The Benchmarks page: the read column, then the write column, each row
  // as response time, MB, IOPS and MB/s.
  SeqReadResponse, SeqReadMB, SeqReadIOPS, SeqReadMBs,
  Read4KResponse, Read4KMB, Read4KIOPS, Read4KMBs,
  Read4KQD4Response, Read4KQD4MB, Read4KQD4IOPS, Read4KQD4MBs,
  Read4KQD16Response, Read4KQD16MB, Read4KQD16IOPS, Read4KQD16MBs,
  Read32KResponse, Read32KMB, Read32KIOPS, Read32KMBs,
  Read128KResponse, Read128KMB, Read128KIOPS, Read128KMBs,
  SeqWriteResponse, SeqWriteMB, SeqWriteIOPS, SeqWriteMBs,
  Write4KResponse, Write4KMB, Write4KIOPS, Write4KMBs,
  Write4KQD4Response, Write4KQD4MB, Write4KQD4IOPS, Write4KQD4MBs,
  Write4KQD16Response, Write4KQD16MB, Write4KQD16IOPS, Write4KQD16MBs,
  ReadScore, WriteScore, TotalScore,
  // The Benchmarks page's system panel.
  Processor, OsVersion, Memory, Compression, DriveUnderTest, TestfileSize, DriveFirmware, Alignment, Filesystem,
  Board, Edition,
  // Drive texts that no page shows.
  DriveFirmwareTitle, PhysicalDrive, PhysicalDriveSize, DriveIndex, Driver, OptionRom,
  // The Enterprise Benchmarks page.
  Read8KResponse, Read8KMB, Read8KIOPS, Read8KMBs,
  Seq64KResponse, Seq64KMB, Seq64KIOPS, Seq64KMBs,
  // The Endurance page.
  EnduranceGiBWritten, EnduranceTiBWritten, EnduranceMiBs, EnduranceGiBHour, EnduranceTiBDay, EnduranceGiBFree,
  EnduranceFilesCreated, EnduranceMiBRandomWrites, EnduranceAvgMBs, EnduranceAvgMBsLastLoop, EnduranceMD5Runs,
  EnduranceStartLabel, EnduranceStartTime, EnduranceEndLabel, EnduranceEndTime, EnduranceLoop, EnduranceElapsed,
  EnduranceFilesActive, EnduranceSpaceFree, EnduranceTestDirectory, EnduranceSettingsSummary,
  // The Enterprise Endurance page.
  EnterpriseGiBFree, EnterpriseFileSize, EnterpriseMiBsSeq, EnterpriseMiBs, EnterpriseMiBWritten,
  EnterpriseMiBRead, EnterpriseElapsed, EnterpriseTestDirectory,
  // The File Distribution page.
  FilesFound,
};

struct CellName {
  Cell cell;
  // The page's objectName; empty for the main window itself.
  std::string_view page;
  // The widget's objectName.
  std::string_view control;
};

// Every cell, in the order of the enum.
std::span<const CellName> CellNames();
std::string_view ControlName(Cell cell);
std::string_view PageOf(Cell cell);

// The four cells of a result row.
struct RowCells {
  Cell response_time;
  Cell mb;
  Cell iops;
  Cell mbs;
};

// The rows that test-file creation fills besides the catalog's tests.
inline constexpr RowCells kSeqWriteRow{Cell::SeqWriteResponse, Cell::SeqWriteMB, Cell::SeqWriteIOPS,
                                       Cell::SeqWriteMBs};
inline constexpr RowCells kSeq64KRow{Cell::Seq64KResponse, Cell::Seq64KMB, Cell::Seq64KIOPS, Cell::Seq64KMBs};

}  // namespace zv
