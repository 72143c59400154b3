// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <pwd.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "core/text_format.h"
#include "endurance/space_labels.h"
#include "platform/file_io.h"
#include "platform/owned_folder.h"
#include "platform/volumes.h"
#include "shell/application.h"
#include "store/database.h"
#include "support/adverse.h"
#include "support/recording_host.h"
#include "support/temp_dir.h"

namespace zv {
namespace {

namespace fs = std::filesystem;

void Touch(const std::string& path) { std::ofstream(path) << "x"; }

// A started application whose benchmark folder lies inside a scratch folder.
class StartedApplication : public ::testing::Test {
 protected:
  // FormCreate sets TestRoot to the folder the program was started from, so SetTestFolder must
  // come after it; otherwise the benchmark folder and everything the tests make would land on the
  // real working drive instead of inside dir_.
  void SetUp() override {
    StartupOptions options;
    options.data_dir = dir_.File("home");
    options.executable_path = dir_.File("bin/zavodaz");
    ASSERT_TRUE(app_.FormCreate(host_, options));
    fs::create_directory(dir_.File("drive"));
    SetTestFolder(app_.settings, dir_.File("drive"));
  }

  // Makes the benchmark folder with both test files, as a test run leaves it.
  void MakeTestFiles() {
    // UseBenchFolder opens or makes the benchmark folder; asserting ok() stops the test with the
    // folder's own error before any file is opened in a folder that isn't there.
    const auto folder = UseBenchFolder(app_.settings);
    ASSERT_TRUE(folder->ok()) << folder->error();
    // CreateAlways makes each file empty even if a previous run left it, and the returned handle
    // is a temporary, so each file is closed again at the end of its statement.
    for (const std::string& path : {app_.settings.ReadTestFileName, app_.settings.WriteTestFileName})
      ASSERT_TRUE(OpenBenchFile(app_.settings, path, {Access::Write, Share::None, Disposition::CreateAlways, kAttributeNormal})
                      .IsOpen());
  }

