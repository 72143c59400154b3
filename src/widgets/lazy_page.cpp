// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/lazy_page.h"

#include <utility>

namespace zv::ui {

LazyPage::LazyPage(const QString& object_name, std::function<QWidget*()> build, QWidget* parent)
    : QScrollArea(parent), build_(std::move(build)) {
  setObjectName(object_name);
  setWidgetResizable(true);
  setFrameShape(QFrame::NoFrame);
}

QWidget* LazyPage::content() {
  if (build_) {
    // Taken first: a build that looks itself up gets null, not a second page.
    const std::function<QWidget*()> build = std::exchange(build_, nullptr);
    QWidget* page = build();
    page->setObjectName(objectName() + "_Content");
    setWidget(page);
    emit built(page);
  }
  return widget();
}

void LazyPage::showEvent(QShowEvent* event) {
  content();
  QScrollArea::showEvent(event);
}

}  // namespace zv::ui
