// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/replace_file.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <random>
#include <system_error>
#include <vector>

namespace zv {
namespace {

[[noreturn]] void Fail(int error, const std::string& target_path, const char* step) {
  throw std::system_error(error, std::generic_category(), "Cannot " + std::string(step) + " " + target_path);
}

class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }
  // Closes now and says whether the close succeeded (a late write error
  // shows only here on some file systems).
  bool Close() {
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0;
  }

 private:
  int fd_;
};

bool WriteAll(int fd, const char* data, size_t length) {
  while (length > 0) {
    const ssize_t n = ::write(fd, data, length);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = EIO;
      return false;
    }
    data += n;
    length -= static_cast<size_t>(n);
  }
  return true;
}

const char* KindOf(mode_t mode) {
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISDIR(mode)) return "a folder";
  return "not a regular file";
}

// What stands at `name` in `dir`, judged without following a link.
std::string Refusal(int dir, const std::string& name, const std::string& target_path) {
  struct stat info {};
  if (::fstatat(dir, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) return {};
  if (S_ISREG(info.st_mode) || S_ISLNK(info.st_mode)) return {};
  return target_path + " is " + KindOf(info.st_mode) + ", not a file; it is not replaced";
}

struct Target {
  std::string name;
  std::string folder;
};

Target Split(const std::string& target_path) {
  if (target_path.empty()) throw NotAFileToReplace("The file name is empty; nothing is written");
  const std::filesystem::path target(target_path);
  Target split{target.filename().string(), target.has_parent_path() ? target.parent_path().string() : "."};
  if (split.name.empty() || split.name == "." || split.name == "..") {
    throw NotAFileToReplace(target_path + " names a folder, not a file; it is not replaced");
  }
  return split;
}

// Makes a new 0600 file beside the target, has `fill` write it, flushes it
// and renames it over the target's name. `fill` returns false with errno set
// when it could not write everything.
template <typename Fill>
void ReplaceWith(const std::string& target_path, Fill&& fill) {
  const auto [name, folder] = Split(target_path);
  const Descriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.get() < 0) Fail(errno, target_path, "open the folder of");
  if (std::string refusal = Refusal(dir.get(), name, target_path); !refusal.empty()) {
    throw NotAFileToReplace(std::move(refusal));
  }

  std::random_device random;
  std::string temp;
  int fd = -1;
  for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
    temp = "." + name + "." + std::to_string(random()) + ".tmp";
    fd = ::openat(dir.get(), temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) Fail(errno, target_path, "create a temporary file for");
  Descriptor file(fd);
  const auto give_up = [&](int error, const char* step) {
    ::unlinkat(dir.get(), temp.c_str(), 0);
    Fail(error, target_path, step);
  };
  // The umask may have taken bits away; the mode is 0600 exactly.
  if (::fchmod(file.get(), 0600) != 0) give_up(errno, "set the mode of");
  if (!fill(file.get())) give_up(errno, "write");
  if (::fsync(file.get()) != 0) give_up(errno, "flush");
  if (!file.Close()) give_up(errno, "write");
  if (::renameat(dir.get(), temp.c_str(), dir.get(), name.c_str()) != 0) give_up(errno, "replace");
  // The new name lasts across a crash only once the folder is flushed too.
  ::fsync(dir.get());
}

}  // namespace

std::string WhyNotReplaceable(const std::string& target_path) {
  try {
    const auto [name, folder] = Split(target_path);
    const Descriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return dir.get() < 0 ? std::string() : Refusal(dir.get(), name, target_path);
  } catch (const NotAFileToReplace& refused) {
    return refused.what();
  }
}

void ReplaceFileContents(const std::string& target_path, std::string_view bytes) {
  ReplaceWith(target_path, [bytes](int fd) { return WriteAll(fd, bytes.data(), bytes.size()); });
}

void ReplaceFileFromWriter(const std::string& target_path,
                           const std::function<void(const std::string& private_path)>& write) {
  // Refused before the library spends its work on it.
  if (std::string refusal = WhyNotReplaceable(target_path); !refusal.empty()) throw NotAFileToReplace(refusal);
  std::string pattern = (std::filesystem::temp_directory_path() / "zavodaz-XXXXXX").string();
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (::mkdtemp(buffer.data()) == nullptr) Fail(errno, target_path, "make a private folder for");
  const std::filesystem::path folder(buffer.data());
  // Everything in it is ours: removing it follows no link out of it.
  struct RemoveFolder {
    const std::filesystem::path& folder;
    ~RemoveFolder() {
      std::error_code ignored;
      std::filesystem::remove_all(folder, ignored);
    }
  } remove{folder};

  const std::string private_path = (folder / std::filesystem::path(target_path).filename()).string();
  write(private_path);
  const Descriptor source(::open(private_path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  if (source.get() < 0) Fail(errno, target_path, "read what was written for");
  ReplaceWith(target_path, [&source](int fd) {
    std::vector<char> chunk(1 << 20);
    for (;;) {
      const ssize_t n = ::read(source.get(), chunk.data(), chunk.size());
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return false;
      if (n == 0) return true;
      if (!WriteAll(fd, chunk.data(), static_cast<size_t>(n))) return false;
    }
  });
}

}  // namespace zv
