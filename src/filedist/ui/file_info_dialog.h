// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The file-information dialog of the File Distribution list ("frFileInfo").

#include <QDialog>

#include "filedist/distribution_scan.h"

class QLabel;

namespace zv::ui {

class TfrFileInfo : public QDialog {
  Q_OBJECT

 public:
  TfrFileInfo(const QString& listed_path, const filedist::FileInfoTexts& info, QWidget* parent = nullptr);

 private:
  QLabel* lblFile_;
};

}  // namespace zv::ui
