#pragma once
// The data home: the folder that holds DATA with the database. A root run
// must never be steered by another user, so every folder on the way is
// opened by descriptor without following a link, checked for its owner and
// for write access by others, and only then used; SQLite is given a path
// with no link in it, which it opens without following links.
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
// file 0600 by O_EXCL) and refuses, naming the owner, a data home, DATA or
// database file that another user owns or can write, or a link in place of
// DATA or the database file; nothing is made in what it refuses. A full or
// unwritable DATA is refused too.
class DataFolderHandle {
 public:
  DataFolderHandle() = default;
  static DataFolderHandle Open(const std::string& data_home, const std::string& database_file_name);
  DataFolderHandle(DataFolderHandle&& other) noexcept;
  DataFolderHandle& operator=(DataFolderHandle&& other) noexcept;
  DataFolderHandle(const DataFolderHandle&) = delete;
  DataFolderHandle& operator=(const DataFolderHandle&) = delete;
  ~DataFolderHandle();

  bool ok() const { return fd_ >= 0; }
  DataFolderFault fault() const { return fault_; }
  const std::string& error() const { return error_; }
  // The path of DATA with every link resolved, as the data home was opened.
  const std::string& path() const { return path_; }
  std::string DatabasePath() const { return path_ + "/" + database_file_name_; }

  // "the data folder <path> is full" or "... is not writable" when that is
  // so now, else "". Start-up asks once before any action and again to
  // name the cause of an engine's bare I/O error; `reported_full`: the
  // engine said the disk is full, whatever the free space says now.
  std::string Trouble(bool reported_full = false) const;
  // "" while path() and DatabasePath() still name the folder and the file
  // that Open() checked, else why not: a folder on the way was swapped.
  std::string StillInPlace() const;

 private:
  void Close();

  int fd_ = -1;
  DataFolderFault fault_ = DataFolderFault::None;
  std::string error_;
  std::string path_;
  std::string database_file_name_;
  dev_t database_device_ = 0;
  ino_t database_inode_ = 0;
};


}  // namespace zv
