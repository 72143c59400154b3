// SPDX-License-Identifier: GPL-3.0-or-later
// Mount points carry any byte a user chose (a FUSE mount in a home folder):
// drives, sysinfo and every message that names one print it escaped, so
// the name can neither drive the terminal nor fake a line of output.

#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>

#include <string>

#include "support/adverse.h"
#include "support/command_runner.h"
#include "support/temp_dir.h"

namespace {

using zv::testing::CommandOutcome;

TEST(DriveNames, ControlCharactersInAMountPointArePrintedEscaped) {
  if (const std::string why = zv::testing::PrivateTmpfsUnavailable(); !why.empty()) GTEST_SKIP() << why;
  zv::testing::TempDir dir{"zv-names"};
  const std::string odd = dir.File("\x1b[31mred\nError: fake\x07");
  ASSERT_EQ(mkdir(odd.c_str(), 0755), 0);
  setenv("ZV_ODD_MOUNT", odd.c_str(), 1);
  const std::string cli = std::string(ZV_CLI_PATH) + " --data-dir " + dir.File("data") + " ";
  ASSERT_EQ(zv::testing::RunCommand(cli + "settings set endurance_pause_ms=500").exit_code, 0);
  // The last is a parser's error, which quotes the argument it refuses.
  const CommandOutcome outcome = zv::testing::RunCommand(
      "unshare -m --propagation private sh -c 'mount -t tmpfs zv-names \"$ZV_ODD_MOUNT\" && " + cli +
      "--drive \"$ZV_ODD_MOUNT\" drives; " + cli + "sysinfo; " + cli + "--drive \"$ZV_ODD_MOUNT/missing\" drives; " +
      cli + "drives \"$ZV_ODD_MOUNT\"'");
  unsetenv("ZV_ODD_MOUNT");
  const std::string escaped = dir.path() + "/\\x1b[31mred\\nError: fake\\x07";
  EXPECT_NE(outcome.output.find(escaped + "\n  Space"), std::string::npos) << outcome.output;
  EXPECT_NE(outcome.output.find(escaped + "/missing: no such folder"), std::string::npos) << outcome.output;
  EXPECT_NE(outcome.output.find("unexpected argument '" + escaped), std::string::npos) << outcome.output;
  EXPECT_EQ(outcome.output.find('\x1b'), std::string::npos) << outcome.output;
  EXPECT_EQ(outcome.output.find('\x07'), std::string::npos) << outcome.output;
  EXPECT_EQ(outcome.output.find("\nError: fake"), std::string::npos) << outcome.output;
}

}  // namespace
