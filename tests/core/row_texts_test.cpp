// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/row_texts.h"

#include <gtest/gtest.h>

#include <string>

#include "support/recording_host.h"
#include "support/thousand_separator.h"

namespace zv {
namespace {

struct Expected {
  std::string captions[4];
  std::string hints[4];  // "" for a hint the row leaves as it was
};

struct Case {
  const char* name;
  RowWording wording;
  Measured measured;
  Expected expected;
};

void ExpectTexts(const Case& c) {
  SCOPED_TRACE(c.name);
  const RowTexts texts = MakeRowTexts(c.wording, c.measured);
  for (size_t part = 0; part < 4; ++part) {
    SCOPED_TRACE(part);
    EXPECT_EQ(texts.captions[part], c.expected.captions[part]);
    EXPECT_EQ(texts.hints[part].value_or(""), c.expected.hints[part]);
  }
}

// Each row words its figures as its test always has; the cases are picked
// where the wordings part: MB whole or with its fraction, bytes grouped or
// not, the elapsed time with separators, without, or with a space.
TEST(RowTexts, EachWordingOfASingleThreadedRow) {
  testing::ScopedThousandSeparator separator(",");
  const Case cases[] = {
      // The worked example: 1,048,576,000 bytes of 8 KiB reads in 10,000 ms.
      {"8K worked example", RowWording::Random8K, MeasuredAlone(1'048'576'000, 10'000, 8192),
       {{"0.0781ms", "1,000.0", "12,800.00", "100.00"},
        {"10,000ms", "1,048,576,000bytes", "", "10000ms, 1000MB total ,100 MB/s"}}},
      // 653.8 MiB: the 8K row shows whole MiB, as the window always did.
      {"8K, not whole MiB", RowWording::Random8K, MeasuredAlone(685'539'328, 15'001, 8192),
       {{"0.1793ms", "653.0", "5,578.56", "43.58"},
        {"15,001ms", "685,539,328bytes", "", "15001ms, 653MB total ,43.5304313045797 MB/s"}}},
      {"32K", RowWording::RandomRead, MeasuredAlone(685'539'328, 15'001, 32768),
       {{"0.7170ms", "653.8", "1,394.64", "43.58"},
        {"15,001ms", "685539328bytes", "", "15001ms, 653MB total ,43.5304313045797 MB/s"}}},
      {"128K", RowWording::RandomRead128K, MeasuredAlone(685'539'328, 15'001, 131072),
       {{"2.8681ms", "653.8", "348.66", "43.58"},
        {"15,001 ms", "685539328bytes", "", "15001ms, 653MB total ,43.5304313045797 MB/s"}}},
      {"seq read", RowWording::SeqRead, MeasuredAlone(2'147'483'648, 4'000, 4'194'304),
       {{"7.8125ms", "2,048.0", "128.00", "512.00"},
        {"4,000ms", "2,147,483,648bytes", "", "4000ms, 2048MB total ,512 MB/s"}}},
      {"seq write", RowWording::SeqWrite, MeasuredAlone(1'073'741'824, 2'000, 4'194'304),
       {{"7.8125ms", "1,024.0", "128.00", "512.00"},
        {"2000ms", "1,073,741,824bytes", "", "2000ms, 1024MB total ,512 MB/s"}}},
      {"seq 64K write", RowWording::Seq64KWrite, MeasuredAlone(1'073'741'824, 3'000, 65536),
       {{"0.1831ms", "1,024.0", "5,461.33", "341.33"},
        {"3000ms", "1,073,741,824bytes", "", "3000ms, 1024MB total ,341.333333333333 MB/s"}}},
  };
  for (const Case& c : cases) ExpectTexts(c);
}

// A workbench run of four workers, 2.5 s each: the response time is that of
// one worker's request, the readers always name their run length, the
// writers only at queue depth 1, and only depth 1 sets the IOPS hint.
TEST(RowTexts, QueueDepthRowsWordTheWorkersSums) {
  testing::ScopedThousandSeparator separator(",");
  Measured qd4{419'430'400, 10'000, 4096, 4, 400, 160, 40'960, 0.01234L, 1.5L};
  Measured qd1 = qd4;
  qd1.workers = 1;
  const std::string min_max = "min/max acc.time (ms) 0.01234/1.50000";
  const Case cases[] = {
      {"read QD4", RowWording::QueueDepthRead, qd4,
       {{"0.0977ms", "400.0", "40,960.00", "160.00"},
        {"Runtime lenght 10000ms - " + min_max, "419,430,400bytes", "", "2500ms / 400.00MB"}}},
      {"write QD4", RowWording::QueueDepthWrite, qd4,
       {{"0.0977ms", "400.0", "40,960.00", "160.00"},
        {"10000ms - " + min_max, "419,430,400bytes", "", "2500ms / 400.00MB"}}},
      {"write QD1", RowWording::QueueDepthWrite, qd1,
       {{"0.0977ms", "400.0", "40,960.00", "160.00"},
        {"Runtime lenght 10000ms - " + min_max, "419,430,400bytes", min_max, "10000ms / 400.00MB"}}},
  };
  for (const Case& c : cases) ExpectTexts(c);
}

TEST(RowTexts, ShowingARowLeavesTheHintsItDoesNotWordAlone) {
  testing::RecordingHost host;
  host.SetHint(Cell::Read8KIOPS, "kept");
  ShowRowTexts(host, {Cell::Read8KResponse, Cell::Read8KMB, Cell::Read8KIOPS, Cell::Read8KMBs},
               MakeRowTexts(RowWording::Random8K, MeasuredAlone(1'048'576'000, 10'000, 8192)));
  EXPECT_EQ(host.Caption("AdvSmoothLabel20"), "12,800.00");
  EXPECT_EQ(host.Hint("AdvSmoothLabel20"), "kept");
  EXPECT_EQ(host.Caption("AdvSmoothLabel7"), "0.0781ms");
}

}  // namespace
}  // namespace zv
