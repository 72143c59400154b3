#include "workbench/ui/circular_gauge.h"

#include <QPainter>
#include <QRadialGradient>
#include <algorithm>
#include <cmath>
#include <numbers>

namespace zv::ui {
namespace {

constexpr double kStartDegrees = 225;  // 0 sits at the lower left
constexpr double kSweepDegrees = 270;  // maximum at the lower right
constexpr int kMajorTicks = 10;
constexpr int kMinorPerMajor = 5;

}  // namespace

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
  maximum_ = maximum > 0 ? maximum : 1;
  update();
}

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

void CircularGauge::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const double side = std::min(width(), height());
  p.translate(width() / 2.0, height() / 2.0);
  p.scale(side / 200.0, side / 200.0);  // draw on a 200 x 200 canvas centred at 0,0

  QRadialGradient face(0, -30, 120);
  face.setColorAt(0, QColor(70, 74, 82));
  face.setColorAt(1, QColor(22, 24, 28));
  p.setPen(QPen(QColor(150, 155, 165), 3));
  p.setBrush(face);
  p.drawEllipse(QPointF(0, 0), 96, 96);

  const auto angle_of = [this](double v) {
    const double fraction = std::clamp(v / maximum_, 0.0, 1.0);
    return kStartDegrees - fraction * kSweepDegrees;
  };
  const QRectF arc(-80, -80, 160, 160);
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(section_color_, 7, Qt::SolidLine, Qt::FlatCap));
  const double from = angle_of(section_from_);
  p.drawArc(arc, int(from * 16), int((angle_of(section_to_) - from) * 16));

  QFont label_font = font();
  label_font.setPixelSize(10);
  p.setFont(label_font);
  const int ticks = kMajorTicks * kMinorPerMajor;
  for (int i = 0; i <= ticks; ++i) {
    const double degrees = kStartDegrees - kSweepDegrees * i / ticks;
    const double radians = degrees * std::numbers::pi / 180;
    const double c = std::cos(radians), s = -std::sin(radians);
    const bool major = i % kMinorPerMajor == 0;
    p.setPen(QPen(QColor(225, 228, 235), major ? 2 : 1));
    const double inner = major ? 70 : 75;
    p.drawLine(QPointF(c * inner, s * inner), QPointF(c * 82, s * 82));
    if (major) {
      const double tick_value = maximum_ * i / ticks;
      const QString text = tick_value >= 1000 ? QString::number(tick_value / 1000, 'g', 3) + "k"
                                              : QString::number(tick_value, 'g', 4);
      p.drawText(QRectF(c * 58 - 15, s * 58 - 7, 30, 14), Qt::AlignCenter, text);
    }
  }

  QFont dial_font = font();
  dial_font.setPixelSize(11);
  dial_font.setBold(true);
  p.setFont(dial_font);
  p.setPen(QColor(190, 200, 215));
  p.drawText(QRectF(-70, 28, 140, 16), Qt::AlignCenter, dial_text_);

  p.setPen(QPen(QColor(90, 95, 105), 1));
  p.setBrush(QColor(8, 10, 12));
  const QRectF readout(-40, 60, 80, 22);
  p.drawRoundedRect(readout, 3, 3);
  QFont digits("Monospace");
  digits.setStyleHint(QFont::TypeWriter);
  digits.setPixelSize(15);
  digits.setBold(true);
  p.setFont(digits);
  p.setPen(QColor(120, 230, 130));
  p.drawText(readout, Qt::AlignCenter, valueText());

  p.save();
  p.rotate(-angle_of(value_));
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(240, 90, 40));
  const QPointF needle[] = {{0, -3.5}, {78, 0}, {0, 3.5}, {-12, 0}};
  p.drawPolygon(needle, 4);
  p.restore();
  p.setBrush(QColor(200, 205, 215));
  p.drawEllipse(QPointF(0, 0), 6, 6);
}

}  // namespace zv::ui
