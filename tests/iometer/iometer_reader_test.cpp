// SPDX-License-Identifier: GPL-3.0-or-later
#include "iometer/iometer_reader.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

namespace zv::iometer {
namespace {

// Reads a fixture file whole, in binary mode, so line ends and byte-order marks reach the reader
// unchanged. The directory comes from the ZV_FIXTURES_DIR build definition.
std::string Fixture(const std::string& name) {
  std::ifstream in(std::string(ZV_FIXTURES_DIR) + "/iometer/" + name, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// An "ALL" row of `count` fields, all "0" but the name fields and `set`.
std::string AllRow(size_t count, const std::map<size_t, std::string>& set = {}) {
  std::string row;
  for (size_t f = 0; f < count; ++f) {
    // Field 0 "ALL" makes the line a summary row, and fields 1 and 2 are name texts. Every other
    // field is "0", which parses as a number, so only the fields given in `set` can make a row
    // fail.
    std::string field = f == 0 ? "ALL" : f == 1 ? "All" : f == 2 ? "4K read" : "0";
    // A key at or past `count` is never reached and has no effect; for example, AllRow(3, {{1,
    // "x"}}) gives "ALL,x,4K read".
    if (const auto it = set.find(f); it != set.end()) field = it->second;
    // Commas go only between fields, with none leading or trailing, so AllRow(59) has exactly 59
    // fields.
    row += (f ? "," : "") + field;
  }
  return row;
}

// The cases put this heading on the first line, because the reader takes a file as a result file
// only when it begins so, and it neither reads a test line there nor looks there for
// access-specification markers.
const std::string kHeading = "'Test Type,Test Description";

// Every line, the last included, is followed by `end`, so the text always ends with a line break
// unless `end` is empty.
std::string Lines(std::initializer_list<std::string> lines, const std::string& end = "\r\n") {
  std::string text;
  for (const std::string& line : lines) text += line + end;
  return text;
}

// EXPECT does not stop the test, so when a count is wrong the at() calls throw instead of reading
// past the vectors.
const store::IometerResultRow& OnlyResult(const IometerReadResult& read) {
  EXPECT_EQ(read.error, "");
  EXPECT_EQ(read.tests.size(), 1u);
  EXPECT_EQ(read.tests.at(0).results.size(), 1u);
  return read.tests.at(0).results.at(0);
}

TEST(IometerReader, OlderBuildsFiftySixFieldRow) {
  // In this layout ACCESS_SPEC is empty, while NOTES holds the access-specification block, each of
  // its lines ended by CR LF.
  const IometerReadResult read = ReadIOmeterFile(Fixture("iometer-2006.07.27-56-fields.csv"));
  const store::IometerResultRow& r = OnlyResult(read);
  const IometerTest& test = read.tests[0];
  EXPECT_EQ(test.ACCESS_SPEC, "");
  EXPECT_EQ(test.TS, "2010-11-02 21:14:05.078");
  EXPECT_EQ(read.NOTES,
            "'Access specification name,default assignment\r\n4K QD32 random read,NONE\r\n"
            "'size,% of size,% reads,% random,delay,burst,align,reply\r\n4096,100,100,100,0,1,4096,0\r\n");
  EXPECT_EQ(r.BENCHMARK, "4K QD32 random read");
  EXPECT_EQ(r.MANAGERS, 1);
  EXPECT_EQ(r.WORKERS, 1);
  EXPECT_EQ(r.DISKS, 1);
  EXPECT_DOUBLE_EQ(r.IOPS, 38112.505127);
  EXPECT_DOUBLE_EQ(r.IOPS_READ, 38112.505127);
  EXPECT_DOUBLE_EQ(r.IOPS_WRITE, 0);
  EXPECT_DOUBLE_EQ(r.MBPS, 148.877051);
  EXPECT_DOUBLE_EQ(r.MBPS_READ, 148.877051);
  EXPECT_DOUBLE_EQ(r.MBPS_WRITE, 0);
  EXPECT_DOUBLE_EQ(r.AVG_RESPONSE_TIME, 0.839344);
  EXPECT_DOUBLE_EQ(r.MAX_RESPONSE_TIME, 12.054021);
  EXPECT_EQ(r.BYTES_READ, 4567560192);
  EXPECT_EQ(r.BYTES_WRITTEN, 0);
  EXPECT_EQ(r.READ_IOS, 1115127);
  EXPECT_EQ(r.WRITE_IOS, 0);
  EXPECT_EQ(r.TESTFILESIZE, 8388608);  // 16,777,216 sectors of 512 bytes
  EXPECT_EQ(r.QD, 32);
  EXPECT_DOUBLE_EQ(r.CPU_UTILIZATION, 24.601626);
  EXPECT_EQ(r.TS, "2010-11-02 21:16:05.109");  // the marker after the row
}

TEST(IometerReader, FiftyNineFieldRowsOfTwoTestsGoToTheirOwnTest) {
  // Each ALL row goes to the test line before it. Each test takes its TS from the time after the
  // first marker following its test line, and each row takes its TS from the marker after the row.
  const IometerReadResult read = ReadIOmeterFile(Fixture("iometer-1.1.0-59-fields.csv"));
  ASSERT_EQ(read.error, "");
  ASSERT_EQ(read.tests.size(), 2u);
  const IometerTest& first = read.tests[0];
  const IometerTest& second = read.tests[1];
  EXPECT_EQ(first.ACCESS_SPEC, "4K random write");
  EXPECT_EQ(first.TS, "2011-03-15 14:02:33.421");
  EXPECT_EQ(second.ACCESS_SPEC, "QD sweep");
  EXPECT_EQ(second.TS, "2011-03-15 14:03:35.000");
  ASSERT_EQ(first.results.size(), 1u);  // MANAGER and WORKER rows are left out
  ASSERT_EQ(second.results.size(), 1u);

  const store::IometerResultRow& r = first.results[0];
  EXPECT_EQ(r.WORKERS, 2);
  EXPECT_EQ(r.DISKS, 2);
  EXPECT_DOUBLE_EQ(r.IOPS_WRITE, 21845.120513);
  EXPECT_DOUBLE_EQ(r.MBPS_WRITE, 85.332502);
  EXPECT_DOUBLE_EQ(r.AVG_RESPONSE_TIME, 1.464722);   // not the decimal MBps three fields earlier
  EXPECT_DOUBLE_EQ(r.MAX_RESPONSE_TIME, 45.118807);
  EXPECT_EQ(r.BYTES_WRITTEN, 786424320);
  EXPECT_EQ(r.WRITE_IOS, 1310702);
  EXPECT_EQ(r.TESTFILESIZE, 10485760);
  EXPECT_EQ(r.QD, 16);
  EXPECT_DOUBLE_EQ(r.CPU_UTILIZATION, 8.125);
  EXPECT_EQ(r.TS, "2011-03-15 14:03:33.468");
  // The second test's row is read apart from the first, with its own IOPS, QD and time.
  EXPECT_DOUBLE_EQ(second.results[0].IOPS, 30001.5);
  EXPECT_EQ(second.results[0].QD, 64);
  EXPECT_EQ(second.results[0].TS, "2011-03-15 14:04:35.999");
  // The first block of the file, the same for both tests.
  EXPECT_EQ(read.NOTES.substr(0, 47), "'Access specification name,default assignment\r\n");
}

TEST(IometerReader, EightyFieldRowsOfCurrentBuildsReadWithTheFiftyNineFieldLayout) {
  // The 80-field row is read from the same field positions as the 59-field layout, so every field
  // past those positions is ignored.
  const IometerReadResult read = ReadIOmeterFile(Fixture("iometer-1.1.0-80-fields.csv"));
  const store::IometerResultRow& r = OnlyResult(read);
  const IometerTest& test = read.tests[0];
  EXPECT_EQ(test.ACCESS_SPEC.size(), 116u);  // cycling option 3, texts whole
  EXPECT_EQ(test.ACCESS_SPEC.substr(0, 13), "Steady-state ");
  EXPECT_EQ(test.TS, "2016-02-29 23:59:59.999");
  EXPECT_EQ(r.BENCHMARK, "Random 4KiB 67% read 33% write, 100% random, aligned on 4096 B.");
  EXPECT_EQ(r.WORKERS, 4);
  EXPECT_DOUBLE_EQ(r.IOPS, 98765.4321);
  EXPECT_DOUBLE_EQ(r.IOPS_READ, 66172.839507);
  EXPECT_DOUBLE_EQ(r.MBPS, 385.802469);
  EXPECT_DOUBLE_EQ(r.AVG_RESPONSE_TIME, 1.295817);
  EXPECT_DOUBLE_EQ(r.MAX_RESPONSE_TIME, 210.987654);
  EXPECT_EQ(r.BYTES_READ, 41617932288);
  EXPECT_EQ(r.BYTES_WRITTEN, 20498350080);
  EXPECT_EQ(r.READ_IOS, 10160628);
  EXPECT_EQ(r.WRITE_IOS, 5004480);
  EXPECT_EQ(r.TESTFILESIZE, std::nullopt);  // 18446744073709551615: the workers' sizes differ
  EXPECT_EQ(r.QD, 128);
  EXPECT_DOUBLE_EQ(r.CPU_UTILIZATION, 37.25);
  EXPECT_EQ(r.TS, "2016-03-01 00:09:59.998");
}

TEST(IometerReader, WhichLinesBecomeTestsAndResults) {
  // results_per_test holds, in file order, how many rows each test got; an empty list means no
  // test was found at all.
  struct Case {
    const char* name;
    std::string text;
    std::vector<size_t> results_per_test;
  };
  const std::vector<Case> cases = {
      {"results before any test line are dropped",
       Lines({kHeading, AllRow(59), "0,test", AllRow(59, {{6, "7"}})}), {1}},
      {"a 57-field row is ignored, 56 and 80 are read", Lines({kHeading, "0,t", AllRow(57), AllRow(56), AllRow(80)}),
       {2}},
      {"every cycling option 0 to 7 starts a test",
       Lines({kHeading, "0,a", "1,b", "2,c", "3,d", "4,e", "5,f", "6,g", "7,h", AllRow(59)}), {0, 0, 0, 0, 0, 0, 0, 1}},
      {"8, 00 and a blank before the digit start none", Lines({kHeading, "5,t", "8,x", "00,x", " 1,x", AllRow(59)}),
       {1}},
      {"a quoted field 0 counts unquoted", Lines({kHeading, "\"0\",t", "\"ALL\"," + AllRow(59).substr(4)}), {1}},
      {"line 0 is never a test line", Lines({"0,first", AllRow(59)}), {}},
      {"one line only", "0,t\r\n", {}},
      {"an empty file", "", {}},
      {"only line breaks", "\r\n\r\n\n\r", {}},
      {"a blank line between the rows", Lines({kHeading, "0,t", "", AllRow(59)}), {1}},
  };
  // Take the cycling-option case: eight test lines come before a single ALL row, so only the last
  // test, "7,h", gets it, giving {0,0,0,0,0,0,0,1}.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const IometerReadResult read = ReadIOmeterFile(c.text);
    EXPECT_EQ(read.error, "");
    std::vector<size_t> counts;
    // Collecting one count per test checks how many tests there are and which test each row went
    // to.
    for (const IometerTest& test : read.tests) counts.push_back(test.results.size());
    EXPECT_EQ(counts, c.results_per_test);
  }
}

TEST(IometerReader, LineEndsAndByteOrderMarksReadAlike) {
  // The time stamp has a colon before the milliseconds, and the reader gives it back with a dot.
  // The text of the test line holds non-ASCII characters, so the encodings can differ.
  const std::vector<std::string> lines = {"'Test Type,Test Description", "0,Größe \xE2\x82\xAC", "'Time Stamp",
                                          "2011-03-15 14:02:33:421", AllRow(59, {{6, "12.5"}})};
  // Each of the three texts uses a single line-end style throughout, the last line included.
  std::string crlf, lf, cr;
  for (const std::string& line : lines) {
    crlf += line + "\r\n";
    lf += line + "\n";
    cr += line + "\r";
  }
  // utf16le and utf16be start with their byte-order marks; cp1252 has none, so the reader has to
  // tell it apart from UTF-8 without one.
  std::string utf16le = "\xFF\xFE", utf16be = "\xFE\xFF", cp1252;
  // The same text in UTF-16 (every character here is one code unit) and in
  // Windows-1252, which IOmeter writes on a Western system.
  std::u16string wide;
  for (const std::string& line : lines) {
    // Decodes the UTF-8 lines by hand. Only one-, two- and three-byte sequences occur here, so no
    // surrogate pairs are needed.
    for (size_t i = 0; i < line.size();) {
      const auto b = static_cast<unsigned char>(line[i]);
      if (b < 0x80) {
        wide += char16_t(b);
        i += 1;
      } else if ((b & 0xE0) == 0xC0) {
        // Two-byte sequence: five bits of the lead byte and six of the next make an 11-bit unit.
        wide += char16_t(((b & 0x1F) << 6) | (line[i + 1] & 0x3F));
        i += 2;
      } else {
        // Three-byte sequence: four bits of the lead byte and six from each of the next two make a
        // 16-bit unit.
        wide += char16_t(((b & 0x0F) << 12) | ((line[i + 1] & 0x3F) << 6) | (line[i + 2] & 0x3F));
        i += 3;
      }
    }
    // The UTF-16 versions end their lines with CR LF, whatever the source lines use.
    wide += u"\r\n";
  }
  // LE writes each unit low byte first and BE writes it high byte first. For Windows-1252, every
  // unit up to 0xFF is the same value as a byte, and the one larger unit here gets its single-byte
  // code.
  for (const char16_t unit : wide) {
    utf16le += static_cast<char>(unit & 0xFF);
    utf16le += static_cast<char>(unit >> 8);
    utf16be += static_cast<char>(unit >> 8);
    utf16be += static_cast<char>(unit & 0xFF);
    cp1252 += unit == 0x20AC ? '\x80' : static_cast<char>(unit);
  }
  const std::vector<std::pair<const char*, std::string>> inputs = {
      {"CR LF", crlf}, {"LF", lf}, {"CR", cr}, {"UTF-8 mark", "\xEF\xBB\xBF" + crlf},
      {"UTF-16 LE", utf16le}, {"UTF-16 BE", utf16be}, {"Windows-1252", cp1252}};
  // All seven inputs must give the same text, time and IOPS, so the reader has to detect both the
  // encoding and the line ends by itself.
  for (const auto& [name, bytes] : inputs) {
    SCOPED_TRACE(name);
    const IometerReadResult read = ReadIOmeterFile(bytes);
    const store::IometerResultRow& r = OnlyResult(read);
    EXPECT_EQ(read.tests.at(0).ACCESS_SPEC, "Größe €");
    EXPECT_EQ(read.tests.at(0).TS, "2011-03-15 14:02:33.421");
    EXPECT_DOUBLE_EQ(r.IOPS, 12.5);
  }
}

// Quotes group commas, a doubled quote inside them is one quote, and text after a closing quote
// joins the field. An unclosed quote runs to the line end and blanks are kept. An empty line gives
// no fields, while "," gives two empty ones.
TEST(IometerReader, SplitsFieldsAtEveryComma) {
  const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
      {"a,b c, d", {"a", "b c", " d"}},
      {"a,,b,", {"a", "", "b", ""}},
      {",", {"", ""}},
      {"\"x,y\",z", {"x,y", "z"}},
      {"\"say \"\"hi\"\"\",2", {"say \"hi\"", "2"}},
      {"\"quoted\"tail,2", {"quotedtail", "2"}},
      {"1,\"never closed, to the end", {"1", "never closed, to the end"}},
      {"", {}},
  };
  for (const auto& [line, fields] : cases) EXPECT_EQ(SplitIometerFields(line), fields) << line;
}

// The text goes into field 6, which becomes IOPS. Blanks and "kr" are dropped before parsing, and
// a sign or an exponent is accepted.
TEST(IometerReader, CleanedNumbersLoseBlanksAndKr) {
  const std::vector<std::pair<std::string, double>> cases = {
      {"1 234.5", 1234.5}, {"kr1234.5", 1234.5}, {" 12 kr ", 12}, {"+5", 5}, {"-0.25", -0.25}, {"1.5E3", 1500}};
  for (const auto& [field, value] : cases) {
    const IometerReadResult read = ReadIOmeterFile(Lines({kHeading, "0,t", AllRow(59, {{6, field}})}));
    EXPECT_DOUBLE_EQ(OnlyResult(read).IOPS, value) << field;
  }
}

TEST(IometerReader, AFieldThatIsNoNumberFailsTheWholeFileNamingLineFieldAndText) {
  struct Case {
    std::map<size_t, std::string> set;
    std::string error;
  };
  // Messages count lines and fields from 1: the bad row is the fourth line, and index 6 is "field
  // 7". Infinity and out-of-range values fail like other text. Field 4 must be whole, and field 46
  // must not be negative.
  const std::vector<Case> cases = {
      {{{6, "12a.5"}}, "Line 4, field 7: \"12a.5\" is not a number"},
      {{{6, ""}}, "Line 4, field 7: \"\" is not a number"},
      {{{6, "inf"}}, "Line 4, field 7: \"inf\" is not a number"},
      {{{6, "1e999"}}, "Line 4, field 7: \"1e999\" is not a number"},
      {{{4, "2.5"}}, "Line 4, field 5: \"2.5\" is not a whole number"},
      {{{47, "deep"}}, "Line 4, field 48: \"deep\" is not a number"},
      {{{46, "-4"}}, "Line 4, field 47: \"-4\" is not a count of sectors"},
  };
  for (const Case& c : cases) {
    // A good test before the bad row: nothing of the file is kept.
    const std::string text = Lines({kHeading, "0,good", AllRow(59), AllRow(59, c.set)});
    const IometerReadResult read = ReadIOmeterFile(text);
    EXPECT_EQ(read.error, c.error);
    // One bad field discards every test, the good one before it included.
    EXPECT_TRUE(read.tests.empty());
  }
}

// Any line containing "Time Stamp" counts as a marker, even a test line, and the time is taken
// from the line after it.
TEST(IometerReader, TimeStampsComeFromTheLineAfterTheNextMarker) {
  struct Case {
    const char* name;
    std::string text;
    std::optional<std::string> entry_ts, result_ts;
    std::string error;
  };
  // A time text shorter than 23 characters leaves TS empty without error. A longer text that is
  // not a real time fails the file, and only its first 23 characters are quoted: "Results of the
  // overnigh" is exactly 23. That text is the fourth line, counted from 1.
  const std::vector<Case> cases = {
      {"entry and row each take the next marker",
       Lines({kHeading, "'Time Stamp", "2011-01-01 00:00:00:000", "0,t", "'Time Stamp", "2011-03-15 14:02:33:421",
              AllRow(59), "'Time Stamp", "2011-03-15 14:03:33:468"}),
       "2011-03-15 14:02:33.421", "2011-03-15 14:03:33.468", ""},
      {"no marker after the row", Lines({kHeading, "0,t", "'Time Stamp", "2011-03-15 14:02:33:421", AllRow(59)}),
       "2011-03-15 14:02:33.421", std::nullopt, ""},
      {"the marker is the last line", Lines({kHeading, "0,t", AllRow(59), "'Time Stamp"}), std::nullopt, std::nullopt, ""},
      {"a marker may be on the test line itself", Lines({kHeading, "0,Time Stamp run", "2012-12-31 23:59:59:999", AllRow(59)}),
       "2012-12-31 23:59:59.999", std::nullopt, ""},
      {"a time text shorter than 23 characters", Lines({kHeading, "0,t", "'Time Stamp", "2011-03-15 14:02:33:4", AllRow(59)}),
       std::nullopt, std::nullopt, ""},
      {"a time text too short for a time", Lines({kHeading, "0,t", "'Time Stamp", "2011-03-15", AllRow(59)}),
       std::nullopt, std::nullopt, ""},
      {"no such day", Lines({kHeading, "0,t", "'Time Stamp", "2011-02-29 14:02:33:421", AllRow(59)}), std::nullopt,
       std::nullopt, "Line 4, field 1: \"2011-02-29 14:02:33:421\" is not a time"},
      {"not a time at all", Lines({kHeading, "0,t", "'Time Stamp", "Results of the overnight run", AllRow(59)}),
       std::nullopt, std::nullopt, "Line 4, field 1: \"Results of the overnigh\" is not a time"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const IometerReadResult read = ReadIOmeterFile(c.text);
    EXPECT_EQ(read.error, c.error);
    // Error cases have no tests left to inspect, so only their message is checked.
    if (!c.error.empty()) continue;
    const store::IometerResultRow& r = OnlyResult(read);
    EXPECT_EQ(read.tests.at(0).TS, c.entry_ts);
    EXPECT_EQ(r.TS, c.result_ts);
  }
}

// Only the first complete block counts. An end marker before the start marker gives nothing, and
// so does a block that is never closed. Lines read with LF come back ending in CR LF.
TEST(IometerReader, AccessSpecificationBlockIsTheFirstOneStrictlyBetweenItsMarkers) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {Lines({kHeading, "'Access specifications", "a", "b", "'End access specifications", "'Access specifications", "c",
              "'End access specifications"}),
       "a\r\nb\r\n"},
      {Lines({kHeading, "'End access specifications", "a", "'Access specifications", "b"}), ""},
      {Lines({kHeading, "'Access specifications", "'End access specifications"}), ""},
      {Lines({kHeading, "'Access specifications", "a"}), ""},
      {Lines({"'Access specifications", "a", "'End access specifications"}), ""},  // line 0 is not looked at
      {Lines({kHeading, "'Access specifications", "a", "'End access specifications"}, "\n"), "a\r\n"},
  };
  for (const auto& [text, block] : cases) EXPECT_EQ(ReadIOmeterFile(text).NOTES, block) << text;
}

TEST(IometerReader, OnlyAFileThatBeginsWithTheHeadingIsAResultFile) {
  std::string random;
  // A repeatable sequence: 7919 is odd, so each run of 256 values of i gives every byte value
  // once, in no text order.
  for (int i = 0; i < 4096; ++i) random += static_cast<char>((i * 7919 + 13) % 256);
  // The first bytes of an x86-64 executable, then a table of zeros and text.
  std::string elf("\x7f" "ELF\x02\x01\x01\0\0\0\0\0\0\0\0\0\x02\0\x3e\0\x01\0\0\0", 24);
  // An ALL-like line and a test line are buried between zero bytes and 0xFF bytes, to show that
  // such lines alone don't make a file a result file.
  elf += std::string(4000, '\0') + "\n0,t\nALL,All\n" + std::string(2000, '\xff');
  const std::vector<std::pair<const char*, std::string>> refused = {
      {"an empty file", ""},
      {"only line breaks", "\r\n\r\n\n\r"},
      {"random bytes", random},
      {"an executable", elf},
      {"a test line first", Lines({"0,first", AllRow(59)})},
      {"the heading on line 1", Lines({"", kHeading, "0,t", AllRow(59)})},
      {"a first line too long for any heading", kHeading + std::string(kMaxLineBytes, ',') + "\n0,t\n"},
  };
  // Refused input is not an error: result_file is false and there are no tests.
  for (const auto& [name, bytes] : refused) {
    SCOPED_TRACE(name);
    const IometerReadResult read = ReadIOmeterFile(bytes);
    EXPECT_FALSE(read.result_file);
    EXPECT_EQ(read.error, "");
    EXPECT_TRUE(read.tests.empty());
  }
  // The heading alone, with no line break, is a result file without tests.
  const IometerReadResult heading_only = ReadIOmeterFile(kHeading);
  EXPECT_TRUE(heading_only.result_file);
  EXPECT_TRUE(heading_only.tests.empty());
  // Zero bytes inside a text are kept as they are.
  const IometerReadResult with_nul = ReadIOmeterFile(kHeading + std::string("\n0,a\0b\n", 7));
  ASSERT_EQ(with_nul.tests.size(), 1u);
  EXPECT_EQ(with_nul.tests[0].ACCESS_SPEC, std::string("a\0b", 3));
}

TEST(IometerReader, LinesAndFieldsAreBoundedAndTheErrorNamesTheLine) {
  // A quote plus kMaxLineBytes-1 commas is exactly kMaxLineBytes bytes, and the messages show that
  // limit is 1048576. long_field is one byte over kMaxFieldBytes, 65536, so its substr(1) is
  // exactly at the limit.
  const std::string megabyte_line = "'" + std::string(kMaxLineBytes - 1, ',');
  const std::string long_field(kMaxFieldBytes + 1, 'x');
  struct Case {
    const char* name;
    std::string text;
    std::string error;
    size_t tests;
  };
  // The WORKER row's long field passes because such rows aren't read. The ALL row of 500001 fields
  // stays under the line limit at 500003 bytes and gives no error.
  const std::vector<Case> cases = {
      {"a line of exactly 1 MiB of commas", Lines({kHeading, megabyte_line, "0,t"}), "", 1},
      {"one byte more", Lines({kHeading, "0,t", megabyte_line + ","}), "Line 3 is longer than 1048576 bytes", 0},
      {"a last line without its break", kHeading + "\n0,t\n" + megabyte_line + ",", "Line 3 is longer than 1048576 bytes",
       0},
      {"a field of exactly 64 KiB", Lines({kHeading, "0," + long_field.substr(1)}), "", 1},
      {"an access specification text one byte longer", Lines({kHeading, "0," + long_field}),
       "Line 2, field 2 is longer than 65536 bytes", 0},
      {"a result field one byte longer", Lines({kHeading, "0,t", AllRow(59, {{2, long_field}})}),
       "Line 3, field 3 is longer than 65536 bytes", 0},
      {"a long field on a line that is not read", Lines({kHeading, "0,t", "WORKER,Worker 1," + long_field}), "", 1},
      {"an ALL row of many fields is counted no further than it matters",
       Lines({kHeading, "0,t", "ALL" + std::string(500000, ',')}), "", 1},
  };
  // Every case starts with the heading, so each is a result file even when it fails.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const IometerReadResult read = ReadIOmeterFile(c.text);
    EXPECT_TRUE(read.result_file);
    EXPECT_EQ(read.error, c.error);
    EXPECT_EQ(read.tests.size(), c.tests);
  }
}

}  // namespace
}  // namespace zv::iometer
