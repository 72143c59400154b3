// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Loading and saving the one Settings row, and the texts the per-user store
// keeps. The row is read whole before anything changes, so a failed load
// leaves the controls' defaults and RunSettings as they were.

#include <span>
#include <string>
#include <string_view>

#include "platform/user_store.h"
#include "store/settings_table.h"

namespace SQLite {
class Database;
}

namespace zv::store {

// The first show's loading steps, in kSettings order: a null number reads 0
// and a null text empty, spin and radio values are clamped, and each value
// goes through SetNumber/SetText (so Enable_Write_Through sets RandomIOFlags
// and a different compression marks the test files stale). Loading the
// endurance running totals (when values.endurance_running_total) and the
// summary label are the caller's next steps. Throws SQLite::Exception on an
// engine error and std::runtime_error when the row is missing.
void LoadSettings(SQLite::Database& db, RunSettings& run, SettingsValues& values);

// "Save settings": every persisted entry's current value into the row, in
// kSaveOrder. Spin values are stored as read, texts as typed (cut to their
// column's width). Throws like LoadSettings.
void SaveSettings(SQLite::Database& db, const RunSettings& run, const SettingsValues& values);

// A text field that keeps its text in the per-user store under
// kUserStoreKey\subkey, value name = the control's name.
struct UserStoreText {
  std::string_view control;
  std::string_view subkey;
  std::string SettingsValues::*member;
};
extern const std::span<const UserStoreText> kUserStoreTexts;

// Read when the fields are created: a stored value replaces the field's text.
void LoadUserStoreTexts(const UserStore& store, SettingsValues& values);
// Written with the fields' current texts at the end of the process. False
// when the store cannot be written.
bool SaveUserStoreTexts(UserStore& store, const SettingsValues& values);

}  // namespace zv::store
