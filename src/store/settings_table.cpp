// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/settings_table.h"

#include <algorithm>
#include <cctype>
#include <array>
#include <charconv>
#include <type_traits>

#include <strings.h>

#include "core/column_text.h"
#include "core/compression_levels.h"

namespace zv::store {
namespace {

// Group headings shared by several entries of kTable.
constexpr std::string_view kGeneral = "General settings";
constexpr std::string_view kEndurance = "Endurance settings";
constexpr std::string_view kMd5 = "MD5 options";

using R = RunSettings;
using V = SettingsValues;
using K = SettingKind;

// The order of the entries is the load order. Check entries are given the range 0..1. The entries
// with an empty column are not persisted and come last.
constexpr std::array<Setting, 23> kTable{{
    {.control = "Edit_User", .page = "Settings", .group = kGeneral, .caption = "Nickname", .kind = K::Text,
     .max = 30, .control_default = "", .column = "Nickname", .column_default = "enter nickname",
     .target = &V::Nickname, .empty_text = "<enter nickname>"},
    {.control = "AdvSpinEdit6", .page = "Endurance", .group = "", .caption = "Min GiB Free", .kind = K::Spin,
     .min = 1, .max = 1024, .step = 1, .control_default = "12", .column = "defMinGBFree", .column_default = "12",
     .target = &V::defMinGBFree},
    {.control = "AdvSpinEdit9", .page = "Settings", .group = kEndurance,
     .caption = "Random write duration (in ms) max 30,000", .kind = K::Spin, .min = 500, .max = 30000, .step = 250,
     .control_default = "5000", .column = "endurance_RW_duration_ms", .column_default = "5000",
     .target = &R::endurance_RW_duration_ms},
    {.control = "cxCB_recreate_files_each_benchmark", .page = "Settings", .group = kGeneral,
     .caption = "Recreate testfiles each run", .kind = K::Check, .max = 1, .step = 1, .control_default = "1",
     .column = "recreate_files_each_benchmark", .column_default = "1", .target = &R::recreate_files_each_benchmark},
    {.control = "cxCB_keep_files_between_benchmarks", .page = "Settings", .group = kGeneral,
     .caption = "Keep testfiles between runs", .kind = K::Check, .max = 1, .step = 1, .control_default = "0",
     .column = "keep_files_between_benchmarks", .column_default = "0", .target = &R::KeepTestFiles,
     .hint = "The test files stay on the drive, stamped, and the next run reuses them (zavodaz-cli clean removes them)"},
    {.control = "cxEnableWTCB", .page = "Settings", .group = kGeneral, .caption = "Enable Write-Through",
     .kind = K::Check, .max = 1, .step = 1, .control_default = "0", .column = "Enable_Write_Through", .column_default = "0",
     .target = &R::Enable_Write_Through, .hint = "Enforses flushing of writes on capable systems (X79)"},
    {.control = "AdvSpinEdit_MixedIO_runtime_ms", .page = "Settings", .group = "",
     .caption = "MixedIO / Runtime length (in ms) max 60,000", .kind = K::Spin, .min = 1000, .max = 60000,
     .step = 500, .control_default = "12500", .column = "def_bench_MixedIO_ms", .column_default = "12500",
     .target = &R::def_bench_MixedIO_ms},
    {.control = "cxCheckBox_endurance_Running_Total", .page = "Settings", .group = kEndurance,
     .caption = "Keep running totals", .kind = K::Check, .max = 1, .step = 1, .control_default = "0", .column = "endurance_running_total",
     .column_default = "0", .target = &V::endurance_running_total},
    {.control = "AdvSpinEdit11", .page = "Settings", .group = kEndurance,
     .caption = "Pause between loops (in ms) max 600,000", .kind = K::Spin, .min = 500, .max = 300000, .step = 250,
     .control_default = "10000", .column = "endurance_pause_ms", .column_default = "10000",
     .target = &R::endurance_pause_ms},
    {.control = "AdvSpinEdit12", .page = "Settings", .group = kEndurance,
     .caption = "Delay per 500 deleted file (in ms) max 5,000", .kind = K::Spin, .min = 100, .max = 5000,
     .step = 100, .control_default = "500", .column = "endurance_delete_delay_ms", .column_default = "500",
     .target = &R::endurance_delete_delay_ms},
    {.control = "RadioGroup_Compression", .page = "Settings", .group = kGeneral, .caption = "Compression",
     .kind = K::Radio, .min = 0, .max = kCompressionLevelCount - 1, .step = 1, .control_default = "5",
     .column = "DefCompression", .column_default = "5", .target = &R::CompressionLevel, .hint = kCompressionHint,
     .items = CompressionLevelNames},
    {.control = "AdvSpinEdit_ms", .page = "Settings", .group = "", .caption = "Random Read IO / Runtime length ms",
     .kind = K::Spin, .min = 1000, .max = 60000, .step = 500, .control_default = "12500", .column = "def_bench_RR_ms",
     .column_default = "12500", .target = &R::def_bench_RR_ms},
    {.control = "AdvSpinEdit_Write_ms", .page = "Settings", .group = "",
     .caption = "Random Write IO / Runtime length ms", .kind = K::Spin, .min = 1000, .max = 60000, .step = 500,
     .control_default = "8000", .column = "def_bench_RW_ms", .column_default = "10000", .target = &R::def_bench_RW_ms},
    {.control = "AdvSpinEdit_Write_MB", .page = "Settings", .group = "", .caption = "Random Write IO / max write MB",
     .kind = K::Spin, .min = 512, .max = 4096, .step = 128, .control_default = "640", .column = "def_bench_RW_maxMB",
     .column_default = "640", .target = &R::def_bench_RW_maxMB},
    {.control = "cxPerformMD5_CB", .page = "Settings", .group = kMd5, .caption = "Perform MD5 testing",
     .kind = K::Check, .max = 1, .step = 1, .control_default = "0", .column = "MD5_perform_test", .column_default = "0",
     .target = &V::MD5_perform_test},
    {.control = "AdvFileNameEditMD5Filename", .page = "Settings", .group = kMd5, .caption = "MD5 source file",
     .kind = K::FileName, .max = 100, .control_default = "", .column = "MD5_file_source", .column_default = "",
     .target = &V::MD5_file_source, .empty_text = "<select file for MD5 testing>"},
    {.control = "AdvEdit_MD5_CheckSum", .page = "Settings", .group = kMd5,
     .caption = "MD5 checksum on original file", .kind = K::Text, .max = 50, .control_default = "",
     .column = "MD5_file_CheckSum", .column_default = "", .target = &V::MD5_file_CheckSum,
     .empty_text = "<enter checksum>", .md5_digest = true},
    {.control = "AdvSpinEdit_MD5_Loop", .page = "Settings", .group = kMd5, .caption = "Every n loops",
     .kind = K::Spin, .min = 1, .max = 100, .step = 1, .control_default = "5", .column = "MD5_every_n_loop",
     .column_default = "5", .target = &V::MD5_every_n_loop, .may_be_empty = true},
    {.control = "cxCheckBox2", .page = "Settings", .group = kGeneral, .caption = "Randomize compressibility",
     .kind = K::Check, .max = 1, .step = 1, .control_default = "0", .column = "", .column_default = "",
     .target = &R::RandomizeCompressibility},
    {.control = "cxCheckBox3", .page = "Settings", .group = kGeneral, .caption = "Allow deduplication of random data",
     .kind = K::Check, .max = 1, .step = 1, .control_default = "1", .column = "", .column_default = "", .target = &R::AllowDeduplication},
    {.control = "AdvSpinEdit7", .page = "Endurance", .group = "", .caption = "Max # of files to create",
     .kind = K::Spin, .min = 20, .max = 999999, .step = 1, .control_default = "99999", .column = "",
     .column_default = "", .target = &V::MaxFilesToCreate},
    {.control = "AdvSpinEdit8", .page = "Endurance", .group = "", .caption = "Loops", .kind = K::Spin, .min = 1,
     .max = 999999, .step = 1, .control_default = "999999", .column = "", .column_default = "", .target = &V::Loops},
    {.control = "AdvSpinEdit10", .page = "Enterprise Endurance", .group = "",
     .caption = "Random write duration (in ms)", .kind = K::Spin, .min = 500, .max = 600000, .step = 1000,
     .control_default = "60000", .column = "", .column_default = "", .target = &R::EnterpriseRandomWriteMs},
}};

// The 18 persisted columns, one for each kTable entry whose column is not empty. Their order fixes
// the parameter order in SaveSettings. A name that matches no entry makes SaveSettings throw
// std::logic_error.
constexpr std::array<std::string_view, 18> kSaveColumns{
    "Nickname",           "DefCompression",          "recreate_files_each_benchmark", "keep_files_between_benchmarks",
    "Enable_Write_Through",
    "defMinGBFree",       "endurance_RW_duration_ms", "endurance_running_total",       "endurance_pause_ms",
    "endurance_delete_delay_ms", "def_bench_RR_ms",  "def_bench_RW_ms",               "def_bench_MixedIO_ms",
    "def_bench_RW_maxMB", "MD5_perform_test",        "MD5_file_source",               "MD5_file_CheckSum",
    "MD5_every_n_loop"};

// Yields the class that owns a pointer-to-member type; for example, `int64_t RunSettings::*` gives
// RunSettings. It is used to choose between `run` and `values`.
template <typename Member>
struct MemberOwnerOf;
template <typename Field, typename Owner>
struct MemberOwnerOf<Field Owner::*> {
  using type = Owner;
};
template <typename Member>
using MemberOwner = typename MemberOwnerOf<Member>::type;

// Clamps the level before indexing, so a level of -1 gives the first name and a level that is too
// large gives the last, instead of reading outside CompressionLevelNames.
std::string CompressionItem(int32_t level) {
  return std::string(CompressionLevelNames[std::clamp(level, 0, kCompressionLevelCount - 1)]);
}

// Compares the lengths first, so strncasecmp checks whole names only. ASCII case is ignored:
// "defmingbfree" matches "defMinGBFree".
bool SameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace

const std::span<const Setting> kSettings = kTable;
const std::span<const std::string_view> kSaveOrder = kSaveColumns;

// A linear scan over kSettings that skips non-persisted entries, so an empty `column` never
// matches.
const Setting* FindSetting(std::string_view column) {
  for (const Setting& setting : kSettings) {
    if (!setting.column.empty() && SameName(setting.column, column)) return &setting;
  }
  return nullptr;
}

// from_chars rejects a leading '+', so one '+' is stepped over by hand; a '-' is parsed by
// from_chars itself. Examples: "" gives 0, "+250" gives 250, "-3" gives -3, "12a" and "+" give
// setting.min.
int64_t SpinValue(const Setting& setting, std::string_view text) {
  if (text.empty()) return 0;
  int64_t value = 0;
  const char* end = text.data() + text.size();
  const char* first = text.data() + (text.front() == '+' ? 1 : 0);
  const auto [stop, error] = std::from_chars(first, end, value);
  // This covers a parse error (including a value beyond int64 range), trailing characters, and a
  // text that was only "+".
  if (error != std::errc() || stop != end || first == end) return setting.min;
  return value;
}

// Only meaningful for Spin, Radio and Check entries; for text kinds, max is a column width.
int64_t Clamp(const Setting& setting, int64_t value) { return std::clamp(value, setting.min, setting.max); }

// For AdvSpinEdit9 (500..30000): "" gives "500", "abc" gives "500", and "40000" gives "30000". For
// a may_be_empty entry, "" stays "".
std::string SpinTextOnLeave(const Setting& setting, std::string_view text) {
  if (text.empty() && setting.may_be_empty) return {};
  return std::to_string(Clamp(setting, SpinValue(setting, text)));
}

// Visits the target's member pointer. A string member gives 0, and a bool gives 0 or 1 through the
// cast.
int64_t NumberOf(const Setting& setting, const RunSettings& run, const SettingsValues& values) {
  return std::visit(
      [&](auto member) -> int64_t {
        using Owner = MemberOwner<decltype(member)>;
        // A text entry has no number; its value is read through TextOf.
        if constexpr (std::is_same_v<decltype(member), std::string SettingsValues::*>) {
          return 0;
        } else if constexpr (std::is_same_v<Owner, RunSettings>) {
          return static_cast<int64_t>(run.*member);
        } else {
          return static_cast<int64_t>(values.*member);
        }
      },
      setting.target);
}

// Returns a reference into `values` for a string target, which stays valid only while `values`
// lives.
const std::string& TextOf(const Setting& setting, const SettingsValues& values) {
  // A static empty string, so a non-text target can still return a valid reference.
  static const std::string kNoText;
  const auto* member = std::get_if<std::string SettingsValues::*>(&setting.target);
  return member != nullptr ? values.**member : kNoText;
}

// The two entries with side effects are found by variant equality, which needs the same
// alternative and the same member pointer. Every other target is simply assigned.
void SetNumber(const Setting& setting, int64_t value, RunSettings& run, SettingsValues& values) {
  // Write-through goes through SetEnableWriteThrough rather than a plain assignment.
  if (setting.target == SettingTarget(&RunSettings::Enable_Write_Through)) {
    SetEnableWriteThrough(run, value != 0);
  } else if (setting.target == SettingTarget(&RunSettings::CompressionLevel)) {
    // The clamped value is compared with the current level, so choosing the level already set does
    // not mark the test files stale. For example, a current level of 5 and a value of 5 does
    // nothing, while a value of 2 selects 2.
    if (Clamp(setting, value) != run.CompressionLevel) SelectCompression(run, value);
  } else {
    std::visit(
        [&](auto member) {
          using Member = decltype(member);
          if constexpr (!std::is_same_v<Member, std::string SettingsValues::*>) {
            auto& field = [&]() -> auto& {
              if constexpr (std::is_same_v<MemberOwner<Member>, RunSettings>) {
                return run.*member;
              } else {
                return values.*member;
              }
            }();
            // Converts to the member's own type: any nonzero value makes a bool true, and int32_t
            // members are narrowed from int64.
            field = static_cast<std::remove_reference_t<decltype(field)>>(value);
          }
        },
        setting.target);
  }
}

std::string TextWidthError(const Setting& setting, std::string_view text) {
  // Only a FileName entry with a positive width is judged. The text is too wide when FitColumn
  // would shorten it.
  if (setting.kind != SettingKind::FileName || setting.max <= 0 || FitColumn(text, setting.max).size() == text.size()) return {};
  // Counts characters, not bytes, by skipping UTF-8 continuation bytes; for example, the two bytes
  // of "é" count as one.
  const auto characters = std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; });
  return std::string(setting.caption) + ": the path has " + std::to_string(characters) + " characters, more than the " +
         std::to_string(setting.max) + " that can be stored; choose a file with a shorter path";
}

