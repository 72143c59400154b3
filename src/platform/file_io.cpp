#include "platform/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <utility>

namespace zv {
namespace {

struct WriteFailureRule {
  std::mutex lock;
  std::string path_suffix;
  int64_t bytes = -1;
};

WriteFailureRule& FailureRule() {
  static WriteFailureRule rule;
  return rule;
}

int64_t WriteBudgetFor(const std::string& path) {
  WriteFailureRule& rule = FailureRule();
  std::lock_guard guard(rule.lock);
  if (rule.path_suffix.empty() || path.size() < rule.path_suffix.size()) return -1;
  return path.compare(path.size() - rule.path_suffix.size(), std::string::npos, rule.path_suffix) == 0 ? rule.bytes : -1;
}

}  // namespace

PosixOpen TranslateOpenMode(const OpenMode& mode) {
  int flags = O_CLOEXEC;
  switch (mode.access) {
    case Access::Read: flags |= O_RDONLY; break;
    case Access::Write: flags |= O_WRONLY; break;
    case Access::ReadWrite: flags |= O_RDWR; break;
  }
  switch (mode.disposition) {
    case Disposition::CreateAlways: flags |= O_CREAT | O_TRUNC; break;
    case Disposition::CreateNew: flags |= O_CREAT | O_EXCL; break;
    case Disposition::OpenExisting: break;
  }
  if (mode.flags & kFlagNoBuffering) flags |= O_DIRECT;
  if (mode.flags & kFlagWriteThrough) flags |= O_DSYNC;
  int advice = POSIX_FADV_NORMAL;
  if (mode.flags & kFlagSequentialScan) advice = POSIX_FADV_SEQUENTIAL;
  if (mode.flags & kFlagRandomAccess) advice = POSIX_FADV_RANDOM;
  return {flags, advice};
}

TestFile OpenTestFile(const std::string& path, const OpenMode& mode) {
  TestFile file;
  const PosixOpen how = TranslateOpenMode(mode);
  file.fd_ = ::open(path.c_str(), how.flags, 0644);
  if (file.fd_ < 0) {
    file.open_errno_ = errno;
    return file;
  }
  if (how.advice != POSIX_FADV_NORMAL) ::posix_fadvise(file.fd_, 0, 0, how.advice);
  file.write_budget_ = WriteBudgetFor(path);
  return file;
}

TestFile::~TestFile() { Close(); }

TestFile::TestFile(TestFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), open_errno_(other.open_errno_), write_budget_(other.write_budget_) {}

TestFile& TestFile::operator=(TestFile&& other) noexcept {
  if (this != &other) {
    Close();
    fd_ = std::exchange(other.fd_, -1);
    open_errno_ = other.open_errno_;
    write_budget_ = other.write_budget_;
  }
  return *this;
}

std::string TestFile::OpenErrorText() const {
  if (open_errno_ == EINVAL) return kNoUnbufferedAccess;
  return std::strerror(open_errno_);
}

bool RefusesUnbufferedAccess(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_DIRECT | O_CLOEXEC, 0600);
  if (fd >= 0) ::close(fd);
  return fd < 0 && errno == EINVAL;
}

int64_t TestFile::ReadAt(void* buffer, size_t length, int64_t offset) {
  const ssize_t n = ::pread(fd_, buffer, length, offset);
  return n < 0 ? 0 : n;
}

int64_t TestFile::WriteAt(const void* buffer, size_t length, int64_t offset) {
  if (write_budget_ >= 0) {
    if (write_budget_ < static_cast<int64_t>(length)) return 0;
    write_budget_ -= static_cast<int64_t>(length);
  }
  const ssize_t n = ::pwrite(fd_, buffer, length, offset);
  return n < 0 ? 0 : n;
}

bool TestFile::Flush() { return fd_ >= 0 && ::fsync(fd_) == 0; }

void TestFile::Close() {
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
}

bool TestFile::Allocate(int64_t size) {
  if (fd_ < 0) return false;
  if (::fallocate(fd_, 0, 0, size) == 0) return true;
  return ::ftruncate(fd_, size) == 0;
}

int64_t TestFile::Size() const {
  struct stat st{};
  return fd_ >= 0 && ::fstat(fd_, &st) == 0 ? st.st_size : -1;
}

AlignedBuffer::AlignedBuffer(size_t size) : size_(size) {
  // Round the allocation up: aligned_alloc wants a multiple of the alignment.
  const size_t rounded = (size + kAlignment - 1) / kAlignment * kAlignment;
  auto* p = static_cast<uint8_t*>(std::aligned_alloc(kAlignment, rounded == 0 ? kAlignment : rounded));
  if (p == nullptr) throw std::bad_alloc();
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

bool DirectoryExists(const std::string& path) {
  struct stat st{};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool FileExists(const std::string& path) {
  struct stat st{};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool DeleteFileIfExists(const std::string& path) {
  struct stat st{};
  if (::lstat(path.c_str(), &st) != 0) return errno == ENOENT;
  if (S_ISDIR(st.st_mode)) return false;
  return ::unlink(path.c_str()) == 0;
}

}  // namespace zv
