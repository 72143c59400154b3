#include "widgets/qt_strings.h"

namespace zv::ui {

QString ToQString(std::string_view text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }

}  // namespace zv::ui
