// SPDX-License-Identifier: GPL-3.0-or-later
// The WQL reader and evaluator on any statement, against a small class whose
// instances hold every kind of value a provider hands over.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/wmi_query.h"

namespace {

// Builds the providers once, on the first input, and returns the same static object for every
// later input, so each run only parses and evaluates the statement.
const zv::WmiProviders& Providers() {
  static const zv::WmiProviders providers = [] {
    using V = zv::WmiVariant;
    zv::WmiProviders p;
    p.AddNamespace(zv::WmiProviders::kDefaultNamespace);
    // Between them the two instances hold strings, unsigned, real, negative and positive integer,
    // boolean, array and object values, and the second has an empty FileSystem.
    const std::vector<zv::WmiInstance> instances{
        {{"DeviceID", V::String("/dev/sda1")}, {"DriveType", V::Unsigned(3)}, {"FileSystem", V::String("ext4")},
         {"Ratio", V::Real(0.5)}, {"Offset", V::Integer(-1)}, {"Boot", V::Boolean(true)},
         {"Flags", V::Array({V::String("a"), V::Unsigned(1)})}},
        {{"DeviceID", V::String("tmpfs")}, {"DriveType", V::Unsigned(2)}, {"FileSystem", V()}, {"Ratio", V::Real(5.12e8)},
         {"Offset", V::Integer(1048576)}, {"Boot", V::Boolean(false)}, {"Flags", V::Object()}},
    };
    // Seven property names with DeviceID as key; the lambda returns its captured instances on each
    // call.
    p.Register(zv::WmiProviders::kDefaultNamespace, "Win32_Volume",
               {{"Boot", "DeviceID", "DriveType", "FileSystem", "Flags", "Offset", "Ratio"}, {"DeviceID"}, [instances] { return instances; }});
    return p;
  }();
  return providers;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view statement(reinterpret_cast<const char*>(data), size);
  const zv::WmiAnswer answer = zv::WmiQuery(Providers(), "", statement);
  // Looks up DeviceID in every returned row, whatever columns the statement selected.
  for (int row = 0; row < answer.table.RowCount(); ++row) zv::WmiValue(answer.table, "DeviceID", row);
  return 0;
}
