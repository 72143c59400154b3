// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Pictures of a window: painted by the window itself into PNG data at zlib
// level 5, whatever extension the user chose. The data goes to a temporary
// file beside the target, renamed over it once complete, so a failed save
// never leaves a cut picture or destroys the one that was there, and a link
// at the target is replaced, never followed (see platform/replace_file.h).

#include <QString>

class QImage;
class QWidget;

namespace zv {
class Host;
}

namespace zv::ui {

// False when the picture can't be saved, with the reason in `error`.
bool SavePicture(const QImage& image, const QString& path, QString* error = nullptr);
bool SaveWidgetPicture(QWidget& widget, const QString& path);

// The "Save filename" dialog with the proposed name and the filter, then the
// picture; a cancelled dialog saves nothing, a failed save is shown.
void AskAndSaveWidgetPicture(QWidget& widget, const QString& proposed_name, const QString& filter, Host& host);

}  // namespace zv::ui
