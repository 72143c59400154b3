#pragma once
// Reading an IOmeter result file (comma-separated text) into the rows the
// store keeps: one test per test line, each with its aggregate ("ALL")
// result rows. The reader only looks at bytes, so it runs on any input
// without a database.
//
// Lines end in CR LF, LF or CR. A UTF-8 byte-order mark is dropped, UTF-16
// text (with its mark) is read as such, and text that is not UTF-8 is read
// as Windows-1252, the code page IOmeter writes in; what is stored is UTF-8.

#include <string>
#include <string_view>
#include <vector>

#include "store/iometer_statements.h"

namespace zv::iometer {

struct IometerReadResult {
  store::IometerFileRows rows;
  // Empty when the whole file was read. Otherwise the value that could not
  // be converted, with its line and field counted from 1 as an editor and a
  // spreadsheet show them, and `rows` is to be discarded.
  std::string error;
};

IometerReadResult ReadIOmeterFile(std::string_view bytes);

// The fields of one line: split at every comma; a field that begins with a
// double quote runs to its closing quote (a doubled quote inside stands for
// one) and loses its quotes; an unclosed quote runs to the end of the line.
// An empty line has no fields.
std::vector<std::string> SplitIometerFields(std::string_view line);

}  // namespace zv::iometer
