// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "bench/catalog.h"

namespace zv::bench {
namespace {

// The command line finds a test by its id and the history a detail row by
// its description: each must name one test.
TEST(Catalog, IdsAndDescriptionsNameOneTestEach) {
  std::set<std::string_view> ids, descriptions;
  for (const BenchTest& test : BenchTests()) {
    EXPECT_TRUE(ids.insert(test.id).second) << test.id;
    EXPECT_TRUE(descriptions.insert(test.description).second) << test.description;
    EXPECT_EQ(FindBenchTest(test.id), &test);
  }
  EXPECT_EQ(FindBenchTest("no-such-test"), nullptr);
  EXPECT_THROW(TestById("no-such-test"), std::logic_error);
}

// A score field is fed by one row; the whole-disk reads, which show in the
// read column's 4K rows, feed those rows' fields.
TEST(Catalog, EachScoreFieldIsFedByTheRowShowingIt) {
  for (const BenchTest& test : BenchTests()) {
    ASSERT_NE(test.score, nullptr) << test.id;
    for (const BenchTest& other : BenchTests()) {
      if (&other == &test || other.score != test.score) continue;
      const bool same_row = other.cells.mbs == test.cells.mbs;
      EXPECT_TRUE(same_row && (test.whole_disk || other.whole_disk)) << test.id << " and " << other.id;
    }
  }
}

// The sequences and the pages take a section as one run of rows: a test
// listed away from its section would be left out of both.
TEST(Catalog, SectionsAreContiguousAndCoverEveryTest) {
  size_t covered = 0;
  for (const Section section : {Section::Read, Section::Write, Section::Enterprise, Section::PhysicalDisk}) {
    const std::span<const BenchTest> tests = SectionTests(section);
    EXPECT_FALSE(tests.empty());
    for (const BenchTest& test : tests) EXPECT_EQ(test.section, section) << test.id;
    covered += tests.size();
  }
  EXPECT_EQ(covered, BenchTests().size());
}

// A row's cells sit on the page of its section, one cell per figure; the
// read and write columns and the enterprise rows own their cells, and only
// the whole-disk reads show in rows of the read column.
TEST(Catalog, EachPageRowOwnsItsFourCells) {
  std::set<Cell> taken;
  for (const BenchTest& test : BenchTests()) {
    SCOPED_TRACE(std::string(test.id));
    const RowCells& c = test.cells;
    const std::set<Cell> row{c.response_time, c.mb, c.iops, c.mbs};
    EXPECT_EQ(row.size(), 4u);
    const std::string_view page =
        test.section == Section::Enterprise ? "cxTabSheet_Enterprise" : "cxTabSheet_SSDBenchmark";
    for (const Cell cell : row) EXPECT_EQ(PageOf(cell), page) << ControlName(cell);
    if (test.section == Section::PhysicalDisk) {
      EXPECT_TRUE(test.whole_disk);
      EXPECT_TRUE(taken.count(c.mbs)) << "shown in a read row";
      continue;
    }
    EXPECT_FALSE(test.whole_disk);
    EXPECT_FALSE(test.button.empty());
    for (const Cell cell : row) EXPECT_TRUE(taken.insert(cell).second) << ControlName(cell);
  }
}

// The rows' tooltips: what each request is, over what, and for how long
// these settings let it run.
TEST(Catalog, WhatATestMeasuresFollowsTheSettings) {
  RunSettings settings;
  settings.TestSizeGB = 2;
  settings.def_bench_RR_ms = 12500;
  settings.def_bench_RW_ms = 8000;
  settings.RandomReadRunMs = 15000;
  const std::pair<const char*, const char*> cases[] = {
      {"seq-read", "Sequential reads of 4 MB blocks, queue depth 1, from the 2 GB test file, for at most 16 s"},
      {"4k-qd4", "Random reads of 4 KB blocks, queue depth 4, from the 2 GB test file, for at most 12.5 s"},
      {"128k", "Random reads of 128 KB blocks, queue depth 1, from the 2 GB test file, for at most 15 s"},
      {"4k-qd16-write", "Random writes of 4 KB blocks, queue depth 16, to the 2 GB test file, for at most 8 s"},
      {"seq64k", "Sequential writes of 64 KB blocks, queue depth 1, to the 2 GB test file, for at most "},
      {"4k-qd4-phy", "Random reads of 4 KB blocks, queue depth 4, across the whole physical disk, for at most 12.5 s"},
  };
  for (const auto& [id, text] : cases) EXPECT_TRUE(WhatTestMeasures(TestById(id), settings).starts_with(text)) << id;
}

}  // namespace
}  // namespace zv::bench
