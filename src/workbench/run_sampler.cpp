// SPDX-License-Identifier: GPL-3.0-or-later
#include "workbench/run_sampler.h"

#include <chrono>
#include <system_error>

#include "platform/clock.h"

namespace zv::workbench {

RunSampler::RunSampler(int workers, int64_t run_ms)
    : workers_(workers), counts_(std::make_unique<Counter[]>(static_cast<size_t>(workers > 0 ? workers : 1))) {
  samples_.reserve(static_cast<size_t>(run_ms > 0 ? run_ms / 1000 : 0));
}

RunSampler::~RunSampler() { Stop(); }

void RunSampler::Start() {
  try {
    thread_ = std::thread([this] { Sample(); });
  } catch (const std::system_error&) {
    // The run measures without its samples.
  }
}

void RunSampler::Stop() {
  {
    std::lock_guard guard(lock_);
    stopping_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void RunSampler::Ended(int workers) {
  if (workers <= 0) return;
  const int64_t now = QpcNow();
  const int64_t done = Done();
  if (ended_.fetch_add(workers, std::memory_order_acq_rel) == 0) {
    done_at_first_end_.store(done, std::memory_order_relaxed);
    first_end_ticks_.store(now, std::memory_order_release);
  }
}

int64_t RunSampler::Done() const {
  int64_t done = 0;
  for (int i = 0; i < workers_; ++i) done += counts_[static_cast<size_t>(i)].done.load(std::memory_order_relaxed);
  return done;
}

void RunSampler::Sample() {
  using namespace std::chrono_literals;
  const auto ended = [this] { return ended_.load(std::memory_order_relaxed) > 0; };
  std::unique_lock guard(lock_);
  // The first second starts when the last worker begins: the ones before
  // it open their files meanwhile.
  while (began_.load(std::memory_order_relaxed) + ended_.load(std::memory_order_relaxed) < workers_)
    if (wake_.wait_for(guard, 5ms, [this] { return stopping_; })) return;
  // A worker that could not run, or one whose run ended: a second with
  // fewer workers than the depth measures something else.
  if (ended()) return;
  const auto first = std::chrono::steady_clock::now();
  int64_t then = QpcNow(), done_then = Done();
  for (int second = 1; samples_.size() < samples_.capacity(); ++second) {
    int64_t now, done;
    if (wake_.wait_until(guard, first + second * 1s, [this] { return stopping_; }) || ended()) {
      // The workers time from their own start, the first second from the
      // last one's: the run's last whole second ends when the first worker
      // ends, a little before the sampler wakes for it.
      const bool last_second = samples_.size() + 1 == samples_.capacity();
      const int64_t first_end = first_end_ticks_.load(std::memory_order_acquire);
      if (!last_second || first_end <= then) return;
      now = first_end;
      done = done_at_first_end_.load(std::memory_order_relaxed);
    } else {
      now = QpcNow();
      done = Done();
    }
    // Over the time that really passed: a late wake-up is no slow second.
    samples_.push_back(static_cast<double>(done - done_then) * static_cast<double>(QpcFrequency()) /
                       static_cast<double>(now - then));
    then = now;
    done_then = done;
  }
}

}  // namespace zv::workbench
