#pragma once
// The program's command line: "/ENT" anywhere in any argument, in any case,
// turns on the enterprise menu before any window exists; the first argument
// alone, compared exactly, picks developer mode or a higher queue-depth limit
// when the main window is first shown.

#include <string>
#include <vector>

#include "core/run_settings.h"

namespace zv {

// `arguments` are those after the program name.
void ReadCommandLine(RunSettings& settings, const std::vector<std::string>& arguments);
// "A" → DeveloperMode; "96", "128", "256" → MaxQD. Anything else leaves the
// defaults (DeveloperMode false, MaxQD 64).
void ApplyFirstArgument(RunSettings& settings, const std::vector<std::string>& arguments);

}  // namespace zv
