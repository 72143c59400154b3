// SPDX-License-Identifier: GPL-3.0-or-later
#include <SQLiteCpp/SQLiteCpp.h>
#include <gtest/gtest.h>

#include <set>

#include "store/database.h"
#include "store/settings_store.h"
#include "store/settings_table.h"
#include "support/recording_host.h"
#include "support/temp_dir.h"

namespace zv::store {
namespace {

using zv::testing::RecordingHost;
using zv::testing::TempDir;

// Finds a setting by its control name in kSettings. An unknown name records a failure but still
// returns the first entry, so the calling test continues with a valid reference.
const Setting& Entry(std::string_view control) {
  for (const Setting& setting : kSettings) {
    if (setting.control == control) return setting;
  }
  ADD_FAILURE() << "no setting " << control;
  return kSettings.front();
}

// Gives each test a fresh store in its own temporary folder. Creating the data files makes the
// single Settings row that the tests read and write.
class SettingsRow : public ::testing::Test {
 protected:
  void SetUp() override {
    db_ = Database::Open(host_, dir_.path());
    ASSERT_TRUE(db_ && db_->CreateDataFiles(host_));
  }
  SQLite::Database& Sql() { return db_->Sql(); }

  TempDir dir_;
  RecordingHost host_;
  std::unique_ptr<Database> db_;
};

// The table itself: its column defaults are what a fresh row delivers, its
// control defaults are the initial values of the fields it sets, and saving
// writes every persisted column exactly once.
TEST_F(SettingsRow, TableAgreesWithTheSchemaAndTheInitialState) {
  // The row made by CreateDataFiles holds each column's schema default, which the loop compares
  // against column_default.
  SQLite::Statement row(Sql(), "SELECT * FROM Settings");
  ASSERT_TRUE(row.executeStep());
  // Default-constructed state stands for the initial values of the controls.
  const RunSettings run;
  const SettingsValues values;
  std::set<std::string_view> persisted;
  for (const Setting& setting : kSettings) {
    SCOPED_TRACE(setting.control);
    // Text and file-name settings are checked as strings; every other kind goes through the
    // numeric accessors.
    const bool text = setting.kind == SettingKind::Text || setting.kind == SettingKind::FileName;
    // A setting with an empty column name is not persisted, but its control default is still
    // checked below.
    if (!setting.column.empty()) {
      persisted.insert(setting.column);
      EXPECT_EQ(FindSetting(setting.column), &setting);
      const SQLite::Column column = row.getColumn(std::string(setting.column).c_str());
      // A NULL column compares as an empty string, so a column_default of "" means the schema
      // gives that column no value.
      EXPECT_EQ(column.isNull() ? std::string() : column.getString(), setting.column_default);
    }
    if (text) {
      EXPECT_EQ(TextOf(setting, values), setting.control_default);
    } else {
      // The field's initial value, printed in decimal, must equal the control default. Parsing
      // that default with SpinValue and clamping it must give the same value back, which proves
      // each default lies inside its own range.
      EXPECT_EQ(std::to_string(NumberOf(setting, run, values)), setting.control_default);
      EXPECT_EQ(Clamp(setting, SpinValue(setting, setting.control_default)), NumberOf(setting, run, values));
    }
  }
  // Equal sets plus equal sizes prove that kSaveOrder names each of the 18 persisted columns
  // exactly once, with none left out and none repeated.
  EXPECT_EQ(persisted.size(), 18u);
  EXPECT_EQ(std::set<std::string_view>(kSaveOrder.begin(), kSaveOrder.end()), persisted);
  EXPECT_EQ(kSaveOrder.size(), persisted.size());
  // The same entry is found whether the column name is written in lower or upper case, and null
  // comes back for a name that matches nothing.
  EXPECT_EQ(FindSetting("endurance_pause_ms"), FindSetting("ENDURANCE_PAUSE_MS"));
  EXPECT_EQ(FindSetting("nonsense"), nullptr);
}

TEST(SettingsRangeRule, SpinTextsReadAndLeaveAsThePageDoes) {
  // `read` is what SpinValue yields while the text is being typed. `on_leave` is the text
  // SpinTextOnLeave leaves once focus moves away.
  struct Case {
    const char* name;
    const char* control;
    const char* text;
    int64_t read;          // while typed
    const char* on_leave;  // after the focus leaves
  };
  // Reading and leaving behave differently. For example, "700000" reads as 700000 while typed but
  // leaves as the upper bound "300000". An empty text reads 0 but leaves as the lower bound 500. A
  // text that is not a plain integer ("12.5", "640 ", letters, or a 20-digit number) reads as the
  // lower bound at once. In these cases only AdvSpinEdit_MD5_Loop may stay empty on leave.
  const Case cases[] = {
      {"in range", "AdvSpinEdit11", "20000", 20000, "20000"},
      {"above: caption says 600,000, bound is 300000", "AdvSpinEdit11", "700000", 700000, "300000"},
      {"below", "AdvSpinEdit11", "100", 100, "500"},
      {"empty reads 0, leaves the lower bound", "AdvSpinEdit11", "", 0, "500"},
      {"not an integer reads the lower bound", "AdvSpinEdit11", "12.5", 500, "500"},
      {"letters", "AdvSpinEdit_Write_MB", "lots", 512, "512"},
      {"trailing blank", "AdvSpinEdit_Write_MB", "640 ", 512, "512"},
      {"negative", "AdvSpinEdit6", "-3", -3, "1"},
      {"beyond 64 bits", "AdvSpinEdit6", "99999999999999999999", 1, "1"},
      {"exact upper bound", "AdvSpinEdit6", "1024", 1024, "1024"},
      {"Every n loops may stay empty", "AdvSpinEdit_MD5_Loop", "", 0, ""},
      {"Every n loops clamps numbers", "AdvSpinEdit_MD5_Loop", "0", 0, "1"},
      {"Every n loops above", "AdvSpinEdit_MD5_Loop", "101", 101, "100"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Setting& setting = Entry(c.control);
    EXPECT_EQ(SpinValue(setting, c.text), c.read);
    EXPECT_EQ(SpinTextOnLeave(setting, c.text), c.on_leave);
  }
}

TEST(SettingsEffects, ChangesReachTheirFieldsWithTheirSideEffects) {
  RunSettings run;
  SettingsValues values;
  // Both stale flags start false, so the later check shows that the compression change set them,
  // not the defaults.
  run.ReadTestFileStale = run.WriteTestFileStale = false;

  // The write-through box sets its flag and also rewrites RandomIOFlags. Turning it off gives the
  // other constant, so the flags word follows the box both ways.
  SetNumber(Entry("cxEnableWTCB"), 1, run, values);
  EXPECT_TRUE(run.Enable_Write_Through);
  EXPECT_EQ(run.RandomIOFlags, 0xB0000080u);
  SetNumber(Entry("cxEnableWTCB"), 0, run, values);
  EXPECT_EQ(run.RandomIOFlags, 0x30000080u);

  // Typing into a spin field sets its field at once, unclamped.
  SetNumber(Entry("AdvSpinEdit11"), SpinValue(Entry("AdvSpinEdit11"), ""), run, values);
  EXPECT_EQ(run.endurance_pause_ms, 0);
  SetNumber(Entry("AdvSpinEdit10"), 123456, run, values);
  EXPECT_EQ(run.EnterpriseRandomWriteMs, 123456);
  // AdvSpinEdit6 writes into `values`, not `run`, so SetNumber routes each setting to whichever
  // struct owns its field.
  SetNumber(Entry("AdvSpinEdit6"), 40, run, values);
  EXPECT_EQ(values.defMinGBFree, 40);

  // The same compression level changes nothing; another marks both files stale.
  SetNumber(Entry("RadioGroup_Compression"), 5, run, values);
  EXPECT_FALSE(run.ReadTestFileStale || run.WriteTestFileStale);
  SetNumber(Entry("RadioGroup_Compression"), 2, run, values);
  EXPECT_EQ(run.CompressionLevel, 2);
  EXPECT_TRUE(run.ReadTestFileStale && run.WriteTestFileStale);
  // A level past the last item, here 9, selects 5.
  SelectCompression(run, 9);
  EXPECT_EQ(run.CompressionLevel, 5);

  // Plain text is truncated to its column width: 31 characters are stored as 30.
  SetText(Entry("Edit_User"), std::string(31, 'n'), values);
  EXPECT_EQ(values.Nickname, std::string(30, 'n'));
  // Widths count characters, and a character is never cut in half.
  SetText(Entry("AdvEdit_MD5_CheckSum"), std::string(49, 'a') + "\xC3\xA9\xC3\xA9", values);
  EXPECT_EQ(values.MD5_file_CheckSum, std::string(49, 'a') + "\xC3\xA9");

  // A path is never cut, or the program would later use another file than
  // the one shown: one wider than its column is refused and the value stays.
  const Setting& source = Entry("AdvFileNameEditMD5Filename");
  // "/" plus 97 letters plus two two-byte characters is 100 characters in 102 bytes. That fills
  // the column exactly, so it is accepted.
  const std::string fits = "/" + std::string(97, 'p') + "\xC3\xA9\xC3\xA9";  // 100 characters
  EXPECT_TRUE(SetText(source, fits, values));
  EXPECT_EQ(TextWidthError(source, fits), "");
  // One more character makes 101, so SetText returns false and the stored path stays as before.
  // TextWidthError reports both counts.
  EXPECT_FALSE(SetText(source, fits + "x", values));
  EXPECT_EQ(values.MD5_file_source, fits);
  EXPECT_EQ(TextWidthError(source, fits + "x"),
            "MD5 source file: the path has 101 characters, more than the 100 that can be stored; choose a file with a shorter path");
  // The nickname gets no width error, because plain text is truncated rather than refused.
  EXPECT_EQ(TextWidthError(Entry("Edit_User"), std::string(31, 'n')), "");
}

TEST(SettingsEffects, CompressionCaptionsAndSummaryLabel) {
  EXPECT_EQ(CompressionCaption(0), "Compression 0-Fill");
  EXPECT_EQ(CompressionCaption(5), "Compression 100% (Incompressible)");
  // Colours are compared as 0xRRGGBB integers.
  EXPECT_EQ(CompressionCaptionColor(4), 0xF0A300u);  // RGB 0, 163, 240
  EXPECT_EQ(CompressionCaptionColor(5), 0xC0C0C0u);  // silver

  RunSettings run;
  // The summary puts the compression caption's text in brackets, then joins a phrase for each flag
  // that is set with " | ". A default run has deduplication on and random compressibility off.
  EXPECT_EQ(UpdateSettingsLabel(run), "Compression: [100% (Incompressible)] | Allow deduplication of random data");
  run.CompressionLevel = 1;
  run.RandomizeCompressibility = true;
  EXPECT_EQ(UpdateSettingsLabel(run),
            "Compression: [8% (Database)] | Random Compressibility | Allow deduplication of random data");
  run.AllowDeduplication = false;
  EXPECT_EQ(UpdateSettingsLabel(run), "Compression: [8% (Database)] | Random Compressibility");
}

TEST_F(SettingsRow, FreshRowLoadsTheColumnDefaults) {
  RunSettings run;
  SettingsValues values;
  // Loading overwrites the initial state with the row's values, which for a fresh row are the
  // column defaults.
  LoadSettings(Sql(), run, values);
  EXPECT_EQ(values.Nickname, "enter nickname");
  EXPECT_EQ(run.def_bench_RW_ms, 10000);  // the control's 8000 gives way to the column
  EXPECT_EQ(run.CompressionLevel, 5);
  EXPECT_EQ(values.defMinGBFree, 12);
  // With the fresh row's defaults, RandomIOFlags holds the same value as with write-through
  // switched off in the effects test above.
  EXPECT_EQ(run.RandomIOFlags, 0x30000080u);
  EXPECT_TRUE(run.recreate_files_each_benchmark);
  EXPECT_EQ(values.MD5_every_n_loop, 5);
  EXPECT_EQ(values.MD5_file_source, "");
  EXPECT_EQ(UpdateSettingsLabel(run), "Compression: [100% (Incompressible)] | Allow deduplication of random data");
}

TEST_F(SettingsRow, StoredValuesOutOfRangeAreClampedOnLoadAndKeptUntilSaved) {
  // Out-of-range and NULL values are written straight into the row, bypassing SetNumber and its
  // clamping.
  Sql().exec(
      "UPDATE Settings SET endurance_pause_ms = 700000, DefCompression = 9, def_bench_RR_ms = NULL, "
      "MD5_every_n_loop = 0, Enable_Write_Through = 1, Nickname = NULL");
  RunSettings run;
  SettingsValues values;
  LoadSettings(Sql(), run, values);
  // Loading clamps the value held in memory, while the row keeps 700000 until SaveSettings writes
  // the clamped value back.
  EXPECT_EQ(run.endurance_pause_ms, 300000);
  EXPECT_EQ(run.CompressionLevel, 5);  // above 5 selects the last item
  EXPECT_EQ(run.def_bench_RR_ms, 1000);  // null reads 0, clamped to the lower bound
  EXPECT_EQ(values.MD5_every_n_loop, 0);   // saved empty: stays empty, not the lower bound
  // A stored Enable_Write_Through of 1 goes through the same side effect as ticking the box, which
  // sets the write-through RandomIOFlags value.
  EXPECT_EQ(run.RandomIOFlags, 0xB0000080u);
  // A NULL text column loads as empty, not as the column's default.
  EXPECT_EQ(values.Nickname, "");
  EXPECT_EQ(Sql().execAndGet("SELECT endurance_pause_ms FROM Settings").getInt64(), 700000);

  SaveSettings(Sql(), run, values);
  EXPECT_EQ(Sql().execAndGet("SELECT endurance_pause_ms FROM Settings").getInt64(), 300000);
}

TEST_F(SettingsRow, LoadingADifferentCompressionMarksTheTestFilesStale) {
  // Level 2 differs from the default level 5 that the fresh run holds, so the load itself must
  // mark both files stale.
  Sql().exec("UPDATE Settings SET DefCompression = 2");
  RunSettings run;
  run.ReadTestFileStale = run.WriteTestFileStale = false;
  SettingsValues values;
  LoadSettings(Sql(), run, values);
  EXPECT_EQ(run.CompressionLevel, 2);
  EXPECT_TRUE(run.ReadTestFileStale && run.WriteTestFileStale);
}

TEST_F(SettingsRow, SavedValuesLoadBackAndTheRowStaysSingle) {
  RunSettings run;
  SettingsValues values;
  LoadSettings(Sql(), run, values);
  // A text with a quote and a statement separator must round-trip unchanged, which shows that the
  // save binds values.
  SetText(Entry("Edit_User"), "O'Neil; DROP TABLE Settings", values);
  SetText(Entry("AdvFileNameEditMD5Filename"), "/srv/src/big.iso", values);
  SetNumber(Entry("RadioGroup_Compression"), 1, run, values);
  SetNumber(Entry("cxEnableWTCB"), 1, run, values);
  SetNumber(Entry("cxCB_recreate_files_each_benchmark"), 0, run, values);
  SetNumber(Entry("cxCB_keep_files_between_benchmarks"), 1, run, values);
  SetNumber(Entry("cxCheckBox_endurance_Running_Total"), 1, run, values);
  SetNumber(Entry("AdvSpinEdit_Write_ms"), 4500, run, values);
  // A 0 here means the field was left empty. It is saved as 0 and must not come back clamped to
  // the lower bound of 1.
  SetNumber(Entry("AdvSpinEdit_MD5_Loop"), 0, run, values);  // left empty
  SetNumber(Entry("cxCheckBox2"), 1, run, values);           // not persisted
  SaveSettings(Sql(), run, values);

  // Saving updates the one existing row rather than inserting a second one.
  EXPECT_EQ(Sql().execAndGet("SELECT COUNT(*) FROM Settings").getInt64(), 1);
  EXPECT_EQ(Sql().execAndGet("SELECT MD5_every_n_loop FROM Settings").getInt64(), 0);
  RunSettings reloaded_run;
  SettingsValues reloaded;
  LoadSettings(Sql(), reloaded_run, reloaded);
  EXPECT_EQ(reloaded.Nickname, "O'Neil; DROP TABLE Settings");
  EXPECT_EQ(reloaded.MD5_file_source, "/srv/src/big.iso");
  EXPECT_EQ(reloaded_run.CompressionLevel, 1);
  // Write-through was saved on, so the reload sets the same RandomIOFlags value that ticking the
  // box produced.
  EXPECT_EQ(reloaded_run.RandomIOFlags, 0xB0000080u);
  EXPECT_FALSE(reloaded_run.recreate_files_each_benchmark);
  EXPECT_TRUE(reloaded_run.KeepTestFiles);
  EXPECT_TRUE(reloaded.endurance_running_total);
  EXPECT_EQ(reloaded_run.def_bench_RW_ms, 4500);
  // Left empty, it comes back empty ("never"), not as every loop.
  EXPECT_EQ(reloaded.MD5_every_n_loop, 0);
  EXPECT_FALSE(reloaded_run.RandomizeCompressibility);
}

TEST_F(SettingsRow, MissingRowFailsWithoutTouchingTheState) {
  // With the row gone, load and save both throw runtime_error, and the failed load leaves run and
  // values at their initial state.
  Sql().exec("DELETE FROM Settings");
  RunSettings run;
  SettingsValues values;
  EXPECT_THROW(LoadSettings(Sql(), run, values), std::runtime_error);
  EXPECT_EQ(values.Nickname, "");
  EXPECT_EQ(run.def_bench_RW_ms, 8000);
  EXPECT_THROW(SaveSettings(Sql(), run, values), std::runtime_error);

  // With no table at all, SQLiteCpp's own exception passes through unchanged.
  Sql().exec("DROP TABLE Settings");
  EXPECT_THROW(LoadSettings(Sql(), run, values), SQLite::Exception);
}

TEST(SettingsUserStore, FiveTextsUnderTheirSubkeys) {
  TempDir dir;
  UserStore store(dir.File("user.ini"));
  SettingsValues values;
  values.Nickname = "Vorsk";
  values.MD5_file_CheckSum = "d41d8cd98f00b204e9800998ecf8427e";
  values.DirectoryEdit_Database = "/db";
  values.DirectoryEdit_Endurance = "/endurance";
  values.DirectoryEdit_Log = "/log";
  // Each of the five texts is written under a group name plus its control's name, and the reads
  // below use that same pair.
  ASSERT_TRUE(SaveUserStoreTexts(store, values));
  EXPECT_EQ(store.Read("Nickname", "Edit_User"), "Vorsk");
  EXPECT_EQ(store.Read("Nickname", "AdvEdit_MD5_CheckSum"), "d41d8cd98f00b204e9800998ecf8427e");
  EXPECT_EQ(store.Read("Database", "DirectoryEdit_Database"), "/db");
  EXPECT_EQ(store.Read("Endurance", "DirectoryEdit_Endurance"), "/endurance");
  EXPECT_EQ(store.Read("Log", "DirectoryEdit_Log"), "/log");

  SettingsValues loaded;
  loaded.MD5_file_source = "untouched";
  // MD5_file_source is not among the five, so loading leaves its prior value alone.
  LoadUserStoreTexts(store, loaded);
  EXPECT_EQ(loaded.Nickname, "Vorsk");
  EXPECT_EQ(loaded.DirectoryEdit_Log, "/log");
  EXPECT_EQ(loaded.MD5_file_source, "untouched");  // persistence switched off for it
}

}  // namespace
}  // namespace zv::store
