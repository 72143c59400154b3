// SPDX-License-Identifier: GPL-3.0-or-later
// File names from disk as the scan stores them: any bytes in, valid UTF-8
// out, with valid names passed through untouched, and the name's extension
// a suffix of it.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "filedist/file_walk.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view raw(reinterpret_cast<const char*>(data), size);
  std::string scratch;
  const std::string_view stored = zv::filedist::ValidUtf8(raw, scratch);
  std::string again;
  if (zv::filedist::ValidUtf8(stored, again) != stored || !again.empty()) std::abort();
  if (stored.data() == raw.data() && stored != raw) std::abort();
  const std::string_view extension = zv::filedist::Extension(stored);
  if (!extension.empty() && (extension[0] != '.' || !stored.ends_with(extension))) std::abort();
  return 0;
}
