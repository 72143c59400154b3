#include "plausibility/rules.h"

#include <array>

#include "core/compression_levels.h"

namespace zv::plausibility {
namespace {

// Controllers that a hypervisor emulates: what the guest writes lands in a
// host's file or cache first.
constexpr std::array<std::string_view, 6> kVirtualDrivers{"virtio_blk", "virtio_scsi", "vbd",
                                                          "xen_blkfront", "vmw_pvscsi", "hv_storvsc"};
// Emulated disks behind a real-looking controller (an emulated AHCI or LSI).
constexpr std::array<std::string_view, 4> kVirtualModels{"QEMU ", "VBOX ", "VMware", "Msft Virtual"};

bool Contains(std::span<const std::string_view> list, std::string_view value) {
  for (std::string_view item : list)
    if (item == value) return true;
  return false;
}

// A loop device is also what the drive below it is.
bool RamBacked(const DriveFacts& drive, const JudgedTest& test) {
  return drive.memory_filesystem || (drive.below && RamBacked(*drive.below, test));
}

bool HostMayCache(const DriveFacts& drive, const JudgedTest& test) {
  if (drive.loop_direct_io == false || Contains(kVirtualDrivers, drive.driver)) return true;
  for (std::string_view model : kVirtualModels)
    if (drive.model.find(model) != std::string::npos) return true;
  return drive.below && HostMayCache(*drive.below, test);
}

bool Compressing(const DriveFacts& drive) { return drive.compressing || (drive.below && Compressing(*drive.below)); }

bool CompressibleOnCompressing(const DriveFacts& drive, const JudgedTest& test) {
  return test.compression_level < kCompressionLevelCount - 1 && Compressing(drive);
}

// The first link down the stack: a loop device's is that of the disk below it.
const DriveLink* LinkOf(const DriveFacts& drive) {
  if (drive.link) return &*drive.link;
  return drive.below ? LinkOf(*drive.below) : nullptr;
}

bool AboveLink(const DriveFacts& drive, const JudgedTest& test) {
  const DriveLink* link = LinkOf(drive);
  if (link == nullptr || link->ceiling_bytes_per_second <= 0) return false;
  const double bytes_per_second = test.mbs * 1024 * 1024;
  return bytes_per_second > static_cast<double>(link->ceiling_bytes_per_second) * kLinkAllowance;
}

constexpr std::array<Rule, 4> kRules{{
    {"ram-backed", "figures are memory speed, not a drive's",
     "the file system type in the mount table (tmpfs, ramfs), a zram or RAM-disk device below it "
     "(sys/block); for a loop device, the same of the drive holding its loop/backing_file",
     RamBacked},
    {"host-cache", "the host may cache",
     "loop/dio of a loop device (0: cached), or the driver of the disk's controller (virtio_blk, "
     "virtio_scsi, vbd, xen_blkfront, vmw_pvscsi, hv_storvsc) or an emulated disk's model (QEMU, VBOX, "
     "VMware, Msft Virtual); for a loop device, also the drive holding its backing file",
     HostMayCache},
    {"compressing-fs", "compressible data on a compressing file system",
     "the mount options (btrfs compress= or compress-force=, f2fs compress_algorithm=) or the type zfs, "
     "of the file system or, for a loop device, of the one holding its backing file, and a test-data "
     "compression level under 100 %",
     CompressibleOnCompressing},
    {"above-link", "faster than the drive's link: cached or compressed",
     "the link's ceiling after its line coding (NVMe: current_link_speed x current_link_width of the "
     "PCIe device; SATA: sata_spd of the ATA link; USB: speed of the USB device; for a loop device, "
     "the disk below it) and the test's MB/s, 5 % allowed over",
     AboveLink},
}};

}  // namespace

std::span<const Rule> Rules() { return kRules; }

std::vector<Note> Judge(const DriveFacts& drive, const JudgedTest& test) {
  std::vector<Note> notes;
  for (const Rule& rule : kRules)
    if (rule.holds(drive, test)) notes.push_back({std::string(rule.code), test.test, std::string(rule.text)});
  return notes;
}

}  // namespace zv::plausibility
