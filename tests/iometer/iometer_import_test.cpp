// SPDX-License-Identifier: GPL-3.0-or-later
#include "iometer/iometer_import.h"
#include "iometer/iometer_browse.h"

#include <gtest/gtest.h>

#include <SQLiteCpp/SQLiteCpp.h>

#include <filesystem>
#include <fstream>

#include "store/database.h"
#include "store/iometer_statements.h"
#include "support/recording_host.h"
#include "support/temp_dir.h"

namespace zv::iometer {
namespace {

// Fixture files live in the folder passed in ZV_FIXTURES_DIR at build time.
const std::string kFixtures = std::string(ZV_FIXTURES_DIR) + "/iometer/";
// Files built by these tests start with this heading line, then a test line "0,..." and result
// rows.
const std::string kHeading = "'Test Type,Test Description";

// One "ALL" result row of the 59-field layout.
std::string ResultRow() {
  // Fields 0–6 are given, and field 6 (1000) is the value the browse tests read back as IOPS; the
  // loop pads fields 7–58 with 1.
  std::string row = "ALL,All,4K read,1,1,1,1000";
  for (int f = 7; f < 59; ++f) row += ",1";
  return row;
}

class IometerImportTest : public ::testing::Test {
 protected:
  // Members are built before this body runs, so host and the temp folder exist when the database
  // opens there; a failed step throws, which fails every test using the fixture.
  IometerImportTest() {
    database = store::Database::Open(host, dir.path());
    if (!database || !database->CreateDataFiles(host) || !database->ProvisionInstallerTables(host))
      throw std::runtime_error("no database");
  }

  SQLite::Database& sql() { return database->Sql(); }

  // `table` is pasted into the SQL text, so only fixed table names are passed.
  int64_t Count(const std::string& table) {
    return sql().execAndGet("SELECT COUNT(*) FROM " + table).getInt64();
  }

  // Creates missing parent folders so tests can write the same name in several folders.
  std::string Write(const std::string& relative, const std::string& text) {
    const std::string path = dir.File(relative);
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }

  // Expects the page to convert without error, so a test of bad page texts calls ConvertImportPage
  // itself.
  ImportOutcome Import(const std::string& path, const ImportPage& page = {}) {
    const PageConversion conversion = ConvertImportPage(page);
    EXPECT_EQ(conversion.error, "");
    return ImportIometerFile(*database, path, conversion.system);
  }

