// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Replacing a file that someone else may have prepared for us. A writer
// that opens its target by path follows a link planted there and truncates
// whatever it points to. These never open the target: the new contents go
// into a fresh file in the target's folder, created O_EXCL|O_NOFOLLOW with
// mode 0600 relative to a descriptor of that folder, flushed, then renamed
// over the target's name. A link at the target is replaced, never followed;
// its victim keeps its bytes and mode. The target's folder itself is taken
// as the caller names it.
//
// Only a regular file or a link is replaced. A device node, FIFO, socket
// or folder at the name is refused (NotAFileToReplace): renaming over
// /dev/null would leave a plain file where the device was. Should the name
// be swapped for one of those after the check, the rename only takes the
// name; the node's device or the FIFO's reader never sees a byte.
//
// Both throw std::system_error naming target_path when the new file can't
// be made, written, flushed or renamed into place; the target is then as it
// was and no temporary file is left.

#include <functional>
#include <string>
#include <string_view>
#include <system_error>

namespace zv {

// The target's name holds something that is not a file: a usage error of
// whoever named it, not a failure of the write.
class NotAFileToReplace : public std::system_error {
 public:
  explicit NotAFileToReplace(std::string message)
      : std::system_error(std::make_error_code(std::errc::invalid_argument)), message_(std::move(message)) {}
  const char* what() const noexcept override { return message_.c_str(); }

 private:
  std::string message_;
};

// Why `target_path` can't be replaced ("/dev/null is a device, not a
// file; it is not replaced"), or "" when it names a regular file, a link
// or nothing yet. The replace functions check again when they write.
std::string WhyNotReplaceable(const std::string& target_path);

// `target_path` afterwards holds exactly `bytes`, mode 0600.
void ReplaceFileContents(const std::string& target_path, std::string_view bytes);

// For libraries that produce a file themselves, by path (libxlsxwriter):
// `write` is given a path, not yet existing, inside a private folder (made
// by mkdtemp, mode 0700, so no other user can reach it) and must leave the
// finished file there. That file is copied into place as above, and the
// private folder is removed however this ends. An exception from `write`
// passes through, with the target unchanged.
void ReplaceFileFromWriter(const std::string& target_path,
                           const std::function<void(const std::string& private_path)>& write);

}  // namespace zv
