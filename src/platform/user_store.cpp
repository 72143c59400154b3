// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/user_store.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "platform/data_home.h"
#include "platform/replace_file.h"

namespace zv {
namespace {

namespace fs = std::filesystem;

// For example, subkey "Nickname" gives the section kUserStoreKey followed by "\Nickname".
std::string SectionName(std::string_view subkey) { return std::string(kUserStoreKey) + "\\" + std::string(subkey); }

std::string Escape(std::string_view value) {
  std::string out;
  for (const char c : value) {
    if (c == '\\') {
      out += "\\\\";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else {
      out += c;
    }
  }
  return out;
}

std::string Unescape(std::string_view value) {
  std::string out;
  for (size_t i = 0; i < value.size(); ++i) {
    if (value[i] != '\\' || i + 1 == value.size()) {
      out += value[i];
      continue;
    }
    const char next = value[++i];
    out += next == 'n' ? '\n' : next == 'r' ? '\r' : next;
  }
  return out;
}

}  // namespace

// Only an absolute XDG_CONFIG_HOME is used; a relative or empty one falls back to the home folder.
std::string UserStore::DefaultPath() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  std::string base;
  if (xdg != nullptr && xdg[0] == '/') {
    base = xdg;
  } else {
    base = UserHomeFolder() + "/.config";
  }
  return base + "/zavodaz/user.ini";
}

UserStore::UserStore(std::string path) : path_(std::move(path)) {}

// A missing or unreadable file yields no sections. Lines before the first section, lines without
// '=', and lines starting with ';' are skipped, and a repeated key keeps its last value. Only
// values are unescaped, never keys.
UserStore::Sections UserStore::Load() const {
  Sections sections;
  std::ifstream in(path_);
  std::string line;
  std::string section;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
      section = line.substr(1, line.size() - 2);
      continue;
    }
    const size_t equals = line.find('=');
    if (section.empty() || equals == std::string::npos || line[0] == ';') continue;
    sections[section][line.substr(0, equals)] = Unescape(std::string_view(line).substr(equals + 1));
  }
  return sections;
}

// Every call parses the whole file again.
std::optional<std::string> UserStore::Read(std::string_view subkey, std::string_view name) const {
  const Sections sections = Load();
  const auto section = sections.find(SectionName(subkey));
  if (section == sections.end()) return std::nullopt;
  const auto value = section->second.find(std::string(name));
  if (value == section->second.end()) return std::nullopt;
  return value->second;
}

// Rewrites every section from what Load kept, so skipped lines and comments are lost, and std::map
// writes sections and keys in sorted order. A failure to create the folder is ignored here; a
// std::system_error from ReplaceFileContents gives false.
bool UserStore::Write(std::string_view subkey, std::string_view name, std::string_view value) {
  Sections sections = Load();
  sections[SectionName(subkey)][std::string(name)] = std::string(value);

  std::error_code ec;
  const fs::path target(path_);
  if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
  std::ostringstream out;
  for (const auto& [section, values] : sections) {
    out << '[' << section << "]\n";
    for (const auto& [key, text] : values) out << key << '=' << Escape(text) << '\n';
  }
  // Never through a name another user may have planted beside the file.
  try {
    ReplaceFileContents(path_, out.str());
  } catch (const std::system_error&) {
    return false;
  }
  return true;
}

}  // namespace zv
