/*
 * Integer spin box over int64 values that keeps no number of its own: value() rereads the line
 * edit's text on each call, so reading, stepping and step enabling all follow the text. While
 * typing, validate() lets any optionally signed digit string stand; the text is clamped to the
 * range only by setValue, stepBy, or BringIntoRange on focus-out through fixup.
 */
#include "shell/ui/spin_field.h"

#include <QLineEdit>
#include <QRegularExpression>
#include <algorithm>

namespace zv::ui {

SpinField::SpinField(const QString& object_name, int64_t minimum, int64_t maximum, int64_t step, bool may_be_empty,
                     QWidget* parent)
    : QAbstractSpinBox(parent), minimum_(minimum), maximum_(maximum), step_(step), may_be_empty_(may_be_empty) {
  setObjectName(object_name);
  setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
  setKeyboardTracking(true);
  // With keyboard tracking on, this forwards every keystroke, not only finished edits.
  connect(lineEdit(), &QLineEdit::textChanged, this, &SpinField::textChanged);
}

int64_t SpinField::value() const { return SpinTextValue(text().toStdString(), minimum_); }

void SpinField::setValue(int64_t value) {
  lineEdit()->setText(QString::number(std::clamp(value, minimum_, maximum_)));
}

void SpinField::stepBy(int steps) {
  // For example, value 10, step 5 and three steps down give 10 - 15 = -5, clamped to a minimum of
  // 0, so 0.
  setValue(std::clamp(value() + steps * step_, minimum_, maximum_));
  selectAll();
}

QAbstractSpinBox::StepEnabled SpinField::stepEnabled() const {
  const int64_t current = value();
  StepEnabled enabled = StepNone;
  if (current < maximum_) enabled |= StepUpEnabled;
  if (current > minimum_) enabled |= StepDownEnabled;
  return enabled;
}

QValidator::State SpinField::validate(QString& input, int&) const {
  // Any text may stand while typing; leaving the field brings it into range.
  static const QRegularExpression digits("^-?[0-9]*$");
  return digits.match(input).hasMatch() ? QValidator::Acceptable : QValidator::Intermediate;
}

void SpinField::fixup(QString& input) const {
  // An empty text stays empty only for a field that may be empty; otherwise it is read and clamped
  // like any other text.
  if (input.isEmpty() && may_be_empty_) return;
  input = QString::number(std::clamp(SpinTextValue(input.toStdString(), minimum_), minimum_, maximum_));
}

void SpinField::BringIntoRange() {
  QString text = lineEdit()->text();
  fixup(text);
  // Compared first so leaving an already in-range field does not emit textChanged.
  if (text != lineEdit()->text()) lineEdit()->setText(text);
}

void SpinField::focusOutEvent(QFocusEvent* event) {
  BringIntoRange();
  QAbstractSpinBox::focusOutEvent(event);
}

QSize SpinField::sizeHint() const {
  const QFontMetrics metrics(font());
  QSize hint = QAbstractSpinBox::sizeHint();
  // At least wide enough for maximum_ written out plus 40 pixels, and never narrower than the base
  // hint.
  hint.setWidth(std::max<int>(hint.width(), metrics.horizontalAdvance(QString::number(maximum_)) + 40));
  return hint;
}

}  // namespace zv::ui
