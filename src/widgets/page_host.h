// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a page of the main window may use of the window: the settings, the
// program's database, the Host, the one way to run a long action, and the
// window's news (settings loaded, drive described). The window implements
// it; a page knows this and nothing of the window or of the other pages.

#include <QObject>
#include <QString>
#include <functional>
#include <utility>
#include <vector>

#include "core/host.h"
#include "core/run_settings.h"
#include "store/settings_table.h"

namespace zv::store {
class Database;
}

namespace zv::ui {

// The window's news for its pages. A page is built when it is first
// shown, often after the news came: it follows them with Follow, which also
// tells it what it missed once it is in its place (Placed).
class PageEvents : public QObject {
  Q_OBJECT

 public:
  using News = void (PageEvents::*)();

  // `handler` runs on each `news`; when the news came before, it also runs
  // once when the window has placed `page`, where its cells can be found.
  void Follow(QObject* page, News news, std::function<void()> handler);
  // `page` is in its place in the window.
  void Placed(QObject* page);
  // The window's news, also kept for the pages still to be built.
  void Tell(News news);

 signals:
  // The first show has loaded the stored settings.
  void settingsLoaded();
  // The drive under test has been described (at the first show, and after
  // each change of drive): its disk, space and folders are known.
  void driveDescribed();

 private:
  bool Came(News news) const;

  bool settings_loaded_ = false;
  bool drive_described_ = false;
  std::vector<std::pair<QObject*, std::function<void()>>> missed_;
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
