// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The endurance run: loop after loop of a file phase (files of random sizes
// written unbuffered into the endurance folder, then deleted), a timed
// random-write phase on the write test file, an MD5 verification every n
// loops and a pause, each logged in Endurance_Log; one Endurance row with
// the running totals when the run ends, however it ends.

#include <cstdint>
#include <optional>
#include <string>

#include "endurance/endurance_context.h"

namespace zv::endurance {

// "TESTFILE<n>.TXT" in `folder`.
std::string EnduranceFileName(int64_t number);

// The whole run ("Start" on either endurance page). Holds the action slot
// (refused with kActionBusyMessage while another action runs). An error
// ends the run after its closing steps and is shown through the host.
// Returns false when the run was refused or ended by an error. Random-write
// phases that could not run are counted in the totals.
bool RunEndurance(EnduranceContext& context);

// The file phase of loop `loop_no`; `log_uid` receives the loop's row. Throws
// on a database error or an unusable endurance folder, after deleting the
// loop's files and completing its row as far as the database allows.
void EnduranceTest(EnduranceContext& context, int64_t loop_no, int64_t& log_uid);
// The random-write phase; completes the loop's row `log_uid`. When the write
// test file can't be opened it shows "Error!", announces why and returns
// that reason, touching neither the row nor the totals; empty otherwise.
// A write that fails ends the phase at once and, once what was written is
// counted and logged, throws EnduranceFolderError with its reason.
std::string Endurance_RandomWrite4KB(EnduranceContext& context, int64_t log_uid);

// Running totals from the newest Endurance row (first show, when "Keep
// running totals" is checked); false when the table is empty.
bool LoadRunningTotals(EnduranceContext& context);
// The double-click on "GiB written": with Endurance rows, stores their
// Endurance_Log sums as a new row and tells the user to restart (true);
// false when the table is empty and the "Enter GiB written" field is due.
bool AccumulateRunningTotals(EnduranceContext& context);
// A value confirmed in "Enter GiB written".
void EnterGiBWritten(EnduranceContext& context, long double gib);
// Shows "GiB written", "TiB written", "Files created" and "MiB Random writes".
void ShowRunningTotals(EnduranceContext& context);

}  // namespace zv::endurance
