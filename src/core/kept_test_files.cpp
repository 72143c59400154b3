// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/kept_test_files.h"

#include <openssl/evp.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <memory>

#include "core/compression_levels.h"
#include "core/text_format.h"
#include "platform/file_io.h"

namespace zv {
namespace {

constexpr int64_t kMiB = 1024 * 1024;
// The part of each end of a file the digest covers: the whole file would
// cost a full read per command, which is what keeping it saves.
constexpr int64_t kDigestSpan = 4 * kMiB;
// A stamp is a few short lines; anything longer is not one.
constexpr size_t kStampLimit = 4096;

// Lets the unique_ptr below free the OpenSSL digest context on every early return that follows.
struct DigestFree {
  void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};

// SHA-256 of the first and the last kDigestSpan bytes, hex; "" when a read
// falls short. Unbuffered, as every read of a test file: the cache would
// answer for the drive.
std::string EndsDigest(const OwnedFolder& folder, std::string_view file_name, int64_t size) {
  // The tail offset and both read lengths are derived from size, so an unaligned size would ask
  // for an unaligned unbuffered read. Such a file gets no digest, and so no stamp.
  if (size % static_cast<int64_t>(AlignedBuffer::kAlignment) != 0) return {};
  TestFile file = folder.Open(file_name, TestOpenModes::ReadWorker(true));
  std::unique_ptr<EVP_MD_CTX, DigestFree> context(EVP_MD_CTX_new());
  if (!file.IsOpen() || !context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1) return {};
  AlignedBuffer buffer(kDigestSpan);
  // Some examples. A 6 MiB file gives head 4 MiB and tail_offset max(4 MiB, 2 MiB) = 4 MiB, so the
  // tail is the last 2 MiB and no byte is hashed twice. A 3 MiB file gives a tail of length 0,
  // which is skipped. A 10 MiB file hashes 0–4 MiB and 6–10 MiB. A size of 0 skips both reads and
  // yields the digest of no bytes.
  const int64_t head = std::min(size, kDigestSpan);
  const int64_t tail_offset = std::max(head, size - kDigestSpan);
  for (const auto& [offset, length] : {std::pair{int64_t{0}, head}, std::pair{tail_offset, size - tail_offset}}) {
    if (length == 0) continue;
    // A read that returns fewer bytes than asked, an error included, gives "", which callers take
    // as an unreadable file.
    if (file.ReadAt(buffer.data(), static_cast<size_t>(length), offset) != length) return {};
    EVP_DigestUpdate(context.get(), buffer.data(), static_cast<size_t>(length));
  }
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_DigestFinal_ex(context.get(), digest, &length) != 1) return {};
  // SHA-256's 32 bytes as 64 lowercase hex characters, the only form ParseStamp accepts.
  return HexText(digest, length, HexCase::Lower);
}

// The whole text must be the number: "12x" and "" fail, and from_chars into the unsigned inode
// rejects a leading minus.
template <typename Number>
bool ParseNumber(std::string_view text, Number& value) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size() && !text.empty();
}

// A level outside the captions, such as 9, is shown as the number "9" instead of indexing past the
// array.
std::string LevelName(int32_t level) {
  if (level < 0 || level >= kCompressionLevelCount) return std::to_string(level);
  return std::string(CompressionLevelNames[level]);
}

}  // namespace

// For example, "a.tst" gives "a.tst.stamp".
std::string StampName(std::string_view file_name) { return std::string(file_name) + ".stamp"; }

// Writes the keys in exactly the order ParseStamp demands, each line ending in "\n", the last one
// included, since ParseStamp needs a newline after every field.
std::string StampText(const TestFileStamp& stamp) {
  return "size=" + std::to_string(stamp.size) + "\ninode=" + std::to_string(stamp.inode) +
         "\nmtime_ns=" + std::to_string(stamp.mtime_ns) + "\nctime_ns=" + std::to_string(stamp.ctime_ns) +
         "\nallocated=" + std::to_string(stamp.allocated_bytes) + "\ncompression=" + std::to_string(stamp.compression) +
         "\ndigest=" + stamp.digest + "\n";
}

