// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A result cell of the Benchmarks page: a rounded, gradient-filled label with
// a caption (the value), a hint (tooltip) and an optional small shadow caption
// (the score labels' "Read", "Write", "TOTAL"). Colours arrive in the BGR
// order the core uses.

#include <QColor>
#include <QFont>
#include <QString>
#include <QWidget>
#include <cstdint>

namespace zv::ui {

QColor FromBgr(uint32_t bgr);

// A caption as it fits a box `width` wide: in `font` when it fits, else in a
// smaller size down to a floor, and elided only below that floor, so digits
// are never cut off unseen.
struct FittedText {
  QFont font;
  QString text;
};
FittedText FitCaption(const QFont& font, const QString& caption, qreal width);

class ResultCell : public QWidget {
  Q_OBJECT

 public:
  explicit ResultCell(const QString& object_name, const QString& caption, QWidget* parent = nullptr);

  QString caption() const { return caption_; }
  // A new caption is a new measurement: it drops the note.
  void setCaption(const QString& caption);
  // The tooltip is the description (what the cell measures), the hint (the
  // measurement's details) and the note (where the figure came from), each
  // on a line of its own when there is one.
  void setDescription(const QString& description);
  void setHint(const QString& hint);
  void setNote(const QString& note);
  QString note() const { return note_; }
  QString shadowCaption() const { return shadow_caption_; }
  // The colour the shadow caption is drawn in: one that reads on the band
  // of the gradient it lies on, in its small font.
  QColor shadowCaptionColor() const;
  void setShadowCaption(const QString& text);
  uint32_t fill() const { return fill_; }
  // The gradient end follows the fill unless set after it.
  void setFill(uint32_t bgr);
  void setGradientEnd(uint32_t bgr);
  void setTextColor(uint32_t bgr);
  void setCaptionPointSize(int points);

  // The caption's colour: the one set, else black or white, whichever reads
  // on the whole gradient.
  QColor textColor() const;
  // The caption as the cell paints it at its current width.
  FittedText fittedCaption() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 signals:
  void clicked();
  void doubleClicked();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  void ShowToolTip();

  QString caption_;
  QString description_;
  QString hint_;
  QString note_;
  QString shadow_caption_;
  uint32_t fill_;
  uint32_t gradient_end_;
  QColor text_color_;  // invalid: see textColor()
  int caption_points_ = 10;
};

}  // namespace zv::ui
