// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The "File Distribution" page: the folder, mask and options, "Scan" and
// "Stop", the list of files found, the found label and the report memo. A
// double-click on a listed file opens its information dialog.

#include <QWidget>
#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListView;
class QPlainTextEdit;
class QPushButton;

namespace SQLite {
class Database;
}

namespace zv {
class Host;
}

namespace zv::ui {

class FileListModel;

class FileDistributionPage : public QWidget {
  Q_OBJECT

 public:
  // "In directory" starts empty; the window sets the drive under test's
  // folder.
  explicit FileDistributionPage(QWidget* parent = nullptr);

  // "Scan" with the page's inputs; the found label and the stop request are
  // reached through `host`, which "Stop" is for while the scan runs.
  void Scan(SQLite::Database& db, Host& host);
  // The information dialog of the listed file at `row`, modally; nothing
  // when the file no longer exists.
  void ShowFileInfo(int row);

  QLineEdit* Edit1;                // "In directory"
  QLineEdit* Edit2;                // "File mask"
  QCheckBox* cxCheckBox1;          // "Include subfolders"
  QCheckBox* CheckBox_AddListBox;  // "AddListBox"
  QCheckBox* CheckBox2;            // "Add database" (rows are always stored)
  QPushButton* scan;
  QPushButton* stop;
  QListView* ListBox1;
  QLabel* lblNumberFound;
  QPlainTextEdit* Memo1;
  FileListModel* files;
};

}  // namespace zv::ui