std::optional<TestFileStamp> ParseStamp(std::string_view text) {
  TestFileStamp stamp;
  // Each field exactly once, in the order StampText writes them: a stamp
  // of an older shape is none, and its file is made again.
  constexpr std::string_view kKeys[] = {"size", "inode", "mtime_ns", "ctime_ns", "allocated", "compression", "digest"};
  for (const std::string_view key : kKeys) {
    // Each pass takes one line off the front of text, so a missing final newline makes the last
    // field fail.
    const size_t end = text.find('\n');
    if (end == std::string_view::npos) return std::nullopt;
    const std::string_view line = text.substr(0, end);
    text.remove_prefix(end + 1);
    // The '=' check rejects a key that only begins a longer one ("sizex=1") and a line holding the
    // key alone.
    if (!line.starts_with(key) || line.size() <= key.size() || line[key.size()] != '=') return std::nullopt;
    const std::string_view value = line.substr(key.size() + 1);
    bool parsed = false;
    // Size and allocation must not be negative; the timestamps may be.
    if (key == "size") parsed = ParseNumber(value, stamp.size) && stamp.size >= 0;
    if (key == "inode") parsed = ParseNumber(value, stamp.inode);
    if (key == "mtime_ns") parsed = ParseNumber(value, stamp.mtime_ns);
    if (key == "ctime_ns") parsed = ParseNumber(value, stamp.ctime_ns);
    if (key == "allocated") parsed = ParseNumber(value, stamp.allocated_bytes) && stamp.allocated_bytes >= 0;
    if (key == "compression") parsed = ParseNumber(value, stamp.compression);
    if (key == "digest") {
      // Lowercase only, matching what EndsDigest writes; stamp.digest is set even on failure, but
      // the stamp is then discarded.
      parsed = value.size() == 64 && std::all_of(value.begin(), value.end(), [](char c) {
                 return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
               });
      stamp.digest = value;
    }
    if (!parsed) return std::nullopt;
  }
  // Anything after the seventh line, even an empty line, means the text is not a stamp.
  if (!text.empty()) return std::nullopt;
  return stamp;
}

std::optional<TestFileStamp> MeasureStamp(const OwnedFolder& folder, std::string_view file_name, int32_t compression) {
  const std::optional<OwnedFolder::FileIdentity> identity = folder.Identity(file_name);
  if (!identity) return std::nullopt;
  TestFileStamp stamp{identity->size,     identity->inode,           identity->mtime_ns,
                      identity->ctime_ns, identity->allocated_bytes, compression,
                      EndsDigest(folder, file_name, identity->size)};
  // An empty digest covers every failure in EndsDigest, including a size that is not a multiple of
  // the alignment.
  if (stamp.digest.empty()) return std::nullopt;
  return stamp;
}

std::string ReuseRefusal(const TestFileStamp& kept, const TestFileStamp& now, const RunSettings& settings) {
  // Settings are checked first, then the file's identity, then its allocation, then its content;
  // only the first failing check is reported.
  if (settings.recreate_files_each_benchmark) return "\"Recreate testfiles each run\" is on";
  // For example, TestSizeGB 1 gives 1024 MiB = 1073741824 bytes, so a kept 2 GiB file is refused
  // with "it holds 2048 MB, the test size is 1024 MB".
  const int64_t test_size = settings.TestSizeGB * 1024 * kMiB;
  if (kept.size != test_size)
    return "it holds " + std::to_string(kept.size / kMiB) + " MB, the test size is " + std::to_string(test_size / kMiB) + " MB";
  if (kept.compression != settings.CompressionLevel)
    return "it was made with compression " + LevelName(kept.compression) + ", the compression is now " +
           LevelName(settings.CompressionLevel);
  // now.compression is not compared here: AdoptKeptTestFiles measures with the kept level, so only
  // the settings check above judges compression.
  if (now.size != kept.size || now.inode != kept.inode || now.mtime_ns != kept.mtime_ns ||
      now.ctime_ns != kept.ctime_ns || now.allocated_bytes != kept.allocated_bytes)
    return "it was changed or replaced since it was kept";
  // A range never written or punched out reads as zeros from no device.
  if (now.allocated_bytes < now.size) return "it holds " + std::to_string(now.allocated_bytes / kMiB) +
                                                " MB on the drive, less than its size";
  // Compared last; the digest itself was already read when `now` was measured.
  if (now.digest != kept.digest) return "its content is not what was kept";
  return {};
}