  // Declared first so it is destroyed last, after the database that keeps its files in it is
  // closed.
  testing::TempDir dir{"zv-iometer"};
  testing::RecordingHost host;
  std::unique_ptr<store::Database> database;
};

// The column of the one row `where` selects, as text ("NULL" for null).
std::string Value(SQLite::Database& db, const std::string& sql) {
  SQLite::Statement query(db, sql);
  if (!query.executeStep()) return "no row";
  return query.getColumn(0).isNull() ? "NULL" : query.getColumn(0).getString();
}

TEST_F(IometerImportTest, EveryLayoutStoresItsEntriesWithTheDescriptionAndResults) {
  ImportPage page;
  page.UserID = "raidtuner";
  page.Model = "Vertex";
  page.StripSize = "1M";
  page.Chipset = "X58";
  page.Cachesize = "512";
  page.WriteBack = true;
  page.DriveMake = 1;
  page.Interface = 2;
  page.NumberOfDrives = 4;
  // Three layouts of IOmeter rows, with 56, 59 and 80 fields. The 59-field file holds two tests,
  // so the three files give four entries with one result each.
  const ImportOutcome old_build = Import(kFixtures + "iometer-2006.07.27-56-fields.csv", page);
  const ImportOutcome two_tests = Import(kFixtures + "iometer-1.1.0-59-fields.csv", page);
  const ImportOutcome current = Import(kFixtures + "iometer-1.1.0-80-fields.csv", page);
  for (const ImportOutcome& outcome : {old_build, two_tests, current}) EXPECT_TRUE(outcome.ok) << outcome.message;
  EXPECT_EQ(two_tests.entries, 2);
  EXPECT_EQ(two_tests.results, 2);
  EXPECT_EQ(Count("IOMETER_ENTRY"), 4);
  EXPECT_EQ(Count("IOMETER_RESULTS"), 4);

  SQLite::Database& db = sql();
  const std::string current_entry = "FROM IOMETER_ENTRY WHERE FILENAME = 'iometer-1.1.0-80-fields.csv'";
  EXPECT_EQ(Value(db, "SELECT USERID " + current_entry), "raidtuner");
  // "1M" is stored as 1024.
  EXPECT_EQ(Value(db, "SELECT STRIP_SIZE " + current_entry), "1024");
  EXPECT_EQ(Value(db, "SELECT CACHESIZE " + current_entry), "512");
  // Concatenated: WB 1, WT 0, 4 drives, drive make 1, interface 2.
  EXPECT_EQ(Value(db, "SELECT WB || WT || NOOFDRIVES || DRIVE_MAKE || INTERFACE " + current_entry), "10412");
  EXPECT_EQ(Value(db, "SELECT RAID_CARD " + current_entry), "NULL");  // not given
  EXPECT_EQ(Value(db, "SELECT TS " + current_entry), "2016-02-29 23:59:59.999");
  EXPECT_EQ(Value(db, "SELECT LENGTH(ACCESS_SPEC) " + current_entry), "116");
  EXPECT_EQ(Value(db, "SELECT LENGTH(NOTES) > 63 " + current_entry), "1");
  const std::string current_result = "FROM IOMETER_RESULTS WHERE ENTRY_ID = (SELECT UID " + current_entry + ")";
  EXPECT_EQ(Value(db, "SELECT LENGTH(BENCHMARK) " + current_result), "63");
  // The 80-field row has no test file size and stores NULL; the 59-field file's QD 32 row has
  // 8388608.
  EXPECT_EQ(Value(db, "SELECT TESTFILESIZE " + current_result), "NULL");
  EXPECT_EQ(Value(db, "SELECT BYTES_READ " + current_result), "41617932288");
  EXPECT_EQ(Value(db, "SELECT TESTFILESIZE FROM IOMETER_RESULTS WHERE QD = 32"), "8388608");
  // Time stamps set as their markers are read: the entry's before its
  // row's, each from the marker after it.
  EXPECT_EQ(Value(db, "SELECT TS FROM IOMETER_RESULTS WHERE QD = 32"), "2010-11-02 21:16:05.109");
  EXPECT_EQ(Value(db, "SELECT group_concat(TS, ' | ') FROM IOMETER_RESULTS WHERE QD IN (16, 64)"),
            "2011-03-15 14:03:33.468 | 2011-03-15 14:04:35.999");
  // One digest per imported file, so the two entries of the 59-field file share theirs; they also
  // share one NOTES text.
  EXPECT_EQ(Value(db, "SELECT COUNT(DISTINCT FILE_DIGEST) FROM IOMETER_ENTRY"), "3");
  EXPECT_EQ(Value(db, "SELECT COUNT(DISTINCT NOTES) FROM IOMETER_ENTRY WHERE FILENAME = 'iometer-1.1.0-59-fields.csv'"),
            "1");
}

TEST_F(IometerImportTest, ASecondFileOfTheSameNameIsRefusedOnlyWhenItHoldsTheSameBytes) {
  // CRLF line ends, one test and one result row.
  const std::string text = kHeading + "\r\n0,first run\r\n" + ResultRow() + "\r\n";
  ASSERT_TRUE(Import(Write("monday/results.csv", text)).ok);
  // The same file copied to another folder is a duplicate.
  const ImportOutcome again = Import(Write("copy/results.csv", text));
  EXPECT_FALSE(again.ok);
  EXPECT_EQ(again.message, "File already imported?");
  EXPECT_EQ(Count("IOMETER_ENTRY"), 1);
  // IOmeter names every file results.csv: another run is no duplicate.
  const ImportOutcome tuesday = Import(Write("tuesday/results.csv", kHeading + "\r\n0,second run\r\n" + ResultRow() + "\r\n"));
  EXPECT_TRUE(tuesday.ok) << tuesday.message;
  EXPECT_EQ(tuesday.entries, 1);
  EXPECT_EQ(Value(sql(), "SELECT group_concat(ACCESS_SPEC, ', ') FROM IOMETER_ENTRY WHERE FILENAME = 'results.csv'"),
            "first run, second run");
  // The same bytes under other names, also with quotes, import.
  EXPECT_TRUE(Import(Write("monday/results.csv.bak", text)).ok);
  EXPECT_TRUE(Import(Write("monday/o'results.csv", text)).ok);
  // Four entries: monday, tuesday and the two renamed copies.
  EXPECT_EQ(Count("IOMETER_ENTRY"), 4);
}

TEST_F(IometerImportTest, FilesThatAreNoResultFilesOrCannotBeReadStoreNothing) {
  // Unreadable paths give the system's error text or "not a regular file" with the full path,
  // while refused contents give only the base name.
  EXPECT_EQ(Import(dir.File("missing.csv")).message, "Cannot read " + dir.File("missing.csv") + ": No such file or directory");
  std::filesystem::create_directory(dir.File("folder.csv"));
  EXPECT_EQ(Import(dir.File("folder.csv")).message, "Cannot read " + dir.File("folder.csv") + ": not a regular file");
  std::string random;
  // 64 KiB of varied bytes, the same on each run, that do not start with the IOmeter heading.
  for (int i = 0; i < 1 << 16; ++i) random += static_cast<char>((i * 7919 + 13) % 256);
  // Each of these is refused with its base name; a control character in the name is shown escaped,
  // ESC as \x1b.
  const std::vector<std::pair<std::string, std::string>> refused = {
      {Write("empty.csv", ""), "empty.csv is not an IOmeter result file"},
      {Write("one-line.csv", "0,t\nALL,All"), "one-line.csv is not an IOmeter result file"},
      {Write("random.bin", random), "random.bin is not an IOmeter result file"},
      {"/proc/self/exe", "exe is not an IOmeter result file"},  // this test program: an ELF binary
      {Write("esc\x1b[2J.csv", ""), "esc\\x1b[2J.csv is not an IOmeter result file"},
      // IOmeter's heading, then tests without a result row.
      {Write("heading-then-junk.csv", "'Test Type,Test Description\n0,t\n" + std::string(4000, '0').replace(1, 1, "\n") +
                                          "\n1,\n" + random.substr(0, 4096)),
       "heading-then-junk.csv is not an IOmeter result file"},
  };
  for (const auto& [path, message] : refused) {
    const ImportOutcome outcome = Import(path);
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.message, message);
  }
  // No refused file leaves a row behind.
  EXPECT_EQ(Count("IOMETER_ENTRY"), 0);
  EXPECT_EQ(Count("IOMETER_RESULTS"), 0);
}

TEST_F(IometerImportTest, DeletingAnEntryTakesItsResultsAndNothingElse) {
  ASSERT_TRUE(Import(kFixtures + "iometer-1.1.0-59-fields.csv").ok);
  ASSERT_TRUE(Import(kFixtures + "iometer-2006.07.27-56-fields.csv").ok);
  // DeleteIometerEntry returns 1 for the one entry removed, and nullopt when no entry has the UID,
  // as for an already deleted one or -1.
  const int64_t first = sql().execAndGet("SELECT MIN(UID) FROM IOMETER_ENTRY").getInt64();
  EXPECT_EQ(store::DeleteIometerEntry(sql(), first), 1);
  // Three entries with one result each go down to two and two.
  EXPECT_EQ(Count("IOMETER_ENTRY"), 2);
  EXPECT_EQ(Count("IOMETER_RESULTS"), 2);
  EXPECT_EQ(Value(sql(), "SELECT COUNT(*) FROM IOMETER_RESULTS WHERE ENTRY_ID = " + std::to_string(first)), "0");
  EXPECT_EQ(store::DeleteIometerEntry(sql(), first), std::nullopt);
  EXPECT_EQ(store::DeleteIometerEntry(sql(), -1), std::nullopt);
  EXPECT_EQ(Count("IOMETER_RESULTS"), 2);
}

// Uses its own database, as the fixture's is made with the current columns.
TEST(IometerImportDigest, EntriesStoredBeforeDigestsKeepRefusingTheirName) {
  testing::TempDir dir("zv-iometer-old");
  testing::RecordingHost host;
  {
    // IOMETER_ENTRY as databases made before digests were kept hold it.
    std::unique_ptr<store::Database> old = store::Database::Open(host, dir.path());
    // Builds a database as made before digests: FILE_DIGEST dropped and an entry named results.csv
    // added.
    ASSERT_TRUE(old && old->CreateDataFiles(host) && old->ProvisionInstallerTables(host));
    old->Sql().exec("ALTER TABLE IOMETER_ENTRY DROP COLUMN FILE_DIGEST;"
                    "INSERT INTO IOMETER_ENTRY (FILENAME, ACCESS_SPEC) VALUES ('results.csv', 'kept')");
  }
  std::unique_ptr<store::Database> database = store::Database::Open(host, dir.path());
  // Opening and provisioning again adds FILE_DIGEST back, null for the old row.
  ASSERT_TRUE(database && database->CreateDataFiles(host) && database->ProvisionInstallerTables(host));
  EXPECT_EQ(database->Sql().execAndGet("SELECT ACCESS_SPEC || ':' || typeof(FILE_DIGEST) FROM IOMETER_ENTRY").getString(),
            "kept:null");
  // Without a digest it may be the same file: refused as before.
  const std::string path = dir.File("results.csv");
  std::ofstream(path, std::ios::binary) << kHeading << "\n0,t\n" << ResultRow() << "\n";
  // The import is refused on the name alone and adds no row.
  EXPECT_EQ(ImportIometerFile(*database, path, {}).message, "File already imported?");
  EXPECT_EQ(database->Sql().execAndGet("SELECT COUNT(*) FROM IOMETER_ENTRY").getInt64(), 1);
}

TEST_F(IometerImportTest, AFailedImportStoresNothingAndTheMendedFileImportsAfterwards) {
  ASSERT_TRUE(Import(kFixtures + "iometer-2006.07.27-56-fields.csv").ok);
  // Reads the whole file as raw bytes.
  std::ifstream in(kFixtures + "iometer-1.1.0-59-fields.csv", std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The second test's IOPS: the first test of the file would already be
  // stored if the file were not one transaction.
  const std::string good = "30001.5,0.000000,30001.5";
  const size_t at = text.find(good);
  ASSERT_NE(at, std::string::npos);
  std::string broken = text;
  broken.replace(at, 7, "30O01.5");
  const std::string path = Write("sweep.csv", broken);

  const ImportOutcome failed = Import(path);
  EXPECT_FALSE(failed.ok);
  EXPECT_EQ(failed.message, "sweep.csv: Line 35, field 7: \"30O01.5\" is not a number");
  // The counts are those of the first import: the failing file's first test, already read, was
  // undone with the rest.
  EXPECT_EQ(Count("IOMETER_ENTRY"), 1);
  EXPECT_EQ(Count("IOMETER_RESULTS"), 1);

  // Same path, original bytes; the failed import left no name or digest behind, so it is not
  // refused as a duplicate.
  Write("sweep.csv", text);
  const ImportOutcome mended = Import(path);
  EXPECT_TRUE(mended.ok) << mended.message;
  // One entry from before plus the two tests of the mended file.
  EXPECT_EQ(Count("IOMETER_ENTRY"), 3);
  EXPECT_EQ(Count("IOMETER_RESULTS"), 3);
}

TEST(IometerImportPage, PageTextsConvertToTheirColumnsOrNameTheInput) {
  struct Case {
    std::string strip, cache;
    std::optional<int64_t> strip_size, cachesize;
    std::string error;
  };
  // Empty texts give no value and "1M" becomes 1024; "40000" is out of range, " 512" fails on its
  // space and "4k" fails too; each error names the field and the text typed.
  const std::vector<Case> cases = {
      {"", "", std::nullopt, std::nullopt, ""},
      {"64", "8192", 64, 8192, ""},
      {"1M", "-1", 1024, -1, ""},
      {"4k", "", std::nullopt, std::nullopt, "\"Strip size\": \"4k\" is not a whole number from -32768 to 32767"},
      {"", "abc", std::nullopt, std::nullopt, "\"Cachesize\": \"abc\" is not a whole number from -32768 to 32767"},
      {"", "40000", std::nullopt, std::nullopt, "\"Cachesize\": \"40000\" is not a whole number from -32768 to 32767"},
      {"", " 512", std::nullopt, std::nullopt, "\"Cachesize\": \" 512\" is not a whole number from -32768 to 32767"},
  };
  for (const Case& c : cases) {
    ImportPage page;
    page.StripSize = c.strip;
    page.Cachesize = c.cache;
    const PageConversion conversion = ConvertImportPage(page);
    EXPECT_EQ(conversion.error, c.error) << c.strip << "/" << c.cache;
    // Values are only compared when the conversion succeeds.
    if (!c.error.empty()) continue;
    EXPECT_EQ(conversion.system.STRIP_SIZE, c.strip_size);
    EXPECT_EQ(conversion.system.CACHESIZE, c.cachesize);
  }
}

// Entries of three systems with two results each, for the browsers.
class IometerBrowseTest : public IometerImportTest {
 protected:
  // One entry with a RAID card and chipset, one with only a chipset and interface 3, and one with
  // drive make 99; their IOPS are 500 and 4000, 3000 and 100, 2000 and 1000.
  IometerBrowseTest() {
    ImportPage card;
    card.RaidCard = "LSI";
    card.Chipset = "X58";
    card.DriveMake = 10;
    ImportPage chipset_only;
    chipset_only.Chipset = "P67";
    chipset_only.Interface = 3;
    ImportPage neither;
    neither.DriveMake = 99;  // no such code
    Import(Write("card.csv", Results({"500", "4000"})), card);
    Import(Write("chipset.csv", Results({"3000", "100"})), chipset_only);
    Import(Write("neither.csv", Results({"2000", "1000"})), neither);
  }

  // Builds a result file with one test and one row per IOPS value, the value in field 6 and 1 in
  // fields 7–58.
  static std::string Results(std::initializer_list<const char*> iops) {
    std::string text = kHeading + "\n0,t\n";
    for (const char* value : iops) {
      text += "ALL,All,4K read,1,1,1," + std::string(value);
      for (int f = 7; f < 59; ++f) text += ",1";
      text += "\n";
    }
    return text;
  }

  // Looks the column up by name; a missing name gives an index one past the end, so at() throws.
  // Null shows as "NULL" and doubles are cut to whole numbers.
  static std::string Text(const store::GridRows& grid, size_t row, const std::string& column) {
    const auto at = std::find(grid.columns.begin(), grid.columns.end(), column) - grid.columns.begin();
    const store::GridValue& value = grid.rows.at(row).at(static_cast<size_t>(at));
    if (std::holds_alternative<std::monostate>(value)) return "NULL";
    if (const auto* text = std::get_if<std::string>(&value)) return *text;
    if (const auto* number = std::get_if<int64_t>(&value)) return std::to_string(*number);
    return std::to_string(static_cast<int64_t>(std::get<double>(value)));
  }
};

TEST_F(IometerBrowseTest, ResultListIsBestFirstWithControllerAndLookedUpTexts) {
  const store::GridRows list = store::IometerResultList(sql());
  // Six results, two per entry, in 29 columns.
  ASSERT_EQ(list.rows.size(), 6u);
  ASSERT_EQ(list.columns.size(), 29u);
  EXPECT_EQ(list.columns.front(), "USERID");
  EXPECT_EQ(list.columns.back(), "DRIVEMAKE");
  std::vector<std::string> iops, controller, drive_make, interface;
  for (size_t r = 0; r < list.rows.size(); ++r) {
    iops.push_back(Text(list, r, "IOPS"));
    controller.push_back(Text(list, r, "DISK_CONTROLLER"));
    drive_make.push_back(Text(list, r, "DRIVEMAKE"));
    interface.push_back(Text(list, r, "INTERFACE"));
  }
  // Sorted by IOPS, highest first, across all entries.
  EXPECT_EQ(iops, (std::vector<std::string>{"4000", "3000", "2000", "1000", "500", "100"}));
  // DISK_CONTROLLER is the RAID card when set (LSI wins over chipset X58), else the chipset, else
  // NULL.
  EXPECT_EQ(controller, (std::vector<std::string>{"LSI", "P67", "NULL", "NULL", "LSI", "P67"}));
  // Drive make 10 reads Samsung, the page's default reads Intel and 99, which has no code, NULL;
  // an unset interface reads SATA 3Gb/s and 3 reads SAS.
  EXPECT_EQ(drive_make, (std::vector<std::string>{"Samsung", "Intel", "NULL", "NULL", "Samsung", "Intel"}));
  EXPECT_EQ(interface, (std::vector<std::string>{"SATA 3Gb/s", "SAS", "SATA 3Gb/s", "SATA 3Gb/s", "SATA 3Gb/s", "SAS"}));
}

TEST_F(IometerBrowseTest, EntryResultsAreThoseOfTheChosenEntryAndEntriesEditOnlyKnownColumns) {
  const store::GridRows entries = store::IometerEntries(sql());
  ASSERT_EQ(entries.rows.size(), 3u);
  // Column 0 of IometerEntries is the UID; row 1 is the chipset.csv entry, as its results 3000 and
  // 100 show.
  const int64_t second = std::get<int64_t>(entries.rows[1][0]);
  const store::GridRows results = store::IometerEntryResults(sql(), second);
  ASSERT_EQ(results.rows.size(), 2u);
  EXPECT_EQ(Text(results, 0, "IOPS"), "3000");
  EXPECT_EQ(Text(results, 1, "IOPS"), "100");
  for (size_t r = 0; r < results.rows.size(); ++r) EXPECT_EQ(Text(results, r, "ENTRY_ID"), std::to_string(second));

  // Known columns take a text or a null; UID and a name holding SQL are refused with false.
  EXPECT_TRUE(store::UpdateIometerEntry(sql(), second, "RAID_CARD", std::string("Areca")));
  EXPECT_TRUE(store::UpdateIometerEntry(sql(), second, "CHIPSET", std::monostate{}));
  EXPECT_FALSE(store::UpdateIometerEntry(sql(), second, "UID", int64_t{7}));
  EXPECT_FALSE(store::UpdateIometerEntry(sql(), second, "USERID = 'x', UID", int64_t{7}));
  const store::GridRows edited = store::IometerEntries(sql());
  EXPECT_EQ(Text(edited, 1, "RAID_CARD"), "Areca");
  EXPECT_EQ(Text(edited, 1, "CHIPSET"), "NULL");
  EXPECT_EQ(Text(edited, 1, "UID"), std::to_string(second));
  // USERID still NULL shows that the refused column text ran no SQL.
  EXPECT_EQ(Text(edited, 1, "USERID"), "NULL");
}

TEST_F(IometerBrowseTest, TypedTextsKeepTheirFormInTextColumnsAndBecomeNumbersInNumberColumns) {
  struct Case {
    const char* column;
    const char* typed;
    const char* stored;  // typeof(value) ":" value
  };
  // Text columns keep leading zeros and spaces; number columns turn "0512" and " 256 " into
  // integers and "3.50" into a real; text that is no number stays text; empty becomes NULL in both
  // kinds.
  const std::vector<Case> cases = {
      {"FW", "0309", "text:0309"},           {"FW", "1.10", "text:1.10"},
      {"ACCESS_SPEC", "007", "text:007"},    {"CHIPSET", " X58 ", "text: X58 "},
      {"TS", "2011-03-15 14:02:33.421", "text:2011-03-15 14:02:33.421"},
      {"CACHESIZE", "0512", "integer:512"},  {"CACHESIZE", " 256 ", "integer:256"},
      {"OC_GHZ", "3.50", "real:3.5"},        {"CACHESIZE", "big", "text:big"},
      {"FW", "", "null:"},                   {"NOOFDRIVES", "", "null:"},
  };
  // The first entry's UID; each case overwrites one of its columns.
  const int64_t uid = std::get<int64_t>(store::IometerEntries(sql()).rows.at(0).at(0));
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.column) + " " + c.typed);
    // TypedEntryValue picks the value's type from the column before the update stores it.
    ASSERT_TRUE(store::UpdateIometerEntry(sql(), uid, c.column, store::TypedEntryValue(c.column, c.typed)));
    // typeof gives the stored SQLite type, and COALESCE leaves nothing after the colon for NULL.
    EXPECT_EQ(Value(sql(), std::string("SELECT typeof(") + c.column + ") || ':' || COALESCE(" + c.column +
                               ", '') FROM IOMETER_ENTRY WHERE UID = " + std::to_string(uid)),
              c.stored);
  }
}