  // Members are destroyed in reverse order: app_ goes first, then host_, and dir_ last, so the
  // scratch folder outlives the application that still has files and a database in it.
  testing::TempDir dir_;
  testing::RecordingHost host_;
  Application app_;
};

// The settings and UID are preset to values FormCreate must overwrite: RandomReadRunMs 1 must
// become 15000, TestSizeGB 32 must become 1, and Current_Bench_UID 7 must become -1.
TEST(FormCreate, SetsUpStateDataFolderAndDatabase) {
  testing::TempDir dir;
  testing::RecordingHost host;
  Application app;
  app.settings.RandomReadRunMs = 1;
  app.settings.TestSizeGB = 32;
  app.Current_Bench_UID = 7;
  StartupOptions options;
  options.data_dir = dir.File("home");
  options.executable_path = dir.File("bin/zavodaz");
  // Of these arguments, "/ent" is the one the test expects to turn on EnterpriseMode.
  options.arguments = {"x", "/ent"};

  ASSERT_TRUE(app.FormCreate(host, options));
  EXPECT_TRUE(host.Errors().empty());
  EXPECT_TRUE(app.settings.EnterpriseMode);
  // The drive under test is the folder the program was started from.
  const std::string started_in = fs::canonical(fs::current_path()).string();
  EXPECT_EQ(app.settings.TestRoot, started_in);
  EXPECT_EQ(app.settings.TestDrive, MountPointOf(started_in));
  EXPECT_EQ(app.settings.TestSizeGB, 1);
  EXPECT_EQ(app.settings.ReadTestFileName, started_in + "/_KVT_BENCH/Bench_test.fileR.tst");
  EXPECT_EQ(app.settings.WriteTestFileName, started_in + "/_KVT_BENCH/Bench_test.fileW.tst");
  EXPECT_FALSE(app.settings.Folders.bench) << "nothing is opened or made on the drive before an action";
  EXPECT_EQ(app.settings.RandomReadRunMs, 15000);
  EXPECT_EQ(app.Current_Bench_UID, -1);
  EXPECT_EQ(app.DataFolder(), dir.File("home") + "/DATA");
  EXPECT_TRUE(DirectoryExists(app.DataFolder()));
  EXPECT_TRUE(FileExists(app.DataFolder() + "/database.sqlite3"));
  ASSERT_NE(app.database(), nullptr);
  // The tables were created and the installer's step ran.
  EXPECT_EQ(app.database()->Sql().execAndGet("SELECT COUNT(*) FROM Settings").getInt(), 1);
  EXPECT_GT(app.database()->Sql().execAndGet("SELECT COUNT(*) FROM CODES").getInt(), 0);
}

TEST(FormCreate, DataFolderThatCannotBeMadeIsReportedAndSkipsTheDatabase) {
  testing::TempDir dir;
  Touch(dir.File("a-file"));  // a data home below a regular file cannot exist
  testing::RecordingHost host;
  Application app;
  StartupOptions options;
  // Making home/DATA under a regular file cannot succeed, so start-up fails at the data folder
  // step.
  options.data_dir = dir.File("a-file/home");
  options.executable_path = dir.File("bin/zavodaz");

  EXPECT_FALSE(app.FormCreate(host, options));
  // startup_failure tells which step stopped start-up; after a folder failure no database is
  // opened, and the single error names the DATA path it could not make.
  EXPECT_EQ(app.startup_failure(), StartupFailure::DataFolder);
  EXPECT_EQ(app.database(), nullptr);
  ASSERT_EQ(host.Errors().size(), 1u);
  EXPECT_NE(host.Errors()[0].find(dir.File("a-file/home/DATA")), std::string::npos) << host.Errors()[0];
  // The state set before the folder step is in place: the window still opens.
  EXPECT_EQ(app.settings.TestRoot, fs::canonical(fs::current_path()).string());
}

// Whatever the database file holds, start-up reports the engine's error
// through the host and returns; the program runs on without a database.
TEST(FormCreate, DatabaseErrorsAreReportedNeverThrown) {
  struct Case {
    const char* name;
    // A plain function pointer is enough because every prepare lambda captures nothing.
    void (*prepare)(const std::string& database_file);
  } cases[] = {
      {"not a database", [](const std::string& file) { std::ofstream(file) << std::string(4096, 'x'); }},
      {"a folder in its place", [](const std::string& file) { fs::create_directories(file); }},
      {"a table the start-up can't create",
       [](const std::string& file) {
         // A real database in which Settings is a view, so start-up's creation of a Settings table
         // fails inside the engine.
         store::Database db(file);
         db.Sql().exec("CREATE VIEW Settings AS SELECT 1 AS UID");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::TempDir dir;
    // DATA is made beforehand so the folder step passes and the failure can only come from the
    // database step.
    fs::create_directories(dir.File("home/DATA"));
    c.prepare(dir.File("home/DATA/database.sqlite3"));
    testing::RecordingHost host;
    Application app;
    StartupOptions options;
    options.data_dir = dir.File("home");
    options.executable_path = dir.File("bin/zavodaz");
    // started begins true, so the later EXPECT_FALSE passes only if FormCreate ran to a return of
    // false; a throw leaves it true and fails both checks.
    bool started = true;
    EXPECT_NO_THROW(started = app.FormCreate(host, options));
    EXPECT_FALSE(started);
    EXPECT_EQ(app.startup_failure(), StartupFailure::Database);
    EXPECT_EQ(host.Errors().size(), 1u);
  }
}

// Clears the three variables ResolveDataHome reads and puts them back afterwards, so each test
// starts from an empty environment and later tests see the original one.
class DataHome : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"ZAVODAZ_HOME", "XDG_DATA_HOME", "HOME"}) {
      const char* value = std::getenv(name);
      // An optional keeps "unset" apart from "set to empty", so TearDown unsets a variable that
      // was missing rather than setting it to "".
      saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
      unsetenv(name);
    }
  }
  void TearDown() override {
    for (const auto& [name, value] : saved_) {
      if (value) setenv(name.c_str(), value->c_str(), 1);
      else unsetenv(name.c_str());
    }
  }
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST_F(DataHome, ChosenByOptionEnvironmentExecutableFolderThenXdg) {
  testing::TempDir dir;
  fs::create_directory(dir.File("bin"));
  // The fields run data folder, program path, arguments; beside names a program in an existing bin
  // folder, unwritable one in a folder that does not exist.
  StartupOptions beside{"", dir.File("bin/zavodaz"), {}};
  StartupOptions unwritable{"", "/no/such/bin/zavodaz", {}};
  StartupOptions given{dir.File("given"), dir.File("bin/zavodaz"), {}};

  setenv("HOME", "/home/anna", 1);
  // Traced order: an existing program folder wins over HOME; a missing one falls back to HOME plus
  // .local/share/zavodaz; a relative XDG_DATA_HOME is ignored, an absolute one gets /zavodaz
  // appended; ZAVODAZ_HOME then wins over the program folder, and an explicit data folder wins
  // over all.
  EXPECT_EQ(ResolveDataHome(beside), dir.File("bin"));
  EXPECT_EQ(ResolveDataHome(unwritable), "/home/anna/.local/share/zavodaz");
  setenv("XDG_DATA_HOME", "relative/is/ignored", 1);
  EXPECT_EQ(ResolveDataHome(unwritable), "/home/anna/.local/share/zavodaz");
  setenv("XDG_DATA_HOME", "/xdg", 1);
  EXPECT_EQ(ResolveDataHome(unwritable), "/xdg/zavodaz");
  setenv("ZAVODAZ_HOME", "/portable", 1);
  EXPECT_EQ(ResolveDataHome(beside), "/portable");
  EXPECT_EQ(ResolveDataHome(given), dir.File("given"));
}

// Root may write to /usr/bin, but an installed program's data is per user.
TEST_F(DataHome, AProgramInTheSystemsFoldersKeepsItsDataPerUser) {
  // XDG_DATA_HOME is fixed so the per-user result is known whatever user runs the test.
  setenv("XDG_DATA_HOME", "/xdg", 1);
  for (const char* program : {"/usr/bin/zavodaz-cli", "/usr/local/bin/zavodaz", "/bin/zavodaz-cli"}) {
    EXPECT_EQ(ResolveDataHome({"", program, {}}), "/xdg/zavodaz") << program;
  }
}

TEST_F(DataHome, WithoutHomeThePasswdEntrysHomeIsUsed) {
  // With HOME unset, and again with HOME set but empty, the fallback is the passwd entry of the
  // effective user.
  const passwd* entry = getpwuid(geteuid());
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(ResolveDataHome({"", "/no/such/bin/zavodaz", {}}), std::string(entry->pw_dir) + "/.local/share/zavodaz");
  setenv("HOME", "", 1);
  EXPECT_EQ(ResolveDataHome({"", "/no/such/bin/zavodaz", {}}), std::string(entry->pw_dir) + "/.local/share/zavodaz");
}

// A program folder that another user owns or can write could hold that
// user's link at DATA: the data goes per user instead.
TEST_F(DataHome, TheProgramsFolderHoldsTheDataOnlyWhenItIsOurs) {
  // Giving the folder to another user with chown needs root; otherwise the test is skipped.
  if (geteuid() != 0) GTEST_SKIP() << "needs root to give a folder to another user";
  setenv("XDG_DATA_HOME", "/xdg", 1);
  struct Case {
    const char* name;
    mode_t mode;
    uid_t owner;
    bool beside;
  } cases[] = {
      {"ours, 0755", 0755, 0, true},
      {"ours but every user may write it", 0777, 0, false},
      {"ours but its group may write it", 0775, 0, false},
      {"another user's", 0755, testing::kOtherUid, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::TempDir dir;
    const std::string bin = dir.File("bin");
    fs::create_directory(bin);
    ASSERT_EQ(chmod(bin.c_str(), c.mode), 0);
    // A group id of -1 leaves the folder's group as it is and changes only the owner.
    ASSERT_EQ(chown(bin.c_str(), c.owner, static_cast<gid_t>(-1)), 0);
    EXPECT_EQ(ResolveDataHome({"", bin + "/zavodaz", {}}), c.beside ? bin : "/xdg/zavodaz");
  }
}

// A data home may be the user's own link (a home folder moved to another
// disk): it is followed, and the data lands where it points.
TEST(FormCreate, FollowsADataHomeThatIsTheUsersOwnLink) {
  testing::TempDir dir;
  fs::create_directory(dir.File("moved"));
  // home is a link to moved, so the database is expected below moved, not in a replaced or refused
  // home.
  fs::create_directory_symlink(dir.File("moved"), dir.File("home"));
  testing::RecordingHost host;
  Application app;
  EXPECT_TRUE(app.FormCreate(host, {dir.File("home"), dir.File("bin/zavodaz"), {}}));
  EXPECT_TRUE(host.Errors().empty()) << host.Errors()[0];
  EXPECT_TRUE(FileExists(dir.File("moved/DATA/database.sqlite3")));
}

// Only this user can enter DATA or read the database, whatever the umask.
TEST(FormCreate, MakesTheDataFolderAndTheDatabaseForThisUserOnly) {
  testing::TempDir dir;
  testing::RecordingHost host;
  Application app;
  // A zero umask keeps the process mask from removing any bits, so the 0700 folders and 0600
  // database checked below must come from FormCreate itself; the old mask is restored at once for
  // the tests that follow.
  const mode_t umask_before = umask(0);
  const bool started = app.FormCreate(host, {dir.File("home"), dir.File("bin/zavodaz"), {}});
  umask(umask_before);
  ASSERT_TRUE(started) << (host.Errors().empty() ? "" : host.Errors()[0]);
  EXPECT_EQ(fs::status(dir.File("home")).permissions(), fs::perms::owner_all);
  EXPECT_EQ(fs::status(dir.File("home/DATA")).permissions(), fs::perms::owner_all);
  EXPECT_EQ(fs::status(dir.File("home/DATA/database.sqlite3")).permissions(),
            fs::perms::owner_read | fs::perms::owner_write);
}

// A data folder that can take no more is named as such before any statement
// runs, instead of the engine's bare "disk I/O error", and the program runs
// on without a database.
TEST(FormCreate, AFullOrReadOnlyDataFolderIsNamed) {
  struct Case {
    const char* name;
    // befall damages the volume only after a first successful start has made the data folder and
    // the database on it.
    void (*befall)(const std::string& volume);
    const char* trouble;
  } cases[] = {
      {"no byte left", [](const std::string& volume) { testing::FillFileSystem(volume); }, "is full"},
      {"no inode left", [](const std::string& volume) { testing::UseUpInodes(volume); }, "is full"},
      {"mounted read-only",
       [](const std::string& volume) { mount(nullptr, volume.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr); },
       "is not writable"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::TempDir dir;
    const std::string volume = dir.File("vol");
    fs::create_directory(volume);
    // A tmpfs of 4 MiB with 64 inodes is small enough to fill quickly, both by bytes and by inode
    // count.
    if (mount("zv-test", volume.c_str(), "tmpfs", 0, "size=4m,nr_inodes=64") != 0) {
      GTEST_SKIP() << "cannot mount a size-limited tmpfs here (needs root): " << std::strerror(errno);
    }
    const StartupOptions options{volume + "/home", dir.File("bin/zavodaz"), {}};
    {
      testing::RecordingHost host;
      Application first;
      EXPECT_TRUE(first.FormCreate(host, options));
    }
    c.befall(volume);
    testing::RecordingHost host;
    Application app;
    EXPECT_FALSE(app.FormCreate(host, options));
    // MNT_DETACH unmounts lazily, so the unmount succeeds even if something still has the volume
    // open.
    umount2(volume.c_str(), MNT_DETACH);
    EXPECT_EQ(app.startup_failure(), StartupFailure::Unusable);
    EXPECT_EQ(app.database(), nullptr);
    // The error names the data folder and what is wrong with it, in place of the engine's own
    // message.
    EXPECT_EQ(host.Errors(), std::vector<std::string>{"the data folder " + volume + "/home/DATA " + c.trouble});
  }
}

TEST_F(StartedApplication, FormCloseDeletesBothTestFilesAndTheEmptyFolder) {
  MakeTestFiles();
  app_.FormClose(host_);
  // The last status shown is the deletion notice, and the drive folder itself survives: only the
  // benchmark folder below it goes.
  EXPECT_EQ(host_.Statuses().back(), "Deleting workfiles...");
  EXPECT_FALSE(FileExists(app_.settings.ReadTestFileName));
  EXPECT_FALSE(FileExists(app_.settings.WriteTestFileName));
  EXPECT_FALSE(DirectoryExists(BenchFolder(app_.settings)));
  EXPECT_TRUE(host_.Errors().empty());
  EXPECT_TRUE(DirectoryExists(dir_.File("drive")));
}

// With no benchmark folder made, closing has nothing to delete and reports nothing.
TEST_F(StartedApplication, FormCloseWithNothingMadeIsQuiet) {
  app_.FormClose(host_);
  EXPECT_TRUE(host_.Errors().empty());
}

// Regression: a benchmark folder that still holds a file of the user's kept
// the window from ever closing. Now it is reported, the close goes on, and
// the user's file stays.
TEST_F(StartedApplication, FormCloseKeepsAFolderWithOtherFilesAndStillReturns) {
  MakeTestFiles();
  // A file the program did not make keeps the benchmark folder non-empty, so removing the folder
  // fails after both test files are gone.
  const std::string foreign = BenchFolder(app_.settings) + "/notes.txt";
  Touch(foreign);

  app_.FormClose(host_);
  EXPECT_FALSE(FileExists(app_.settings.ReadTestFileName));
  EXPECT_FALSE(FileExists(app_.settings.WriteTestFileName));
  EXPECT_TRUE(FileExists(foreign));
  ASSERT_EQ(host_.Errors().size(), 1u);
  // The one error names the benchmark folder that had to stay.
  EXPECT_NE(host_.Errors()[0].find(BenchFolder(app_.settings)), std::string::npos) << host_.Errors()[0];
}

// Another process measuring on the same drive holds the benchmark folder: a
// session that ends meanwhile (one refused at its start) leaves that run's
// files alone.
TEST_F(StartedApplication, FormCloseLeavesTheFilesOfARunThatHoldsTheFolder) {
  MakeTestFiles();
  {
    // This lock stands for another run holding the benchmark folder; while it is held, FormClose
    // leaves the files and reports no error.
    const FolderLock other_run = OwnedFolder::OpenOrCreate(app_.settings.TestRoot, kBenchFolderName)->TryLock();
    ASSERT_TRUE(other_run.held()) << other_run.error();
    app_.FormClose(host_);
    EXPECT_TRUE(FileExists(app_.settings.ReadTestFileName));
    EXPECT_TRUE(FileExists(app_.settings.WriteTestFileName));
    EXPECT_TRUE(host_.Errors().empty());
  }
  // The lock is released at the end of the block above, so this second close removes the files and
  // the folder.
  app_.FormClose(host_);
  EXPECT_FALSE(DirectoryExists(BenchFolder(app_.settings)));
}

TEST_F(StartedApplication, DriveChangeDeletesOldTestFilesAndRenames) {
  MakeTestFiles();
  const std::string old_read = app_.settings.ReadTestFileName;
  const std::string old_write = app_.settings.WriteTestFileName;
  const std::string old_folder = BenchFolder(app_.settings);
  // The stale flags are cleared first, so the checks below show that ChangeDrive itself set them.
  app_.settings.ReadTestFileStale = false;
  app_.settings.WriteTestFileStale = false;

  // The size argument 5 ends as a TestSizeGB of 8, as ChangeTestSize below does too; the file
  // names move to the new drive's benchmark folder.
  ASSERT_TRUE(app_.ChangeDrive(host_, "/dev/shm", 5));
  EXPECT_FALSE(FileExists(old_read));
  EXPECT_FALSE(FileExists(old_write));
  EXPECT_FALSE(DirectoryExists(old_folder));
  EXPECT_TRUE(app_.settings.ReadTestFileStale);
  EXPECT_TRUE(app_.settings.WriteTestFileStale);
  EXPECT_EQ(app_.settings.TestDrive, "/dev/shm");
  EXPECT_EQ(app_.settings.TestSizeGB, 8);
  EXPECT_EQ(app_.settings.ReadTestFileName, "/dev/shm/_KVT_BENCH/Bench_test.fileR.tst");
}

TEST_F(StartedApplication, DriveChangeBlockedByForeignFileKeepsTheDrive) {
  MakeTestFiles();
  Touch(BenchFolder(app_.settings) + "/notes.txt");
  // A copy of the settings before the refused change, to show the drive and file names stay as
  // they were.
  const RunSettings before = app_.settings;
  app_.settings.ReadTestFileStale = false;
  app_.settings.WriteTestFileStale = false;

  EXPECT_FALSE(app_.ChangeDrive(host_, "/dev/shm", 5));
  EXPECT_EQ(host_.Errors().size(), 1u);
  EXPECT_EQ(app_.settings.TestDrive, before.TestDrive);
  EXPECT_EQ(app_.settings.ReadTestFileName, before.ReadTestFileName);
  EXPECT_FALSE(app_.settings.ReadTestFileStale);
  EXPECT_FALSE(app_.settings.WriteTestFileStale);
}

TEST_F(StartedApplication, TestSizeChangeMarksFilesStaleOnlyWhenTheSizeChanges) {
  const std::string read_name = app_.settings.ReadTestFileName;
  app_.settings.ReadTestFileStale = false;
  app_.settings.WriteTestFileStale = false;
  // The size is already 1 after start-up, so asking for 1 changes nothing and marks no file stale.
  app_.ChangeTestSize(1);
  EXPECT_FALSE(app_.settings.ReadTestFileStale);

  app_.ChangeTestSize(5);
  EXPECT_EQ(app_.settings.TestSizeGB, 8);
  EXPECT_EQ(app_.settings.ReadTestFileName, read_name);
  EXPECT_TRUE(app_.settings.ReadTestFileStale);
  EXPECT_TRUE(app_.settings.WriteTestFileStale);
  // Only the size changes: the file name stays and the label ends in the new 8GB.
  EXPECT_EQ(TestfileSizeLabel(app_.settings), "Testfilename " + read_name + " 8GB");
}

TEST(Labels, DriveLabelTexts) {
  // The separator is set explicitly so the texts don't depend on what an earlier test or the
  // locale left.
  SetThousandSeparator(",");
  struct Case {
    long double total_mib;
    long double free_mib;
    const char* text;
  } cases[] = {
      {0, 0, "Drive /mnt/x 0.0/0.0"},  // no size information: no percentage
      {1907729, 953864, "Drive /mnt/x 1,863.0/931.5GB free (50.0%)"},
      {10240, 0, "Drive /mnt/x 10.0/0.0GB free (0.0%)"},
      {102400, 102400, "Drive /mnt/x 100.0/100.0GB free (100.0%)"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DriveLabel("/mnt/x", c.total_mib, c.free_mib), c.text);
  }
}

TEST(Labels, EnduranceSpaceTexts) {
  SetThousandSeparator(",");
  // 25376538624 bytes are 24,200.95 MiB, shown rounded as 24,201 MB, and 23.634 GiB, shown as
  // 23.63.
  const endurance::EnduranceSpaceTexts texts = endurance::EnduranceSpaceLabels(int64_t{25376538624}, "/opt/zavodaz/TEST");
  EXPECT_EQ(texts.space_free, "24,201 MB free (23.63) GB free");
  EXPECT_EQ(texts.gib_free, "23.63");
  EXPECT_EQ(texts.test_directory, "Test Directory /opt/zavodaz/TEST");
  EXPECT_EQ(endurance::EnduranceSpaceLabels(0, "/t").space_free, "0 MB free (0.00) GB free");
}

TEST(Labels, ClipboardLine) {
  SetThousandSeparator(",");
  RunSettings settings;
  // Empty settings give zero totals and an empty model, size and firmware around the slash.
  EXPECT_EQ(ClipboardLine("enter nickname", 0, 0, settings), "enter nickname: Read 0.00 Write 0.00 Total :0.00 ( /)");
  settings.DriveModel = "  Samsung SSD 850 PRO 256GB ";
  settings.DriveSizeText = "256 GB";
  settings.DriveFirmware = " EXM02B6Q ";
  // Model and firmware are trimmed of surrounding spaces; the total is 1234.5 + 987.654 =
  // 2222.154, shown as 2,222.15.
  EXPECT_EQ(ClipboardLine("anna", 1234.5, 987.654, settings),
            "anna: Read 1,234.50 Write 987.65 Total :2,222.15 (Samsung SSD 850 PRO 256GB 256 GB/EXM02B6Q)");
}

TEST(Labels, SystemPanelLabelsOfAVolume) {
  testing::TempDir dir;
  const std::string volume = dir.File("vol");
  fs::create_directory(volume);
  if (mount("zv-test", volume.c_str(), "tmpfs", 0, "size=2g") != 0) {
    GTEST_SKIP() << "cannot mount a size-limited tmpfs here (needs root): " << std::strerror(errno);
  }
  Application app;
  // SetTestDrive points the file names at the fresh 2 GiB tmpfs.
  SetTestDrive(app.settings, volume);
  app.settings.CompressionLevel = 1;
  // The free space of this volume is reported as 512 MiB in place of the real figure, giving
  // 2.0/0.5GB and 25.0%; the injection is undone before the unmount so later tests see real
  // values.
  InjectFreeSpace(volume, int64_t{512} << 20);
  const DriveLabelTexts labels = app.DriveLabels();
  InjectFreeSpace("", 0);
  umount(volume.c_str());

  EXPECT_EQ(labels.testfile_size, "Testfilename " + volume + "/_KVT_BENCH/Bench_test.fileR.tst 1GB");
  // The label expected for compression level 1.
  EXPECT_EQ(labels.compression, "Compression 8% (Database)");
  EXPECT_EQ(labels.drive, "Drive " + volume + " 2.0/0.5GB free (25.0%)");
}

}  // namespace
}  // namespace zv
