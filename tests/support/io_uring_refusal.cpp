// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/io_uring_refusal.h"

#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstddef>
#include <cstdlib>

namespace zv::testing {
namespace {

#if defined(__x86_64__)
constexpr uint32_t kArch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
constexpr uint32_t kArch = AUDIT_ARCH_AARCH64;
#else
#error "no seccomp architecture for this machine"
#endif

}  // namespace

// Installs a seccomp filter in the calling process that fails io_uring_setup with errno `error`
// and allows every other call. Calls made under another architecture's ABI skip the number check
// and are allowed. Only the low bits that fit SECCOMP_RET_DATA carry the errno.
bool RefuseIoUringSetup(int error) {
  sock_filter filter[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kArch, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_io_uring_setup, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (static_cast<uint32_t>(error) & SECCOMP_RET_DATA)),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  sock_fprog program{static_cast<unsigned short>(sizeof filter / sizeof filter[0]), filter};
  // no_new_privs is set first, because a process without privilege may install a filter only once
  // it is set. Both the flag and the filter carry over to what the child later execs.
  return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
         ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program, 0, 0) == 0;
}

CommandOutcome RunCliRefusingIoUring(const std::string& arguments, int error) {
  CommandOutcome outcome;
  int out[2];
  if (::pipe(out) != 0) return outcome;
  const pid_t child = ::fork();
  // Stdout and stderr both go into the one pipe, as in RunCommand's captured mode.
  if (child == 0) {
    ::dup2(out[1], STDOUT_FILENO);
    ::dup2(out[1], STDERR_FILENO);
    ::close(out[0]);
    ::close(out[1]);
    // Exit 125 marks a filter that could not be installed, and 126 marks a failed exec, so neither
    // can pass for the CLI's own status.
    if (!RefuseIoUringSetup(error)) ::_exit(125);
    const std::string command = std::string(ZV_CLI_PATH) + " " + arguments;
    ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
    ::_exit(126);
  }
  ::close(out[1]);
  char buffer[4096];
  for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;) outcome.output.append(buffer, static_cast<size_t>(n));
  ::close(out[0]);
  int status = 0;
  // exit_code stays -1 if the fork or wait failed or the child was ended by a signal.
  if (child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status)) outcome.exit_code = WEXITSTATUS(status);
  return outcome;
}

}  // namespace zv::testing