TEST_F(IometerBrowseTest, CodeListsAreInCodeOrder) {
  // Category 10 lists INTEL before AMD, in code order and not by name; category 2 follows
  // kDriveMakes.
  const std::vector<store::CodeRow> makers = store::CodesOfCategory(sql(), 10);
  ASSERT_EQ(makers.size(), 2u);
  EXPECT_EQ(makers[0].DESCRIPTION, "INTEL");
  EXPECT_EQ(makers[1].DESCRIPTION, "AMD");
  const std::vector<store::CodeRow> drive_makes = store::CodesOfCategory(sql(), 2);
  ASSERT_EQ(drive_makes.size(), kDriveMakes.size());
  for (size_t i = 0; i < kDriveMakes.size(); ++i) EXPECT_EQ(drive_makes[i].DESCRIPTION, kDriveMakes[i]);
}

TEST(IometerBrowse, ValuesShowInTheirGridsFormats) {
  using F = DisplayFormat;
  // Null shows as empty and strings unchanged; integers take the decimals of the format;
  // Fixed2NoLeadingZero drops only the zero before the point, also for negatives; Plain prints
  // whole doubles without decimals.
  const std::vector<std::tuple<store::GridValue, F, std::string>> cases = {
      {store::GridValue{}, F::Fixed2, ""},
      {std::string("a, \"long\" text kept whole"), F::Fixed2, "a, \"long\" text kept whole"},
      {1234.567, F::Fixed2, "1234.57"},
      {int64_t{42}, F::Fixed2, "42.00"},
      {1.23456, F::Fixed4, "1.2346"},
      {0.5, F::Fixed2NoLeadingZero, ".50"},
      {-0.5, F::Fixed2NoLeadingZero, "-.50"},
      {10.5, F::Fixed2NoLeadingZero, "10.50"},
      {int64_t{8388608}, F::Plain, "8388608"},
      {3200.0, F::Plain, "3200"},
  };
  for (const auto& [value, format, text] : cases) EXPECT_EQ(DisplayText(value, format), text);
}

}  // namespace
}  // namespace zv::iometer
