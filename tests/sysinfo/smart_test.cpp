// SPDX-License-Identifier: GPL-3.0-or-later
#include "sysinfo/smart.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <cctype>
#include <iterator>
#include <map>
#include <optional>
#include <span>
#include <sstream>

#include "platform/smart_provider.h"
#include "platform/wmi_providers.h"
#include "support/recording_host.h"
#include "support/temp_dir.h"

namespace zv {
namespace {

namespace fs = std::filesystem;
using testing::RecordingHost;
using testing::TempDir;

// Reads a binary page from the smart fixtures folder whole. A missing file yields an empty vector
// rather than an error, which the later size checks would expose.
std::vector<uint8_t> Fixture(const std::string& name) {
  std::ifstream in(std::string(ZV_FIXTURES_DIR) + "/smart/" + name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The desktop tree with SMART pages recorded for its ATA disks, and the
// first disk's model as the drive reports it in full.
class SmartTree : public ::testing::Test {
 protected:
  // Each test gets a fresh copy of the recorded desktop tree, with links copied as links. dev/
  // receives the per-disk page files and out/ is where ares.txt is written.
  SmartTree() {
    fs::copy(std::string(ZV_FIXTURES_DIR) + "/sys-desktop", tree.path(), fs::copy_options::recursive | fs::copy_options::copy_symlinks);
    fs::create_directories(tree.File("dev"));
    folder = tree.File("out");
    fs::create_directories(folder);
  }
  // Overwrites the model text read for that disk, newline-terminated like the tree's own files.
  void SetModel(const std::string& disk, const std::string& model) {
    std::ofstream(tree.File("sys/block/" + disk + "/device/model")) << model << "\n";
  }
  // Writes the raw page to dev/<disk> inside the tree, where the providers under test read it.
  void RecordPage(const std::string& disk, const std::vector<uint8_t>& page) {
    std::ofstream(tree.File("dev/" + disk), std::ios::binary).write(reinterpret_cast<const char*>(page.data()), static_cast<std::streamsize>(page.size()));
  }
  // ares.txt holds one decimal byte value per line. An absent file reads as no lines.
  std::vector<std::string> AresLines() const {
    std::ifstream in(folder + "/ares.txt");
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  TempDir tree{"zv-smart"};
  std::string folder;
};

TEST_F(SmartTree, The320SeriesHostWritesComeFromTheTwelfthEntry) {
  SetModel("sda", "INTEL SSDSA2CW120G3");
  RecordPage("sda", Fixture("ata-intel-320.bin"));
  RecordPage("sdb", Fixture("ata-intel-320.bin"));  // a WDC disk: no "G3" in its name
  RecordingHost host;
  WmiTesting2(LinuxWmiProviders(tree.path()), host, 1, folder);
  // The model is 19 characters, and 21 underscores pad it to 40, the width of the ATA model field.
  const std::string instance = "IDE\\DiskINTEL_SSDSA2CW120G3" + std::string(21, '_');
  ASSERT_EQ(host.Messages().size(), 2u) << ::testing::PrintToString(host.Messages());
  // rfind at position 0 is a prefix test, so anything after the instance name is ignored.
  EXPECT_EQ(host.Messages()[0].rfind("InstanceName (5) >" + instance, 0), 0u) << host.Messages()[0];
  EXPECT_EQ(host.Messages()[1], "320 Series 128GB Host Writes");
  const std::vector<std::string> bytes = AresLines();
  ASSERT_EQ(bytes.size(), kSmartVendorSpecificSize);
  // Entry 11 starts at offset 2 + 12 * 11 = 134, and its raw value starts five bytes in, at 139.
  // Little-endian 0,16,0,0 is 16 * 256 = 4096 units, and 4096 units of 32 MiB is the 128GB in the
  // message.
  EXPECT_EQ((std::vector<std::string>{bytes[139], bytes[140], bytes[141], bytes[142]}),
            (std::vector<std::string>{"0", "16", "0", "0"}));
}

// Another user's link at ares.txt: the file there is ours afterwards, and
// what the link pointed to keeps its bytes and mode.
TEST_F(SmartTree, APlantedLinkAtAresTxtIsReplacedNotFollowed) {
  SetModel("sda", "INTEL SSDSA2CW120G3");
  RecordPage("sda", Fixture("ata-intel-320.bin"));
  const std::string victim = tree.File("victim");
  std::ofstream(victim) << "precious";
  fs::permissions(victim, fs::perms(0644));
  // The link exists before the run. Afterwards ares.txt must be a regular file with owner-only
  // mode 0600, and the target must be unchanged.
  fs::create_symlink(victim, folder + "/ares.txt");
  RecordingHost host;
  WmiTesting2(LinuxWmiProviders(tree.path()), host, 1, folder);
  EXPECT_EQ(host.Messages().back(), "320 Series 128GB Host Writes");
  std::ifstream in(victim);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), "precious");
  EXPECT_EQ(fs::status(victim).permissions(), fs::perms(0644));
  EXPECT_FALSE(fs::is_symlink(folder + "/ares.txt"));
  EXPECT_EQ(fs::status(folder + "/ares.txt").permissions(), fs::perms(0600));
  EXPECT_EQ(AresLines().size(), kSmartVendorSpecificSize);
}

// Without SetModel, sda keeps the tree's own model, which the writes rule does not match. That
// gives a single message and no output file.
TEST_F(SmartTree, NoMatchingDriveShowsNoResultAndWritesNoFile) {
  RecordPage("sda", Fixture("ata-intel-320.bin"));  // a Samsung 860
  RecordingHost host;
  WmiTesting2(LinuxWmiProviders(tree.path()), host, 1, folder);
  EXPECT_EQ(host.Messages(), std::vector<std::string>{"No SMART result"});
  EXPECT_FALSE(fs::exists(folder + "/ares.txt"));
}

// The raw value of entry 11 ends at byte 142, so it needs 143 bytes. The 100 bytes that exist are
// still written to ares.txt.
TEST_F(SmartTree, APageTooShortForTheRawValueSaysSo) {
  SetModel("sda", "INTEL SSDSA2CW120G3");
  std::vector<uint8_t> page = Fixture("ata-intel-320.bin");
  page.resize(100);
  RecordPage("sda", page);
  RecordingHost host;
  WmiTesting2(LinuxWmiProviders(tree.path()), host, 7, folder);  // no such row: no instance line
  EXPECT_EQ(host.Messages(), std::vector<std::string>{"The SMART data holds 100 bytes; the host writes need 143."});
  EXPECT_EQ(AresLines().size(), 100u);
}

// The raw count is in 32 MiB units, so it is divided by 32: 4096 gives 128, 39504 gives 1234.5 and
// 0xFFFFFFFF gives 134217727.96875. Trailing zeros and the point are dropped, with no rounding.
TEST(HostWrites320, GigabytesInShortestForm) {
  EXPECT_EQ(HostWrites320Text(4096), "320 Series 128GB Host Writes");
  EXPECT_EQ(HostWrites320Text(39504), "320 Series 1234.5GB Host Writes");
  EXPECT_EQ(HostWrites320Text(0xFFFFFFFFu), "320 Series 134217727.96875GB Host Writes");
}

TEST(SmartReportTest, AtaHostWritesNameTheirAttributeAndUnit) {
  const std::vector<uint8_t> intel = Fixture("ata-intel-320.bin");
  const SmartReport report = AtaSmartReport(intel, "INTEL SSDSA2CW120G3", WriteUnitRules());
  ASSERT_EQ(report.error, "");
  // 4096 raw units of 32 MiB each.
  EXPECT_EQ(report.host_writes_bytes, 4096ull * 32 * 1024 * 1024);
  EXPECT_EQ(report.host_writes_source, "attribute 225, units of 32 MiB (Intel SSDs)");
  EXPECT_EQ(report.power_on_hours, 5462u);
  ASSERT_TRUE(report.wear.has_value());
  EXPECT_EQ(report.wear->id, 233);
  EXPECT_EQ(report.wear->value, 99);

  // Without 225, attribute 241 in the unit of the drive's family.
  std::vector<uint8_t> other = intel;
  // A zero id byte marks the entry as empty, so the report must fall back to attribute 241.
  other[2 + 12 * 11] = 0;  // entry 11 (225) left empty
  const struct {
    const char* model;
    uint64_t unit;
    const char* source;
  } units[] = {
      {"Samsung SSD 860 EVO 500GB", 512, "attribute 241, units of 512-byte LBAs (Samsung based SSDs)"},
      {"INTEL SSDSC2BW120A4", 32ull << 20, "attribute 241, units of 32 MiB (Intel SSDs)"},
  };
  // The same raw 4096 in attribute 241 is scaled by each family's unit, and the source text names
  // that unit and family.
  for (const auto& u : units) {
    SCOPED_TRACE(u.model);
    const SmartReport r = AtaSmartReport(other, u.model, WriteUnitRules());
    EXPECT_EQ(r.host_writes_bytes, 4096 * u.unit);
    EXPECT_EQ(r.host_writes_source, u.source);
  }
  // A 200-byte page is shorter than a full page and must report an error; this call uses the
  // overload without explicit rules.
  EXPECT_NE(AtaSmartReport(std::vector<uint8_t>(intel.begin(), intel.begin() + 200), "x").error, "");
}

// A smartctl attribute listing as a drive's page: the model, and for every
// attribute line its id, normalised value and raw value.
struct RecordedPage {
  std::string model;
  // A zeroed full-size page: entries never filled keep id 0 and read as empty.
  std::vector<uint8_t> page = std::vector<uint8_t>(kSmartPageSize);
  // Raw values keyed by attribute name, so expected bytes can be computed from the names
  // independently of the code under test.
  std::map<std::string, uint64_t> raw_by_name;
};
// Turns an attribute listing into a page laid out like a drive's. Each entry is 12 bytes from
// offset 2: id at byte 0, normalised value at byte 3, and a 48-bit little-endian raw value at
// bytes 5 to 10.
RecordedPage ReadSmartctlListing(const std::string& name) {
  std::ifstream in(std::string(ZV_FIXTURES_DIR) + "/smart/" + name);
  RecordedPage recorded;
  recorded.page[0] = 1;  // revision
  size_t entry = 0;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("Device Model:", 0) == 0) {
      // 13 is the length of "Device Model:"; the model starts after the padding spaces.
      recorded.model = line.substr(line.find_first_not_of(' ', 13));
      continue;
    }
    std::istringstream fields(line);
    std::vector<std::string> tokens{std::istream_iterator<std::string>(fields), std::istream_iterator<std::string>()};
    // Header and other lines are skipped: an attribute line has at least six fields and starts
    // with a digit.
    if (tokens.size() < 6 || !std::isdigit(static_cast<unsigned char>(tokens[0][0]))) continue;
    // Fields used: id first, name second, normalised value fourth, raw value last.
    const uint64_t raw = std::stoull(tokens.back());
    uint8_t* at = &recorded.page[2 + 12 * entry++];
    at[0] = static_cast<uint8_t>(std::stoi(tokens[0]));
    at[3] = static_cast<uint8_t>(std::stoi(tokens[3]));
    // Stores the low six bytes little-endian; raw bits above 48 are not stored.
    for (int i = 0; i < 6; ++i) at[5 + i] = static_cast<uint8_t>(raw >> (8 * i));
    recorded.raw_by_name[tokens[1]] = raw;
  }
  return recorded;
}

// The unit each counter's name says, as the drive database names a family's
// counters: the independent answer the table must agree with.
const std::map<std::string, uint64_t> kUnitByName{
    {"Host_Writes_32MiB", 32ull << 20}, {"Lifetime_Writes_GiB", 1ull << 30}, {"Total_Writes_GiB", 1ull << 30},
    {"Total_LBAs_Written", 512},        {"Flash_Writes_GiB", 1ull << 30},    {"Total_NAND_Writes_GiB", 1ull << 30},
};
// Checked in order; the first one present in a listing decides the expected host writes.
const char* const kHostCounters[] = {"Host_Writes_32MiB", "Lifetime_Writes_GiB", "Total_Writes_GiB",
                                     "Total_LBAs_Written"};
const char* const kNandCounters[] = {"Flash_Writes_GiB", "Total_NAND_Writes_GiB"};

// Returns raw times the unit its name states for the first listed name present, or nullopt if none
// is. at() throws for a name missing from kUnitByName.
std::optional<uint64_t> ExpectedBytes(const RecordedPage& recorded, std::span<const char* const> names) {
  for (const char* name : names)
    if (const auto it = recorded.raw_by_name.find(name); it != recorded.raw_by_name.end())
      return it->second * kUnitByName.at(name);
  return std::nullopt;
}

// For every family, host and NAND bytes must equal the figures derived from counter names. The
// source text must name the family in parentheses, and NAND bytes must be absent when the listing
// has no NAND counter.
TEST(SmartReportTest, WriteUnitsOfEachFamilyAgreeWithItsRecordedPage) {
  const struct {
    const char* fixture;
    const char* family;
  } families[] = {
      {"intel.txt", "Intel SSDs"},
      {"samsung.txt", "Samsung based SSDs"},
      {"crucial.txt", "Crucial/Micron Client SSDs"},
      {"sandforce.txt", "SandForce Driven SSDs"},
      {"phison.txt", "Phison Driven SSDs"},
      {"sandisk.txt", "Marvell based SanDisk SSDs"},
  };
  for (const auto& f : families) {
    SCOPED_TRACE(f.fixture);
    const RecordedPage recorded = ReadSmartctlListing(f.fixture);
    ASSERT_FALSE(recorded.model.empty());
    const SmartReport report = AtaSmartReport(recorded.page, recorded.model, WriteUnitRules());
    ASSERT_EQ(report.error, "");
    const std::optional<uint64_t> host = ExpectedBytes(recorded, kHostCounters);
    ASSERT_TRUE(host.has_value());
    EXPECT_EQ(report.host_writes_bytes, host);
    EXPECT_NE(report.host_writes_source.find(std::string("(") + f.family + ")"), std::string::npos)
        << report.host_writes_source;
    EXPECT_EQ(report.nand_writes_bytes, ExpectedBytes(recorded, kNandCounters));
  }
}

// An unknown model yields no byte figures. Instead the source text reports attribute 241's raw
// 5442 from the fixture; an empty model is worded "this drive".
TEST(SmartReportTest, AnUnknownUnitShowsTheRawValueAndSaysSo) {
  const RecordedPage sandforce = ReadSmartctlListing("sandforce.txt");
  for (const char* model : {"VendorX SSD 240GB", ""}) {
    SCOPED_TRACE(model);
    const SmartReport report = AtaSmartReport(sandforce.page, model, WriteUnitRules());
    EXPECT_FALSE(report.host_writes_bytes.has_value());
    EXPECT_FALSE(report.nand_writes_bytes.has_value());
    const std::string named = *model ? model : "this drive";
    EXPECT_EQ(report.host_writes_source, "attribute 241 reads 5442; its unit is unknown for " + named);
    // The second report line is the host writes line.
    EXPECT_EQ(SmartReportLines(report)[1], "Host writes: " + report.host_writes_source);
  }
  // A Phison drive's 246 counts erases, not writes: no host writes from it.
  RecordedPage phison = ReadSmartctlListing("phison.txt");
  // 246 has no writes rule for this family, so the lookup returns nullptr; trailing spaces in the
  // model must not stop 241 matching.
  EXPECT_EQ(FindWriteUnitIn(WriteUnitRules(), phison.model, 246), nullptr);
  ASSERT_NE(FindWriteUnitIn(WriteUnitRules(), phison.model + "    ", 241), nullptr);  // padded as drives report it
  EXPECT_EQ(FindWriteUnitIn(WriteUnitRules(), phison.model, 241)->unit_bytes, 1ull << 30);
}

// Six 0xff bytes are 2^48 - 1 = 281474976710655. Multiplied by 2^30 that needs 78 bits, so no byte
// figure is given and the source says why, instead of a wrapped value.
TEST(SmartReportTest, ACounterTooLargeForSixtyFourBitsIsNotWrapped) {
  RecordedPage sandforce = ReadSmartctlListing("sandforce.txt");
  // Entry 5 is attribute 241: the largest 48-bit raw value, in GiB.
  for (int i = 0; i < 6; ++i) sandforce.page[2 + 12 * 5 + 5 + static_cast<size_t>(i)] = 0xff;
  // Guards the offset assumption: entry 5 of this fixture must be attribute 241.
  ASSERT_EQ(sandforce.page[2 + 12 * 5], 241);
  const SmartReport report = AtaSmartReport(sandforce.page, sandforce.model, WriteUnitRules());
  EXPECT_FALSE(report.host_writes_bytes.has_value());
  EXPECT_EQ(report.host_writes_source,
            "attribute 241 reads 281474976710655 units of GiB (SandForce Driven SSDs), more bytes than 64 bits hold");
}

// A data unit is 1000 sectors of 512 bytes, so 9876543 units are 9876543 * 512000 bytes.
TEST(SmartReportTest, NvmeDataUnitsWrittenAreThousandsOf512Bytes) {
  const SmartReport report = NvmeSmartReport(Fixture("nvme-health.bin"));
  ASSERT_EQ(report.error, "");
  EXPECT_EQ(report.host_writes_bytes, 9'876'543ull * 512'000);
  EXPECT_EQ(report.host_writes_source, "Data Units Written 9876543 x 512,000 bytes");
  EXPECT_EQ(report.power_on_hours, 7890u);
  EXPECT_EQ(report.percentage_used, 3);
  // A 64-byte buffer is too short for the health log and must give an error.
  EXPECT_NE(NvmeSmartReport(std::vector<uint8_t>(64)).error, "");
}

// /dev/shm sits on no physical drive, so the error must begin with "No SMART result".
TEST(SmartReportTest, NoPhysicalDriveIsNoSmartResult) {
  RunSettings settings;
  settings.TestDrive = "/dev/shm";
  const SmartReport report = QuerySmartReport(settings);
  EXPECT_EQ(report.error.rfind("No SMART result", 0), 0u) << report.error;
}

}  // namespace
}  // namespace zv

