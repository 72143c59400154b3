// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A read-only table of texts with column captions: the history grids. Given
// a source of pages, it holds the rows read so far and reads the next page
// when the view is scrolled to its end, so a grid over a store of years opens
// at once and holds what was looked at.

#include <QAbstractTableModel>
#include <QStringList>
#include <QVector>

#include <functional>

namespace zv::ui {

class TextTableModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  explicit TextTableModel(QStringList captions, QObject* parent = nullptr)
      : QAbstractTableModel(parent), captions_(std::move(captions)) {}

  void SetRows(QVector<QStringList> rows) {
    beginResetModel();
    rows_ = std::move(rows);
    next_page_ = nullptr;
    endResetModel();
  }

  // The rows come from `next_page`, called with the number of rows read so
  // far; a page shorter than `page_size` is the last. Reads the first page.
  using PageSource = std::function<QVector<QStringList>(int rows_read)>;
  void SetPages(PageSource next_page, int page_size) {
    SetRows({});
    next_page_ = std::move(next_page);
    page_size_ = page_size;
    fetchMore({});
  }

  bool canFetchMore(const QModelIndex& parent) const override { return !parent.isValid() && next_page_ != nullptr; }
  void fetchMore(const QModelIndex& parent) override {
    if (!canFetchMore(parent)) return;
    QVector<QStringList> page = next_page_(int(rows_.size()));
    if (page.size() < page_size_) next_page_ = nullptr;
    if (page.isEmpty()) return;
    beginInsertRows({}, int(rows_.size()), int(rows_.size() + page.size() - 1));
    rows_.append(std::move(page));
    endInsertRows();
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
  PageSource next_page_;
  int page_size_ = 0;
};

}  // namespace zv::ui
