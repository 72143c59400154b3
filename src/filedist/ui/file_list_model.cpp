// SPDX-License-Identifier: GPL-3.0-or-later
#include "filedist/ui/file_list_model.h"

#include <QFile>

namespace zv::ui {

// A full model reset, so the view drops all rows at once, and `shown_` returns to 0 with the
// paths.
void FileListModel::Clear() {
  beginResetModel();
  paths_.clear();
  shown_ = 0;
  endResetModel();
}

// The path is stored at once. The view is told only when 1000 paths are waiting, so it hears of a
// batch rather than of each file.
void FileListModel::Append(std::string_view path) {
  paths_.emplace_back(path);
  if (paths_.size() - shown_ >= 1000) Flush();
}

void FileListModel::Flush() {
  if (shown_ == paths_.size()) return;
  // With `shown_` at 2000 and 2700 paths, rows 2000 to 2699 are announced. `shown_` must change
  // between begin and end so that rowCount matches what is announced.
  beginInsertRows({}, int(shown_), int(paths_.size()) - 1);
  shown_ = paths_.size();
  endInsertRows();
}

// A flat list: a valid parent has no children, and only announced rows count.
int FileListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(shown_); }

QVariant FileListModel::data(const QModelIndex& index, int role) const {
  // Paths stored but not yet flushed stay invisible.
  if (role != Qt::DisplayRole || !index.isValid() || size_t(index.row()) >= shown_) return {};
  const std::string& path = paths_[size_t(index.row())];
  return QFile::decodeName(QByteArray(path.data(), qsizetype(path.size())));
}

}  // namespace zv::ui
