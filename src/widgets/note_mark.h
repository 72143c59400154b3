// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The mark beside a result row whose figures got plausibility notes: the
// style's warning icon, its tooltip the notes' texts. Without notes it is
// hidden but keeps its room, so marking a row never moves the row's cells.

#include <QLabel>
#include <QStringList>

#include "core/cells.h"

namespace zv::ui {

class NoteMark : public QLabel {
  Q_OBJECT

 public:
  // The mark of the row whose MB/s cell is `row_mbs`: a whole-disk test
  // that fills a row's cells notes that row too.
  NoteMark(Cell row_mbs, QWidget* parent);
  static QString NameFor(Cell row_mbs);

  // Empty: no notes, no mark.
  void setTexts(const QStringList& texts);
};

}  // namespace zv::ui
