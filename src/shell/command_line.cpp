#include "shell/command_line.h"

#include <algorithm>

namespace zv {

void ReadCommandLine(RunSettings& settings, const std::vector<std::string>& arguments) {
  for (std::string argument : arguments) {
    std::transform(argument.begin(), argument.end(), argument.begin(),
                   [](unsigned char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; });
    if (argument.find("/ENT") != std::string::npos) settings.EnterpriseMode = true;
  }
}

void ApplyFirstArgument(RunSettings& settings, const std::vector<std::string>& arguments) {
  if (arguments.empty()) return;
  const std::string& first = arguments.front();
  if (first == "A") {
    settings.DeveloperMode = true;
  } else if (first == "96") {
    settings.MaxQD = 96;
  } else if (first == "128") {
    settings.MaxQD = 128;
  } else if (first == "256") {
    settings.MaxQD = 256;
  }
}

}  // namespace zv
