// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A program started as a child process that the test acts on while it runs:
// held still (SIGSTOP) at the moment the test is waiting for, sent a signal
// there, let go on, and waited for.

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

namespace zv::testing {

class SignalledChild {
 public:
  // Starts `args` (args[0] the program, found as given) with stdin from
  // /dev/null, stdout into `out_path` and stderr into `err_path`; the same
  // path for both takes them into one file, an empty one discards it.
  SignalledChild(std::vector<std::string> args, const std::string& out_path, const std::string& err_path);
  ~SignalledChild();
  SignalledChild(const SignalledChild&) = delete;
  SignalledChild& operator=(const SignalledChild&) = delete;

  bool started() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }
  // Polls `ready` until it is true, then holds the child still, sends it
  // `signal_number` and lets it go on, so that the signal arrives while it
  // does what `ready` saw. False when it ended first (or a minute passed).
  bool SignalWhen(const std::function<bool()>& ready, int signal_number);
  // Waits for the child to end: its exit status, -1 when a signal ended it.
  int Wait();

 private:
  bool Ended() const;
  pid_t pid_ = -1;
  bool waited_ = false;
};

// The built zavodaz-cli followed by `arguments`, for SignalledChild.
std::vector<std::string> CliArguments(std::vector<std::string> arguments);
// A file's whole text ("" when it can't be read).
std::string FileText(const std::string& path);

}  // namespace zv::testing
