// SPDX-License-Identifier: GPL-3.0-or-later
// zavodaz-cli endurance run|md5|log|export, fill [--delete] and enterprise
// write|read: the Endurance and Enterprise Endurance pages' actions on the
// endurance folder TEST of the drive under test (--drive). Ctrl-C is the
// pages' "Stop": the run then ends as it does after a Stop, its rows
// written, and the command fails, as every action does that was stopped.

#include <charconv>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

#include "cli/option_checks.h"
#include "cli/session.h"
#include "cli/streamed_output.h"
#include "core/text_format.h"
#include "endurance/endurance_loop.h"
#include "endurance/enterprise_endurance.h"
#include "endurance/log_grid.h"
#include "endurance/md5_verify.h"
#include "platform/replace_file.h"
#include "store/database.h"
#include "store/settings_table.h"

namespace zv::cli {
namespace {

// An action's progress line, made from the captions kept so far.
using LineOf = std::function<std::string(const TerminalHost&)>;

// Each part after the loop caption is added only when its caption is non-empty. The files count is
// also left out while it still reads "<#>". Captions "3", "12" and "45.2" with an empty rate give
// "3, files 12, 45.2 GiB written".
std::string EnduranceLoopLine(const TerminalHost& host) {
  std::string line = host.Caption(Cell::EnduranceLoop);
  const std::string files = host.Caption(Cell::EnduranceFilesActive);
  if (!files.empty() && files != "<#>") line += ", files " + files;
  if (!host.Caption(Cell::EnduranceGiBWritten).empty()) line += ", " + host.Caption(Cell::EnduranceGiBWritten) + " GiB written";
  if (!host.Caption(Cell::EnduranceMiBs).empty()) line += ", " + host.Caption(Cell::EnduranceMiBs) + " MiB/s";
  return line;
}

// The enterprise page's random I/O as it goes: rate, amount and time
// against the run time.
LineOf EnterpriseLine(const char* what, Cell moved_cell, const char* moved, int64_t run_ms) {
  // The captured what and moved are bare character pointers, so they must outlive the line; the
  // callers pass string literals. Until the elapsed caption appears, only the name shows. A run_ms
  // of 60000 ends the line with "s of", FormatShortest of 60 and " s".
  return [what, moved_cell, moved, run_ms](const TerminalHost& host) {
    if (host.Caption(Cell::EnterpriseElapsed).empty()) return std::string(what);
    return std::string(what) + ": " + host.Caption(Cell::EnterpriseMiBs) + " MiB/s, " + host.Caption(moved_cell) + " " +
           moved + ", " + host.Caption(Cell::EnterpriseElapsed) + " s of " + FormatShortest(run_ms / 1000.0L) + " s";
  };
}

// A figure's caption as a number ("1,234.56" reads 1234.56); null when the
// action never showed it.
nlohmann::ordered_json Figure(const TerminalHost& host, Cell cell) {
  std::string text = host.Caption(cell);
  // Thousands separators are removed first so that from_chars sees one plain number.
  std::erase(text, ',');
  double value = 0;
  const auto [stop, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The parse must use up the whole text. "12.5 GiB" stops at the space, and an empty caption
  // parses nothing; both give null rather than a partial number.
  if (text.empty() || error != std::errc() || stop != text.data() + text.size()) return nullptr;
  return value;
}

// One instance is shared by every subcommand's callback. Each optional stays empty unless its
// option was given, and only then replaces the session's value.
struct RunOptions {
  std::optional<int64_t> loops;
  std::optional<int64_t> max_files;
  std::optional<int64_t> min_free_gib;
  std::optional<int64_t> md5_every;
  bool enterprise = false;
  bool remove = false;
  std::string file;
  std::string device;
  // Shared by enterprise write and read, which check it against the same range.
  std::optional<int64_t> run_ms;
  // The Settings page's two check boxes of the test data, which no stored
  // setting keeps: set for this run when given.
  bool randomize_compressibility = false;
  bool allow_deduplication = true;
  // Set at registration to the flags' options. Their count tells a flag that was given apart from
  // the default of the bool above it. Only "run" registers them, so only its action reads them.
  const CLI::Option* randomize_given = nullptr;
  const CLI::Option* deduplication_given = nullptr;
};

// One endurance action with the host and the running totals it needs; the
// first show's loading of kept totals comes first. The action's figures are
// its progress line while it runs.
class EnduranceSession {
 public:
  // The error count and the shown-message count are taken before anything else runs, so failed()
  // and Reason() judge only what this action adds.
  EnduranceSession(CliContext& context, Application& application)
      : context_(context),
        host_(context.host),
        errors_before_(context.host.errors),
        shown_before_(context.host.shown.size()),
        application_(application),
        endurance_{application.settings, application.settings_values, host_, *application.database(), totals_,
                   [](const std::string& line) { std::cerr << "error log: " << line << '\n'; }} {
    // A checkpoint sets the files count before the GiB written: drawn on
    // the count, the line would show the previous checkpoint's GiB.
    host_.on_change = [this](std::optional<Cell> changed) {
      // A null change means every cell may have changed. Otherwise only the loop, GiB written and
      // enterprise elapsed cells redraw the line.
      if (!changed || *changed == Cell::EnduranceGiBWritten || *changed == Cell::EnduranceLoop ||
          *changed == Cell::EnterpriseElapsed)
        ShowProgress();
    };
    // A failed load of the kept totals is shown as an error rather than thrown. The action still
    // runs, but failed() is then true and the destructor marks the command failed.
    try {
      if (application.settings_values.endurance_running_total) endurance::LoadRunningTotals(endurance_);
    } catch (const std::exception& error) {
      host_.ShowError(error.what());
    }
  }
  ~EnduranceSession() {
    // The callback captures this, so it is cleared before the session goes. The progress line is
    // then ended so that later output starts on its own line.
    host_.on_change = nullptr;
    host_.EndProgress();
    // An exit code already set, such as a usage error, is kept; only a code that is still OK
    // becomes kExitFailed.
    if (failed() && context_.exit_code == kExitOk) context_.exit_code = kExitFailed;
  }
  // Copying is barred because on_change holds this session's address.
  EnduranceSession(const EnduranceSession&) = delete;
  EnduranceSession& operator=(const EnduranceSession&) = delete;

  endurance::EnduranceContext& endurance() { return endurance_; }
  RunSettings& settings() { return application_.settings; }
  store::SettingsValues& values() { return application_.settings_values; }
  TerminalHost& host() { return host_; }
  endurance::EnduranceTotals& totals() { return totals_; }
  // Replaced by the enterprise actions before they run; ShowProgress reads it on every redraw.
  LineOf line_of = EnduranceLoopLine;

  // True once the host has counted any error after construction.
  bool failed() const { return host_.errors > errors_before_; }
  // Why the action did not finish: the error it showed, else what its
  // status line said last (where the core puts the cause of a failed open),
  // else its last message (a refusal).
  std::string Reason(std::string_view otherwise) const {
    if (failed()) return host_.last_error;
    if (!host_.status().empty()) return host_.status();
    // A message counts only when one was shown during this action, so an older message is never
    // given as the reason.
    if (host_.shown.size() > shown_before_) return host_.last_message;
    return std::string(otherwise);
  }

 private:
  void ShowProgress() {
    std::string line = line_of(host_);
    // The status, when there is one, follows the figures after two spaces, or stands alone when
    // the figures are empty.
    if (!host_.status().empty()) line += (line.empty() ? "" : "  ") + host_.status();
    host_.Progress(line);
  }

  CliContext& context_;
  TerminalHost& host_;
  size_t errors_before_;
  size_t shown_before_;
  Application& application_;
  // Declared before endurance_, so the totals are constructed before endurance_ is built with a
  // reference to them.
  endurance::EnduranceTotals totals_;
  endurance::EnduranceContext endurance_;
};

// The session is built inside the callback. Its destructor, which settles the exit code, therefore
// runs before WithSession returns.
void WithEnduranceSession(CliContext& context, DataFolderUse use, const std::function<void(EnduranceSession&)>& action) {
  WithSession(context, use, [&](Application& application) {
    EnduranceSession session(context, application);
    action(session);
  });
}

// The endurance field an option stands for, so that the option takes the
// field's range.
const store::Setting& FieldOf(store::SettingTarget target) {
  // A linear search of the settings table by member pointer. A missing field throws instead of
  // leaving the option unchecked.
  for (const store::Setting& setting : store::kSettings)
    if (setting.target == target) return setting;
  throw std::logic_error("no endurance field for an option");
}

// A field that may be empty, with min 1 and max 100, accepts 0 to 100; without may_be_empty it
// accepts 1 to 100.
CLI::Validator RangeOf(const store::Setting& setting) {
  // A field that may stay empty reads 0 then, which the option takes too.
  return IntRange(setting.may_be_empty ? 0 : setting.min, setting.max);
}

void PrintCaptions(const TerminalHost& host, std::initializer_list<std::pair<const char*, Cell>> rows) {
  // Captions the action never filled are skipped, so a title appears only with a value.
  for (const auto& [title, cell] : rows) {
    const std::string caption = host.Caption(cell);
    if (!caption.empty()) std::cout << title << ": " << caption << '\n';
  }
}

// A stop (Ctrl-C, a hang-up, a termination) ends an action short of what
// it defines: said as the benchmark says it, and the action fails.
bool ReportedStop(CliContext& context) {
  // When no stop was requested, the caller carries on. Otherwise the stop is shown as a message
  // and reported as incomplete, which fails the command.
  if (!context.host.StopRequested()) return false;
  context.host.ShowMessage("Stopped.");
  ReportIncomplete(context, "Stopped.");
  return true;
}

// Whether an action that returned `done` may print its figures: not when it
// failed (reported with its reason, `otherwise` when it gave none) or was
// stopped.
bool Finished(CliContext& context, const EnduranceSession& session, bool done, std::string_view otherwise) {
  // The progress line ends first so that the report or the figures start on a fresh line.
  context.host.EndProgress();
  if (!done) {
    // A false result is reported with the session's reason before any stop is considered.
    ReportIncomplete(context, session.Reason(otherwise));
    return false;
  }
  // A run that returned true but saw a stop still counts as unfinished.
  return !ReportedStop(context);
}

void RunEnduranceCommand(CliContext& context, const RunOptions& options, EnduranceSession& session) {
  // The overrides below are applied only after the test folder passes its check.
  if (!CheckTestFolder(context, session.settings())) return;
  store::SettingsValues& v = session.values();
  if (options.loops) v.Loops = *options.loops;
  if (options.max_files) v.MaxFilesToCreate = *options.max_files;
  if (options.min_free_gib) v.defMinGBFree = *options.min_free_gib;
  // --md5-every 0 turns verification off and stores 0; a value of 5 turns it on for every fifth
  // loop.
  if (options.md5_every) {
    v.MD5_perform_test = *options.md5_every > 0;
    v.MD5_every_n_loop = *options.md5_every;
  }
  RunSettings& s = session.settings();
  // Each flag overrides the run settings only when it was given on the command line; an absent
  // flag leaves the current value.
  if (options.randomize_given->count() > 0) s.RandomizeCompressibility = options.randomize_compressibility;
  if (options.deduplication_given->count() > 0) s.AllowDeduplication = options.allow_deduplication;
  // The kept running totals may already hold failures, so only the rise during this run counts: 3
  // loaded and 5 after the run gives 2.
  const int64_t mismatches_before = session.totals().endurance_MD5_failed;
  if (!Finished(context, session, endurance::RunEndurance(session.endurance()), "The endurance run failed")) return;
  const endurance::EnduranceTotals& t = session.totals();
  // Skipped random-write phases make the run incomplete even though it returned done. Two skips
  // give "The random writes did not run in 2 loops: " followed by the reason.
  if (t.random_write_phases_skipped > 0) {
    return ReportIncomplete(context, "The random writes did not run in " + std::to_string(t.random_write_phases_skipped) +
                                         (t.random_write_phases_skipped == 1 ? " loop: " : " loops: ") +
                                         t.random_write_skip_reason);
  }
  // As `endurance md5`: a verification that found a copy changed is a
  // finding, printed in full, and the run did not pass.
  if (const int64_t mismatches = t.endurance_MD5_failed - mismatches_before; mismatches > 0) {
    // Mismatches fail the command, yet the figures below are still printed.
    context.exit_code = kExitFailed;
    std::cerr << "MD5 verification found " << mismatches << (mismatches == 1 ? " mismatch" : " mismatches")
              << " in this run\n";
  }
  if (context.options.json) {
    nlohmann::ordered_json out;
    out["complete"] = true;
    // These are the totals as they stand after the run, including any loaded running totals. Only
    // the stderr line above counts this run alone.
    out["GB_written"] = static_cast<double>(t.endurance_GB_written);
    out["MB_random_writes"] = static_cast<double>(t.endurance_MBRandomWrite);
    out["FilesCreated"] = t.endurance_Files_created;
    out["MD5_runs"] = t.endurance_MD5_runs;
    out["MD5_mismatches"] = t.endurance_MD5_failed;
    PrintJson(out);
    return;
  }
  PrintCaptions(session.host(), {{"GiB written", Cell::EnduranceGiBWritten},
                                 {"TiB written", Cell::EnduranceTiBWritten},
                                 {"Files created", Cell::EnduranceFilesCreated},
                                 {"MiB Random writes", Cell::EnduranceMiBRandomWrites},
                                 {"Avg MB/s last loop", Cell::EnduranceAvgMBsLastLoop},
                                 {"MD5 runs/mismatches", Cell::EnduranceMD5Runs}});
}

void RunMd5Command(CliContext& context, EnduranceSession& session) {
  if (!CheckTestFolder(context, session.settings())) return;
  const endurance::EnduranceTotals& t = session.totals();
  // The counts taken before the check tell whether this verification ran and whether it added a
  // mismatch.
  const int64_t runs_before = t.endurance_MD5_runs;
  const int64_t failed_before = t.endurance_MD5_failed;
  if (!Finished(context, session, endurance::RunMD5Test(session.endurance()), "The MD5 verification failed")) return;
  // No verification counted: it could not start (no source, no checksum).
  if (t.endurance_MD5_runs == runs_before) return ReportIncomplete(context, session.Reason("No MD5 verification ran"));
  // A mismatch is a finding, printed in full; the check did not pass.
  const bool match = t.endurance_MD5_failed == failed_before;
  if (!match) context.exit_code = kExitFailed;
  if (context.options.json) {
    nlohmann::ordered_json out;
    out["complete"] = true;
    out["Match"] = match;
    out["MD5_runs"] = t.endurance_MD5_runs;
    out["MD5_mismatches"] = t.endurance_MD5_failed;
    // The status line carries the verification's own outcome text; text output prints it too.
    out["Status"] = session.host().status();
    PrintJson(out);
    return;
  }
  std::cout << session.host().status() << '\n';
  PrintCaptions(session.host(), {{"MD5 runs/mismatches", Cell::EnduranceMD5Runs}});
}

// --enterprise picks the enterprise rate log, otherwise the endurance log; both are read from the
// session's database.
endurance::LogGrid GridOf(EnduranceSession& session, bool enterprise) {
  SQLite::Database& db = session.endurance().db();
  return enterprise ? endurance::LogGrid::EEndurance(db) : endurance::LogGrid::EnduranceLog(db);
}

// Rows as SQLite returns them, never the whole log at once.
void RunLogCommand(CliContext& context, const RunOptions& options, EnduranceSession& session) {
  // In JSON, every described column is written, keyed by its field, as null, text or number as
  // stored. Text output shows only the visible columns.
  const endurance::LogGrid grid = GridOf(session, options.enterprise);
  const std::vector<endurance::GridColumn>& described = grid.layout().columns;
  if (context.options.json) {
    JsonArrayWriter rows;
    grid.ForEachRow([&](const store::LogRow& row) {
      nlohmann::ordered_json object;
      for (size_t c = 0; c < described.size(); ++c) {
        const store::LogValue& value = row[c];
        if (value.is_null)
          object[described[c].field] = nullptr;
        else if (value.is_text)
          object[described[c].field] = value.text;
        else
          object[described[c].field] = value.number;
      }
      rows.Add(object);
      // Returning false once the reader is gone stops ForEachRow at that row.
      return OutputTaken(context);
    });
    // The array is closed even after the reader is lost. The output is then checked once more, so
    // a failure at the end is still reported.
    rows.Close();
    OutputTaken(context);
    return;
  }
  const std::vector<size_t> columns = grid.VisibleColumns();
  // One printer serves the header, the rows and the footer. It takes a function from column index
  // to text, separates the visible columns with tabs and returns whether the output was taken.
  const auto print_row = [&](auto text_of) {
    for (size_t i = 0; i < columns.size(); ++i) std::cout << (i ? "\t" : "") << text_of(columns[i]);
    std::cout << '\n';
    return OutputTaken(context);
  };
  if (!print_row([&](size_t c) { return described[c].heading; })) return;
  bool taken = true;
  grid.ForEachRow([&](const store::LogRow& row) {
    // The assignment keeps the last answer, so the footer is skipped once any row could not be
    // written.
    return taken = print_row([&](size_t c) { return endurance::CellText(described[c], row[c]); });
  });
  if (taken) print_row([&](size_t c) { return grid.FooterText(c); });
  // Flushing before the final check lets a write failure still held in the buffer show up.
  std::cout.flush();
  OutputTaken(context);
}

void RunExportCommand(CliContext& context, const RunOptions& options, EnduranceSession& session) {
  // A refused destination is a usage error, and nothing is exported.
  if (const std::string refusal = WhyNotReplaceable(options.file); !refusal.empty()) {
    context.host.ShowError(refusal);
    context.exit_code = kExitUsage;
    return;
  }
  const endurance::ExportOutcome outcome = GridOf(session, options.enterprise).ExportToXlsx(options.file);
  if (!outcome.problem.empty()) return ReportIncomplete(context, outcome.problem);
  // When the export used more than one sheet, the note built by SheetsNote is announced.
  if (outcome.sheets > 1) context.host.Announce(endurance::SheetsNote(outcome));
  // On success, text output prints nothing beyond that note.
  if (context.options.json)
    PrintJson({{"complete", true}, {"file", options.file}, {"rows", outcome.rows}, {"sheets", outcome.sheets}});
}

void RunFillCommand(CliContext& context, const RunOptions& options, EnduranceSession& session) {
  endurance::EnduranceContext& e = session.endurance();
  // --delete needs no test-folder check. It removes bigfile.txt and reports whether there was one.
  if (options.remove) {
    const bool deleted = endurance::DeleteBigFile(e);
    // Reason("") returns the last error here, because failed() is true.
    if (session.failed()) return ReportIncomplete(context, session.Reason(""));
    if (context.options.json)
      PrintJson({{"complete", true}, {"file", endurance::BigFilePath(e)}, {"deleted", deleted}});
    else if (!deleted)
      std::cout << endurance::BigFilePath(e) << ": no test file\n";
    return;
  }
  if (!CheckTestFolder(context, session.settings())) return;
  // The enterprise page's opening runs before the fill, as it does when the page is shown.
  endurance::OpenEnterprisePage(e);
  if (!Finished(context, session, endurance::FillDriveAction(e), "The fill did not finish")) return;
  if (context.options.json) {
    const TerminalHost& host = session.host();
    nlohmann::ordered_json out;
    out["complete"] = true;
    // Figures are read back from the captions; a caption that was never shown comes out as null.
    out["Testfile_GiB"] = Figure(host, Cell::EnterpriseFileSize);
    out["GiB_free"] = Figure(host, Cell::EnterpriseGiBFree);
    out["MiBs_avg_seq"] = Figure(host, Cell::EnterpriseMiBsSeq);
    out["ElapsedTimeInSeconds"] = Figure(host, Cell::EnterpriseElapsed);
    PrintJson(out);
    return;
  }
  PrintCaptions(session.host(), {{"Testfile size GiB", Cell::EnterpriseFileSize},
                                 {"GiB free", Cell::EnterpriseGiBFree},
                                 {"MiB/s avg (Seq)", Cell::EnterpriseMiBsSeq},
                                 {"Elapsed time (sec)", Cell::EnterpriseElapsed}});
}

void RunEnterpriseCommand(CliContext& context, const RunOptions& options, bool read, EnduranceSession& session) {
  // The run time is set before the progress line is made, because the line captures it to show the
  // total run time.
  if (options.run_ms) session.settings().EnterpriseRandomWriteMs = *options.run_ms;
  endurance::EnduranceContext& e = session.endurance();
  const Cell moved_cell = read ? Cell::EnterpriseMiBRead : Cell::EnterpriseMiBWritten;
  const char* moved = read ? "MiB read" : "MiB written";
  session.line_of = EnterpriseLine(read ? "Random 4K reads" : "Random 4K writes", moved_cell, moved,
                                   session.settings().EnterpriseRandomWriteMs);
  bool done = false;
  if (read) {
    // Without --device, the test drive is described first so that its physical drive name is
    // known.
    if (options.device.empty()) DescribeTestDrive(e.db(), session.settings(), e.host);
    const std::string device = options.device.empty() ? session.settings().PhysicalDriveName : options.device;
    // When neither source names a disk, it is a usage error and no reads are made.
    if (device.empty()) {
      context.host.ShowError("No physical drive is known for the drive under test; name one with --device");
      context.exit_code = kExitUsage;
      return;
    }
    done = endurance::EnterpriseRandomRead(e, device);
  } else {
    // Only writes need the test folder; reads go to a whole device.
    if (!CheckTestFolder(context, session.settings())) return;
    done = endurance::EnterpriseRandomWrite(e);
  }
  if (!Finished(context, session, done, read ? "The reads did not run" : "The writes did not run")) return;
  if (context.options.json) {
    const TerminalHost& host = session.host();
    nlohmann::ordered_json out;
    out["complete"] = true;
    out["MiBs"] = Figure(host, Cell::EnterpriseMiBs);
    out[read ? "MiB_read" : "MiB_written"] = Figure(host, moved_cell);
    out["ElapsedTimeInSeconds"] = Figure(host, Cell::EnterpriseElapsed);
    PrintJson(out);
    return;
  }
  PrintCaptions(session.host(), {{"MiB/s", Cell::EnterpriseMiBs}, {moved, moved_cell}, {"Elapsed time (sec)", Cell::EnterpriseElapsed}});
}

// The action of a subcommand, run on an endurance session.
template <typename Action>
std::function<void()> OnSession(CliContext& context, DataFolderUse use, Action action) {
  // context is held by reference and must outlive the callback; the action is copied into it.
  return [&context, use, action] {
    WithEnduranceSession(context, use, [&](EnduranceSession& session) { action(session); });
  };
}

const bool registered = RegisterCommand([](CLI::App& app, CliContext& context) {
  using V = store::SettingsValues;
  using D = DataFolderUse;
  // One option set serves every subcommand registered here; the shared pointer keeps it alive in
  // each callback.
  auto options = std::make_shared<RunOptions>();
  CLI::App* endurance = app.add_subcommand("endurance", "Endurance loops, MD5 verification and the endurance logs");
  // Exactly one action must follow "endurance".
  endurance->require_subcommand(1);
  CLI::App* run = endurance->add_subcommand("run", "Endurance loops until the loop count or Ctrl-C");
  // Each bound is the stored field's own range, from FieldOf and RangeOf.
  run->add_option("--loops", options->loops, "Loops (default 999999)")->check(RangeOf(FieldOf(&V::Loops)));
  run->add_option("--max-files", options->max_files, "Max # of files to create per loop")
      ->check(RangeOf(FieldOf(&V::MaxFilesToCreate)));
  run->add_option("--min-free", options->min_free_gib, "Min GiB Free: a loop's files stop below it")
      ->check(RangeOf(FieldOf(&V::defMinGBFree)));
  run->add_option("--md5-every", options->md5_every, "MD5 verification every N loops (0: never)")
      ->check(RangeOf(FieldOf(&V::MD5_every_n_loop)));
  // The "!--no-..." form sets the bool to false. Either form counts as the flag being given.
  options->randomize_given =
      run->add_flag("--randomize-compressibility,!--no-randomize-compressibility", options->randomize_compressibility,
                    "Randomize compressibility: a new level every 10 files (default: off)");
  options->deduplication_given =
      run->add_flag("--allow-dedup,!--no-allow-dedup", options->allow_deduplication,
                    "Allow deduplication of random data: files share one random chunk (default: on; off draws it anew per file)");
  // run, md5, fill, write and read use the data folder with D::Stores; log and export only read
  // it.
  run->callback(OnSession(context, D::Stores, [&context, options](EnduranceSession& s) { RunEnduranceCommand(context, *options, s); }));

  CLI::App* md5 = endurance->add_subcommand("md5", "One MD5 verification of the Settings' source file");
  md5->callback(OnSession(context, D::Stores, [&context](EnduranceSession& s) { RunMd5Command(context, s); }));
  CLI::App* log = endurance->add_subcommand("log", "The Endurance_Log rows (EENDURANCE with --enterprise)");
  log->add_flag("--enterprise", options->enterprise, "The enterprise rate log");
  log->callback(OnSession(context, D::ReadsOnly, [&context, options](EnduranceSession& s) { RunLogCommand(context, *options, s); }));
  CLI::App* exported = endurance->add_subcommand("export", "Write a log to an Excel workbook");
  exported->add_option("file", options->file, "FILE.xlsx")->required()->check(FileToWrite());
  exported->add_flag("--enterprise", options->enterprise, "The enterprise rate log");
  exported->callback(
      OnSession(context, D::ReadsOnly, [&context, options](EnduranceSession& s) { RunExportCommand(context, *options, s); }));

  CLI::App* fill = app.add_subcommand("fill", "Fill the drive of the endurance folder with bigfile.txt");
  fill->add_flag("--delete", options->remove, "Delete bigfile.txt instead");
  fill->callback(OnSession(context, D::Stores, [&context, options](EnduranceSession& s) { RunFillCommand(context, *options, s); }));

  CLI::App* enterprise = app.add_subcommand("enterprise", "Random 4K writes of bigfile.txt or reads of a disk");
  enterprise->require_subcommand(1);
  CLI::App* write = enterprise->add_subcommand("write", "Random 4K writes of bigfile.txt");
  // One validator, built from the enterprise run time field, checks both --ms options.
  const CLI::Validator run_length = RangeOf(FieldOf(&RunSettings::EnterpriseRandomWriteMs));
  write->add_option("--ms", options->run_ms, "Run time in ms (default: the page's)")->check(run_length);
  write->callback(OnSession(context, D::Stores, [&context, options](EnduranceSession& s) {
    RunEnterpriseCommand(context, *options, false, s);
  }));
  CLI::App* read = enterprise->add_subcommand("read", "Random 4K reads of a whole disk, opened read-only");
  read->add_option("--device", options->device, "Block device (default: the disk of the drive under test)");
  read->add_option("--ms", options->run_ms, "Run time in ms (default: the page's)")->check(run_length);
  read->callback(OnSession(context, D::Stores, [&context, options](EnduranceSession& s) {
    RunEnterpriseCommand(context, *options, true, s);
  }));
  // Every action and listing speaks JSON when asked, before or after its name.
  for (CLI::App* command : {run, md5, log, exported, fill, write, read})
    command->add_flag("--json", context.options.json, "Print JSON");
});

}  // namespace
}  // namespace zv::cli
