// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QFontMetricsF>

#include "widgets/result_cell.h"

namespace zv::testing {
namespace {

// A narrowed window squeezes the cells down to their minimum: the figure
// shrinks there and shows whole. Forced narrower still, it is elided, never
// cut at both edges.
TEST(ResultCell, ACaptionShrinksToFitAndIsElidedOnlyBelowTheSmallestSize) {
  const QString caption = "159,402.24";
  ui::ResultCell cell("AdvSmoothLabel31", caption);
  cell.setCaptionPointSize(14);
  struct Case {
    int width;
    bool whole;
    bool full_size;
  };
  const Case cases[] = {{400, true, true}, {cell.minimumSizeHint().width(), true, false}, {24, false, false}};
  for (const Case& c : cases) {
    cell.resize(c.width, cell.sizeHint().height());
    const ui::FittedText fitted = cell.fittedCaption();
    const qreal available = c.width - 15;
    EXPECT_LE(QFontMetricsF(fitted.font).horizontalAdvance(fitted.text), available) << c.width;
    EXPECT_EQ(fitted.text == caption, c.whole) << c.width << ": " << fitted.text.toStdString();
    if (!c.whole) {
      EXPECT_TRUE(fitted.text.endsWith(QChar(0x2026))) << fitted.text.toStdString();
    }
    EXPECT_EQ(fitted.font.pointSizeF() == 14, c.full_size) << c.width;
  }
}

}  // namespace
}  // namespace zv::testing
