// SPDX-License-Identifier: GPL-3.0-or-later
// zavodaz-cli trim [--create-files]: the Benchmarks menu's TRIM trigger on
// the free space of the drive under test, and the developer item that makes
// the TRIM files and leaves them.

#include <memory>

#include "cli/session.h"
#include "testfiles/trim_trigger.h"

namespace zv::cli {
namespace {

struct TrimOptions {
  bool create_files = false;
};

void RunTrimCommand(CliContext& context, const TrimOptions& options) {
  WithSession(context, DataFolderUse::Stores, [&](Application& application) {
    const size_t shown_before = context.host.shown.size();
    const bool ok = options.create_files ? CreateTrimFiles(application.settings, context.host)
                                         : TriggerTrim(application.settings, context.host);
    // A question nobody answered is not among the messages: it says itself
    // what to pass.
    if (!ok) return ReportIncomplete(context, context.host.FirstShownAfter(shown_before, "TRIM was not triggered"));
    if (context.options.json) PrintJson({{"complete", true}, {"drive", application.settings.TestDrive}});
  });
}

const bool registered = RegisterCommand([](CLI::App& app, CliContext& context) {
  auto options = std::make_shared<TrimOptions>();
  CLI::App* command = app.add_subcommand("trim", "Trigger TRIM on the free space of the drive (allocated files, deleted, then FITRIM)");
  command->add_flag("--create-files", options->create_files, "Create up to 128 TRIM files of 1 GiB and leave them (developer item)");
  command->add_flag("--yes", context.options.yes, "Answer Yes to the question");
  command->add_flag("--json", context.options.json, "Print JSON");
  command->callback([&context, options] {
    context.host.assume_yes = context.options.yes;
    RunTrimCommand(context, *options);
  });
});

}  // namespace
}  // namespace zv::cli
