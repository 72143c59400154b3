#include "endurance/ui/log_browser.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>

#include "widgets/qt_strings.h"

namespace zv::ui {

LogGridModel::LogGridModel(endurance::LogGrid grid, QObject* parent)
    : QAbstractTableModel(parent), grid_(std::move(grid)), columns_(grid_.VisibleColumns()) {}

int LogGridModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(grid_.RowCount()); }
int LogGridModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(columns_.size()); }

QVariant LogGridModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  const size_t column = columns_[size_t(index.column())];
  if (role == Qt::DisplayRole) return QString::fromStdString(grid_.Text(size_t(index.row()), column));
  if (role == Qt::TextAlignmentRole) {
    const store::LogValue& value = grid_.Value(size_t(index.row()), column);
    return int((value.is_text ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter);
  }
  return {};
}

QVariant LogGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole) return {};
  if (orientation == Qt::Vertical) return section + 1;
  return QString::fromStdString(grid_.layout().columns[columns_[size_t(section)]].heading);
}

void LogGridModel::sort(int column, Qt::SortOrder order) {
  beginResetModel();
  grid_.SortBy(column < 0 ? std::nullopt : std::optional<size_t>(columns_[size_t(column)]), order == Qt::AscendingOrder);
  endResetModel();
}

void LogGridModel::SetFilter(int column, const QString& text) {
  beginResetModel();
  grid_.SetFilter(columns_[size_t(column)], text.toStdString());
  endResetModel();
}

QString LogGridModel::FooterText(int column) const {
  return QString::fromStdString(grid_.FooterText(columns_[size_t(column)]));
}

bool LogGridModel::Filterable(int column) const { return grid_.layout().columns[columns_[size_t(column)]].filterable; }

LogBrowser::LogBrowser(endurance::LogGrid grid, QWidget* parent) : QDialog(parent) {
  const endurance::GridLayout& grid_layout = grid.layout();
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

  filter_row_ = new QWidget(this);
  filter_row_->setObjectName("FilterRow");
  view_ = new QTableView(this);
  view_->setObjectName("cxGrid1");
  view_->setModel(model_);
  view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  view_->setSelectionBehavior(QAbstractItemView::SelectRows);
  view_->setSortingEnabled(true);
  view_->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
  view_->setAlternatingRowColors(true);
  view_->setStyleSheet("QTableView { background: #F4F4F4; alternate-background-color: #E9E9E9; }");
  footer_row_ = new QWidget(this);
  footer_row_->setObjectName("FooterRow");
  for (int c = 0; c < model_->columnCount(); ++c) {
    auto* edit = new QLineEdit(filter_row_);
    edit->setObjectName(QString("Filter_%1").arg(model_->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString()));
    edit->setEnabled(model_->Filterable(c));
    connect(edit, &QLineEdit::textChanged, this, [this, c](const QString& text) {
      model_->SetFilter(c, text);
      ShowFooters();
    });
    filters_.push_back(edit);
    auto* footer = new QLabel(footer_row_);
    footer->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    footers_.push_back(footer);
  }
  const int row_height = filters_.empty() ? 24 : filters_[0]->sizeHint().height();
  filter_row_->setFixedHeight(row_height);
  footer_row_->setFixedHeight(row_height);
  layout->addWidget(filter_row_);
  layout->addWidget(view_, 1);
  layout->addWidget(footer_row_);

  // The record navigator: movement only.
  auto* navigator = new QHBoxLayout;
  const auto move_to = [this](auto row_of) {
    const int rows = model_->rowCount();
    if (rows == 0) return;
    const int current = view_->currentIndex().isValid() ? view_->currentIndex().row() : 0;
    view_->selectRow(std::clamp(row_of(current, rows), 0, rows - 1));
  };
  const std::pair<const char*, std::function<int(int, int)>> kMoves[] = {
      {"|<", [](int, int) { return 0; }},
      {"<", [](int current, int) { return current - 1; }},
      {">", [](int current, int) { return current + 1; }},
      {">|", [](int, int rows) { return rows - 1; }}};
  for (const auto& [caption, row_of] : kMoves) {
    auto* button = new QPushButton(caption, this);
    button->setMaximumWidth(40);
    connect(button, &QPushButton::clicked, this, [move_to, row_of = row_of] { move_to(row_of); });
    navigator->addWidget(button);
  }
  navigator->addStretch(1);
  layout->addLayout(navigator);

  QHeaderView* header = view_->horizontalHeader();
  connect(header, &QHeaderView::sectionResized, this, &LogBrowser::AlignRows);
  connect(view_->horizontalScrollBar(), &QScrollBar::valueChanged, this, &LogBrowser::AlignRows);
  connect(model_, &QAbstractItemModel::modelReset, this, &LogBrowser::ShowFooters);
  connect(cxButton1, &QPushButton::clicked, this, [this] { ExportTo(ask_file_name ? ask_file_name() : AskFileName()); });
  connect(cxButton2, &QPushButton::clicked, this, &QDialog::accept);
  ShowFooters();
}

QString LogBrowser::AskFileName() {
  QFileDialog dialog(this, "Save results", "Endurance", "Excel (*.xlsx)");
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setDefaultSuffix("xlsx");
  dialog.setSizeGripEnabled(true);
  return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty() ? dialog.selectedFiles().first()
                                                                                  : QString();
}

bool LogBrowser::ExportTo(const QString& path) {
  if (path.isEmpty()) return false;
  const std::string problem = model_->grid().ExportToXlsx(path.toStdString());
  if (problem.empty()) return true;
  QMessageBox::critical(this, kApplicationTitle, QString::fromStdString(problem));
  return false;
}

void LogBrowser::ShowFooters() {
  for (int c = 0; c < int(footers_.size()); ++c) footers_[size_t(c)]->setText(model_->FooterText(c));
}

void LogBrowser::AlignRows() {
  QHeaderView* header = view_->horizontalHeader();
  const int left = view_->verticalHeader()->width() + view_->frameWidth();
  for (int c = 0; c < int(filters_.size()); ++c) {
    const int x = left + header->sectionViewportPosition(c);
    const int width = header->sectionSize(c);
    filters_[size_t(c)]->setGeometry(x, 0, width, filter_row_->height());
    footers_[size_t(c)]->setGeometry(x, 0, width - 4, footer_row_->height());
  }
}

void LogBrowser::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  AlignRows();
}

void LogBrowser::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  AlignRows();
}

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
