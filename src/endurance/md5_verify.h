// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// MD5 verification of a known file: copied into the endurance folder when it
// lies on another filesystem, read back without the system cache, and its
// RFC 1321 digest compared with the checksum the user entered.

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "endurance/endurance_context.h"

namespace zv::endurance {

// A file that cannot be opened, read or written; the message names it and
// says why, `error` is the errno behind it (0 when unknown).
class FileOpenError : public std::runtime_error {
 public:
  explicit FileOpenError(const std::string& message, int error = 0) : std::runtime_error(message), error(error) {}
  int error;
};

// A byte-for-byte copy through 256 KiB unbuffered transfers; the last
// partial chunk is written rounded up to the target's alignment and the
// target trimmed to the source's length. Pumps messages between chunks and
// looks for a stop every 64 MiB. Returns the bytes copied, or nullopt when
// stopped; throws FileOpenError when either file can't be opened, the
// source read or the whole target written.
// The copy is made new (never through a file or link already there) as
// `name` in `folder`, readable by this user only.
std::optional<int64_t> UnbufferedCopy(Host& host, const std::string& source, const OwnedFolder& folder,
                                      std::string_view name);
// The digest of every byte of the file, read unbuffered in 1 MiB chunks, as
// 32 upper-case hexadecimal characters. `pump`, when given, is called every
// few MiB to keep a window responsive and asked for a stop every 64 MiB; a
// stop returns an empty text. Throws FileOpenError.
std::string FileMD5Hex(const std::string& path, Host* pump = nullptr);
std::string FileMD5Hex(const OwnedFolder& folder, std::string_view name, Host* pump = nullptr);
// The same over an open file whose unbuffered transfers need `alignment`.
std::string FileMD5Hex(TestFile file, int64_t alignment, Host* pump = nullptr);
// The copy's name in the endurance folder.
inline constexpr std::string_view kMD5CopyName = "TEST.MD5";
// Whether `text` is 32 hexadecimal digits, as a checksum must be.
bool IsMD5Text(const std::string& text);

// One verification: loop_no is the endurance loop, 0 for the "MD5 test"
// button. A copy or digest that fails is a failed verification, logged and
// counted; a stop ends it uncounted. Errors of the database and of the
// endurance folder propagate.
void MD5Verify(EnduranceContext& context, int64_t loop_no);
// "MD5 test": one verification holding the action slot; false when refused
// or ended by an error (shown through the host).
bool RunMD5Test(EnduranceContext& context);

}  // namespace zv::endurance
