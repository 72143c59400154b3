// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A host for the benchmarks: shows nothing but messages, answers Yes, never
// stops. Only the time matters here.

#include <cstdio>

#include "core/host.h"

class QuietHost : public zv::MessagesOnlyHost {
 public:
  void ShowMessage(std::string_view text) override {
    std::fprintf(stderr, "%.*s\n", static_cast<int>(text.size()), text.data());
  }
  void ShowError(std::string_view text) override { ShowMessage(text); }
  bool AskYesNo(std::string_view, std::string_view) override { return true; }
};
