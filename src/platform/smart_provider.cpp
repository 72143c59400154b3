// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/smart_provider.h"

#include "platform/wmi_providers.h"

#include <fcntl.h>
#include <libnvme.h>
#include <scsi/sg.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <optional>

namespace zv {
namespace {

class Descriptor {
 public:
  // Read-only and non-blocking, so opening a device node does not wait on it.
  explicit Descriptor(const std::string& path) : fd_(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

// stat follows links, so a link to a recorded file counts as one.
bool IsRegularFile(const std::string& path) {
  struct stat st{};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

SmartPage ReadRecordedPage(const std::string& path) {
  SmartPage page;
  std::ifstream in(path, std::ios::binary);
  page.bytes.resize(kSmartPageSize);
  in.read(reinterpret_cast<char*>(page.bytes.data()), static_cast<std::streamsize>(kSmartPageSize));
  // A file shorter than a page gives a shorter page, and an empty one gives an error.
  page.bytes.resize(static_cast<size_t>(in.gcount()));
  if (page.bytes.empty()) page.error = path + ": no SMART data recorded";
  return page;
}

std::string OpenFailure(const std::string& device, int error) {
  // The hint about root is given only when the process is not root already.
  if ((error == EACCES || error == EPERM) && ::geteuid() != 0) return "SMART needs root: " + device + ": " + std::strerror(error);
  return device + ": " + std::strerror(error);
}

// ATA PASS-THROUGH (16), PIO data-in of one sector: the only kind of
// command sent here (SMART READ DATA, IDENTIFY DEVICE), all of them reads.
bool AtaPioDataIn(int fd, uint8_t command, uint8_t feature, uint8_t lba_mid, uint8_t lba_high, uint8_t* data,
                  std::string& error) {
  // SAT layout: protocol in byte 1, transfer from the device counted in sectors in byte 2, feature
  // at 4, one sector at 6, LBA mid at 10, LBA high at 12 and the command at 14.
  uint8_t cdb[16] = {0x85, 4 << 1, 0x0e, 0, feature, 0, 1, 0, 0, 0, lba_mid, 0, lba_high, 0, command, 0};
  uint8_t sense[32] = {};
  sg_io_hdr_t io{};
  io.interface_id = 'S';
  io.dxfer_direction = SG_DXFER_FROM_DEV;
  io.cmd_len = sizeof cdb;
  io.cmdp = cdb;
  io.mx_sb_len = sizeof sense;
  io.sbp = sense;
  io.dxfer_len = kSmartPageSize;
  io.dxferp = data;
  // sg timeouts are in milliseconds.
  io.timeout = 10000;
  if (::ioctl(fd, SG_IO, &io) != 0) {
    error = errno == ENOTTY || errno == EINVAL ? "the device takes no ATA commands" : std::strerror(errno);
    return false;
  }
  // The DRIVER_SENSE bit (0x08) alone is allowed, since sense data may carry the ATA registers.
  if (io.host_status != 0 || (io.driver_status & ~0x08) != 0) {
    error = "the ATA pass-through failed";
    return false;
  }
  // A check condition may only carry the ATA registers back; their error
  // bit tells whether the command failed.
  if (io.masked_status != 0) {
    // Descriptor-format sense (0x72) with an ATA Status Return descriptor (0x09) at byte 8. Byte
    // 13 of that descriptor is the status register, and bit 0 of it is ERR.
    const bool ata_return = sense[0] == 0x72 && sense[8] == 0x09;
    if (!ata_return || (sense[8 + 13] & 0x01) != 0) {
      error = "the drive refused the command";
      return false;
    }
  }
  return true;
}

// An IDENTIFY text: words of two characters, the first in the high byte.
std::string IdentifyText(const uint8_t* data, size_t first_word, size_t words) {
  std::string text;
  for (size_t w = first_word; w < first_word + words; ++w) {
    // The high byte comes first: a word holding 'A' in its high byte and 'B' in its low byte gives
    // "AB".
    text += static_cast<char>(data[2 * w + 1]);
    text += static_cast<char>(data[2 * w]);
  }
  const size_t begin = text.find_first_not_of(' ');
  // Leading and trailing spaces are trimmed, and all spaces gives "".
  return begin == std::string::npos ? "" : text.substr(begin, text.find_last_not_of(' ') - begin + 1);
}

std::string Padded(std::string text, size_t width) {
  // Spaces become underscores and the text is filled to `width` but never cut: "ST 1" at width 8
  // gives "ST_1____".
  for (char& c : text)
    if (c == ' ') c = '_';
  if (text.size() < width) text.append(width - text.size(), '_');
  return text;
}

// A recorded page (a regular file) stands in for a device; a device is
// opened read-only and `read` fills the page or its error.
template <typename Read>
SmartPage ReadPageOf(const std::string& device, Read&& read) {
  if (IsRegularFile(device)) return ReadRecordedPage(device);
  SmartPage page;
  const Descriptor fd(device);
  if (fd.get() < 0) {
    page.error = OpenFailure(device, errno);
    return page;
  }
  read(fd.get(), page);
  return page;
}

}  // namespace

SmartPage ReadAtaSmartPage(const std::string& device) {
  return ReadPageOf(device, [&device](int fd, SmartPage& page) {
    page.bytes.assign(kSmartPageSize, 0);
    // SMART (0xb0) with feature READ DATA (0xd0). LBA mid and high hold the SMART signature
    // 0x4f/0xc2.
    if (!AtaPioDataIn(fd, 0xb0, 0xd0, 0x4f, 0xc2, page.bytes.data(), page.error)) {
      page.error = device + ": " + page.error;
      page.bytes.clear();
    }
  });
}

std::optional<AtaIdentity> ReadAtaIdentity(const std::string& device) {
  struct stat st{};
  // Only a block device is asked, so a recorded page keeps the model, firmware and serial from
  // sysfs.
  if (::stat(device.c_str(), &st) != 0 || !S_ISBLK(st.st_mode)) return std::nullopt;
  const Descriptor fd(device);
  uint8_t data[kSmartPageSize] = {};
  std::string error;
  if (fd.get() < 0 || !AtaPioDataIn(fd.get(), 0xec, 0, 0, 0, data, error)) return std::nullopt;
  // Words 27–46 (40 characters), 23–26 (8) and 10–19 (20).
  return AtaIdentity{IdentifyText(data, 27, 20), IdentifyText(data, 23, 4), IdentifyText(data, 10, 10)};
}

SmartPage ReadNvmeHealthLog(const std::string& device) {
  return ReadPageOf(device, [&device](int fd, SmartPage& page) {
    nvme_smart_log log{};
    static_assert(sizeof log == kSmartPageSize);
    // A negative status is a system error in errno, and a positive one is a status from the
    // controller.
    const int status = nvme_get_log_smart(fd, NVME_NSID_ALL, false, &log);
    if (status != 0) {
      page.error =
          device + ": " + (status < 0 ? std::string(std::strerror(errno)) : "the controller refused the health log");
      return;
    }
    const auto* raw = reinterpret_cast<const uint8_t*>(&log);
    page.bytes.assign(raw, raw + sizeof log);
  });
}

std::string AtaSmartInstanceName(const StorageDisk& disk) {
  // The model is padded to 40 and the firmware to 8, then the serial follows, or the kernel name
  // when there is no serial, then "_0". Model "M" and firmware "F" give "IDE\\DiskM" plus 39
  // underscores, then "F_______\\" and the serial.
  return "IDE\\Disk" + Padded(disk.model, 40) + Padded(disk.firmware, 8) + "\\" +
         (disk.serial && !disk.serial->empty() ? *disk.serial : disk.kernel_name) + "_0";
}

WmiInstance AtaSmartDataInstance(const StorageDisk& disk, const std::vector<uint8_t>& page) {
  using V = WmiVariant;
  // An offset past the page gives 0, so an empty page gives an instance of zeros;
  // RegisterSmartProvider relies on this for the names.
  const auto byte = [&page](size_t at) { return V::Unsigned(at < page.size() ? page[at] : 0); };
  const auto word = [&page](size_t at) {
    // Little-endian: page[at] is the low byte.
    return V::Unsigned(at + 1 < page.size() ? page[at] | (page[at + 1] << 8) : 0);
  };
  const auto bytes = [&page](size_t from, size_t count) {
    std::vector<V> values;
    // A short page gives a shorter array instead of padding.
    for (size_t i = from; i < from + count && i < page.size(); ++i) values.push_back(V::Unsigned(page[i]));
    return V::Array(std::move(values));
  };
  return {
      {"Active", V::Boolean(true)},
      {"Checksum", byte(511)},
      {"ErrorLogCapability", byte(370)},
      {"ExtendedPollTimeInMinutes", byte(373)},
      {"InstanceName", V::String(AtaSmartInstanceName(disk))},
      {"Length", V::Unsigned(page.size())},
      {"OfflineCollectCapability", byte(367)},
      {"OfflineCollectionStatus", byte(362)},
      {"Reserved", bytes(374, 12)},
      {"SelfTestStatus", byte(363)},
      {"ShortPollTimeInMinutes", byte(372)},
      {"SmartCapability", word(368)},
      {"TotalTime", word(364)},
      {"VendorSpecific", bytes(0, kSmartVendorSpecificSize)},
      {"VendorSpecific2", byte(366)},
      {"VendorSpecific3", byte(371)},
      {"VendorSpecific4", bytes(386, 125)},
  };
}

void RegisterSmartProvider(WmiProviders& providers, const std::string& root, SmartPageReader reader) {
  if (!reader) {
    // A root of "/" adds nothing; any other root is put before each device path.
    const std::string prefix = root == "/" ? "" : root;
    reader = [prefix](const StorageDisk& disk) { return ReadAtaSmartPage(prefix + disk.device_path); };
  }
  std::vector<std::string> properties;
  // A blank disk and an empty page are enough to list the property names.
  for (const auto& [name, value] : AtaSmartDataInstance(StorageDisk{}, {})) properties.push_back(name);
  providers.Register(kWmiStorageNamespace, "MSStorageDriver_ATAPISmartData",
                     {properties, {"InstanceName"}, [root, reader] {
                        std::vector<WmiInstance> instances;
                        const std::string prefix = root == "/" ? "" : root;
                        // Each disk is a copy, so the fields the drive reports replace only this
                        // instance's values.
                        for (StorageDisk disk : ScanStorage(root).disks) {
                          if (disk.interface_type != "IDE") continue;
                          const SmartPage page = reader(disk);
                          // A disk whose page cannot be read is left out silently, with no
                          // instance and no error.
                          if (!page.ok()) continue;
                          // sysfs cuts ATA models to 16 characters; the drive tells all 40.
                          if (const auto identity = ReadAtaIdentity(prefix + disk.device_path)) {
                            disk.model = identity->model;
                            disk.firmware = identity->firmware;
                            disk.serial = identity->serial;
                          }
                          instances.push_back(AtaSmartDataInstance(disk, page.bytes));
                        }
                        return instances;
                      }});
}

}  // namespace zv
