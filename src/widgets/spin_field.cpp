// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/spin_field.h"

#include <QLineEdit>
#include <QRegularExpression>
#include <algorithm>

#include "widgets/qt_strings.h"

namespace zv::ui {

// setting_ is held by reference, so the Setting must outlive the field.
SpinField::SpinField(const store::Setting& setting, QWidget* parent) : QAbstractSpinBox(parent), setting_(setting) {
  setObjectName(ToQString(setting.control));
  setKeyboardTracking(true);
  // Relaying the edit's textChanged, with keyboard tracking on, reports every keystroke.
  connect(lineEdit(), &QLineEdit::textChanged, this, &SpinField::textChanged);
}

// Read from the text on each call; no value is kept apart from the text.
int64_t SpinField::value() const { return store::SpinValue(setting_, text().toStdString()); }

// The value is clamped before it is shown, so a loaded value always lands in range.
void SpinField::setValue(int64_t value) { lineEdit()->setText(QString::number(store::Clamp(setting_, value))); }

void SpinField::clearText() { lineEdit()->clear(); }

void SpinField::stepBy(int steps) {
  // setValue clamps the stepped value; the text is selected so typing replaces it.
  setValue(value() + steps * setting_.step);
  selectAll();
}

QAbstractSpinBox::StepEnabled SpinField::stepEnabled() const {
  const int64_t current = value();
  StepEnabled enabled = StepNone;
  // Each arrow is enabled only while a step that way stays within min and max.
  if (current < setting_.max) enabled |= StepUpEnabled;
  if (current > setting_.min) enabled |= StepDownEnabled;
  return enabled;
}

QValidator::State SpinField::validate(QString& input, int&) const {
  // Any number may stand while typing; leaving the field brings it into range.
  static const QRegularExpression digits("^-?[0-9]*$");
  // Never Invalid: digits with an optional leading minus, the empty text and a lone "-" included,
  // are Acceptable, anything else Intermediate.
  return digits.match(input).hasMatch() ? QValidator::Acceptable : QValidator::Intermediate;
}

void SpinField::fixup(QString& input) const {
  input = QString::fromStdString(store::SpinTextOnLeave(setting_, input.toStdString()));
}

void SpinField::BringIntoRange() {
  QString text = lineEdit()->text();
  fixup(text);
  // Set only when fixup changed the text, so leaving an in-range field fires no textChanged.
  if (text != lineEdit()->text()) lineEdit()->setText(text);
}

void SpinField::focusOutEvent(QFocusEvent* event) {
  BringIntoRange();
  QAbstractSpinBox::focusOutEvent(event);
}

QSize SpinField::sizeHint() const {
  QSize hint = QAbstractSpinBox::sizeHint();
  // Wide enough for the largest value's digits plus 40 pixels, whatever the base hint.
  const int digits = fontMetrics().horizontalAdvance(QString::number(setting_.max));
  hint.setWidth(std::max(hint.width(), digits + 40));
  return hint;
}

}  // namespace zv::ui
