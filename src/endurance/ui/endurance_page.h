// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The "Endurance" page: the endurance run's controls and displays, the MD5
// test, the running totals (double-click on "GiB written", the "Enter GiB
// written" field) and the error log. It owns the running totals, which the
// Enterprise Endurance page shares.

#include <QWidget>
#include <functional>
#include <optional>

#include "endurance/endurance_context.h"

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace zv::ui {

class ResultCell;
class SpinField;
class PageHost;

class EndurancePage : public QWidget {
  Q_OBJECT

 public:
  explicit EndurancePage(PageHost& window);

  // "Start" of either page: the endurance run with the page's controls and
  // the window's menus locked until it ends.
  void Start();
  // "Stop" of either page.
  void Stop();
  void RunMD5Test();
  // The two browsers, modal.
  void BrowseEnduranceLog();
  void BrowseEnterpriseLog();

  endurance::EnduranceTotals& totals() { return totals_; }
  // The context of an action; false (with the reason shown) when the
  // database is not usable.
  bool MakeContext(std::optional<endurance::EnduranceContext>& context);
  // An action of either page run with the window locked; a second action is
  // refused with the busy message.
  void RunAction(const std::function<void(endurance::EnduranceContext&)>& action);

  QPushButton* cxButton_StartEndurance = nullptr;
  QPushButton* cxButton32 = nullptr;  // "Stop"
  QPushButton* cxButton30 = nullptr;  // "MD5 test"
  QPushButton* cxButton6 = nullptr;   // "Browse results"
  QPlainTextEdit* errorLog = nullptr;
  QLineEdit* enterGiBWritten = nullptr;
  SpinField* loops = nullptr;      // "Loops"
  SpinField* maxFiles = nullptr;   // "Max # of files to create"

 signals:
  // A run started (true) or ended (false): both "Start" buttons follow it,
  // and the window drops its Benchmarks tab for good.
  void runningChanged(bool running);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void SettingsLoaded();
  // "Space free", "Test Directory" and "GiB free" of the drive under test.
  void ShowSpace();
  void AccumulateTotals();
  void ConfirmGiBWritten();
  void ShowSummary();

  PageHost& window_;
  endurance::EnduranceTotals totals_;
};

}  // namespace zv::ui