// The width check comes first. A digest entry may be empty; otherwise it must be exactly 32
// characters, all hexadecimal.
std::string FinishedTextError(const Setting& setting, std::string_view text) {
  if (std::string error = TextWidthError(setting, text); !error.empty()) return error;
  const bool hex = std::all_of(text.begin(), text.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
  // `hex` is true for an empty text, so the `!text.empty()` test is what lets an empty digest
  // pass.
  if (setting.md5_digest && !text.empty() && (text.size() != 32 || !hex))
    return std::string(setting.caption) + ": \"" + std::string(text) + "\" is not 32 hexadecimal digits";
  return {};
}

// Only a too-wide file name is refused. A non-string target is left untouched and the result is
// still true.
bool SetText(const Setting& setting, std::string_view text, SettingsValues& values) {
  if (!TextWidthError(setting, text).empty()) return false;
  if (const auto* member = std::get_if<std::string SettingsValues::*>(&setting.target)) {
    // A positive max cuts plain text to the column's width through FitColumn; a max of 0 keeps the
    // text whole.
    values.**member = setting.max > 0 ? FitColumn(text, setting.max) : std::string(text);
  }
  return true;
}

// Marks both test files stale every time it is called. The check for whether the level changed is
// made by SetNumber, not here.
void SelectCompression(RunSettings& run, int64_t level) {
  run.CompressionLevel = static_cast<int32_t>(std::clamp<int64_t>(level, 0, kCompressionLevelCount - 1));
  run.ReadTestFileStale = true;
  run.WriteTestFileStale = true;
}

std::string CompressionCaption(int32_t level) {
  return "Compression " + CompressionItem(level);
}

// Levels 5 and above give silver, while levels 4 and below give blue.
uint32_t CompressionCaptionColor(int32_t level) {
  constexpr uint32_t kSilver = 0xC0C0C0;
  constexpr uint32_t kBlue = 0xF0A300;  // RGB 0, 163, 240 in BGR order
  return level > 4 ? kSilver : kBlue;
}

// For example: "Compression: [<item>] | Random Compressibility | Allow deduplication of random
// data". Each suffix is added only when its flag is set.
std::string UpdateSettingsLabel(const RunSettings& run) {
  std::string text = "Compression: [" + CompressionItem(run.CompressionLevel) + "]";
  if (run.RandomizeCompressibility) text += " | Random Compressibility";
  if (run.AllowDeduplication) text += " | Allow deduplication of random data";
  return text;
}

}  // namespace zv::store
