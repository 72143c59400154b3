// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Binding and reading nullable columns.

#include <SQLiteCpp/Column.h>
#include <SQLiteCpp/Statement.h>

#include <optional>
#include <type_traits>

namespace zv::store {

// Binds a value to a parameter named (":NAME") or numbered (from 1), a
// truth value as 1 or 0, an unset optional as NULL.
template <typename Key, typename T>
void Bind(SQLite::Statement& statement, Key key, const T& value) {
  if constexpr (std::is_same_v<T, bool>) {
    statement.bind(key, value ? 1 : 0);
  } else {
    statement.bind(key, value);
  }
}
template <typename Key, typename T>
void Bind(SQLite::Statement& statement, Key key, const std::optional<T>& value) {
  if (value) {
    Bind(statement, key, *value);
  } else {
    statement.bind(key);
  }
}

inline std::optional<double> OptionalReal(const SQLite::Column& column) {
  if (column.isNull()) return std::nullopt;
  return column.getDouble();
}

}  // namespace zv::store
