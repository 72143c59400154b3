#pragma once
// What a page of the main window may use of the window: the settings, the
// program's database, the Host, the one way to run a long action, and the
// window's news (settings loaded, drive described). The window implements
// it; a page knows this and nothing of the window or of the other pages.

#include <QObject>
#include <QString>
#include <functional>

#include "core/host.h"
#include "core/run_settings.h"
#include "store/settings_table.h"

namespace zv::store {
class Database;
}

namespace zv::ui {

// The window's news for its pages.
class PageEvents : public QObject {
  Q_OBJECT

 signals:
  // The first show has loaded the settings into the controls.
  void settingsLoaded();
  // The drive under test has been described (at the first show, and after
  // each change of drive): its disk, space and folders are known.
  void driveDescribed();
};

class PageHost {
 public:
  virtual ~PageHost() = default;

  virtual RunSettings& settings() = 0;
  virtual store::SettingsValues& settingsValues() = 0;
  // Null when the database is not usable.
  virtual store::Database* database() = 0;
  virtual Host& host() = 0;
  // What "Stop" asks of the action under way, and what a new action clears.
  virtual void RequestStop() = 0;
  virtual void ClearStop() = 0;
  // Runs a long action with the test buttons and menus locked; false (with
  // "A test is running") when another action runs.
  virtual bool RunLocked(const std::function<void()>& action) = 0;
  // Makes the page of this control name current, also when its tab is hidden.
  virtual void ShowPage(const QString& object_name) = 0;
  virtual PageEvents& events() = 0;
};

}  // namespace zv::ui
