// SPDX-License-Identifier: GPL-3.0-or-later
#include <SQLiteCpp/SQLiteCpp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "support/command_runner.h"
#include "support/signalled_child.h"
#include "support/temp_dir.h"

namespace zv {
namespace {

using testing::RunCli;

// Writes `bytes` copies of 'x'; 0 bytes leaves an empty file.
void WriteFile(const std::string& path, size_t bytes) {
  std::ofstream out(path, std::ios::binary);
  out << std::string(bytes, 'x');
}

// The tree holds a 100-byte file at the top, a 5000-byte file in sub, and a 1-byte file whose name
// has a 0xff byte and a newline.
TEST(ScanCommand, PrintsTheTablesAndStoresOneRowPerFile) {
  testing::TempDir data("zv-cli-scan-data");
  testing::TempDir tree("zv-cli-scan-tree");
  WriteFile(tree.File("a.txt"), 100);
  std::filesystem::create_directory(tree.File("sub"));
  WriteFile(tree.File("sub/b.bin"), 5000);
  WriteFile(tree.File("sub/bad\xff\nname"), 1);

  // Without --recursive only a.txt is found, so both expected table lines come from the single
  // 100-byte file.
  const auto text = RunCli("--data-dir " + data.path() + " scan " + tree.path(), testing::Stderr::Discarded);
  ASSERT_EQ(text.exit_code, 0) << text.output;
  EXPECT_NE(text.output.find("1 files found. ["), std::string::npos) << text.output;
  EXPECT_NE(text.output.find("512B\t1\t1\n"), std::string::npos);
  EXPECT_NE(text.output.find("4KB\t1\t1\t100\n"), std::string::npos);

  // Recursive, so all three files count. classes[1] is the 8KB class holding only the 5000-byte
  // file, and small's first entry counts two of the three files.
  const auto json = RunCli("--data-dir " + data.path() + " scan " + tree.path() + " --recursive --list --json",
                           testing::Stderr::Discarded);
  ASSERT_EQ(json.exit_code, 0) << json.output;
  const auto out = nlohmann::json::parse(json.output);
  EXPECT_EQ(out["cnt"], 3);
  EXPECT_EQ(out["classes"][1]["Block"], "8KB");
  EXPECT_EQ(out["classes"][1]["Count"], 1);
  EXPECT_EQ(out["classes"][1]["Size"], 5);
  EXPECT_EQ(out["files"].size(), 3u);
  EXPECT_EQ(out["small"][0]["Count"], 2);

  // The second scan found three files; a count of 3 rather than 1 + 3 = 4 means its rows replaced
  // the first scan's.
  SQLite::Database db(data.File("DATA/database.sqlite3"));
  EXPECT_EQ(db.execAndGet("SELECT COUNT(*) FROM FILES").getInt64(), 3);
  // The 0xff byte is stored as the replacement character (65533) and the newline as char(10), so
  // the row keeps a readable name.
  EXPECT_EQ(db.execAndGet("SELECT COUNT(*) FROM FILES WHERE \"Name\" = 'bad' || char(65533) || char(10) || 'name'")
                .getInt64(),
            1);
}

TEST(ScanCommand, RefusesWhatIsNotAFolder) {
  testing::TempDir data("zv-cli-scan-data");
  WriteFile(data.File("plain"), 1);
  // A path that does not exist and a plain file are both refused with exit 1.
  for (const std::string& folder : {data.File("missing"), data.File("plain")}) {
    SCOPED_TRACE(folder);
    const auto outcome = RunCli("--data-dir " + data.path() + " scan " + folder);
    EXPECT_EQ(outcome.exit_code, 1);
    EXPECT_NE(outcome.output.find("error: "), std::string::npos) << outcome.output;
  }
}

// Counts stored file rows in the data folder's database.
int64_t StoredFiles(const std::string& data) {
  SQLite::Database db(data + "/DATA/database.sqlite3");
  return db.execAndGet("SELECT COUNT(*) FROM FILES").getInt64();
}

TEST(ScanCommand, NamesArePrintedWithTheirControlCharactersEscaped) {
  testing::TempDir data("zv-cli-scan-data");
  testing::TempDir tree("zv-cli-scan-tree");
  // The name holds escape, bell, newline and tab bytes that a terminal would act on.
  const std::string name = "\x1b[2J\x1b]0;owned\x07" "evil\nfake line\t.txt";
  WriteFile(tree.File(name), 1);

  const auto text = RunCli("--data-dir " + data.path() + " scan " + tree.path() + " --list", testing::Stderr::Discarded);
  ASSERT_EQ(text.exit_code, 0) << text.output;
  // The --list text shows each control byte as a backslash escape, so one file stays on one line.
  EXPECT_NE(text.output.find(tree.path() + "/\\x1b[2J\\x1b]0;owned\\x07evil\\nfake line\\t.txt\n"), std::string::npos)
      << text.output;
  // No raw escape or bell byte may reach the text output.
  EXPECT_EQ(text.output.find('\x1b'), std::string::npos);
  EXPECT_EQ(text.output.find('\x07'), std::string::npos);

  const auto json = RunCli("--data-dir " + data.path() + " scan " + tree.path() + " --list --json",
                           testing::Stderr::Discarded);
  ASSERT_EQ(json.exit_code, 0) << json.output;
  // JSON output gives the exact name; JSON string encoding escapes control bytes itself.
  EXPECT_EQ(nlohmann::json::parse(json.output)["files"][0], tree.File(name));
}

// The command as the unprivileged user nobody, when this is root (root reads
// every folder whatever its modes).
std::string AsNobody(const std::string& arguments) {
  // setpriv sets the real and effective user and group to 65534 and drops supplementary groups
  // before running the built program.
  return "setpriv --reuid=65534 --regid=65534 --clear-groups " + std::string(ZV_CLI_PATH) + " " + arguments;
}

TEST(ScanCommand, UnreadableFoldersAsAnUnprivilegedUser) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to run the command as nobody";
  if (testing::RunCommand("setpriv --help", testing::Stderr::Discarded).exit_code != 0)
    GTEST_SKIP() << "setpriv (util-linux) is missing";
  testing::TempDir data("zv-cli-scan-data");
  testing::TempDir tree("zv-cli-scan-tree");
  // The data home is nobody's own, as a user's data home is.
  ASSERT_EQ(chown(data.path().c_str(), 65534, 65534), 0);
  chmod(tree.path().c_str(), 0755);
  WriteFile(tree.File("a.txt"), 1);
  std::filesystem::create_directory(tree.File("locked"));
  WriteFile(tree.File("locked/hidden.txt"), 1);
  // Owned by root with mode 0700, the locked folder cannot be listed by nobody, while the 0755
  // tree above it can.
  chmod(tree.File("locked").c_str(), 0700);
  const std::string common = "--data-dir " + data.path() + " scan ";

