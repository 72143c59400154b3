// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/screen_fit.h"

#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace zv::ui {

QRect WithinScreen(QRect r, const QRect& available) {
  // Bounding the size first keeps each clamp's upper bound at or above its lower one, as
  // std::clamp requires.
  r.setSize(r.size().boundedTo(available.size()));
  // QRect's right is left + width - 1, hence the + 1: a screen from 0 to 1919 lets an 800-wide
  // rect start at 1120 at most.
  r.moveLeft(std::clamp(r.left(), available.left(), available.right() + 1 - r.width()));
  r.moveTop(std::clamp(r.top(), available.top(), available.bottom() + 1 - r.height()));
  return r;
}

void KeepFrameOnScreen(QWidget& window) {
  if (!window.screen() || !window.isVisible() || window.isMaximized() || window.isFullScreen()) return;
  const QRect available = window.screen()->availableGeometry();
  const QRect inside = window.geometry();
  const QRect frame = window.frameGeometry();
  // The frame's thickness on each side, title bar included in the top.
  const QMargins margins(inside.left() - frame.left(), inside.top() - frame.top(), frame.right() - inside.right(),
                         frame.bottom() - inside.bottom());
  // The frame is fitted, then the margins come off, since setGeometry places the inside, not the
  // frame.
  const QRect wanted = WithinScreen(frame, available).marginsRemoved(margins);
  if (wanted != inside) window.setGeometry(wanted);
}

}  // namespace zv::ui
