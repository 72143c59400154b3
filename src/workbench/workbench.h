// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The threaded queue-depth workbench: queue depth N is N worker threads, each
// with its own test-file handle, aligned block buffer and generator, keeping
// one synchronous unbuffered request in flight for the run length.
//
// A Workbench is the state of one window (random write, random read or
// mixed): its slider and block-size rules, the totals of the last run, its
// log and the texts of its labels. Windows bind controls to it; the command
// line uses it without a window. The benchmark's queue-depth tests run the
// engine with RunQueueDepth, which touches no window, and hand the window
// what the run did to show. Every member is called on the thread
// that owns the workbench (the GUI thread); only the workers run elsewhere,
// and they hand their results over in one step under a lock owned by the run.
// ThreadsRunning changes on the owner thread alone, in ProcessCompletions.

#include <array>
#include <chrono>
#include <ctime>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "core/host.h"
#include "core/run_settings.h"
#include "core/test_file_action.h"
#include "workbench/latency_histogram.h"

namespace zv::workbench {

enum class WorkbenchKind { Write, Read, Mixed };

// How a run keeps its queue depth: the defined way, a thread per request in
// flight, or all of them in flight from one thread through an io_uring ring.
enum class WorkbenchEngine { Threads, IoUring };

struct WorkerPlan;
struct RunState;
struct DrivenRun;

// minAccTime at the start of a run, in counter ticks.
inline constexpr int64_t kStartMinAccTime = 10000000;

// The totals of a run: sums over its workers, read once ThreadsRunning is 0.
// The figures are of what the workers moved, read or written: the write
// window's MiB are MiB written.
struct WorkbenchTotals {
  long double t_IOPS = 0;
  long double t_MB = 0;       // MiB moved by all workers
  long double t_MBs = 0;      // the workers' MiB/s, summed
  int64_t t_Bytes = 0;        // bytes moved by all workers
  long double t_RunTime = 0;  // the workers' run times in ms, summed
  int64_t minAccTime = kStartMinAccTime;
  int64_t maxAccTime = 0;
  // Queue depth and block size the totals were measured with (the slider and
  // the list may have moved since).
  int32_t NumThreads = 0;
  int32_t BlockSize = 0;
  // The bytes of the target the offsets were drawn below.
  int64_t Range = 0;
  // Successful requests, each timed into Latency. minAccTime and maxAccTime
  // hold measured times only when this is above 0.
  int64_t TimedRequests = 0;
  LatencyHistogram Latency;
  // Workers that opened their target, and those of them that ended early on
  // a request that failed or came back short. A run measured what it
  // defines only when every one of NumThreads workers opened and none failed.
  int32_t WorkersOpened = 0;
  int32_t WorkersFailed = 0;
  // The first failure's text (a worker's open or request), or a refused start.
  std::string Error;
  // The IOPS of the run's whole seconds while every worker was timing, in
  // order; none for a run shorter than two seconds or one a worker left early.
  std::vector<double> IopsPerSecond;
};

// What a window does with the workbench's changes; every call arrives on the
// owner thread.
class WorkbenchView {
 public:
  virtual ~WorkbenchView() = default;
  virtual void LogCleared() = 0;
  virtual void LogAppended(const std::string& line) = 0;
  // Start locks the window's controls (false); the run's end unlocks them.
  virtual void ControlsEnabled(bool enabled) = 0;
  // Update recomputed the gauge and the label texts.
  virtual void ResultsUpdated() = 0;
};

class Workbench {
 public:
  // The window's creation at start-up. The read window fixes
  // MaxRandom_Limit from TestSizeGB now; the mixed window's slider maximum
  // is MaxQD.
  Workbench(WorkbenchKind kind, const RunSettings& settings);
  // Asks the workers of a run still going to stop, and waits for them: they
  // write into this object.
  ~Workbench();
  Workbench(const Workbench&) = delete;
  Workbench& operator=(const Workbench&) = delete;

  WorkbenchKind kind() const { return kind_; }
  // "IO - Threaded QD (Random Write)" and the other two.
  std::string_view Caption() const;
  void SetView(WorkbenchView* view) { view_ = view; }

  // The queue-depth slider.
  int SliderMinimum() const;
  int SliderMaximum() const { return slider_maximum_; }
  int SliderPageSize() const;
  int SliderTickFrequency() const;
  int SliderPosition() const { return slider_position_; }
  // The menu item that opens the window applies the MaxQD rule first.
  void PrepareToShow(const RunSettings& settings);
  void SetSliderMaximum(int maximum);
  // TrackBar_QDChange: the position (kept within the slider's range) becomes
  // NumThreads and the dial text.
  void SetQueueDepth(int position);
  void SetNumThreads(int n) { NumThreads_ = n; }
  int32_t NumThreads() const { return NumThreads_; }
  // "RW IOPS QD4", "RR IOPS QD4", "R/W IOPS QD3".
  std::string DialText() const;

  // The block-size list.
  static const std::array<std::string_view, 9>& BlockSizeItems();
  // ComboBox_TestSizeCloseUp: item 0 is 1K, 2..8 are 8K..512K, anything
  // else 4K.
  void SelectBlockSize(int item);
  int BlockSizeItem() const { return block_item_; }
  int32_t t_IO_Size() const { return t_IO_Size_; }
  // The item whose text is `text` ("1K".."512K"), if any.
  static std::optional<int> BlockSizeItemOf(std::string_view text);
  // The item of a size in bytes (4096: item 1), if the list has it.
  static std::optional<int> BlockSizeItemOfBytes(int32_t bytes);

  // The engine a user's start runs with. The benchmark's start from code
  // always runs threads: the stored history was measured with them.
  void SetEngine(WorkbenchEngine engine) { engine_ = engine; }
  WorkbenchEngine Engine() const { return engine_; }

