// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/settings_store.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <array>
#include <stdexcept>
#include <vector>

namespace zv::store {
namespace {

// Each entry gives the value name (the control), the subkey, and the SettingsValues member it
// fills. LoadUserStoreTexts and SaveUserStoreTexts walk these entries in this order.
constexpr std::array<UserStoreText, 5> kUserStoreTextTable{{
    {"DirectoryEdit_Database", "Database", &SettingsValues::DirectoryEdit_Database},
    {"DirectoryEdit_Endurance", "Endurance", &SettingsValues::DirectoryEdit_Endurance},
    {"Edit_User", "Nickname", &SettingsValues::Nickname},
    {"AdvEdit_MD5_CheckSum", "Nickname", &SettingsValues::MD5_file_CheckSum},
    {"DirectoryEdit_Log", "Log", &SettingsValues::DirectoryEdit_Log},
}};

// FileName entries count as text, so load and save take the string path for both kinds.
bool IsText(const Setting& setting) { return setting.kind == SettingKind::Text || setting.kind == SettingKind::FileName; }

// The single row; every statement addresses the first one.
constexpr const char* kTheRow = "UID = (SELECT MIN(UID) FROM Settings)";

// Shared by load, when the SELECT returns no row, and by save, when the UPDATE changes no row.
[[noreturn]] void MissingRow() { throw std::runtime_error("The Settings table has no row"); }

}  // namespace

const std::span<const UserStoreText> kUserStoreTexts = kUserStoreTextTable;

// Entries with an empty column are never persisted, so they keep whatever values the caller
// already holds.
void LoadSettings(SQLite::Database& db, RunSettings& run, SettingsValues& values) {
  struct Loaded {
    const Setting* setting;
    int64_t number;
    std::string text;
  };
  // Holds every column's value before any is applied. This keeps an exception from the statement
  // from leaving `run` or `values` half changed.
  std::vector<Loaded> loaded;
  {
    SQLite::Statement row(db, std::string("SELECT * FROM Settings WHERE ") + kTheRow);
    // The statement lives only inside this block, so it is finished before the values are applied.
    if (!row.executeStep()) MissingRow();
    for (const Setting& setting : kSettings) {
      // Skips the entries that have no column, which are the ones never persisted.
      if (setting.column.empty()) continue;
      const SQLite::Column column = row.getColumn(std::string(setting.column).c_str());
      // A null column reads as 0, which matters for the check, empty and clamp branches below.
      const int64_t number = column.isNull() ? 0 : column.getInt64();
      // The text is taken only for Text and FileName entries; a null text becomes empty.
      loaded.push_back({&setting, number, IsText(setting) && !column.isNull() ? column.getString() : std::string()});
    }
  }
  for (const Loaded& item : loaded) {
    const Setting& setting = *item.setting;
    if (IsText(setting)) {
      SetText(setting, item.text, values);
    } else if (setting.kind == SettingKind::Check) {
      // Any nonzero stored value counts as checked; for example, a stored 2 loads as 1.
      SetNumber(setting, item.number != 0, run, values);
    } else if (setting.may_be_empty && item.number == 0) {
      // Saved empty (its 0, or no value at all): it stays empty, not the
      // lower bound, so "never" survives a restart.
      SetNumber(setting, 0, run, values);
    } else {
      // Out-of-range stored numbers are pulled to the nearer bound. For example, def_bench_RR_ms
      // stored as 100 loads as 1000, and stored as 90000 loads as 60000.
      SetNumber(setting, Clamp(setting, item.number), run, values);
    }
  }
}

// Builds one UPDATE with a `?` for each kSaveOrder column, then binds the values positionally.
// Both loops must walk kSaveOrder the same way or values land in the wrong columns.
void SaveSettings(SQLite::Database& db, const RunSettings& run, const SettingsValues& values) {
  std::string sql = "UPDATE Settings SET ";
  for (size_t i = 0; i < kSaveOrder.size(); ++i) {
    // For example, the statement starts as "UPDATE Settings SET Nickname = ?, DefCompression = ?,
    // ...".
    sql += (i == 0 ? "" : ", ") + std::string(kSaveOrder[i]) + " = ?";
  }
  sql += std::string(" WHERE ") + kTheRow;

  SQLite::Statement update(db, sql);
  // SQLite numbers positional parameters from 1.
  int index = 1;
  for (const std::string_view column : kSaveOrder) {
    const Setting* setting = FindSetting(column);
    // A kSaveOrder name with no kSettings entry throws before exec, so nothing is written.
    if (setting == nullptr) throw std::logic_error("no setting for column " + std::string(column));
    if (IsText(*setting)) {
      update.bind(index++, TextOf(*setting, values));
    } else {
      update.bind(index++, NumberOf(*setting, run, values));
    }
  }
  // exec returns the number of changed rows; 0 means the single row does not exist.
  if (update.exec() == 0) MissingRow();
}

void LoadUserStoreTexts(const UserStore& store, SettingsValues& values) {
  for (const UserStoreText& text : kUserStoreTexts) {
    // Only a value the store returns replaces the field; a missing value leaves the field's
    // current text.
    if (auto stored = store.Read(text.subkey, text.control)) values.*text.member = std::move(*stored);
  }
}

bool SaveUserStoreTexts(UserStore& store, const SettingsValues& values) {
  bool written = true;
  for (const UserStoreText& text : kUserStoreTexts) {
    // `&& written` sits on the right, so Write runs for every entry even after one fails. The
    // result is false if any write failed.
    written = store.Write(text.subkey, text.control, values.*text.member) && written;
  }
  return written;
}

}  // namespace zv::store
