// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/run_document.h"

#include <string>

namespace zv::cli {
namespace {

nlohmann::ordered_json IdentityJson(const store::RunIdentityRow& identity) {
  nlohmann::ordered_json out;
  out["KIND"] = identity.KIND;
  out["PROGRAM_VERSION"] = identity.PROGRAM_VERSION;
  out["ENGINE"] = identity.ENGINE;
  out["ENGINE_VERSION"] = identity.ENGINE_VERSION;
  out["HOST"] = identity.HOST;
  out["KERNEL"] = identity.KERNEL;
  out["STARTED_UTC"] = identity.STARTED_UTC;
  // An identity without an end time gets JSON null.
  out["ENDED_UTC"] = identity.ENDED_UTC ? nlohmann::ordered_json(*identity.ENDED_UTC) : nullptr;
  out["DRIVE_NAME"] = identity.DRIVE_NAME;
  out["MODEL"] = identity.MODEL;
  out["FIRMWARE"] = identity.FIRMWARE;
  out["SERIAL"] = identity.SERIAL;
  out["BLOCK_DEVICE"] = identity.BLOCK_DEVICE;
  out["MOUNT_POINT"] = identity.MOUNT_POINT;
  out["FS_TYPE"] = identity.FS_TYPE;
  out["CAPACITY_BYTES"] = identity.CAPACITY_BYTES;
  out["TEST_SIZE_GB"] = identity.TEST_SIZE_GB;
  out["COMPRESSION"] = identity.COMPRESSION;
  // With exceptions off, SETTINGS text that is not valid JSON becomes a discarded value instead of
  // throwing.
  out["SETTINGS"] = nlohmann::ordered_json::parse(identity.SETTINGS, nullptr, false);
  return out;
}

// "Samsung SSD 860 EVO 500GB, firmware RVT04B6Q, serial S3Z1..., "; what is
// unknown is left out.
std::string DriveDetails(const store::RunIdentityRow& identity) {
  std::string details;
  const auto add = [&details](const std::string& label, const std::string& value) {
    if (!value.empty()) details += label + value + ", ";
  };
  // The model is skipped when it equals the drive name, which already opens the header line.
  if (identity.MODEL != identity.DRIVE_NAME) add("", identity.MODEL);
  add("firmware ", identity.FIRMWARE);
  add("serial ", identity.SERIAL);
  add("", identity.BLOCK_DEVICE);
  // Each part ends in ", ", so the caller appends FS_TYPE directly. For example, only FIRMWARE
  // "1.0" gives "(firmware 1.0, ext4 on /mnt)".
  return details;
}

}  // namespace

nlohmann::ordered_json RunDocument(const std::optional<store::RunIdentityRow>& identity, int64_t stored_uid) {
  nlohmann::ordered_json out;
  out["format_version"] = kRunFormatVersion;
  // A negative stored_uid means the run was not stored and gives null; 0 counts as a stored id.
  out["UID"] = stored_uid >= 0 ? nlohmann::ordered_json(stored_uid) : nullptr;
  out["identity"] = identity ? IdentityJson(*identity) : nullptr;
  return out;
}

void PrintIdentityHeader(std::ostream& out, const std::optional<store::RunIdentityRow>& identity,
                         int64_t stored_uid) {
  if (!identity) return;
  const store::RunIdentityRow& i = *identity;
  // All fields are printed as stored; empty ones leave their label standing, except inside
  // DriveDetails.
  out << "Drive    " << i.DRIVE_NAME << " (" << DriveDetails(i) << i.FS_TYPE << " on " << i.MOUNT_POINT << ")\n"
      << "Program  zavodaz " << i.PROGRAM_VERSION << ", engine " << i.ENGINE << " " << i.ENGINE_VERSION << ", host "
      << i.HOST << ", kernel " << i.KERNEL << '\n'
      << "Time     " << i.STARTED_UTC;
  if (i.ENDED_UTC) out << " to " << *i.ENDED_UTC;
  // The same negative-means-unstored rule as RunDocument.
  if (stored_uid >= 0) out << ", stored as run " << stored_uid;
  out << "\n\n";
}

}  // namespace zv::cli
