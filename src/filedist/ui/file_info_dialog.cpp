// SPDX-License-Identifier: GPL-3.0-or-later
#include "filedist/ui/file_info_dialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "widgets/qt_strings.h"

namespace zv::ui {
namespace {

// Width in pixels that the path label is elided to and kept at, at least.
constexpr int kPathWidth = 420;

// Makes a label whose text can be selected and copied, named so it can be found by object name.
QLabel* Value(const char* name, const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(name);
  label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  return label;
}

}  // namespace

TfrFileInfo::TfrFileInfo(const QString& listed_path, const filedist::FileInfoTexts& info, QWidget* parent)
    : QDialog(parent) {
  setObjectName("frFileInfo");
  setWindowTitle("frFileInfo");
  auto* layout = new QVBoxLayout(this);
  // A long path keeps its start and its file name, losing the middle. The tooltip shows it in
  // full.
  lblFile_ = Value("lblFile", fontMetrics().elidedText(listed_path, Qt::ElideMiddle, kPathWidth), this);
  lblFile_->setToolTip(listed_path);
  lblFile_->setMinimumWidth(kPathWidth);
  layout->addWidget(lblFile_);
  auto* form = new QFormLayout;
  form->addRow("Name", Value("lblName", ToQString(info.name), this));
  form->addRow("Size", Value("lblSize", ToQString(info.size), this));
  form->addRow("Modified", Value("lblModified", ToQString(info.modified), this));
  form->addRow("ShortName", Value("lblShortName", ToQString(info.short_name), this));
  layout->addLayout(form);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
  // The Close button emits `rejected`, so closing ends exec() by reject.
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
}

}  // namespace zv::ui