  int64_t MaxRandom_Limit() const { return MaxRandom_Limit_; }
  void SetMaxRandom_Limit(int64_t limit) { MaxRandom_Limit_ = limit; }

  // cxButton_StartClick by the user (a window's button, the command line):
  // the run holds the test files (TestFileAction) until it ends. Then it
  // zeroes the totals, writes the four start lines into the log and starts
  // N = slider position workers, which take what they need from `settings`
  // now. False, with Refusal() also appended to the log, while a run or
  // another action is going, when another process uses the benchmark
  // folder, or when the block size is one the target's unbuffered access
  // can't do, or, for the io_uring engine, when this system refuses io_uring.
  bool Start(RunSettings& settings);
  // The same start with a hold its caller took already, so the test files it
  // made for the window (the menu item, the command line) and the run are
  // one action that no other can come between. A hold not held refuses.
  bool Start(std::unique_ptr<TestFileAction> hold, const RunSettings& settings);
  // A run made without the window (the benchmark's queue-depth tests) shown
  // as its last: its log, its totals and Update's texts. A window whose own
  // run is going keeps showing that one.
  void ShowRun(const DrivenRun& run);
  // Why the last start was refused; empty after a start that went ahead.
  const std::string& Refusal() const { return refusal_; }
  int ThreadsRunning() const { return ThreadsRunning_; }
  bool Running() const { return ThreadsRunning_ > 0; }
  // Owner thread: takes the hand-overs that arrived, in order: the worker's
  // log line or its "Error!" box, then its completion. The last completion
  // unlocks the controls and runs Update. Returns ThreadsRunning.
  int ProcessCompletions(Host& host);
  // Sleeps until a worker hands over or `timeout` passes.
  void WaitForHandover(std::chrono::milliseconds timeout);
  // Workers end after their request in flight and hand over what they did.
  void RequestStop();

  // cxButton1Click: the gauge and label texts from the totals; the read and
  // mixed windows also log the smallest and largest access time, and every
  // window the latency percentiles.
  void Update();

  const WorkbenchTotals& Totals() const { return totals_; }
  const std::vector<std::string>& Log() const { return log_; }
  void ClearLog();
  double GaugeMaximum() const { return gauge_maximum_; }
  double GaugeValue() const { return gauge_value_; }
  const std::string& MBLabel() const { return mb_label_; }
  const std::string& MBsLabel() const { return mbs_label_; }
  const std::string& Label2() const { return label2_; }
  // The labels' design captions before the first Update.
  std::string_view MBLabelDesignCaption() const;

 private:
  void AppendLog(std::string line);
  bool Refuse(std::string reason);
  bool Launch(const RunSettings& settings, std::unique_ptr<TestFileAction> hold, WorkbenchEngine engine);
  void FinishRun();

  const WorkbenchKind kind_;
  WorkbenchView* view_ = nullptr;
  int slider_maximum_;
  int slider_position_ = 4;
  int32_t NumThreads_;
  int block_item_ = 1;
  int32_t t_IO_Size_ = 4096;
  int64_t MaxRandom_Limit_ = 0;
  int ThreadsRunning_ = 0;
  WorkbenchEngine engine_ = WorkbenchEngine::Threads;
  WorkbenchTotals totals_;
  std::vector<std::string> log_;
  double gauge_maximum_ = 5000;
  double gauge_value_ = 0;
  std::string mb_label_, mbs_label_, label2_;
  std::string refusal_;
  std::unique_ptr<RunState> run_;
};

// The gauge maximum for a total IOPS: g - (g mod 5000) with g the IOPS
// rounded half to even plus 10000.
double GaugeMaximumFor(long double iops);

// Waits until no worker of a user's start runs: about once a second, and
// at once when a worker hands over, it takes the hand-overs and lets the
// host pump messages. A stop the host reports ends the workers early.
void WaitForWorkers(Workbench& workbench, Host& host);

// What a run from code did: the totals (with Error set when the start was
// refused), the log a window would have shown, and a refusal's reason.
struct DrivenRun {
  WorkbenchTotals totals;
  std::vector<std::string> log;
  std::string refusal;
};

// A run of the threads engine from code, without a window.
struct QueueDepthRun {
  WorkbenchKind kind;
  int queue_depth;
  int32_t block_size = 4096;
  // The readers' offsets lie below it (the read window's MaxRandom_Limit).
  int64_t read_range = 0;
};

// The benchmark's run, by an action holding the test files: the workers of
// the kind's plan at the depth and block size started, waited for as
// WaitForWorkers waits (the host pumping its messages, a stop ending the
// workers early), and what they did returned. Refused, before any worker
// starts, for a block size the targets' unbuffered access can't do.
DrivenRun RunQueueDepth(const QueueDepthRun& run, const RunSettings& settings, Host& host);

// "min/max acc.time" texts and the percentile line, in milliseconds.
long double TicksToMs(int64_t ticks);
// "Latency p50/p90/p99/p99.9/p99.99 (ms) a/b/c/d/e"; empty when no request
// was timed.
std::string PercentileLine(const WorkbenchTotals& totals);

// Label11 of FormShow: DriveModel + " " + DriveSizeText + "/" + DriveFirmware.
std::string WorkbenchDriveLabel(const RunSettings& settings);
// The proposed screenshot name, "<model>_<size>_TH-W-IO_yyyymmdd-hhnn.png"
// ("TH-R-IO_" for the read window); empty for the mixed window, which has no
// screenshot button. `local_time` is the local time to name it by.
std::string ScreenShotFileName(WorkbenchKind kind, const RunSettings& settings, const std::tm& local_time);

}  // namespace zv::workbench
