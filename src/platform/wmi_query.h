// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A WQL query layer in the shape of the Windows management interface: classes
// of instances with named properties, answered as tables of texts. Classes are
// served by providers registered per namespace (wmi_providers.h has the ones
// that read sysfs and procfs); the texts and conventions of the answer are
// those the inventory and the developer page were written against.

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace zv {

// One property value as a provider hands it over.
class WmiVariant {
 public:
  enum class Kind : uint8_t { Null, Boolean, Integer, Unsigned, Real, String, Object, Char16, Array };

  WmiVariant() = default;  // null
  static WmiVariant Boolean(bool value);
  static WmiVariant Integer(int64_t value);
  static WmiVariant Unsigned(uint64_t value);
  static WmiVariant Real(double value);
  static WmiVariant String(std::string value);  // also date-times and object paths
  static WmiVariant Object();
  static WmiVariant Char16();
  static WmiVariant Array(std::vector<WmiVariant> elements);

  Kind kind() const { return kind_; }
  bool IsNull() const { return kind_ == Kind::Null; }
  bool IsNumber() const { return kind_ == Kind::Integer || kind_ == Kind::Unsigned || kind_ == Kind::Real; }
  long double AsNumber() const;  // exact for every 64-bit integer
  const std::string& AsString() const { return string_; }
  bool AsBoolean() const { return integer_ != 0; }
  // The answer's text: "NULL", "True"/"False", plain decimals (reals in the
  // general 15-digit form, never with an exponent), "|"-joined arrays.
  std::string Text() const;

 private:
  Kind kind_ = Kind::Null;
  int64_t integer_ = 0;
  uint64_t unsigned_ = 0;
  double real_ = 0;
  std::string string_;
  std::vector<WmiVariant> elements_;
};

struct CaseInsensitiveLess {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const;
};

// Property names are matched without regard to case, as WQL does, and
// enumerate in alphabetical order.
using WmiInstance = std::map<std::string, WmiVariant, CaseInsensitiveLess>;

struct WmiClass {
  // Every property of the class; an instance that lacks one reads as null.
  std::vector<std::string> properties;
  // Key properties: a property list in a query always brings these along.
  std::vector<std::string> keys;
  // Called once per query; reads its sources afresh.
  std::function<std::vector<WmiInstance>()> enumerate;
};

// Row 0: "Instance" and the property names; rows 1..n: the row number and
// the values of one instance.
struct WmiResultTable {
  std::vector<std::vector<std::string>> cells;
  int RowCount() const { return static_cast<int>(cells.size()); }
};

struct WmiAnswer {
  WmiResultTable table;
  int instance_count = 0;
  // Properties of an instance: 0 when nothing matched, -1 on failure.
  int property_count = 0;
  std::string error;  // empty on success
};

// The classes of each namespace. Namespace names compare without regard to case.
class WmiProviders {
 public:
  static constexpr std::string_view kDefaultNamespace = "root\\CIMV2";

  void Register(std::string_view name_space, std::string class_name, WmiClass provided);
  // Null when the namespace is unknown; sets `namespace_known`.
  const WmiClass* Find(std::string_view name_space, std::string_view class_name, bool& namespace_known) const;
  // Namespaces are known once registered, even with no class.
  void AddNamespace(std::string_view name_space);

 private:
  std::map<std::string, std::map<std::string, WmiClass, CaseInsensitiveLess>, CaseInsensitiveLess> namespaces_;
};

// Parentheses and NOTs nested deeper than this make the statement invalid.
inline constexpr int kMaxWqlNesting = 64;

// Runs a WQL statement; an empty namespace is the default one. Never throws
// for a bad statement, class or namespace: the answer carries the error.
WmiAnswer WmiQuery(const WmiProviders& providers, std::string_view name_space, std::string_view statement);

// Column (1..p) whose header equals `name` exactly; 0 when none does.
int WmiColumn(const WmiResultTable& table, std::string_view name);
// The text in `row` under `name`; empty when the property is not in the header.
std::string WmiValue(const WmiResultTable& table, std::string_view name, int row);

}  // namespace zv
