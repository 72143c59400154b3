// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// SMART data of the machine's disks, read with read commands only: SMART
// READ DATA through SG_IO ATA pass-through for ATA disks, the SMART / health
// information log page for NVMe. Both need root. The class
// MSStorageDriver_ATAPISmartData of root\WMI serves the ATA pages in the
// layout the developer checks were written against.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/storage_devices.h"
#include "platform/wmi_query.h"

namespace zv {

inline constexpr size_t kSmartPageSize = 512;
// Bytes of the ATA page before the offline-collection status: the 2-byte
// revision and 30 attribute entries of 12 bytes.
inline constexpr size_t kSmartVendorSpecificSize = 362;

struct SmartPage {
  std::vector<uint8_t> bytes;  // kSmartPageSize on success
  std::string error;           // why there is no page
  bool ok() const { return error.empty(); }
};

// The ATA SMART data page of `device`. A regular file there is taken as a
// recorded page (fixture trees); a block device is asked with SMART READ DATA.
SmartPage ReadAtaSmartPage(const std::string& device);
// Model, firmware and serial from IDENTIFY DEVICE, for block devices that
// answer it; nothing otherwise.
struct AtaIdentity {
  std::string model;
  std::string firmware;
  std::string serial;
};
std::optional<AtaIdentity> ReadAtaIdentity(const std::string& device);
// The NVMe SMART / health information log of the controller behind
// `device` (/dev/nvme0n1 or /dev/nvme0); a regular file is a recorded log.
SmartPage ReadNvmeHealthLog(const std::string& device);

// InstanceName as the storage driver forms it for an ATA disk:
// "IDE\Disk" + model (blanks as "_", padded with "_" to 40) + firmware
// (padded to 8) + "\" + the serial (or the kernel name) + "_0".
std::string AtaSmartInstanceName(const StorageDisk& disk);
// One instance of MSStorageDriver_ATAPISmartData from a 512-byte page.
WmiInstance AtaSmartDataInstance(const StorageDisk& disk, const std::vector<uint8_t>& page);

// Reads the page of one disk; the default reads <root> + its device path.
using SmartPageReader = std::function<SmartPage(const StorageDisk&)>;
// Registers MSStorageDriver_ATAPISmartData in root\WMI: one instance per ATA
// disk whose page could be read.
void RegisterSmartProvider(WmiProviders& providers, const std::string& root, SmartPageReader reader = {});

}  // namespace zv
