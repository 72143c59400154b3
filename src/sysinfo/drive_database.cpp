// SPDX-License-Identifier: GPL-3.0-or-later
#include "sysinfo/drive_database.h"

#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>

namespace zv {
namespace {

constexpr uint64_t kMebibyte = 1ULL << 20;
constexpr uint64_t kGibibyte = 1ULL << 30;
// A database is some hundred KiB; anything far larger is not one.
constexpr std::streamsize kMostDatabaseBytes = 16 << 20;

struct CounterName {
  std::string_view name;
  WriteCounter counts;
  uint64_t unit_bytes;
  std::string_view unit;
};

// The attribute names of the database that count writes in a stated unit.
constexpr CounterName kCounterNames[] = {
    {"Host_Writes_32MiB", WriteCounter::Host, 32 * kMebibyte, "32 MiB"},
    {"Host_Writes_MiB", WriteCounter::Host, kMebibyte, "MiB"},
    {"Host_Writes_GiB", WriteCounter::Host, kGibibyte, "GiB"},
    {"Lifetime_Writes_GiB", WriteCounter::Host, kGibibyte, "GiB"},
    {"Total_Writes_GiB", WriteCounter::Host, kGibibyte, "GiB"},
    {"Total_LBAs_Written", WriteCounter::Host, 512, "512-byte LBAs"},
    {"NAND_Writes_1GiB", WriteCounter::Nand, kGibibyte, "GiB"},
    {"NAND_Writes_GiB", WriteCounter::Nand, kGibibyte, "GiB"},
    {"Total_NAND_Writes_GiB", WriteCounter::Nand, kGibibyte, "GiB"},
    {"NAND_Writes_32MiB", WriteCounter::Nand, 32 * kMebibyte, "32 MiB"},
    {"Flash_Writes_GiB", WriteCounter::Nand, kGibibyte, "GiB"},
    {"Flash_Writes_32MiB", WriteCounter::Nand, 32 * kMebibyte, "32 MiB"},
};

// The text's tokens that matter: the braces, the commas and each run of
// adjacent string literals (joined, as the compiler joins them).
struct Token {
  enum Kind { Open, Close, Comma, Text } kind;
  std::string text;
};

class Tokens {
 public:
  explicit Tokens(std::string_view text) : text_(text) {}

  std::optional<Token> Next() {
    SkipBlanksAndComments();
    if (at_ >= text_.size()) return std::nullopt;
    const char c = text_[at_];
    if (c == '"') {
      Token token{Token::Text, {}};
      while (at_ < text_.size() && text_[at_] == '"') {
        ReadLiteral(token.text);
        SkipBlanksAndComments();
      }
      return token;
    }
    ++at_;
    if (c == '{') return Token{Token::Open, {}};
    if (c == '}') return Token{Token::Close, {}};
    if (c == ',') return Token{Token::Comma, {}};
    return Next();  // anything else (names, '=', ';', '[]') plays no part
  }

 private:
  void SkipBlanksAndComments() {
    while (at_ < text_.size()) {
      if (text_.compare(at_, 2, "//") == 0) {
        const size_t end = text_.find('\n', at_);
        at_ = end == std::string_view::npos ? text_.size() : end + 1;
      } else if (text_.compare(at_, 2, "/*") == 0) {
        const size_t end = text_.find("*/", at_ + 2);
        at_ = end == std::string_view::npos ? text_.size() : end + 2;
      } else if (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == '\n' || text_[at_] == '\r') {
        ++at_;
      } else {
        return;
      }
    }
  }

  // One literal from its opening quote; a backslash keeps the next
  // character (the database escapes only quotes and backslashes).
  void ReadLiteral(std::string& out) {
    ++at_;
    while (at_ < text_.size() && text_[at_] != '"' && text_[at_] != '\n') {
      if (text_[at_] == '\\' && at_ + 1 < text_.size()) ++at_;
      out += text_[at_++];
    }
    if (at_ < text_.size()) ++at_;
  }

  std::string_view text_;
  size_t at_ = 0;
};

void AddRules(const std::vector<std::string>& fields, std::vector<DriveDatabaseRule>& rules) {
  // family, models, firmware, warning, presets
  if (fields.size() != 5) return;
  const std::string& family = fields[0];
  if (family == "DEFAULT" || family.starts_with("USB:") || family.starts_with("VERSION:") || !fields[2].empty())
    return;
  std::istringstream presets(fields[4]);
  std::string word;
  while (presets >> word) {
    if (word != "-v" || !(presets >> word)) continue;
    // ID,FORMAT,NAME[,TYPE]
    const size_t first = word.find(',');
    const size_t second = first == std::string::npos ? first : word.find(',', first + 1);
    if (second == std::string::npos) continue;
    const std::string name = word.substr(second + 1, word.find(',', second + 1) - second - 1);
    int id = 0;
    try {
      id = std::stoi(word.substr(0, first));
    } catch (const std::exception&) {
      continue;
    }
    if (id < 1 || id > 255) continue;
    for (const CounterName& counter : kCounterNames)
      if (counter.name == name)
        rules.push_back({family, fields[1], id, counter.counts, counter.unit_bytes, std::string(counter.unit)});
  }
}

}  // namespace

std::vector<DriveDatabaseRule> ParseDriveDatabase(std::string_view text) {
  std::vector<DriveDatabaseRule> rules;
  Tokens tokens(text);
  // An entry is the innermost pair of braces: the array that holds them is
  // the including program's, opened in a comment of the file itself.
  bool in_entry = false;
  std::vector<std::string> fields;
  bool field_open = false;
  while (const std::optional<Token> token = tokens.Next()) {
    switch (token->kind) {
      case Token::Open:
        in_entry = true;
        fields.clear();
        field_open = false;
        break;
      case Token::Close:
        if (in_entry) AddRules(fields, rules);
        in_entry = false;
        break;
      case Token::Comma:
        field_open = false;
        break;
      case Token::Text:
        if (!in_entry) break;
        if (field_open)
          fields.back() += token->text;
        else
          fields.push_back(token->text);
        field_open = true;
        break;
    }
  }
  return rules;
}

const std::vector<DriveDatabaseRule>& InstalledDriveDatabase() {
  static const std::vector<DriveDatabaseRule> rules = [] {
    std::ifstream file(kDriveDatabasePath, std::ios::binary);
    if (!file) return std::vector<DriveDatabaseRule>{};
    std::string text(static_cast<size_t>(kMostDatabaseBytes) + 1, '\0');
    file.read(text.data(), kMostDatabaseBytes + 1);
    if (file.gcount() > kMostDatabaseBytes) return std::vector<DriveDatabaseRule>{};
    text.resize(static_cast<size_t>(file.gcount()));
    return ParseDriveDatabase(text);
  }();
  return rules;
}

}  // namespace zv
