// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Runs the built zavodaz-cli, or any command line, as a user would, and keeps
// what it printed and its exit status.

#include <string>

namespace zv::testing {

struct CommandOutcome {
  int exit_code = -1;  // -1 when the command did not exit normally
  std::string output;
};

enum class Stderr { Captured, Discarded };

CommandOutcome RunCommand(const std::string& command_line, Stderr stderr_mode = Stderr::Captured);
// zavodaz-cli followed by `arguments` (a shell-quoted argument string).
CommandOutcome RunCli(const std::string& arguments, Stderr stderr_mode = Stderr::Captured);

}  // namespace zv::testing
