// SPDX-License-Identifier: GPL-3.0-or-later
// zavodaz-cli sysinfo: the system panel's texts and the two developer
// reports of the file-system page, "System Info" and "Check drives".

#include <algorithm>
#include <iostream>
#include <string>

#include <nlohmann/json.hpp>

#include "cli/cli_context.h"
#include "cli/session.h"
#include "core/text_format.h"
#include "platform/trimmed.h"
#include "platform/volumes.h"
#include "platform/wmi_providers.h"
#include "sysinfo/inventory.h"
#include "sysinfo/system_info.h"

namespace zv::cli {
namespace {

// The reports keep the carriage returns a memo was given; a terminal or a
// file only needs the line feeds.
std::string WithoutCarriageReturns(std::string text) {
  std::erase(text, '\r');
  return text;
}

void RunSysinfoCommand(CliContext& context, Application& application) {
  RunSettings& settings = application.settings;
  // The window reads these in its inventory pass; the report reads them
  // alone, storing nothing.
  ReadSystemTexts(settings, context.host, LinuxWmiProviders());

  SystemTexts texts;
  ReadVersionAndMemory(texts, "/");
  const std::string windows_version = WindowsVersionLabel(texts, "/");
  const std::string memory = texts.MemoryText;
  const std::string processor = Trimmed(TCProcessorInformation().ProcName());

  // No display: the screen resolution reads 0x0.
  const SystemInfoInputs inputs = CurrentSystemInfoInputs(0, 0);
  const std::string system_info = SystemInfoText(texts, inputs);
  const CheckDrivesReport drives = CheckDrives(inputs.drives, settings.TestDrive, "/");

  if (context.options.json) {
    nlohmann::ordered_json out;
    out["EditionCaption"] = settings.EditionCaption;
    out["WindowsVersion"] = windows_version;
    out["Memory"] = memory;
    out["Processor"] = processor;
    out["OsDescription"] = settings.OsDescription;
    out["BoardProduct"] = settings.BoardProduct;
    out["BiosVersion"] = settings.BiosVersion;
    out["CpuSocket"] = settings.CpuSocket;
    out["CpuCores"] = settings.CpuCores;
    out["SystemInfo"] = {{"Text", system_info},
                         {"WinVersion", texts.OsVersionText},
                         {"ComputerUser", ComputerUserLabel(texts)},
                         {"RAM", RamLabel(texts)}};
    out["CheckDrives"] = {{"Drives", drives.drive_lines}, {"Details", drives.details}};
    PrintJson(out);
  } else {
    std::cout << settings.EditionCaption << '\n'
              << "Windows version: " << windows_version << '\n'
              << memory << '\n'
              << "Processor: " << processor << '\n'
              << "OS: " << settings.OsDescription << '\n';
    // Without DMI tables (many virtual machines) there is no board to name.
    const std::string board =
        JoinPresent({JoinPresent({settings.BoardProduct, settings.BiosVersion}, "/"), settings.CpuSocket}, ", ");
    if (!board.empty()) std::cout << "Board: " << board << '\n';
    std::cout << "Cores/threads: " << settings.CpuCores << "\n\n"
              << "System Info\n"
              << PrintableLines(WithoutCarriageReturns(system_info)) << '\n'
              << "WinVersion: " << texts.OsVersionText << '\n'
              << "Computer/User info: " << ComputerUserLabel(texts) << '\n'
              << "RAM: " << RamLabel(texts) << "\n\n"
              << "Check drives\n";
    for (const std::string& line : drives.drive_lines) std::cout << line << '\n';
    for (const std::string& detail : drives.details) std::cout << PrintableLines(WithoutCarriageReturns(detail)) << '\n';
  }
}

const bool registered = RegisterCommand([](CLI::App& app, CliContext& context) {
  CLI::App* command = app.add_subcommand("sysinfo", "Print the system panel's texts and the System Info and Check drives reports");
  command->add_flag("--json", context.options.json, "Print JSON");
  command->callback([&context] {
    const MountTableSnapshot mounts;  // read once, not once per volume
    WithSession(context, DataFolderUse::ReadsOnly, [&context](Application& application) { RunSysinfoCommand(context, application); });
  });
});

}  // namespace
}  // namespace zv::cli
