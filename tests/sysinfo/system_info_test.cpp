// SPDX-License-Identifier: GPL-3.0-or-later
#include "sysinfo/system_info.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/text_format.h"
#include "platform/machine_files.h"
#include "platform/wmi_providers.h"
#include "support/thousand_separator.h"

namespace zv {
namespace {

// Each fixture is a recorded machine tree under ZV_FIXTURES_DIR that the readers take as their
// root. kNothing names a directory with no tree, so every reader meets missing files.
const std::string kDesktop = std::string(ZV_FIXTURES_DIR) + "/sysinfo-desktop";
const std::string kArm = std::string(ZV_FIXTURES_DIR) + "/sysinfo-arm";
const std::string kNothing = std::string(ZV_FIXTURES_DIR) + "/sysinfo-no-such-tree";

// The separator member lives as long as each test. The expected texts, such as "8,192 MB" and
// "8,589,934 KB", group thousands with commas.
class SystemInfo : public ::testing::Test {
 private:
  testing::ScopedThousandSeparator separator_;
};

TEST_F(SystemInfo, ProcessorFactsInTheirUsualFormats) {
  const TCProcessorInformation intel(kDesktop);
  EXPECT_EQ(intel.ProcName(), "Intel(R) Core(TM) i7-8700 CPU @ 3.20GHz");
  EXPECT_EQ(intel.ProcArchitecture(), "AMD64");
  EXPECT_EQ(intel.ProcIdentifier(), "Intel64 Family 6 Model 158 Stepping 10, GenuineIntel");
  // The revision is the model and the stepping as two hex digits each: model 158 is 0x9e and
  // stepping 10 is 0x0a, giving "9e0a". The parse cases below give "7100" and "0d08" the same way.
  EXPECT_EQ(intel.ProcRevision(), "9e0a");
  EXPECT_EQ(intel.ProcLevel(), 6);
  EXPECT_EQ(intel.ProcCount(), 2);
  EXPECT_EQ(intel.ProcSpeed(), 3192);

  const TCProcessorInformation arm(kArm);
  EXPECT_EQ(arm.ProcArchitecture(), "ARM64");
  EXPECT_EQ(arm.ProcIdentifier(), "ARMv8 Family 8 Model D08 Revision 3, 0x41");
  EXPECT_EQ(arm.ProcCount(), 4);
  EXPECT_EQ(arm.ProcSpeed(), 1800) << "rated clock from cpufreq";
  // The ARM tree yields no model name, so the name is empty while the other facts are still read.
  EXPECT_EQ(arm.ProcName(), "");

  // A root with nothing to read yields -1 for count and level, 0 for speed and empty text. Callers
  // must check for -1 before using count or level.
  const TCProcessorInformation none(kNothing);
  EXPECT_EQ(none.ProcCount(), -1);
  EXPECT_EQ(none.ProcLevel(), -1);
  EXPECT_EQ(none.ProcSpeed(), 0);
  EXPECT_EQ(none.ProcIdentifier(), "");
}

TEST_F(SystemInfo, ParseCpuInfoOfOtherProcessors) {
  // ParseCpuInfo takes cpuinfo text as "key : value" lines. The AMD sample lists lm among its
  // flags and gets the AMD64 prefix; the older Intel sample below has no lm and gets x86.
  const auto amd = ParseCpuInfo(
      "processor : 0\nvendor_id : AuthenticAMD\ncpu family : 23\nmodel : 113\nstepping : 0\ncpu MHz : 3599.5\n"
      "flags : fpu lm sse\nmodel name : AMD Ryzen 7 3700X 8-Core Processor\n");
  EXPECT_EQ(amd.Identifier, "AMD64 Family 23 Model 113 Stepping 0, AuthenticAMD");
  EXPECT_EQ(amd.Revision, "7100");
  EXPECT_EQ(amd.Level, 23);
  // 3599.5 MHz becomes 3600, so a half rounds up rather than being cut off.
  EXPECT_EQ(amd.Speed, 3600);
  const auto old = ParseCpuInfo("processor : 0\nvendor_id : GenuineIntel\ncpu family : 6\nmodel : 13\nstepping : 8\nflags : fpu pae\n");
  EXPECT_EQ(old.Architecture, "x86");
  EXPECT_EQ(old.Identifier, "x86 Family 6 Model 13 Stepping 8, GenuineIntel");
  EXPECT_EQ(old.Revision, "0d08");
  // With no cpu MHz line the speed is 0, the same value a missing tree gives.
  EXPECT_EQ(old.Speed, 0);
}

// The WMI classes and the system panel read the same files and must show the
// same figures. Regression: on sysinfo-desktop (cpu MHz 3191.998) WMI said
// 3191 and the panel 3192.
TEST_F(SystemInfo, AgreesWithTheWmiClassesOnEveryRecordedTree) {
  // trees counts the fixtures that took part, so the check against 6 at the end keeps the loop
  // from passing when no fixture is found.
  int trees = 0;
  for (const auto& entry : std::filesystem::directory_iterator(ZV_FIXTURES_DIR)) {
    const std::string root = entry.path().string();
    // Only directories holding proc/cpuinfo count as machine trees; other fixture folders are
    // skipped.
    if (!std::filesystem::exists(root + "/proc/cpuinfo")) continue;
    ++trees;
    SCOPED_TRACE(root);
    // Both sides read the same root, so any difference comes from how each derives or formats a
    // figure.
    const WmiProviders wmi = LinuxWmiProviders(root);
    const WmiAnswer cpu = WmiQuery(wmi, "", "SELECT * FROM Win32_Processor");
    const WmiAnswer os = WmiQuery(wmi, "", "SELECT * FROM Win32_OperatingSystem");
    // There may be several processor instances but exactly one OS instance. WmiValue with index 1
    // reads the first instance, the same numbering from 1 that the WMI grid header uses.
    ASSERT_GE(cpu.instance_count, 1);
    ASSERT_EQ(os.instance_count, 1);

    const TCProcessorInformation panel(root);
    // WMI reports a missing property as the text "NULL", which is why the panel's empty values are
    // mapped to "NULL" before comparing.
    const std::string current = WmiValue(cpu.table, "CurrentClockSpeed", 1);
    // Without a current clock (ARM) the panel shows the rated one.
    EXPECT_EQ(std::to_string(panel.ProcSpeed()), current != "NULL" ? current : WmiValue(cpu.table, "MaxClockSpeed", 1));
    EXPECT_EQ(panel.ProcName().empty() ? "NULL" : panel.ProcName(), WmiValue(cpu.table, "Name", 1));

    SystemTexts texts;
    ReadVersionAndMemory(texts, root);
    // The caption is compared only when the tree has a product name; an empty name leaves nothing
    // to compare.
    if (const std::string product = OsProductName(root); !product.empty()) {
      EXPECT_EQ(product, WmiValue(os.table, "Caption", 1));
    }
    EXPECT_EQ(texts.OsVersionText.empty() ? "NULL" : texts.OsVersionText, WmiValue(os.table, "Version", 1));
    // The bytes are divided by 1024 for the comparison. For example, 8,589,934,592 bytes must show
    // as "8388608".
    if (const int64_t bytes = TotalPhysicalMemory(root); bytes > 0) {
      EXPECT_EQ(std::to_string(bytes / 1024), WmiValue(os.table, "TotalVisibleMemorySize", 1));
    }
    SystemInfoInputs in;
    in.root = root;
    // SystemInfoText also fills ComputerName into texts. The name is compared only when the tree
    // provides one.
    SystemInfoText(texts, in);
    if (!texts.ComputerName.empty()) {
      EXPECT_EQ(texts.ComputerName, WmiValue(os.table, "CSName", 1));
    }
  }
  EXPECT_GE(trees, 6);
  // This is pinned separately, so the agreement above cannot pass by both sides rounding 3191.998
  // the same wrong way.
  const WmiAnswer desktop = WmiQuery(LinuxWmiProviders(kDesktop), "", "SELECT * FROM Win32_Processor");
  EXPECT_EQ(WmiValue(desktop.table, "CurrentClockSpeed", 1), "3192");
}

TEST_F(SystemInfo, VersionAndMemoryTexts) {
  SystemTexts texts;
  // ReadVersionAndMemory fills OsVersionText with the bare kernel release and MemoryText in
  // megabytes.
  ReadVersionAndMemory(texts, kDesktop);
  EXPECT_EQ(texts.OsVersionText, "6.1.0-18-amd64");
  // "8,192 MB" and the "8,589,934 KB" of RamLabel below both fit 8,589,934,592 bytes. MB divides
  // by 1,048,576, while KB divides by 1,000 and drops the remainder.
  EXPECT_EQ(texts.MemoryText, "Memory : 8,192 MB");
  // The label is the product name followed by the kernel release in parentheses.
  EXPECT_EQ(WindowsVersionLabel(texts, kDesktop), "Debian GNU/Linux 12 (bookworm) (6.1.0-18-amd64)");
  EXPECT_EQ(MemoryTextInKB(8589934592), "8,589,934 KB");
  EXPECT_EQ(OsProductName(kArm), "") << "no os-release";
  // A tree without a memory figure reports 0 bytes, not -1.
  EXPECT_EQ(TotalPhysicalMemory(kArm), 0);
}

TEST_F(SystemInfo, SystemInfoReport) {
  SystemInfoInputs in;
  in.root = kDesktop;
  in.screen_width = 1920;
  in.screen_height = 1080;
  in.local_time.tm_hour = 9;
  // The minute prints without padding, which gives "9:5" in the expected report.
  in.local_time.tm_min = 5;
  in.user_name = "anna";
  // There is one drive of each type. Sizes in the report are bytes divided by 1,000,000 and
  // truncated, so 7,999,999 free bytes show as 7 Mb.
  in.drives = {{"/", DriveType::Fixed, 500'107'862'016, 123'456'789'012, "ext4", "SYSTEM DISK"},
               {"/media/usb", DriveType::Removable, 64'000'000'000, 1, "vfat", ""},
               {"/mnt/nas", DriveType::Network, 4'000'000'000'000, 2'500'000'000'000, "nfs4", ""},
               {"/media/cd", DriveType::Optical, 0, 0, "iso9660", ""},
               {"/dev/shm", DriveType::RamDisk, 8'000'000, 7'999'999, "tmpfs", ""},
               {"/odd", DriveType::NoRootDir, 0, 0, "", ""}};
  SystemTexts texts;
  const std::string report = SystemInfoText(texts, in);
  // Only the fixed, network and RAM drives get a size part. The removable drive gets none although
  // its total is 64,000,000,000, the optical drive is named CD-ROM, and the NoRootDir entry is
  // left out entirely.
  EXPECT_EQ(report,
            "OS type:\n Linux"
            "\n\rScreen resolution:  1920x1080"
            "\nCurrent time:  9:5"
            "Computer on for 123 min ( >2 h)\n"
            "\nDrives:\n"
            "   /: Fixed  (Size: 500107 Mb; Free: 123456 Mb)\n"
            "   /media/usb: Removable\n"
            "   /mnt/nas: Network  (Size: 4000000 Mb; Free: 2500000 Mb)\n"
            "   /media/cd: CD-ROM\n"
            "   /dev/shm: RAM  (Size: 8 Mb; Free: 7 Mb)\n"
            "\r");
  // SystemInfoText sets the version text to the kernel name, release and build string, a longer
  // form than the bare release ReadVersionAndMemory gives.
  EXPECT_EQ(texts.OsVersionText, "Linux 6.1.0-18-amd64 (#1 SMP PREEMPT_DYNAMIC Debian 6.1.76-1 (2024-02-01))");
  // RamLabel gives memory in thousands of bytes, the same figure as MemoryTextInKB.
  EXPECT_EQ(RamLabel(texts), "8,589,934 KB RAM");
  // The computer name read from the tree and the given user name are joined by a backslash.
  EXPECT_EQ(ComputerUserLabel(texts), "workstation\\anna");
}

TEST_F(SystemInfo, DrivesFromTheMountTable) {
  // ListDrives reads the tree's mount table and keeps one entry per mount point.
  const auto drives = ListDrives(kDesktop);
  std::vector<std::string> roots;
  for (const DriveEntry& d : drives) roots.push_back(d.root);
  EXPECT_EQ(roots, (std::vector<std::string>{"/", "/dev/shm", "/boot/efi", "/mnt/nas", "/media/cd", "/home"}))
      << "virtual filesystems left out, the later /home mount hides the earlier";
  ASSERT_EQ(drives.size(), 6u);
  // Labels come from the tree as well: "SYSTEM DISK" for / and "EFI" for /boot/efi.
  EXPECT_EQ(drives[0].label, "SYSTEM DISK");
  EXPECT_EQ(drives[0].filesystem, "ext4");
  EXPECT_EQ(drives[2].label, "EFI");
  EXPECT_EQ(drives[3].type, DriveType::Network);
  EXPECT_EQ(drives[4].type, DriveType::Optical);
  // The kept /home entry carries the later mount's filesystem, tmpfs, and sits at the later
  // mount's position.
  EXPECT_EQ(drives[5].filesystem, "tmpfs");
  EXPECT_EQ(drives[0].total_bytes, 0) << "a recorded tree has no sizes";
}

TEST_F(SystemInfo, CheckDrivesReport) {
  const std::vector<DriveEntry> drives = {{"/", DriveType::Fixed, 500'107'862'016, 123'456'789'012, "ext4", "SYSTEM DISK"},
                                          {"/media/usb", DriveType::Removable, 0, 0, "vfat", ""},
                                          {"/mnt/nas", DriveType::Network, 1, 1, "nfs4", ""},
                                          {"/media/cd", DriveType::Optical, 0, 0, "iso9660", ""},
                                          {"/ram", DriveType::RamDisk, 0, 0, "tmpfs", ""}};
  // The second argument picks the drive whose volume name, type and filesystem open the details.
  // The third is the tree read for processor, country and disk facts.
  const CheckDrivesReport report = CheckDrives(drives, "/", kDesktop);
  // A drive line is the root, a space and a type tag. Of these drives only the fixed one shows
  // totals, in the same truncated millions as the report.
  EXPECT_EQ(report.drive_lines, (std::vector<std::string>{"/ DRIVE_FIXEDTot= 500107Free= 123456", "/media/usb DRIVE_REMOVABLE",
                                                          "/mnt/nas ", "/media/cd DRIVE_CDROM", "/ram DRIVE_RAMDISK"}));
  EXPECT_EQ(report.drive_roots.size(), 5u);
  // The 13 details are 3 about the chosen drive, 6 processor facts, the country, the disk list,
  // one entry left unchecked here, and a disk model.
  ASSERT_EQ(report.details.size(), 13u);
  const std::vector<std::string> leading(report.details.begin(), report.details.begin() + 11);
  EXPECT_EQ(leading, (std::vector<std::string>{
                         "Volume name SYSTEM DISK", "Drive type Fixed Disk", "Filesystem ext4",
                         "Proc Name Intel(R) Core(TM) i7-8700 CPU @ 3.20GHz", "Proc Architecture AMD64",
                         "Processor Identifier Intel64 Family 6 Model 158 Stepping 10, GenuineIntel", "Revision 9e0a",
                         "Processor Count 2", "Processor Speed 3192", "Country Germany",
                         "/dev/nvme0n1 Samsung SSD 970 EVO Plus 1TB 2B2QEXM7\r\n"
                         "/dev/sda ATA Samsung SSD 860 4B6Q\r\n"
                         "/dev/sdb SanDisk Ultra Fit 1.00\r\n"
                         "/dev/vda "}));
  EXPECT_EQ(report.details[12], "Samsung SSD 860 EVO 500GB") << "model from the disk's IDENTIFY data";

  // A root that is not among the drives gives an empty volume name and "Does not exist". The ARM
  // tree has no country and no disks, so those entries are empty too.
  const CheckDrivesReport missing = CheckDrives(drives, "/not/mounted", kArm);
  EXPECT_EQ(missing.details[0], "Volume name ");
  EXPECT_EQ(missing.details[1], "Drive type Does not exist");
  EXPECT_EQ(missing.details[9], "Country ");
  EXPECT_EQ(missing.details[10], "") << "no disks";
  EXPECT_EQ(missing.details[12], "");
}

TEST_F(SystemInfo, DriveTypeTexts) {
  const std::pair<DriveType, const char*> cases[] = {
      {DriveType::Unknown, "Unable to Determine"}, {DriveType::NoRootDir, "Does not exist"},
      {DriveType::Removable, "Removable Drive (Floppy)"}, {DriveType::Fixed, "Fixed Disk"},
      {DriveType::Network, "Remote or Network Drive"}, {DriveType::Optical, "CD-ROM Drive"},
      {DriveType::RamDisk, "RAM Drive"}};
  // This covers every DriveType value, each mapped to its long text.
  for (const auto& [type, text] : cases) EXPECT_EQ(DriveTypeText(type), text);
  // TCHardDiskInformation answers per mount point from the tree's mount table.
  const TCHardDiskInformation disks(kDesktop);
  EXPECT_EQ(disks.GetDrvType("/mnt/nas"), "Remote or Network Drive");
  EXPECT_EQ(disks.GetDrvType("/proc"), "Does not exist") << "a virtual filesystem is no drive";
  EXPECT_EQ(disks.GetFileSysType("/boot/efi"), "vfat");
  EXPECT_EQ(disks.GetVolumeName("/boot/efi"), "EFI");
}

TEST_F(SystemInfo, AddressOfAHostName) {
  // The lookup goes through the host's resolver. An empty name yields an empty string rather than
  // an error.
  EXPECT_EQ(ResolveLastIPv4("localhost"), "127.0.0.1");
  EXPECT_EQ(ResolveLastIPv4(""), "");
}

}  // namespace
}  // namespace zv
