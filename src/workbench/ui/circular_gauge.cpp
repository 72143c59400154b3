// SPDX-License-Identifier: GPL-3.0-or-later
#include "workbench/ui/circular_gauge.h"

#include <QPainter>
#include <QRadialGradient>
#include <algorithm>
#include <cmath>
#include <numbers>

namespace zv::ui {
namespace {

// Angles are in degrees counterclockwise from the positive x axis, as Qt's arcs use them. The
// scale runs clockwise from 225 to 225 - 270 = -45.
constexpr double kStartDegrees = 225;  // 0 sits at the lower left
constexpr double kSweepDegrees = 270;  // maximum at the lower right
// 10 major steps of 5 minor steps each give 50 intervals, so 51 tick marks from 0 to the maximum.
constexpr int kMajorTicks = 10;
constexpr int kMinorPerMajor = 5;

// Tick labels on a circle inside the ticks; the dial text sits below the
// two end labels and above the readout, between the scale's open ends.
constexpr double kLabelRadius = 58;
// Canvas y grows downward, so the dial text (from 49) and the readout (from 64) both sit below the
// centre, in the scale's open gap.
constexpr double kDialTextTop = 49;
constexpr double kReadoutTop = 64;
constexpr QSizeF kReadoutSize{76, 20};

// Tick `tick` of `ticks` evenly spaced; for example tick 5 of 10 is 225 - 135 = 90 degrees,
// straight up.
double TickDegrees(int tick, int ticks) { return kStartDegrees - kSweepDegrees * tick / ticks; }


// The text's extent centred on `centre`.
QRectF TextBox(const QFont& font, const QString& text, QPointF centre) {
  // The width is the text's advance and the height is the font's line height, so the box holds the
  // text exactly as drawn, with no margin.
  const QFontMetricsF metrics(font);
  const QSizeF size(metrics.horizontalAdvance(text), metrics.height());
  return QRectF(centre - QPointF(size.width() / 2, size.height() / 2), size);
}

}  // namespace

QString FormatGaugeTick(double value) {
  // Rounded before the unit is chosen, so 999,950 reads "1M", not "1e+03k".
  const double rounded = QString::number(value, 'g', 3).toDouble();
  // The magnitude picks the unit, so negative values get "k" and "M" too; 12,500 gives "12.5k" and
  // 1,250 gives "1.25k".
  if (std::fabs(rounded) >= 1e6) return QString::number(rounded / 1e6, 'g', 3) + "M";
  if (std::fabs(rounded) >= 1000) return QString::number(rounded / 1000, 'g', 3) + "k";
  return QString::number(rounded, 'g', 3);
}

// Pads the integer part to four digits by counting the characters before the point: 12.34 gives
// "12.3", then "0012.3". -5 gives "-0005.0", and 12345.6 keeps its five digits unpadded.
QString FormatGaugeValue(double value) {
  const bool negative = value < 0;
  QString text = QString::number(std::fabs(value), 'f', 1);
  const qsizetype integer_digits = text.indexOf('.');
  if (integer_digits < 4) text.prepend(QString(4 - integer_digits, '0'));
  return negative ? "-" + text : text;
}

CircularGauge::CircularGauge(QWidget* parent) : QWidget(parent) {
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  setMinimumSize(180, 180);
}

void CircularGauge::setMaximum(double maximum) {
  // A zero or negative maximum becomes 1, so angle_of in paintEvent never divides by zero or flips
  // the scale.
  maximum_ = maximum > 0 ? maximum : 1;
  update();
}

// Each setter stores its value and only schedules a repaint, so the needle jumps straight to the
// new value.
void CircularGauge::setValue(double value) {
  value_ = value;
  update();
}

void CircularGauge::setDialText(const QString& text) {
  dial_text_ = text;
  update();
}

void CircularGauge::setSection(double from, double to, const QColor& color) {
  section_from_ = from;
  section_to_ = to;
  section_color_ = color;
  update();
}

// Computes every text box in canvas units, independent of the widget's size. paintEvent draws from
// it, and callers can check the boxes for overlap.
GaugeLayout CircularGauge::Layout() const {
  GaugeLayout layout;
  QFont label_font = font();
  label_font.setPixelSize(10);
  for (int i = 0; i <= kMajorTicks; ++i) {
    const double radians = TickDegrees(i, kMajorTicks) * std::numbers::pi / 180;
    // The sine is negated because canvas y points down. Tick 0 at 225 degrees lands at about (-41,
    // +41), lower left.
    const QPointF centre(std::cos(radians) * kLabelRadius, -std::sin(radians) * kLabelRadius);
    // With the default maximum of 5000, the labels read 0, 500, 1k, 1.5k and so on up to 5k.
    const QString text = FormatGaugeTick(maximum_ * i / kMajorTicks);
    layout.tick_labels.append({text, label_font, TextBox(label_font, text, centre)});
  }
  QFont dial_font = font();
  dial_font.setPixelSize(11);
  dial_font.setBold(true);
  const double dial_height = QFontMetricsF(dial_font).height();
  // The box is centred half a line below kDialTextTop, so its top edge sits at 49 whatever the
  // font height.
  layout.dial = {dial_text_, dial_font, TextBox(dial_font, dial_text_, {0, kDialTextTop + dial_height / 2})};
  layout.readout = QRectF(QPointF(-kReadoutSize.width() / 2, kReadoutTop), kReadoutSize);
  return layout;
}

void CircularGauge::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // Scaling by the shorter side keeps the dial round and wholly visible in a widget that is not
  // square.
  const double side = std::min(width(), height());
  p.translate(width() / 2.0, height() / 2.0);
  p.scale(side / 200.0, side / 200.0);  // draw on a 200 x 200 canvas centred at 0,0

