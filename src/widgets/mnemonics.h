// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Keyboard mnemonics (Alt+letter) for a window's menus and buttons, chosen
// the way a translator would: the first letter of a word that is still free,
// else any free letter. A caption that already names its letter keeps it.
// The menu bar's letters are taken first, so no button of the window answers
// Alt+F instead of the File menu; buttons on different pages of a tab control
// may share a letter, as only one page shows at a time, and two buttons of
// one page share one only when every letter of the caption is taken.

#include <QString>

class QWidget;

namespace zv::ui {

void AssignMnemonics(QWidget* window);

// A caption without its mnemonic marker: "&Run" gives "Run", "R&&D" "R&D".
QString WithoutMnemonic(const QString& caption);

}  // namespace zv::ui