namespace zv {
namespace {

// Reads the trimmed database copy as raw text.
std::string DatabaseFixture() {
  std::ifstream in(std::string(ZV_FIXTURES_DIR) + "/smart/drivedb-7.3-trimmed.h", std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A recorded copy of smartmontools' database, trimmed to a few families:
// each family's write counters with their units; nothing from the default
// entry, the version line, USB bridges or firmware-bound entries.
TEST(DriveDatabaseTest, TheRecordedDatabaseGivesEachFamilysWriteCounters) {
  const std::vector<DriveDatabaseRule> rules = ParseDriveDatabase(DatabaseFixture());
  std::vector<std::string> seen;
  // Each rule is flattened to "family attribute host|nand unit", so one comparison checks every
  // field and the order.
  for (const DriveDatabaseRule& r : rules)
    seen.push_back(r.family + " " + std::to_string(r.attribute) + (r.counts == WriteCounter::Host ? " host " : " nand ") + r.unit);
  EXPECT_EQ(seen, (std::vector<std::string>{
                      "Crucial/Micron Client SSDs 246 host 512-byte LBAs",
                      "Kingston branded X25-V SSDs 225 host 32 MiB",
                      "Kingston SSDNow UV400/500 241 host GiB",
                      "Phison Driven SSDs 233 nand GiB",
                      "Phison Driven SSDs 241 host GiB",
                  }));

  // The "from the project's table" case shows the known units include the built-in table as well
  // as the parsed rules.
  const std::vector<WriteUnitRule> known = KnownWriteUnits(rules);
  const struct {
    const char* model;
    int attribute;
    const char* family;  // nullptr: unit unknown
  } cases[] = {
      {"CT240BX500SSD1", 246, "Crucial/Micron Client SSDs"},
      {"Micron_1100_MTFDDAK256TBN", 246, "Crucial/Micron Client SSDs"},
      {"KINGSTON SUV500240G", 241, "Kingston SSDNow UV400/500"},
      {"KINGSTON SSDNow 40GB", 225, "Kingston branded X25-V SSDs"},
      {"INTEL SSDSA2CW120G3", 241, "Intel SSDs"},  // from the project's table
      {"CT240BX500SSD1", 241, nullptr},
      {"VendorX SSD 240GB", 241, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.model) + " " + std::to_string(c.attribute));
    const WriteUnitRule* rule = FindWriteUnitIn(known, c.model, c.attribute);
    // A null family means no rule may match: the family has no rule for that attribute, or the
    // model matches no family.
    if (c.family == nullptr) {
      EXPECT_EQ(rule, nullptr);
    } else {
      ASSERT_NE(rule, nullptr);
      EXPECT_EQ(rule->family, c.family);
    }
  }
}

// Without the database the project's table knows the families the issue
// found missing.
TEST(DriveDatabaseTest, TheFallbackTableKnowsTheCommonFamilies) {
  const struct {
    const char* model;
    int attribute;
    uint64_t unit_bytes;
  } cases[] = {
      {"CT240BX500SSD1", 246, 512},
      {"CT120BX300SSD1", 246, 512},
      {"Micron_M500IT_MTFDDAT064MBD", 246, 512},
      {"KINGSTON SSDNow 40GB", 225, 32ull << 20},
      {"SSDSC2KB480G7R", 225, 32ull << 20},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.model);
    // Uses the built-in table alone, with no parsed database.
    const WriteUnitRule* rule = FindWriteUnitIn(WriteUnitRules(), c.model, c.attribute);
    ASSERT_NE(rule, nullptr);
    EXPECT_EQ(rule->unit_bytes, c.unit_bytes);
  }
  // A damaged copy gives what it can and never fails.
  const std::string text = DatabaseFixture();
  // Cuts at 0 bytes, a third, a half and five bytes short of the end. Each parse must return at
  // most the five rules of the whole file, and a throw would fail the test.
  for (size_t cut : {size_t{0}, text.size() / 3, text.size() / 2, text.size() - 5})
    EXPECT_LE(ParseDriveDatabase(std::string_view(text).substr(0, cut)).size(), 5u);
}

}  // namespace
}  // namespace zv
