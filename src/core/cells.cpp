// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/cells.h"

#include <array>

namespace zv {
namespace {

// Each cell's page is one of these six constants. PageOf returns the one its entry names, as it
// stands.
constexpr std::string_view kWindow = "";
constexpr std::string_view kBenchmarks = "cxTabSheet_SSDBenchmark";
constexpr std::string_view kEnterprise = "cxTabSheet_Enterprise";
constexpr std::string_view kEndurance = "cxTabSheet_Endurance";
// This is a page apart from kEnterprise. Its cells take their own control names wherever the
// Enterprise page's names would clash, as the note in the table explains.
constexpr std::string_view kEnterpriseEndurance = "cxTabSheet_Enterprise_Endurance";
constexpr std::string_view kFileDistribution = "cxTabSheet_FileDistribution";

using enum Cell;

// The table has one entry per Cell: the cell, its page and its control name. Entry i must hold the
// cell whose enum value is i, so CellNames, ControlName and PageOf need no search. To add a cell,
// put its entry at the same position it has in the enum; the two static_asserts below reject any
// other placement.
constexpr CellName kNames[] = {
    {Status, kWindow, "AdvSmoothLabel78"},

    {SeqReadResponse, kBenchmarks, "AdvSmoothLabel10"},
    {SeqReadMB, kBenchmarks, "AdvSmoothLabel24"},
    {SeqReadIOPS, kBenchmarks, "AdvSmoothLabel25"},
    {SeqReadMBs, kBenchmarks, "AdvSmoothLabel31"},
    {Read4KResponse, kBenchmarks, "AdvSmoothLabel6"},
    {Read4KMB, kBenchmarks, "AdvSmoothLabel17"},
    {Read4KIOPS, kBenchmarks, "AdvSmoothLabel16"},
    {Read4KMBs, kBenchmarks, "AdvSmoothLabel27"},
    {Read4KQD4Response, kBenchmarks, "AdvSmoothLabel34"},
    {Read4KQD4MB, kBenchmarks, "AdvSmoothLabel35"},
    {Read4KQD4IOPS, kBenchmarks, "AdvSmoothLabel36"},
    {Read4KQD4MBs, kBenchmarks, "AdvSmoothLabel37"},
    {Read4KQD16Response, kBenchmarks, "AdvSmoothLabel39"},
    {Read4KQD16MB, kBenchmarks, "AdvSmoothLabel40"},
    {Read4KQD16IOPS, kBenchmarks, "AdvSmoothLabel41"},
    {Read4KQD16MBs, kBenchmarks, "AdvSmoothLabel42"},
    {Read32KResponse, kBenchmarks, "AdvSmoothLabel8"},
    {Read32KMB, kBenchmarks, "AdvSmoothLabel15"},
    {Read32KIOPS, kBenchmarks, "AdvSmoothLabel21"},
    {Read32KMBs, kBenchmarks, "AdvSmoothLabel29"},
    {Read128KResponse, kBenchmarks, "AdvSmoothLabel9"},
    {Read128KMB, kBenchmarks, "AdvSmoothLabel22"},
    {Read128KIOPS, kBenchmarks, "AdvSmoothLabel23"},
    {Read128KMBs, kBenchmarks, "AdvSmoothLabel30"},
    {SeqWriteResponse, kBenchmarks, "AdvSmoothLabel44"},
    {SeqWriteMB, kBenchmarks, "AdvSmoothLabel45"},
    {SeqWriteIOPS, kBenchmarks, "AdvSmoothLabel46"},
    {SeqWriteMBs, kBenchmarks, "AdvSmoothLabel47"},
    {Write4KResponse, kBenchmarks, "AdvSmoothLabel49"},
    {Write4KMB, kBenchmarks, "AdvSmoothLabel50"},
    {Write4KIOPS, kBenchmarks, "AdvSmoothLabel51"},
    {Write4KMBs, kBenchmarks, "AdvSmoothLabel52"},
    {Write4KQD4Response, kBenchmarks, "AdvSmoothLabel59"},
    {Write4KQD4MB, kBenchmarks, "AdvSmoothLabel60"},
    {Write4KQD4IOPS, kBenchmarks, "AdvSmoothLabel61"},
    {Write4KQD4MBs, kBenchmarks, "AdvSmoothLabel62"},
    {Write4KQD16Response, kBenchmarks, "AdvSmoothLabel64"},
    {Write4KQD16MB, kBenchmarks, "AdvSmoothLabel65"},
    {Write4KQD16IOPS, kBenchmarks, "AdvSmoothLabel66"},
    {Write4KQD16MBs, kBenchmarks, "AdvSmoothLabel67"},
    {ReadScore, kBenchmarks, "AdvSmoothLabel32"},
    {WriteScore, kBenchmarks, "AdvSmoothLabel68"},
    {TotalScore, kBenchmarks, "AdvSmoothLabel69"},

    {Processor, kBenchmarks, "AeroLabel1"},
    {OsVersion, kBenchmarks, "AeroLabel6"},
    {Memory, kBenchmarks, "AeroLabel2"},
    {Compression, kBenchmarks, "AeroLabel4"},
    {DriveUnderTest, kBenchmarks, "AeroLabel5"},
    {TestfileSize, kBenchmarks, "AeroLabel3"},
    {DriveFirmware, kBenchmarks, "Label11"},
    {Alignment, kBenchmarks, "Label27"},
    {Filesystem, kBenchmarks, "Label28"},
    {Board, kBenchmarks, "Label29"},
    {Edition, kBenchmarks, "AdvSmoothLabel26"},

    {DriveFirmwareTitle, kWindow, "AdvSmoothLabel1"},
    {PhysicalDrive, kWindow, "Label43"},
    {PhysicalDriveSize, kWindow, "Label44"},
    {DriveIndex, kWindow, "SpinEdit3"},
    {Driver, kWindow, "Label37"},
    {OptionRom, kWindow, "LabelOROM"},

    {Read8KResponse, kEnterprise, "AdvSmoothLabel7"},
    {Read8KMB, kEnterprise, "AdvSmoothLabel19"},
    {Read8KIOPS, kEnterprise, "AdvSmoothLabel20"},
    {Read8KMBs, kEnterprise, "AdvSmoothLabel28"},
    {Seq64KResponse, kEnterprise, "AdvSmoothLabel79"},
    {Seq64KMB, kEnterprise, "AdvSmoothLabel80"},
    {Seq64KIOPS, kEnterprise, "AdvSmoothLabel81"},
    {Seq64KMBs, kEnterprise, "AdvSmoothLabel82"},

    {EnduranceGiBWritten, kEndurance, "AdvSmoothLabel73"},
    {EnduranceTiBWritten, kEndurance, "AdvSmoothLabel_TiB_Written"},
    {EnduranceMiBs, kEndurance, "AdvSmoothLabel74"},
    {EnduranceGiBHour, kEndurance, "AdvSmoothLabel75"},
    {EnduranceTiBDay, kEndurance, "AdvSmoothLabel77"},
    {EnduranceGiBFree, kEndurance, "AdvSmoothLabel_Free"},
    {EnduranceFilesCreated, kEndurance, "AdvSmoothLabel76"},
    {EnduranceMiBRandomWrites, kEndurance, "AdvSmoothLabel_Endurance_RW"},
    {EnduranceAvgMBs, kEndurance, "AdvSmoothLabel_endurance_MBS_avg"},
    {EnduranceAvgMBsLastLoop, kEndurance, "AdvSmoothLabel_endurance_MBS_avg_lastloop"},
    {EnduranceMD5Runs, kEndurance, "AdvSmoothLabel_MD5runs"},
    {EnduranceStartLabel, kEndurance, "Label_EnduranceStart"},
    {EnduranceStartTime, kEndurance, "Label_EnduranceStartTime"},
    {EnduranceEndLabel, kEndurance, "Label_EnduranceEnd"},
    {EnduranceEndTime, kEndurance, "Label_EnduranceEndTime"},
    {EnduranceLoop, kEndurance, "Label_EnduranceLoop"},
    {EnduranceElapsed, kEndurance, "Label_EnduranceElapsed"},
    {EnduranceFilesActive, kEndurance, "Edit_FilesActive"},
    {EnduranceSpaceFree, kEndurance, "Label_SpaceFree"},
    {EnduranceTestDirectory, kEndurance, "Label_TestDirectory"},
    {EnduranceSettingsSummary, kEndurance, "Label_SettingsSummary"},

    // The first three have names of their own: the Seq 64K row's names are
    // taken, and a shared name would put their texts into that row.
    {EnterpriseGiBFree, kEnterpriseEndurance, "AdvSmoothLabel_Ent_Free"},
    {EnterpriseFileSize, kEnterpriseEndurance, "AdvSmoothLabel_Ent_FileSize"},
    {EnterpriseMiBsSeq, kEnterpriseEndurance, "AdvSmoothLabel_Ent_MiBs_Seq"},
    {EnterpriseMiBs, kEnterpriseEndurance, "AdvSmoothLabel83"},
    {EnterpriseMiBWritten, kEnterpriseEndurance, "AdvSmoothLabel84"},
    {EnterpriseMiBRead, kEnterpriseEndurance, "AdvSmoothLabel85"},
    {EnterpriseElapsed, kEnterpriseEndurance, "AdvSmoothLabel86"},
    {EnterpriseTestDirectory, kEnterpriseEndurance, "Label_TestDirectory_Enterprise"},

    {FilesFound, kFileDistribution, "lblNumberFound"},
};

// A cell is its index in the table: an entry out of place is a build error.
constexpr bool InEnumOrder() {
  // This runs at compile time. If two entries were swapped, entry i would hold some other cell and
  // the loop would return false at the first of them. An entry missing from the middle shifts
  // every later index and fails the same way.
  for (size_t i = 0; i < std::size(kNames); ++i)
    if (static_cast<size_t>(kNames[i].cell) != i) return false;
  return true;
}
// This makes the build fail on any entry out of place, so nothing has to check the order at run
// time.
static_assert(InEnumOrder(), "kNames must list every Cell in the order of the enum");
// This catches what the order check cannot see. FilesFound's value plus one must equal the table's
// length, so a table that stops before FilesFound, or has entries after it, fails the build.
static_assert(static_cast<size_t>(FilesFound) + 1 == std::size(kNames), "kNames must list every Cell");

}  // namespace

// The span covers the whole static table, so it stays valid for the whole run.
std::span<const CellName> CellNames() { return kNames; }
// The cell's enum value is used directly as the index. The asserts above guarantee that the entry
// found is that cell's own.
std::string_view ControlName(Cell cell) { return kNames[static_cast<size_t>(cell)].control; }
// The lookup is the same as ControlName's. Cells on one page return the same constant.
std::string_view PageOf(Cell cell) { return kNames[static_cast<size_t>(cell)].page; }

}  // namespace zv
