// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Pins the thousand separator for a test and restores the process's own
// afterwards, so expected texts do not depend on the machine's locale.

#include <string>

#include "core/text_format.h"

namespace zv::testing {

class ScopedThousandSeparator {
 public:
  explicit ScopedThousandSeparator(const std::string& separator = ",") : saved_(ThousandSeparator()) {
    SetThousandSeparator(separator);
  }
  ~ScopedThousandSeparator() { SetThousandSeparator(saved_); }
  ScopedThousandSeparator(const ScopedThousandSeparator&) = delete;
  ScopedThousandSeparator& operator=(const ScopedThousandSeparator&) = delete;

 private:
  std::string saved_;
};

}  // namespace zv::testing
