// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The "IOmeter import" page's inputs, their choices and defaults, and the
// import of one result file with them. The window and the command line fill
// an ImportPage as the user typed it; the import converts it, reads the file
// and stores it in one transaction, or stores nothing and says why.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "store/iometer_statements.h"

namespace zv::store {
class Database;
}

namespace zv::iometer {

// The page's inputs as entered: texts as typed, list choices as positions
// (from 0), spin values, and the check boxes.
struct ImportPage {
  std::string UserID, RaidLevel, StorageDriver, StripSize, RaidCard, Roc, Cachesize, Model, Firmware;
  int PcieFrequency = 100;
  int NumberOfDrives = 1;
  int Cpu = 0;  // position in CODES category 10
  std::string CpuModel;
  int CpuCount = 1;
  int CpuCores = 1;
  int Motherboard = 0;
  std::string MbModel, Chipset, SouthBridge;
  int CpuFrequency = 3200;
  std::string Datatype = "Repeating";
  int DriveMake = 0;
  int Interface = 1;  // "SATA 3Gb/s"
  bool WriteBack = false, WriteThrough = false, ReadAhead = false, FastPath = false, CacheCade = false,
       CachedIo = false, DirectIo = false, Fresh = false, SteadyState = false;
};

// A spin field's range.
struct SpinRange {
  int min, max;
};
inline constexpr SpinRange kPcieFrequencyRange{90, 200};
inline constexpr SpinRange kNumberOfDrivesRange{1, 255};
inline constexpr SpinRange kCpuCountRange{1, 4};
inline constexpr SpinRange kCpuCoresRange{1, 12};
inline constexpr SpinRange kCpuFrequencyRange{100, 10000};

// Suggestions of the text boxes and the items of the lists, in page order.
// Nicknames the user may overwrite; "Firmware" offers the same list.
inline constexpr std::array<std::string_view, 3> kUserIdSuggestions = {"benchfan", "raidtuner", "ssdtester"};
inline constexpr std::array<std::string_view, 10> kRaidLevels = {"S",   "2R0", "3R0", "4R0", "5R0",
                                                                 "6R0", "7R0", "8R0", "3R5", "4R5"};
inline constexpr std::array<std::string_view, 1> kStorageDrivers = {"RST"};
inline constexpr std::array<std::string_view, 10> kStripSizes = {"",   "4",   "8",   "16",  "32",
                                                                 "64", "128", "256", "512", "1M"};
inline constexpr std::array<std::string_view, 4> kRaidCards = {"Adaptec", "Areca", "LSI", "HighPoint"};
inline constexpr std::array<std::string_view, 2> kRocs = {"2108", "2208"};
inline constexpr std::array<std::string_view, 7> kCachesizes = {"128", "256", "512", "1024", "2048", "4096", "8192"};
inline constexpr std::array<std::string_view, 12> kModels = {
    "X25-E", "X25-M", "X25-V", "Vertex", "Force Series", "Nova Series", "Performance 3 Series", "510 Series",
    "310 Series", "320 Series", "C300", "m4"};
inline constexpr std::array<std::string_view, 2> kCpuMakers = {"INTEL", "AMD"};  // until CODES answers
inline constexpr std::array<std::string_view, 4> kCpuModels = {"920", "980X", "2600K", "1090T"};
inline constexpr std::array<std::string_view, 8> kMotherboards = {"ASUS", "GIGABYTE", "ASROCK", "MSI",
                                                                  "EVGA", "DFI",      "ZOTAC",  "SAPPHIRE"};
inline constexpr std::array<std::string_view, 2> kMbModels = {"P8P67 DELUXE", "X58A-UD7"};
inline constexpr std::array<std::string_view, 5> kChipsets = {"890FX", "X58", "P67", "H67", "Z68"};
inline constexpr std::array<std::string_view, 3> kSouthBridges = {"SB850", "ICH10R", "PCH"};
inline constexpr std::array<std::string_view, 3> kDatatypes = {"Repeating", "Pseudo", "Full"};
inline constexpr std::array<std::string_view, 12> kDriveMakes = {"Intel", "OCZ",     "Crucial",   "Corsair",
                                                                 "Kingston", "WD", "OWC",       "Mushkin",
                                                                 "Patriot",  "Fusion-IO", "Samsung", "Hitachi"};
inline constexpr std::array<std::string_view, 5> kInterfaces = {"N/A", "SATA 3Gb/s", "SATA 6Gb/s", "SAS", "SCSI"};

inline constexpr const char* kAlreadyImportedMessage = "File already imported?";

// The page converted to the entry's columns. `error` names the input whose
// text is no whole number of the column's 16-bit range; empty inputs are
// stored as not given, and the strip size "1M" as 1024 (KiB, as the other
// strip sizes count).
struct PageConversion {
  store::IometerSystem system;
  std::string error;
};
PageConversion ConvertImportPage(const ImportPage& page);

struct ImportOutcome {
  bool ok = false;
  std::string message;  // why nothing was stored
  int64_t entries = 0;
  int64_t results = 0;
};

// The file's name without its folder, the form in which it is stored.
std::string ImportedFileName(const std::string& path);

// What deleting an entry (the results page, the command line) says.
std::string NoSuchEntryMessage(int64_t uid);
std::string DeletedEntryMessage(int64_t uid, int64_t results);

// "<name> is not an IOmeter result file".
std::string NotAResultFileMessage(const std::string& file_name);

// Imports the result file at `path`, reading it once, line by line, into one
// transaction. Stores nothing when the file cannot be read, is no IOmeter
// result file or yields no result row (NotAResultFileMessage), holds a line, field or value it
// cannot take ("<name>: Line n ..."), or was imported before: an entry of
// the same name and the same content digest (kAlreadyImportedMessage).
// Engine errors propagate (SQLite::Exception), also storing nothing.
ImportOutcome ImportIometerFile(store::Database& db, const std::string& path, const store::IometerSystem& system);

}  // namespace zv::iometer
