// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The workbench's io_uring engine: one thread keeps a run's whole queue
// depth in flight through one ring. Each request slot stands for one worker
// of the defined engine, with that worker's plan, block, generator,
// counters and latency histogram, and hands over as that worker would, so
// the totals, the log and the JSON mean what they mean for threads.

#include <memory>
#include <string>
#include <vector>

#include "workbench/worker_plan.h"

namespace zv::workbench {

class UringEngine {
 public:
  // Everything the run needs is allocated here, none of it in the loop.
  explicit UringEngine(std::vector<WorkerPlan> plans);
  ~UringEngine();
  UringEngine(const UringEngine&) = delete;
  UringEngine& operator=(const UringEngine&) = delete;

  // The thread body: one timed run, then one hand-over per slot.
  void Execute(WorkerReports& reports) noexcept;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// "" when this system lets the process set up a ring, or why not, as the
// start refusal says it.
std::string UringRefusal();

}  // namespace zv::workbench
