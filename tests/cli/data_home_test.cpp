// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <vector>

#include "support/adverse.h"
#include "support/command_runner.h"
#include "support/scratch_mount.h"
#include "support/temp_dir.h"

// Declared so that posix_spawn can hand each child the test process's own environment unchanged.
extern char** environ;

namespace zv {
namespace {

namespace fs = std::filesystem;
using testing::AsOtherUser;
using testing::FileState;
using testing::FolderListing;
using testing::RunCli;
using testing::StateOf;

// Processes started together on a new data folder all create or find the
// same database: none fails on the other's lock.
TEST(DataHomeCli, TenFirstStartsAtOnceAllSucceed) {
  // Four rounds, each on a fresh TempDir, so every round starts from a data home that holds no
  // database, and the ten first starts overlap again each time.
  constexpr int kProcesses = 10;
  for (int round = 0; round < 4; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    testing::TempDir dir;
    const std::string home = dir.File("home");
    fs::create_directory(home);
    std::string cli = ZV_CLI_PATH;
    std::string data_dir_option = "--data-dir";
    std::string settings = "settings";
    std::string show = "show";
    // posix_spawn takes an array of char pointers, so the words are kept in local strings whose
    // buffers outlive every spawn in the round; home is const, hence the cast.
    char* argv[] = {cli.data(), data_dir_option.data(), const_cast<char*>(home.c_str()), settings.data(), show.data(),
                    nullptr};
    std::vector<pid_t> children;
    for (int i = 0; i < kProcesses; ++i) {
      // Each keeps its own error output, to show why it failed.
      posix_spawn_file_actions_t actions;
      posix_spawn_file_actions_init(&actions);
      // Stdout of the ten children goes to /dev/null, and each child's stderr goes to its own file
      // errors<i>, read back only when that child fails.
      posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
      const std::string errors = dir.File("errors" + std::to_string(i));
      posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      pid_t child = 0;
      // No child is waited for until all ten are spawned, so they run at once.
      ASSERT_EQ(posix_spawn(&child, cli.c_str(), &actions, nullptr, argv, environ), 0);
      // The file actions are set up anew for each child because each names a different errors
      // file.
      posix_spawn_file_actions_destroy(&actions);
      children.push_back(child);
    }
    for (size_t i = 0; i < children.size(); ++i) {
      int status = 0;
      // Children are reaped in spawn order; a child passes only when it exited normally with
      // status 0.
      ASSERT_EQ(waitpid(children[i], &status, 0), children[i]);
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
          << "process " << i << ": " << StateOf(dir.File("errors" + std::to_string(i))).bytes;
    }
  }
}

// A root run given a data home that a second user could reach: each link or
// folder that user planted is refused, the owner named, the file a link
// points to keeps its bytes and mode, and nothing is made anywhere.
TEST(DataHomeCli, WhatAnotherUserPlantedIsRefusedAndLeftAsItWas) {
  // An empty reason means a second user is available; any other text is the skip message.
  if (const std::string why = testing::OtherUserUnavailable(); !why.empty()) GTEST_SKIP() << why;
  // The folders of one case: root is the test's own folder, shared is a sticky folder every user
  // may write (as /tmp), and victim is root's private folder holding secret, which a planted link
  // points at.
  struct Scene {
    std::string root;    // the test's folder, 0755 and root's
    std::string shared;  // 1777, as /tmp
    std::string victim;  // root's 0700 folder with a 0600 file
    std::string secret;
    std::string Shared(const std::string& name) const { return shared + "/" + name; }
    std::string Mine(const std::string& name) const { return root + "/" + name; }
  };
  struct Case {
    const char* name;
    // Builds the data home, as root and as the other user; returns it.
    std::function<std::string(const Scene&)> plant;
    const char* message;
  };
  // The other user can plant only in folders it may write; a link it made
  // in its own folder and root then moved into place shows that each check
  // holds on its own.
  const auto as_other = [](const std::function<bool()>& work) { EXPECT_TRUE(AsOtherUser(work)); };
  // Each expected message names the owner as nobody and uses {root} or {shared} for the scene's
  // folders, which are filled in after planting.
  const std::vector<Case> cases = {
      {"a link at DATA in a data home the other user owns",
       [&](const Scene& s) {
         // The home itself is the other user's, so the message names the home, not the link at
         // DATA inside it.
         as_other([&] { return mkdir(s.Shared("home").c_str(), 0755) == 0 &&
                               symlink(s.victim.c_str(), s.Shared("home/DATA").c_str()) == 0; });
         return s.Shared("home");
       },
       "the data home {shared}/home belongs to nobody"},
      {"a link at the data home",
       [&](const Scene& s) {
         mkdir(s.Mine("home").c_str(), 0755);
         // The link is refused even though its target is root's own folder.
         as_other([&] { return symlink(s.Mine("home").c_str(), s.Shared("home").c_str()) == 0; });
         return s.Shared("home");
       },
       "the data home {shared}/home is a symbolic link made by nobody"},
      {"a link at DATA/database.sqlite3 in the other user's DATA",
       [&](const Scene& s) {
         as_other([&] {
           // Every part of the chain is the other user's; the message names the outermost part,
           // the data home.
           return mkdir(s.Shared("home").c_str(), 0755) == 0 && mkdir(s.Shared("home/DATA").c_str(), 0755) == 0 &&
                  symlink(s.secret.c_str(), s.Shared("home/DATA/database.sqlite3").c_str()) == 0;
         });
         return s.Shared("home");
       },
       "the data home {shared}/home belongs to nobody"},
      {"a link at DATA in a data home every user can write",
       [&](const Scene& s) {
         // chmod follows mkdir because mkdir's mode is reduced by the umask; only chmod makes the
         // home writable by every user.
         mkdir(s.Shared("home").c_str(), 0777);
         chmod(s.Shared("home").c_str(), 0777);
         as_other([&] { return symlink(s.victim.c_str(), s.Shared("home/DATA").c_str()) == 0; });
         return s.Shared("home");
       },
       "the data home {shared}/home (owner root) can be written by other users"},
      {"the other user's link moved to DATA",
       [&](const Scene& s) {
         mkdir(s.Mine("home").c_str(), 0755);
         as_other([&] { return symlink(s.victim.c_str(), s.Shared("link").c_str()) == 0; });
         // Root moves the other user's link into root's own home, so the home passes its checks
         // and only the link's owner can refuse it.
         rename(s.Shared("link").c_str(), s.Mine("home/DATA").c_str());
         return s.Mine("home");
       },
       "the data folder {root}/home/DATA is a symbolic link made by nobody"},
      {"the other user's link moved to DATA/database.sqlite3",
       [&](const Scene& s) {
         mkdir(s.Mine("home").c_str(), 0755);
         // DATA is root's and 0700, so only the database file's own check remains to refuse it.
         mkdir(s.Mine("home/DATA").c_str(), 0700);
         as_other([&] { return symlink(s.secret.c_str(), s.Shared("link").c_str()) == 0; });
         rename(s.Shared("link").c_str(), s.Mine("home/DATA/database.sqlite3").c_str());
         return s.Mine("home");
       },
       "the database file {root}/home/DATA/database.sqlite3 is a symbolic link made by nobody"},
      {"a folder on the way that the other user owns",
       [&](const Scene& s) {
         as_other([&] {
           // The refused folder lies above the data home, not at it.
           return mkdir(s.Shared("parent").c_str(), 0755) == 0 && mkdir(s.Shared("parent/home").c_str(), 0755) == 0;
         });
         return s.Shared("parent/home");
       },
       "the folder {shared}/parent belongs to nobody"},
      {"a link on the way that the other user made",
       [&](const Scene& s) {
         mkdir(s.Mine("real").c_str(), 0755);
         mkdir(s.Mine("real/home").c_str(), 0755);
         // The link stands above the home and points into root's folder; the link itself is named.
         as_other([&] { return symlink(s.Mine("real").c_str(), s.Shared("parent").c_str()) == 0; });
         return s.Shared("parent/home");
       },
       "the folder {shared}/parent is a symbolic link made by nobody"},
      {"a folder on the way that every user can write, not sticky",
       [&](const Scene& s) {
         // No other user acts here: a root-owned folder writable by all, without the sticky bit,
         // is refused by its mode alone.
         mkdir(s.Mine("open").c_str(), 0777);
         chmod(s.Mine("open").c_str(), 0777);
         mkdir(s.Mine("open/home").c_str(), 0755);
         return s.Mine("open/home");
       },
       "the folder {root}/open (owner root) can be written by other users"},
      {"a DATA folder the other user owns",
       [&](const Scene& s) {
         mkdir(s.Mine("home").c_str(), 0755);
         as_other([&] { return mkdir(s.Shared("data").c_str(), 0755) == 0; });
         // A folder made by the other user and moved into root's home keeps its owner, which the
         // check reports.
         rename(s.Shared("data").c_str(), s.Mine("home/DATA").c_str());
         return s.Mine("home");
       },
       "the data folder {root}/home/DATA belongs to nobody"},
      {"a database file the other user owns",
       [&](const Scene& s) {
         mkdir(s.Mine("home").c_str(), 0755);
         mkdir(s.Mine("home/DATA").c_str(), 0700);
         // The stream converted to bool tells whether the planted bytes were written.
         as_other([&] { return static_cast<bool>(std::ofstream(s.Shared("file")) << "planted"); });
         rename(s.Shared("file").c_str(), s.Mine("home/DATA/database.sqlite3").c_str());
         return s.Mine("home");
       },
       "the database file {root}/home/DATA/database.sqlite3 belongs to nobody"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::TempDir dir;
    // secret lies inside victim, so victim's listing and secret's state are checked separately.
    Scene scene{dir.path(), dir.File("shared"), dir.File("victim"), dir.File("victim/secret")};
    // 0755 on the test folder lets the other user reach shared below it.
    chmod(scene.root.c_str(), 0755);
    mkdir(scene.shared.c_str(), 0777);
    // 01777 sets the sticky bit as on /tmp, which mkdir's mode alone may not give under the umask.
    chmod(scene.shared.c_str(), 01777);
    mkdir(scene.victim.c_str(), 0700);
    std::ofstream(scene.secret) << "root's own bytes";
    chmod(scene.secret.c_str(), 0600);
    const std::string home = c.plant(scene);
    // States are taken after planting and before the run, so the comparisons see only what the run
    // changed.
    const FileState secret_before = StateOf(scene.secret);
    const std::string victim_before = FolderListing(scene.victim);
    const std::string home_before = FolderListing(home);
    const std::string data_before = FolderListing(home + "/DATA");

    const testing::CommandOutcome outcome = RunCli("--data-dir " + home + " settings show");
    EXPECT_EQ(outcome.exit_code, 1) << outcome.output;
    std::string message = c.message;
    // Each message holds at most one of each mark, so replacing the first occurrence is enough.
    for (const auto& [mark, folder] : {std::pair{"{root}", scene.root}, std::pair{"{shared}", scene.shared}}) {
      if (const size_t at = message.find(mark); at != std::string::npos) message.replace(at, std::strlen(mark), folder);
    }
    EXPECT_NE(outcome.output.find(message), std::string::npos) << outcome.output;
    EXPECT_EQ(StateOf(scene.secret), secret_before);
    // Masking with 07777 drops the file-type bits, leaving only permission bits to compare with
    // 0600.
    EXPECT_EQ(StateOf(scene.secret).mode & 07777, 0600u);
    EXPECT_EQ(FolderListing(scene.victim), victim_before);
    EXPECT_EQ(FolderListing(home), home_before);
    EXPECT_EQ(FolderListing(home + "/DATA"), data_before);
  }
}

// Under sudo the user's variables may still name the user's folders: root
// refuses a data home there, says which variable chose it, and makes
// nothing in the user's folder.
TEST(DataHomeCli, UnderSudoADataHomeInTheInvokingUsersFolderIsRefused) {
  if (const std::string why = testing::OtherUserUnavailable(); !why.empty()) GTEST_SKIP() << why;
  struct Case {
    const char* variable;
    const char* environment;  // {home}: the user's home folder
  } cases[] = {{"ZAVODAZ_HOME", "ZAVODAZ_HOME={home}/zavodaz"}, {"HOME", "-u ZAVODAZ_HOME -u XDG_DATA_HOME HOME={home}"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.variable);
    testing::TempDir dir;
    chmod(dir.path().c_str(), 0755);
    const std::string home = dir.File("user-home");
    const std::string program_folder = dir.File("bin");
    mkdir(home.c_str(), 0755);
    mkdir((home + "/zavodaz").c_str(), 0755);
    mkdir(program_folder.c_str(), 0755);
    // The program's folder is the user's too, so the variables choose.
    for (const std::string& folder : {home, home + "/zavodaz", program_folder})
      ASSERT_EQ(chown(folder.c_str(), testing::kOtherUid, testing::kOtherGid), 0);
    // The program runs from a copy in bin, which belongs to the user, so its own folder is not
    // taken as ours and the variables decide.
    fs::copy_file(ZV_CLI_PATH, program_folder + "/zavodaz-cli");
    std::string environment = c.environment;
    // Six is the length of "{home}"; each environment string holds the mark once.
    environment.replace(environment.find("{home}"), 6, home);

    // SUDO_UID is set as sudo would set it, marking the run as root acting for that user.
    const testing::CommandOutcome outcome = testing::RunCommand("env " + environment + " SUDO_UID=65534 " +
                                                                program_folder + "/zavodaz-cli settings show");
    EXPECT_EQ(outcome.exit_code, 1) << outcome.output;
    EXPECT_NE(outcome.output.find("the folder " + home + " belongs to nobody"), std::string::npos) << outcome.output;
    EXPECT_NE(outcome.output.find(std::string("(the data home comes from ") + c.variable + ")"), std::string::npos)
        << outcome.output;
    EXPECT_NE(outcome.output.find(std::string("under sudo, ") + c.variable + " still names nobody's own folder"),
              std::string::npos)
        << outcome.output;
    // Only the zavodaz folder made above exists, and it is still empty: the refused run created
    // nothing.
    EXPECT_EQ(FolderListing(home), "zavodaz\n");
    EXPECT_EQ(FolderListing(home + "/zavodaz"), "");
  }
}

// With no data folder named, the program's folder holds the data only when
// it is the user's own; one another user owns (and has put a link at DATA
// in) is passed over for the user's own data home.
TEST(DataHomeCli, TheProgramsFolderHoldsTheDataOnlyWhenItIsOurs) {
  if (const std::string why = testing::OtherUserUnavailable(); !why.empty()) GTEST_SKIP() << why;
  struct Case {
    const char* name;
    bool other_users_folder;
  } cases[] = {{"a folder of our own", false}, {"a folder the other user owns", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::TempDir dir;
    chmod(dir.path().c_str(), 0755);
    const std::string program_folder = dir.File("bin");
    const std::string victim = dir.File("victim");
    mkdir(victim.c_str(), 0700);
    std::ofstream(victim + "/secret") << "root's own bytes";
    mkdir(program_folder.c_str(), 0755);
    // Only in the second case does the other user own bin and put a link at DATA pointing at
    // root's victim folder.
    if (c.other_users_folder) {
      ASSERT_EQ(chown(program_folder.c_str(), testing::kOtherUid, testing::kOtherGid), 0);
      ASSERT_TRUE(AsOtherUser([&] { return symlink(victim.c_str(), (program_folder + "/DATA").c_str()) == 0; }));
    }
    fs::copy_file(ZV_CLI_PATH, program_folder + "/zavodaz-cli");
    const FileState secret_before = StateOf(victim + "/secret");
    const std::string user_home = dir.File("user-home");

    // user_home is not created beforehand; with both variables unset, HOME decides where the
    // per-user data home goes.
    const testing::CommandOutcome outcome = testing::RunCommand(
        "env -u ZAVODAZ_HOME -u XDG_DATA_HOME HOME=" + user_home + " " + program_folder + "/zavodaz-cli settings show");
    EXPECT_EQ(outcome.exit_code, 0) << outcome.output;
    EXPECT_EQ(StateOf(victim + "/secret"), secret_before);
    EXPECT_EQ(FolderListing(victim), "secret\n");
    // The per-user database exists exactly when bin is passed over, and bin's own database exists
    // exactly when bin is ours.
    const std::string per_user = user_home + "/.local/share/zavodaz/DATA/database.sqlite3";
    EXPECT_EQ(fs::exists(per_user), c.other_users_folder);
    EXPECT_EQ(fs::exists(program_folder + "/DATA/database.sqlite3"), !c.other_users_folder);
  }
}

// A full disk under DATA used to fail every command with a bare "disk I/O
// error": the folder is named before anything starts.
TEST(DataHomeCli, AFullDataFolderIsNamedAsFull) {
  // A 4 MiB tmpfs, small enough for FillFileSystem to fill quickly.
  testing::ScratchMount volume = testing::ScratchMount::Tmpfs(4 << 20);
  if (!volume.ok()) GTEST_SKIP() << volume.skip_reason();
  const std::string home = volume.path() + "/home";
  fs::create_directory(home);
  // The volume is filled after home exists and before the run, so DATA cannot be made and the
  // check must name the folder as full.
  testing::FillFileSystem(volume.path());
  const testing::CommandOutcome outcome = RunCli("--data-dir " + home + " settings show");
  EXPECT_EQ(outcome.exit_code, 1) << outcome.output;
  EXPECT_NE(outcome.output.find("the data folder " + home + "/DATA is full"), std::string::npos) << outcome.output;
  // The raw database error must not reach the user alongside the named message.
  EXPECT_EQ(outcome.output.find("disk I/O error"), std::string::npos) << outcome.output;
}

}  // namespace
}  // namespace zv
