// SPDX-License-Identifier: GPL-3.0-or-later
#include "endurance/ui/log_browser.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "widgets/filter_grid.h"
#include "widgets/mnemonics.h"
#include "widgets/qt_strings.h"

namespace zv::ui {

LogGridModel::LogGridModel(endurance::LogGrid grid, QObject* parent)
    : QAbstractTableModel(parent), grid_(std::move(grid)), columns_(grid_.VisibleColumns()) {}

// A flat table: any valid parent has no children.
int LogGridModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(grid_.RowCount()); }
int LogGridModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(columns_.size()); }

QVariant LogGridModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  // Translates the view's column into the grid's column before every lookup into the grid.
  const size_t column = columns_[size_t(index.column())];
  if (role == Qt::DisplayRole) return QString::fromStdString(grid_.Text(size_t(index.row()), column));
  if (role == Qt::TextAlignmentRole) {
    const store::LogValue& value = grid_.Value(size_t(index.row()), column);
    // Text values are left-aligned and all other values right-aligned, both vertically centred.
    return int((value.is_text ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter);
  }
  return {};
}

QVariant LogGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole) return {};
  // The vertical header shows 1-based row numbers; for example, section 0 is shown as 1.
  if (orientation == Qt::Vertical) return section + 1;
  return QString::fromStdString(grid_.layout().columns[columns_[size_t(section)]].heading);
}

void LogGridModel::sort(int column, Qt::SortOrder order) {
  beginResetModel();
  // A column of -1, as sent when the sort indicator is cleared, becomes nullopt. The reset around
  // the call lets views drop their row indexes after the grid reorders.
  grid_.SortBy(column < 0 ? std::nullopt : std::optional<size_t>(columns_[size_t(column)]), order == Qt::AscendingOrder);
  endResetModel();
}

void LogGridModel::SetFilter(int column, const QString& text) {
  beginResetModel();
  // Also a reset, because filtering changes the row count; the modelReset connection then
  // refreshes the footers.
  grid_.SetFilter(columns_[size_t(column)], text.toStdString());
  endResetModel();
}

QString LogGridModel::FooterText(int column) const {
  return QString::fromStdString(grid_.FooterText(columns_[size_t(column)]));
}

bool LogGridModel::Filterable(int column) const { return grid_.layout().columns[columns_[size_t(column)]].filterable; }

LogBrowser::LogBrowser(endurance::LogGrid grid, QWidget* parent) : QDialog(parent) {
  const endurance::GridLayout& grid_layout = grid.layout();
  // Picks the object name by comparing the layout's address with the Endurance layout, which is an
  // identity test rather than a comparison of contents.
  setObjectName(&grid_layout == &endurance::EnduranceLogGridLayout() ? "TEnduranceResulstForm" : "TEnt_Endurance_Browser");
  setWindowTitle(QString::fromStdString(grid_layout.caption));
  resize(grid_layout.width, grid_layout.height);
  setModal(true);
  model_ = new LogGridModel(std::move(grid), this);

  auto* layout = new QVBoxLayout(this);
  auto* panel = new QHBoxLayout;
  cxButton1 = new QPushButton("Export to Excel", this);
  cxButton1->setObjectName("cxButton1");
  cxButton2 = new QPushButton("Close", this);
  cxButton2->setObjectName("cxButton2");
  panel->addWidget(cxButton1);
  panel->addWidget(cxButton2);
  panel->addStretch(1);
  layout->addLayout(panel);

  grid_ = new FilterGrid(this);
  QTableView* view = grid_->view();
  view->setObjectName("cxGrid1");
  view->setModel(model_);
  view->setEditTriggers(QAbstractItemView::NoEditTriggers);
  view->setSelectionBehavior(QAbstractItemView::SelectRows);
  view->setSortingEnabled(true);
  // Clears the sort indicator so that no heading shows as sorted when the browser opens.
  view->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
  view->setAlternatingRowColors(true);
  // Each column at least as wide as its heading; the rows come later.
  view->resizeColumnsToContents();
  grid_->AddColumnStrips();
  // Each filter edit is named "Filter_" plus its heading and is disabled for columns the layout
  // marks as not filterable. Footers are right-aligned to match the numbers.
  for (int c = 0; c < model_->columnCount(); ++c) {
    QLineEdit* edit = grid_->filterEdit(c);
    edit->setObjectName(QString("Filter_%1").arg(model_->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString()));
    edit->setEnabled(model_->Filterable(c));
    grid_->footerLabel(c)->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  }
  layout->addWidget(grid_, 1);

  connect(grid_, &FilterGrid::filterChanged, this, [this](int column, const QString& text) {
    model_->SetFilter(column, text);
    ShowFooters();
  });
  // Sorting and filtering both reset the model, so this connection refreshes the footers after
  // each.
  connect(model_, &QAbstractItemModel::modelReset, this, &LogBrowser::ShowFooters);
  // A set ask_file_name hook replaces the save dialog.
  connect(cxButton1, &QPushButton::clicked, this, [this] { ExportTo(ask_file_name ? ask_file_name() : AskFileName()); });
  connect(cxButton2, &QPushButton::clicked, this, &QDialog::accept);
  ShowFooters();
  AssignMnemonics(this);
}

QString LogBrowser::AskFileName() {
  QFileDialog dialog(this, "Save results", "Endurance", "Excel (*.xlsx)");
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setDefaultSuffix("xlsx");
  dialog.setSizeGripEnabled(true);
  // A cancelled dialog, or one with no selection, yields an empty string, which ExportTo treats as
  // nothing to export.
  return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty() ? dialog.selectedFiles().first()
                                                                                  : QString();
}

bool LogBrowser::ExportTo(const QString& path) {
  if (path.isEmpty()) return false;
  const endurance::ExportOutcome outcome = model_->grid().ExportToXlsx(path.toStdString());
  // A non-empty problem text means the export failed; it is shown in an error box and false is
  // returned.
  if (!outcome.problem.empty()) {
    QMessageBox::critical(this, kApplicationTitle, QString::fromStdString(outcome.problem));
    return false;
  }
  // An information note appears only when the export produced more than one sheet.
  if (outcome.sheets > 1) QMessageBox::information(this, kApplicationTitle, QString::fromStdString(SheetsNote(outcome)));
  return true;
}

void LogBrowser::ShowFooters() {
  // Loops over the strip's column count and asks the model for each column's footer text.
  for (int c = 0; c < grid_->stripColumns(); ++c) grid_->SetFooter(c, model_->FooterText(c));
}

QTableView* LogBrowser::view() const { return grid_->view(); }
QLineEdit* LogBrowser::filterEdit(int column) const { return grid_->filterEdit(column); }
QLabel* LogBrowser::footerLabel(int column) const { return grid_->footerLabel(column); }

// Loads a fresh grid from the database on each call and blocks in exec until the dialog closes.
// Load errors and construction errors are both shown in an error box rather than propagated.
void ShowLogBrowser(LogKind kind, SQLite::Database& db, QWidget* parent) {
  try {
    LogBrowser browser(kind == LogKind::Endurance ? endurance::LogGrid::EnduranceLog(db)
                                                  : endurance::LogGrid::EEndurance(db),
                       parent);
    browser.exec();
  } catch (const std::exception& error) {
    QMessageBox::critical(parent, kApplicationTitle, QString::fromStdString(error.what()));
  }
}

}  // namespace zv::ui