  // Scanning the unreadable folder itself fails with exit 1 and the system's reason, and prints no
  // summary.
  const auto start = testing::RunCommand(AsNobody(common + tree.File("locked")));
  EXPECT_EQ(start.exit_code, 1) << start.output;
  EXPECT_NE(start.output.find("Folder cannot be read: " + tree.File("locked") + ": Permission denied"), std::string::npos)
      << start.output;
  EXPECT_EQ(start.output.find("files found"), std::string::npos) << start.output;

  const auto json = testing::RunCommand(AsNobody(common + tree.File("locked") + " --json"), testing::Stderr::Discarded);
  EXPECT_EQ(json.exit_code, 1);
  EXPECT_EQ(nlohmann::json::parse(json.output)["complete"], false);

  // A recursive scan from the tree skips the locked folder and only counts it. --verbose names it,
  // with a trailing slash.
  const auto quiet = testing::RunCommand(AsNobody(common + tree.path() + " --recursive"), testing::Stderr::Discarded);
  ASSERT_EQ(quiet.exit_code, 0) << quiet.output;
  EXPECT_NE(quiet.output.find("1 folders could not be read\n"), std::string::npos) << quiet.output;
  EXPECT_EQ(quiet.output.find("locked"), std::string::npos) << quiet.output;
  const auto verbose =
      testing::RunCommand(AsNobody(common + tree.path() + " --recursive --verbose"), testing::Stderr::Discarded);
  ASSERT_EQ(verbose.exit_code, 0) << verbose.output;
  EXPECT_NE(verbose.output.find("Could not read: " + tree.File("locked/") + "\n"), std::string::npos) << verbose.output;
}

// True once process `pid` holds a descriptor of `folder` or of a folder
// below it: its walk has begun.
bool Walking(pid_t pid, const std::string& folder) {
  // The error_code overloads stop a process that has ended, or a descriptor that closed
  // mid-listing, from throwing; the loop just finds nothing.
  std::error_code error;
  for (const auto& fd : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error)) {
    const std::string target = std::filesystem::read_symlink(fd.path(), error).string();
    // Matching with a trailing "/" keeps a sibling such as a longer name sharing the prefix from
    // counting as below the folder.
    if (target == folder || target.rfind(folder + "/", 0) == 0) return true;
  }
  return false;
}

