// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/text_file_reader.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>

#include "support/temp_dir.h"

namespace zv::platform {
namespace {

// Every line, then "<end>", "<too long N>" or "<error N>" with the line's number.
std::vector<std::string> AllLines(TextLineReader& reader) {
  std::vector<std::string> lines;
  std::string_view line;
  while (true) {
    // Each Line result is kept and the loop goes on; End, TooLong or ReadError is recorded and the
    // list returned, so nothing after the first such status is read.
    switch (reader.Next(line)) {
      case TextLineReader::Status::Line:
        lines.emplace_back(line);
        continue;
      case TextLineReader::Status::End:
        lines.push_back("<end>");
        break;
      case TextLineReader::Status::TooLong:
        lines.push_back("<too long " + std::to_string(reader.line_number()) + ">");
        break;
      case TextLineReader::Status::ReadError:
        lines.push_back("<error " + std::to_string(reader.line_number()) + ">");
        break;
    }
    return lines;
  }
}

// The bytes handed out `piece` bytes per read.
TextLineReader InPieces(const std::string& bytes, size_t piece, size_t max_line) {
  // The lambda is not mutable, so its captures are const; keeping the position behind a shared_ptr
  // lets each call advance it.
  auto at = std::make_shared<size_t>(0);
  return TextLineReader(
      [bytes, piece, at](char* buffer, size_t room) -> long {
        // At most room, at most piece and at most what is left; e.g. 9 bytes read 5 at a time
        // arrive as 5, then 4, then 0, which means end of input.
        const size_t n = std::min({room, piece, bytes.size() - *at});
        std::memcpy(buffer, bytes.data() + *at, n);
        *at += n;
        return static_cast<long>(n);
      },
      max_line);
}

TEST(TextLineReader, LinesReadAlikeHoweverTheBytesArrive) {
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<std::string> lines;
  };
  const std::vector<Case> cases = {
      {"CR LF, LF and CR", "a\r\nb\nc\rd", {"a", "b", "c", "d", "<end>"}},
      {"a final break starts no line", "a\r\n", {"a", "<end>"}},
      {"empty lines count", "\n\r\n\r", {"", "", "", "<end>"}},
      {"nothing", "", {"<end>"}},
      {"a UTF-8 mark is dropped", "\xEF\xBB\xBFx\n", {"x", "<end>"}},
      {"UTF-16 LE with a surrogate pair", std::string("\xFF\xFE" "a\0\r\0\n\0\x3D\xD8\x00\xDE", 12),
       {"a", "\xF0\x9F\x98\x80", "<end>"}},
      {"UTF-16 BE, a lone surrogate and an odd byte", std::string("\xFE\xFF\0b\xD8\x3D\0\n\0", 9),
       {"b\xEF\xBF\xBD", "<end>"}},
      {"Windows-1252 where a line is no UTF-8", "caf\xE9 \x80\nGr\xC3\xB6\xC3\x9F" "e\n",
       {"caf\xC3\xA9 \xE2\x82\xAC", "Gr\xC3\xB6\xC3\x9F" "e", "<end>"}},
      {"a line of the bound", std::string(8, 'x') + "\n", {std::string(8, 'x'), "<end>"}},
      {"a line over it", "ok\n" + std::string(9, 'x') + "\nnext\n", {"ok", "<too long 2>"}},
      {"a last line over it", "ok\n" + std::string(9, 'x'), {"ok", "<too long 2>"}},
  };
  for (const Case& c : cases) {
    // Pieces of 1, 2, 3 and 5 bytes split CR LF pairs, byte-order marks and UTF-16 units across
    // reads; 1 << 16 delivers each input in one read.
    for (const size_t piece : {size_t{1}, size_t{2}, size_t{3}, size_t{5}, size_t{1} << 16}) {
      SCOPED_TRACE(std::string(c.name) + ", read " + std::to_string(piece) + " at a time");
      // 8 is the line bound: a line of eight x's passes, nine give TooLong with that line's
      // number.
      TextLineReader reader = InPieces(c.bytes, piece, 8);
      std::string seen;
      reader.SetObserver([&seen](std::string_view bytes) { seen.append(bytes); });
      EXPECT_EQ(AllLines(reader), c.lines);
      // The observer gets raw bytes before decoding; only when reading reached End must they add
      // up to the whole input, since TooLong stops early.
      if (c.lines.back() == "<end>") {
        EXPECT_EQ(seen, c.bytes);
      }
    }
  }
}

TEST(TextFile, ReadsARegularFileAndRefusesOthers) {
  testing::TempDir dir("zv-text-file");
  const std::string path = dir.File("lines.txt");
  std::ofstream(path, std::ios::binary) << "one\r\ntwo\r\n";
  std::string error;
  std::unique_ptr<TextFile> file = TextFile::Open(path, 16, error);
  ASSERT_NE(file, nullptr) << error;
  EXPECT_EQ(AllLines(file->lines()), (std::vector<std::string>{"one", "two", "<end>"}));

  ASSERT_EQ(::mkfifo(dir.File("fifo").c_str(), 0600), 0);
  const std::vector<std::pair<std::string, std::string>> refused = {
      {dir.File("missing"), ": No such file or directory"},
      {dir.path(), ": not a regular file"},
      {dir.File("fifo"), ": not a regular file"},  // refused at once, not waited on
  };
  for (const auto& [name, reason] : refused) {
    EXPECT_EQ(TextFile::Open(name, 16, error), nullptr);
    EXPECT_EQ(error, "Cannot read " + name + reason);
  }

  // A read that fails names the line it was reading and keeps the cause.
  TextLineReader failing(
      [](char*, size_t) -> long {
        // A negative return is a failed read; the errno set here is what read_errno must give back
        // afterwards.
        errno = EIO;
        return -1;
      },
      16);
  EXPECT_EQ(AllLines(failing), (std::vector<std::string>{"<error 1>"}));
  EXPECT_EQ(failing.read_errno(), EIO);
}

}  // namespace
}  // namespace zv::platform
