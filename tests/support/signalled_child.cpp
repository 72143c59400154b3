// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/signalled_child.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

// The child is started with the parent's own environment.
extern char** environ;

namespace zv::testing {

// args is taken by value, so the pointers from data() stay valid until posix_spawn has copied
// them; argv must end with nullptr.
SignalledChild::SignalledChild(std::vector<std::string> args, const std::string& out_path, const std::string& err_path) {
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  const auto output = [&actions](int fd, const std::string& path) {
    // An empty path sends the stream to /dev/null; otherwise the file is created with mode 0644 or
    // truncated.
    posix_spawn_file_actions_addopen(&actions, fd, path.empty() ? "/dev/null" : path.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
  };
  output(1, out_path);
  // When both paths are equal, stderr is duplicated from fd 1 rather than opened again, so the two
  // streams share one offset and do not overwrite each other.
  if (!err_path.empty() && err_path == out_path)
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
  else
    output(2, err_path);
  // posix_spawn does no PATH search, so args[0] must be a path; on failure pid_ becomes -1 and
  // started() is false.
  if (posix_spawn(&pid_, args[0].c_str(), &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
  posix_spawn_file_actions_destroy(&actions);
}

SignalledChild::~SignalledChild() {
  // A test that failed half-way leaves no process behind.
  if (started() && !waited_) {
    kill(pid_, SIGKILL);
    // SIGCONT follows in case SignalWhen left the child stopped.
    kill(pid_, SIGCONT);
    Wait();
  }
}

bool SignalledChild::Ended() const {
  siginfo_t info{};
  // WNOWAIT leaves the ended child unreaped so Wait can still collect its status; with WNOHANG, a
  // child still running yields si_pid 0, hence the pid check.
  return waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid_;
}

bool SignalledChild::SignalWhen(const std::function<bool()>& ready, int signal_number) {
  if (!started()) return false;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (!Ended() && std::chrono::steady_clock::now() < deadline) {
    // ready is polled every 2 ms; stopping first makes the signal arrive while the child is still
    // in the state that ready saw. If SIGSTOP fails, the loop keeps trying until Ended or the
    // minute deadline.
    if (ready() && kill(pid_, SIGSTOP) == 0) {
      kill(pid_, signal_number);
      kill(pid_, SIGCONT);
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return false;
}

int SignalledChild::Wait() {
  if (!started()) return -1;
  int status = 0;
  // Marks the child as reaped so the destructor does not kill or wait for it again.
  waitpid(pid_, &status, 0);
  waited_ = true;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::vector<std::string> CliArguments(std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), ZV_CLI_PATH);
  return arguments;
}

std::string FileText(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace zv::testing
