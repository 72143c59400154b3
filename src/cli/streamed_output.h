// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Listings that may hold millions of rows are printed a row at a time, as
// SQLite returns them, so their memory does not grow with the store. A JSON
// listing is still one document: its array is written element by element.
// A reader that goes away early (`| head -1`) makes the next write fail
// (SIGPIPE is ignored); the listing then stops at once and the command
// fails, since what it printed is not the whole listing.

#include <nlohmann/json.hpp>

#include <string_view>

#include "cli/cli_context.h"

namespace zv::cli {

// Whether stdout still takes what is written to it. After a failed write
// the context's exit status becomes kExitFailed.
bool OutputTaken(CliContext& context);

// One JSON array on stdout, laid out as PrintJson lays out a whole one.
class JsonArrayWriter {
 public:
  // `indent`: the depth of the array inside its document (0 at the top).
  explicit JsonArrayWriter(int indent = 0);
  ~JsonArrayWriter();
  JsonArrayWriter(const JsonArrayWriter&) = delete;
  JsonArrayWriter& operator=(const JsonArrayWriter&) = delete;

  void Add(const nlohmann::ordered_json& element);
  // Writes the closing bracket (also done by the destructor); `last`: the
  // array ends its document, so a newline follows.
  void Close(bool last = true);

 private:
  std::string indent_;
  bool empty_ = true;
  bool closed_ = false;
};

}  // namespace zv::cli
