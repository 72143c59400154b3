#include "filedist/file_walk.h"

#include <fnmatch.h>

#include <cerrno>
#include <cstring>

#include "core/text_format.h"

namespace zv::filedist {
namespace {

// Length of the valid UTF-8 sequence starting at `text`, 0 when invalid
// (overlong forms, surrogates and values above U+10FFFF included).
size_t Utf8SequenceLength(const unsigned char* text, size_t available) {
  const unsigned char lead = text[0];
  if (lead < 0x80) return 1;
  size_t length = 0;
  unsigned char low = 0x80, high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (available < length) return 0;
  if (text[1] < low || text[1] > high) return 0;
  for (size_t i = 2; i < length; ++i)
    if ((text[i] & 0xC0) != 0x80) return 0;
  return length;
}

class FileVisitor : public DirectoryVisitor {
 public:
  FileVisitor(const WalkRequest& request, const std::function<void(const FoundFile&)>& visit,
              const std::function<bool()>& stop_requested)
      : request_(request), visit_(visit), stop_requested_(stop_requested), match_all_(request.mask == "*.*") {}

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

std::string CheckWalkFolder(const std::string& folder) {
  struct stat status {};
  if (folder.empty() || stat(folder.c_str(), &status) != 0) {
    if (folder.empty() || errno == ENOENT || errno == ENOTDIR) return "Folder not found: " + folder;
    return "Folder cannot be read: " + folder + ": " + std::strerror(errno);
  }
  if (!S_ISDIR(status.st_mode)) return "Not a folder: " + folder;
  return "";
}

bool MaskMatches(const std::string& mask, const char* name) {
  return mask == "*.*" || fnmatch(mask.c_str(), name, FNM_CASEFOLD) == 0;
}

int64_t AttributeBits(std::string_view name, mode_t mode) {
  int64_t bits = 0;
  if ((mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) bits |= kAttrReadOnly;
  if (!name.empty() && name[0] == '.') bits |= kAttrHidden;
  return bits == 0 ? kAttrArchive : bits;
}

std::string_view Extension(std::string_view name) {
  const size_t dot = name.rfind('.');
  return dot == std::string_view::npos ? std::string_view() : name.substr(dot);
}

std::string_view ValidUtf8(std::string_view raw, std::string& scratch) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(raw.data());
  size_t i = 0;
  while (i < raw.size()) {
    const size_t length = Utf8SequenceLength(bytes + i, raw.size() - i);
    if (length == 0) break;
    i += length;
  }
  if (i == raw.size()) return raw;
  scratch.assign(raw.substr(0, i));
  while (i < raw.size()) {
    const size_t length = Utf8SequenceLength(bytes + i, raw.size() - i);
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
