// SPDX-License-Identifier: GPL-3.0-or-later
#include "plausibility/rules.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <initializer_list>
#include <utility>

#include "core/compression_levels.h"
#include "core/text_format.h"

namespace zv::plausibility {
namespace {

// Controllers that a hypervisor emulates: what the guest writes lands in a
// host's file or cache first.
constexpr std::array<std::string_view, 6> kVirtualDrivers{"virtio_blk", "virtio_scsi", "vbd",
                                                          "xen_blkfront", "vmw_pvscsi", "hv_storvsc"};
// Emulated disks behind a real-looking controller (an emulated AHCI or LSI).
constexpr std::array<std::string_view, 4> kVirtualModels{"QEMU ", "VBOX ", "VMware", "Msft Virtual"};

// Exact, case-sensitive match of whole entries, so a driver name must equal an item in full; an
// empty list never matches.
bool Contains(std::span<const std::string_view> list, std::string_view value) {
  for (std::string_view item : list)
    if (item == value) return true;
  return false;
}

// A loop device is also what the drive below it is.
bool RamBacked(const DriveFacts& drive, const JudgedTest& test) {
  // Walks the loop-device chain through `below`, which ReadFacts stops building after a fixed
  // depth. `test` is unused and is there only to fit the signature Fixed expects.
  return drive.memory_filesystem || (drive.below && RamBacked(*drive.below, test));
}

bool HostMayCache(const DriveFacts& drive, const JudgedTest& test) {
  // `loop_direct_io == false` holds only when the optional is set and false; a drive that is not a
  // loop device leaves it unset, compares unequal, and goes on to the driver and model checks.
  if (drive.loop_direct_io == false || Contains(kVirtualDrivers, drive.driver)) return true;
  // Models match as substrings anywhere in the model text, and a trailing space in a pattern is
  // part of what must match.
  for (std::string_view model : kVirtualModels)
    if (drive.model.find(model) != std::string::npos) return true;
  // Each level of the stack gets the same checks, so cached I/O anywhere below a loop device
  // counts.
  return drive.below && HostMayCache(*drive.below, test);
}

// True if any level of the stack compresses, not just the file system holding the test folder.
bool Compressing(const DriveFacts& drive) { return drive.compressing || (drive.below && Compressing(*drive.below)); }

bool CompressibleOnCompressing(const DriveFacts& drive, const JudgedTest& test) {
  // Only test-data compression levels below the last index, kCompressionLevelCount - 1, count as
  // compressible; data at the last level never triggers the note, whatever the file system.
  return test.compression_level < kCompressionLevelCount - 1 && Compressing(drive);
}

// The first link down the stack: a loop device's is that of the disk below it.
const DriveLink* LinkOf(const DriveFacts& drive) {
  // The nearest link wins: a link recorded on the loop device itself is used before the one of the
  // disk below.
  if (drive.link) return &*drive.link;
  return drive.below ? LinkOf(*drive.below) : nullptr;
}

bool AboveLink(const DriveFacts& drive, const JudgedTest& test) {
  const DriveLink* link = LinkOf(drive);
  // A missing link or a ceiling of zero or less means the ceiling is unknown, so the rule stays
  // silent.
  if (link == nullptr || link->ceiling_bytes_per_second <= 0) return false;
  // The test's MB/s is taken as MiB per second. With an allowance factor of 1.05 and a
  // 2,000,000,000 B/s ceiling, the limit is 2.1e9, so 2100 MB/s (2,202,009,600 B/s) is noted and
  // 2000 MB/s is not.
  const double bytes_per_second = test.mbs * 1024 * 1024;
  return bytes_per_second > static_cast<double>(link->ceiling_bytes_per_second) * kLinkAllowance;
}

// A rule whose note is its text as it stands.
template <bool (*Holds)(const DriveFacts&, const JudgedTest&)>
std::string Fixed(std::string_view text, const DriveFacts& drive, const JudgedTest& test) {
  // An empty string means the rule does not hold; Judge drops empty notes.
  return Holds(drive, test) ? std::string(text) : std::string();
}

// `text` with each placeholder, a capital letter standing alone, replaced
// by its figure: the note says what `explain` says, figures filled in.
std::string Filled(std::string_view text, std::initializer_list<std::pair<char, std::string>> figures) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    // A neighbour counts as "not a letter" when it lies past the end or is not alphabetic. So the
    // N in "by N %" is replaced, but a capital inside a word such as "IOPS" is left alone.
    const auto alone = [&](size_t at) { return at >= text.size() || !std::isalpha(static_cast<unsigned char>(text[at])); };
    const std::string* figure = nullptr;
    for (const auto& [letter, value] : figures)
      if (text[i] == letter && (i == 0 || alone(i - 1)) && alone(i + 1)) figure = &value;
    out += figure ? *figure : std::string(1, text[i]);
  }
  return out;
}

