// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/ui/settings_page.h"

#include <QAbstractSpinBox>
#include <QButtonGroup>
#include <QCheckBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "store/settings_store.h"
#include "widgets/qt_strings.h"
#include "widgets/spin_field.h"

namespace zv::ui {
namespace {

using store::Setting;
using store::SettingKind;


constexpr std::string_view kRunLengths = "";
constexpr std::string_view kIOmeterGroup = "IOmeter settings";

}  // namespace

// Builds two columns of group boxes with one form per group, turns each Settings-page entry of
// store::kSettings into a control in its group's form, adds the folder fields and the Save button,
// chains the tab order, and then fills every control from the stored values.
SettingsPage::SettingsPage(RunSettings& run, store::SettingsValues& values, QWidget* parent)
    : QWidget(parent), run_(run), values_(values) {
  auto* columns = new QHBoxLayout;
  auto* left = new QVBoxLayout;
  auto* right = new QVBoxLayout;
  columns->addLayout(left, 1);
  columns->addLayout(right, 1);

  // Groups in the order the page shows them; the run lengths have no heading.
  const std::string_view groups[] = {"General settings", kRunLengths, "Endurance settings", "MD5 options",
                                     kIOmeterGroup};
  QHash<QString, QFormLayout*> forms;
  QList<QGroupBox*> left_boxes, right_boxes;
  for (std::string_view group : groups) {
    auto* box = new QGroupBox(ToQString(group), this);
    (group == "General settings" || group == kRunLengths ? left_boxes : right_boxes).append(box);
    // The untitled box gets an object name so that it can still be found by name.
    if (group == kRunLengths) box->setObjectName("BenchmarkRunLengths");
    auto* form = new QFormLayout(box);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    forms.insert(ToQString(group), form);
    (group == "General settings" || group == kRunLengths ? left : right)->addWidget(box);
  }
  for (const Setting& setting : store::kSettings) {
    // settings_ and the change handlers hold references to the table's entries, not copies of
    // them.
    if (setting.page != "Settings") continue;
    settings_.insert(ToQString(setting.control), &setting);
    QFormLayout* form = forms.value(ToQString(setting.group));
    QWidget* control = BuildControl(setting, this);
    // Check boxes and radio groups carry their own caption, so they take a whole row with no label
    // in front.
    if (setting.kind == SettingKind::Check || setting.kind == SettingKind::Radio)
      form->addRow(control);
    else
      form->addRow(ToQString(setting.caption), control);
  }
  // These are added after the table's entries, so they come last in their groups' forms.
  forms.value("Endurance settings")
      ->addRow("Select Endurance test Directory",
               BuildFolderField("DirectoryEdit_Endurance", "<select endurance test directory>", this));
  forms.value("Endurance settings")
      ->addRow("Select log Directory", BuildFolderField("DirectoryEdit_Log", "<select log directory>", this));
  forms.value(ToQString(kIOmeterGroup))
      ->addRow("Select database Directory",
               BuildFolderField("DirectoryEdit_Database", "<select database directory>", this));

  left->addStretch(1);
  right->addStretch(1);
  // No handler is connected to the button here; it sits right-aligned below both columns.
  cxButton14 = new QPushButton("Save settings", this);
  cxButton14->setObjectName("cxButton14");
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(cxButton14);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(columns, 1);
  layout->addLayout(buttons);
  // Tab goes down one column and then the other, as the page reads, not
  // across the columns in the order the entries are declared.
  QWidget* previous = nullptr;
  // findChildren reaches every descendant of each box, left column first, so nested controls are
  // part of the chain too.
  for (const QGroupBox* box : left_boxes + right_boxes) {
    for (QWidget* control : box->findChildren<QWidget*>()) {
      // A spin box's inner line edit is skipped, so Tab stops once on each spin field.
      const bool inside_a_field = qobject_cast<QAbstractSpinBox*>(control->parentWidget()) != nullptr;
      if (!(control->focusPolicy() & Qt::TabFocus) || inside_a_field) continue;
      if (previous) setTabOrder(previous, control);
      previous = control;
    }
  }
  // The Save button ends the tab chain.
  if (previous) setTabOrder(previous, cxButton14);
  ShowValues();
}

// Each control writes back into values_ (and run_ for numbers) on every change, through
// store::SetText or store::SetNumber.
QWidget* SettingsPage::BuildControl(const Setting& setting, QWidget* parent) {
  QWidget* control = nullptr;
  switch (setting.kind) {
    case SettingKind::Text: {
      auto* edit = new QLineEdit(parent);
      edit->setPlaceholderText(ToQString(setting.empty_text));
      // No more than the stored column holds.
      if (setting.max > 0) edit->setMaxLength(int(setting.max));
      connect(edit, &QLineEdit::textChanged, this,
              [this, &setting](const QString& text) { store::SetText(setting, text.toStdString(), values_); });
      control = edit;
      break;
    }
    // This case returns early because the setting's object name goes on the inner line edit, not
    // on the row; ShowValues finds the control by that name and treats it as a QLineEdit.
    case SettingKind::FileName: {
      control = new QWidget(parent);
      auto* row = new QHBoxLayout(control);
      row->setContentsMargins(0, 0, 0, 0);
      auto* edit = new QLineEdit(control);
      edit->setObjectName(ToQString(setting.control));
      edit->setPlaceholderText(ToQString(setting.empty_text));
      auto* browse = new QPushButton("...", control);
      browse->setFixedWidth(32);
      row->addWidget(edit, 1);
      row->addWidget(browse);
      connect(edit, &QLineEdit::textChanged, this,
              [this, &setting](const QString& text) { store::SetText(setting, text.toStdString(), values_); });
      connect(browse, &QPushButton::clicked, this, [this, edit] {
        const QString file = QFileDialog::getOpenFileName(this, "Select file", edit->text());
        // A cancelled dialog returns an empty name, which leaves the edit as it was; a chosen file
        // goes through textChanged and is stored from there.
        if (!file.isEmpty()) edit->setText(file);
      });
      control->setToolTip(ToQString(setting.hint));
      return control;
    }
    case SettingKind::Check: {
      auto* box = new QCheckBox(ToQString(setting.caption), parent);
      connect(box, &QCheckBox::toggled, this,
              [this, &setting](bool on) { store::SetNumber(setting, on ? 1 : 0, run_, values_); });
      control = box;
      break;
    }
    case SettingKind::Spin: {
      auto* spin = new SpinField(setting, parent);
      connect(spin, &SpinField::textChanged, this,
              [this, spin, &setting] { store::SetNumber(setting, spin->value(), run_, values_); });
      return spin;
    }
    case SettingKind::Radio: {
      auto* group = new QGroupBox(ToQString(setting.caption), parent);
      auto* column = new QVBoxLayout(group);
      auto* buttons = new QButtonGroup(group);
      // The button ids are the item indices, so the stored number is the position of the chosen
      // item: the third item stores 2.
      for (int i = 0; i < int(setting.items.size()); ++i) {
        auto* item = new QRadioButton(ToQString(setting.items[i]), group);
        buttons->addButton(item, i);
        column->addWidget(item);
      }
      connect(buttons, &QButtonGroup::idClicked, this, [this, &setting](int index) {
        store::SetNumber(setting, index, run_, values_);
        // The signal is emitted for a click in any radio group.
        emit compressionChanged();
      });
      control = group;
      break;
    }
  }
  // The shared ending for the text, check and radio cases; the file and spin cases have already
  // returned.
  control->setObjectName(ToQString(setting.control));
  control->setToolTip(ToQString(setting.hint));
  return control;
}

QWidget* SettingsPage::BuildFolderField(const QString& name, const QString& empty_text, QWidget* parent) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(name);
  edit->setPlaceholderText(empty_text);
  // Nothing reads these folders: the database and endurance folders are fixed.
  edit->setEnabled(false);
  edit->setToolTip("Select Directory");
  return edit;
}

