// SPDX-License-Identifier: GPL-3.0-or-later
// The window model of a workbench: the slider and block-size rules, the log
// and the label texts made from a run's totals.
#include "workbench/workbench.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>

#include "core/text_format.h"
#include "platform/clock.h"

namespace zv::workbench {
namespace {

// Parallel to kBlockSizes: the item at index i names kBlockSizes[i] bytes, so "4K" is item 1 and
// 4096.
constexpr std::array<std::string_view, 9> kBlockSizeItems{"1K", "4K", "8K", "16K", "32K", "64K", "128K", "256K", "512K"};
constexpr std::array<int32_t, 9> kBlockSizes{1024, 4096, 8192, 16384, 32768, 65536, 131072, 262144, 524288};

}  // namespace

std::string_view Workbench::Caption() const {
  switch (kind_) {
    case WorkbenchKind::Write: return "IO - Threaded QD (Random Write)";
    case WorkbenchKind::Read: return "IO - Threaded QD (Random Read)";
    case WorkbenchKind::Mixed: return "IO - Threaded QD Mixed IO (Random)";
  }
  return {};
}

int Workbench::SliderMinimum() const { return kind_ == WorkbenchKind::Mixed ? 2 : 1; }
int Workbench::SliderPageSize() const { return kind_ == WorkbenchKind::Write ? 4 : 1; }
int Workbench::SliderTickFrequency() const { return kind_ == WorkbenchKind::Write ? 1 : 2; }

void Workbench::PrepareToShow(const RunSettings& settings) {
  // The mixed window always takes MaxQD; the others only when it exceeds 64, so a MaxQD of 32
  // leaves their maximum as built.
  if (kind_ == WorkbenchKind::Mixed || settings.MaxQD > 64) SetSliderMaximum(settings.MaxQD);
}

void Workbench::SetSliderMaximum(int maximum) {
  // The maximum never drops below the minimum, and a position above the new maximum is pulled down
  // through SetQueueDepth so NumThreads_ follows it.
  slider_maximum_ = std::max(maximum, SliderMinimum());
  if (slider_position_ > slider_maximum_) SetQueueDepth(slider_maximum_);
}

void Workbench::SetQueueDepth(int position) {
  slider_position_ = std::clamp(position, SliderMinimum(), slider_maximum_);
  NumThreads_ = slider_position_;
}

std::string Workbench::DialText() const {
  static constexpr std::array<std::string_view, 3> kPrefixes{"RW IOPS QD", "RR IOPS QD", "R/W IOPS QD"};
  // Indexed by the enumerator's value, Write 0, Read 1, Mixed 2, so the order here must follow
  // WorkbenchKind's.
  return std::string(kPrefixes[static_cast<size_t>(kind_)]) + std::to_string(slider_position_);
}

const std::array<std::string_view, 9>& Workbench::BlockSizeItems() { return kBlockSizeItems; }

void Workbench::SelectBlockSize(int item) {
  // Any item outside 0..8, such as -1 for no selection, falls back to item 1, 4K.
  block_item_ = item >= 0 && item < static_cast<int>(kBlockSizes.size()) ? item : 1;
  t_IO_Size_ = kBlockSizes[static_cast<size_t>(block_item_)];
}

std::optional<int> Workbench::BlockSizeItemOf(std::string_view text) {
  for (size_t i = 0; i < kBlockSizeItems.size(); ++i)
    if (kBlockSizeItems[i] == text) return static_cast<int>(i);
  return std::nullopt;
}

std::optional<int> Workbench::BlockSizeItemOfBytes(int32_t bytes) {
  // Only an exact size matches: 2048 gives no item.
  const auto item = std::find(kBlockSizes.begin(), kBlockSizes.end(), bytes);
  if (item == kBlockSizes.end()) return std::nullopt;
  return static_cast<int>(item - kBlockSizes.begin());
}

std::string_view Workbench::MBLabelDesignCaption() const { return kind_ == WorkbenchKind::Write ? "MB written" : "MB read"; }

void Workbench::AppendLog(std::string line) {
  log_.push_back(std::move(line));
  // The view gets the stored line, since `line` itself was moved from.
  if (view_) view_->LogAppended(log_.back());
}

void Workbench::ClearLog() {
  log_.clear();
  if (view_) view_->LogCleared();
}

bool Workbench::Refuse(std::string reason) {
  // Kept for Refusal() and logged; returning false lets a caller return Refuse(...) directly.
  refusal_ = std::move(reason);
  AppendLog(refusal_);
  return false;
}

void Workbench::Update() {
  const WorkbenchTotals& t = totals_;
  // Zero totals, as before any run, fall back to the list's size and the slider's depth.
  const int32_t block = t.BlockSize > 0 ? t.BlockSize : t_IO_Size_;
  const int32_t threads = t.NumThreads > 0 ? t.NumThreads : NumThreads_;
  gauge_maximum_ = GaugeMaximumFor(t.t_IOPS);
  gauge_value_ = static_cast<double>(t.t_IOPS);
  mb_label_ = FormatFixed(t.t_MB, 2) + (kind_ == WorkbenchKind::Write ? "MB written / " : "MB read / ") +
              std::to_string(t.t_Bytes);
  if (t.t_MB > 0 && t.t_RunTime > 0) {
    // KiB per second divided by KiB per request gives requests per second, and 1000 over that is
    // ms per request: 100 MiB in 10,000 ms at 4K is 2,560 requests per second, 0.391 ms. block /
    // 1024 divides integers, exact for every listed size.
    const long double a = 1000 / ((t.t_MB / (t.t_RunTime / 1000) * 1024) / (block / 1024));
    label2_ = "Avg.access time (response time) " + FormatFixed(a, 3) + " ms";
  } else {
    label2_ = "Avg.access time (response time) -.--- ms";
  }
  // The per-thread figure is the summed MiB/s divided by the depth.
  mbs_label_ = FormatFixed(t.t_MBs / threads, 3) + "MB/s (thread) - " + FormatFixed(t.t_MBs, 3) +
               "MB/s total";
  if (kind_ != WorkbenchKind::Write) {
    // With nothing timed, minAccTime and maxAccTime hold no measured times, so placeholders are
    // logged instead.
    if (t.TimedRequests > 0) {
      AppendLog("Min acc. " + FormatFixed(TicksToMs(t.minAccTime), 5) + "ms");
      AppendLog("Max acc. " + FormatFixed(TicksToMs(t.maxAccTime), 5) + "ms");
    } else {
      AppendLog("Min acc. -.-----ms");
      AppendLog("Max acc. -.-----ms");
    }
  }
  if (std::string line = PercentileLine(t); !line.empty()) AppendLog(std::move(line));
  if (view_) view_->ResultsUpdated();
}

double GaugeMaximumFor(long double iops) {
  // Example: 12,345 IOPS gives g = 22,345 and a maximum of 20,000; 2.5 IOPS rounds to 2.
  const long long g = std::llrint(iops) + 10000;  // the default rounding mode: ties to even
  return static_cast<double>(g - g % 5000);
}

long double TicksToMs(int64_t ticks) {
  return static_cast<long double>(ticks) * 1000 / static_cast<long double>(QpcFrequency());
}

std::string PercentileLine(const WorkbenchTotals& totals) {
  // No line when nothing was timed; Update then logs none.
  if (totals.TimedRequests == 0) return {};
  const LatencyPercentiles p = ReportedPercentiles(totals.Latency);
  // Histogram values are nanoseconds: 1,500,000 prints as 1.50000.
  const auto ms = [](int64_t ns) { return FormatFixed(static_cast<long double>(ns) / 1'000'000, 5); };
  return "Latency p50/p90/p99/p99.9/p99.99 (ms) " + ms(p.p50) + "/" + ms(p.p90) + "/" + ms(p.p99) + "/" + ms(p.p99_9) +
         "/" + ms(p.p99_99);
}

std::string WorkbenchDriveLabel(const RunSettings& settings) {
  return JoinPresent({JoinPresent({settings.DriveModel, settings.DriveSizeText}, " "), settings.DriveFirmware}, "/");
}

std::string ScreenShotFileName(WorkbenchKind kind, const RunSettings& settings, const std::tm& local_time) {
  if (kind == WorkbenchKind::Mixed) return {};
  char stamp[32];
  // Minutes are the finest part of the stamp, so two shots in one minute get the same name.
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M", &local_time);
  return settings.DriveModel + "_" + settings.DriveSizeText + "_" + (kind == WorkbenchKind::Write ? "TH-W-IO_" : "TH-R-IO_") +
         stamp + ".png";
}

}  // namespace zv::workbench
