// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/theme.h"

#include <algorithm>
#include <cmath>

namespace zv::ui {
namespace {

double Linear(double channel) {
  return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

double Luminance(const QColor& colour) {
  // Weights the linear channels by how bright each looks, green most, so white gives 1 and black
  // gives 0.
  return 0.2126 * Linear(colour.redF()) + 0.7152 * Linear(colour.greenF()) + 0.0722 * Linear(colour.blueF());
}

const QColor kDarkText(0x1A, 0x1A, 0x1A);
const QColor kLightText(0xF2, 0xF2, 0xF2);

}  // namespace

// lightness() runs from 0 to 255, so the scheme counts as dark when the window colour sits below
// the midpoint.
bool IsDarkScheme(const QPalette& palette) { return palette.color(QPalette::Window).lightness() < 128; }

double ContrastRatio(const QColor& a, const QColor& b) {
  const double la = Luminance(a), lb = Luminance(b);
  // The brighter luminance always goes on top, so the argument order does not matter. The 0.05
  // added to both keeps black from dividing by zero: white on black gives 1.05 / 0.05 = 21.
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor ReadableTextOn(const QColor& from, const QColor& to) {
  const QColor black(0x14, 0x14, 0x14), white(Qt::white);
  // Each candidate is judged by its worse end of the gradient, and the candidate with the better
  // worst case wins; a tie gives white.
  const double on_black = std::min(ContrastRatio(black, from), ContrastRatio(black, to));
  const double on_white = std::min(ContrastRatio(white, from), ContrastRatio(white, to));
  return on_black > on_white ? black : white;
}

QColor TitleColor(const QPalette& palette) {
  return IsDarkScheme(palette) ? QColor(0x9C, 0xC3, 0xE6) : QColor(0x1F, 0x49, 0x7D);
}

QPalette TintedPalette(const QPalette& base, const QColor& light_tint) {
  QPalette palette = base;
  const bool dark = IsDarkScheme(base);
  // On a dark scheme the window keeps the tint's hue at half its saturation with lightness 48 of
  // 255. On a light scheme the tint is used as given.
  const QColor window = dark ? QColor::fromHsl(light_tint.hslHue(), light_tint.hslSaturation() / 2, 48) : light_tint;
  const QColor text = dark ? kLightText : kDarkText;
  palette.setColor(QPalette::Window, window);
  // Only the Active and Inactive groups get the fixed text colour; Disabled keeps the base
  // palette's. The window colour above is set for every group.
  for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
    palette.setColor(group, QPalette::WindowText, text);
  return palette;
}

}  // namespace zv::ui
