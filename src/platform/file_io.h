// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Unbuffered test-file access. The open modes keep the vocabulary the
// measurements were specified in (access, share, disposition and the file
// flag values such as 0x30000080); TranslateOpenMode maps them to open(2)
// flags in this one place. Every transfer is one pread/pwrite at an explicit
// offset: the caller tracks the position.
//
// Test files live in folders other users may write to, so no open follows a
// symbolic link, and a file made fresh is made by this open (O_EXCL): a link
// or file planted at the path can never redirect our writes.

#include <fcntl.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace zv {

// File flag values as the measurements name them.
inline constexpr uint32_t kFlagWriteThrough = 0x80000000u;
inline constexpr uint32_t kFlagNoBuffering = 0x20000000u;
inline constexpr uint32_t kFlagRandomAccess = 0x10000000u;
inline constexpr uint32_t kFlagSequentialScan = 0x08000000u;
inline constexpr uint32_t kAttributeNormal = 0x00000080u;

inline constexpr uint32_t kRandomIoFlags = 0x30000080u;              // no buffering, random, normal
inline constexpr uint32_t kRandomIoFlagsWriteThrough = 0xB0000080u;  // plus write-through
inline constexpr uint32_t kSequentialReadFlags = 0x28000080u;        // no buffering, sequential
inline constexpr uint32_t kSeq64KCreateFlags = 0xA8000080u;          // write-through, no buffering, sequential

enum class Access : uint8_t { Read, Write, ReadWrite };
enum class Share : uint8_t { None, Read, Write, ReadWrite };  // kept for the record; Linux has no share modes
enum class Disposition : uint8_t { CreateAlways, CreateNew, OpenExisting };

struct OpenMode {
  Access access;
  Share share;
  Disposition disposition;
  uint32_t flags;
};

// The rows of the test-file open modes.
namespace TestOpenModes {
// Read or write test file creation: RandomIOFlags plus sequential scan.
constexpr OpenMode CreateTestFile(uint32_t random_io_flags) {
  return {Access::ReadWrite, Share::ReadWrite, Disposition::CreateAlways, random_io_flags | kFlagSequentialScan};
}
inline constexpr OpenMode kCreate64K{Access::ReadWrite, Share::ReadWrite, Disposition::CreateAlways, kSeq64KCreateFlags};
inline constexpr OpenMode kSequentialRead{Access::ReadWrite, Share::None, Disposition::OpenExisting, kSequentialReadFlags};
inline constexpr OpenMode kRandomRead{Access::ReadWrite, Share::None, Disposition::OpenExisting, kRandomIoFlags};
constexpr OpenMode ReadWorker(bool sequential) {
  return {Access::Read, Share::ReadWrite, Disposition::OpenExisting, sequential ? kSequentialReadFlags : kRandomIoFlags};
}
constexpr OpenMode WriteWorker(uint32_t random_io_flags) {
  return {Access::Write, Share::Write, Disposition::OpenExisting, random_io_flags};
}
inline constexpr OpenMode kEnduranceFile{Access::ReadWrite, Share::ReadWrite, Disposition::CreateNew, kSequentialReadFlags};
inline constexpr OpenMode kEnduranceRandomWrite{Access::ReadWrite, Share::ReadWrite, Disposition::OpenExisting, kRandomIoFlags};
}  // namespace TestOpenModes

// open(2) flags and the fadvise hint for a mode. CREATE_ALWAYS becomes
// "remove what is there, then create exclusively" (unlink_first).
struct PosixOpen {
  int flags;
  int advice;  // POSIX_FADV_*
  bool unlink_first = false;
};
PosixOpen TranslateOpenMode(const OpenMode& mode);

// An open test file. Not copyable; closes on destruction.
class TestFile {
 public:
  TestFile() = default;
  ~TestFile();
  TestFile(TestFile&& other) noexcept;
  TestFile& operator=(TestFile&& other) noexcept;
  TestFile(const TestFile&) = delete;
  TestFile& operator=(const TestFile&) = delete;

  bool IsOpen() const { return fd_ >= 0; }
  // errno of the failed open, for the message.
  int OpenError() const { return open_errno_; }
  std::string OpenErrorText() const;

