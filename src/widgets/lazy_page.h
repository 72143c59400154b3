// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A page of a tab control that is built when it is first needed, not with
// the window: when it is first shown, or when something asks for its
// content (a cell on it, a test of the page). A window of many pages would
// otherwise build every one of them before its first paint. The page
// scrolls, so the tallest page does not set the window's minimum height.

#include <QScrollArea>
#include <functional>

namespace zv::ui {

class LazyPage : public QScrollArea {
  Q_OBJECT

 public:
  // `build` makes the content; the page takes it and names it after itself
  // (object_name + "_Content").
  LazyPage(const QString& object_name, std::function<QWidget*()> build, QWidget* parent = nullptr);

  // The content, built now when it is not yet. Null only while it is being
  // built: what the build itself asks for is not there yet.
  QWidget* content();
  bool isBuilt() const { return !build_; }

 signals:
  // The content has just been built and is in place.
  void built(QWidget* content);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  std::function<QWidget*()> build_;
};

}  // namespace zv::ui
