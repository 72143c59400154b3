// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/screenshot.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QImage>
#include <QImageWriter>
#include <QBuffer>
#include <QWidget>

#include "core/host.h"
#include "platform/replace_file.h"

namespace zv::ui {
namespace {

// Qt maps PNG "quality" q to zlib level (100 - q) * 9 / 91: 45 gives level 5.
constexpr int kPngQualityForLevel5 = 45;

}  // namespace

bool SavePicture(const QImage& image, const QString& path, QString* error) {
  // Encoded in memory, then put in place by our own replace: a writer that
  // opens the path would follow a link planted there.
  QBuffer encoded;
  encoded.open(QIODevice::WriteOnly);
  QImageWriter writer(&encoded, "png");
  writer.setQuality(kPngQualityForLevel5);
  if (!writer.write(image)) {
    if (error) *error = writer.errorString();
    return false;
  }
  const QByteArray& bytes = encoded.data();
  try {
    ReplaceFileContents(path.toStdString(), std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
  } catch (const std::system_error& failure) {
    if (error) *error = QString::fromStdString(failure.what());
    return false;
  }
  return true;
}

bool SaveWidgetPicture(QWidget& widget, const QString& path) { return SavePicture(widget.grab().toImage(), path); }

void AskAndSaveWidgetPicture(QWidget& widget, const QString& proposed_name, const QString& filter, Host& host) {
  QFileDialog dialog(&widget, "Save filename", proposed_name, filter);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setDefaultSuffix("png");
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
  // Let the dialog vanish before the window is painted into the picture.
  QCoreApplication::processEvents();
  const QString path = dialog.selectedFiles().first();
  if (!SaveWidgetPicture(widget, path)) host.ShowError("The screenshot could not be saved to " + path.toStdString());
}

}  // namespace zv::ui
