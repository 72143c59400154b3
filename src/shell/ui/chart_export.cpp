// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/ui/chart_export.h"

#include <QtGlobal>

#include <iostream>

#include "charts/ui/chart_form.h"
#include "platform/replace_file.h"
#include "shell/application.h"
#include "shell/command_line.h"
#include "store/database.h"

namespace zv::ui {
namespace {

// No window to show a message in: messages and errors go to stderr, and a
// question is answered No.
class StderrHost : public MessagesOnlyHost {
 public:
  // Both kinds of message print the same way and count as reported, so an informational message
  // alone also makes the export exit with 1.
  void ShowMessage(std::string_view text) override { Print(text); }
  void ShowError(std::string_view text) override { Print(text); }
  bool AskYesNo(std::string_view, std::string_view) override { return false; }
  bool Reported() const { return reported_; }

 private:
  // Every line carries the program name as its prefix, matching the lines RunChartExport writes
  // itself.
  void Print(std::string_view text) {
    reported_ = true;
    std::cerr << "zavodaz: " << text << "\n";
  }
  bool reported_ = false;
};

}  // namespace

// The handler replaces Qt's default output: debug, info and warning messages are dropped, and only
// critical and fatal ones reach stderr.
void QuietQtNotes() {
  qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (type == QtCriticalMsg || type == QtFatalMsg) std::cerr << "zavodaz: " << text.toStdString() << "\n";
  });
}

int RunChartExport(const StartupOptions& options) {
  const ChartExportArguments parsed = ReadChartExportArguments(options.arguments);
  if (parsed.help) {
    std::cout << kChartExportUsage << "\n";
    return 0;
  }
  if (!parsed.usage_error.empty()) {
    std::cerr << "zavodaz: " << parsed.usage_error << "\n" << kChartExportUsage << "\n";
    return 2;
  }
  // The output path is vetted before the Application and its database start, so an unusable target
  // costs no start-up and counts as bad usage.
  if (const std::string refusal = WhyNotReplaceable(parsed.request.png); !refusal.empty()) {
    std::cerr << "zavodaz: " << refusal << "\n";
    return 2;
  }
  StderrHost host;
  Application app;
  StartupOptions startup = options;
  startup.arguments.clear();  // the export's own options are no window arguments
  // A failed start or a missing database gives 1; the generic line is printed only when the host
  // has not already printed the reason.
  if (!app.FormCreate(host, startup) || app.database() == nullptr) {
    if (!host.Reported()) std::cerr << "zavodaz: the database is not available\n";
    return 1;
  }
  const ChartExportRequest& request = parsed.request;
  const QString failure = ExportChartPicture(app.database()->Sql(), host, request.chart,
                                             QString::fromStdString(request.drive), QString::fromStdString(request.png));
  if (!failure.isEmpty()) {
    std::cerr << "zavodaz: " << failure.toStdString() << "\n";
    return 1;
  }
  // An empty failure still gives 1 when any message went through the host during the export.
  return host.Reported() ? 1 : 0;
}

}  // namespace zv::ui
