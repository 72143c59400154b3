// SPDX-License-Identifier: GPL-3.0-or-later
// The engine version stamps every stored and printed result, so a result
// compares only with those of the same version. The sources of the measuring
// loops are hashed at configuration: a change to them that leaves the hash
// recorded beside the version as it was fails here.

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(EngineVersion, TheMeasuringLoopsAreTheOnesItWasRecordedFor) {
  EXPECT_EQ(std::string(ZV_ENGINE_SOURCES_SHA256), ZV_ENGINE_SOURCES_SHA256_NOW)
      << "The measuring-loop sources (ZV_ENGINE_SOURCES in CMakeLists.txt) changed. If the change alters what or "
         "how a loop measures, raise ZV_ENGINE_VERSION (now "
      << ZV_ENGINE_VERSION
      << "); either way set ZV_ENGINE_SOURCES_SHA256 to the hash above on the right, as docs/developing.md "
         "says.";
}

}  // namespace