std::string UnstableIops(std::string_view text, const DriveFacts&, const JudgedTest& test) {
  const std::vector<double>& samples = test.course.iops_per_second;
  // Too few whole-second samples give no verdict.
  if (samples.size() < kMinIopsSamples) return {};
  double sum = 0;
  for (double sample : samples) sum += sample;
  const double mean = sum / static_cast<double>(samples.size());
  // A zero mean would divide by zero, and an idle test has no variation to report.
  if (mean <= 0) return {};
  double squares = 0;
  for (double sample : samples) squares += (sample - mean) * (sample - mean);
  // The population standard deviation (divided by n) over the mean. For samples 100, 200 and 300,
  // the mean is 200 and the deviation about 81.6, so the variation is about 0.408, shown as
  // roughly 41 %.
  const double variation = std::sqrt(squares / static_cast<double>(samples.size())) / mean;
  if (variation <= kUnstableVariation) return {};
  return Filled(text, {{'N', FormatFixed(variation * 100, 0)}});
}

// The rate of steps first..last-1 of equal bytes: steps over the time they
// took, the harmonic mean of their rates.
double PartRate(std::span<const double> rates) {
  double inverse = 0;
  // For steps of equal bytes, the total time is the sum of bytes/rate, so the rate is n /
  // sum(1/r). For steps of 100 and 300 MB/s, that gives 2 / (0.01 + 0.00333) = 150. Non-positive
  // rates add no time, and an empty or all-zero part yields 0.
  for (double rate : rates) inverse += rate > 0 ? 1 / rate : 0;
  return inverse > 0 ? static_cast<double>(rates.size()) / inverse : 0;
}

double Median(std::span<const double> values) {
  // Sorts a copy, so the caller's steps stay in write order.
  std::vector<double> sorted(values.begin(), values.end());
  std::sort(sorted.begin(), sorted.end());
  const size_t half = sorted.size() / 2;
  // An even count averages the two middle values: 1, 2, 3, 10 gives 2.5.
  return sorted.size() % 2 == 1 ? sorted[half] : (sorted[half - 1] + sorted[half]) / 2;
}

// The split of the write into an earlier and a later part where the later
// fell furthest below the earlier, noted when it ran at under half its rate.
// Its typical step must have fallen as far: one slow step is no drop.
std::string UnstableWrite(std::string_view text, const DriveFacts&, const JudgedTest& test) {
  const std::span<const double> rates = test.course.write_mbs;
  // The write needs room for two parts of at least kMinRateSteps steps each, and a step size to
  // turn the split into bytes.
  if (rates.size() < 2 * kMinRateSteps || test.course.write_step_bytes <= 0) return {};
  // `worst` starts at 2, so only a later part running under half the earlier rate can be recorded.
  // `from` and `to` keep the rates of the split that did.
  double worst = 2, from = 0, to = 0;
  size_t split = 0;
  // Every split leaving at least kMinRateSteps steps on each side is tried. The largest ratio
  // wins, and ties keep the earlier split because the comparison is strict.
  for (size_t k = kMinRateSteps; k + kMinRateSteps <= rates.size(); ++k) {
    const double before = PartRate(rates.first(k)), after = PartRate(rates.subspan(k));
    if (after > 0 && before / after > worst && Median(rates.first(k)) > 2 * Median(rates.subspan(k))) {
      worst = before / after;
      split = k;
      from = before;
      to = after;
    }
  }
  // `split` stays 0 only when no split qualified: an empty earlier part would have rate 0 and
  // could never exceed the ratio.
  if (split == 0) return {};
  // The bytes written before the drop: 8 steps of 128 MiB give 8 × 134217728 / 2^30 = 1 GiB. Z is
  // rounded to three decimals.
  const double gib = static_cast<double>(split) * static_cast<double>(test.course.write_step_bytes) / (1 << 30);
  return Filled(text, {{'X', FormatFixed(from, 0) + " MB/s"},
                       {'Y', FormatFixed(to, 0) + " MB/s"},
                       {'Z', FormatShortest(std::round(gib * 1000) / 1000)}});
}

