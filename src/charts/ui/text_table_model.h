#pragma once
// A read-only table of texts with column captions: the history grids.

#include <QAbstractTableModel>
#include <QStringList>
#include <QVector>

namespace zv::ui {

class TextTableModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  explicit TextTableModel(QStringList captions, QObject* parent = nullptr)
      : QAbstractTableModel(parent), captions_(std::move(captions)) {}

  void SetRows(QVector<QStringList> rows) {
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
  }

  int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(rows_.size()); }
  int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(captions_.size()); }
  QVariant data(const QModelIndex& index, int role) const override {
    if (role != Qt::DisplayRole || !index.isValid()) return {};
    return rows_[index.row()].value(index.column());
  }
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    if (role != Qt::DisplayRole) return {};
    return orientation == Qt::Horizontal ? QVariant(captions_.value(section)) : QVariant(section + 1);
  }
  Qt::ItemFlags flags(const QModelIndex& index) const override {
    return index.isValid() ? Qt::ItemIsSelectable | Qt::ItemIsEnabled : Qt::NoItemFlags;
  }

 private:
  QStringList captions_;
  QVector<QStringList> rows_;
};

}  // namespace zv::ui
