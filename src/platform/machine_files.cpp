// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/machine_files.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/trimmed.h"

namespace zv {
namespace {

namespace fs = std::filesystem;

std::string FirstLine(const std::string& path) {
  const auto text = ReadSmallFile(path);
  // With no line feed, substr takes the whole text; an unreadable file gives "".
  return text ? Trimmed(std::string_view(*text).substr(0, text->find('\n'))) : "";
}

// The lines of `text`, without their line feeds.
template <typename Visit>
void ForEachLine(std::string_view text, Visit visit) {
  size_t at = 0;
  while (at < text.size()) {
    // The last line counts even without a line feed. A final line feed adds no empty line, and
    // blank lines inside the text are visited as empty lines.
    const size_t end = std::min(text.find('\n', at), text.size());
    visit(text.substr(at, end - at));
    at = end + 1;
  }
}

}  // namespace

std::optional<std::string> ReadSmallFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  // Streams the whole file in binary, so nothing is translated and no size is needed in advance.
  text << in.rdbuf();
  return text.str();
}

std::string CpuRecord::Field(std::string_view key) const {
  const auto it = fields.find(key);
  return it == fields.end() ? std::string() : it->second;
}

std::vector<CpuRecord> ParseCpuInfoRecords(std::string_view text) {
  std::vector<CpuRecord> records;
  CpuRecord current;
  // The record is moved out and then reset, so the next block starts empty. Records without fields
  // are never pushed, so several blank lines in a row add nothing.
  const auto flush = [&] {
    if (!current.fields.empty()) records.push_back(std::move(current));
    current = {};
  };
  ForEachLine(text, [&](std::string_view line) {
    const size_t colon = line.find(':');
    if (colon == std::string_view::npos) {
      // A line without a colon ends the block only when it is blank; any other such line is
      // ignored.
      if (Trimmed(line).empty()) flush();
      return;
    }
    std::string key = Trimmed(line.substr(0, colon));
    if (key == "processor" && current.Has("processor")) flush();
    // emplace does not overwrite, so of two equal keys in one record the first stays.
    current.fields.emplace(std::move(key), Trimmed(line.substr(colon + 1)));
  });
  flush();
  return records;
}

std::vector<CpuRecord> ReadCpuInfo(const std::string& root) {
  // A missing file reads as "", which gives no records.
  return ParseCpuInfoRecords(ReadSmallFile(root + "/proc/cpuinfo").value_or(""));
}

std::optional<int32_t> CpuClockMhz(const CpuRecord& record) {
  const std::string text = record.Field("cpu MHz");
  char* end = nullptr;
  const double mhz = std::strtod(text.c_str(), &end);
  // Text without a leading number, NaN, infinities, negatives and values over 1e9 give none, which
  // keeps lround within int32_t.
  if (end == text.c_str() || !std::isfinite(mhz) || mhz < 0 || mhz > 1e9) return std::nullopt;
  return static_cast<int32_t>(std::lround(mhz));
}

std::optional<int32_t> RatedClockMhz(const std::string& root) {
  const std::string text = FirstLine(root + "/sys/devices/system/cpu/cpu0/cpufreq/cpuinfo_max_freq");
  int64_t khz = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), khz);
  // from_chars stops at the first non-digit, so text after the number is ignored, but the line
  // must start with one. The kHz are cut to whole MHz: 3600000 gives 3600 and 999 gives 0.
  if (error != std::errc() || end == text.data() || khz < 0) return std::nullopt;
  return static_cast<int32_t>(khz / 1000);
}

std::map<std::string, std::string, std::less<>> ParseAssignments(std::string_view text) {
  std::map<std::string, std::string, std::less<>> fields;
  ForEachLine(text, [&](std::string_view raw) {
    const std::string line = Trimmed(raw);
    const size_t eq = line.find('=');
    // Blank lines, lines starting with '#' and lines without '=' are skipped. The key is
    // everything before the first '=', so a value may itself hold '='.
    if (line.empty() || line[0] == '#' || eq == std::string::npos) return;
    std::string value = line.substr(eq + 1);
    // Quotes go only when the same mark opens and closes the value: 'a' and "a" give a, while "a'
    // stays as written.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
      value = value.substr(1, value.size() - 2);
    // Unlike CpuRecord, a later assignment of the same key replaces the earlier one.
    fields[line.substr(0, eq)] = std::move(value);
  });
  return fields;
}

std::optional<std::string> OsRelease::Field(std::string_view key) const {
  const auto it = fields.find(key);
  return it == fields.end() ? std::nullopt : std::optional(it->second);
}

std::string OsRelease::ProductName() const {
  if (!found) return "";
  if (const auto pretty = Field("PRETTY_NAME"); pretty && !pretty->empty()) return *pretty;
  // An empty PRETTY_NAME falls through to NAME, and an empty NAME falls through to "Linux".
  if (const auto name = Field("NAME"); name && !name->empty()) return *name;
  return "Linux";
}

OsRelease ReadOsRelease(const std::string& root) {
  for (const char* file : {"/etc/os-release", "/usr/lib/os-release"}) {
    // The second file is tried only when the first cannot be read; a first file that exists but is
    // empty gives found with no fields.
    if (const auto text = ReadSmallFile(root + file)) return {true, ParseAssignments(*text)};
  }
  return {};
}

std::optional<int64_t> MemInfoKiB(std::string_view key, const std::string& root) {
  std::optional<int64_t> kib;
  ForEachLine(ReadSmallFile(root + "/proc/meminfo").value_or(""), [&](std::string_view line) {
    // The key must be followed directly by ':', so "MemTotal" does not match a longer key that
    // begins with it. Once a value is found, later lines are passed over.
    if (kib || line.size() <= key.size() || line.substr(0, key.size()) != key || line[key.size()] != ':') return;
    const std::string value = Trimmed(line.substr(key.size() + 1));
    int64_t number = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
    // from_chars stops at the blank before the unit: "16384 kB" gives 16384. A line whose value
    // does not start with a number leaves the key unfound.
    if (error == std::errc() && end != value.data()) kib = number;
  });
  return kib;
}

std::string KernelText(std::string_view name, const std::string& root) {
  return FirstLine(root + "/proc/sys/kernel/" + std::string(name));
}

std::string HostName(const std::string& root) {
  if (std::string name = KernelText("hostname", root); !name.empty()) return name;
  // gethostname describes the running machine only, so a recorded tree without the file gives "".
  if (fs::path(root) != "/") return "";
  char buffer[256] = {};
  // The zeroed buffer and the byte kept back leave the name terminated even when it is cut short.
  return gethostname(buffer, sizeof buffer - 1) == 0 ? buffer : "";
}

std::string MachineHardwareName() {
  utsname names{};
  return uname(&names) == 0 ? names.machine : "";
}

std::string ResolveLastIPv4(const std::string& host) {
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  // Only IPv4 addresses are asked for; an empty host or a failed lookup gives "".
  if (host.empty() || getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0) return "";
  std::string last;
  for (const addrinfo* a = found; a != nullptr; a = a->ai_next) {
    char text[INET_ADDRSTRLEN];
    const auto* address = reinterpret_cast<const sockaddr_in*>(a->ai_addr);
    // Each printable address overwrites the one before, so the last one in the list is kept.
    if (inet_ntop(AF_INET, &address->sin_addr, text, sizeof text)) last = text;
  }
  freeaddrinfo(found);
  return last;
}

}  // namespace zv
