#include <gtest/gtest.h>

#include "shell/command_line.h"

namespace zv {
namespace {

TEST(CommandLine, EnterpriseDeveloperAndQueueDepthRules) {
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    bool enterprise;
    bool developer;
    int max_qd;
  } cases[] = {
      {"no arguments", {}, false, false, 64},
      {"/ent in lower case inside a third argument", {"x", "y", "abc/entxyz"}, true, false, 64},
      {"/ENT as the first argument", {"/ENT"}, true, false, 64},
      {"lower-case a", {"a"}, false, false, 64},
      {"A", {"A"}, false, true, 64},
      {"only the first argument is compared", {"A", "96"}, false, true, 64},
      {"96", {"96"}, false, false, 96},
      {"128", {"128"}, false, false, 128},
      {"256 with /Ent after it", {"256", "/Ent"}, true, false, 256},
      {"unlisted depth", {"512"}, false, false, 64},
      {"depth with a blank", {"96 "}, false, false, 64},
      {"depth as second argument", {"x", "128"}, false, false, 64},
      {"A joined to /ENT is not A", {"A/ENT"}, true, false, 64},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunSettings settings;
    ReadCommandLine(settings, c.arguments);
    ApplyFirstArgument(settings, c.arguments);
    EXPECT_EQ(settings.EnterpriseMode, c.enterprise);
    EXPECT_EQ(settings.DeveloperMode, c.developer);
    EXPECT_EQ(settings.MaxQD, c.max_qd);
  }
}

}  // namespace
}  // namespace zv