  // One pread/pwrite. Returns the bytes transferred; an error reports 0 and
  // keeps its errno for LastError (0 after a transfer that worked, also a
  // short one).
  int64_t ReadAt(void* buffer, size_t length, int64_t offset);
  int64_t WriteAt(const void* buffer, size_t length, int64_t offset);
  int LastError() const { return last_errno_; }
  bool Flush();
  void Close();
  // Reserve space without writing (fallocate, ftruncate where unsupported).
  bool Allocate(int64_t size);
  // Allocates space without writing it, fallocate only: 0, or its errno
  // (EOPNOTSUPP where the file system can't).
  int Preallocate(int64_t size);
  // Sets the file's length (ftruncate).
  bool Truncate(int64_t size);
  int64_t Size() const;
  // fcntl(F_GETFL) of the open file; -1 when closed.
  int StatusFlags() const;

  // For the one open in file_io.cpp: a descriptor it opened, or its errno.
  void Adopt(int fd, int64_t write_budget) {
    fd_ = fd;
    write_budget_ = write_budget;
  }
  void AdoptFailure(int error) { open_errno_ = error; }
  friend class IoRing;  // registers the descriptor

 private:
  int fd_ = -1;
  int open_errno_ = 0;
  int last_errno_ = 0;
  int64_t write_budget_ = -1;  // fault injection: bytes writable before writes fail; -1 unlimited
};

// The cause a test file's open gives when the file system refuses O_DIRECT.
inline constexpr const char* kNoUnbufferedAccess = "the filesystem does not support unbuffered (O_DIRECT) access";

// True when the file system holding `folder` refuses O_DIRECT, found by
// opening an unnamed file there (O_TMPFILE), so no name is ever left behind.
// A folder that cannot take the probe (missing, read-only, no unnamed files)
// is not reported: the action that needs it says what is wrong.
bool RefusesUnbufferedAccess(const std::string& folder);

// CreateFileW's counterpart. A filesystem that refuses O_DIRECT makes the
// open fail: a benchmark never falls back to cached I/O. A block device (a
// whole disk or a partition) is only ever opened read-only and unbuffered,
// whatever the mode asks for, so no test can write to a disk.
TestFile OpenTestFile(const std::string& path, const OpenMode& mode);
// The same for the entry `name` of the folder open as `folder_fd` (see
// OwnedFolder); `display` is its path in messages. A file it makes gets
// `permissions`.
TestFile OpenTestFileIn(int folder_fd, std::string_view name, const OpenMode& mode, const std::string& display,
                        mode_t permissions = 0644);
inline constexpr int kDeviceOpenFlags = O_RDONLY | O_DIRECT | O_CLOEXEC;
bool IsBlockDevice(const std::string& path);

// Memory on a 4096-byte boundary, zero-filled, owned.
class AlignedBuffer {
 public:
  static constexpr size_t kAlignment = 4096;
  AlignedBuffer() = default;
  explicit AlignedBuffer(size_t size);
  uint8_t* data() { return data_.get(); }
  const uint8_t* data() const { return data_.get(); }
  size_t size() const { return size_; }

 private:
  struct Free {
    void operator()(uint8_t* p) const;
  };
  std::unique_ptr<uint8_t, Free> data_;
  size_t size_ = 0;
};

// The alignment unbuffered requests on a file need (offsets and lengths in
// multiples of it): statx's direct-I/O alignment where the kernel reports it,
// else the logical block size of the block device holding the file. 0 when
// neither is known (no block device below, as on tmpfs): nothing to refuse.
uint32_t DirectIoAlignment(const std::string& path);

// Writes `length` bytes into a new file at `path` through the ordinary
// (cached) file interface; the file must not exist yet, nor a link there.
// Throws std::system_error naming the path.
void WriteNewFile(const std::string& path, const void* data, size_t length);

// Fault injection for tests: files opened afterwards whose path ends with
// `path_suffix` accept `bytes` bytes of writes, then every write fails
// with ENOSPC.
// An empty suffix clears the rule.
void InjectWriteFailureAfter(const std::string& path_suffix, int64_t bytes);

bool DirectoryExists(const std::string& path);
// A regular file; a symbolic link, whatever it points to, is not one.
bool FileExists(const std::string& path);
// Size of the regular file at `path`; -1 when there is none (or a link).
int64_t RegularFileSize(const std::string& path);
// Delete a regular file; true when it no longer exists.
bool DeleteFileIfExists(const std::string& path);

}  // namespace zv