std::string Degrees(double celsius) { return FormatFixed(celsius, 0); }

std::string Throttling(std::string_view text, const DriveFacts&, const JudgedTest& test) {
  const std::optional<DriveTemperature>& reading = test.temperature;
  // Both a reading and a warning threshold are needed; a temperature equal to the threshold is not
  // above it.
  if (!reading || !reading->warning_celsius || reading->celsius <= *reading->warning_celsius) return {};
  return Filled(text, {{'N', Degrees(reading->celsius)}, {'M', Degrees(*reading->warning_celsius)}});
}

// Each entry holds the code, the note text with its placeholders, the explanation and the judge.
// This order is the order in which Judge emits notes.
constexpr std::array<Rule, 7> kRules{{
    {"ram-backed", "figures are memory speed, not a drive's",
     "the file system type in the mount table (tmpfs, ramfs), a zram or RAM-disk device below it "
     "(sys/block); for a loop device, the same of the drive holding its loop/backing_file",
     Fixed<RamBacked>},
    {"host-cache", "the host may cache",
     "loop/dio of a loop device (0: cached), or the driver of the disk's controller (virtio_blk, "
     "virtio_scsi, vbd, xen_blkfront, vmw_pvscsi, hv_storvsc) or an emulated disk's model (QEMU, VBOX, "
     "VMware, Msft Virtual); for a loop device, also the drive holding its backing file",
     Fixed<HostMayCache>},
    {"compressing-fs", "compressible data on a compressing file system",
     "the mount options (btrfs compress= or compress-force=, f2fs compress_algorithm=), btrfs's compression "
     "property of the test folder (the btrfs.compression attribute or the inode flag FS_COMPR_FL) or the type "
     "zfs, of the file system or, for a loop device, of the one holding its backing file, and a test-data "
     "compression level under 100 %",
     Fixed<CompressibleOnCompressing>},
    {"above-link", "faster than the drive's link: cached or compressed",
     "the link's ceiling after its line coding (NVMe: current_link_speed x current_link_width of the "
     "PCIe device; SATA: sata_spd of the ATA link; USB: speed of the USB device; for a loop device, "
     "the disk below it) and the test's MB/s, 5 % allowed over",
     Fixed<AboveLink>},
    {"unstable-iops", "per-second IOPS varied by N % (coefficient of variation)",
     "the IOPS of each whole second of a queue-depth test (its requests completed, counted once a second), "
     "at least 3 seconds; noted when their standard deviation exceeds 25 % of their mean",
     UnstableIops},
    {"unstable-write", "rate fell from X to Y after Z GiB",
     "the MB/s of each 128 MiB of the sequential write that makes a test file, at least 4 of them; noted where "
     "the rest of the write ran at under half the rate of what came before, and so did its median step, each "
     "part 256 MiB or more",
     UnstableWrite},
    {"throttling", "the drive reached N °C, above its warning threshold of M °C: it may have throttled",
     "the temperature of the drive's hwmon sensor (temp1_input: NVMe controllers register one, SATA disks "
     "through drivetemp), read at each test's start and end, against its warning threshold (temp1_max); for "
     "a loop device, the disk holding its file",
     Throttling},
}};

}  // namespace

// A span over the static table, so it stays valid for the whole program.
std::span<const Rule> Rules() { return kRules; }

// Yields one note per rule whose judge returned non-empty text, tagged with the rule's code and
// the test it came from.
std::vector<Note> Judge(const DriveFacts& drive, const JudgedTest& test) {
  std::vector<Note> notes;
  for (const Rule& rule : kRules)
    if (std::string text = rule.judge(rule.text, drive, test); !text.empty())
      notes.push_back({std::string(rule.code), test.test, std::move(text)});
  return notes;
}

}  // namespace zv::plausibility
