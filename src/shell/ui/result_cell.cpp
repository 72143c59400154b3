/*
 * Draws one result cell as a rounded box with a vertical gradient, a bold centred caption and,
 * when set, a smaller shadow caption along the bottom. Colours arrive as BGR integers and are
 * turned into QColor by FromBgr, both here and for the Host's other controls. The tooltip is built
 * from two separate texts, the hint and the note, so either can change without losing the other.
 * Each setter stores its value and asks for a repaint, and paintEvent draws everything from the
 * stored fields. Left clicks and double clicks are passed on as signals.
 */
#include "shell/ui/result_cell.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "core/host.h"

namespace zv::ui {

// The low byte is red, the next green, the third blue, and the top byte is dropped: 0x0000FF gives
// (255, 0, 0), pure red.
QColor FromBgr(uint32_t bgr) { return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF); }

ResultCell::ResultCell(const QString& object_name, const QString& caption, QWidget* parent)
    : QWidget(parent), caption_(caption), fill_(kColorCellDone), gradient_end_(kColorCellDone) {
  setObjectName(object_name);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void ResultCell::setCaption(const QString& caption) {
  // A new caption drops the note, so the tooltip goes back to the hint alone, even when the
  // caption text itself has not changed.
  if (!note_.isEmpty()) {
    note_.clear();
    ShowToolTip();
  }
  if (caption == caption_) return;
  caption_ = caption;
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

void ResultCell::ShowToolTip() {
  // The newline goes in only when both texts are present: hint "a" with an empty note gives "a",
  // and with note "b" gives "a\nb".
  setToolTip(hint_.isEmpty() || note_.isEmpty() ? hint_ + note_ : hint_ + "\n" + note_);
}

void ResultCell::setShadowCaption(const QString& text) {
  shadow_caption_ = text;
  update();
}

void ResultCell::setFill(uint32_t bgr) {
  fill_ = bgr;
  // Setting the fill also resets the gradient's end to the same colour, so setGradientEnd has to
  // be called after setFill to stay in effect.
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
  const QFontMetrics metrics(font);
  // One line of the caption font plus 8 px of padding, and one more line of the widget's own font
  // when a shadow caption has to fit below.
  int height = metrics.height() + 8;
  if (!shadow_caption_.isEmpty()) height += QFontMetrics(this->font()).height();
  // The caption's width plus 16 px, but never less than 90 px.
  return {std::max(90, metrics.horizontalAdvance(caption_) + 16), height};
}

QSize ResultCell::minimumSizeHint() const { return {60, sizeHint().height()}; }

void ResultCell::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // Inset by 1 px so the 1 px border is not clipped at the widget's edge.
  const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
  QPainterPath path;
  path.addRoundedRect(box, 5, 5);
  QLinearGradient gradient(box.topLeft(), box.bottomLeft());
  const QColor top = FromBgr(fill_);
  // The top is the fill made 25% lighter and the bottom is gradient_end_, so a plain setFill still
  // shows a soft gradient.
  gradient.setColorAt(0, top.lighter(125));
  gradient.setColorAt(1, FromBgr(gradient_end_));
  painter.fillPath(path, gradient);
  painter.setPen(QPen(top.darker(140), 1));
  painter.drawPath(path);

  QRectF text_box = box.adjusted(6, 2, -6, -2);
  if (!shadow_caption_.isEmpty()) {
    QFont small = font();
    painter.setFont(small);
    painter.setPen(QColor(255, 255, 255, 170));
    const qreal line = QFontMetricsF(small).height();
    painter.drawText(QRectF(text_box.left(), text_box.bottom() - line, text_box.width(), line),
                     Qt::AlignHCenter | Qt::AlignVCenter, shadow_caption_);
    // The shadow caption takes the bottom line, and the main caption is centred in the space that
    // is left above it.
    text_box.setBottom(text_box.bottom() - line);
  }
  QFont big = font();
  big.setPointSize(caption_points_);
  big.setBold(true);
  painter.setFont(big);
  painter.setPen(QColor(0, 0, 0, 90));
  // A translucent dark copy offset by 1 px gives the caption a drop shadow.
  painter.drawText(text_box.translated(1, 1), Qt::AlignCenter, caption_);
  // An explicit text colour wins; otherwise fills with lightness above 170 get near-black text and
  // darker fills get white.
  painter.setPen(text_color_.isValid() ? text_color_ : top.lightness() > 170 ? QColor(20, 20, 20) : Qt::white);
  painter.drawText(text_box, Qt::AlignCenter, caption_);
}

void ResultCell::mouseReleaseEvent(QMouseEvent* event) {
  // Fires only when the release is still inside the cell, so dragging off the cell cancels the
  // click.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) emit clicked();
}

void ResultCell::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) emit doubleClicked();
}

}  // namespace zv::ui
