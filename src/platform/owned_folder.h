#pragma once
// The program's own folders (the benchmark folder, the endurance folder) on
// drives other users may write to: such a folder must be a real directory
// owned by this user, so nobody else can plant a link that redirects our
// writes, and one process at a time uses it.

#include <string>

namespace zv {

// Creates `folder` (one level, mode 0755) when it is missing, then checks it
// is a directory, not a symbolic link, and owned by the effective user.
// Returns "" or a message that names the folder and the fault.
std::string EnsureOwnedFolder(const std::string& folder);

// An advisory lock (flock) on a folder for as long as the object lives.
class FolderLock {
 public:
  FolderLock() = default;
  // Never waits: held() is false and error() says why when another process
  // holds the folder ("Another run is using <folder>") or it can't be opened.
  static FolderLock TryAcquire(const std::string& folder);
  FolderLock(FolderLock&& other) noexcept;
  FolderLock& operator=(FolderLock&& other) noexcept;
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;
  ~FolderLock();

  bool held() const { return fd_ >= 0; }
  const std::string& error() const { return error_; }

 private:
  int fd_ = -1;
  std::string error_;
};

}  // namespace zv
