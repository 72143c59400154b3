// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/qt_strings.h"

namespace zv::ui {

// The length is passed along, so the view need not end in a null.
QString ToQString(std::string_view text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }

QString ObjectName(Cell cell) { return ToQString(ControlName(cell)); }

}  // namespace zv::ui
