// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Text read line by line in bounded memory, from a file or from bytes in
// memory: whatever the input, the reader holds at most one line of
// `max_line_bytes` and one read chunk.
//
// Lines end in CR LF, LF or CR; a final line break does not start another
// line. A UTF-8 byte-order mark is dropped; UTF-16 text with its mark (LE or
// BE) is handed out as UTF-8, a lone surrogate as U+FFFD. Other text is
// handed out line by line as it is when the line is UTF-8, else read as
// Windows-1252, the code page Windows tools write text files in.

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace zv::platform {

class TextLineReader {
 public:
  // Fills up to `size` bytes; answers how many (0 at the end, -1 on an error
  // with errno set).
  using Source = std::function<long(char* buffer, size_t size)>;
  // Sees every byte the source gave, in order, before any decoding.
  using Observer = std::function<void(std::string_view bytes)>;

  enum class Status { Line, End, TooLong, ReadError };

  TextLineReader(Source source, size_t max_line_bytes);

  // Over bytes held by the caller for the reader's lifetime.
  static TextLineReader OverBytes(std::string_view bytes, size_t max_line_bytes);

  void SetObserver(Observer observer) { observer_ = std::move(observer); }

  // The next line in `line`, valid until the next call. After TooLong or
  // ReadError the reader gives nothing more.
  Status Next(std::string_view& line);
  // The number (from 1) of the line last handed out, or of the one that was
  // too long or could not be read.
  size_t line_number() const { return line_number_; }
  // errno of a ReadError.
  int read_errno() const { return errno_; }

 private:
  enum class Encoding { Unknown, Bytes, Utf16Le, Utf16Be };

  bool Refill();  // false at the end or on an error
  void Decode(std::string_view raw, bool last);

  Source source_;
  Observer observer_;
  size_t max_line_;
  Encoding encoding_ = Encoding::Unknown;
  std::string text_;   // decoded text not yet handed out, from start_
  size_t start_ = 0;
  std::string carry_;  // raw bytes held back: a mark not yet known, half a UTF-16 unit or pair
  std::string chunk_;
  std::string decoded_;  // the last line, when it needed decoding
  bool ended_ = false;
  bool failed_ = false;
  bool skip_lf_ = false;  // the last line ended in a CR at the end of the text read so far
  size_t line_number_ = 0;
  int errno_ = 0;
};

// A regular file opened for reading line by line. Opens without blocking, so
// a FIFO named by mistake is refused rather than waited on.
class TextFile {
 public:
  // Null with `error` set to "Cannot read PATH: reason" when the file
  // cannot be opened or is not a regular file.
  static std::unique_ptr<TextFile> Open(const std::string& path, size_t max_line_bytes, std::string& error);
  ~TextFile();
  TextFile(const TextFile&) = delete;
  TextFile& operator=(const TextFile&) = delete;

  TextLineReader& lines() { return lines_; }

 private:
  TextFile(int fd, size_t max_line_bytes);

  int fd_;
  TextLineReader lines_;
};

}  // namespace zv::platform
