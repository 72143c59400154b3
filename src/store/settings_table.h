// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Every setting of the Settings and Endurance pages, declared once. Loading,
// saving, the range rule, the command line's `settings` command and the
// Settings page are all derived from kSettings: an entry says what its
// control looks like (caption, kind, range, step, hints), where it is stored
// (the Settings column and its default) and which value it sets (a
// RunSettings member, or a SettingsValues member for values the other parts
// read from the control itself).

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "core/run_settings.h"

namespace zv::store {

// The control values that have no RunSettings field.
struct SettingsValues {
  std::string Nickname;             // Edit_User
  int64_t defMinGBFree = 12;        // "Min GiB Free", Endurance page
  bool endurance_running_total = false;
  bool MD5_perform_test = false;
  int64_t MD5_every_n_loop = 5;     // 0 while the field is empty
  std::string MD5_file_source;
  std::string MD5_file_CheckSum;
  int64_t MaxFilesToCreate = 99999;  // not persisted
  int64_t Loops = 999999;            // not persisted
  // Kept only in the per-user store; nothing reads them.
  std::string DirectoryEdit_Database;
  std::string DirectoryEdit_Endurance;
  std::string DirectoryEdit_Log;
};

enum class SettingKind { Text, FileName, Check, Spin, Radio };

// The value an entry sets. Numbers and check states are int64 at the
// interface; an entry's target decides the member's type.
using SettingTarget = std::variant<int64_t RunSettings::*, int32_t RunSettings::*, bool RunSettings::*,
                                   int64_t SettingsValues::*, bool SettingsValues::*, std::string SettingsValues::*>;

struct Setting {
  std::string_view control;   // objectName of the control ("AdvSpinEdit11")
  std::string_view page;      // "Settings", "Endurance" or "Enterprise Endurance"
  std::string_view group;     // heading of its group on the page ("" for the run lengths)
  std::string_view caption;
  SettingKind kind;
  int64_t min = 0;            // Spin, Radio and Check (0..1): the range
  int64_t max = 0;            // Text and FileName: the column's width in characters
  int64_t step = 0;
  std::string_view control_default;  // as the control shows it before the first load
  std::string_view column;    // Settings column; empty when not persisted
  std::string_view column_default;   // SQL default of the column ("" when null)
  SettingTarget target;
  std::string_view hint = {};
  std::string_view empty_text = {};  // shown while a text field is empty
  bool may_be_empty = false;          // a spin field that may stay empty
  bool md5_digest = false;            // a text that, when given, is 32 hexadecimal digits
  // Radio items, in index order.
  std::span<const std::string_view> items = {};
};

// In the order the first show loads them; the non-persisted ones last.
extern const std::span<const Setting> kSettings;
// The persisted columns in the order "Save settings" writes them.
extern const std::span<const std::string_view> kSaveOrder;

// The persisted entry whose Settings column is `column` (case-insensitively,
// as SQL names compare); null when there is none.
const Setting* FindSetting(std::string_view column);

// The range rule of spin fields. A text read while it is typed: empty reads
// 0, a text that is not an integer reads the lower bound, any integer reads
// as it is. Clamp brings a value to the nearer bound (on load and when the
// field loses the focus).
int64_t SpinValue(const Setting& setting, std::string_view text);
int64_t Clamp(const Setting& setting, int64_t value);
// The text a spin field shows after it loses the focus: the clamped value,
// or empty for the one field that may stay empty.
std::string SpinTextOnLeave(const Setting& setting, std::string_view text);

// The current value of an entry (numbers and checks as 0/1; texts in `text`).
int64_t NumberOf(const Setting& setting, const RunSettings& run, const SettingsValues& values);
const std::string& TextOf(const Setting& setting, const SettingsValues& values);

// A control's change: stores `value` in the entry's field with the change
// handler's effects (Enable-Write-Through sets RandomIOFlags; a different
// compression level runs SelectCompression). No clamping here: callers
// clamp where the rule says so.
void SetNumber(const Setting& setting, int64_t value, RunSettings& run, SettingsValues& values);
// Why `text` can't be stored for a file-name entry: it is wider than the
// column. Empty when it fits, and for other kinds. A path is never cut,
// since the cut one would name another file than the one shown.
std::string TextWidthError(const Setting& setting, std::string_view text);
// Why `text` can't be the finished value of a text entry (TextWidthError's
// reason, or a digest that is none); empty when it can. A text still being
// typed is not judged by it.
std::string FinishedTextError(const Setting& setting, std::string_view text);
// A text control's change. A plain text is cut to the column's width; a
// file name that TextWidthError refuses leaves the value as it was, and the
// result is then false.
bool SetText(const Setting& setting, std::string_view text, SettingsValues& values);

// The compression click: level, both test files stale. `level` is brought
// into 0..5 (an index above 5 selects the last item).
void SelectCompression(RunSettings& run, int64_t level);
// "Compression " + the item's text, for the system panel.
std::string CompressionCaption(int32_t level);
// The caption's font colour, BGR: silver above level 4, else RGB 0,163,240.
uint32_t CompressionCaptionColor(int32_t level);
// The Endurance page's summary label.
std::string UpdateSettingsLabel(const RunSettings& run);

}  // namespace zv::store
