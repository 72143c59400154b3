// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The files in which Linux describes the machine, each read in this one
// place so that every page showing a fact shows the same figure:
// /proc/cpuinfo, the rated clock in cpufreq, /etc/os-release,
// /proc/meminfo and the kernel's texts under /proc/sys/kernel (host name,
// release). Everything is read below `root` ("/" on a running system) so
// tests run on recorded trees; a missing file reads as empty.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zv {

// One block of "key : value" lines of /proc/cpuinfo, keys and values
// trimmed; the first of two equal keys counts.
struct CpuRecord {
  std::map<std::string, std::string, std::less<>> fields;

  bool Has(std::string_view key) const { return fields.find(key) != fields.end(); }
  // "" when the record has no such key.
  std::string Field(std::string_view key) const;
};

// The blocks in file order. A blank line ends a block, and so does a second
// "processor" line, so a file without blank lines still gives one record per
// processor. Blocks without a "processor" line (ARM's closing "Hardware"
// block, s390's preamble) are kept: callers choose.
std::vector<CpuRecord> ParseCpuInfoRecords(std::string_view text);
std::vector<CpuRecord> ReadCpuInfo(const std::string& root = "/");

// The record's "cpu MHz" to the nearest MHz (3191.998 gives 3192); none
// when it has no clock (ARM) or the text is no number.
std::optional<int32_t> CpuClockMhz(const CpuRecord& record);
// The first processor's rated maximum clock from cpufreq
// (cpuinfo_max_freq, kHz), in whole MHz; none where cpufreq is absent.
std::optional<int32_t> RatedClockMhz(const std::string& root = "/");

// The KEY=VALUE lines of etc/os-release, or usr/lib/os-release when the
// first is missing, quotes around values removed.
struct OsRelease {
  bool found = false;  // one of the two files could be read
  std::map<std::string, std::string, std::less<>> fields;

  std::optional<std::string> Field(std::string_view key) const;
  // PRETTY_NAME, else NAME, else "Linux"; "" when no file was found.
  std::string ProductName() const;
};
OsRelease ReadOsRelease(const std::string& root = "/");

// KEY=VALUE lines (os-release, locale files), trimmed, comments skipped and
// quotes around values removed.
std::map<std::string, std::string, std::less<>> ParseAssignments(std::string_view text);

// A field of /proc/meminfo in KiB ("MemTotal", "MemAvailable").
std::optional<int64_t> MemInfoKiB(std::string_view key, const std::string& root = "/");

// The first line, trimmed, of /proc/sys/kernel/<name> ("osrelease",
// "ostype", "version", "hostname"); "" when it cannot be read.
std::string KernelText(std::string_view name, const std::string& root = "/");
// The kernel's host name; on the running system (root "/") the name
// gethostname gives when /proc is not mounted. "" when neither tells.
std::string HostName(const std::string& root = "/");
// The hardware name of the running kernel (uname: "x86_64", "aarch64").
std::string MachineHardwareName();

// The last IPv4 address that `host` resolves to, dotted; "" when it does not.
std::string ResolveLastIPv4(const std::string& host);

// The whole content of a small file below `root`; none when it cannot be read.
std::optional<std::string> ReadSmallFile(const std::string& path);

}  // namespace zv
