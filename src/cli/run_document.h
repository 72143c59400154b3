// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What every JSON document the command line prints for a run starts with:
// its format version, the run's stored id and its identity (what measured,
// on which host, which drive, when, with which settings); and the short
// header the text output opens with. The README's "JSON of a run" table
// documents the keys: raise the format version when one changes meaning.

#include <cstdint>
#include <optional>
#include <ostream>

#include <nlohmann/json.hpp>

#include "store/run_identity_statements.h"

namespace zv::cli {

inline constexpr int kRunFormatVersion = 1;

// {"format_version": 1, "UID": the stored id or null, "identity": {...} or null}.
nlohmann::ordered_json RunDocument(const std::optional<store::RunIdentityRow>& identity, int64_t stored_uid);

// "Drive", "Program" and "Time" lines; nothing without an identity.
void PrintIdentityHeader(std::ostream& out, const std::optional<store::RunIdentityRow>& identity,
                         int64_t stored_uid);

}  // namespace zv::cli
