// SPDX-License-Identifier: GPL-3.0-or-later
// zavodaz-cli settings show | set KEY=VALUE...: the Settings page and its
// "Save settings". Keys are the Settings columns; values pass the page's
// range rule, so what is stored is what the page would have stored.

#include <algorithm>
#include <charconv>
#include <optional>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>
#include <strings.h>

#include "cli/cli_context.h"
#include "cli/session.h"
#include "store/database.h"
#include "store/settings_store.h"
#include "store/settings_table.h"

namespace zv::cli {
namespace {

using store::Setting;
using store::SettingKind;

// Text and FileName settings carry a string and every other kind is handled as a whole number, so
// this test picks the branch in parsing, display, JSON and the key help.
bool IsText(const Setting& setting) { return setting.kind == SettingKind::Text || setting.kind == SettingKind::FileName; }

// One parsed KEY=VALUE argument: setting points into the settings table by key, and only one of
// text or number is used, chosen by IsText(*setting).
struct Assignment {
  const Setting* setting = nullptr;
  std::string text;     // texts
  int64_t number = 0;   // everything else, already clamped
};

// A whole number, or why the text is none: not a number at all, or one that
// no setting's range comes near.
struct ParsedInteger {
  std::optional<int64_t> value;
  bool out_of_range = false;
};

// Anything but a complete integer with an optional sign gives an empty value: "12abc" stops at
// 'a', and "+" alone leaves nothing to parse; digits beyond int64_t, such as
// "99999999999999999999", set out_of_range instead.
ParsedInteger Integer(std::string_view text) {
  int64_t value = 0;
  // std::from_chars takes a leading minus but not a plus, so one '+' is stepped over by hand and
  // "+20" parses as 20.
  const char* first = text.data() + (!text.empty() && text.front() == '+' ? 1 : 0);
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(first, end, value);
  // This is checked before the range error: on overflow from_chars still consumes every digit, so
  // an all-digit overflow reaches the next test, while trailing junk counts as not a number.
  if (first == end || stop != end) return {};
  if (error == std::errc::result_out_of_range) return {std::nullopt, true};
  if (error != std::errc()) return {};
  return {value};
}

// KEY=VALUE into an assignment; the message says what is wrong otherwise.
std::optional<std::string> ParseAssignment(const std::string& argument, Assignment& out) {
  // The split is at the first '=', so the value may itself hold '=': "k=a=b" gives key k and value
  // "a=b".
  const size_t equals = argument.find('=');
  if (equals == std::string::npos) return "expected KEY=VALUE, got \"" + argument + "\"";
  const std::string key = argument.substr(0, equals);
  const std::string value = argument.substr(equals + 1);
  // The key must name a setting; on a miss out.setting stays null, and the caller stops at this
  // first error.
  out.setting = store::FindSetting(key);
  if (out.setting == nullptr) return "unknown setting \"" + key + "\" (see `settings show` for the keys)";
  const Setting& setting = *out.setting;
  if (IsText(setting)) {
    out.text = value;
    // out.text is filled before it is checked, but on an error the caller abandons the whole
    // command, so the text is never stored.
    if (std::string error = store::FinishedTextError(setting, value); !error.empty()) return error;
    return std::nullopt;
  }
  if (setting.kind == SettingKind::Check) {
    // Check settings take true or false in any letter case, or exactly 1 or 0; "yes" or "2" is
    // refused.
    if (strcasecmp(value.c_str(), "true") == 0 || value == "1") {
      out.number = 1;
    } else if (strcasecmp(value.c_str(), "false") == 0 || value == "0") {
      out.number = 0;
    } else {
      return key + ": \"" + value + "\" is not 0, 1, true or false";
    }
    return std::nullopt;
  }
  // An empty value for a setting that may be empty is stored as 0, the number DisplayValue turns
  // back into an empty field.
  if (value.empty() && setting.may_be_empty) {
    out.number = 0;
    return std::nullopt;
  }
  const ParsedInteger number = Integer(value);
  // Only numbers too large for int64_t are refused here, though the message quotes the setting's
  // own min..max.
  if (number.out_of_range)
    return key + ": \"" + value + "\" is out of range (" + std::to_string(setting.min) + ".." +
           std::to_string(setting.max) + ")";
  if (!number.value) return key + ": \"" + value + "\" is not a number";
  // Any int64_t is accepted and passed through store::Clamp, so what is stored is what the page's
  // range rule leaves of it.
  out.number = store::Clamp(setting, *number.value);
  return std::nullopt;
}

// The JSON keeps types: strings for text, booleans for Check settings and integers for the rest,
// each read from the loaded run and values.
nlohmann::ordered_json JsonValue(const Setting& setting, const RunSettings& run, const store::SettingsValues& values) {
  if (IsText(setting)) return store::TextOf(setting, values);
  const int64_t number = store::NumberOf(setting, run, values);
  if (setting.kind == SettingKind::Check) return number != 0;
  return number;
}

// As text, a Check shows true or false, and a Radio shows its index and the item caption, e.g. 2
// and items[2] in brackets; 0 on a setting that may be empty shows as an empty field, as the page
// leaves it.
std::string DisplayValue(const Setting& setting, const RunSettings& run, const store::SettingsValues& values) {
  if (IsText(setting)) return store::TextOf(setting, values);
  const int64_t number = store::NumberOf(setting, run, values);
  if (setting.kind == SettingKind::Check) return number != 0 ? "true" : "false";
  if (setting.kind == SettingKind::Radio) return std::to_string(number) + " (" + std::string(setting.items[number]) + ")";
  if (setting.may_be_empty && number == 0) return "";
  return std::to_string(number);
}

// With --json this prints one object keyed by column in the order of shown, otherwise one "caption
// (column): value" line each; only RunShow asks for the summary.
void Print(const CliContext& context, const std::vector<const Setting*>& shown, const RunSettings& run,
           const store::SettingsValues& values, bool with_summary) {
  if (context.options.json) {
    nlohmann::ordered_json out;
    for (const Setting* setting : shown) out[std::string(setting->column)] = JsonValue(*setting, run, values);
    if (with_summary) out["Summary"] = store::UpdateSettingsLabel(run);
    PrintJson(out);
    return;
  }
  for (const Setting* setting : shown) {
    std::cout << setting->caption << " (" << setting->column << "): " << DisplayValue(*setting, run, values) << '\n';
  }
  if (with_summary) std::cout << "Summary: " << store::UpdateSettingsLabel(run) << '\n';
}

// Settings with an empty column have no stored field, so show and the --help key list leave them
// out.
std::vector<const Setting*> PersistedSettings() {
  std::vector<const Setting*> persisted;
  for (const Setting& setting : store::kSettings) {
    if (!setting.column.empty()) persisted.push_back(&setting);
  }
  return persisted;
}

// The keys with what each accepts, for `settings set --help`.
std::string KeysHelp() {
  std::string help = "Keys:\n";
  for (const Setting* setting : PersistedSettings()) {
    std::string accepts;
    if (IsText(*setting)) {
      // For text settings, max is shown as a character limit rather than a numeric bound.
      accepts = "text, at most " + std::to_string(setting->max) + " characters";
    } else if (setting->kind == SettingKind::Check) {
      accepts = "true or false";
    } else {
      accepts = std::to_string(setting->min) + ".." + std::to_string(setting->max);
    }
    help += "  " + std::string(setting->column) + " (" + accepts + "): " + std::string(setting->caption) + "\n";
  }
  return help;
}

void RunShow(CliContext& context) {
  // A ReadsOnly session: show loads the stored row and writes nothing back.
  WithSession(context, DataFolderUse::ReadsOnly, [&context](Application& application) {
    SQLite::Database& db = application.database()->Sql();
    RunSettings run;
    store::SettingsValues values;
    store::LoadSettings(db, run, values);
    Print(context, PersistedSettings(), run, values, true);
  });
}

void RunSet(CliContext& context, const std::vector<std::string>& arguments) {
  // Every argument is parsed before any session opens, so one bad argument ends the command with
  // kExitUsage and nothing is stored.
  std::vector<Assignment> assignments(arguments.size());
  for (size_t i = 0; i < arguments.size(); ++i) {
    if (const auto error = ParseAssignment(arguments[i], assignments[i])) {
      context.host.ShowError(*error);
      context.exit_code = kExitUsage;
      return;
    }
  }
  WithSession(context, DataFolderUse::Stores, [&](Application& application) {
    SQLite::Database& db = application.database()->Sql();
    // The stored row, not this invocation's --compression and the like:
    // options never reach the saved settings.
    RunSettings run;
    store::SettingsValues values;
    store::LoadSettings(db, run, values);
    // Assignments are applied to the loaded row in argument order, so a key given twice is set
    // last by its last argument; settings not named keep their stored values in the save.
    for (const Assignment& assignment : assignments) {
      if (IsText(*assignment.setting)) {
        store::SetText(*assignment.setting, assignment.text, values);
      } else {
        store::SetNumber(*assignment.setting, assignment.number, run, values);
      }
    }
    store::SaveSettings(db, run, values);

    // Each changed setting is printed once, in order of first mention, with its value as saved.
    std::vector<const Setting*> changed;
    for (const Assignment& assignment : assignments) {
      if (std::find(changed.begin(), changed.end(), assignment.setting) == changed.end()) {
        changed.push_back(assignment.setting);
      }
    }
    Print(context, changed, run, values, false);
  });
}

const bool registered = RegisterCommand([](CLI::App& app, CliContext& context) {
  CLI::App* command = app.add_subcommand("settings", "Show or change the stored settings (the Settings page)");
  // require_subcommand(1) makes exactly one of show or set follow settings.
  command->require_subcommand(1);

  CLI::App* show = command->add_subcommand("show", "Print every stored setting and the settings summary");
  show->add_flag("--json", context.options.json, "Print JSON");
  show->callback([&context] { RunShow(context); });

  // CLI11 writes the positional values into this vector through a reference, so it lives in a
  // shared_ptr that the callback also captures, which keeps it alive after this lambda returns.
  auto arguments = std::make_shared<std::vector<std::string>>();
  CLI::App* set = command->add_subcommand("set", "Store settings as \"Save settings\" does; values out of range are clamped");
  set->add_option("assignments", *arguments, "KEY=VALUE with KEY a Settings column, such as endurance_pause_ms=20000")
      ->required();
  set->add_flag("--json", context.options.json, "Print JSON");
  // The footer lists every persisted key with what it accepts, built once when the command is
  // registered.
  set->footer(KeysHelp());
  set->callback([&context, arguments] { RunSet(context, *arguments); });
});

}  // namespace
}  // namespace zv::cli
