#pragma once
// A spin field whose text is free while typing: its value is the text read
// by the settings' range rule, and the text is brought into range when the
// field loses the focus (or a value is loaded), not key by key. A field that
// may stay empty keeps an empty text when it is left.

#include <QAbstractSpinBox>
#include <cstdint>
#include <functional>

namespace zv::ui {

class SpinField : public QAbstractSpinBox {
  Q_OBJECT

 public:
  // `read` turns the text into the value (empty, non-integer and
  // out-of-range texts included); `clamp` gives the text kept on leaving.
  SpinField(const QString& object_name, int64_t minimum, int64_t maximum, int64_t step, bool may_be_empty,
            QWidget* parent = nullptr);

  int64_t value() const;
  // Loads a value: brought into range, fires textChanged when the text changes.
  void setValue(int64_t value);
  int64_t minimum() const { return minimum_; }
  int64_t maximum() const { return maximum_; }
  int64_t step() const { return step_; }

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

  int64_t minimum_;
  int64_t maximum_;
  int64_t step_;
  bool may_be_empty_;
};

}  // namespace zv::ui
