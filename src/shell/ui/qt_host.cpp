#include "shell/ui/qt_host.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>

#include "widgets/result_cell.h"

namespace zv::ui {

QWidget* QtHost::Find(std::string_view name) {
  const QString key = ToQString(name);
  if (QWidget* cached = found_.value(key)) return cached;
  // Controls of the main window itself, not of the windows it owns.
  for (QWidget* widget : main_window_->findChildren<QWidget*>(key))
    if (widget->window() == main_window_) return found_[key] = widget;
  return nullptr;
}

void QtHost::SetStatus(std::string_view text) { SetCaption("AdvSmoothLabel78", text); }

void QtHost::SetCaption(std::string_view cell, std::string_view caption) {
  QWidget* widget = Find(cell);
  const QString text = ToQString(caption);
  if (auto* result = qobject_cast<ResultCell*>(widget)) {
    result->setCaption(text);
  } else if (auto* label = qobject_cast<QLabel*>(widget)) {
    label->setText(text);
  } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
    button->setText(text);
  } else if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
    edit->setText(text);
  }
}

void QtHost::SetHint(std::string_view cell, std::string_view hint) {
  QWidget* widget = Find(cell);
  if (auto* result = qobject_cast<ResultCell*>(widget))
    result->setHint(ToQString(hint));
  else if (widget)
    widget->setToolTip(ToQString(hint));
}

void QtHost::SetFill(std::string_view cell, uint32_t bgr) {
  QWidget* widget = Find(cell);
  if (auto* result = qobject_cast<ResultCell*>(widget)) {
    result->setFill(bgr);
  } else if (widget) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, FromBgr(bgr));
    widget->setAutoFillBackground(true);
    widget->setPalette(palette);
  }
}

void QtHost::SetTextColor(std::string_view cell, uint32_t bgr) {
  QWidget* widget = Find(cell);
  if (auto* result = qobject_cast<ResultCell*>(widget)) {
    result->setTextColor(bgr);
  } else if (widget) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, FromBgr(bgr));
    widget->setPalette(palette);
  }
}

void QtHost::ShowMessage(std::string_view text) {
  // The core reports failures through plain messages too ("Error!",
  // "Error creating testfile!"): those come with the warning icon.
  if (text.starts_with("Error"))
    QMessageBox::warning(main_window_, kApplicationTitle, ToQString(text));
  else
    QMessageBox::information(main_window_, kApplicationTitle, ToQString(text));
}

void QtHost::ShowError(std::string_view text) {
  QMessageBox::critical(main_window_, kApplicationTitle, ToQString(text));
}

bool QtHost::AskYesNo(std::string_view title, std::string_view question) {
  return QMessageBox::question(main_window_, ToQString(title), ToQString(question),
                               QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
}

void QtHost::ProcessMessages() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

void QtHost::Repaint(std::string_view cell) {
  if (QWidget* widget = Find(cell)) widget->repaint();
  ProcessMessages();
}

}  // namespace zv::ui
