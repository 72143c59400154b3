// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QApplication>
#include <QHelpEvent>
#include <QTest>
#include <QToolTip>

#include "widgets/elided_label.h"

namespace zv::ui {
namespace {

// The tooltip the label shows when the pointer rests on it.
QString TipOf(QLabel& label) {
  QHelpEvent ask(QEvent::ToolTip, QPoint(5, 5), label.mapToGlobal(QPoint(5, 5)));
  QToolTip::hideText();
  if (!QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 2000)) return "a tooltip that never went";
  QApplication::sendEvent(&label, &ask);
  return QToolTip::isVisible() ? QToolTip::text() : QString();
}

// A cut text ends in "…" and keeps the whole text as its tooltip; a text
// that fits has no tooltip left from an earlier, longer one.
TEST(ElidedLabel, ACutTextEndsInAnEllipsisAndTheTooltipHoldsItAll) {
  ElidedLabel label;
  label.resize(120, 20);
  label.show();
  const QString whole = "Samsung SSD 870 EVO 1000GB/SVT02B6Q on /mnt/data/benchmarks/KVT_TestfileR.tst 1";
  label.setText(whole);
  EXPECT_TRUE(label.shownText().endsWith(QChar(0x2026))) << label.shownText().toStdString();
  EXPECT_EQ(TipOf(label), whole);

  label.setText("ext4");
  EXPECT_EQ(label.shownText(), "ext4");
  EXPECT_EQ(TipOf(label), "");
}

}  // namespace
}  // namespace zv::ui
