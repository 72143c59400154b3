// SPDX-License-Identifier: GPL-3.0-or-later
#include "iometer/ui/iometer_grid.h"

#include <QLabel>
#include <QLineEdit>
#include <QTableView>

#include "widgets/qt_strings.h"

namespace zv::ui {
namespace {

// Numbers sort as numbers, not as their texts.
constexpr int kSortRole = Qt::UserRole;

// Formats a cell through iometer::DisplayText in the given format, so the grid, its tooltips and
// its editor share one text conversion.
QString DisplayString(const store::GridValue& value, iometer::DisplayFormat format) {
  return QString::fromStdString(iometer::DisplayText(value, format));
}

}  // namespace

// source_ is built from columns_.size() and not from the moved-from parameter; this works because
// columns_ is declared before source_ in the class. Every entry starts at -1, so each cell is
// empty until SetRows maps the columns.
IometerGridModel::IometerGridModel(std::vector<iometer::GridColumn> columns, QObject* parent)
    : QAbstractTableModel(parent), columns_(std::move(columns)), source_(columns_.size(), -1) {}

void IometerGridModel::SetRows(store::GridRows rows) {
  beginResetModel();
  rows_ = std::move(rows);
  // Each shown column is looked up by name in the new query's columns, so a query may order its
  // columns freely or leave some out; a shown column the query lacks maps to -1 and its cells stay
  // empty.
  for (size_t c = 0; c < columns_.size(); ++c) source_[c] = iometer::ColumnIndex(rows_.columns, columns_[c].name);
  endResetModel();
}

// Looks the name up among the query's own columns, not the shown ones, so hidden or unshown query
// columns can be read too; a row of -1 (no current row) or an unknown name gives monostate.
store::GridValue IometerGridModel::Value(int row, std::string_view name) const {
  const int at = iometer::ColumnIndex(rows_.columns, name);
  if (row < 0 || row >= rowCount() || at < 0) return {};
  return rows_.rows[static_cast<size_t>(row)][static_cast<size_t>(at)];
}

int IometerGridModel::rowCount(const QModelIndex& parent) const {
  // A flat table: only the invisible root has children.
  return parent.isValid() ? 0 : static_cast<int>(rows_.rows.size());
}

int IometerGridModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

QVariant IometerGridModel::data(const QModelIndex& index, int role) const {
  // A shown column that the current query lacks yields an empty QVariant for every role.
  if (!index.isValid() || source_[static_cast<size_t>(index.column())] < 0) return {};
  const store::GridValue& value =
      rows_.rows[static_cast<size_t>(index.row())][static_cast<size_t>(source_[static_cast<size_t>(index.column())])];
  const iometer::GridColumn& column = columns_[static_cast<size_t>(index.column())];
  switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
      return DisplayString(value, column.format);
    case Qt::EditRole:
      // The editor starts from the plain text, which TypedEntryValue in setData parses back into a
      // typed value.
      return DisplayString(value, iometer::DisplayFormat::Plain);
    // Numbers are returned as native numbers so the proxy sorts 9 before 10; as texts "10" would
    // sort first. A monostate cell gives an empty QVariant.
    case kSortRole:
      if (const auto* number = std::get_if<int64_t>(&value)) return qlonglong{*number};
      if (const auto* real = std::get_if<double>(&value)) return *real;
      if (const auto* text = std::get_if<std::string>(&value)) return QString::fromStdString(*text);
      return {};
    case Qt::TextAlignmentRole:
      // Texts align left; numbers and empty cells align right.
      return std::holds_alternative<std::string>(value) ? QVariant(Qt::AlignLeft | Qt::AlignVCenter)
                                                        : QVariant(Qt::AlignRight | Qt::AlignVCenter);
    default:
      return {};
  }
}

QVariant IometerGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole) return {};
  // Rows are numbered from 1.
  if (orientation == Qt::Vertical) return section + 1;
  return ToQString(columns_[static_cast<size_t>(section)].caption);
}

