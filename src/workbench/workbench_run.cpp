// The engine of the workbench: a run's workers, their measuring loop, and
// the hand-over of what they measured to the owner thread.
#include "workbench/workbench.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <latch>
#include <limits>
#include <mutex>
#include <span>
#include <system_error>

#include "core/text_format.h"
#include "core/throughput.h"
#include "platform/clock.h"
#include "platform/file_io.h"
#include "platform/thread_priority.h"
#include "testfiles/bench_random.h"
#include "workbench/uring_engine.h"
#include "workbench/worker_plan.h"

namespace zv::workbench {
namespace {

constexpr size_t kBlockBufferSize = 512 * 1024;  // the largest block size

// One worker's hand-over: its log line, or why it could not open its target.
struct Handover {
  bool opened = false;
  std::string log_line;  // or the reason of the failure, for the status line
  std::string error;     // an opened worker's failed request, for the log and status line
};

}  // namespace

struct Workbench::Run final : WorkerReports {
  Run(int workers, int64_t run_ms) : sampler(workers, run_ms) {}

  std::mutex lock;
  std::condition_variable handed_over;
  // Guarded by `lock`.
  WorkbenchTotals totals;
  std::deque<Handover> handovers;
  // Owner thread only. The workers live as long as the run: their threads
  // refer to them.
  std::vector<std::unique_ptr<Worker>> workers;
  std::vector<std::thread> threads;
  // Or the one engine whose thread keeps every request in flight.
  std::unique_ptr<UringEngine> ring;
  // Opened workers start timing together once every thread exists, so all
  // N requests are outstanding for the whole run.
  std::latch all_started{1};
  // Set when the user stops (Ctrl-C, closing the window); workers end their
  // run after the request in flight.
  std::atomic<bool> stop_requested{false};
  // A user's start holds the test files until the run ends; a start from
  // code runs under its caller's hold.
  std::unique_ptr<TestFileAction> hold;
  RunSampler sampler;

  // A worker that could not run: its reason also becomes the run's error.
  void HandOverFailure(std::string reason) override {
    sampler.Ended(1);
    {
      std::lock_guard guard(lock);
      if (totals.Error.empty()) totals.Error = reason;
      handovers.push_back({false, std::move(reason), {}});
    }
    handed_over.notify_all();
  }

  // A worker that ran: its figures into the totals, its line for the log.
  void HandOverMeasured(const WorkerPlan& plan, const WorkerOutcome& o) override {
    const long double ms = QpcElapsedMs(o.start, o.end);
    const long double mb = ThroughputFormulas::MB(o.bytes);
    const long double mbs = ThroughputFormulas::MBs(o.bytes, ms);
    const long double iops = ThroughputFormulas::IOPS(o.bytes, plan.io_size, ms);
    std::string line = std::string(plan.log_prefix) + std::to_string(o.teller) + "\t" + FormatFixed(iops, 2);
    std::string error;
    if (o.failed_offset >= 0) {
      error = plan.path + ": " + (plan.writer ? "write" : "read") + " of " + std::to_string(plan.io_size) +
              " bytes at offset " + std::to_string(o.failed_offset) +
              (o.request_errno != 0 ? " failed: " + std::string(std::strerror(o.request_errno))
                                    : " returned " + std::to_string(o.failed_done) +
                                          " bytes: the file ends before the test range");
    }

    {
      std::lock_guard guard(lock);
      WorkbenchTotals& t = totals;
      ++t.WorkersOpened;
      if (!error.empty()) {
        ++t.WorkersFailed;
        if (t.Error.empty()) t.Error = error;
      }
      t.t_IOPS += iops;
      t.t_MB += mb;
      t.t_MBs += mbs;
      t.t_RunTime += ms;
      t.t_Bytes += o.bytes;
      if (o.timed > 0) {
        // The first measured worker replaces the start values, which are
        // placeholders, not times: a run of slow requests keeps its minimum.
        t.minAccTime = t.TimedRequests == 0 ? o.min_ticks : std::min(t.minAccTime, o.min_ticks);
        t.maxAccTime = std::max(t.maxAccTime, o.max_ticks);
        t.TimedRequests += o.timed;
        t.Latency.Merge(*o.latency);
      }
      handovers.push_back({true, std::move(line), std::move(error)});
    }
    handed_over.notify_all();
  }

  bool StopRequested() const override { return stop_requested.load(std::memory_order_relaxed); }
  RunSampler& Sampler() override { return sampler; }
};

class Workbench::Worker {
 public:
  Worker(WorkerPlan plan, size_t index)
      : plan_(std::move(plan)), index_(index), buffer_(kBlockBufferSize), latency_(new LatencyHistogram) {}

  // The thread body: one timed run, then the hand-over. Nothing may escape a
  // worker thread, so a failure to prepare counts as a failure to open.
  void Execute(Workbench::Run& run) noexcept {
    try {
      Measure(run);
    } catch (const std::exception& error) {
      run.HandOverFailure(plan_.path + ": " + error.what());
    }
  }

