// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The IOPS of each whole second of a workbench run. The workers only store
// their count of requests done into a counter of their own (one plain
// relaxed store per request: no lock, no allocation, no system call); a
// thread of the sampler's own reads the counters once a second into room
// allocated before the run.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace zv::workbench {

class RunSampler {
 public:
  // Counters for `workers` (threads, or request slots of the ring), and
  // room for a sample each whole second of `run_ms`.
  RunSampler(int workers, int64_t run_ms);
  ~RunSampler();
  RunSampler(const RunSampler&) = delete;
  RunSampler& operator=(const RunSampler&) = delete;

  // Worker `worker`'s requests done so far; only that worker writes it.
  void Count(size_t worker, int64_t done) { counts_[worker].done.store(done, std::memory_order_relaxed); }
  // Workers that began timing, and those that ended (or never began): the
  // samples span the time every worker of the run was timing.
  void Began(int workers) { began_.fetch_add(workers, std::memory_order_relaxed); }
  void Ended(int workers);

  // Starts sampling; without a thread for it the run has no samples.
  void Start();
  // Ends sampling; the samples are read after it.
  void Stop();
  const std::vector<double>& IopsPerSecond() const { return samples_; }

 private:
  struct alignas(64) Counter {  // one cache line each: workers don't share one
    std::atomic<int64_t> done{0};
  };
  void Sample();
  int64_t Done() const;

  const int workers_;
  std::unique_ptr<Counter[]> counts_;
  std::atomic<int> began_{0}, ended_{0};
  // When the first worker ended, and the requests done by then: the run's
  // last second ends there, at or just before its planned end.
  std::atomic<int64_t> first_end_ticks_{0}, done_at_first_end_{0};
  std::vector<double> samples_;  // written by the sampling thread until Stop
  std::mutex lock_;
  std::condition_variable wake_;
  bool stopping_ = false;  // guarded by lock_
  std::thread thread_;
};

}  // namespace zv::workbench
