// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/streamed_output.h"

#include <cstdio>
#include <iostream>
#include <string>

namespace zv::cli {

// A failed write sets the C++ stream's state or the C stdio error flag, and either one counts.
// Only a failure sets the exit status; success leaves it unchanged.
bool OutputTaken(CliContext& context) {
  if (std::cout.good() && std::ferror(stdout) == 0) return true;
  context.exit_code = kExitFailed;
  return false;
}

// Each level of depth is two spaces, so depth 1 gives indent_ two spaces, which is where the
// closing bracket goes.
JsonArrayWriter::JsonArrayWriter(int indent) : indent_(static_cast<size_t>(indent) * 2, ' ') { std::cout << '['; }

JsonArrayWriter::~JsonArrayWriter() { Close(); }

void JsonArrayWriter::Add(const nlohmann::ordered_json& element) {
  std::string text = element.dump(2);
  const std::string inner = indent_ + "  ";
  // Each newline in the element's own two-space dump gets the element's indent inserted after it.
  // `at` then moves past the inserted text, so the search resumes after it.
  for (size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 1)) {
    text.insert(at + 1, inner);
    at += inner.size();
  }
  // The first element starts on a new line after the bracket, and later ones after a comma.
  std::cout << (empty_ ? "\n" : ",\n") << inner << text;
  empty_ = false;
}

void JsonArrayWriter::Close(bool last) {
  // A second call, such as the destructor's after an explicit Close, writes nothing.
  if (closed_) return;
  closed_ = true;
  // An array that got no elements prints as "[]", with nothing between the brackets.
  if (!empty_) std::cout << '\n' << indent_;
  std::cout << ']';
  if (last) std::cout << '\n';
  std::cout.flush();
}

}  // namespace zv::cli
