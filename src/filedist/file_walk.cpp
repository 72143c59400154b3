// SPDX-License-Identifier: GPL-3.0-or-later
#include "filedist/file_walk.h"

#include <fnmatch.h>

#include <cerrno>
#include <cstring>

#include "core/text_format.h"
#include "platform/file_facts.h"
#include "platform/utf8.h"

namespace zv::filedist {
namespace {

// Adapts the directory walker's callbacks to one request. It filters files by mask, skips dot
// folders, reports each file as a FoundFile and forwards stop questions. It holds references to
// the request and to the callbacks, so it must not outlive the WalkFiles call that creates it.
class FileVisitor : public DirectoryVisitor {
 public:
  FileVisitor(const WalkRequest& request, const std::function<void(const FoundFile&)>& visit,
              const std::function<bool()>& stop_requested)
      : request_(request), visit_(visit), stop_requested_(stop_requested), match_all_(request.mask == "*.*") {}

  // The folder is converted once per folder, not once per file. `folder_utf8_` may point into
  // `utf8_scratch_`, which the next folder overwrites.
  void EnterFolder(std::string_view folder) override {
    folder_ = folder;
    folder_utf8_ = ValidUtf8(folder, utf8_scratch_);
  }
  bool WantsFile(const char* name) override { return match_all_ || MaskMatches(request_.mask, name); }
  void File(const WalkedEntry& entry) override { visit_(FoundFile{folder_, folder_utf8_, entry.name, entry.status}); }
  // Hidden folders are not entered, as the search of plain folders did.
  bool WantsFolder(const char* name) override { return name[0] != '.'; }
  bool StopRequested() override { return stop_requested_(); }

 private:
  const WalkRequest& request_;
  const std::function<void(const FoundFile&)>& visit_;
  const std::function<bool()>& stop_requested_;
  const bool match_all_;
  std::string_view folder_;
  std::string_view folder_utf8_;
  std::string utf8_scratch_;
};

}  // namespace

// An empty folder is treated as ENOENT, so it reads "Folder not found: ". ENOTDIR means a part of
// the path is not a folder, and it gets the same message.
std::string CheckWalkFolder(const std::string& folder) {
  const PathStatus status = folder.empty() ? PathStatus{ENOENT} : StatusOf(folder, true);
  if (!status.ok()) {
    if (status.error == ENOENT || status.error == ENOTDIR) return "Folder not found: " + folder;
    return "Folder cannot be read: " + folder + ": " + std::strerror(status.error);
  }
  if (!status.directory()) return "Not a folder: " + folder;
  return "";
}

bool MaskMatches(const std::string& mask, const char* name) {
  // Under fnmatch, "*.*" would demand a dot, so "README" would fail; the special case makes "*.*"
  // match every name. FNM_CASEFOLD lets "*.TXT" match "a.txt".
  return mask == "*.*" || fnmatch(mask.c_str(), name, FNM_CASEFOLD) == 0;
}

int64_t AttributeBits(std::string_view name, mode_t mode) {
  int64_t bits = 0;
  // Mode 0444 gives 0x01, a name like ".profile" gives 0x02, and both together give 0x03. Archive
  // (0x20) is set only when neither applies, so it is never combined with the others.
  if ((mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) bits |= kAttrReadOnly;
  if (!name.empty() && name[0] == '.') bits |= kAttrHidden;
  return bits == 0 ? kAttrArchive : bits;
}

std::string_view Extension(std::string_view name) {
  // The rightmost dot wins: "a.tar.gz" gives ".gz". A dot at the start counts too, so ".bashrc"
  // gives ".bashrc", while "Makefile" gives "".
  const size_t dot = name.rfind('.');
  return dot == std::string_view::npos ? std::string_view() : name.substr(dot);
}

// The first pass finds the longest valid prefix, and a fully valid input returns without copying.
// Otherwise the prefix is copied, and from there each invalid byte becomes one U+FFFD. "a\xFFb"
// becomes "a", EF BF BD, "b". The returned view lives as long as `scratch` is not changed.
std::string_view ValidUtf8(std::string_view raw, std::string& scratch) {
  size_t i = 0;
  while (i < raw.size()) {
    const size_t length = platform::Utf8CharacterLength(raw, i);
    if (length == 0) break;
    i += length;
  }
  if (i == raw.size()) return raw;
  scratch.assign(raw.substr(0, i));
  while (i < raw.size()) {
    const size_t length = platform::Utf8CharacterLength(raw, i);
    if (length == 0) {
      scratch += "\xEF\xBF\xBD";
      ++i;
    } else {
      scratch.append(raw.substr(i, length));
      i += length;
    }
  }
  return scratch;
}

// The scratch is local here, and EscapeControlCharacters builds a new string, so the result owns
// its text.
std::string Printable(std::string_view raw) {
  std::string scratch;
  return EscapeControlCharacters(ValidUtf8(raw, scratch));
}

DirectoryWalkOutcome WalkFiles(const WalkRequest& request, const std::function<void(const FoundFile&)>& visit,
                               const std::function<bool()>& stop_requested) {
  FileVisitor visitor(request, visit, stop_requested);
  return WalkDirectoryTree(request.folder, request.subfolders, visitor);
}

}  // namespace zv::filedist
