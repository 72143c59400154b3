// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/session.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>

#include "cli/run_document.h"
#include "core/text_format.h"
#include "platform/file_facts.h"
#include "platform/file_io.h"
#include "platform/volumes.h"
#include "store/database.h"
#include "store/settings_store.h"
#include "sysinfo/drive_description.h"
#include "sysinfo/inventory.h"

namespace zv::cli {
namespace {

// Returns false so a check can end with `return Refuse(...)`; a refused option is a usage error.
bool Refuse(CliContext& context, const std::string& message) {
  context.host.ShowError(message);
  context.exit_code = kExitUsage;
  return false;
}

// True when the data home was named on purpose: by --data-dir or by a non-empty ZAVODAZ_HOME.
bool NamesDataHome(const StartupOptions& start) {
  const char* home = std::getenv("ZAVODAZ_HOME");
  return !start.data_dir.empty() || (home != nullptr && *home != '\0');
}

void ApplyOverrides(const CliOptions& o, RunSettings& settings) {
  // The test folder is always set: --drive when given, else the current folder.
  SetTestFolder(settings, !o.drive.empty() ? o.drive : CurrentFolder());
  // Size and compression replace the stored settings only when given on the command line.
  if (o.size_gb) SetTestSize(settings, TestSizeSelection(*o.size_gb));
  if (o.compression) settings.CompressionLevel = *o.compression;
  // Keeping files in order to reuse them: the kept ones are reused too,
  // not made anew as "Recreate testfiles each run" would have them.
  if (o.keep_files) {
    settings.KeepTestFiles = true;
    settings.recreate_files_each_benchmark = false;
  }
}

}  // namespace

bool CheckCommonOptions(CliContext& context, DataFolderUse use) {
  const CliOptions& o = context.options;
  if (!o.drive.empty() && !DirectoryExists(o.drive)) {
    // A path whose status can be read exists but is no folder; otherwise it is reported as
    // missing.
    return Refuse(context, "--drive " + EscapeControlCharacters(o.drive) +
                               (StatusOf(o.drive, true).ok() ? ": not a folder" : ": no such folder"));
  }
  StartupOptions start;
  start.data_dir = o.data_dir;
  const std::string data_home = ResolveDataHome(start);
  // Only read-only commands refuse a missing home, and only one named on purpose; a default home
  // that does not exist yet passes.
  if (use == DataFolderUse::ReadsOnly && NamesDataHome(start) && !DirectoryExists(data_home)) {
    return Refuse(context, "no such data folder " + data_home +
                               ": only commands that store something (run, settings set) create one");
  }
  // DATA is checked first, then the home itself. Only the first existing one is tested for
  // writing. When neither exists, the check passes.
  for (const std::string& folder : {data_home + "/DATA", data_home}) {
    if (!DirectoryExists(folder)) continue;
    if (!FolderWritable(folder)) {
      return Refuse(context, "data folder " + folder + " cannot be written: " + std::strerror(errno));
    }
    break;
  }
  return true;
}

std::unique_ptr<Application> StartSession(CliContext& context, DataFolderUse use) {
  // Options are checked before an Application exists, so a refused option creates and opens
  // nothing.
  if (!CheckCommonOptions(context, use)) return nullptr;
  StartupOptions start;
  start.data_dir = context.options.data_dir;

  auto application = std::make_unique<Application>();
  if (!application->FormCreate(context.host, start)) {
    // A data-folder failure at start is a usage error; any other start failure is a failed action.
    context.exit_code = application->startup_failure() == StartupFailure::DataFolder ? kExitUsage : kExitFailed;
    return nullptr;
  }
  try {
    // Stored settings are loaded first, and ApplyOverrides then runs on them, so command-line
    // values win.
    store::LoadSettings(application->database()->Sql(), application->settings, application->settings_values);
  } catch (const std::exception& error) {
    context.host.ShowError(error.what());
    context.exit_code = kExitFailed;
    return nullptr;
  }
  ApplyOverrides(context.options, application->settings);
  return application;
}

void EndSession(CliContext& context, std::unique_ptr<Application> application) {
  // A session that failed to start has nothing to close.
  if (!application) return;
  application->FormClose(context.host);
  context.host.EndProgress();
}

void WithSession(CliContext& context, DataFolderUse use, const std::function<void(Application&)>& action) {
  std::unique_ptr<Application> application = StartSession(context, use);
  if (!application) return;
  try {
    action(*application);
  } catch (const std::exception& error) {
    // An exception from the action is reported as incomplete, and the session is still closed
    // below.
    ReportIncomplete(context, error.what());
  }
  EndSession(context, std::move(application));
}

void DescribeTestDrive(SQLite::Database& db, RunSettings& settings, Host& host) {
  CollectWMIInfo(db, settings, host);
  SjekkDisk(db, settings.TestDrive, settings, host);
}

bool CheckTestFolder(CliContext& context, const RunSettings& settings) {
  // A test folder that refuses unbuffered access ends the action as incomplete, not as a usage
  // error.
  if (!RefusesUnbufferedAccess(settings.TestRoot)) return true;
  ReportIncomplete(context, settings.TestRoot + ": " + kNoUnbufferedAccess);
  return false;
}

void ReportIncomplete(CliContext& context, const std::string& reason) {
  context.host.EndProgress();
  // A reason the host has already shown is not shown a second time.
  if (!context.host.Shown(reason)) context.host.ShowError(reason);
  // With --json, a script still gets a document, one marked "complete": false with the reason.
  if (context.options.json) PrintJson({{"format_version", kRunFormatVersion}, {"complete", false}, {"reason", reason}});
  context.exit_code = kExitFailed;
}

// Indented by two spaces, with a newline after the document.
void PrintJson(const nlohmann::ordered_json& value) { std::cout << value.dump(2) << '\n'; }

}  // namespace zv::cli
