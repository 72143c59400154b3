// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench/run_progress.h"

#include <algorithm>

namespace zv::bench {

std::vector<const BenchTest*> SequenceOf(std::initializer_list<Section> sections) {
  std::vector<const BenchTest*> tests;
  // Tests appear in the order of `sections`, and each section's tests keep their own order.
  for (const Section section : sections)
    for (const BenchTest& test : SectionTests(section)) tests.push_back(&test);
  return tests;
}

void RunProgress::Begin(std::vector<const BenchTest*> tests, const RunSettings& settings) {
  tests_ = std::move(tests);
  limits_ms_.clear();
  total_ms_ = 0;
  for (const BenchTest* test : tests_) {
    // A negative limit counts as zero, so neither the total nor the time spent can shrink.
    limits_ms_.push_back(std::max<int64_t>(test->limit_ms(settings), 0));
    total_ms_ += limits_ms_.back();
  }
  next_ = 0;
  running_ = false;
  started_ms_ = 0;
  done_ms_ = 0;
  extra_ = nullptr;
}

void RunProgress::Started(std::string_view id, int64_t now_ms) {
  if (!Active()) return;
  // Only the next planned test, when none is running, starts the plan's clock. Any other id, such
  // as the read-file creation, becomes extra_.
  if (!running_ && next_ < tests_.size() && tests_[next_]->id == id) {
    running_ = true;
    started_ms_ = now_ms;
  } else {
    extra_ = FindBenchTest(id);
  }
}

void RunProgress::Finished(std::string_view id) {
  if (!Active()) return;
  // The unplanned test is checked first, so its end never advances the plan.
  if (extra_ != nullptr && extra_->id == id) {
    extra_ = nullptr;
  } else if (running_ && tests_[next_]->id == id) {
    done_ms_ += limits_ms_[next_];
    ++next_;
    running_ = false;
  }
}

std::string RunProgress::Text() const {
  if (!Active()) return "";
  if (extra_ != nullptr) return std::string(extra_->caption);
  // Once the last test ends, next_ equals the size. With ten tests this shows the last one as "10
  // of 10".
  const size_t shown = std::min(next_, tests_.size() - 1);
  return std::string(tests_[shown]->caption) + " — " + std::to_string(shown + 1) + " of " +
         std::to_string(tests_.size());
}

int64_t RunProgress::SpentMs(int64_t now_ms) const {
  // A test may end before its limit, never after it as far as the plan goes.
  const int64_t current = running_ ? std::clamp<int64_t>(now_ms - started_ms_, 0, limits_ms_[next_]) : 0;
  return done_ms_ + current;
}

int RunProgress::PerMille(int64_t now_ms) const {
  if (!Active()) return 0;
  // When every limit is zero, progress is counted in tests: three of ten ended gives 300.
  if (total_ms_ == 0) return static_cast<int>(next_ * 1000 / tests_.size());
  return static_cast<int>(SpentMs(now_ms) * 1000 / total_ms_);
}

int64_t RunProgress::RemainingMs(int64_t now_ms) const { return Active() ? total_ms_ - SpentMs(now_ms) : 0; }

std::string RemainingText(int64_t ms) {
  // The value is rounded up to whole seconds: 65001 ms gives 66 s, shown as "1:06 left". A
  // negative value shows "0:00".
  const int64_t seconds = (std::max<int64_t>(ms, 0) + 999) / 1000;
  const int64_t rest = seconds % 60;
  return std::to_string(seconds / 60) + (rest < 10 ? ":0" : ":") + std::to_string(rest) + " left";
}

}  // namespace zv::bench
