// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Notes on results that can't be what they claim to be: a table of rules,
// each judging one finished test against the facts of its drive. A note
// doesn't change a result; it travels with it (stored, printed, in JSON).

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "plausibility/drive_facts.h"
#include "platform/drive_temperature.h"

namespace zv::plausibility {

// What a test measured along its run, for the rules that judge its course
// rather than its figure. Empty for tests that keep no samples.
struct RunCourse {
  // IOPS in each whole second of a workbench run, in order.
  std::vector<double> iops_per_second{};
  // MB/s over each successive `write_step_bytes` of a sequential write.
  std::vector<double> write_mbs{};
  int64_t write_step_bytes = 0;
};

// A finished test as the rules see it.
struct JudgedTest {
  std::string test;           // its Description, as its result row stores it
  double mbs = 0;             // MB/s, MB = 2^20 bytes
  int compression_level = 5;  // of the test data; 5 is incompressible
  RunCourse course{};
  // The hottest reading of the drive's sensor while the test ran; unset
  // where the drive reports no temperature.
  std::optional<DriveTemperature> temperature{};
};

struct Note {
  std::string code;
  std::string test;
  std::string text;
};

struct Rule {
  std::string_view code;
  // The note's text; N, M, X, Y and Z stand for the figures a note fills in.
  std::string_view text;
  std::string_view facts;  // what the rule reads, for the user who asks why
  // The note's text when the rule holds for `test`; "" when it doesn't.
  std::string (*judge)(std::string_view text, const DriveFacts& drive, const JudgedTest& test);
};

// Every rule, in the order their notes are given.
std::span<const Rule> Rules();
// The notes of the rules that hold for `test` on `drive`.
std::vector<Note> Judge(const DriveFacts& drive, const JudgedTest& test);

// A result may exceed its link's ceiling by this much before it is noted:
// the ceiling is computed, and clocks and rounding are not exact.
inline constexpr double kLinkAllowance = 1.05;
// Per-second IOPS that vary more than this (standard deviation over mean)
// were disturbed: by other I/O, a cache, the drive's housekeeping.
inline constexpr double kUnstableVariation = 0.25;
// Fewer whole seconds than this tell no spread.
inline constexpr size_t kMinIopsSamples = 3;
// A sequential write whose later part ran at under half the rate of its
// earlier part filled a cache; each part must span this many steps, so one
// slow step is no drop.
inline constexpr size_t kMinRateSteps = 2;

}  // namespace zv::plausibility
