#include "platform/user_store.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "support/temp_dir.h"

namespace zv {
namespace {

using zv::testing::TempDir;

TEST(UserStore, ValuesSurviveAReopenUnderTheirKeyPathAndName) {
  TempDir dir;
  const std::string path = dir.File("config/zavodaz/user.ini");
  {
    UserStore store(path);
    EXPECT_FALSE(store.Read("Nickname", "Edit_User"));
    ASSERT_TRUE(store.Write("Nickname", "Edit_User", "Vorsk"));
    ASSERT_TRUE(store.Write("Nickname", "AdvEdit_MD5_CheckSum", "a=b\\c\nline two"));
    ASSERT_TRUE(store.Write("Log", "DirectoryEdit_Log", ""));
    ASSERT_TRUE(store.Write("Nickname", "Edit_User", "Vorsk 2"));
  }
  UserStore reopened(path);
  EXPECT_EQ(reopened.Read("Nickname", "Edit_User"), "Vorsk 2");
  EXPECT_EQ(reopened.Read("Nickname", "AdvEdit_MD5_CheckSum"), "a=b\\c\nline two");
  EXPECT_EQ(reopened.Read("Log", "DirectoryEdit_Log"), "");
  EXPECT_FALSE(reopened.Read("Log", "Edit_User"));

  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_NE(text.str().find("[Software\\Vorsks_DevedodIdirudure\\Nickname]\nAdvEdit_MD5_CheckSum="), std::string::npos)
      << text.str();
}

TEST(UserStore, DefaultPathFollowsXdgConfigHome) {
  const char* saved = std::getenv("XDG_CONFIG_HOME");
  const std::string previous = saved != nullptr ? saved : "";
  setenv("XDG_CONFIG_HOME", "/srv/cfg", 1);
  EXPECT_EQ(UserStore::DefaultPath(), "/srv/cfg/zavodaz/user.ini");
  setenv("XDG_CONFIG_HOME", "relative", 1);  // not absolute: ignored, as the XDG rules say
  EXPECT_NE(UserStore::DefaultPath().find("/.config/zavodaz/user.ini"), std::string::npos);
  // Without HOME the passwd entry's home, never "/.config".
  const char* home = std::getenv("HOME");
  const std::string saved_home = home != nullptr ? home : "";
  unsetenv("HOME");
  const passwd* entry = getpwuid(geteuid());
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(UserStore::DefaultPath(), std::string(entry->pw_dir) + "/.config/zavodaz/user.ini");
  if (home != nullptr) setenv("HOME", saved_home.c_str(), 1);
  if (saved != nullptr) {
    setenv("XDG_CONFIG_HOME", previous.c_str(), 1);
  } else {
    unsetenv("XDG_CONFIG_HOME");
  }
}

TEST(UserStore, UnwritableFileIsReportedNotThrown) {
  TempDir dir;
  std::ofstream(dir.File("plain-file")) << "x";
  UserStore store(dir.File("plain-file/user.ini"));
  EXPECT_FALSE(store.Write("Nickname", "Edit_User", "x"));
}

}  // namespace
}  // namespace zv
