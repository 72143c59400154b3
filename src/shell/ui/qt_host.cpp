// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/ui/qt_host.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <chrono>

#include "bench/catalog.h"
#include "widgets/lazy_page.h"
#include "widgets/note_mark.h"
#include "widgets/result_cell.h"

namespace zv::ui {

namespace {

// The first control of that name below `parent` that belongs to the main
// window itself, not to a window it owns.
QWidget* FindInWindow(QWidget* main_window, QWidget* parent, std::string_view name) {
  for (QWidget* widget : parent->findChildren<QWidget*>(ToQString(name)))
    if (widget->window() == main_window) return widget;
  return nullptr;
}

}  // namespace

QWidget* QtHost::Find(Cell cell) {
  const int key = static_cast<int>(cell);
  if (QWidget* cached = found_.value(key)) return cached;
  // The cell's own page, built now when it has not been shown yet, so that
  // what the core writes there is on it when it is; a window without that
  // page (a page shown on its own) is searched whole.
  QWidget* scope = main_window_;
  if (const std::string_view page = PageOf(cell); !page.empty()) {
    if (QWidget* found = FindInWindow(main_window_, main_window_, page)) scope = found;
    if (auto* lazy = qobject_cast<LazyPage*>(scope)) lazy->content();
  }
  QWidget* widget = FindInWindow(main_window_, scope, ControlName(cell));
  if (widget != nullptr) found_[key] = widget;
  return widget;
}

void QtHost::SetStatus(std::string_view text) { SetCaption(Cell::Status, text); }

void QtHost::SetCaption(Cell cell, std::string_view caption) {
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

void QtHost::SetHint(Cell cell, std::string_view hint) {
  QWidget* widget = Find(cell);
  if (auto* result = qobject_cast<ResultCell*>(widget))
    result->setHint(ToQString(hint));
  else if (widget)
    widget->setToolTip(ToQString(hint));
}

void QtHost::SetFill(Cell cell, uint32_t bgr) {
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

void QtHost::SetTextColor(Cell cell, uint32_t bgr) {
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

void QtHost::Repaint(Cell cell) {
  if (QWidget* widget = Find(cell)) widget->repaint();
  ProcessMessages();
}

void QtHost::RequestStop() {
  stop_requested_ = true;
  SetStatus("Stopping…");
}

void QtHost::TestStarted(std::string_view id) {
  MarkNotes(id, {});
  progress_.Started(id, NowMs());
  if (progress_changed_) progress_changed_();
}

void QtHost::TestFinished(std::string_view id, bool /*measured*/) {
  progress_.Finished(id);
  if (progress_changed_) progress_changed_();
}

void QtHost::TestNoted(std::string_view id, const std::vector<std::string>& texts) {
  QStringList shown;
  for (const std::string& text : texts) shown.append(ToQString(text));
  MarkNotes(id, shown);
}

// The mark sits beside the row's MB/s cell, which a window without the row
// doesn't have.
void QtHost::MarkNotes(std::string_view id, const QStringList& texts) {
  const bench::BenchTest* test = bench::FindBenchTest(id);
  QWidget* cell = test ? Find(test->cells.mbs) : nullptr;
  if (cell == nullptr) return;
  if (auto* mark = cell->parentWidget()->findChild<NoteMark*>(NoteMark::NameFor(test->cells.mbs),
                                                              Qt::FindDirectChildrenOnly))
    mark->setTexts(texts);
}

int64_t QtHost::NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace zv::ui
