#pragma once
// Runs a step as another, unprivileged user (nobody, uid and gid 65534) in a
// forked child, the way a second user of a shared machine would act on our
// files. Needs root; the result says why it could not run otherwise.

#include <functional>
#include <string>

namespace zv::testing {

inline constexpr unsigned kNobody = 65534;

struct OtherUserOutcome {
  bool ran = false;        // false: no root, or the fork failed (see skip_reason)
  bool succeeded = false;  // the step returned true
  std::string skip_reason;
};

// `step` runs in the child after setgroups/setresgid/setresuid to nobody and
// must not touch gtest; its return value comes back as `succeeded`.
OtherUserOutcome AsOtherUser(const std::function<bool()>& step);

}  // namespace zv::testing
