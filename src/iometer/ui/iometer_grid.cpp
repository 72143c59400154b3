#include "iometer/ui/iometer_grid.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>

#include "widgets/qt_strings.h"

namespace zv::ui {
namespace {

// Numbers sort as numbers, not as their texts.
constexpr int kSortRole = Qt::UserRole;

QString DisplayString(const store::GridValue& value, iometer::DisplayFormat format) {
  return QString::fromStdString(iometer::DisplayText(value, format));
}

}  // namespace

IometerGridModel::IometerGridModel(std::vector<iometer::GridColumn> columns, QObject* parent)
    : QAbstractTableModel(parent), columns_(std::move(columns)), source_(columns_.size(), -1) {}

void IometerGridModel::SetRows(store::GridRows rows) {
  beginResetModel();
  rows_ = std::move(rows);
  for (size_t c = 0; c < columns_.size(); ++c) source_[c] = iometer::ColumnIndex(rows_.columns, columns_[c].name);
  endResetModel();
}

store::GridValue IometerGridModel::Value(int row, std::string_view name) const {
  const int at = iometer::ColumnIndex(rows_.columns, name);
  if (row < 0 || row >= rowCount() || at < 0) return {};
  return rows_.rows[static_cast<size_t>(row)][static_cast<size_t>(at)];
}

int IometerGridModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.rows.size());
}

int IometerGridModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

QVariant IometerGridModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || source_[static_cast<size_t>(index.column())] < 0) return {};
  const store::GridValue& value =
      rows_.rows[static_cast<size_t>(index.row())][static_cast<size_t>(source_[static_cast<size_t>(index.column())])];
  const iometer::GridColumn& column = columns_[static_cast<size_t>(index.column())];
  switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
      return DisplayString(value, column.format);
    case Qt::EditRole:
      return DisplayString(value, iometer::DisplayFormat::Plain);
    case kSortRole:
      if (const auto* number = std::get_if<int64_t>(&value)) return qlonglong{*number};
      if (const auto* real = std::get_if<double>(&value)) return *real;
      if (const auto* text = std::get_if<std::string>(&value)) return QString::fromStdString(*text);
      return {};
    case Qt::TextAlignmentRole:
      return std::holds_alternative<std::string>(value) ? QVariant(Qt::AlignLeft | Qt::AlignVCenter)
                                                        : QVariant(Qt::AlignRight | Qt::AlignVCenter);
    default:
      return {};
  }
}

QVariant IometerGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole) return {};
  if (orientation == Qt::Vertical) return section + 1;
  return ToQString(columns_[static_cast<size_t>(section)].caption);
}

Qt::ItemFlags IometerGridModel::flags(const QModelIndex& index) const {
  Qt::ItemFlags flags = QAbstractTableModel::flags(index);
  if (editor_ && index.isValid()) {
    const std::string name(columns_[static_cast<size_t>(index.column())].name);
    if (store::IsEditableEntryColumn(name)) flags |= Qt::ItemIsEditable;
  }
  return flags;
}

bool IometerGridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (!editor_ || role != Qt::EditRole || !index.isValid()) return false;
  const int at = source_[static_cast<size_t>(index.column())];
  if (at < 0) return false;
  const std::string name(columns_[static_cast<size_t>(index.column())].name);
  const store::GridValue typed = store::TypedEntryValue(name, value.toString().toStdString());
  if (!editor_(index.row(), name, typed)) return false;
  rows_.rows[static_cast<size_t>(index.row())][static_cast<size_t>(at)] = typed;
  emit dataChanged(index, index);
  return true;
}

void IometerRowFilter::SetColumnFilter(int column, const QString& text) {
  if (text.isEmpty())
    filters_.remove(column);
  else
    filters_[column] = text;
  invalidateFilter();
}

bool IometerRowFilter::filterAcceptsRow(int source_row, const QModelIndex& source_parent) const {
  for (auto it = filters_.cbegin(); it != filters_.cend(); ++it) {
    const QString text = sourceModel()->index(source_row, it.key(), source_parent).data().toString();
    if (!text.contains(it.value(), Qt::CaseInsensitive)) return false;
  }
  return true;
}

