// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/note_mark.h"

#include <QIcon>
#include <QStyle>

#include "widgets/qt_strings.h"

namespace zv::ui {

NoteMark::NoteMark(Cell row_mbs, QWidget* parent) : QLabel(parent) {
  setObjectName(NameFor(row_mbs));
  setAlignment(Qt::AlignCenter);
  QSizePolicy policy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  policy.setRetainSizeWhenHidden(true);
  setSizePolicy(policy);
  // The small icon size is the one a style draws beside a line of text, so
  // it fits the height of a result row.
  const int size = style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, this);
  const QIcon warning = style()->standardIcon(QStyle::SP_MessageBoxWarning, nullptr, this);
  setPixmap(warning.pixmap(QSize(size, size), devicePixelRatioF()));
  setFixedSize(size + 4, size);
  hide();
}

QString NoteMark::NameFor(Cell row_mbs) { return ObjectName(row_mbs) + "_Notes"; }

void NoteMark::setTexts(const QStringList& texts) {
  setToolTip(texts.join('\n'));
  setVisible(!texts.isEmpty());
}

}  // namespace zv::ui
