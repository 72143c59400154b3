// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Windows that fit the screen they open on, at any scale factor: a default
// size bigger than the screen's free area shrinks to it, and the whole
// frame, title bar included, stays within it.

#include <QRect>

class QWidget;

namespace zv::ui {

// `r` shrunk to the screen's free area and moved into it.
QRect WithinScreen(QRect r, const QRect& available);

// A shown window's frame brought within its screen's free area. The frame
// is known only once the window manager has framed the window, so it is
// called again after the first show.
void KeepFrameOnScreen(QWidget& window);

}  // namespace zv::ui