TEST(ScanCommand, InterruptedScanExitsOneAndStoresNothing) {
  testing::TempDir data("zv-cli-scan-data");
  testing::TempDir tree("zv-cli-scan-tree");
  WriteFile(tree.File("before.txt"), 1);
  // A first scan stores one row, so after an interrupted scan a count of 1 shows it neither added
  // rows nor removed the earlier ones.
  ASSERT_EQ(RunCli("--data-dir " + data.path() + " scan " + tree.path()).exit_code, 0);
  ASSERT_EQ(StoredFiles(data.path()), 1);
  // 20 folders of 1000 empty files each give 20,000 entries, so the walk lasts long enough to be
  // seen and signalled.
  for (int folder = 0; folder < 20; ++folder) {
    std::filesystem::create_directory(tree.File("d" + std::to_string(folder)));
    for (int file = 0; file < 1000; ++file) WriteFile(tree.File("d" + std::to_string(folder) + "/" + std::to_string(file)), 0);
  }

  for (const int signal_number : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(signal_number);
    const std::string stderr_path = data.File("stderr.txt");
    testing::SignalledChild scan(testing::CliArguments({"--data-dir", data.path(), "scan", tree.path(), "--recursive"}),
                                 "", stderr_path);
    ASSERT_TRUE(scan.started());
    // Signalled once its walk has begun, so that the signal arrives mid-scan.
    const bool caught = scan.SignalWhen([&] { return Walking(scan.pid(), tree.path()); }, signal_number);
    // Waits before the assertion, so the child is reaped even when the signal was never sent.
    const int exit_code = scan.Wait();
    ASSERT_TRUE(caught) << "the scan ended before its walk was seen";
    EXPECT_EQ(exit_code, 1);
    const std::string errors = testing::FileText(stderr_path);
    EXPECT_NE(errors.find("Scan stopped: nothing stored."), std::string::npos) << errors;
    EXPECT_EQ(StoredFiles(data.path()), 1);
  }
}

TEST(HistoryCommand, DriveOptionListsOneDrivesRuns) {
  testing::TempDir data("zv-cli-history");
  // This first history call creates the database and its tables, so the insert below has a table
  // to write into.
  ASSERT_EQ(RunCli("--data-dir " + data.path() + " history").exit_code, 0);
  {
    SQLite::Database db(data.File("DATA/database.sqlite3"), SQLite::OPEN_READWRITE);
    db.exec("INSERT INTO MyBenchmarks (DRIVE, FW) VALUES ('Drive A', '1'), ('Drive B', '2'), ('Drive A', '3')");
  }
  const auto all = RunCli("--data-dir " + data.path() + " history --json", testing::Stderr::Discarded);
  ASSERT_EQ(all.exit_code, 0) << all.output;
  EXPECT_EQ(nlohmann::json::parse(all.output)["runs"].size(), 3u);
  // The quotes keep "Drive A" as one argument despite its space.
  const auto one = RunCli("--data-dir " + data.path() + " history --drive 'Drive A' --json", testing::Stderr::Discarded);
  ASSERT_EQ(one.exit_code, 0) << one.output;
  const auto runs = nlohmann::json::parse(one.output)["runs"];
  ASSERT_EQ(runs.size(), 2u);
  // The filtered list keeps insertion order: the two Drive A rows, FW 1 then 3.
  EXPECT_EQ(runs[0]["FW"], "1");
  EXPECT_EQ(runs[1]["FW"], "3");
}

}  // namespace
}  // namespace zv
