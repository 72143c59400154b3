// SPDX-License-Identifier: GPL-3.0-or-later
// The engine of the workbench: a run's workers, their measuring loop, and
// the hand-over of what they measured to the owner thread.
#include "workbench/workbench.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <latch>
#include <limits>
#include <mutex>
#include <optional>
#include <span>
#include <system_error>
#include <thread>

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

// One worker's hand-over: its log line, or why it could not open its target.
struct Handover {
  bool opened = false;
  std::string log_line;  // or the reason of the failure, for the status line
  std::string error;     // an opened worker's failed request, for the log and status line
};

}  // namespace

class ThreadWorker;

// The workers of one run, a user's start or a run from code.
struct RunState final : WorkerReports {
  RunState(int workers, int64_t run_ms) : sampler(workers, run_ms) {}

  std::mutex lock;
  std::condition_variable handed_over;
  // Guarded by `lock`.
  WorkbenchTotals totals;
  std::deque<Handover> handovers;
  // Owner thread only. The workers live as long as the run: their threads
  // refer to them.
  std::vector<std::unique_ptr<ThreadWorker>> workers;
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

// A worker's buffer holds one block of its run, so a deep queue of small
// blocks takes no more memory than its requests need.
class ThreadWorker {
 public:
  ThreadWorker(WorkerPlan plan, size_t index)
      : plan_(std::move(plan)),
        index_(index),
        buffer_(static_cast<size_t>(plan_.io_size)),
        latency_(new LatencyHistogram) {}

  // The thread body: one timed run, then the hand-over. Nothing may escape a
  // worker thread, so a failure to prepare counts as a failure to open.
  void Execute(RunState& run) noexcept {
    try {
      Measure(run);
    } catch (const std::exception& error) {
      run.HandOverFailure(plan_.path + ": " + error.what());
    }
  }