 private:
  void Measure(Workbench::Run& run) {
    RaiseThisThreadPriority();
    const std::span<uint8_t> block(buffer_.data(), static_cast<size_t>(plan_.io_size));
    PrepareBlock(plan_, block, random_);

    TestFile file = OpenTarget(plan_);
    if (!file.IsOpen()) {
      run.HandOverFailure(plan_.path + ": " + file.OpenErrorText());
      return;
    }
    run.all_started.wait();

    const int64_t frequency = QpcFrequency();
    const int64_t run_ticks = plan_.run_ms * frequency / 1000;
    const size_t io_size = block.size();
    uint8_t* const data = block.data();
    const bool writer = plan_.writer;
    const bool offset32 = plan_.offset32;
    const int64_t range = plan_.range;
    const double cap_bytes = plan_.cap_bytes;
    int64_t teller = 0, bytes = 0, timed = 0;
    int64_t min_ticks = std::numeric_limits<int64_t>::max(), max_ticks = 0;
    LatencyHistogram& latency = *latency_;
    // A request that fails fails again (a block size the device refuses, a
    // full disk, a file cut short): the worker ends on the first one and
    // says why, rather than spinning out its run on nothing.
    int64_t failed_offset = -1, failed_done = 0;
    RunSampler& sampler = run.sampler;
    const size_t index = index_;

    sampler.Began(1);
    const int64_t start = QpcNow();
    int64_t now;
    do {
      const int64_t t0 = QpcNow();
      const int64_t offset = offset32 ? random_.RandomOffset32(static_cast<uint32_t>(range), static_cast<uint32_t>(io_size), false)
                                      : random_.RandomOffset64(range, static_cast<int64_t>(io_size));
      const int64_t done = writer ? file.WriteAt(data, io_size, offset) : file.ReadAt(data, io_size, offset);
      now = QpcNow();
      ++teller;
      if (done != static_cast<int64_t>(io_size)) {
        failed_offset = offset;
        failed_done = done;
        break;
      }
      const int64_t dt = now - t0;
      if (dt < min_ticks) min_ticks = dt;
      if (dt > max_ticks) max_ticks = dt;
      bytes += done;
      ++timed;
      latency.Record(dt);  // counter ticks are nanoseconds
      sampler.Count(index, timed);
      if (static_cast<double>(bytes) >= cap_bytes) break;
    } while (now - start < run_ticks && !run.stop_requested.load(std::memory_order_relaxed));
    sampler.Ended(1);
    const int request_errno = file.LastError();

    int64_t end = QpcNow();
    if (writer) file.Flush();
    file.Close();
    if (plan_.end_after_close) end = QpcNow();

    run.HandOverMeasured(plan_, {teller, bytes, timed, min_ticks, max_ticks, start, end, failed_offset, failed_done,
                                 request_errno, &latency});
  }

