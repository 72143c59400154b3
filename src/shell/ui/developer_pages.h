// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The developer pages "Filesystem" and "WMI": tools for looking at the
// machine the way the benchmark sees it. Their tabs show only in developer
// mode; the menu reaches them always.

#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTableWidget;

namespace zv {
struct WmiGrid;
}

namespace zv::ui {

class FileSystemPage : public QWidget {
  Q_OBJECT

 public:
  explicit FileSystemPage(QWidget* parent = nullptr);

  QPushButton* cxButton9 = nullptr;     // timer check
  QPushButton* Button5 = nullptr;       // "Write 4K testfile"
  QPushButton* CheckDrives = nullptr;   // "Check drives"
  QPushButton* SystemInfo = nullptr;    // "System Info"
  QPushButton* TestSmart = nullptr;     // "test SMART": the 320 Series host writes
  QPlainTextEdit* Memo2 = nullptr;
  QPlainTextEdit* Memo3 = nullptr;
  QPlainTextEdit* Memo4 = nullptr;
  QComboBox* ComboBox1 = nullptr;
  QLabel* Label8 = nullptr;
  QLabel* Label9 = nullptr;
  QLabel* Label10 = nullptr;
  QLineEdit* Edit4 = nullptr;  // stages the clipboard line
};

class WmiPage : public QWidget {
  Q_OBJECT

 public:
  explicit WmiPage(QWidget* parent = nullptr);

  // Lays an answer into StringGrid1 turned on its side: column 0 the row
  // numbers, column 1 the header row, column 1 + k instance k.
  void ShowSideways(const WmiGrid& grid);

  QTableWidget* StringGrid1 = nullptr;
  QSpinBox* SpinEdit1 = nullptr;
  QList<QPushButton*> query_buttons;  // in the order of their statement numbers
  QPushButton* CheckDrives = nullptr;
  QPushButton* TestPartitions = nullptr;
  QPushButton* Test320 = nullptr;  // "320 test": presses "test SMART"
};

}  // namespace zv::ui
