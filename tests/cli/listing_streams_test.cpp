// SPDX-License-Identifier: GPL-3.0-or-later
// The long listings of zavodaz-cli over a store filled directly: each is one
// valid JSON document (or its text table) when read whole, and when its
// reader goes away early (`| head -1`) the command ends and fails, rather
// than finishing a listing nobody reads or reporting success.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <SQLiteCpp/SQLiteCpp.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "core/host.h"
#include "store/database.h"
#include "support/command_runner.h"
#include "support/temp_dir.h"

namespace {

using zv::testing::RunCli;
using zv::testing::RunCommand;
namespace fs = std::filesystem;

class SilentHost : public zv::MessagesOnlyHost {
 public:
  void ShowMessage(std::string_view) override {}
  void ShowError(std::string_view) override {}
  bool AskYesNo(std::string_view, std::string_view) override { return true; }
};

// Enough rows that a listing fills a pipe many times over.
constexpr int kRows = 20000;

class ListingStreams : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    home = new zv::testing::TempDir("zv-listings");
    fs::create_directories(home->File("DATA"));
    SilentHost host;
    auto database = zv::store::Database::Open(host, home->File("DATA"));
    ASSERT_TRUE(database && database->CreateDataFiles(host) && database->ProvisionInstallerTables(host));
    SQLite::Database& db = database->Sql();
    SQLite::Transaction transaction(db);
    SQLite::Statement log(db, "INSERT INTO Endurance_Log (Loop, OP, NoOfFiles, MBWritten) VALUES (?, 'Start loop', 20, 1024.5)");
    SQLite::Statement entry(db, "INSERT INTO IOMETER_ENTRY (USERID, FILENAME) VALUES ('lab', ?)");
    SQLite::Statement result(db, "INSERT INTO IOMETER_RESULTS (ENTRY_ID, BENCHMARK, IOPS, MBPS) VALUES (?, 'ALL', ?, 1.5)");
    for (int i = 0; i < kRows; ++i) {
      log.bind(1, i);
      log.exec();
      log.reset();
      entry.bind(1, "file" + std::to_string(i) + ".csv");
      entry.exec();
      entry.reset();
      result.bind(1, db.getLastInsertRowid());
      result.bind(2, double(i));
      result.exec();
      result.reset();
    }
    transaction.commit();
    // Empty files with long names, 1,000 to a folder.
    for (int i = 0; i < kRows; ++i) {
      const std::string folder = home->File("tree/folder" + std::to_string(i / 1000));
      if (i % 1000 == 0) fs::create_directories(folder);
      close(open((folder + "/a-file-with-a-name-long-enough-" + std::to_string(i)).c_str(), O_CREAT | O_WRONLY, 0644));
    }
  }
  static void TearDownTestSuite() {
    delete home;
    home = nullptr;
  }
  static std::string Arguments(const std::string& listing) {
    std::string arguments = "--quiet --data-dir " + home->path() + " " + listing;
    const size_t tree = arguments.find("TREE");
    if (tree != std::string::npos) arguments.replace(tree, 4, home->File("tree"));
    return arguments;
  }

  static zv::testing::TempDir* home;
};

zv::testing::TempDir* ListingStreams::home = nullptr;

struct Listing {
  const char* arguments;
  bool json;
  const char* key;    // JSON: the array of rows, "" when the document is one
  size_t rows;        // JSON: rows in it; text: lines at least
};

const Listing kListings[] = {
    {"endurance log", false, "", kRows + 2},
    {"endurance log --json", true, "", kRows},
    {"iometer list", false, "", kRows + 1},
    {"iometer list --json", true, "", kRows},
    {"iometer entries", false, "", kRows + 1},
    {"iometer entries --json", true, "", kRows},
    {"scan TREE --recursive --list", false, "", kRows + 1},
    {"scan TREE --recursive --list --json", true, "files", kRows},
};

TEST_F(ListingStreams, EachListingIsWholeWhenReadWhole) {
  for (const Listing& listing : kListings) {
    SCOPED_TRACE(listing.arguments);
    const auto outcome = RunCli(Arguments(listing.arguments), zv::testing::Stderr::Discarded);
    ASSERT_EQ(outcome.exit_code, 0) << outcome.output.substr(0, 500);
    if (!listing.json) {
      EXPECT_GE(size_t(std::count(outcome.output.begin(), outcome.output.end(), '\n')), listing.rows);
      continue;
    }
    const nlohmann::json document = nlohmann::json::parse(outcome.output);
    const nlohmann::json& rows = *listing.key ? document.at(listing.key) : document;
    ASSERT_TRUE(rows.is_array());
    EXPECT_EQ(rows.size(), listing.rows);
    if (*listing.key) {
      EXPECT_EQ(document.at("complete"), true);
    }
  }
  // The stored rows came out once each, in the listing's order.
  const nlohmann::json log = nlohmann::json::parse(RunCli(Arguments("endurance log --json")).output);
  for (int i : {0, 1, kRows - 1}) EXPECT_EQ(log[size_t(i)]["Loop"], i);
  const nlohmann::json results = nlohmann::json::parse(RunCli(Arguments("iometer list --json")).output);
  EXPECT_EQ(results[0]["IOPS"], kRows - 1);  // highest first
}

TEST_F(ListingStreams, AReaderThatLeavesEarlyEndsTheListingAndItFails) {
  for (const Listing& listing : kListings) {
    SCOPED_TRACE(listing.arguments);
    const auto outcome = RunCommand("bash -c 'set -o pipefail; " ZV_CLI_PATH " " + Arguments(listing.arguments) +
                                        " 2>/dev/null | head -1'",
                                    zv::testing::Stderr::Discarded);
    EXPECT_EQ(outcome.exit_code, 1) << outcome.output;
    EXPECT_EQ(std::count(outcome.output.begin(), outcome.output.end(), '\n'), 1) << outcome.output;
  }
}

}  // namespace
