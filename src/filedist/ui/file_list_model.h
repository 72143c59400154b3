// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The "AddListBox" list of the File Distribution page: full paths as found
// (the bytes on disk, shown decoded), for up to millions of entries. Rows
// arrive in batches so the view is not told of every single file.

#include <QAbstractListModel>
#include <string>
#include <string_view>
#include <vector>

namespace zv::ui {

class FileListModel : public QAbstractListModel {
  Q_OBJECT

 public:
  using QAbstractListModel::QAbstractListModel;

  void Clear();
  // Kept at once, shown with the next Flush (at the latest after 1000).
  void Append(std::string_view path);
  void Flush();
  const std::string& PathAt(int row) const { return paths_[size_t(row)]; }

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;

 private:
  std::vector<std::string> paths_;
  size_t shown_ = 0;
};

}  // namespace zv::ui
