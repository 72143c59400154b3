#include "sysinfo/smart.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/smart_provider.h"
#include "platform/wmi_providers.h"
#include "support/recording_host.h"
#include "support/temp_dir.h"

namespace zv {
namespace {

namespace fs = std::filesystem;
using testing::RecordingHost;
using testing::TempDir;

std::vector<uint8_t> Fixture(const std::string& name) {
  std::ifstream in(std::string(ZV_FIXTURES_DIR) + "/smart/" + name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The desktop tree with SMART pages recorded for its ATA disks, and the
// first disk's model as the drive reports it in full.
class SmartTree : public ::testing::Test {
 protected:
  SmartTree() {
    fs::copy(std::string(ZV_FIXTURES_DIR) + "/sys-desktop", tree.path(), fs::copy_options::recursive | fs::copy_options::copy_symlinks);
    fs::create_directories(tree.File("dev"));
    folder = tree.File("out");
    fs::create_directories(folder);
  }
  void SetModel(const std::string& disk, const std::string& model) {
    std::ofstream(tree.File("sys/block/" + disk + "/device/model")) << model << "\n";
  }
  void RecordPage(const std::string& disk, const std::vector<uint8_t>& page) {
    std::ofstream(tree.File("dev/" + disk), std::ios::binary).write(reinterpret_cast<const char*>(page.data()), static_cast<std::streamsize>(page.size()));
  }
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
  const std::string instance = "IDE\\DiskINTEL_SSDSA2CW120G3" + std::string(21, '_');
  ASSERT_EQ(host.Messages().size(), 2u) << ::testing::PrintToString(host.Messages());
  EXPECT_EQ(host.Messages()[0].rfind("InstanceName (5) >" + instance, 0), 0u) << host.Messages()[0];
  EXPECT_EQ(host.Messages()[1], "320 Series 128GB Host Writes");
  const std::vector<std::string> bytes = AresLines();
  ASSERT_EQ(bytes.size(), kSmartVendorSpecificSize);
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

TEST_F(SmartTree, NoMatchingDriveShowsNoResultAndWritesNoFile) {
  RecordPage("sda", Fixture("ata-intel-320.bin"));  // a Samsung 860
  RecordingHost host;
  WmiTesting2(LinuxWmiProviders(tree.path()), host, 1, folder);
  EXPECT_EQ(host.Messages(), std::vector<std::string>{"No SMART result"});
  EXPECT_FALSE(fs::exists(folder + "/ares.txt"));
}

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

TEST(HostWrites320, GigabytesInShortestForm) {
  EXPECT_EQ(HostWrites320Text(4096), "320 Series 128GB Host Writes");
  EXPECT_EQ(HostWrites320Text(39504), "320 Series 1234.5GB Host Writes");
  EXPECT_EQ(HostWrites320Text(0xFFFFFFFFu), "320 Series 134217727.96875GB Host Writes");
}

TEST(SmartReportTest, AtaHostWritesNameTheirAttributeAndUnit) {
  const std::vector<uint8_t> intel = Fixture("ata-intel-320.bin");
  const SmartReport report = AtaSmartReport(intel, "INTEL SSDSA2CW120G3");
  ASSERT_EQ(report.error, "");
  EXPECT_EQ(report.host_writes_bytes, 4096ull * 32 * 1024 * 1024);
  EXPECT_EQ(report.host_writes_source, "attribute 225, units of 32 MiB");
  EXPECT_EQ(report.power_on_hours, 5462u);
  ASSERT_TRUE(report.wear.has_value());
  EXPECT_EQ(report.wear->id, 233);
  EXPECT_EQ(report.wear->value, 99);

  // Without 225, attribute 241 counts 512-byte LBAs on most drives.
  std::vector<uint8_t> other = intel;
  other[2 + 12 * 11] = 0;  // entry 11 (225) left empty
  const struct {
    const char* model;
    uint64_t unit;
    const char* source;
  } units[] = {
      {"Samsung SSD 860 EVO 500GB", 512, "attribute 241, units of 512-byte LBAs"},
      {"INTEL SSDSC2BW120A4", 32ull << 20, "attribute 241, units of 32 MiB"},
  };
  for (const auto& u : units) {
    SCOPED_TRACE(u.model);
    const SmartReport r = AtaSmartReport(other, u.model);
    EXPECT_EQ(r.host_writes_bytes, 4096 * u.unit);
    EXPECT_EQ(r.host_writes_source, u.source);
  }
  EXPECT_NE(AtaSmartReport(std::vector<uint8_t>(intel.begin(), intel.begin() + 200), "x").error, "");
}

TEST(SmartReportTest, NvmeDataUnitsWrittenAreThousandsOf512Bytes) {
  const SmartReport report = NvmeSmartReport(Fixture("nvme-health.bin"));
  ASSERT_EQ(report.error, "");
  EXPECT_EQ(report.host_writes_bytes, 9'876'543ull * 512'000);
  EXPECT_EQ(report.host_writes_source, "Data Units Written 9876543 x 512,000 bytes");
  EXPECT_EQ(report.power_on_hours, 7890u);
  EXPECT_EQ(report.percentage_used, 3);
  EXPECT_NE(NvmeSmartReport(std::vector<uint8_t>(64)).error, "");
}

TEST(SmartReportTest, NoPhysicalDriveIsNoSmartResult) {
  RunSettings settings;
  settings.TestDrive = "/dev/shm";
  const SmartReport report = QuerySmartReport(settings);
  EXPECT_EQ(report.error.rfind("No SMART result", 0), 0u) << report.error;
}

}  // namespace
}  // namespace zv
