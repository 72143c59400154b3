// SPDX-License-Identifier: GPL-3.0-or-later
#include "workbench/uring_engine.h"

#include <span>

#include "platform/clock.h"
#include "platform/interrupt_counts.h"
#include "platform/io_ring.h"
#include "platform/thread_priority.h"
#include "workbench/wait_choice.h"

namespace zv::workbench {

namespace {

// Interrupts in the first trial below which no line is taken for the drive's.
constexpr uint64_t kFewestInterrupts = 16;

}  // namespace

struct UringEngine::Impl {
  // One worker of the defined engine: its own block, generator and counts.
  struct Slot {
    const WorkerPlan* plan = nullptr;
    uint8_t* data = nullptr;
    unsigned file = 0;  // registered index into `files`
    BenchRandom random;
    int64_t t0 = 0, offset = 0;
    WorkerOutcome outcome;
    LatencyHistogram latency;
  };
  // A target the slots share: the read or the write test file, opened once
  // with its plan's mode.
  struct Target {
    const WorkerPlan* plan;
    TestFile file;
  };

  explicit Impl(std::vector<WorkerPlan> worker_plans)
      : plans(std::move(worker_plans)),
        slots(plans.size()),
        stride(plans.empty() ? 0 : RoundUp(static_cast<size_t>(plans.front().io_size))),
        blocks(stride * plans.size()) {
    queued.reserve(plans.size());
    targets.reserve(2);
    for (size_t i = 0; i < plans.size(); ++i) {
      slots[i].plan = &plans[i];
      slots[i].data = blocks.data() + i * stride;
      slots[i].outcome.latency = &slots[i].latency;
    }
  }

  static size_t RoundUp(size_t size) {
    return (size + AlignedBuffer::kAlignment - 1) / AlignedBuffer::kAlignment * AlignedBuffer::kAlignment;
  }

  void Run(WorkerReports& reports);
  // Draws the slot's next offset and queues its request at once.
  void Queue(unsigned index) {
    Slot& s = slots[index];
    const WorkerPlan& p = *s.plan;
    const auto io_size = static_cast<uint32_t>(p.io_size);
    s.offset = p.offset32 ? s.random.RandomOffset32(static_cast<uint32_t>(p.range), io_size, false)
                          : s.random.RandomOffset64(p.range, io_size);
    if (p.writer)
      ring.QueueWrite(s.file, index, s.data, io_size, s.offset, index);
    else
      ring.QueueRead(s.file, index, s.data, io_size, s.offset, index);
    queued.push_back(index);  // within the capacity reserved: no allocation
  }

