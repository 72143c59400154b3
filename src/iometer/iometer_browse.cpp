// SPDX-License-Identifier: GPL-3.0-or-later
#include "iometer/iometer_browse.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <map>

namespace zv::iometer {
namespace {

using F = DisplayFormat;

// One description column is appended to each entry: `key` names the entry's column holding an
// integer code, `category` chooses the code table, and `column` names the new column.
struct Lookup {
  std::string_view column;  // appended to the entries
  std::string_view key;     // the entry's code column
  int64_t category;
};
// The appended columns follow this array's order.
constexpr std::array<Lookup, 4> kLookups = {{{"l_CPU", "CPU", 10},
                                             {"l_DMAKE", "DRIVE_MAKE", 2},
                                             {"I_DRIVE_INTERFACE", "INTERFACE", 12},
                                             {"l_DRIVE_TYPE", "STORAGE_TYPE", 1}}};

// For example, Fixed(3.14159, 2) gives "3.14".
std::string Fixed(double value, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

// Up to 15 significant digits, without trailing zeros: 0.1 gives "0.1" and 1e20 gives "1e+20".
std::string Shortest(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.15g", value);
  return text;
}

}  // namespace

// Built once on first use and shared by reference. The entries that name a format are the decimal
// columns; the others use GridColumn's defaults.
const std::vector<GridColumn>& ResultListColumns() {
  static const std::vector<GridColumn> columns = {
      {"USERID", "User ID"},
      {"BENCHMARK", "BENCHMARK"},
      {"DRIVE_SPEC", "DRIVE_SPEC"},
      {"RAID", "RAID"},
      {"STRIP_SIZE", "Strip"},
      {"QD", "QD"},
      {"IOPS", "IOPS", F::Fixed2},
      {"MBPS", "MBPS", F::Fixed2},
      {"WORKERS", "Workers"},
      {"AVG_RESPONSE_TIME", "Avg_resp_time", F::Fixed4},
      {"MAX_RESPONSE_TIME", "Max_resp_time", F::Fixed4},
      {"DISK_CONTROLLER", "Controller"},
      {"RAID_ROC", "RAID ROC"},
      {"WB", "WB"},
      {"WT", "WT"},
      {"FRESH", "Fresh"},
      {"STEADY_STATE", "Steady-State"},
      {"DATATYPE", "Datatype"},
      {"IOPS_READ", "IOPS read", F::Fixed2},
      {"IOPS_WRITE", "IOPS write", F::Fixed2},
      {"MBPS_READ", "MBPS read", F::Fixed2},
      {"MBPS_WRITE", "MBPS write", F::Fixed2},
      {"CPU_UTILIZATION", "CPU_Utilization", F::Fixed2},
      {"INTERFACE", "Interface"},
      {"STORAGE_TYPE", "Storage_Type"},
      {"DRIVEMAKE", "Drive Make"},
      {"TESTFILESIZE", "Test filesize"},
      {"UID", "UID"},
      {"ENTRY_ID", "Entry_ID"},
  };
  return columns;
}

// Ends with the four description columns that ForEachEntryWithLookups appends, next to the code
// columns they describe.
const std::vector<GridColumn>& EntryColumns() {
  static const std::vector<GridColumn> columns = {
      {"UID", "UID"},           {"USERID", "USERID"},       {"STORAGE_TYPE", "TYPE"},
      {"ACCESS_SPEC", "ACCESS_SPEC"}, {"RAID", "RAID"},      {"DRIVER_VERSION", "DRIVER_VER"},
      {"STRIP_SIZE", "STRIP_SIZE"}, {"DRIVE_SPEC", "DRIVE_SPEC"}, {"NOOFDRIVES", "#DRIVES"},
      {"WB", "WB"},             {"WT", "WT"},               {"RAID_CARD", "RAID_CARD"},
      {"RAID_ROC", "RAID_ROC"}, {"CACHESIZE", "CACHESIZE"}, {"READ_AHEAD", "READ_AHEAD"},
      {"FASTPATH", "FASTPATH"}, {"CACHECADE", "CACHECADE"}, {"CACHED_IO", "CACHED_IO"},
      {"DIRECT_IO", "DIRECT_IO"}, {"FRESH", "FRESH"},        {"STEADY_STATE", "STEADY_STATE"},
      {"FW", "FW"},             {"PCIE_HZ", "PCIE_HZ"},     {"CPU", "CPU", F::Plain, true},
      {"l_CPU", "l_CPU"},       {"CPU_MODEL", "CPU_MODEL"}, {"CPU_COUNT", "CPU_COUNT"},
      {"CPU_CORES", "CPU_CORES"}, {"MB", "MB"},             {"MB_MODEL", "MB_MODEL"},
      {"CHIPSET", "CHIPSET"},   {"SBRIDGE", "SBRIDGE"},     {"OC_GHZ", "OC_GHZ"},
      {"MEMORY", "MEMORY"},     {"MEMORY_RATE", "MEMORY_RATE"}, {"NOTES", "NOTES"},
      {"VALID", "VALID"},       {"RUNTIME_SEC", "RUNTIME_SEC"}, {"RAMPUP_SEC", "RAMPUP_SEC"},
      {"FILENAME", "FILENAME"}, {"TS", "TS"},               {"REG_TS", "REG_TS"},
      {"INTERFACE", "INTERFACE"}, {"I_DRIVE_INTERFACE", "I_DRIVE_INTERFACE"}, {"DRIVE_MAKE", "DRIVE_MAKE"},
      {"l_DMAKE", "l_DMAKE"},   {"l_DRIVE_TYPE", "l_DRIVE_TYPE"},
  };
  return columns;
}

// Formats differ by column: the totals and read columns drop the leading zero, while the write
// columns keep it.
const std::vector<GridColumn>& EntryResultColumns() {
  static const std::vector<GridColumn> columns = {
      {"UID", "UID"},
      {"ENTRY_ID", "ENTRY_ID", F::Plain, true},
      {"BENCHMARK", "BENCHMARK"},
      {"WORKERS", "WORKERS"},
      {"DISKS", "DISKS"},
      {"QD", "QD"},
      {"IOPS", "IOPS", F::Fixed2NoLeadingZero},
      {"IOPS_READ", "IOPS_READ", F::Fixed2NoLeadingZero},
      {"IOPS_WRITE", "IOPS_WRITE", F::Fixed2},
      {"MBPS", "MBPS", F::Fixed2NoLeadingZero},
      {"MBPS_READ", "MBPS_READ", F::Fixed2NoLeadingZero},
      {"MBPS_WRITE", "MBPS_WRITE", F::Fixed2},
      {"AVG_RESPONSE_TIME", "AVG_RESP_TIME", F::Fixed4},
      {"MAX_RESPONSE_TIME", "MAX_RESP_TIME", F::Fixed4},
      {"BYTES_READ", "BYTES_READ"},
      {"BYTES_WRITTEN", "BYTES_WRITTEN"},
      {"READ_IOS", "READ_IOS"},
      {"WRITE_IOS", "WRITE_IOS"},
      {"CPU_UTILIZATION", "CPU_UTILIZATION", F::Fixed4},
      {"MANAGERS", "MANAGERS"},
      {"TS", "TS"},
      {"TESTFILESIZE", "TESTFILESIZE"},
      {"REG_TS", "REG_TS"},
  };
  return columns;
}

// A linear search for an exact match, giving -1 when it is absent: {"UID", "CPU"} with "CPU" gives
// 1.
int ColumnIndex(const std::vector<std::string>& columns, std::string_view name) {
  const auto at = std::find(columns.begin(), columns.end(), name);
  return at == columns.end() ? -1 : static_cast<int>(at - columns.begin());
}

// True only for the four names that ForEachEntryWithLookups appends.
bool IsLookupColumn(std::string_view column) {
  return std::any_of(kLookups.begin(), kLookups.end(), [column](const Lookup& l) { return l.column == column; });
}

// Each category's table is loaded into a map before streaming starts. The column callback finds
// each key column and appends the description names. The row callback then fills the four new
// cells of every row and passes on what `stream.row` returns.
void ForEachEntryWithLookups(SQLite::Database& db, const store::GridStream& stream) {
  std::array<std::map<int64_t, std::string>, kLookups.size()> texts;
  for (size_t i = 0; i < kLookups.size(); ++i)
    for (const store::CodeRow& code : store::CodesOfCategory(db, kLookups[i].category))
      texts[i].emplace(code.CODE, code.DESCRIPTION);
  // The column callback fills these, and the row callback relies on it having run before the first
  // row.
  std::array<int, kLookups.size()> keys{};
  size_t stored_columns = 0;
  store::ForEachIometerEntry(db, {[&](const std::vector<std::string>& columns) {
                                    stored_columns = columns.size();
                                    std::vector<std::string> extended = columns;
                                    for (size_t i = 0; i < kLookups.size(); ++i) {
                                      keys[i] = ColumnIndex(columns, kLookups[i].key);
                                      extended.emplace_back(kLookups[i].column);
                                    }
                                    stream.columns(extended);
                                  },
                                  [&](std::vector<store::GridValue>& row) {
                                    // Widens the row by four cells, one for each description, at
                                    // positions after the stored columns.
                                    row.resize(stored_columns + kLookups.size());
                                    for (size_t i = 0; i < kLookups.size(); ++i) {
                                      const auto* code =
                                          keys[i] >= 0 ? std::get_if<int64_t>(&row[static_cast<size_t>(keys[i])]) : nullptr;
                                      const auto text = code ? texts[i].find(*code) : texts[i].end();
                                      row[stored_columns + i] =
                                          text == texts[i].end() ? store::GridValue{} : store::GridValue{text->second};
                                    }
                                    return stream.row(row);
                                  }});
}

// The same stream as ForEachEntryWithLookups, collected into memory.
store::GridRows EntriesWithLookups(SQLite::Database& db) {
  store::GridRows entries;
  ForEachEntryWithLookups(db, store::CollectInto(entries));
  return entries;
}

// Null shows as "" and text as itself. Numbers are formatted from a double, except that a Plain
// integer uses to_string so large values stay exact. With Fixed2NoLeadingZero, 0.57 gives ".57",
// -0.57 gives "-.57" and 12.5 gives "12.50".
std::string DisplayText(const store::GridValue& value, DisplayFormat format) {
  if (std::holds_alternative<std::monostate>(value)) return "";
  if (const auto* text = std::get_if<std::string>(&value)) return *text;
  const double number = std::holds_alternative<int64_t>(value) ? static_cast<double>(std::get<int64_t>(value))
                                                                : std::get<double>(value);
  switch (format) {
    case F::Plain:
      if (const auto* whole = std::get_if<int64_t>(&value)) return std::to_string(*whole);
      return Shortest(number);
    case F::Fixed2:
      return Fixed(number, 2);
    case F::Fixed4:
      return Fixed(number, 4);
    case F::Fixed2NoLeadingZero: {
      std::string text = Fixed(number, 2);
      if (text.rfind("0.", 0) == 0) text.erase(0, 1);
      if (text.rfind("-0.", 0) == 0) text.erase(1, 1);
      return text;
    }
  }
  // Reached only for a format value that the switch does not list.
  return "";
}

}  // namespace zv::iometer
