// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/row_texts.h"

#include "core/text_format.h"
#include "core/throughput.h"

namespace zv {
namespace {

namespace tf = ThroughputFormulas;

// The ways the single-threaded rows differ.
enum class ElapsedHint { Grouped, Plain, GroupedSpaced };  // "1,234ms", "1234ms", "1,234 ms"
// MBs repeats the measured m.mbs; WholeMBPerSecond divides the whole-MB total by the elapsed
// seconds.
enum class HintRate { MBs, WholeMBPerSecond };            // the MB/s hint's last figure

// One set of wording choices per single-threaded RowWording, read only by SingleThreadedTexts.
struct SingleWording {
  ElapsedHint elapsed;
  bool whole_mb_caption;
  bool grouped_bytes;
  HintRate rate;
};

// The queue-depth wordings fall through to a value-initialised struct. MakeRowTexts sends those
// wordings to QueueDepthTexts before its default case, so that value is never used there.
SingleWording SingleWordingOf(RowWording wording) {
  switch (wording) {
    case RowWording::SeqRead: return {ElapsedHint::Grouped, true, true, HintRate::MBs};
    case RowWording::RandomRead: return {ElapsedHint::Grouped, false, false, HintRate::WholeMBPerSecond};
    case RowWording::RandomRead128K: return {ElapsedHint::GroupedSpaced, false, false, HintRate::WholeMBPerSecond};
    case RowWording::Random8K: return {ElapsedHint::Grouped, true, true, HintRate::WholeMBPerSecond};
    case RowWording::SeqWrite: return {ElapsedHint::Plain, true, true, HintRate::MBs};
    case RowWording::Seq64KWrite: return {ElapsedHint::Plain, true, true, HintRate::WholeMBPerSecond};
    case RowWording::QueueDepthRead:
    case RowWording::QueueDepthWrite: break;
  }
  return {};
}

// Elapsed time is truncated to whole ms, so 1234.7 ms is shown as "1234ms" (Plain) or "1,234ms"
// (Grouped). A zero m.ms gives a hint rate of 0 instead of dividing by zero seconds.
RowTexts SingleThreadedTexts(const SingleWording& w, const Measured& m) {
  const int64_t whole_mb = tf::MBTotal(m.bytes);
  const auto ms = static_cast<int64_t>(m.ms);
  const long double hint_rate =
      w.rate == HintRate::MBs ? m.mbs : (m.ms > 0 ? whole_mb / tf::Seconds(m.ms) : 0);
  RowTexts t;
  // The response time is shown with four decimals, from ResponseTimeOf.
  t.captions[kResponsePart] = FormatFixed(ResponseTimeOf(m), 4) + "ms";
  t.hints[kResponsePart] = w.elapsed == ElapsedHint::Plain           ? std::to_string(ms) + "ms"
                           : w.elapsed == ElapsedHint::GroupedSpaced ? FormatFixed(ms, 0) + " ms"
                                                                     : FormatFixed(ms, 0) + "ms";
  t.captions[kMBPart] = w.whole_mb_caption ? FormatFixed(whole_mb, 1) : FormatFixed(m.mb, 1);
  t.hints[kMBPart] = (w.grouped_bytes ? FormatFixed(m.bytes, 0) : std::to_string(m.bytes)) + "bytes";
  t.captions[kIOPSPart] = FormatFixed(m.iops, 2);
  t.captions[kMBsPart] = FormatFixed(m.mbs, 2);
  // Joins the truncated ms, the whole-MB total and the chosen rate into a single hint.
  t.hints[kMBsPart] = std::to_string(ms) + "ms, " + std::to_string(whole_mb) + "MB total ," +
                      FormatShortest(hint_rate) + " MB/s";
  return t;
}

// A workbench run: the readers name their run length in every row, the
// writers at queue depth 1 only.
RowTexts QueueDepthTexts(bool runtime_always, const Measured& m) {
  // A run without extremes shows 0 for both, to five decimals.
  const std::string min_max = "min/max acc.time (ms) " + FormatFixed(m.min_ms.value_or(0), 5) + "/" +
                              FormatFixed(m.max_ms.value_or(0), 5);
  // A single worker counts as queue depth 1.
  const bool qd1 = m.workers == 1;
  RowTexts t;
  t.captions[kResponsePart] = FormatFixed(ResponseTimeOf(m), 4) + "ms";
  // Readers always get the "Runtime" prefix; writers get it only at queue depth 1.
  t.hints[kResponsePart] =
      std::string(runtime_always || qd1 ? "Runtime lenght " : "") + FormatShortest(m.ms) + "ms" + " - " + min_max;
  t.captions[kMBPart] = FormatFixed(m.mb, 1);
  t.hints[kMBPart] = FormatFixed(m.bytes, 0) + "bytes";
  t.captions[kIOPSPart] = FormatFixed(m.iops, 2);
  // At other depths the IOPS hint stays nullopt, so ShowRowTexts leaves that cell's hint as it
  // was.
  if (qd1) t.hints[kIOPSPart] = min_max;
  t.captions[kMBsPart] = FormatFixed(m.mbs, 2);
  // Summed run times divided by workers give the mean run time: 4 workers totalling 4000 ms show
  // as 1000 ms.
  t.hints[kMBsPart] = FormatShortest(m.ms / m.workers) + "ms / " + FormatFixed(m.mb, 2) + "MB";
  return t;
}

}  // namespace

// Workers is 1 and both extremes are empty; mb, mbs and iops come from the ThroughputFormulas.
Measured MeasuredAlone(int64_t bytes, long double ms, int64_t block) {
  return {bytes, ms, block, 1, tf::MB(bytes), tf::MBs(bytes, ms), tf::IOPS(bytes, block, ms), {}, {}};
}

// Turns MB per second and the block size into the time of a single request; a zero ms gives a rate
// of 0.
long double ResponseTimeOf(const Measured& m) {
  // For a workbench run both are sums over the workers: the rate of one.
  return tf::ResponseTimeMs(m.ms > 0 ? m.mb / tf::Seconds(m.ms) : 0, m.block);
}

// Queue-depth wordings differ only in the runtime prefix; the rest map through SingleWordingOf.
RowTexts MakeRowTexts(RowWording wording, const Measured& measured) {
  switch (wording) {
    case RowWording::QueueDepthRead: return QueueDepthTexts(true, measured);
    case RowWording::QueueDepthWrite: return QueueDepthTexts(false, measured);
    default: return SingleThreadedTexts(SingleWordingOf(wording), measured);
  }
}

// The order follows CellPart. Every caption is set, but a hint only when it holds a value.
void ShowRowTexts(Host& host, const RowCells& cells, const RowTexts& texts) {
  const Cell order[4] = {cells.response_time, cells.mb, cells.iops, cells.mbs};
  for (size_t part = 0; part < 4; ++part) {
    host.SetCaption(order[part], texts.captions[part]);
    if (texts.hints[part]) host.SetHint(order[part], *texts.hints[part]);
  }
}

}  // namespace zv