void SettingsPage::ShowValues() {
  for (const Setting* setting : settings_) {
    QWidget* control = findChild<QWidget*>(ToQString(setting->control));
    // Filling a control would otherwise fire its change handler and write the value straight back
    // into the store.
    const QSignalBlocker block(control);
    switch (setting->kind) {
      case SettingKind::Text:
      case SettingKind::FileName:
        static_cast<QLineEdit*>(control)->setText(QString::fromStdString(store::TextOf(*setting, values_)));
        break;
      case SettingKind::Check:
        static_cast<QCheckBox*>(control)->setChecked(store::NumberOf(*setting, run_, values_) != 0);
        break;
      case SettingKind::Spin: {
        auto* spin = static_cast<SpinField*>(control);
        const int64_t value = store::NumberOf(*setting, run_, values_);
        // An empty "Every n loops" reads 0 and stays empty.
        if (setting->may_be_empty && value == 0)
          spin->clearText();
        else
          spin->setValue(value);
        break;
      }
      case SettingKind::Radio: {
        const auto buttons = control->findChildren<QRadioButton*>();
        const int64_t index = store::NumberOf(*setting, run_, values_);
        // A stored index outside the list of items leaves no button checked.
        if (index >= 0 && index < buttons.size()) buttons[int(index)]->setChecked(true);
        break;
      }
    }
  }
  // Only disabled edits with a matching name are filled here, which are the folder fields; an
  // enabled edit with such a name keeps what the table gave it.
  for (const store::UserStoreText& text : store::kUserStoreTexts)
    if (auto* edit = findChild<QLineEdit*>(ToQString(text.control)); edit && !edit->isEnabled())
      edit->setText(QString::fromStdString(values_.*text.member));
}

}  // namespace zv::ui
