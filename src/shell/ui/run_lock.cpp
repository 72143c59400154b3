// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/ui/run_lock.h"

#include <QAction>
#include <QWidget>
#include <exception>

#include "core/action_guard.h"
#include "workbench/ui/workbench_window.h"

namespace zv::ui {

RunLock::RunLock(RunSettings& settings, QtHost& host, std::function<void(bool)> lock_menus, QObject* parent)
    : QObject(parent), settings_(settings), host_(host), lock_menus_(std::move(lock_menus)) {}

void RunLock::Watch(WorkbenchWindow* window) {
  workbenches_.append(window);
  connect(window, &WorkbenchWindow::handRunChanged, this, &RunLock::Apply);
}

bool RunLock::Busy() const {
  if (action_running_) return true;
  for (WorkbenchWindow* window : workbenches_)
    if (window->HandRunning()) return true;
  return false;
}

bool RunLock::Run(const std::function<void()>& action) {
  if (Busy() || settings_.ActionRunning) {
    host_.ShowMessage(kActionBusyMessage);
    return false;
  }
  action_running_ = true;
  host_.ClearStop();
  Apply();
  try {
    action();
  } catch (const std::exception& error) {
    host_.ShowError(error.what());
  }
  action_running_ = false;
  Apply();
  return true;
}

void RunLock::Lock(QWidget* control) {
  // Once is enough: a second entry would note the locked state as the one
  // to give back.
  for (const LockedWidget& entry : locked_widgets_)
    if (entry.control == control) return;
  locked_widgets_.append({control, !control->testAttribute(Qt::WA_ForceDisabled)});
  if (locks_applied_) control->setEnabled(false);
}

void RunLock::Lock(QAction* control) {
  for (const LockedAction& entry : locked_actions_)
    if (entry.control == control) return;
  locked_actions_.append({control, control->isEnabled()});
  if (locks_applied_) control->setEnabled(false);
}

void RunLock::Apply() {
  const bool busy = Busy();
  if (busy == locks_applied_) return;
  locks_applied_ = busy;
  // Only painting, Stop and close get through while the action pumps
  // messages: a dialog opened inside a timed loop would stall the loop and
  // be measured with it.
  if (busy) {
    lock_menus_(true);
    for (LockedWidget& entry : locked_widgets_) {
      if (!entry.control) continue;
      entry.was_enabled = !entry.control->testAttribute(Qt::WA_ForceDisabled);
      entry.control->setEnabled(false);
    }
    for (LockedAction& entry : locked_actions_) {
      if (!entry.control) continue;
      entry.was_enabled = entry.control->isEnabled();
      entry.control->setEnabled(false);
    }
  } else {
    for (const LockedWidget& entry : locked_widgets_)
      if (entry.control) entry.control->setEnabled(entry.was_enabled);
    for (const LockedAction& entry : locked_actions_)
      if (entry.control) entry.control->setEnabled(entry.was_enabled);
    lock_menus_(false);
  }
  for (WorkbenchWindow* window : workbenches_) window->SetActionsLocked(busy);
  // A workbench window may be closed while its run goes on: the status line
  // says what holds the window.
  if (busy && !action_running_)
    for (WorkbenchWindow* window : workbenches_)
      if (window->HandRunning())
        host_.SetStatus("Locked while \"" + window->windowTitle().toStdString() + "\" runs; Esc stops it");
  emit busyChanged(busy);
}

}  // namespace zv::ui
