// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/suggestion.h"

#include <algorithm>
#include <limits>

namespace zv::cli {
namespace {

// Optimal string alignment distance: Levenshtein with adjacent swaps.
size_t EditDistance(std::string_view a, std::string_view b) {
  // d[i][j] is the distance between the first i letters of a and the first j of b. Row 0 and
  // column 0 count the inserts or deletes alone.
  std::vector<std::vector<size_t>> d(a.size() + 1, std::vector<size_t>(b.size() + 1));
  for (size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
  for (size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
  for (size_t i = 1; i <= a.size(); ++i)
    for (size_t j = 1; j <= b.size(); ++j) {
      const size_t change = a[i - 1] == b[j - 1] ? 0 : 1;
      // The three choices are to drop a's last letter, to add b's last letter, or to keep the last
      // letter (or change it, at a cost of one).
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + change});
      // Two neighbouring letters swapped cost one edit. For "form" against "from": at i=j=3 "or"
      // matches "ro", so d[3][3]=d[1][1]+1=1, and the equal 'm' carries 1 to d[4][4].
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
    }
  return d[a.size()][b.size()];
}

// Removes every leading dash, so "--size", "-size" and "size" all compare as "size".
std::string_view WithoutDashes(std::string_view name) {
  while (!name.empty() && name.front() == '-') name.remove_prefix(1);
  return name;
}

}  // namespace

std::optional<std::string> ClosestName(std::string_view word, const std::vector<std::string>& candidates) {
  const std::string_view bare = WithoutDashes(word);
  // No name is this long; the distance table would grow with the word.
  constexpr size_t kLongestTypo = 64;
  if (bare.empty() || bare.size() > kLongestTypo) return std::nullopt;
  // Words of up to five letters allow one edit, and words of six or more allow two.
  const size_t near = bare.size() >= 6 ? 2 : 1;
  size_t best = std::numeric_limits<size_t>::max();
  std::vector<const std::string*> nearest;
  for (const std::string& candidate : candidates) {
    const std::string_view name = WithoutDashes(candidate);
    size_t distance = EditDistance(bare, name);
    // A longer name that the word begins, with at least three letters typed, counts as near
    // whatever its edit distance.
    if (bare.size() >= 3 && name.size() > bare.size() && name.substr(0, bare.size()) == bare) distance = std::min(distance, near);
    // Candidates farther than allowed, or farther than the best found so far, are skipped.
    if (distance > near || distance > best) continue;
    // A strictly nearer candidate drops all the ties collected so far.
    if (distance < best) nearest.clear();
    best = distance;
    // A candidate string listed twice is kept once, so duplicates in the list do not count as a
    // tie.
    if (std::find_if(nearest.begin(), nearest.end(), [&](const std::string* s) { return *s == candidate; }) == nearest.end())
      nearest.push_back(&candidate);
  }
  // When no candidate is near, or two different names are equally near, no hint is given.
  if (nearest.size() != 1) return std::nullopt;
  return *nearest.front();
}

}  // namespace zv::cli
