// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "platform/wmi_query.h"

namespace zv {
namespace {

using V = WmiVariant;

// A small class whose values cover nulls, case and 64-bit sizes.
WmiProviders VolumeFixture() {
  // Sizes test 64-bit handling. a holds the largest uint64. b holds 2^53 + 1, which a double
  // cannot hold exactly, so the Size comparisons below only pass if integers are compared as
  // integers. b and e have a null FileSystem.
  WmiInstance a{{"DeviceID", V::String("a")}, {"DriveType", V::Unsigned(3)}, {"FileSystem", V::String("ext4")},
                {"Name", V::String("/")}, {"Size", V::Unsigned(std::numeric_limits<uint64_t>::max())}};
  WmiInstance b{{"DeviceID", V::String("b")}, {"DriveType", V::Unsigned(2)}, {"FileSystem", V()},
                {"Name", V::String("/media/usb")}, {"Size", V::Unsigned(9007199254740993ULL)}};
  WmiInstance c{{"DeviceID", V::String("c")}, {"DriveType", V::Unsigned(2)}, {"FileSystem", V::String("vfat")},
                {"Name", V::String("/media/Card_1")}, {"Size", V::Unsigned(1)}};
  WmiInstance d{{"DeviceID", V::String("d")}, {"DriveType", V::Unsigned(5)}, {"FileSystem", V::String("iso9660")},
                {"Name", V::String("/media/cdrom")}, {"Size", V::Unsigned(2)}};
  WmiInstance e{{"DeviceID", V::String("e")}, {"DriveType", V::Unsigned(3)}, {"FileSystem", V()},
                {"Name", V::String("C:\\x")}, {"Size", V::Unsigned(3)}};
  WmiProviders providers;
  providers.AddNamespace(WmiProviders::kDefaultNamespace);
  // The property list is given out of order; the answer sorts it. DeviceID is the key. The lambda
  // hands out copies of the five instances on every call.
  providers.Register(WmiProviders::kDefaultNamespace, "Test_Volume",
                     {{"Size", "Name", "FileSystem", "DriveType", "DeviceID"}, {"DeviceID"}, [=] { return std::vector<WmiInstance>{a, b, c, d, e}; }});
  return providers;
}

std::string DeviceIds(const WmiAnswer& answer) {
  std::string ids;
  // Concatenates DeviceIDs of rows 1 to RowCount() - 1, since row 0 is the header. An empty table
  // gives "".
  for (int row = 1; row < answer.table.RowCount(); ++row) ids += WmiValue(answer.table, "DeviceID", row);
  return ids;
}

TEST(WmiValueText, EachKindHasItsText) {
  struct Case {
    const char* name;
    WmiVariant value;
    const char* text;
  } cases[] = {
      {"null", V(), "NULL"},
      {"true", V::Boolean(true), "True"},
      {"false", V::Boolean(false), "False"},
      {"negative", V::Integer(-42), "-42"},
      {"largest unsigned", V::Unsigned(std::numeric_limits<uint64_t>::max()), "18446744073709551615"},
      {"real", V::Real(31.5), "31.5"},
      {"large real", V::Real(5.12e8), "512000000"},
      {"string", V::String("Disk #0, Partition #1"), "Disk #0, Partition #1"},
      {"embedded object", V::Object(), "<CIM Object>"},
      {"16-bit character", V::Char16(), "<16-bit character>"},
      {"array", V::Array({V::String("a"), V::Unsigned(1), V::Boolean(true), V()}), "a|1|True|NULL"},
      {"empty array", V::Array({}), ""},
  };
  // Reals print without an exponent or trailing zeros (5.12e8 gives 512000000). Array elements are
  // joined by '|', with NULL for null elements. An empty array prints as "".
  for (const Case& c : cases) EXPECT_EQ(c.value.Text(), c.text) << c.name;
}

TEST(WmiQuery, AnswerHasHeaderRowNumbersAndAlphabeticalProperties) {
  const WmiAnswer answer = WmiQuery(VolumeFixture(), "", "SELECT * FROM Test_Volume");
  EXPECT_EQ(answer.error, "");
  EXPECT_EQ(answer.instance_count, 5);
  EXPECT_EQ(answer.property_count, 5);
  ASSERT_EQ(answer.table.RowCount(), 6);
  // Row 0 is the header: "Instance", then the properties in alphabetical order. Column 0 of each
  // later row holds its 1-based instance number. So five instances make six rows.
  EXPECT_EQ(answer.table.cells[0], (std::vector<std::string>{"Instance", "DeviceID", "DriveType", "FileSystem", "Name", "Size"}));
  EXPECT_EQ(answer.table.cells[2], (std::vector<std::string>{"2", "b", "2", "NULL", "/media/usb", "9007199254740993"}));
  EXPECT_EQ(answer.table.cells[5][0], "5");
}

TEST(WmiQuery, PropertyListBringsTheKeyAlong) {
  // Lower-case keywords and property names are accepted. The key DeviceID is added though not
  // selected, and the header uses the declared spelling "Name".
  const WmiAnswer answer = WmiQuery(VolumeFixture(), "root\\cimv2", "select name FROM Test_Volume where DeviceID = 'c'");
  ASSERT_EQ(answer.property_count, 2);
  EXPECT_EQ(answer.table.cells[0], (std::vector<std::string>{"Instance", "DeviceID", "Name"}));
  EXPECT_EQ(answer.table.cells[1], (std::vector<std::string>{"1", "c", "/media/Card_1"}));
}

// Property names match regardless of case, and so do string comparisons ('EXT4' finds ext4). LIKE
// matches regardless of case too: % is any run and _ one character, so 'card__' needs exactly two
// more, matching Card_1. "= NULL" acts as IS NULL. A quoted '3' equals the number 3. Null values
// fail an ordering test such as > 'ext4'.
TEST(WmiQuery, WhereClauses) {
  struct Case {
    const char* where;
    const char* ids;
  } cases[] = {
      // AND binds tighter than OR: every fixed volume, removable ones with a file system.
      {"(DRIVETYPE = 3) OR (DRIVETYPE = 2) AND (FILESYSTEM IS NOT NULL)", "ace"},
      {"((DriveType = 3) OR (DriveType = 2)) AND (FileSystem IS NOT NULL)", "ac"},
      {"filesystem is null", "be"},
      {"FileSystem = NULL", "be"},
      {"FileSystem <> NULL", "acd"},
      {"FileSystem = 'EXT4'", "a"},
      {"Name LIKE '/media/%'", "bcd"},
      {"Name like '/MEDIA/card__'", "c"},
      {"Name NOT LIKE '%a%'", "ae"},
      {"Name = \"C:\\\\x\"", "e"},
      {"DriveType <> 3 AND NOT (DriveType = 5)", "bc"},
      {"DriveType > 2 AND DriveType < 5", "ae"},
      {"DriveType >= 3 AND DriveType <= 3", "ae"},
      {"DriveType = '3'", "ae"},
      {"DriveType != 2", "ade"},
      {"Size > 9007199254740992", "ab"},
      {"Size > 9007199254740993", "a"},
      {"FileSystem > 'ext4'", "cd"},
      {"DeviceID = 'zzz'", ""},
  };
  const WmiProviders providers = VolumeFixture();
  for (const Case& c : cases) {
    const WmiAnswer answer = WmiQuery(providers, "", std::string("SELECT * FROM Test_Volume WHERE ") + c.where);
    EXPECT_EQ(answer.error, "") << c.where;
    EXPECT_EQ(DeviceIds(answer), c.ids) << c.where;
  }
}

TEST(WmiQuery, NoMatchGivesPropertyCountZeroAndNoRows) {
  // With no match there is no header row either, and property_count is 0.
  const WmiAnswer answer = WmiQuery(VolumeFixture(), "", "SELECT * FROM Test_Volume WHERE DriveType = 4");
  EXPECT_EQ(answer.error, "");
  EXPECT_EQ(answer.instance_count, 0);
  EXPECT_EQ(answer.property_count, 0);
  EXPECT_EQ(answer.table.RowCount(), 0);
}

TEST(WmiQuery, FailuresCarryAnErrorAndAnEmptyTable) {
  struct Case {
    const char* name_space;
    const char* statement;
  } cases[] = {
      {"", ""},
      {"", "SELECT"},
      {"", "SELECT * FROM"},
      {"", "DELETE FROM Test_Volume"},
      {"", "SELECT * FROM Test_Volume WHERE"},
      {"", "SELECT * FROM Test_Volume WHERE (DriveType = 3"},
      {"", "SELECT * FROM Test_Volume WHERE Name = 'open"},
      {"", "SELECT * FROM Test_Volume WHERE Name LIKE 3"},
      {"", "SELECT * FROM Test_Volume WHERE DriveType < NULL"},
      {"", "SELECT * FROM Test_Volume WHERE DriveType = 3 extra"},
      {"", "SELECT * FROM Test_Volume WHERE Capacity > 0"},
      {"", "SELECT Capacity FROM Test_Volume"},
      {"", "SELECT * FROM Win32_Nothing"},
      {"root\\nowhere", "SELECT * FROM Test_Volume"},
  };
  const WmiProviders providers = VolumeFixture();
  for (const Case& c : cases) {
    // Every failure, whether syntax, an unknown property in the select list or WHERE, LIKE on a
    // number, ordering against NULL, an unknown class or an unknown namespace, gives an error
    // text, property_count -1 and an empty table.
    const WmiAnswer answer = WmiQuery(providers, c.name_space, c.statement);
    EXPECT_NE(answer.error, "") << c.statement;
    EXPECT_EQ(answer.property_count, -1) << c.statement;
    EXPECT_EQ(answer.instance_count, 0) << c.statement;
    EXPECT_EQ(answer.table.RowCount(), 0) << c.statement;
  }
}

// Builds the deep and long statements for the nesting test.
std::string Repeated(std::string_view piece, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += piece;
  return text;
}

// Nesting is read by recursion: past the limit the statement is refused
// instead of running out of stack. Long AND/OR chains do not nest.
TEST(WmiQuery, DeepNestingIsAnInvalidQueryAndLongChainsAreNot) {
  const WmiProviders providers = VolumeFixture();
  const std::string select = "SELECT DeviceID FROM Test_Volume WHERE ";
  // Wraps one comparison in depth pairs of brackets.
  const auto nested = [](int depth) { return Repeated("(", depth) + "DriveType = 3" + Repeated(")", depth); };
  struct Case {
    std::string statement;
    const char* ids;  // nullptr: refused
  } cases[] = {
      {select + nested(kMaxWqlNesting), "ae"},
      {select + Repeated("NOT ", kMaxWqlNesting - 1) + "(DriveType = 3)", "bcd"},
      {select + nested(kMaxWqlNesting + 1), nullptr},
      {select + Repeated("NOT ", kMaxWqlNesting + 1) + "DriveType = 3", nullptr},
      {select + Repeated("(", 40000), nullptr},
      {select + Repeated("NOT (", 20000), nullptr},
      {select + Repeated("DriveType = 9 OR ", 100000) + "DriveType = 5", "d"},
      {select + Repeated("DriveType > 1 AND ", 100000) + "DriveType < 3", "bc"},
  };
  for (const Case& c : cases) {
    const WmiAnswer answer = WmiQuery(providers, "", c.statement);
    SCOPED_TRACE(c.statement.substr(0, 80));
    if (c.ids == nullptr) {
      // rfind at position 0 checks that the error starts with the prefix.
      EXPECT_EQ(answer.error.rfind("Invalid query: ", 0), 0u) << answer.error;
      EXPECT_EQ(answer.property_count, -1);
      EXPECT_EQ(answer.table.RowCount(), 0);
    } else {
      EXPECT_EQ(answer.error, "");
      // 100000-term chains are accepted, since AND and OR terms in a row do not add nesting.
      EXPECT_EQ(DeviceIds(answer), c.ids);
    }
  }
}

TEST(WmiColumnAndValue, HeaderMatchesExactlyAndMissingNamesReadEmpty) {
  const WmiAnswer answer = WmiQuery(VolumeFixture(), "", "SELECT * FROM Test_Volume");
  // WmiColumn matches case-sensitively and gives 0 for a missing name. "Instance" also gives 0,
  // being column 0, so 0 alone cannot tell the two apart.
  EXPECT_EQ(WmiColumn(answer.table, "FileSystem"), 3);
  EXPECT_EQ(WmiColumn(answer.table, "filesystem"), 0);
  EXPECT_EQ(WmiColumn(answer.table, "Instance"), 0);
  EXPECT_EQ(WmiValue(answer.table, "Name", 1), "/");
  EXPECT_EQ(WmiValue(answer.table, "OSArchitecture", 1), "");
  // WmiValue gives "" for an unknown property, a row past the end or an empty table. An empty
  // string is therefore no proof of a missing value.
  EXPECT_EQ(WmiValue(answer.table, "Name", 9), "");
  EXPECT_EQ(WmiValue(WmiResultTable{}, "Name", 1), "");
}

}  // namespace
}  // namespace zv
