// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/elided_label.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QToolTip>
#include <QHelpEvent>

namespace zv::ui {

// Elides against the contents width less the margin on each side, the same box paintEvent draws
// into, so the tooltip's choice matches what is painted.
QString ElidedLabel::shownText() const {
  return fontMetrics().elidedText(text(), Qt::ElideRight, contentsRect().width() - 2 * margin());
}

// Any width will do: the text elides instead of widening the panel.
QSize ElidedLabel::minimumSizeHint() const { return {0, QLabel::minimumSizeHint().height()}; }

bool ElidedLabel::event(QEvent* event) {
  // A tooltip set by the caller is handled as usual; only without one does the label offer its
  // full text, and only when that text is cut.
  if (event->type() != QEvent::ToolTip || !toolTip().isEmpty()) return QLabel::event(event);
  if (shownText() == text())
    QToolTip::hideText();
  else
    QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), text(), this);
  return true;
}

void ElidedLabel::paintEvent(QPaintEvent*) {
  const QString shown = shownText();
  QPainter painter(this);
  QStyleOption option;
  option.initFrom(this);
  style()->drawItemText(&painter, contentsRect().adjusted(margin(), margin(), -margin(), -margin()),
                        int(alignment()), option.palette, isEnabled(), shown, foregroundRole());
}

}  // namespace zv::ui
