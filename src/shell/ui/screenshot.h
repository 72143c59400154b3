#pragma once
// Pictures of a window: painted by the window itself into PNG data at zlib
// level 5, whatever extension the user chose.

#include <QString>

class QWidget;

namespace zv {
class Host;
}

namespace zv::ui {

bool SaveWidgetPicture(QWidget& widget, const QString& path);

// The "Save filename" dialog with the proposed name and the filter, then the
// picture; a cancelled dialog saves nothing, a failed save is shown.
void AskAndSaveWidgetPicture(QWidget& widget, const QString& proposed_name, const QString& filter, Host& host);

}  // namespace zv::ui
