// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The data home: the folder that holds DATA with the database. A root run
// must never be steered by another user, so the data home's path is walked
// from "/" by descriptors: each folder on the way is opened without
// following a link, checked for its owner (root or this user) and for write
// access by others (a sticky folder such as /tmp passes), and only then is
// the next name looked up in it. A link on the way is followed only when
// root or this user made it. DATA and the database are opened relative to
// the data home's descriptor, and SQLite is given the database by the held
// descriptor of DATA (HeldDatabasePath), so nothing renamed afterwards on
// the way changes which files it opens.
//
// Also the private scratch folder and the replace-by-rename install that a
// library writing by path (the .xlsx export) needs to write a file safely.

#include <sys/types.h>

#include <cstdint>
#include <string>

namespace zv {

inline constexpr const char* kDataFolderName = "DATA";
// Less free space than this, or no free inode, counts as a full data folder.
inline constexpr int64_t kDataFolderFullBytes = int64_t{1} << 20;

// The path of this process's program file; "" when the kernel does not say.
std::string ThisExecutable();
// $HOME when set and not empty, else the home folder of the effective
// user's passwd entry ("" when it has none).
std::string UserHomeFolder();
// The user name of `uid`, or the number as text when it has none.
std::string UserName(uid_t uid);
// The effective user's name from its passwd entry, else $USER, else "".
std::string CurrentUserName();
// Whether this process runs as root, whose rights the device queries need.
bool RunningAsRoot();

// Whether `folder` may serve as a data home: a real directory owned by this
// user (or by root) that no group or other user can write.
bool FolderFitsAsDataHome(const std::string& folder);

enum class DataFolderFault {
  None,
  CannotCreate,  // the data home or DATA could not be made
  NotOurs,       // another user owns or can write it, or a link sits on the way
  Unusable,      // full, or not writable
};

// The DATA folder of a data home, held open. Open() makes what is missing
// (the data home and its parents 0700, DATA 0700 by mkdirat, the database
// file 0600 by O_EXCL) and refuses, naming the owner, a folder on the way,
// data home, DATA or database file that another user owns or can write, or
// another user's link on the way or in place of DATA or the database file;
// nothing is made in what it refuses. A full or unwritable DATA is refused
// too. `named_by` (the option or variable that chose the data home) goes
// into a refusal; under sudo, one that points into the invoking user's own
// folders says so.
class DataFolderHandle {
 public:
  DataFolderHandle() = default;
  static DataFolderHandle Open(const std::string& data_home, const std::string& database_file_name,
                               const std::string& named_by = "");
  DataFolderHandle(DataFolderHandle&& other) noexcept;
  DataFolderHandle& operator=(DataFolderHandle&& other) noexcept;
  DataFolderHandle(const DataFolderHandle&) = delete;
  DataFolderHandle& operator=(const DataFolderHandle&) = delete;
  ~DataFolderHandle();

  bool ok() const { return fd_ >= 0; }
  DataFolderFault fault() const { return fault_; }
  const std::string& error() const { return error_; }
  // The path of DATA with every link resolved, as the data home was opened;
  // for messages.
  const std::string& path() const { return path_; }
  std::string DatabasePath() const { return path_ + "/" + database_file_name_; }
  // The database through the held descriptor of DATA ("/proc/self/fd/N/…"):
  // the kernel resolves it by the descriptor, so the file, its -wal and its
  // -shm are those in the folder Open() checked for as long as this lives.
  // Whoever opens it must take the name as it is, not resolve it to a path.
  std::string HeldDatabasePath() const;

  // "the data folder <path> is full" or "... is not writable" when that is
  // so now, else "". Start-up asks once before any action and again to
  // name the cause of an engine's bare I/O error; `reported_full`: the
  // engine said the disk is full, whatever the free space says now.
  std::string Trouble(bool reported_full = false) const;

 private:
  void Close();
  std::string HeldFolderPath() const;

  int fd_ = -1;
  DataFolderFault fault_ = DataFolderFault::None;
  std::string error_;
  std::string path_;
  std::string database_file_name_;
};


}  // namespace zv
