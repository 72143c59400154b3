// SPDX-License-Identifier: GPL-3.0-or-later
// Any bytes as an IOmeter result file: the reader must neither crash nor
// read outside its input, a failed read keeps no rows, and a file that is
// no result file gives none. The lines must not depend on how the bytes
// arrive: read in pieces of 1 to 8 bytes (CR LF, a UTF-16 unit or surrogate
// pair split between reads) they are the same as read whole.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "iometer/iometer_reader.h"
#include "platform/text_file_reader.h"

namespace {

std::vector<std::string> AllLines(zv::platform::TextLineReader& reader) {
  std::vector<std::string> lines;
  std::string_view line;
  zv::platform::TextLineReader::Status status;
  while ((status = reader.Next(line)) == zv::platform::TextLineReader::Status::Line) lines.emplace_back(line);
  lines.push_back(status == zv::platform::TextLineReader::Status::End ? "<end>" : "<too long>");
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const zv::iometer::IometerReadResult read = zv::iometer::ReadIOmeterFile(bytes);
  if (!read.error.empty() && !read.tests.empty()) __builtin_trap();
  if (!read.result_file && !read.tests.empty()) __builtin_trap();

  constexpr size_t kShortLine = 64;  // so that too-long lines are reached too
  zv::platform::TextLineReader whole = zv::platform::TextLineReader::OverBytes(bytes, kShortLine);
  size_t at = 0;
  zv::platform::TextLineReader pieces(
      [&](char* buffer, size_t room) -> long {
        const size_t piece = std::min({room, size - at, size_t{1} + (at * 7 + size) % 8});
        std::memcpy(buffer, bytes.data() + at, piece);
        at += piece;
        return static_cast<long>(piece);
      },
      kShortLine);
  if (AllLines(whole) != AllLines(pieces)) __builtin_trap();
  return 0;
}