Qt::ItemFlags IometerGridModel::flags(const QModelIndex& index) const {
  Qt::ItemFlags flags = QAbstractTableModel::flags(index);
  // A cell is editable only when an editor is set and store::IsEditableEntryColumn accepts its
  // column's name.
  if (editor_ && index.isValid()) {
    const std::string name(columns_[static_cast<size_t>(index.column())].name);
    if (store::IsEditableEntryColumn(name)) flags |= Qt::ItemIsEditable;
  }
  return flags;
}

bool IometerGridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  // The in-memory row is changed only after the editor reports the value stored, so a refused or
  // failed store leaves the cell showing its old value.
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

// An empty text drops the column's condition; invalidateFilter then re-runs filterAcceptsRow over
// every row.
void IometerRowFilter::SetColumnFilter(int column, const QString& text) {
  if (text.isEmpty())
    filters_.remove(column);
  else
    filters_[column] = text;
  invalidateFilter();
}

bool IometerRowFilter::filterAcceptsRow(int source_row, const QModelIndex& source_parent) const {
  for (auto it = filters_.cbegin(); it != filters_.cend(); ++it) {
    // Compares against the display text, so a filter matches the formatted value the user sees;
    // every condition must match, so one miss rejects the row.
    const QString text = sourceModel()->index(source_row, it.key(), source_parent).data().toString();
    if (!text.contains(it.value(), Qt::CaseInsensitive)) return false;
  }
  return true;
}

IometerGrid::IometerGrid(IometerGridModel* model, const QString& footer_column, QWidget* parent)
    : FilterGrid(parent), model_(model) {
  // The grid takes the model as a Qt child; the proxy sorts by kSortRole so numbers sort
  // numerically.
  model_->setParent(this);
  filter_ = new IometerRowFilter(this);
  filter_->setSourceModel(model_);
  filter_->setSortRole(kSortRole);

  QTableView* grid = view();
  grid->setModel(filter_);
  grid->setSortingEnabled(true);
  grid->sortByColumn(-1, Qt::AscendingOrder);  // the query's order until a heading is clicked
  grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
  grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                        QAbstractItemView::AnyKeyPressed);
  // filterEdit(c) is read below, after the strips are added.
  AddColumnStrips();
  for (int c = 0; c < model_->columnCount(); ++c) {
    const iometer::GridColumn& column = model_->columns()[static_cast<size_t>(c)];
    QLineEdit* edit = filterEdit(c);
    // The edit is named after the query column, which lets FilterEdit and footer_column find it by
    // name; when no column matches, the count stays under the first column.
    edit->setObjectName(ToQString(column.name));
    edit->setPlaceholderText("filter");
    if (edit->objectName() == footer_column) footer_column_ = c;
    if (column.hidden) grid->setColumnHidden(c, true);
  }
  if (stripColumns() > 0) footer()->setObjectName("FooterCount");
  connect(this, &FilterGrid::filterChanged, this, [this](int column, const QString& text) {
    filter_->SetColumnFilter(column, text);
    ShowCount();
  });
  connect(model_, &QAbstractItemModel::modelReset, this, &IometerGrid::ShowCount);
  connect(grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex&) { emit currentRowChanged(CurrentRow()); });
  ShowCount();
}

QLineEdit* IometerGrid::FilterEdit(const QString& column) const {
  // Linear search by object name; null when no filter edit carries that name.
  for (int c = 0; c < stripColumns(); ++c)
    if (filterEdit(c)->objectName() == column) return filterEdit(c);
  return nullptr;
}

int IometerGrid::CurrentRow() const {
  const QModelIndex current = view()->currentIndex();
  // Maps through the proxy, so callers can index the model's rows even while the view is sorted or
  // filtered.
  return current.isValid() ? filter_->mapToSource(current).row() : -1;
}

void IometerGrid::ShowCount() {
  // Counts the proxy's rows, i.e. only those passing every column filter.
  if (stripColumns() > 0) SetFooter(footer_column_, QString::number(filter_->rowCount()));
}

}  // namespace zv::ui
