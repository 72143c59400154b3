// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The compressibility levels of the test data: their count and the captions
// of the "Compression" choice. The settings and the data generator share them.

#include <array>
#include <string_view>

namespace zv {

inline constexpr int kCompressionLevelCount = 6;
// Captions of the "Compression" choice, indexed by level.
inline constexpr std::array<std::string_view, kCompressionLevelCount> CompressionLevelNames{
    "0-Fill", "8% (Database)", "25%", "46% (Applications)", "67%", "100% (Incompressible)"};
inline constexpr std::string_view kCompressionHint = "7Zip Fast equivalent";

}  // namespace zv
