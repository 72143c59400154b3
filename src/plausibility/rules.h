#pragma once
// Notes on results that can't be what they claim to be: a table of rules,
// each judging one finished test against the facts of its drive. A note
// doesn't change a result; it travels with it (stored, printed, in JSON).

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "plausibility/drive_facts.h"

namespace zv::plausibility {

// A finished test as the rules see it.
struct JudgedTest {
  std::string test;           // its Description, as its result row stores it
  double mbs = 0;             // MB/s, MB = 2^20 bytes
  int compression_level = 5;  // of the test data; 5 is incompressible
};

struct Note {
  std::string code;
  std::string test;
  std::string text;
};

struct Rule {
  std::string_view code;
  std::string_view text;
  std::string_view facts;  // what the rule reads, for the user who asks why
  bool (*holds)(const DriveFacts& drive, const JudgedTest& test);
};

// Every rule, in the order their notes are given.
std::span<const Rule> Rules();
// The notes of the rules that hold for `test` on `drive`.
std::vector<Note> Judge(const DriveFacts& drive, const JudgedTest& test);

// A result may exceed its link's ceiling by this much before it is noted:
// the ceiling is computed, and clocks and rounding are not exact.
inline constexpr double kLinkAllowance = 1.05;

}  // namespace zv::plausibility
