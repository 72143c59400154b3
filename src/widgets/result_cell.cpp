// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/result_cell.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStringList>
#include <algorithm>
#include <cmath>

#include "core/host.h"
#include "widgets/theme.h"

namespace zv::ui {

namespace {

// The floor FitCaption shrinks a caption to, and the size minimumSizeHint measures it at.
constexpr qreal kSmallestCaptionPoints = 7;
// Room left and right of the caption inside the cell's box, counted alike in painting, fitting and
// the minimum width.
constexpr qreal kCaptionMargin = 6;

}  // namespace

// The low byte is red, the next green, the third blue; the top byte is ignored: 0x0000FF gives
// pure red.
QColor FromBgr(uint32_t bgr) { return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF); }

FittedText FitCaption(const QFont& font, const QString& caption, qreal width) {
  QFont fitted = font;
  qreal points = fitted.pointSizeF();
  // Half a point at a time until it fits or reaches the floor: a 10-point caption tries 9.5, 9,
  // down to 7; a font sized in pixels has no point size and is not shrunk.
  while (QFontMetricsF(fitted).horizontalAdvance(caption) > width && points > kSmallestCaptionPoints) {
    points = std::max(kSmallestCaptionPoints, points - 0.5);
    fitted.setPointSizeF(points);
  }
  // elidedText leaves a caption that fits whole, so only one still too wide at the floor loses
  // characters.
  return {fitted, QFontMetricsF(fitted).elidedText(caption, Qt::ElideRight, width)};
}

ResultCell::ResultCell(const QString& object_name, const QString& caption, QWidget* parent)
    : QWidget(parent), caption_(caption), fill_(kColorCellDone), gradient_end_(kColorCellDone) {
  setObjectName(object_name);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  // The rounded corners leave the parent showing, so the cell must not claim to paint every pixel.
  setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void ResultCell::setCaption(const QString& caption) {
  // The note is dropped even when the caption is unchanged; the tooltip is rebuilt only when there
  // was one.
  if (!note_.isEmpty()) {
    note_.clear();
    ShowToolTip();
  }
  if (caption == caption_) return;
  caption_ = caption;
  // sizeHint is measured from the caption, so the layout must ask again.
  updateGeometry();
  update();
}

void ResultCell::setHint(const QString& hint) {
  hint_ = hint;
  ShowToolTip();
}

void ResultCell::setNote(const QString& note) {
  note_ = note;
  ShowToolTip();
}

void ResultCell::setDescription(const QString& description) {
  description_ = description;
  ShowToolTip();
}

void ResultCell::ShowToolTip() {
  QStringList lines;
  // Always description, hint, note in that order; with all three empty the tooltip is empty.
  for (const QString* line : {&description_, &hint_, &note_})
    if (!line->isEmpty()) lines << *line;
  setToolTip(lines.join('\n'));
}

void ResultCell::setShadowCaption(const QString& text) {
  shadow_caption_ = text;
  update();
}

void ResultCell::setFill(uint32_t bgr) {
  fill_ = bgr;
  // Setting the fill resets the gradient end, so setGradientEnd must come after setFill to count.
  gradient_end_ = bgr;
  update();
}

void ResultCell::setGradientEnd(uint32_t bgr) {
  gradient_end_ = bgr;
  update();
}

void ResultCell::setTextColor(uint32_t bgr) {
  text_color_ = FromBgr(bgr);
  update();
}

void ResultCell::setCaptionPointSize(int points) {
  caption_points_ = points;
  updateGeometry();
  update();
}

QSize ResultCell::sizeHint() const {
  QFont font = this->font();
  font.setPointSize(caption_points_);
  font.setBold(true);
  const QFontMetrics metrics(font);
  // The bold caption's line plus 8 pixels, plus one line of the plain font when a shadow caption
  // is drawn under it; at least 90 wide.
  int height = metrics.height() + 8;
  if (!shadow_caption_.isEmpty()) height += QFontMetrics(this->font()).height();
  return {std::max(90, metrics.horizontalAdvance(caption_) + 16), height};
}

// No narrower than the caption at its smallest size: the layout squeezes a
// cell that far and no further, so its figure always shows whole.
QSize ResultCell::minimumSizeHint() const {
  QFont smallest = font();
  smallest.setPointSizeF(kSmallestCaptionPoints);
  smallest.setBold(true);
  // Two margins, plus 3 for the 1-pixel inset on each side and the shadow's offset: a caption 50
  // pixels wide at 7 points needs ceil(50 + 12 + 3) = 65.
  const int caption = int(std::ceil(QFontMetricsF(smallest).horizontalAdvance(caption_) + 2 * kCaptionMargin + 3));
  // The height is the preferred one, so the layout never squeezes a cell vertically.
  return {std::max(40, caption), sizeHint().height()};
}

void ResultCell::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // Inset by a pixel so the 1-pixel border is not clipped at the widget's edge.
  const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
  QPainterPath path;
  path.addRoundedRect(box, 5, 5);
  QLinearGradient gradient(box.topLeft(), box.bottomLeft());
  const QColor top = FromBgr(fill_);
  gradient.setColorAt(0, top.lighter(125));
  gradient.setColorAt(1, FromBgr(gradient_end_));
  painter.fillPath(path, gradient);
  painter.setPen(QPen(top.darker(140), 1));
  painter.drawPath(path);

  QRectF text_box = box.adjusted(kCaptionMargin, 2, -kCaptionMargin, -2);
  if (!shadow_caption_.isEmpty()) {
    QFont small = font();
    painter.setFont(small);
    // In the caption's colour, which reads on the whole gradient: a pale
    // shadow text did not on the yellow total.
    painter.setPen(shadowCaptionColor());
    const qreal line = QFontMetricsF(small).height();
    painter.drawText(QRectF(text_box.left(), text_box.bottom() - line, text_box.width(), line),
                     Qt::AlignHCenter | Qt::AlignVCenter, shadow_caption_);
    // The caption is then centred in what is left above the shadow line.
    text_box.setBottom(text_box.bottom() - line);
  }
  const FittedText fitted = fittedCaption();
  painter.setFont(fitted.font);
  // A translucent dark copy one pixel down and right, drawn first, shadows the caption drawn over
  // it.
  painter.setPen(QColor(0, 0, 0, 90));
  painter.drawText(text_box.translated(1, 1), Qt::AlignCenter, fitted.text);
  painter.setPen(textColor());
  painter.drawText(text_box, Qt::AlignCenter, fitted.text);
}

