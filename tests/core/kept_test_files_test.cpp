// SPDX-License-Identifier: GPL-3.0-or-later
// The stamps of kept test files: what is read back from a drive, and when a
// kept file may stand in for a fresh one.

#include <gtest/gtest.h>

#include <string>

#include "core/kept_test_files.h"

namespace {

using zv::ParseStamp;
using zv::TestFileStamp;

// A stamp of a 1 GiB file that is fully allocated, made at compression 5, with a 64-digit
// lowercase digest. The field order matches the line order that StampText writes.
const TestFileStamp kStamp{1LL << 30, 1234567, 1700000000123456789, 1700000000223456789, 1LL << 30, 5,
                           std::string(64, 'a')};

TEST(TestFileStamp, ReadsBackWhatItWrites) {
  const std::string text = zv::StampText(kStamp);
  EXPECT_EQ(text,
            "size=1073741824\ninode=1234567\nmtime_ns=1700000000123456789\nctime_ns=1700000000223456789\n"
            "allocated=1073741824\ncompression=5\ndigest=" + std::string(64, 'a') + "\n");
  // Parsing the written text must give back a stamp equal in every field.
  EXPECT_EQ(ParseStamp(text), kStamp);
}

TEST(TestFileStamp, AnythingElseIsNoStamp) {
  const std::string good = zv::StampText(kStamp);
  // The good stamp with the line of `key` replaced by `line`.
  const auto with = [&](const std::string& key, const std::string& line) {
    const size_t start = good.find(key + "=");
    return good.substr(0, start) + line + good.substr(good.find('\n', start));
  };
  const struct {
    const char* what;
    std::string text;
  } cases[] = {
      {"empty", ""},
      {"cut short", good.substr(0, good.size() - 1)},
      {"a line more", good + "size=1\n"},
      {"fields swapped", "inode=1234567\n" + with("inode", "size=1073741824").substr(good.find('\n') + 1)},
      {"the older shape, without ctime and allocation",
       "size=1073741824\ninode=1234567\nmtime_ns=1700000000123456789\ncompression=5\ndigest=" + std::string(64, 'a') + "\n"},
      {"negative size", with("size", "size=-1")},
      {"negative allocation", with("allocated", "allocated=-4096")},
      {"number with junk", with("size", "size=12x")},
      {"empty number", with("ctime_ns", "ctime_ns=")},
      {"short digest", with("digest", "digest=abc")},
      {"upper-case digest", with("digest", "digest=" + std::string(64, 'A'))},
      {"key without =", with("size", "size 1")},
      {"longer key", with("size", "sizes=1")},
  };
  // Every case must be refused, whether the fault is in the line set, the order, a number, the
  // digest or a key.
  for (const auto& c : cases) EXPECT_FALSE(ParseStamp(c.text)) << c.what;
}

TEST(TestFileStamp, ReuseNeedsTheSameFileMadeAsItWouldBeNow) {
  // These settings match kStamp: 1 GB at compression 5, with recreation off. Identical stamps must
  // then give an empty refusal, which means the kept file may be reused.
  zv::RunSettings settings;
  settings.recreate_files_each_benchmark = false;
  settings.TestSizeGB = 1;
  settings.CompressionLevel = 5;
  // Returns a copy of kStamp with one field edited, so each case differs from kStamp in just that
  // field.
  const auto changed = [](auto edit) {
    TestFileStamp stamp = kStamp;
    edit(stamp);
    return stamp;
  };
  EXPECT_EQ(zv::ReuseRefusal(kStamp, kStamp, settings), "");
  const struct {
    const char* what;
    TestFileStamp kept, now;
    std::string refusal;
  } cases[] = {
      {"other test size", changed([](TestFileStamp& s) { s.size = 2LL << 30; }), kStamp,
       "it holds 2048 MB, the test size is 1024 MB"},
      {"other level", changed([](TestFileStamp& s) { s.compression = 0; }), kStamp,
       "it was made with compression 0-Fill, the compression is now 100% (Incompressible)"},
      {"rewritten", kStamp, changed([](TestFileStamp& s) { s.mtime_ns += 1; }),
       "it was changed or replaced since it was kept"},
      {"replaced", kStamp, changed([](TestFileStamp& s) { s.inode += 1; }), "it was changed or replaced since it was kept"},
      {"rewritten, mtime put back", kStamp, changed([](TestFileStamp& s) { s.ctime_ns += 1; }),
       "it was changed or replaced since it was kept"},
      {"punched out", kStamp, changed([](TestFileStamp& s) { s.allocated_bytes -= 1 << 20; }),
       "it was changed or replaced since it was kept"},
      {"kept with holes", changed([](TestFileStamp& s) { s.allocated_bytes = 8 << 20; }),
       changed([](TestFileStamp& s) { s.allocated_bytes = 8 << 20; }), "it holds 8 MB on the drive, less than its size"},
      {"other bytes, same times", kStamp, changed([](TestFileStamp& s) { s.digest = std::string(64, 'b'); }),
       "its content is not what was kept"},
  };
  for (const auto& c : cases) EXPECT_EQ(zv::ReuseRefusal(c.kept, c.now, settings), c.refusal) << c.what;
  settings.recreate_files_each_benchmark = true;
  // With recreation on, even identical stamps are refused, and the refusal names that setting.
  EXPECT_EQ(zv::ReuseRefusal(kStamp, kStamp, settings), "\"Recreate testfiles each run\" is on");
}

}  // namespace
