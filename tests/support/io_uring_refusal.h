// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A seccomp policy that refuses io_uring, as container runtimes and
// hardened services do: io_uring_setup fails with the errno given, every
// other system call works. Once put on a process it stays, and its children
// inherit it, so tests put it on a child of their own.

#include <string>

#include "support/command_runner.h"

namespace zv::testing {

// Puts the policy on the calling process (its threads made from now on, and
// the programs it starts). False where seccomp is not available.
bool RefuseIoUringSetup(int error);

// zavodaz-cli `arguments` (shell-quoted) in a child under the policy,
// stdout and stderr captured together.
CommandOutcome RunCliRefusingIoUring(const std::string& arguments, int error);

}  // namespace zv::testing
