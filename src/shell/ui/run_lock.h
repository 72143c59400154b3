// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The lock-out of the window while an action runs: menus, selectors, test
// buttons and the workbench windows' Start are out of reach from the moment
// an action begins until it ends, and come back as they were.

#include <QList>
#include <QObject>
#include <QPointer>
#include <functional>

#include "core/run_settings.h"
#include "shell/ui/qt_host.h"

class QAction;
class QWidget;

namespace zv::ui {

class WorkbenchWindow;

class RunLock : public QObject {
  Q_OBJECT

 public:
  // `lock_menus(true)` takes the window's menus and selectors out of reach,
  // `lock_menus(false)` gives them back.
  RunLock(RunSettings& settings, QtHost& host, std::function<void(bool locked)> lock_menus, QObject* parent = nullptr);

  // A workbench window whose run by hand is an action like any other, and
  // whose Start is locked during the others.
  void Watch(WorkbenchWindow* window);

  // True while an action runs: a Run action or a workbench run started by
  // hand. The actions themselves take the program's one action slot
  // (RunSettings::ActionRunning) for the files they use.
  bool Busy() const;
  // Runs a long action with the controls locked; they are released and
  // errors are shown whatever the action does. Refused (false, with "A test
  // is running") while another action runs or holds the slot.
  bool Run(const std::function<void()>& action);

  // A control given here is disabled for as long as Busy() holds, and then
  // gets back the enabled state it had when the action began.
  void Lock(QWidget* control);
  void Lock(QAction* control);

 signals:
  // An action began (true) or ended (false).
  void busyChanged(bool busy);

 private:
  // The locks follow Busy(): applied when an action begins, lifted after.
  void Apply();

  struct LockedWidget {
    QPointer<QWidget> control;
    bool was_enabled;
  };
  struct LockedAction {
    QPointer<QAction> control;
    bool was_enabled;
  };

  RunSettings& settings_;
  QtHost& host_;
  std::function<void(bool)> lock_menus_;
  QList<WorkbenchWindow*> workbenches_;
  QList<LockedWidget> locked_widgets_;
  QList<LockedAction> locked_actions_;
  bool action_running_ = false;
  bool locks_applied_ = false;
};

}  // namespace zv::ui
