// SPDX-License-Identifier: GPL-3.0-or-later
// The wait for a user's start of a workbench, while the host pumps its
// messages.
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

}  // namespace zv::workbench