  QRadialGradient face(0, -30, 120);
  face.setColorAt(0, QColor(70, 74, 82));
  face.setColorAt(1, QColor(22, 24, 28));
  p.setPen(QPen(QColor(150, 155, 165), 3));
  p.setBrush(face);
  p.drawEllipse(QPointF(0, 0), 96, 96);

  // Values past the maximum pin the needle at the scale's end, and negative ones at its start.
  const auto angle_of = [this](double v) {
    const double fraction = std::clamp(v / maximum_, 0.0, 1.0);
    return kStartDegrees - fraction * kSweepDegrees;
  };
  const QRectF arc(-80, -80, 160, 160);
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(section_color_, 7, Qt::SolidLine, Qt::FlatCap));
  const double from = angle_of(section_from_);
  // drawArc takes sixteenths of a degree, and a negative span runs clockwise. Section 0..150 of
  // 5000 goes from 225 to 216.9 degrees: -8.1 x 16 = -129.6, truncated to -129.
  p.drawArc(arc, int(from * 16), int((angle_of(section_to_) - from) * 16));

  const GaugeLayout layout = Layout();
  const int ticks = kMajorTicks * kMinorPerMajor;
  for (int i = 0; i <= ticks; ++i) {
    const double radians = TickDegrees(i, ticks) * std::numbers::pi / 180;
    const double c = std::cos(radians), s = -std::sin(radians);
    const bool major = i % kMinorPerMajor == 0;
    p.setPen(QPen(QColor(225, 228, 235), major ? 2 : 1));
    // Major ticks start at radius 70 and minor ones at 75; both end at 82, just inside the
    // coloured section's radius of 80.
    const double inner = major ? 70 : 75;
    p.drawLine(QPointF(c * inner, s * inner), QPointF(c * 82, s * 82));
  }
  p.setPen(QColor(225, 228, 235));
  for (const GaugeLayout::Text& label : layout.tick_labels) {
    p.setFont(label.font);
    p.drawText(label.box, Qt::AlignCenter | Qt::TextDontClip, label.text);
  }

  p.setFont(layout.dial.font);
  p.setPen(QColor(190, 200, 215));
  p.drawText(layout.dial.box, Qt::AlignCenter | Qt::TextDontClip, layout.dial.text);

  p.setPen(QPen(QColor(90, 95, 105), 1));
  p.setBrush(QColor(8, 10, 12));
  p.drawRoundedRect(layout.readout, 3, 3);
  QFont digits("Monospace");
  digits.setStyleHint(QFont::TypeWriter);
  digits.setBold(true);
  // Large values shrink to fit the readout rather than lose digits.
  for (int pixels = 15; pixels > 8; --pixels) {
    digits.setPixelSize(pixels);
    // Tries 15 px down to 9 px and stops at the first size whose advance fits inside the border
    // with 4 units to spare. If none fits, 9 px stays.
    if (QFontMetricsF(digits).horizontalAdvance(valueText()) <= layout.readout.width() - 4) break;
  }
  p.setFont(digits);
  p.setPen(QColor(120, 230, 130));
  p.drawText(layout.readout, Qt::AlignCenter, valueText());

  p.save();
  // Canvas angles run counterclockwise, but rotate() turns clockwise on a y-down canvas, hence the
  // negation. The needle is drawn along +x with its tip at 78.
  p.rotate(-angle_of(value_));
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(240, 90, 40));
  const QPointF needle[] = {{0, -3.5}, {78, 0}, {0, 3.5}, {-12, 0}};
  p.drawPolygon(needle, 4);
  p.restore();
  // Drawn after restore(), so the hub sits unrotated over the needle's base.
  p.setBrush(QColor(200, 205, 215));
  p.drawEllipse(QPointF(0, 0), 6, 6);
}

}  // namespace zv::ui
