// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The benchmark's results as the command line prints them: the rows of the
// Benchmarks page (and of the Enterprise Benchmarks page when one of its
// tests ran) from the action's results, the scores, the latency lines, and
// their JSON.

#include <string>

#include <nlohmann/json.hpp>

#include "bench/bench_context.h"
#include "cli/cli_context.h"

namespace zv::cli {

// A detail row (and its latency percentiles) with the stored column names.
nlohmann::ordered_json ResultJson(const bench::TestResult& result);

// One test: its own row and figures. The scores and the clipboard line
// belong to whole sequences, and a test file made first is not its result.
void PrintTestResult(const CliContext& context, const bench::BenchContext& bench, const bench::BenchTest& test);
// A sequence or a full run: the page, the scores, the latencies and the
// clipboard line.
void PrintResults(const CliContext& context, const bench::BenchContext& bench, const std::string& clipboard);

}  // namespace zv::cli
