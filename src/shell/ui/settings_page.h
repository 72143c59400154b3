// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The "Settings" page, built from the settings table: each entry of the page
// becomes its control (caption, range, step, control default, empty-text
// hint), and every change goes into RunSettings or the settings values at
// once. "Save settings" writes the Settings row; the folder fields are kept
// only in the per-user store and shown disabled.

#include <QHash>
#include <QWidget>
#include <functional>

#include "store/settings_table.h"

class QPushButton;

namespace zv::ui {

class SettingsPage : public QWidget {
  Q_OBJECT

 public:
  SettingsPage(RunSettings& run, store::SettingsValues& values, QWidget* parent = nullptr);

  // Shows the current values (after loading) without running change handlers.
  void ShowValues();

  QPushButton* cxButton14 = nullptr;  // "Save settings"

 signals:
  // The compression level was chosen (also by loading a different one).
  void compressionChanged();

 private:
  QWidget* BuildControl(const store::Setting& setting, QWidget* parent);
  QWidget* BuildFolderField(const QString& name, const QString& empty_text, QWidget* parent);

  RunSettings& run_;
  store::SettingsValues& values_;
  QHash<QString, const store::Setting*> settings_;
};

}  // namespace zv::ui
