// SPDX-License-Identifier: GPL-3.0-or-later
#include "filedist/ui/file_distribution_page.h"

#include <QCheckBox>
#include <QFile>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/host.h"
#include "filedist/distribution_scan.h"
#include "filedist/ui/file_info_dialog.h"
#include "filedist/ui/file_list_model.h"
#include "widgets/qt_strings.h"

namespace zv::ui {

// Lays out the inputs, buttons, label and memo in a left column, with the file list on the right
// at twice its stretch. The widgets get object names so they can be found by name.
FileDistributionPage::FileDistributionPage(QWidget* parent) : QWidget(parent) {
  auto* layout = new QHBoxLayout(this);
  auto* inputs = new QVBoxLayout;
  auto* form = new QFormLayout;
  Edit1 = new QLineEdit(this);
  Edit1->setObjectName("Edit1");
  Edit2 = new QLineEdit("*.*", this);
  Edit2->setObjectName("Edit2");
  form->addRow("In directory", Edit1);
  form->addRow("File mask", Edit2);
  inputs->addLayout(form);
  // Each box is appended to `inputs` as it is made, so the order of the calls below is the order
  // on screen.
  const auto check = [this, inputs](const char* name, const char* text, bool checked) {
    auto* box = new QCheckBox(text, this);
    box->setObjectName(name);
    box->setChecked(checked);
    inputs->addWidget(box);
    return box;
  };
  cxCheckBox1 = check("cxCheckBox1", "Include subfolders", true);
  CheckBox_AddListBox = check("CheckBox_AddListBox", "AddListBox", false);
  CheckBox2 = check("CheckBox2", "Add database", true);
  scan = new QPushButton("Scan", this);
  scan->setObjectName("cxButton_Scan");
  stop = new QPushButton("Stop", this);
  stop->setObjectName("cxButton_Stop");
  stop->setEnabled(false);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(scan);
  buttons->addWidget(stop);
  inputs->addLayout(buttons);
  lblNumberFound = new QLabel("Files found...", this);
  // The label's object name comes from the same Cell that the scan's SetCaption calls address.
  lblNumberFound->setObjectName(ObjectName(Cell::FilesFound));
  inputs->addWidget(lblNumberFound);
  Memo1 = new QPlainTextEdit(this);
  Memo1->setObjectName("Memo1");
  Memo1->setReadOnly(true);
  // A tab stop is ten 'x' widths wide, so the tab-separated columns of the report line up.
  Memo1->setTabStopDistance(Memo1->fontMetrics().horizontalAdvance(QString(10, 'x')));
  inputs->addWidget(Memo1, 1);
  layout->addLayout(inputs, 1);

  files = new FileListModel(this);
  ListBox1 = new QListView(this);
  ListBox1->setObjectName("ListBox1");
  // Uniform rows: the view never measures a million entries one by one.
  ListBox1->setUniformItemSizes(true);
  // The list only displays paths; double-clicking must open the information dialog, not an editor.
  ListBox1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  ListBox1->setModel(files);
  layout->addWidget(ListBox1, 2);
  connect(ListBox1, &QListView::doubleClicked, this, [this](const QModelIndex& index) { ShowFileInfo(index.row()); });
}

// The list is emptied before the scan so it only ever shows the current run. The folder is encoded
// to the bytes on disk with QFile::encodeName, while the mask goes to fnmatch as UTF-8. "Stop" is
// enabled only for the duration of the call, which processes window messages while it runs.
void FileDistributionPage::Scan(SQLite::Database& db, Host& host) {
  files->Clear();
  const bool list = CheckBox_AddListBox->isChecked();
  const filedist::WalkRequest request{QFile::encodeName(Edit1->text()).toStdString(), Edit2->text().toStdString(),
                                      cxCheckBox1->isChecked()};
  stop->setEnabled(true);
  // Without the "AddListBox" box the callback is empty, and the scan then skips building full
  // paths.
  const filedist::ScanOutcome outcome = filedist::RunDistributionScan(
      db, host, request, list ? std::function<void(std::string_view)>([this](std::string_view path) { files->Append(path); })
                              : nullptr);
  stop->setEnabled(false);
  // The list shows what was stored, and a failed scan stored nothing.
  if (!outcome.ok) {
    files->Clear();
    return;
  }
  // Appends reach the view only in batches of 1000, so the remainder of the last batch is shown
  // here.
  files->Flush();
  // The memo is replaced only on success; a failed scan leaves the previous report in view.
  Memo1->clear();
  QStringList lines;
  for (const std::string& line : outcome.memo) lines.append(ToQString(line));
  Memo1->setPlainText(lines.join('\n'));
}

void FileDistributionPage::ShowFileInfo(int row) {
  // PathAt does not check its row, so the bounds are checked here.
  if (row < 0 || row >= files->rowCount()) return;
  const std::string& path = files->PathAt(row);
  const std::optional<filedist::FileInfoTexts> info = filedist::LookUpFile(path);
  if (!info) return;
  // The dialog shows the path decoded for display, while LookUpFile was given the raw bytes.
  TfrFileInfo dialog(QFile::decodeName(QByteArray(path.data(), qsizetype(path.size()))), *info, this);
  dialog.exec();
}

}  // namespace zv::ui