 private:
  void Measure(RunState& run) {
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

namespace {

// The block-size rule of the targets' direct-I/O alignment: "" or why not.
std::string UnalignedBlockSize(WorkbenchKind kind, int32_t io_size, const RunSettings& settings) {
  std::vector<std::string> targets;
  if (kind != WorkbenchKind::Write) targets.push_back(settings.ReadTestFileName);
  if (kind != WorkbenchKind::Read) targets.push_back(settings.WriteTestFileName);
  const std::optional<int> item = Workbench::BlockSizeItemOfBytes(io_size);
  const std::string size = item ? std::string(Workbench::BlockSizeItems()[static_cast<size_t>(*item)])
                                : std::to_string(io_size) + " bytes";
  for (const std::string& target : targets) {
    const uint32_t alignment = DirectIoAlignment(target);
    if (alignment > 0 && io_size % alignment != 0)
      return "Block size " + size + " can't be used on " + target +
             ": its unbuffered (O_DIRECT) requests need multiples of " + std::to_string(alignment) + " bytes";
  }
  return {};
}

// The log's first four lines of a run.
std::vector<std::string> StartLines(int n, int32_t io_size, int64_t run_ms, bool ring) {
  const std::string seconds = FormatShortest(static_cast<long double>(run_ms) / 1000) + " seconds";
  return {std::to_string(n) + (ring ? " requests in flight from one thread (io_uring)" : " threads"),
          std::to_string(io_size) + " test",
          (ring ? "Each request slot running for up to " : "Each thread running for up to ") + seconds,
          "Please wait..."};
}

// Starts the workers of `plans`, a thread each or all on one io_uring ring.
// A worker with no thread, or a ring that can't be made, reports like a
// worker that could not open, so every plan hands over exactly once.
std::unique_ptr<RunState> StartWorkers(std::vector<WorkerPlan> plans, int32_t io_size, int64_t run_ms, bool ring,
                                       std::unique_ptr<TestFileAction> hold) {
  const int n = static_cast<int>(plans.size());
  auto run = std::make_unique<RunState>(n, run_ms);
  run->hold = std::move(hold);
  run->totals.NumThreads = n;
  run->totals.BlockSize = io_size;
  run->totals.Range = plans.empty() ? 0 : plans.front().range;
  run->sampler.Start();
  if (ring) {
    try {
      run->ring = std::make_unique<UringEngine>(std::move(plans));
      run->threads.emplace_back([engine = run->ring.get(), state = run.get()] { engine->Execute(*state); });
    } catch (const std::exception& error) {
      for (int i = 0; i < n; ++i) run->HandOverFailure(std::string("no io_uring engine: ") + error.what());
    }
    return run;
  }
  for (WorkerPlan& plan : plans)
    run->workers.push_back(std::make_unique<ThreadWorker>(std::move(plan), run->workers.size()));
  run->threads.reserve(run->workers.size());
  for (auto& worker : run->workers) {
    try {
      run->threads.emplace_back([w = worker.get(), state = run.get()] { w->Execute(*state); });
    } catch (const std::system_error& error) {
      run->HandOverFailure(std::string("no thread for a worker: ") + error.what());
    }
  }
  run->all_started.count_down();
  return run;
}

// Owner thread: the hand-overs that arrived, in order: a worker's log line
// (and its failed request) to `log`, or its "Error!" box. Returns how many.
template <typename Log>
int TakeHandovers(RunState& run, Host& host, Log&& log) {
  int taken = 0;
  for (;; ++taken) {
    Handover handover;
    {
      std::lock_guard guard(run.lock);
      if (run.handovers.empty()) break;
      handover = std::move(run.handovers.front());
      run.handovers.pop_front();
    }
    if (handover.opened) {
      log(std::move(handover.log_line));
      if (!handover.error.empty()) {
        host.SetStatus(handover.error);
        log(std::move(handover.error));
      }
    } else {
      host.ShowMessage("Error!");
      if (!handover.log_line.empty()) host.SetStatus(handover.log_line);
    }
  }
  return taken;
}

void WaitForHandover(RunState& run, std::chrono::milliseconds timeout) {
  std::unique_lock guard(run.lock);
  run.handed_over.wait_for(guard, timeout, [&run] { return !run.handovers.empty(); });
}

// Once every worker handed over: their threads joined, the run's totals.
WorkbenchTotals EndWorkers(RunState& run) {
  for (std::thread& thread : run.threads) thread.join();
  run.sampler.Stop();
  WorkbenchTotals totals = run.totals;
  totals.IopsPerSecond = run.sampler.IopsPerSecond();
  return totals;
}

}  // namespace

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

bool Workbench::Start(RunSettings& settings) {
  if (Running()) return Refuse(std::string(kActionBusyMessage));
  return Start(std::make_unique<TestFileAction>(settings), settings);
}

bool Workbench::Start(std::unique_ptr<TestFileAction> hold, const RunSettings& settings) {
  if (Running()) return Refuse(std::string(kActionBusyMessage));
  if (!hold || !hold->held()) return Refuse(hold ? hold->refusal() : std::string(kActionBusyMessage));
  return Launch(settings, std::move(hold), engine_);
}

bool Workbench::Launch(const RunSettings& settings, std::unique_ptr<TestFileAction> hold, WorkbenchEngine engine) {
  if (std::string unaligned = UnalignedBlockSize(kind_, t_IO_Size_, settings); !unaligned.empty())
    return Refuse(std::move(unaligned));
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
  for (std::string& line : StartLines(n, t_IO_Size_, run_ms, ring)) AppendLog(std::move(line));
  ThreadsRunning_ = n;
  run_ = StartWorkers(PlanWorkers(kind_, n, t_IO_Size_, NumThreads_, MaxRandom_Limit_, settings), t_IO_Size_, run_ms,
                      ring, std::move(hold));
  return true;
}

int Workbench::ProcessCompletions(Host& host) {
  if (!run_) return ThreadsRunning_;
  ThreadsRunning_ -= TakeHandovers(*run_, host, [this](std::string line) { AppendLog(std::move(line)); });
  if (ThreadsRunning_ == 0) FinishRun();
  return ThreadsRunning_;
}

void Workbench::FinishRun() {
  totals_ = EndWorkers(*run_);
  run_.reset();  // and with it a user's hold on the test files
  if (view_) view_->ControlsEnabled(true);
  Update();
}

void Workbench::ShowRun(const DrivenRun& run) {
  if (Running()) return;
  refusal_.clear();
  ClearLog();
  for (const std::string& line : run.log) AppendLog(line);
  totals_ = run.totals;
  Update();
}

void Workbench::WaitForHandover(std::chrono::milliseconds timeout) {
  if (run_) workbench::WaitForHandover(*run_, timeout);
}

void Workbench::RequestStop() {
  if (run_) run_->stop_requested.store(true, std::memory_order_relaxed);
}

DrivenRun RunQueueDepth(const QueueDepthRun& request, const RunSettings& settings, Host& host) {
  DrivenRun driven;
  if (std::string unaligned = UnalignedBlockSize(request.kind, request.block_size, settings); !unaligned.empty()) {
    driven.totals.NumThreads = request.queue_depth;
    driven.totals.BlockSize = request.block_size;
    driven.totals.Error = unaligned;
    driven.refusal = std::move(unaligned);
    return driven;
  }
  const int n = request.queue_depth;
  const int64_t run_ms = RunLengthMs(request.kind, settings);
  driven.log = StartLines(n, request.block_size, run_ms, false);
  // The stored history was measured with the threads engine.
  const std::unique_ptr<RunState> run =
      StartWorkers(PlanWorkers(request.kind, n, request.block_size, n, request.read_range, settings),
                   request.block_size, run_ms, false, nullptr);
  for (int running = n; running > 0;) {
    if (host.StopRequested()) run->stop_requested.store(true, std::memory_order_relaxed);
    WaitForHandover(*run, std::chrono::milliseconds(1000));
    running -= TakeHandovers(*run, host, [&driven](std::string line) { driven.log.push_back(std::move(line)); });
    host.ProcessMessages();
  }
  driven.totals = EndWorkers(*run);
  return driven;
}

}  // namespace zv::workbench
