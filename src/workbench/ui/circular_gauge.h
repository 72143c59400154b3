// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The workbench's IOPS dial: a 270-degree scale from 0 to its maximum with
// one highlighted section, a needle, the dial text and a digital value.
// It never animates: a value shows at once.

#include <QFont>
#include <QList>
#include <QRectF>
#include <QString>
#include <QWidget>

namespace zv::ui {

// A tick label: three significant digits, with "k" or "M" for thousands and
// millions: 150, 1.25k, 12.5k, 113k, 1M.
QString FormatGaugeTick(double value);

// The dial's value format "0000.0": at least four integer digits, one decimal.
QString FormatGaugeValue(double value);

// Where the dial's texts go, on its 200 x 200 canvas centred at 0,0: each
// box is the text's own extent in its font, so boxes that do not meet are
// texts that do not overlap.
struct GaugeLayout {
  struct Text {
    QString text;
    QFont font;
    QRectF box;
  };
  QList<Text> tick_labels;  // from 0 to the maximum
  Text dial;
  QRectF readout;
};

class CircularGauge : public QWidget {
  Q_OBJECT

 public:
  explicit CircularGauge(QWidget* parent = nullptr);

  double maximum() const { return maximum_; }
  void setMaximum(double maximum);
  double value() const { return value_; }
  void setValue(double value);
  QString dialText() const { return dial_text_; }
  void setDialText(const QString& text);
  void setSection(double from, double to, const QColor& color);
  QString valueText() const { return FormatGaugeValue(value_); }
  GaugeLayout Layout() const;

  QSize sizeHint() const override { return {240, 240}; }
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override { return width; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  double maximum_ = 5000;
  double value_ = 0;
  QString dial_text_;
  double section_from_ = 0;
  double section_to_ = 150;
  QColor section_color_{220, 60, 40};
};

}  // namespace zv::ui
