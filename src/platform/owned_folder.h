// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program's own folders on the drive under test (the benchmark folder,
// the endurance folder). Such a drive may be shared with other users, so a
// folder is held as an open descriptor, checked once with fstat to be a real
// directory of this user that nobody else can write, and every file in it is
// created, opened, sized and unlinked relative to that descriptor. Renaming or
// swapping the path for a link afterwards changes nothing we touch.

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_io.h"

namespace zv {

class FolderLock;

class OwnedFolder {
 public:
  // Opens `name` inside the folder `parent` (a folder the user chose, such as
  // --drive: links on the way to it are the user's own), creating it (0755)
  // when missing. Where `name` is there but is not ours (another user's, a
  // link, writable by others, not a folder), a folder of our own beside it is
  // used instead: "<name>.<user>", else one of ours an earlier command made
  // ("<name>.<user>.<suffix>", the first by name), else a fresh one with a
  // random suffix from a space no one can fill, so nobody can redirect or
  // block us; notice() then says so. Never throws.
  static std::shared_ptr<OwnedFolder> OpenOrCreate(const std::string& parent, const std::string& name);
  // The same, but never creates anything: null when `name` (or our own
  // folder beside it) is not there as a folder of ours.
  static std::shared_ptr<OwnedFolder> OpenExisting(const std::string& parent, const std::string& name);
  // Every folder of ours there: `name` and "<name>.<user>*" that pass the
  // check, in the order OpenOrCreate tries them. What is left in any of
  // them is found by whoever cleans up.
  static std::vector<std::shared_ptr<OwnedFolder>> OpenAllExisting(const std::string& parent, const std::string& name);

  ~OwnedFolder();
  OwnedFolder(const OwnedFolder&) = delete;
  OwnedFolder& operator=(const OwnedFolder&) = delete;

  bool ok() const { return fd_ >= 0; }
  // Why the folder could not be had; names the folder and the fault.
  const std::string& error() const { return error_; }
  // Set when a folder beside the asked-for one is used, and why.
  const std::string& notice() const { return notice_; }
  // The folder's path, for messages and labels only: nothing is opened by it.
  const std::string& path() const { return path_; }
  std::string PathOf(std::string_view file_name) const;
  int fd() const { return fd_; }

  // Opens `file_name` in this folder (never following a link). A file made
  // here (CreateAlways, CreateNew) gets `permissions` (0600 for copies of a
  // user's files) and is remembered as made by this process.
  TestFile Open(std::string_view file_name, const OpenMode& mode, mode_t permissions = 0644) const;
  // A new file of mode 0600 for copies and exports (O_EXCL: nothing there is
  // reused or followed); -1 with errno set on failure. The caller owns it.
  int CreatePrivateFile(std::string_view file_name) const;
  // Size of the regular file `file_name`; -1 when there is none (or a link).
  int64_t FileSize(std::string_view file_name) const;
  bool HoldsFile(std::string_view file_name) const { return FileSize(file_name) >= 0; }
  // What tells one state of a regular file from another; nullopt when
  // `file_name` is not a regular file here (missing, a link).
  struct FileIdentity {
    int64_t size = 0;
    uint64_t inode = 0;
    int64_t mtime_ns = 0;
    int64_t ctime_ns = 0;         // no user can set it back, as they can the mtime
    int64_t allocated_bytes = 0;  // st_blocks: a hole or a punched range is short of the size
  };
  std::optional<FileIdentity> Identity(std::string_view file_name) const;
  // The whole of a small regular file; nullopt when it is missing, a link,
  // unreadable or longer than `limit` bytes.
  std::optional<std::string> ReadSmallFile(std::string_view file_name, size_t limit) const;
  // Puts `contents` at `file_name` (mode 0600) through a fresh temporary
  // file, flushed and renamed over the name, so a reader never sees half of
  // it and a link there is replaced, not followed. Remembered as made here.
  // False, with errno, when nothing changed.
  bool WriteSmallFile(std::string_view file_name, std::string_view contents) const;
  // Free bytes that a user without root's reserve may fill (f_bavail).
  int64_t AvailableBytes() const;
  // Unlinks a regular file or link (never a folder); true when `file_name`
  // is gone afterwards.
  bool Unlink(std::string_view file_name) const;
  // The names of the entries, without "." and "..".
  std::vector<std::string> List() const;
  // Whether this process made `file_name` here.
  bool MadeHere(std::string_view file_name) const;
  // `file_name` is left on purpose: RemoveMadeFiles passes it over.
  void Keep(std::string_view file_name) const;
  // Whether a file this process left on purpose is still here.
  bool HoldsKeptFiles() const;
  // Unlinks what this process made here and is still there, then removes the
  // folder as RemoveIfEmpty does. False, with errno, when the folder stays.
  bool RemoveMadeFiles();
  // Removes the folder (and our lock file in it) when nothing else is left
  // there. False, with errno, when the folder stays.
  bool RemoveIfEmpty();

  // The folder's run lock: a 0600 lock file of its own inside it, so only
  // this user can ever take it. Never waits.
  FolderLock TryLock() const;

 private:
  OwnedFolder() = default;
  static std::shared_ptr<OwnedFolder> Acquire(const std::string& parent, const std::string& name, bool create);

  int fd_ = -1;
  int parent_fd_ = -1;
  std::string name_;  // the folder's name in its parent
  std::string path_;
  std::string error_;
  std::string notice_;
  mutable std::mutex made_lock_;
  mutable std::set<std::string, std::less<>> made_;
  mutable std::set<std::string, std::less<>> kept_;
};

// A folder's run lock for as long as the object lives.
class FolderLock {
 public:
  FolderLock() = default;
  FolderLock(FolderLock&& other) noexcept;
  FolderLock& operator=(FolderLock&& other) noexcept;
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;
  ~FolderLock();

  bool held() const { return fd_ >= 0; }
  // "Another run is using <folder>", or why the lock file can't be had.
  const std::string& error() const { return error_; }

 private:
  friend class OwnedFolder;
  int fd_ = -1;
  std::string error_;
};

// The name of the lock file inside an owned folder.
inline constexpr std::string_view kFolderLockName = ".zavodaz.lock";

}  // namespace zv
