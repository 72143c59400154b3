// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A one-line label that ends in "…" when its text does not fit, and then
// shows the whole text as its tooltip. Its text is set as any QLabel's;
// whether it is cut is decided when the tooltip is asked for, at the width
// the label has then.

#include <QLabel>

namespace zv::ui {

class ElidedLabel : public QLabel {
  Q_OBJECT

 public:
  using QLabel::QLabel;

  // The text as the label paints it at its current width.
  QString shownText() const;

  QSize minimumSizeHint() const override;

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace zv::ui
