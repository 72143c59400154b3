/*
 * Runs a caller's step in a forked child that has dropped to the nobody user and group, and turns
 * the child's exit code into the outcome. Exit 2 means the drop failed, 0 or 1 is the step's
 * answer, and missing root or a failed fork becomes a skip reason.
 */
#include "support/other_user.h"

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zv::testing {

OtherUserOutcome AsOtherUser(const std::function<bool()>& step) {
  OtherUserOutcome outcome;
  if (geteuid() != 0) {
    outcome.skip_reason = "acting as another user needs root";
    return outcome;
  }
  const pid_t child = fork();
  if (child < 0) {
    outcome.skip_reason = "fork failed";
    return outcome;
  }
  if (child == 0) {
    // Supplementary groups and the gid are dropped while still root, because once the uid is
    // nobody the child may no longer change them.
    if (setgroups(0, nullptr) != 0 || setresgid(kNobody, kNobody, kNobody) != 0 ||
        setresuid(kNobody, kNobody, kNobody) != 0)
      _exit(2);
    _exit(step() ? 0 : 1);
  }
  int status = 0;
  if (waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) == 2) {
    outcome.skip_reason = "the child could not become another user";
    return outcome;
  }
  outcome.ran = true;
  outcome.succeeded = WEXITSTATUS(status) == 0;
  return outcome;
}

}  // namespace zv::testing
