// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One command's use of the application core: start-up as the window's
// creation and first show do it, the common options applied for this
// invocation only, and shutdown.

#include <SQLiteCpp/Database.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <memory>

#include "cli/cli_context.h"
#include "shell/application.h"
#include "store/database.h"

namespace zv::cli {

// Whether a command may make the data folder. Commands that only read
// refuse a named one (--data-dir, ZAVODAZ_HOME) that does not exist: a
// mistyped name would otherwise show an empty store and succeed.
enum class DataFolderUse { Stores, ReadsOnly };

// The common options checked before anything is made. False: the message is
// printed and context.exit_code is kExitUsage.
bool CheckCommonOptions(CliContext& context, DataFolderUse use);

// FormCreate with --data-dir and the executable's path, the settings loaded
// from the Settings row, then --drive, --size and --compression applied (not
// saved). On failure prints the message, sets context.exit_code (kExitUsage
// for an option that cannot be used, such as an unwritable or missing
// --data-dir or a --drive that is not a folder; kExitFailed otherwise) and
// returns null.
std::unique_ptr<Application> StartSession(CliContext& context, DataFolderUse use = DataFolderUse::Stores);

// The inventory pass and the description of the drive under test, as the
// window's first show makes them: they fill the drive fields of the
// settings, the physical drive below the drive among them.
void DescribeTestDrive(SQLite::Database& db, RunSettings& settings, Host& host);

// The test folder of the session's drive can hold the test files: false,
// reported as ReportIncomplete does, when its file system refuses unbuffered
// access, which every test needs. Checked before any other rule of the drive
// (free space) so that the message names the real cause.
bool CheckTestFolder(CliContext& context, const RunSettings& settings);

// An action that did not measure everything it defines: the reason goes to
// stderr unless the action has shown it already, --json prints
// {"format_version": 1, "complete": false, "reason": ...} and no figures, and the exit status is 1.
void ReportIncomplete(CliContext& context, const std::string& reason);

// The shutdown steps: deletes the test files this session may have made and
// the empty benchmark folder. Safe to call with null.
void EndSession(CliContext& context, std::unique_ptr<Application> application);

// A command's whole use of a session: started (nothing runs when it can't
// be), `action` run on it, an exception that escapes the action reported as
// ReportIncomplete reports it, and the session ended however the action left.
void WithSession(CliContext& context, DataFolderUse use, const std::function<void(Application&)>& action);

// Writes `value` to stdout, indented, with a final newline, its keys in the
// order they were added.
void PrintJson(const nlohmann::ordered_json& value);

}  // namespace zv::cli
