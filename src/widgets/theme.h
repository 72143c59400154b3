// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Colours that follow the desktop's scheme. Qt 6.4 has no colour-scheme hint,
// so the scheme is read from the palette: a dark window colour means a dark
// desktop. A fixed background always comes with a fixed text colour that
// reads on it.

#include <QColor>
#include <QPalette>

class QWidget;

namespace zv::ui {

// True when the palette's window colour is dark.
bool IsDarkScheme(const QPalette& palette);

// The contrast ratio of two colours, from 1 (equal) to 21 (black on white),
// by their relative luminance (sRGB), as accessibility checks measure it.
double ContrastRatio(const QColor& a, const QColor& b);

// Black or white, whichever reads better on every colour in [from, to]
// (a gradient's two ends).
QColor ReadableTextOn(const QColor& from, const QColor& to);

// The page titles' blue, or a light blue on a dark scheme.
QColor TitleColor(const QPalette& palette);

// A window tinted with `light_tint` on a light scheme (with dark text), or
// with a dark shade of the same hue on a dark scheme (with light text), so
// each window keeps its colour and its labels read.
QPalette TintedPalette(const QPalette& base, const QColor& light_tint);

}  // namespace zv::ui
