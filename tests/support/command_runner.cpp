// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/command_runner.h"

#include <sys/wait.h>

#include <cstdio>

namespace zv::testing {

CommandOutcome RunCommand(const std::string& command_line, Stderr stderr_mode) {
  CommandOutcome outcome;
  // Stderr is either merged into the captured text or discarded through a shell redirection. In
  // Discarded mode the output holds stdout alone.
  const std::string redirected = command_line + (stderr_mode == Stderr::Captured ? " 2>&1" : " 2>/dev/null");
  FILE* pipe = popen(redirected.c_str(), "r");
  // If popen fails, output stays empty and exit_code stays -1.
  if (pipe == nullptr) return outcome;
  char buffer[4096];
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) outcome.output.append(buffer, n);
  const int status = pclose(pipe);
  // pclose returns the wait status. A command ended by a signal maps to -1.
  outcome.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return outcome;
}

CommandOutcome RunCli(const std::string& arguments, Stderr stderr_mode) {
  // `arguments` reaches the shell as given, so the caller does any quoting.
  return RunCommand(std::string(ZV_CLI_PATH) + " " + arguments, stderr_mode);
}

}  // namespace zv::testing
