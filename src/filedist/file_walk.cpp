#include "filedist/file_walk.h"

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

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

class Walker {
 public:
  Walker(const WalkRequest& request, const std::function<void(const FoundFile&)>& visit)
      : request_(request), visit_(visit), match_all_(request.mask == "*.*") {}

  WalkOutcome Run() {
    std::string dir = request_.folder;
    if (dir.empty() || dir.back() != '/') dir += '/';
    struct stat root {};
    if (stat(dir.c_str(), &root) != 0) {
      outcome_.unreadable_folders = 1;
      return outcome_;
    }
    device_ = root.st_dev;
    ScanFolder(dir, /*starting=*/true);
    return outcome_;
  }

 private:
  // `dir` ends in "/"; it is extended for each subfolder and put back.
  void ScanFolder(std::string& dir, bool starting) {
    // The starting folder may be a link the user chose; below it nothing is
    // followed, even when a folder is swapped for a link during the walk.
    const int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | (starting ? 0 : O_NOFOLLOW));
    if (fd < 0) {
      if (errno != ENOENT) ++outcome_.unreadable_folders;  // ENOENT: removed since it was listed
      return;
    }
    struct stat self {};
    if (fstat(fd, &self) != 0 || self.st_dev != device_) {
      close(fd);
      return;
    }
    DIR* listing = fdopendir(fd);
    if (listing == nullptr) {
      close(fd);
      ++outcome_.unreadable_folders;
      return;
    }
    std::string utf8_scratch;
    const std::string_view folder_utf8 = ValidUtf8(dir, utf8_scratch);
    std::vector<std::string> subfolders;
    while (const dirent* entry = readdir(listing)) {
      const char* name = entry->d_name;
      if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0))) continue;
      unsigned type = entry->d_type;
      struct stat status {};
      bool have_status = false;
      if (type == DT_UNKNOWN) {
        if (fstatat(fd, name, &status, AT_SYMLINK_NOFOLLOW) != 0) continue;
        type = IFTODT(status.st_mode);
        have_status = true;
      }
      if (type == DT_DIR) {
        // Hidden folders are not entered, as the search of plain folders did.
        if (request_.subfolders && name[0] != '.') subfolders.emplace_back(name);
        continue;
      }
      if (!match_all_ && !MaskMatches(request_.mask, name)) continue;
      // A file deleted since the listing was read is simply not found.
      if (!have_status && fstatat(fd, name, &status, AT_SYMLINK_NOFOLLOW) != 0) continue;
      visit_(FoundFile{dir, folder_utf8, name, status});
    }
    closedir(listing);
    for (const std::string& subfolder : subfolders) {
      const size_t length = dir.size();
      dir += subfolder;
      dir += '/';
      ScanFolder(dir, false);
      dir.resize(length);
    }
  }

  const WalkRequest& request_;
  const std::function<void(const FoundFile&)>& visit_;
  const bool match_all_;
  dev_t device_ = 0;
  WalkOutcome outcome_;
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

WalkOutcome WalkFiles(const WalkRequest& request, const std::function<void(const FoundFile&)>& visit) {
  return Walker(request, visit).Run();
}

}  // namespace zv::filedist
