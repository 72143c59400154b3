// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/text_file_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/utf8.h"

namespace zv::platform {
namespace {

// Each Refill reads at most this many bytes (65536) into chunk_, which the constructor sizes once
// and every read reuses.
constexpr size_t kChunkBytes = 1 << 16;
constexpr char32_t kReplacement = 0xFFFD;

// Windows-1252 between 0x80 and 0x9F; the rest of the upper half is Latin-1.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};

// Clears `out` first, so decoded_ holds only the latest line. Bytes 0x80 to 0x9F go through the
// table; every other byte is taken as the code point of the same value, so 0xE9 becomes U+00E9,
// appended as C3 A9.
void DecodeCp1252(std::string_view bytes, std::string& out) {
  out.clear();
  for (const char byte : bytes) {
    const auto b = static_cast<unsigned char>(byte);
    AppendUtf8(out, (b >= 0x80 && b < 0xA0) ? char32_t(kCp1252High[b - 0x80]) : char32_t(b));
  }
}

// Stops at whichever of CR or LF comes first; Next pairs a CR with a following LF itself.
size_t LineEnd(std::string_view text) {
  for (size_t i = 0; i < text.size(); ++i)
    if (text[i] == '\n' || text[i] == '\r') return i;
  return std::string_view::npos;
}

}  // namespace

// chunk_ is filled with zero bytes up to kChunkBytes here so that Refill can read straight into
// its storage.
TextLineReader::TextLineReader(Source source, size_t max_line_bytes)
    : source_(std::move(source)), max_line_(max_line_bytes), chunk_(kChunkBytes, '\0') {}

// The remaining view sits behind a shared_ptr, so every copy of the lambda advances one shared
// position. Each call copies min(size, remaining) bytes, and once everything is consumed it
// returns 0, which Refill takes as the end. It never returns -1.
TextLineReader TextLineReader::OverBytes(std::string_view bytes, size_t max_line_bytes) {
  auto rest = std::make_shared<std::string_view>(bytes);
  return TextLineReader(
      [rest](char* buffer, size_t size) -> long {
        const size_t n = std::min(size, rest->size());
        std::memcpy(buffer, rest->data(), n);
        rest->remove_prefix(n);
        return static_cast<long>(n);
      },
      max_line_bytes);
}

// Retries a read interrupted by a signal. Any other error is kept in errno_ and sets failed_, so
// every later Next answers ReadError. Refill returns false only on such an error: a 0-byte read
// sets ended_ and returns true, and Next then hands out what remains.
bool TextLineReader::Refill() {
  long got = 0;
  do {
    got = source_(chunk_.data(), chunk_.size());
  } while (got < 0 && errno == EINTR);
  if (got < 0) {
    errno_ = errno;
    failed_ = true;
    return false;
  }
  const std::string_view raw(chunk_.data(), static_cast<size_t>(got));
  // The observer sees only non-empty chunks, and always before Decode turns them into text.
  if (got == 0) ended_ = true;
  else if (observer_) observer_(raw);
  // Decode runs even for the empty final read, with last set, so that bytes held in carry_ are
  // flushed.
  Decode(raw, ended_);
  return true;
}

// While the encoding is unknown, bytes pile up in carry_ until three are there or the input ends,
// and then the mark is judged. A file holding only FF FE, for example, ends as Utf16Le with
// nothing left to decode.
void TextLineReader::Decode(std::string_view raw, bool last) {
  if (encoding_ == Encoding::Unknown) {
    carry_.append(raw);
    // Waiting for three bytes lets a UTF-8 mark split across chunks still be recognised; at the
    // end, whatever has arrived is judged.
    if (carry_.size() < 3 && !last) return;
    const std::string_view head(carry_);
    if (head.substr(0, 3) == "\xEF\xBB\xBF") {
      encoding_ = Encoding::Bytes;
      carry_.erase(0, 3);
    } else if (head.substr(0, 2) == "\xFF\xFE") {
      encoding_ = Encoding::Utf16Le;
      carry_.erase(0, 2);
    } else if (head.substr(0, 2) == "\xFE\xFF") {
      encoding_ = Encoding::Utf16Be;
      carry_.erase(0, 2);
    } else {
      encoding_ = Encoding::Bytes;
    }
    // These bytes are already in carry_, so clearing raw keeps them from being appended a second
    // time below.
    raw = {};
  }
  // Byte text passes through undecoded; Next checks each line for UTF-8 on its own.
  if (encoding_ == Encoding::Bytes) {
    text_.append(carry_).append(raw);
    carry_.clear();
    return;
  }
  carry_.append(raw);
  const bool big_endian = encoding_ == Encoding::Utf16Be;
  const auto unit = [&](size_t i) -> char32_t {
    const auto a = static_cast<unsigned char>(carry_[i]);
    const auto b = static_cast<unsigned char>(carry_[i + 1]);
    // For example, LE bytes 41 00 give unit 0x0041, and BE bytes 00 41 give the same unit.
    return big_endian ? char32_t((a << 8) | b) : char32_t((b << 8) | a);
  };
  size_t i = 0;
  // The loop steps over whole 2-byte units only, and `i` ends at the first byte it did not
  // consume.
  for (; i + 1 < carry_.size(); i += 2) {
    const char32_t u = unit(i);
    if (u >= 0xD800 && u < 0xDC00) {
      // A pair needs four bytes from i. A high half followed by anything other than a low half
      // becomes U+FFFD, and the unit after it is decoded on its own in the next step.
      if (i + 3 < carry_.size()) {
        const char32_t low = unit(i + 2);
        if (low >= 0xDC00 && low < 0xE000) {
          // For example, D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
          AppendUtf8(text_, 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
          i += 2;
          continue;
        }
      } else if (!last) {
        break;  // its low half is in the next chunk
      }
    }
    // A low half with no high half before it, or a high half with no partner, becomes U+FFFD.
    AppendUtf8(text_, (u >= 0xD800 && u < 0xE000) ? kReplacement : u);
  }
  // At the end an odd byte is no character and is dropped.
  carry_.erase(0, last ? carry_.size() : i);
}

// Looks for a line end from start_ and refills whenever none is found. The returned view points
// into text_ or decoded_, and the next call may erase or grow those, which is why it is valid only
// until then.
TextLineReader::Status TextLineReader::Next(std::string_view& line) {
  if (failed_) return Status::ReadError;
  size_t scanned = 0;  // of the text after start_, known to hold no line end
  while (true) {
    // A CR that was the last byte read so far may be the first half of a CR LF pair split across
    // chunks. Dropping that LF here keeps it from ending an extra empty line.
    if (skip_lf_ && start_ < text_.size()) {
      if (text_[start_] == '\n') ++start_;
      skip_lf_ = false;
    }
    const std::string_view rest = std::string_view(text_).substr(start_);
    // After a refill, the search resumes where the previous one stopped, so the bytes already
    // scanned are not searched again.
    const size_t end_in_new = LineEnd(rest.substr(std::min(scanned, rest.size())));
    const size_t end = end_in_new == std::string_view::npos ? end_in_new : scanned + end_in_new;
    const size_t length = end == std::string_view::npos ? rest.size() : end;
    // The length is checked even when no line end has been found yet. A partial line already over
    // the limit fails at once instead of reading more: with a limit of 10, eleven bytes without a
    // break give TooLong.
    if (length > max_line_) {
      ++line_number_;
      failed_ = true;
      return Status::TooLong;
    }
    std::string_view raw;
    if (end != std::string_view::npos) {
      raw = rest.substr(0, end);
      // The extra 1 steps over the CR or LF that ended the line.
      start_ += end + 1;
      if (rest[end] == '\r') {
        if (start_ < text_.size()) {
          if (text_[start_] == '\n') ++start_;
        } else {
          skip_lf_ = true;
        }
      }
    } else if (ended_) {
      // When the text ends with a line break, nothing is left here, so no empty last line is
      // reported.
      if (rest.empty()) return Status::End;
      raw = rest;
      start_ = text_.size();
    } else {
      // Drops the text already handed out, so text_ holds only the unfinished line plus the next
      // chunk.
      scanned = rest.size();
      text_.erase(0, start_);
      start_ = 0;
      if (!Refill()) {
        ++line_number_;
        return Status::ReadError;
      }
      continue;
    }
    ++line_number_;
    // UTF-16 input is already UTF-8 at this point. In byte mode each line is judged separately, so
    // UTF-8 lines and Windows-1252 lines can sit in the same file.
    if (encoding_ == Encoding::Bytes && !IsUtf8(raw)) {
      // Not UTF-8: the Windows code page such files are written in.
      DecodeCp1252(raw, decoded_);
      line = decoded_;
    } else {
      line = raw;
    }
    return Status::Line;
  }
}

std::unique_ptr<TextFile> TextFile::Open(const std::string& path, size_t max_line_bytes, std::string& error) {
  // O_NONBLOCK keeps the open of a FIFO from waiting for a writer, and fstat below then rejects
  // anything that is not a regular file.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    error = "Cannot read " + path + ": " + std::strerror(errno);
    return nullptr;
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    error = "Cannot read " + path + ": not a regular file";
    ::close(fd);
    return nullptr;
  }
  // A plain new is used because the constructor is private, which std::make_unique cannot reach.
  return std::unique_ptr<TextFile>(new TextFile(fd, max_line_bytes));
}

// fd_ is declared before lines_, so it is set before the lambda can read through `this`. TextFile
// cannot be copied and has no move, so the captured pointer stays valid.
TextFile::TextFile(int fd, size_t max_line_bytes)
    : fd_(fd),
      lines_([this](char* buffer, size_t size) -> long { return static_cast<long>(::read(fd_, buffer, size)); },
             max_line_bytes) {}

TextFile::~TextFile() { ::close(fd_); }

}  // namespace zv::platform
