#include "widgets/screenshot.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QImage>
#include <QImageWriter>
#include <QSaveFile>
#include <QWidget>

#include "core/host.h"

namespace zv::ui {
namespace {

// Qt maps PNG "quality" q to zlib level (100 - q) * 9 / 91: 45 gives level 5.
constexpr int kPngQualityForLevel5 = 45;

}  // namespace

bool SavePicture(const QImage& image, const QString& path, QString* error) {
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) {
    if (error) *error = file.errorString();
    return false;
  }
  QImageWriter writer(&file, "png");
  writer.setQuality(kPngQualityForLevel5);
  if (!writer.write(image)) {
    if (error) *error = writer.errorString();
    file.cancelWriting();
    return false;
  }
  if (!file.commit()) {
    if (error) *error = file.errorString();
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
