// SPDX-License-Identifier: GPL-3.0-or-later
// The plausibility notes as zavodaz-cli shows them, run as a user runs it on
// a tmpfs drive it mounts for itself: every result there is memory speed.

#include <gtest/gtest.h>

#include <SQLiteCpp/SQLiteCpp.h>
#include <nlohmann/json.hpp>

#include <set>
#include <string>

#include "support/command_runner.h"
#include "support/scratch_mount.h"
#include "support/temp_dir.h"

namespace {

using Outcome = zv::testing::CommandOutcome;
// The ram-backed note's text, checked in the JSON notes, in the text footnote and in explain's
// output.
constexpr const char* kRamText = "figures are memory speed, not a drive's";

// Each test gets its own data directory and a 3 GiB tmpfs mount, and is skipped when the mount
// cannot be made.
class NotesCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!drive.ok()) GTEST_SKIP() << drive.skip_reason();
  }
  Outcome Run(const std::string& arguments) {
    // Stderr is discarded, so the output is stdout alone and the JSON parses.
    return zv::testing::RunCli("--quiet --data-dir " + data.path() + " --drive " + drive.path() + " " + arguments,
                               zv::testing::Stderr::Discarded);
  }
  // Each result's Description, and that every note names one of them.
  static std::set<std::string> ExpectNotesOnResults(const nlohmann::json& out) {
    // Descriptions go into a set, so a note's test is counted 0 or 1 times.
    std::set<std::string> tests;
    for (const auto& result : out["results"]) tests.insert(result["Description"].get<std::string>());
    std::set<std::string> noted;
    for (const auto& note : out["notes"]) {
      // Notes of every code must name a result; only ram-backed notes have their text checked and
      // their test returned.
      EXPECT_EQ(tests.count(note["test"].get<std::string>()), 1u) << note;
      if (note["code"] == "ram-backed") {
        EXPECT_EQ(note["text"], kRamText);
        noted.insert(note["test"].get<std::string>());
      }
    }
    return noted;
  }

  zv::testing::TempDir data{"zv-cli-data"};
  zv::testing::ScratchMount drive = zv::testing::ScratchMount::Tmpfs(3ULL << 30);
};

TEST_F(NotesCommand, ATestOnTmpfsCarriesTheRamNoteInJsonAndAsARowMark) {
  const Outcome json = Run("test seq-read --json");
  ASSERT_EQ(json.exit_code, 0) << json.output;
  const nlohmann::json out = nlohmann::json::parse(json.output);
  EXPECT_EQ(out["complete"], true);
  const std::set<std::string> noted = ExpectNotesOnResults(out);
  // The seq-read test's result has the Description "Full, 4MB Seq read".
  EXPECT_EQ(noted.count("Full, 4MB Seq read"), 1u) << out["notes"];

  const Outcome text = Run("test seq-read");
  ASSERT_EQ(text.exit_code, 0) << text.output;
  EXPECT_NE(text.output.find(" Seq 4MB "), std::string::npos) << text.output;
  // In the text output the noted row ends with the mark "  [1]", and the footnote with the same
  // number follows below the table.
  EXPECT_NE(text.output.find("  [1]\n"), std::string::npos) << text.output;
  EXPECT_NE(text.output.find("\n[1] figures are memory speed, not a drive's\n"), std::string::npos) << text.output;
}

TEST_F(NotesCommand, AFullRunCarriesTheNoteOfEveryTestAndStoresThemWithTheRun) {
  // Short random-test durations keep the full run brief.
  ASSERT_EQ(Run("settings set def_bench_RR_ms=1000 def_bench_RW_ms=1000").exit_code, 0);
  const Outcome run = Run("run --json");
  ASSERT_EQ(run.exit_code, 0) << run.output;
  const nlohmann::json out = nlohmann::json::parse(run.output);
  std::set<std::string> tests;
  for (const auto& result : out["results"]) tests.insert(result["Description"].get<std::string>());
  // On tmpfs every result must carry the ram-backed note, so the noted set equals the set of all
  // results.
  EXPECT_EQ(ExpectNotesOnResults(out), tests);

  SQLite::Database db(data.path() + "/DATA/database.sqlite3", SQLite::OPEN_READONLY);
  // The latest run's notes, read in insertion order, must match the printed notes one for one, and
  // must be equally many.
  SQLite::Statement stored(db,
                           "SELECT test, code, \"text\" FROM MyBenchmarksNotes "
                           "WHERE FK_UID = (SELECT MAX(UID) FROM MyBenchmarks) ORDER BY UID");
  size_t i = 0;
  while (stored.executeStep()) {
    ASSERT_LT(i, out["notes"].size());
    EXPECT_EQ(stored.getColumn(0).getString(), out["notes"][i]["test"]);
    EXPECT_EQ(stored.getColumn(1).getString(), out["notes"][i]["code"]);
    EXPECT_EQ(stored.getColumn(2).getString(), out["notes"][i]["text"]);
    ++i;
  }
  EXPECT_EQ(i, out["notes"].size());

  const Outcome history = zv::testing::RunCli("--data-dir " + data.path() + " history --json",
                                              zv::testing::Stderr::Discarded);
  ASSERT_EQ(history.exit_code, 0) << history.output;
  const nlohmann::json runs = nlohmann::json::parse(history.output)["runs"];
  ASSERT_EQ(runs.size(), 1u);
  // The run's notes name their result by its id too.
  nlohmann::json printed = out["notes"];
  // erase returning 1 checks that each printed note had an id; with it removed, the history's
  // notes must equal the printed ones exactly.
  for (nlohmann::json& note : printed) EXPECT_EQ(note.erase("id"), 1u) << note.dump();
  EXPECT_EQ(runs[0]["notes"], printed);
}

// Explain needs neither a data directory nor a drive.
TEST(ExplainCommand, ListsEveryRuleWithItsTextAndFacts) {
  const Outcome json = zv::testing::RunCli("explain --json", zv::testing::Stderr::Discarded);
  ASSERT_EQ(json.exit_code, 0) << json.output;
  std::set<std::string> codes;
  for (const auto& rule : nlohmann::json::parse(json.output)) {
    codes.insert(rule["code"].get<std::string>());
    EXPECT_FALSE(rule["text"].get<std::string>().empty()) << rule;
    EXPECT_FALSE(rule["facts"].get<std::string>().empty()) << rule;
  }
  // Exactly these seven rule codes are listed, no more and no fewer.
  EXPECT_EQ(codes, (std::set<std::string>{"ram-backed", "host-cache", "compressing-fs", "above-link", "unstable-iops",
                                          "unstable-write", "throttling"}));

  const Outcome text = zv::testing::RunCli("explain");
  ASSERT_EQ(text.exit_code, 0) << text.output;
  // The text form is "code: text" followed by an indented "facts:" line; templated texts keep
  // their X, Y and Z placeholders.
  EXPECT_NE(text.output.find(std::string("ram-backed: ") + kRamText + "\n    facts: "), std::string::npos)
      << text.output;
  EXPECT_NE(text.output.find("unstable-write: rate fell from X to Y after Z GiB\n    facts: "), std::string::npos)
      << text.output;
}

}  // namespace
