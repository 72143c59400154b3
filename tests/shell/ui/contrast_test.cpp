// SPDX-License-Identifier: GPL-3.0-or-later
// Every text of the window read against what it is painted on, in a light
// and a dark desktop scheme: the contrast of each label's colour with the
// commonest colour of its rendered box, and of each result cell's caption
// with every shade of its gradient.

#include <gtest/gtest.h>

#include <QApplication>
#include <QHash>
#include <QLabel>
#include <QStyle>
#include <QTabWidget>

#include "shell/ui/gui_test_support.h"
#include "shell/ui/main_window.h"
#include "widgets/result_cell.h"
#include "widgets/theme.h"
#include "workbench/ui/workbench_window.h"

namespace zv::testing {
namespace {

QRect BoxIn(const QWidget& window, const QWidget& widget, const QImage& shot) {
  const QRect visible = widget.visibleRegion().boundingRect();
  const qreal scale = shot.devicePixelRatio();
  const QRect box(widget.mapTo(&window, visible.topLeft()) * scale, visible.size() * scale);
  return box.intersected(shot.rect());
}

QColor Commonest(const QImage& shot, const QRect& box) {
  QHash<QRgb, int> counts;
  for (int y = box.top(); y <= box.bottom(); ++y)
    for (int x = box.left(); x <= box.right(); ++x) ++counts[shot.pixel(x, y)];
  QRgb best = 0;
  int most = -1;
  for (auto it = counts.cbegin(); it != counts.cend(); ++it)
    if (it.value() > most) best = it.key(), most = it.value();
  return QColor(best);
}

// Large text (bold from 14 pt) may have less.
double Needed(const QFont& font) { return font.bold() && font.pointSizeF() >= 14 ? 3.0 : 4.5; }

// Each failing text of `window` as it shows now, with its contrast.
QStringList UnreadableTexts(QWidget& window) {
  QApplication::processEvents();
  const QImage shot = window.grab().toImage();
  QStringList failures;
  for (QLabel* label : window.findChildren<QLabel*>()) {
    // Disabled texts are exempt, as in every accessibility rule.
    if (!label->isVisible() || !label->isEnabled() || label->text().trimmed().isEmpty() || label->window() != &window)
      continue;
    const QRect box = BoxIn(window, *label, shot);
    if (box.isEmpty()) continue;
    const QColor text = label->palette().color(QPalette::Active, label->foregroundRole());
    const double contrast = ui::ContrastRatio(text, Commonest(shot, box));
    if (contrast < Needed(label->font()))
      failures << QString("%1 \"%2\" %3:1").arg(label->objectName(), label->text().left(30)).arg(contrast, 0, 'f', 2);
  }
  for (ui::ResultCell* cell : window.findChildren<ui::ResultCell*>()) {
    if (!cell->isVisible() || cell->caption().isEmpty()) continue;
    const QRect box = BoxIn(window, *cell, shot);
    if (box.height() < 8) continue;
    // Left of the caption's margin every row is the bare gradient.
    double worst = 21, worst_shadow = 21;
    // The shadow caption's line, at the foot of the cell.
    const int shadow_top = box.bottom() - int(QFontMetrics(cell->font()).height() * shot.devicePixelRatio()) - 2;
    for (int y = box.top() + 4; y <= box.bottom() - 4; ++y) {
      const QColor background(shot.pixel(box.left() + 4, y));
      worst = std::min(worst, ui::ContrastRatio(cell->textColor(), background));
      if (y >= shadow_top) worst_shadow = std::min(worst_shadow, ui::ContrastRatio(cell->shadowCaptionColor(), background));
    }
    if (worst < Needed(cell->fittedCaption().font)) failures << QString("%1 \"%2\" %3:1").arg(cell->objectName(), cell->caption()).arg(worst, 0, 'f', 2);
    // "TOTAL", "Read" and "Write" under the scores, in the cell's small font.
    if (!cell->shadowCaption().isEmpty() && worst_shadow < Needed(cell->font()))
      failures << QString("%1 \"%2\" %3:1").arg(cell->objectName(), cell->shadowCaption()).arg(worst_shadow, 0, 'f', 2);
  }
  return failures;
}

class Contrast : public ::testing::TestWithParam<const char*> {
 protected:
  QPalette SchemePalette() const {
    return std::string(GetParam()) == "dark" ? DarkPalette() : QApplication::style()->standardPalette();
  }
};

// The windows are made in the light scheme and follow a change to the dark
// one, as when the desktop's theme changes under a running program.
TEST_P(Contrast, EveryPageReads) {
  GuiFixture f({"A"});
  if (!f.ok()) GTEST_SKIP() << f.skip_reason();
  f.window->show();
  auto* pages = f.window->findChild<QTabWidget*>("cxPageControl1");
  // Every page built in the light scheme first.
  for (int i = 0; i < pages->count(); ++i) pages->setCurrentIndex(i);
  const Scheme scheme(SchemePalette());
  for (int i = 0; i < pages->count(); ++i) {
    pages->setCurrentIndex(i);
    const QStringList failures = UnreadableTexts(*f.window);
    EXPECT_TRUE(failures.isEmpty()) << pages->widget(i)->objectName().toStdString() << ": "
                                    << failures.join("; ").toStdString();
  }
}

TEST_P(Contrast, EveryWorkbenchWindowReads) {
  GuiFixture f;
  if (!f.ok()) GTEST_SKIP() << f.skip_reason();
  f.window->show();
  const Scheme scheme(SchemePalette());
  for (ui::WorkbenchWindow* window : {f.window->writeWorkbench(), f.window->readWorkbench(), f.window->mixedWorkbench()}) {
    window->show();
    const QStringList failures = UnreadableTexts(*window);
    EXPECT_TRUE(failures.isEmpty()) << window->objectName().toStdString() << ": " << failures.join("; ").toStdString();
    if (const QByteArray folder = qgetenv("ZV_SCREENSHOT_DIR"); !folder.isEmpty() && std::string(GetParam()) == "dark")
      window->grab().save(QString::fromLocal8Bit(folder) + "/" + window->objectName() + "-dark.png");
    window->hide();
  }
}

INSTANTIATE_TEST_SUITE_P(Schemes, Contrast, ::testing::Values("light", "dark"),
                         [](const auto& info) { return std::string(info.param); });

// The figures behind the checks above, against the published reference.
TEST(ContrastRatio, MatchesTheReferenceValues) {
  EXPECT_NEAR(ui::ContrastRatio(Qt::black, Qt::white), 21.0, 1e-9);
  EXPECT_NEAR(ui::ContrastRatio(Qt::white, Qt::white), 1.0, 1e-9);
  EXPECT_NEAR(ui::ContrastRatio(QColor(0x76, 0x76, 0x76), Qt::white), 4.54, 0.01);
}

}  // namespace
}  // namespace zv::testing
