// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <system_error>
#include <utility>

namespace zv {
namespace {

// The single fault-injection rule of the process; lock serialises InjectWriteFailureAfter with
// every open that reads the rule.
struct WriteFailureRule {
  std::mutex lock;
  std::string path_suffix;
  // -1 means unlimited; with an empty path_suffix the rule matches nothing.
  int64_t bytes = -1;
};

// A function-local static is built on first use, so the rule exists before any open or injection
// reads it.
WriteFailureRule& FailureRule() {
  static WriteFailureRule rule;
  return rule;
}

// The budget a file gets at open: rule.bytes when the path ends with the suffix, else -1. Example:
// suffix "a.dat", bytes 8192: "/t/a.dat" gets 8192, "/t/b.dat" gets -1. The length check keeps the
// compare's start from going below zero.
int64_t WriteBudgetFor(const std::string& path) {
  WriteFailureRule& rule = FailureRule();
  std::lock_guard guard(rule.lock);
  if (rule.path_suffix.empty() || path.size() < rule.path_suffix.size()) return -1;
  return path.compare(path.size() - rule.path_suffix.size(), std::string::npos, rule.path_suffix) == 0 ? rule.bytes : -1;
}

}  // namespace

PosixOpen TranslateOpenMode(const OpenMode& mode) {
  int flags = O_CLOEXEC | O_NOFOLLOW;
  bool unlink_first = false;
  switch (mode.access) {
    case Access::Read: flags |= O_RDONLY; break;
    case Access::Write: flags |= O_WRONLY; break;
    case Access::ReadWrite: flags |= O_RDWR; break;
  }
  switch (mode.disposition) {
    // Removing first and then creating with O_EXCL means the file written is always one this open
    // made, never an existing file truncated in place.
    case Disposition::CreateAlways:
      flags |= O_CREAT | O_EXCL;
      unlink_first = true;
      break;
    case Disposition::CreateNew: flags |= O_CREAT | O_EXCL; break;
    case Disposition::OpenExisting: break;
  }
  if (mode.flags & kFlagNoBuffering) flags |= O_DIRECT;
  if (mode.flags & kFlagWriteThrough) flags |= O_DSYNC;
  // When both the sequential and the random flag are set, random wins, being assigned last.
  int advice = POSIX_FADV_NORMAL;
  if (mode.flags & kFlagSequentialScan) advice = POSIX_FADV_SEQUENTIAL;
  if (mode.flags & kFlagRandomAccess) advice = POSIX_FADV_RANDOM;
  return {flags, advice, unlink_first};
}

namespace {

// The one open of a test file: `name` relative to `folder_fd` (AT_FDCWD for
// a path); `display` names it in fault injection and messages.
TestFile OpenAt(int folder_fd, const std::string& name, const OpenMode& mode, const std::string& display,
               mode_t permissions) {
  TestFile file;
  PosixOpen how = TranslateOpenMode(mode);
  struct stat st{};
  // A whole disk is only ever read, and never removed to be made anew.
  if (::fstatat(folder_fd, name.c_str(), &st, 0) == 0 && S_ISBLK(st.st_mode)) how = {kDeviceOpenFlags, how.advice, false};
  // Our own earlier file goes; a link planted there goes too, its target
  // untouched. A folder at the path stays and makes the open fail: its
  // reason is the removal's ("Is a directory"), not "File exists".
  int unlink_errno = 0;
  if (how.unlink_first && ::unlinkat(folder_fd, name.c_str(), 0) != 0 && errno != ENOENT) unlink_errno = errno;
  // permissions only take effect when O_CREAT makes the file, and the process umask still applies.
  const int fd = ::openat(folder_fd, name.c_str(), how.flags, permissions);
  if (fd < 0) {
    // Example: a folder at the path makes unlinkat fail with EISDIR and openat with EEXIST, so
    // EISDIR is the error adopted.
    file.AdoptFailure(errno == EEXIST && unlink_errno != 0 ? unlink_errno : errno);
    return file;
  }
  // The path may have become a device between the check and the open.
  if ((how.flags & O_ACCMODE) != O_RDONLY && ::fstat(fd, &st) == 0 && S_ISBLK(st.st_mode)) {
    ::close(fd);
    // The reopen reruns the fstatat check, which now sees the device and uses kDeviceOpenFlags, so
    // a disk is not kept open for writing.
    return OpenAt(folder_fd, name, mode, display, permissions);
  }
  // Offset 0 and length 0 apply the hint to the whole file; its result is ignored because the open
  // has already succeeded.
  if (how.advice != POSIX_FADV_NORMAL) ::posix_fadvise(fd, 0, 0, how.advice);
  // The budget is looked up by display, so injection matches the path shown in messages, also for
  // files opened through a folder descriptor.
  file.Adopt(fd, WriteBudgetFor(display));
  return file;
}

}  // namespace

TestFile OpenTestFile(const std::string& path, const OpenMode& mode) { return OpenAt(AT_FDCWD, path, mode, path, 0644); }

TestFile OpenTestFileIn(int folder_fd, std::string_view name, const OpenMode& mode, const std::string& display,
                        mode_t permissions) {
  // A name is one entry of the folder, never a path through it.
  if (name.empty() || name.find('/') != std::string_view::npos || name == "." || name == "..") {
    TestFile file;
    file.AdoptFailure(EINVAL);
    return file;
  }
  return OpenAt(folder_fd, std::string(name), mode, display, permissions);
}

bool IsBlockDevice(const std::string& path) {
  struct stat st{};
  // stat follows links, so a link to a disk counts as a block device here, unlike FileExists.
  return ::stat(path.c_str(), &st) == 0 && S_ISBLK(st.st_mode);
}

TestFile::~TestFile() { Close(); }

// The source is left with fd -1, so its destructor closes nothing; the error fields and budget are
// copied.
TestFile::TestFile(TestFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      open_errno_(other.open_errno_),
      last_errno_(other.last_errno_),
      write_budget_(other.write_budget_) {}

TestFile& TestFile::operator=(TestFile&& other) noexcept {
  if (this != &other) {
    // The descriptor held so far is closed before taking the other's; the self-move check keeps a
    // file from closing the descriptor it is about to keep.
    Close();
    fd_ = std::exchange(other.fd_, -1);
    open_errno_ = other.open_errno_;
    last_errno_ = other.last_errno_;
    write_budget_ = other.write_budget_;
  }
  return *this;
}

std::string TestFile::OpenErrorText() const {
  // A file system that refuses O_DIRECT makes open fail with EINVAL, so that errno is reported
  // with the unbuffered-access text.
  if (open_errno_ == EINVAL) return kNoUnbufferedAccess;
  return std::strerror(open_errno_);
}

bool RefusesUnbufferedAccess(const std::string& folder) {
  // The O_TMPFILE file has no name and vanishes at close; only EINVAL counts as a refusal, other
  // failures such as ENOENT or EROFS return false.
  const int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_DIRECT | O_CLOEXEC, 0600);
  if (fd >= 0) ::close(fd);
  return fd < 0 && errno == EINVAL;
}

int64_t TestFile::ReadAt(void* buffer, size_t length, int64_t offset) {
  const ssize_t n = ::pread(fd_, buffer, length, offset);
  // Any non-negative result resets last_errno_ to 0, so a short read leaves no error.
  last_errno_ = n < 0 ? errno : 0;
  return n < 0 ? 0 : n;
}

int64_t TestFile::WriteAt(const void* buffer, size_t length, int64_t offset) {
  // With a budget, a write larger than what remains fails whole with ENOSPC before pwrite.
  // Example: budget 8192 and 4096-byte writes: two pass, the third fails. The budget drops by the
  // length asked, not the bytes pwrite moved.
  if (write_budget_ >= 0) {
    if (write_budget_ < static_cast<int64_t>(length)) {
      last_errno_ = ENOSPC;
      return 0;
    }
    write_budget_ -= static_cast<int64_t>(length);
  }
  const ssize_t n = ::pwrite(fd_, buffer, length, offset);
  last_errno_ = n < 0 ? errno : 0;
  return n < 0 ? 0 : n;
}

int TestFile::StatusFlags() const { return fd_ >= 0 ? ::fcntl(fd_, F_GETFL) : -1; }

bool TestFile::Flush() { return fd_ >= 0 && ::fsync(fd_) == 0; }

void TestFile::Close() {
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
}

bool TestFile::Allocate(int64_t size) {
  if (fd_ < 0) return false;
  // Mode 0 fallocate reserves blocks; when it fails, ftruncate only sets the length, leaving the
  // file sparse.
  if (::fallocate(fd_, 0, 0, size) == 0) return true;
  return ::ftruncate(fd_, size) == 0;
}

int TestFile::Preallocate(int64_t size) {
  if (fd_ < 0) return EBADF;
  // No ftruncate fallback here, so the caller can tell EOPNOTSUPP from success.
  return ::fallocate(fd_, 0, 0, size) == 0 ? 0 : errno;
}

bool TestFile::Truncate(int64_t size) { return fd_ >= 0 && ::ftruncate(fd_, size) == 0; }

int64_t TestFile::Size() const {
  struct stat st{};
  return fd_ >= 0 && ::fstat(fd_, &st) == 0 ? st.st_size : -1;
}

AlignedBuffer::AlignedBuffer(size_t size) : size_(size) {
  // Round the allocation up: aligned_alloc wants a multiple of the alignment.
  const size_t rounded = (size + kAlignment - 1) / kAlignment * kAlignment;
  // Example: size 5000 rounds to 8192; size 0 still gets one 4096-byte block, so data() is not
  // null.
  auto* p = static_cast<uint8_t*>(std::aligned_alloc(kAlignment, rounded == 0 ? kAlignment : rounded));
  if (p == nullptr) throw std::bad_alloc();
  // The whole rounded block is zeroed, padding past size included.
  std::memset(p, 0, rounded == 0 ? kAlignment : rounded);
  data_.reset(p);
}

void AlignedBuffer::Free::operator()(uint8_t* p) const { std::free(p); }

void InjectWriteFailureAfter(const std::string& path_suffix, int64_t bytes) {
  WriteFailureRule& rule = FailureRule();
  std::lock_guard guard(rule.lock);
  rule.path_suffix = path_suffix;
  rule.bytes = bytes;
}

namespace {

// Logical block size of the block device `device` (a partition's is that of
// its disk); 0 when sysfs has none.
uint32_t LogicalBlockSize(dev_t device) {
  // A partition's sysfs node has no queue folder of its own, so the second path steps up to its
  // disk's.
  const std::string base = "/sys/dev/block/" + std::to_string(major(device)) + ":" + std::to_string(minor(device));
  for (const char* queue : {"/queue/logical_block_size", "/../queue/logical_block_size"}) {
    std::ifstream in(base + queue);
    uint32_t size = 0;
    // A missing file or a non-number fails the read and the next path is tried.
    if (in >> size && size > 0) return size;
  }
  return 0;
}

}  // namespace

uint32_t DirectIoAlignment(const std::string& path) {
#ifdef STATX_DIOALIGN
  struct statx info {};
  // The kernel sets STATX_DIOALIGN in stx_mask only when it filled the fields, and an offset
  // alignment of 0 means no direct I/O there; the larger of the offset and memory alignments
  // satisfies both.
  if (::statx(AT_FDCWD, path.c_str(), 0, STATX_DIOALIGN, &info) == 0 && (info.stx_mask & STATX_DIOALIGN) &&
      info.stx_dio_offset_align > 0)
    return std::max(info.stx_dio_offset_align, info.stx_dio_mem_align);
#endif
  struct stat st {};
  // Major 0 marks a file system with no block device behind it, which has no sysfs block node, so
  // 0 is returned.
  if (::stat(path.c_str(), &st) != 0 || major(st.st_dev) == 0) return 0;
  return LogicalBlockSize(st.st_dev);
}

void WriteNewFile(const std::string& path, const void* data, size_t length) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) throw std::system_error(errno, std::generic_category(), "Cannot write " + path);
  const ssize_t n = ::write(fd, data, length);
  // A short write sets no errno, so EIO stands for it; errno is captured before close can change
  // it.
  const int write_errno = n < 0 ? errno : EIO;
  const bool closed = ::close(fd) == 0;
  // A failed close also throws, with close's errno when the write itself went through.
  if (n != static_cast<ssize_t>(length) || !closed)
    throw std::system_error(closed ? write_errno : errno, std::generic_category(), "Cannot write " + path);
}

bool DirectoryExists(const std::string& path) {
  struct stat st{};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool FileExists(const std::string& path) { return RegularFileSize(path) >= 0; }

int64_t RegularFileSize(const std::string& path) {
  struct stat st{};
  // lstat, so a link is never counted, whatever it points to.
  return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) ? st.st_size : -1;
}

bool DeleteFileIfExists(const std::string& path) {
  struct stat st{};
  // A path that is already gone counts as deleted; any other lstat error returns false.
  if (::lstat(path.c_str(), &st) != 0) return errno == ENOENT;
  if (S_ISDIR(st.st_mode)) return false;
  return ::unlink(path.c_str()) == 0;
}

}  // namespace zv
