// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench/catalog.h"

#include <stdexcept>
#include <string>

#include "bench/bench_context.h"
#include "bench/enterprise_tests.h"
#include "bench/read_tests.h"
#include "bench/result_cells.h"
#include "bench/write_tests.h"
#include "core/text_format.h"
#include "testfiles/test_files.h"

namespace zv::bench {
namespace {

using enum Cell;

// Sequential time limits grow with the test file: TestSizeGB times a fixed per-GB allowance, so a
// 4 GB file gets four times what a 1 GB file gets.
int64_t SeqReadLimit(const RunSettings& s) { return kSeqReadMsPerGiB * s.TestSizeGB; }
// The queue-depth and random-read limits come straight from the settings and do not depend on the
// file size.
int64_t QueueDepthReadLimit(const RunSettings& s) { return s.def_bench_RR_ms; }
int64_t QueueDepthWriteLimit(const RunSettings& s) { return s.def_bench_RW_ms; }
int64_t RandomReadLimit(const RunSettings& s) { return s.RandomReadRunMs; }
// The write limits scale the same way as the sequential read, each with its own per-GB constant.
int64_t SeqWriteLimit(const RunSettings& s) { return kSeq4MWriteMsPerGiB * s.TestSizeGB; }
int64_t Seq64KLimit(const RunSettings& s) { return kSeq64KWriteMsPerGiB * s.TestSizeGB; }

// The read tests that run alone make their test file first when missing
// or stale; the queue-depth tests do it themselves.
template <bool (*Test)(BenchContext&, const BenchTest&)>
bool EnsureReadThen(BenchContext& context, const BenchTest& test) {
  // The && short-circuits: when the test file can't be made or refreshed, Test never runs and
  // false is returned as the test's outcome.
  return EnsureTestFileFor(context, Direction::Read) && Test(context, test);
}

// Fields go in RequestPattern order (block_kib, queue_depth, sequential, write), so Random(32, 1)
// means 32 KiB random reads with one request in flight.
constexpr RequestPattern Random(int block_kib, int queue_depth) { return {block_kib, queue_depth, false, false}; }
constexpr RequestPattern RandomWrite(int block_kib, int queue_depth) { return {block_kib, queue_depth, false, true}; }
// 4096 KiB is the 4 MiB block; WhatTestMeasures words it as "4 MB blocks".
constexpr RequestPattern kSeq4MRead{4096, 1, true, false};
constexpr RequestPattern kSeq4MWrite{4096, 1, true, true};
constexpr RequestPattern kSeq64KWrite{64, 1, true, true};

// Shared by the file-based 4K reads and the whole-disk reads, so both fill the same cells of the
// read column.
constexpr RowCells kRead4KRow{Read4KResponse, Read4KMB, Read4KIOPS, Read4KMBs};
constexpr RowCells kRead4KQD4Row{Read4KQD4Response, Read4KQD4MB, Read4KQD4IOPS, Read4KQD4MBs};

using S = BenchScores;
using W = RowWording;

// Row order is relied on: BenchTests hands it out as the pages' order, and SectionTests cuts each
// section as one contiguous run, so a section's rows must stay next to each other.
constexpr BenchTest kTests[] = {
    {"seq-read", "Full, 4MB Seq read", "Seq 4MB", "cxButton_SeqRead",
     {SeqReadResponse, SeqReadMB, SeqReadIOPS, SeqReadMBs}, Section::Read, kSeq4MRead, SeqReadLimit, &S::_Seq_Points,
     W::SeqRead, EnsureReadThen<SequentialRead>},
    {"4k", "Full, 4KB random", "4K", "cxButton_4KRead", kRead4KRow, Section::Read, Random(4, 1), QueueDepthReadLimit,
     &S::_4K_Points, W::QueueDepthRead, RunQueueDepthTest},
    {"4k-qd4", "Full, 4KB random QD4", "4K QD4", "cxButton_4KQD4Read", kRead4KQD4Row, Section::Read, Random(4, 4),
     QueueDepthReadLimit, &S::_4KQD4_Points, W::QueueDepthRead, RunQueueDepthTest},
    {"4k-qd16", "Full, 4KB random QD16", "4K QD16", "cxButton_4KQD16Read",
     {Read4KQD16Response, Read4KQD16MB, Read4KQD16IOPS, Read4KQD16MBs}, Section::Read, Random(4, 16),
     QueueDepthReadLimit, &S::_4KQD16_Points, W::QueueDepthRead, RunQueueDepthTest},
    {"32k", "Full, 32KB random read", "32K", "cxButton_32KRead",
     {Read32KResponse, Read32KMB, Read32KIOPS, Read32KMBs}, Section::Read, Random(32, 1), RandomReadLimit,
     &S::_32K_Points, W::RandomRead, EnsureReadThen<RandomBlockRead>},
    {"128k", "Full, 128KB random read", "128K", "cxButton_128KRead",
     {Read128KResponse, Read128KMB, Read128KIOPS, Read128KMBs}, Section::Read, Random(128, 1), RandomReadLimit,
     &S::_128K_Points, W::RandomRead128K, EnsureReadThen<RandomBlockRead>},

    {"seq-write", kSeq4MWriteDescription, "Seq 4MB", "cxButton8", kSeqWriteRow, Section::Write, kSeq4MWrite,
     SeqWriteLimit, &S::_Seq_Write_Points, W::SeqWrite, SequentialWrite},
    {"4k-write", "Full, 4KB random write", "4K", "cxButton10",
     {Write4KResponse, Write4KMB, Write4KIOPS, Write4KMBs}, Section::Write, RandomWrite(4, 1), QueueDepthWriteLimit,
     &S::_4K_Write_Points, W::QueueDepthWrite, RunQueueDepthTest},
    {"4k-qd4-write", "Full, 4KB random write QD4", "4K QD4", "cxButton12",
     {Write4KQD4Response, Write4KQD4MB, Write4KQD4IOPS, Write4KQD4MBs}, Section::Write, RandomWrite(4, 4),
     QueueDepthWriteLimit, &S::_4KQD4_Write_Points, W::QueueDepthWrite, RunQueueDepthTest},
    {"4k-qd16-write", "Full, 4KB random write QD16", "4K QD16", "cxButton13",
     {Write4KQD16Response, Write4KQD16MB, Write4KQD16IOPS, Write4KQD16MBs}, Section::Write, RandomWrite(4, 16),
     QueueDepthWriteLimit, &S::_4KQD16_Write_Points, W::QueueDepthWrite, RunQueueDepthTest},

    {"8k", "8KB random read", "8K", "cxButton_8K", {Read8KResponse, Read8KMB, Read8KIOPS, Read8KMBs},
     Section::Enterprise, Random(8, 1), RandomReadLimit, &S::_8K_Points, W::Random8K, EnsureReadThen<RandomBlockRead>},
    {"seq64k", kSeq64KWriteDescription, "Seq 64K", "cxButton11", kSeq64KRow, Section::Enterprise, kSeq64KWrite,
     Seq64KLimit, &S::_Seq_Write64KB_Points, W::Seq64KWrite, Seq64KWrite},

    // The whole-disk reads show their figures in the read column's 4K rows.
    {"4k-qd1-phy", "Full, 4KB random PHY", "4K", "", kRead4KRow, Section::PhysicalDisk, Random(4, 1),
     QueueDepthReadLimit, &S::_4K_Points, W::QueueDepthRead, Random4KBWinThreadPHY, true},
    {"4k-qd4-phy", "Full, 4KB random QD4 PHY", "4K QD4", "", kRead4KQD4Row, Section::PhysicalDisk, Random(4, 4),
     QueueDepthReadLimit, &S::_4KQD4_Points, W::QueueDepthRead, Random4KBWinThreadPHY, true},
};

}  // namespace

std::span<const BenchTest> BenchTests() { return kTests; }

std::span<const BenchTest> SectionTests(Section section) {
  // Skips to the first row of the section; when the section has no rows, first ends at the table's
  // end.
  const BenchTest* first = std::begin(kTests);
  while (first != std::end(kTests) && first->section != section) ++first;
  // Extends from there while rows match, so a section's rows placed apart would be cut at the
  // first row of another section.
  const BenchTest* last = first;
  while (last != std::end(kTests) && last->section == section) ++last;
  // An unmatched section yields an empty span at the end of the table.
  return {first, last};
}

const BenchTest* FindBenchTest(std::string_view id) {
  // A linear scan in which the first match wins, so a repeated id would leave the later row
  // unreachable.
  for (const BenchTest& test : kTests)
    if (test.id == id) return &test;
  return nullptr;
}

const BenchTest& TestById(std::string_view id) {
  if (const BenchTest* test = FindBenchTest(id)) return *test;
  // Only ids written into the code come here; user-supplied names go through FindBenchTest, which
  // returns null instead.
  throw std::logic_error("no test " + std::string(id));
}

// Looks "seq-write" up on each call, so renaming that row's id makes every test-file creation
// throw.
const BenchTest& TestFileCreation() { return TestById("seq-write"); }

std::string WhatTestMeasures(const BenchTest& test, const RunSettings& settings) {
  const RequestPattern& pattern = test.pattern;
  std::string text = pattern.sequential ? "Sequential " : "Random ";
  text += pattern.write ? "writes of " : "reads of ";
  // Blocks of 1024 KiB and more are shown in MB by integer division: 4096 gives "4 MB blocks",
  // while 64 gives "64 KB blocks".
  text += pattern.block_kib >= 1024 ? std::to_string(pattern.block_kib / 1024) + " MB blocks"
                                    : std::to_string(pattern.block_kib) + " KB blocks";
  text += ", queue depth " + std::to_string(pattern.queue_depth);
  // Whole-disk tests read the device, so no test-file size is named for them.
  if (test.whole_disk)
    text += ", across the whole physical disk";
  else
    text += (pattern.write ? ", to the " : ", from the ") + std::to_string(settings.TestSizeGB) + " GB test file";
  // The limit in ms is divided by 1000 as long double, so 12500 ms becomes 12.5 s before
  // FormatShortest words it.
  text += ", for at most " + FormatShortest(static_cast<long double>(test.limit_ms(settings)) / 1000) + " s";
  return text;
}

}  // namespace zv::bench