std::vector<std::string> AdoptKeptTestFiles(RunSettings& settings) {
  std::vector<std::string> notices;
  const std::shared_ptr<OwnedFolder>& folder = settings.Folders.bench;
  if (!settings.KeepTestFiles || !folder || !folder->ok()) return notices;
  // Pointers into settings, so each pass can set that file's stale flag.
  for (const auto& [path, stale] : {std::pair{&settings.ReadTestFileName, &settings.ReadTestFileStale},
                                    std::pair{&settings.WriteTestFileName, &settings.WriteTestFileStale}}) {
    const std::string name = BenchEntry(settings, *path);
    // An empty name means the path is not directly inside the bench folder; such a file, or one
    // that is absent, is skipped with no notice.
    if (name.empty() || !folder->HoldsFile(name)) continue;
    const std::optional<std::string> text = folder->ReadSmallFile(StampName(name), kStampLimit);
    if (!text) {
      // Left by a session that ended without keeping it: its making may
      // have been cut short. It is overwritten when a test needs it.
      notices.push_back("Not reusing the test file " + *path + ": it has no stamp");
      continue;
    }
    // The stamp is removed before it is judged, whatever the outcome, so once this session holds
    // the file no stamp vouches for it.
    folder->Unlink(StampName(name));
    const std::optional<TestFileStamp> kept = ParseStamp(*text);
    // Measuring with the kept level makes compression equal in both stamps, leaving that judgement
    // to the settings check.
    const std::optional<TestFileStamp> now = kept ? MeasureStamp(*folder, name, kept->compression) : std::nullopt;
    std::string refusal = !kept ? "its stamp can't be read" : !now ? "it can't be read" : ReuseRefusal(*kept, *now, settings);
    if (refusal.empty()) {
      *stale = false;
      notices.push_back("Reusing the kept test file " + *path);
      continue;
    }
    // A refused file is deleted and marked stale, so the next test that needs it makes it again.
    folder->Unlink(name);
    *stale = true;
    notices.push_back("Not reusing the kept test file " + *path + ": " + refusal);
  }
  return notices;
}

std::string KeepTestFiles(const RunSettings& settings) {
  const std::shared_ptr<OwnedFolder>& folder = settings.Folders.bench;
  if (!settings.KeepTestFiles || !folder || !folder->ok()) return {};
  // Here the stale flags are copied by value, since this function only reads them.
  for (const auto& [path, stale] : {std::pair{&settings.ReadTestFileName, settings.ReadTestFileStale},
                                    std::pair{&settings.WriteTestFileName, settings.WriteTestFileStale}}) {
    const std::string name = BenchEntry(settings, *path);
    // A stale file was made for other settings or cut short: it goes.
    if (name.empty() || stale || folder->FileSize(name) != settings.TestSizeGB * 1024 * kMiB) continue;
    const std::optional<TestFileStamp> stamp = MeasureStamp(*folder, name, settings.CompressionLevel);
    if (!stamp) continue;
    // The stamp is written before Keep, so a file leaves the removal list only with its stamp
    // beside it. The first failure returns at once, and a file not yet looked at stays on the
    // list.
    if (!folder->WriteSmallFile(StampName(name), StampText(*stamp)))
      return "Can't keep the test file " + *path + ": its stamp can't be written: " + std::strerror(errno);
    folder->Keep(name);
    folder->Keep(StampName(name));
  }
  return {};
}

// Unlike the two functions above, this ignores KeepTestFiles. Each entry is removed only if
// present, and only successful removals are reported, by full path.
std::vector<std::string> RemoveKeptTestFiles(const RunSettings& settings) {
  std::vector<std::string> removed;
  const std::shared_ptr<OwnedFolder>& folder = settings.Folders.bench;
  if (!folder || !folder->ok()) return removed;
  for (const std::string& path : {settings.ReadTestFileName, settings.WriteTestFileName}) {
    const std::string name = BenchEntry(settings, path);
    if (name.empty()) continue;
    for (const std::string& entry : {name, StampName(name)}) {
      if (folder->HoldsFile(entry) && folder->Unlink(entry)) removed.push_back(folder->PathOf(entry));
    }
  }
  return removed;
}

}  // namespace zv
