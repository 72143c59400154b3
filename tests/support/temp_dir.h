// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A scratch folder removed at the end of a test. Placed on /dev/shm when it
// exists: tmpfs there accepts O_DIRECT and is fast.

#include <string>

namespace zv::testing {

class TempDir {
 public:
  explicit TempDir(const std::string& prefix = "zv-test");
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

}  // namespace zv::testing
