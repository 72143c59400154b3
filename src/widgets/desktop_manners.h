// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Manners a desktop user expects that the toolkit leaves to each program:
// - a spin field, list or slider the user has not chosen takes no wheel turn,
//   so scrolling a page past a setting never changes it (the turn scrolls the
//   page instead), and such a field takes the focus by click or Tab only;
// - Esc closes a secondary window, as it closes a dialog; the main window
//   keeps Esc for its own use (stopping a run);
// - every window opens within the screen's free area, title bar included.

class QWidget;

namespace zv::ui {

// Installs both on the application once; later calls only name the main
// window anew.
void KeepDesktopManners(QWidget& main_window);

}  // namespace zv::ui
