// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The one conversion of the core's UTF-8 texts to Qt's strings, and the
// title every message box of the program carries.

#include <QString>
#include <string_view>

#include "core/cells.h"

namespace zv::ui {

// The application's title: the title of its message boxes.
inline constexpr char kApplicationTitle[] = "Vorsk's Zavodaz Ururuvuzuz";

QString ToQString(std::string_view text);
// The control name a cell's widget carries as its objectName.
QString ObjectName(Cell cell);

}  // namespace zv::ui
