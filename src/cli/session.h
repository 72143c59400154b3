#pragma once
// One command's use of the application core: start-up as the window's
// creation and first show do it, the common options applied for this
// invocation only, and shutdown.

#include <nlohmann/json.hpp>

#include <memory>

#include "cli/cli_context.h"
#include "shell/application.h"

namespace zv::cli {

// FormCreate with --data-dir and the executable's path, the settings loaded
// from the Settings row, then --drive, --size and --compression applied (not
// saved). On failure prints the message, sets context.exit_code (kExitUsage
// for an option that cannot be used, such as an unwritable --data-dir or a
// --drive that does not exist; kExitFailed otherwise) and returns null.
std::unique_ptr<Application> StartSession(CliContext& context);

// The shutdown steps: deletes the test files this session may have made and
// the empty benchmark folder. Safe to call with null.
void EndSession(CliContext& context, std::unique_ptr<Application> application);

// Writes `value` to stdout, indented, with a final newline.
void PrintJson(const nlohmann::json& value);

}  // namespace zv::cli
