// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/user_store.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/adverse.h"
#include "support/temp_dir.h"

namespace zv {
namespace {

using zv::testing::TempDir;

TEST(UserStore, ValuesSurviveAReopenUnderTheirKeyPathAndName) {
  TempDir dir;
  const std::string path = dir.File("config/zavodaz/user.ini");
  {
    UserStore store(path);
    // Read yields a result that tests false for a key never written, while a stored empty string
    // is still found and compares equal to "".
    EXPECT_FALSE(store.Read("Nickname", "Edit_User"));
    ASSERT_TRUE(store.Write("Nickname", "Edit_User", "Vorsk"));
    // A value holding '=', a backslash and a line break must come back unchanged after the reopen.
    ASSERT_TRUE(store.Write("Nickname", "AdvEdit_MD5_CheckSum", "a=b\\c\nline two"));
    ASSERT_TRUE(store.Write("Log", "DirectoryEdit_Log", ""));
    // Writing a key again replaces its value rather than adding a second entry.
    ASSERT_TRUE(store.Write("Nickname", "Edit_User", "Vorsk 2"));
  }
  UserStore reopened(path);
  EXPECT_EQ(reopened.Read("Nickname", "Edit_User"), "Vorsk 2");
  EXPECT_EQ(reopened.Read("Nickname", "AdvEdit_MD5_CheckSum"), "a=b\\c\nline two");
  EXPECT_EQ(reopened.Read("Log", "DirectoryEdit_Log"), "");
  // Keys are per section: Edit_User was written under Nickname only.
  EXPECT_FALSE(reopened.Read("Log", "Edit_User"));

  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  // The file on disk must hold the section header line followed directly by the key written under
  // it.
  EXPECT_NE(text.str().find("[Software\\Vorsks_DevedodIdirudure\\Nickname]\nAdvEdit_MD5_CheckSum="), std::string::npos)
      << text.str();
}

TEST(UserStore, DefaultPathFollowsXdgConfigHome) {
  const char* saved = std::getenv("XDG_CONFIG_HOME");
  // Both variables are saved and put back at the end, so later tests in the process see the
  // environment as it was.
  const std::string previous = saved != nullptr ? saved : "";
  setenv("XDG_CONFIG_HOME", "/srv/cfg", 1);
  EXPECT_EQ(UserStore::DefaultPath(), "/srv/cfg/zavodaz/user.ini");
  setenv("XDG_CONFIG_HOME", "relative", 1);  // not absolute: ignored, as the XDG rules say
  EXPECT_NE(UserStore::DefaultPath().find("/.config/zavodaz/user.ini"), std::string::npos);
  // Without HOME the passwd entry's home, never "/.config".
  const char* home = std::getenv("HOME");
  const std::string saved_home = home != nullptr ? home : "";
  unsetenv("HOME");
  // With HOME unset, DefaultPath must build on this passwd entry's home folder for the effective
  // user.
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
  // The parent of this path is a regular file, so no folder can be made there and Write must
  // return false.
  UserStore store(dir.File("plain-file/user.ini"));
  EXPECT_FALSE(store.Write("Nickname", "Edit_User", "x"));
}

// Links planted beside the file or at its name: the victims they point to
// keep their bytes, and the store holds what was written.
TEST(UserStore, PlantedLinksChangeNothingTheyPointTo) {
  TempDir dir;
  TempDir elsewhere;
  const std::string ini = dir.File("user.ini");
  const std::string beside = elsewhere.File("beside");
  const std::string at_name = elsewhere.File("at-name");
  std::ofstream(beside) << "victim one";
  std::ofstream(at_name) << "victim two";
  std::filesystem::create_symlink(beside, ini + ".tmp");
  std::filesystem::create_symlink(beside, dir.File(".user.ini.tmp"));
  // Links at two possible temporary names and at the file name itself, all pointing outside dir.
  std::filesystem::create_symlink(at_name, ini);
  UserStore store(ini);
  ASSERT_TRUE(store.Write("Nickname", "Edit_User", "me"));
  EXPECT_EQ(zv::testing::StateOf(beside).bytes, "victim one");
  EXPECT_EQ(zv::testing::StateOf(at_name).bytes, "victim two");
  // symlink_status does not follow links, so this proves the name is now a regular file, no longer
  // a link.
  EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(ini)));
  EXPECT_EQ(UserStore(ini).Read("Nickname", "Edit_User"), "me");
}

}  // namespace
}  // namespace zv
