// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Enterprise endurance: one large file written in 4 MiB blocks until the
// drive is full, 4 KiB writes at skewed random offsets of that file, and
// 4 KiB reads at skewed random offsets of a whole block device, each logging
// its average rate into EENDURANCE whenever the rate (to one decimal)
// changes. Every action holds the action slot.

#include <cstdint>
#include <string>
#include <string_view>

#include "endurance/endurance_context.h"
#include "testfiles/bench_random.h"

namespace zv::endurance {

inline constexpr std::string_view kBigFileName = "bigfile.txt";
// Where "bigfile.txt" of the endurance folder is, for messages.
std::string BigFilePath(const EnduranceContext& context);
// A 4096-aligned offset below `range`, half of them in its first quarter.
int64_t SkewedOffset(BenchRandom& random, int64_t range);

// The page's opening: file size, stop flag cleared elsewhere, displays.
void OpenEnterprisePage(EnduranceContext& context);
// Writes bigfile.txt in `folder` in 4 MiB blocks until Stop, a full disk or
// less than 8 MiB available on its drive; `bytes` receives the bytes written
// and `ms` the time of the writing alone. False when the file could not be
// created.
bool FillDrive(EnduranceContext& context, const OwnedFolder& folder, int64_t& bytes, uint32_t& ms);
// "Fill drive (4MB block size)": FillDrive with its Endurance_Log row. False
// when refused, the file could not be created, or an error ended it.
bool FillDriveAction(EnduranceContext& context);
// "Delete testfile": removes bigfile.txt when it exists.
bool DeleteBigFile(EnduranceContext& context);
// "Perform random write" on bigfile.txt and "Perform random read (full
// drive)" of `device` (opened read-only). False when refused or the open failed.
bool EnterpriseRandomWrite(EnduranceContext& context);
bool EnterpriseRandomRead(EnduranceContext& context, const std::string& device);

}  // namespace zv::endurance
