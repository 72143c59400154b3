// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The per-user key/value store that stands in for the registry under
// HKEY_CURRENT_USER: one INI file whose sections are the key paths
// ("Software\Vorsks_DevedodIdirudure\Nickname") and whose entries are the
// value names. Values are kept on one line each; backslashes and line breaks
// inside a value are escaped so any text survives a round trip.

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace zv {

inline constexpr std::string_view kUserStoreKey = "Software\\Vorsks_DevedodIdirudure";

class UserStore {
 public:
  // $XDG_CONFIG_HOME (default ~/.config) + "/zavodaz/user.ini".
  static std::string DefaultPath();

  explicit UserStore(std::string path = DefaultPath());

  // The value `name` under kUserStoreKey\`subkey`; unset when missing or the
  // file cannot be read.
  std::optional<std::string> Read(std::string_view subkey, std::string_view name) const;
  // Sets the value and rewrites the file through ReplaceFileContents: a
  // crash never leaves half a file, and nothing planted beside it (a link
  // at a temporary name) is followed. False when it cannot be written.
  bool Write(std::string_view subkey, std::string_view name, std::string_view value);

  const std::string& path() const { return path_; }

 private:
  using Sections = std::map<std::string, std::map<std::string, std::string>>;
  Sections Load() const;

  std::string path_;
};

}  // namespace zv