IometerGrid::IometerGrid(IometerGridModel* model, const QString& footer_column, QWidget* parent)
    : QWidget(parent), model_(model) {
  model_->setParent(this);
  filter_ = new IometerRowFilter(this);
  filter_->setSourceModel(model_);
  filter_->setSortRole(kSortRole);

  filter_strip_ = new QWidget(this);
  filter_strip_->setObjectName("FilterRow");
  view_ = new QTableView(this);
  view_->setModel(filter_);
  view_->setSortingEnabled(true);
  view_->sortByColumn(-1, Qt::AscendingOrder);  // the query's order until a heading is clicked
  view_->setSelectionBehavior(QAbstractItemView::SelectRows);
  view_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  view_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                         QAbstractItemView::AnyKeyPressed);
  footer_strip_ = new QWidget(this);
  footer_ = new QLabel(footer_strip_);
  footer_->setObjectName("FooterCount");

  footer_column_ = 0;
  for (int c = 0; c < model_->columnCount(); ++c) {
    const iometer::GridColumn& column = model_->columns()[static_cast<size_t>(c)];
    auto* edit = new QLineEdit(filter_strip_);
    edit->setObjectName(ToQString(column.name));
    edit->setPlaceholderText("filter");
    connect(edit, &QLineEdit::textChanged, this, [this, c](const QString& text) {
      filter_->SetColumnFilter(c, text);
      ShowCount();
    });
    filter_edits_.push_back(edit);
    if (edit->objectName() == footer_column) footer_column_ = c;
    if (column.hidden) view_->setColumnHidden(c, true);
  }
  filter_strip_->setFixedHeight(filter_edits_.empty() ? 0 : filter_edits_.front()->sizeHint().height());
  footer_strip_->setFixedHeight(footer_->sizeHint().height() + 4);

  // Navigator: moves the current row; rows are never inserted or deleted here.
  auto* navigator = new QHBoxLayout;
  const auto step = [this](const QString& text, const QString& name, std::function<int(int, int)> target) {
    auto* button = new QPushButton(text, this);
    button->setObjectName(name);
    button->setMaximumWidth(36);
    connect(button, &QPushButton::clicked, this, [this, target] {
      const int rows = filter_->rowCount();
      if (rows == 0) return;
      const int row = std::clamp(target(view_->currentIndex().row(), rows), 0, rows - 1);
      view_->setCurrentIndex(filter_->index(row, std::max(0, view_->currentIndex().column())));
    });
    return button;
  };
  navigator->addWidget(step("|<", "NavigatorFirst", [](int, int) { return 0; }));
  navigator->addWidget(step("<", "NavigatorPrior", [](int row, int) { return row - 1; }));
  navigator->addWidget(step(">", "NavigatorNext", [](int row, int) { return row + 1; }));
  navigator->addWidget(step(">|", "NavigatorLast", [](int, int rows) { return rows - 1; }));
  navigator->addStretch(1);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(filter_strip_);
  layout->addWidget(view_, 1);
  layout->addWidget(footer_strip_);
  layout->addLayout(navigator);

  QHeaderView* header = view_->horizontalHeader();
  connect(header, &QHeaderView::sectionResized, this, &IometerGrid::LayOutStrips);
  connect(header, &QHeaderView::sectionMoved, this, &IometerGrid::LayOutStrips);
  connect(header, &QHeaderView::geometriesChanged, this, &IometerGrid::LayOutStrips);
  connect(view_->horizontalScrollBar(), &QScrollBar::valueChanged, this, &IometerGrid::LayOutStrips);
  connect(model_, &QAbstractItemModel::modelReset, this, &IometerGrid::ShowCount);
  connect(view_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex&) { emit currentRowChanged(CurrentRow()); });
  ShowCount();
}

QLineEdit* IometerGrid::FilterEdit(const QString& column) const {
  for (QLineEdit* edit : filter_edits_)
    if (edit->objectName() == column) return edit;
  return nullptr;
}

int IometerGrid::CurrentRow() const {
  const QModelIndex current = view_->currentIndex();
  return current.isValid() ? filter_->mapToSource(current).row() : -1;
}

// The filter edits and the footer sit over and under their columns.
void IometerGrid::LayOutStrips() {
  QHeaderView* header = view_->horizontalHeader();
  const int left = view_->frameWidth() + view_->verticalHeader()->width();
  for (int c = 0; c < static_cast<int>(filter_edits_.size()); ++c) {
    QLineEdit* edit = filter_edits_[static_cast<size_t>(c)];
    edit->setVisible(!header->isSectionHidden(c));
    edit->setGeometry(left + header->sectionViewportPosition(c), 0, header->sectionSize(c), filter_strip_->height());
  }
  footer_->setGeometry(left + header->sectionViewportPosition(footer_column_), 2,
                       std::max(header->sectionSize(footer_column_), footer_->sizeHint().width()),
                       footer_->sizeHint().height());
}

void IometerGrid::ShowCount() {
  footer_->setText(QString::number(filter_->rowCount()));
  footer_->adjustSize();
  LayOutStrips();
}

}  // namespace zv::ui
