// The benchmark's runs of a workbench from code: started, waited for while
// the host pumps its messages, and their totals handed back.
#include "workbench/workbench.h"

#include <chrono>

namespace zv::workbench {

void WaitForWorkers(Workbench& workbench, Host& host) {
  while (workbench.ThreadsRunning() > 0) {
    if (host.StopRequested()) workbench.RequestStop();
    workbench.WaitForHandover(std::chrono::milliseconds(1000));
    workbench.ProcessCompletions(host);
    host.ProcessMessages();
  }
}

WorkbenchTotals RunQueueDepth(Workbench& workbench, const RunSettings& settings, Host& host, int queue_depth,
                              int32_t block_size) {
  WaitForWorkers(workbench, host);
  workbench.SetQueueDepth(queue_depth);
  workbench.SetNumThreads(workbench.SliderPosition());
  workbench.SelectBlockSize(Workbench::BlockSizeItemOfBytes(block_size).value_or(1));
  if (!workbench.StartHeld(settings)) {
    WorkbenchTotals refused;
    refused.NumThreads = queue_depth;
    refused.BlockSize = block_size;
    refused.Error = workbench.Refusal();
    return refused;
  }
  WaitForWorkers(workbench, host);
  return workbench.Totals();
}

}  // namespace zv::workbench
