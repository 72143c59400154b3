// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A spin field whose text is free while typing: its value is the text read
// by the settings' range rule, and the text is brought into range when the
// field loses the focus (or a value is loaded), not key by key. A field that
// may stay empty keeps an empty text when it is left.

#include <QAbstractSpinBox>
#include <cstdint>

#include "store/settings_table.h"

namespace zv::ui {

class SpinField : public QAbstractSpinBox {
  Q_OBJECT

 public:
  // Range, step and the empty rule come from the setting's entry.
  SpinField(const store::Setting& setting, QWidget* parent = nullptr);

  // The text read by the range rule.
  int64_t value() const;
  // Shows a value brought into range; textChanged fires when the text changes.
  void setValue(int64_t value);
  // The empty text a field that may stay empty shows for 0.
  void clearText();
  const store::Setting& setting() const { return setting_; }

  void stepBy(int steps) override;
  QValidator::State validate(QString& input, int& pos) const override;
  void fixup(QString& input) const override;
  QSize sizeHint() const override;

 signals:
  void textChanged(const QString& text);

 protected:
  StepEnabled stepEnabled() const override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  void BringIntoRange();

  const store::Setting& setting_;
};

}  // namespace zv::ui