  const WorkerPlan plan_;
  const size_t index_;  // its counter in the run's sampler
  AlignedBuffer buffer_;
  std::unique_ptr<LatencyHistogram> latency_;
  BenchRandom random_;
};

// Here, where a run is a complete type, so that its pointer can be destroyed.
Workbench::Workbench(WorkbenchKind kind, const RunSettings& settings)
    : kind_(kind),
      slider_maximum_(kind == WorkbenchKind::Read ? 128 : 64),
      slider_position_(kind == WorkbenchKind::Mixed ? 3 : 4),
      NumThreads_(kind == WorkbenchKind::Mixed ? 3 : 4) {
  if (kind == WorkbenchKind::Read) MaxRandom_Limit_ = settings.TestSizeGB * kBytesPerTestGB;
  if (kind == WorkbenchKind::Mixed) SetSliderMaximum(settings.MaxQD);
}

Workbench::~Workbench() {
  if (!run_) return;
  RequestStop();
  for (std::thread& thread : run_->threads) thread.join();
}

std::string Workbench::UnalignedBlockSize(const RunSettings& settings) const {
  std::vector<std::string> targets;
  if (kind_ != WorkbenchKind::Write) targets.push_back(settings.ReadTestFileName);
  if (kind_ != WorkbenchKind::Read) targets.push_back(settings.WriteTestFileName);
  for (const std::string& target : targets) {
    const uint32_t alignment = DirectIoAlignment(target);
    if (alignment > 0 && t_IO_Size_ % alignment != 0)
      return "Block size " + std::string(BlockSizeItems()[static_cast<size_t>(block_item_)]) + " can't be used on " +
             target + ": its unbuffered (O_DIRECT) requests need multiples of " + std::to_string(alignment) +
             " bytes";
  }
  return {};
}

bool Workbench::Start(RunSettings& settings) {
  if (Running()) return Refuse(std::string(kActionBusyMessage));
  return Start(std::make_unique<TestFileAction>(settings), settings);
}

bool Workbench::Start(std::unique_ptr<TestFileAction> hold, const RunSettings& settings) {
  if (Running()) return Refuse(std::string(kActionBusyMessage));
  if (!hold || !hold->held()) return Refuse(hold ? hold->refusal() : std::string(kActionBusyMessage));
  return Launch(settings, std::move(hold), engine_);
}

bool Workbench::StartHeld(const RunSettings& settings) {
  if (Running()) return Refuse(std::string(kActionBusyMessage));
  return Launch(settings, nullptr, WorkbenchEngine::Threads);
}

bool Workbench::Launch(const RunSettings& settings, std::unique_ptr<TestFileAction> hold, WorkbenchEngine engine) {
  if (std::string unaligned = UnalignedBlockSize(settings); !unaligned.empty()) return Refuse(std::move(unaligned));
  const bool ring = engine == WorkbenchEngine::IoUring;
  if (ring) {
    if (std::string refused = UringRefusal(); !refused.empty()) return Refuse(std::move(refused));
  }
  refusal_.clear();
  if (view_) view_->ControlsEnabled(false);
  totals_ = WorkbenchTotals{};
  const int n = slider_position_;
  const int64_t run_ms = RunLengthMs(kind_, settings);

  ClearLog();
  const std::string seconds = FormatShortest(static_cast<long double>(run_ms) / 1000) + " seconds";
  AppendLog(std::to_string(n) + (ring ? " requests in flight from one thread (io_uring)" : " threads"));
  AppendLog(std::to_string(t_IO_Size_) + " test");
  AppendLog((ring ? "Each request slot running for up to " : "Each thread running for up to ") + seconds);
  AppendLog("Please wait...");

  std::vector<WorkerPlan> plans = PlanWorkers(kind_, n, t_IO_Size_, NumThreads_, MaxRandom_Limit_, settings);

  run_ = std::make_unique<Run>(n, run_ms);
  run_->hold = std::move(hold);
  run_->totals.NumThreads = n;
  run_->totals.BlockSize = t_IO_Size_;
  ThreadsRunning_ = n;
  run_->sampler.Start();
  if (ring) return LaunchRing(std::move(plans));
  for (WorkerPlan& plan : plans) run_->workers.push_back(std::make_unique<Worker>(std::move(plan), run_->workers.size()));
  run_->threads.reserve(run_->workers.size());
  for (auto& worker : run_->workers) {
    try {
      run_->threads.emplace_back([w = worker.get(), run = run_.get()] { w->Execute(*run); });
    } catch (const std::system_error& error) {
      // No thread for it: it reports like a worker that could not open.
      run_->HandOverFailure(std::string("no thread for a worker: ") + error.what());
    }
  }
  run_->all_started.count_down();
  return true;
}

bool Workbench::LaunchRing(std::vector<WorkerPlan> plans) {
  const size_t slots = plans.size();
  try {
    run_->ring = std::make_unique<UringEngine>(std::move(plans));
    run_->threads.emplace_back([engine = run_->ring.get(), run = run_.get()] { engine->Execute(*run); });
  } catch (const std::exception& error) {
    // No engine: each of its slots reports like a worker that could not open.
    for (size_t i = 0; i < slots; ++i) run_->HandOverFailure(std::string("no io_uring engine: ") + error.what());
  }
  return true;
}

int Workbench::ProcessCompletions(Host& host) {
  while (run_) {
    Handover handover;
    {
      std::lock_guard guard(run_->lock);
      if (run_->handovers.empty()) break;
      handover = std::move(run_->handovers.front());
      run_->handovers.pop_front();
    }
    if (handover.opened) {
      AppendLog(std::move(handover.log_line));
      if (!handover.error.empty()) {
        host.SetStatus(handover.error);
        AppendLog(std::move(handover.error));
      }
    } else {
      host.ShowMessage("Error!");
      if (!handover.log_line.empty()) host.SetStatus(handover.log_line);
    }
    --ThreadsRunning_;
  }
  if (run_ && ThreadsRunning_ == 0) FinishRun();
  return ThreadsRunning_;
}

void Workbench::FinishRun() {
  for (std::thread& thread : run_->threads) thread.join();
  run_->sampler.Stop();
  totals_ = run_->totals;
  totals_.IopsPerSecond = run_->sampler.IopsPerSecond();
  run_.reset();  // and with it a user's hold on the test files
  if (view_) view_->ControlsEnabled(true);
  Update();
}

void Workbench::WaitForHandover(std::chrono::milliseconds timeout) {
  if (!run_) return;
  std::unique_lock guard(run_->lock);
  run_->handed_over.wait_for(guard, timeout, [this] { return !run_->handovers.empty(); });
}

void Workbench::RequestStop() {
  if (run_) run_->stop_requested.store(true, std::memory_order_relaxed);
}

}  // namespace zv::workbench