  std::vector<WorkerPlan> plans;
  std::vector<Slot> slots;
  const size_t stride;
  AlignedBuffer blocks;
  std::vector<Target> targets;
  std::vector<unsigned> queued;  // slots queued since the last submission
  IoRing ring;
  InterruptCounts interrupts_at_start, interrupts_after_trial;
};

UringEngine::UringEngine(std::vector<WorkerPlan> plans) : impl_(std::make_unique<Impl>(std::move(plans))) {}
UringEngine::~UringEngine() = default;

void UringEngine::Execute(WorkerReports& reports) noexcept {
  try {
    impl_->Run(reports);
  } catch (const std::exception& error) {
    // Before the run, where nothing was handed over yet: every slot fails.
    for (const WorkerPlan& plan : impl_->plans) reports.HandOverFailure(plan.path + ": " + error.what());
  }
}

void UringEngine::Impl::Run(WorkerReports& reports) {
  RaiseThisThreadPriority();
  // Slots whose target opened, in worker order; the others hand over their
  // open failure as their worker would.
  std::vector<unsigned> running;
  std::vector<std::string> failures;
  running.reserve(slots.size());
  for (unsigned i = 0; i < slots.size(); ++i) {
    Slot& s = slots[i];
    PrepareBlock(*s.plan, {s.data, static_cast<size_t>(s.plan->io_size)}, s.random);
    size_t t = 0;
    while (t < targets.size() && !(targets[t].plan->path == s.plan->path && targets[t].plan->writer == s.plan->writer))
      ++t;
    if (t == targets.size()) targets.push_back({s.plan, OpenTarget(*s.plan)});
    if (!targets[t].file.IsOpen()) {
      failures.push_back(s.plan->path + ": " + targets[t].file.OpenErrorText());
      continue;
    }
    s.file = static_cast<unsigned>(t);
    running.push_back(i);
  }

  std::vector<const TestFile*> files;
  for (const Target& target : targets) files.push_back(&target.file);
  if (!running.empty() &&
      !(ring.Open(static_cast<unsigned>(slots.size())) && ring.RegisterFiles(files) &&
        ring.RegisterBuffers(blocks.data(), stride, static_cast<unsigned>(slots.size())))) {
    for (unsigned i : running) failures.push_back(slots[i].plan->path + ": " + ring.Error());
    running.clear();
  }
  for (std::string& failure : failures) reports.HandOverFailure(std::move(failure));
  if (running.empty()) return;

  const int64_t run_ticks = plans.front().run_ms * QpcFrequency() / 1000;
  // After the first trial, which sleeps, the thread moves to the processor
  // that took the drive's interrupts meanwhile, where one took most of them.
  bool placing = interrupts_at_start.Read();
  if (placing) interrupts_after_trial = interrupts_at_start;  // room for the second read
  const int64_t placing_ticks = WaitChoice::kTrialMs * QpcFrequency() / 1000;
  RunSampler& sampler = reports.Sampler();
  sampler.Began(static_cast<int>(running.size()));
  const int64_t start = QpcNow();
  for (unsigned i : running) {
    slots[i].outcome.start = start;
    Queue(i);
  }
  size_t in_flight = running.size();
  int ring_errno = 0;
  // Stamps and submits what is queued: at the start every slot's first
  // request, later the one request queued last.
  const auto submit = [&](auto&& how) {
    const int64_t submitted = QpcNow();
    for (unsigned i : queued) slots[i].t0 = submitted;
    queued.clear();
    if (const int result = how(submitted); result < 0) ring_errno = -result;
  };
  WaitChoice wait_choice(QpcFrequency(), start);
  const auto submit_and_wait = [&](int64_t now) { return ring.SubmitAndWait(wait_choice.Watch(now)); };
  const auto submit_at_once = [&](int64_t) { return ring.Submit(); };
  // The loop: take the completions there are and queue each slot's next
  // request. A request goes to the drive on its own as soon as the next
  // completion is taken, as a thread of the defined engine would send it,
  // rather than after the whole batch: a virtual disk starts on a request
  // when told of it, so holding a batch back leaves it idle meanwhile. The
  // last request of a batch goes with the wait. So a request costs one
  // system call to send it, and, while the ring is watched, at most one more
  // to collect completions where none had arrived.
  while (in_flight > 0 && ring_errno == 0) {
    submit(submit_and_wait);
    if (ring_errno != 0) break;
    const int64_t now = QpcNow();
    if (placing && now - start >= placing_ticks) {
      placing = false;
      if (interrupts_after_trial.Read())
        KeepThisThreadOn(BusiestInterruptCpu(interrupts_at_start, interrupts_after_trial, kFewestInterrupts));
    }
    const bool go_on = now - start < run_ticks && !reports.StopRequested();
    const unsigned taken = ring.TakeCompletions([&](uint64_t tag, int32_t result) {
      Slot& s = slots[tag];
      WorkerOutcome& o = s.outcome;
      const int32_t io_size = s.plan->io_size;
      ++o.teller;
      if (result != io_size) {
        // As a worker does: the first failed or short request ends the slot.
        o.failed_offset = s.offset;
        o.failed_done = result < 0 ? 0 : result;
        o.request_errno = result < 0 ? -result : 0;
        o.end = now;
        --in_flight;
        sampler.Ended(1);
        return;
      }
      const int64_t dt = now - s.t0;
      if (dt < o.min_ticks) o.min_ticks = dt;
      if (dt > o.max_ticks) o.max_ticks = dt;
      o.bytes += io_size;
      ++o.timed;
      s.latency.Record(dt);  // counter ticks are nanoseconds
      sampler.Count(tag, o.timed);
      if (go_on && ring_errno == 0 && static_cast<double>(o.bytes) < s.plan->cap_bytes) {
        if (!queued.empty()) submit(submit_at_once);
        Queue(static_cast<unsigned>(tag));
      } else {
        o.end = now;
        --in_flight;
        sampler.Ended(1);
      }
    });
    wait_choice.Took(taken);
  }
  sampler.Ended(static_cast<int>(in_flight));  // those the ring's failure ends
  if (ring_errno != 0) {
    // The ring itself failed: every slot still going ends on its request.
    const int64_t now = QpcNow();
    for (unsigned i : running) {
      WorkerOutcome& o = slots[i].outcome;
      if (o.end != 0) continue;
      ++o.teller;
      o.failed_offset = slots[i].offset;
      o.request_errno = ring_errno;
      o.end = now;
    }
  }

  for (Target& target : targets) {
    if (target.plan->writer) target.file.Flush();
    target.file.Close();
  }
  const int64_t closed = QpcNow();
  for (unsigned i : running) {
    Slot& s = slots[i];
    if (s.plan->end_after_close) s.outcome.end = closed;
    reports.HandOverMeasured(*s.plan, s.outcome);
  }
}

std::string UringRefusal() {
  const std::string refused = IoRingRefusal();
  return refused.empty() ? refused : "The io_uring engine can't run here: " + refused;
}

}  // namespace zv::workbench
