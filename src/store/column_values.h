#pragma once
// Reading nullable columns of a result row.

#include <SQLiteCpp/Column.h>

#include <optional>

namespace zv::store {

inline std::optional<double> OptionalReal(const SQLite::Column& column) {
  if (column.isNull()) return std::nullopt;
  return column.getDouble();
}

}  // namespace zv::store
