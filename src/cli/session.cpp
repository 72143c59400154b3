#include "cli/session.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>

#include "platform/file_io.h"
#include "platform/volumes.h"
#include "store/database.h"
#include "store/settings_store.h"

namespace zv::cli {
namespace {

bool Refuse(CliContext& context, const std::string& message) {
  context.host.ShowError(message);
  context.exit_code = kExitUsage;
  return false;
}

// Options that cannot work are usage errors, found before anything is made.
bool CheckOptions(CliContext& context, const StartupOptions& start) {
  const CliOptions& o = context.options;
  if (!o.drive.empty() && !DirectoryExists(o.drive)) {
    return Refuse(context, "--drive " + o.drive + ": no such folder");
  }
  const std::string data_home = ResolveDataHome(start);
  for (const std::string& folder : {data_home + "/DATA", data_home}) {
    if (!DirectoryExists(folder)) continue;
    if (access(folder.c_str(), W_OK | X_OK) != 0) {
      return Refuse(context, "data folder " + folder + " cannot be written: " + std::strerror(errno));
    }
    break;
  }
  return true;
}

void ApplyOverrides(const CliOptions& o, RunSettings& settings) {
  if (!o.drive.empty()) {
    SetTestFolder(settings, o.drive);
  } else {
    std::error_code ec;
    SetTestDrive(settings, MountPointOf(std::filesystem::current_path(ec).string()));
  }
  if (o.size_gb) SetTestSize(settings, TestSizeSelection(*o.size_gb));
  if (o.compression) settings.CompressionLevel = *o.compression;
}

}  // namespace

std::unique_ptr<Application> StartSession(CliContext& context) {
  StartupOptions start;
  start.data_dir = context.options.data_dir;
  if (!CheckOptions(context, start)) return nullptr;

  auto application = std::make_unique<Application>();
  if (!application->FormCreate(context.host, start)) {
    context.exit_code = application->startup_failure() == StartupFailure::DataFolder ? kExitUsage : kExitFailed;
    return nullptr;
  }
  try {
    store::LoadSettings(application->database()->Sql(), application->settings, application->settings_values);
  } catch (const std::exception& error) {
    context.host.ShowError(error.what());
    context.exit_code = kExitFailed;
    return nullptr;
  }
  ApplyOverrides(context.options, application->settings);
  return application;
}

void EndSession(CliContext& context, std::unique_ptr<Application> application) {
  if (!application) return;
  application->FormClose(context.host);
  context.host.EndProgress();
}

void PrintJson(const nlohmann::json& value) { std::cout << value.dump(2) << '\n'; }

}  // namespace zv::cli
