// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The identity of a run as it starts: this program and the engine that
// measures, with their versions, the host and kernel, the time in UTC, the
// drive holding the test folder (model, firmware and serial whole from udev,
// its block device, mount point and file system), and the settings that
// change its figures. Read below a root folder ("/" on a running system) so
// tests describe recorded trees.

#include <string>
#include <string_view>

#include "core/run_settings.h"
#include "platform/storage_devices.h"
#include "store/run_identity_statements.h"

namespace zv {

// The time now in UTC, ISO 8601 with the zone: "2026-12-17T17:35:41Z".
std::string UtcNow();

// A name that tells a drive apart: its model; else what it is, "loop0 over
// /img/x.img", "virtio disk vda", "sdb at /mnt/b", or for a file system on
// no disk "tmpfs at /mnt/a". `disk` is null for a file system on no disk.
std::string DriveNameOf(const StorageDisk* disk, const MountEntry& mount);

// The run of `kind` ("benchmark", "workbench") on `engine` ("threads",
// "io_uring") in the test folder of `settings`, started now (ENDED_UTC unset).
store::RunIdentityRow GatherRunIdentity(const RunSettings& settings, std::string_view kind, std::string_view engine,
                                        const std::string& root = "/");

}  // namespace zv