QColor ResultCell::textColor() const {
  // A colour set with setTextColor wins; otherwise it is chosen from the gradient's two ends as
  // painted.
  if (text_color_.isValid()) return text_color_;
  const QColor top = FromBgr(fill_);
  return ReadableTextOn(top.lighter(125), FromBgr(gradient_end_));
}

QColor ResultCell::shadowCaptionColor() const {
  const QColor top = FromBgr(fill_).lighter(125);
  const QColor end = FromBgr(gradient_end_);
  // Where the gradient stands at the top of the bottom line.
  const qreal line = QFontMetricsF(font()).height() + 2;
  const qreal at = height() > 2 ? std::clamp(1 - line / (height() - 2), 0.0, 1.0) : 0;
  // Each channel is mixed linearly between top and end at that fraction.
  const auto mix = [at](int a, int b) { return int(a + (b - a) * at); };
  const QColor band(mix(top.red(), end.red()), mix(top.green(), end.green()), mix(top.blue(), end.blue()));
  return ReadableTextOn(band, end);
}

FittedText ResultCell::fittedCaption() const {
  QFont big = font();
  big.setPointSize(caption_points_);
  big.setBold(true);
  // The box of paintEvent less the shadow's pixel.
  return FitCaption(big, caption_, width() - 2 - 2 * kCaptionMargin - 1);
}

void ResultCell::mouseReleaseEvent(QMouseEvent* event) {
  // Emitted only when the left button is released over the cell, so a press dragged off it clicks
  // nothing.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) emit clicked();
}

void ResultCell::mouseDoubleClickEvent(QMouseEvent* event) {
  // Unlike clicked, the double click needs no position check: it fires on the second press.
  if (event->button() == Qt::LeftButton) emit doubleClicked();
}

}  // namespace zv::ui
