// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/desktop_manners.h"

#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QKeyEvent>
#include <QPointer>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>

#include "widgets/screen_fit.h"

namespace zv::ui {
namespace {

// A control whose value a wheel turn changes. Scroll bars are left alone:
// turning the wheel over one is how it is meant to be used.
bool TurnsWithTheWheel(const QObject* object) {
  if (qobject_cast<const QScrollBar*>(object)) return false;
  return qobject_cast<const QAbstractSpinBox*>(object) || qobject_cast<const QComboBox*>(object) ||
         qobject_cast<const QAbstractSlider*>(object);
}

// Menus, lists' drop-downs, tooltips: windows that go by themselves.
bool IsTransient(const QWidget& window) {
  const Qt::WindowType type = window.windowType();
  return type == Qt::Popup || type == Qt::ToolTip || type == Qt::SplashScreen;
}

QAbstractScrollArea* ScrollAreaAround(QWidget* widget) {
  for (QWidget* w = widget->parentWidget(); w; w = w->parentWidget())
    if (auto* area = qobject_cast<QAbstractScrollArea*>(w)) return area;
  return nullptr;
}

void TakeNoFocusByWheel(QWidget& control) {
  if (TurnsWithTheWheel(&control) && control.focusPolicy() == Qt::WheelFocus) control.setFocusPolicy(Qt::StrongFocus);
}

class DesktopManners : public QObject {
 public:
  explicit DesktopManners(QObject* parent) : QObject(parent) {}
  void SetMainWindow(QWidget& window) { main_window_ = &window; }

 protected:
  bool eventFilter(QObject* object, QEvent* event) override {
    switch (event->type()) {
      case QEvent::Polish:
        if (auto* control = qobject_cast<QWidget*>(object)) TakeNoFocusByWheel(*control);
        return false;
      case QEvent::Wheel: {
        auto* control = qobject_cast<QWidget*>(object);
        if (!control || !TurnsWithTheWheel(control) || control->hasFocus()) return false;
        if (QAbstractScrollArea* area = ScrollAreaAround(control)) QCoreApplication::sendEvent(area->viewport(), event);
        return true;
      }
      case QEvent::Show: {
        // Every window within the screen, also those sized for a bigger one
        // or opened at scale 2; again once the window manager has framed it.
        auto* window = qobject_cast<QWidget*>(object);
        if (!window || !window->isWindow() || IsTransient(*window)) return false;
        if (window->screen()) window->resize(window->size().boundedTo(window->screen()->availableGeometry().size()));
        for (int delay_ms : {0, 250})
          QTimer::singleShot(delay_ms, window, [window] { KeepFrameOnScreen(*window); });
        return false;
      }
      case QEvent::KeyPress: {
        // Seen here once no control of the window took the key.
        auto* window = qobject_cast<QWidget*>(object);
        const auto* key = static_cast<QKeyEvent*>(event);
        if (!window || !window->isWindow() || key->key() != Qt::Key_Escape || key->modifiers() != Qt::NoModifier)
          return false;
        if (window == main_window_ || qobject_cast<QDialog*>(window) || IsTransient(*window)) return false;
        window->close();
        return true;
      }
      default:
        return false;
    }
  }

 private:
  QPointer<QWidget> main_window_;
};

}  // namespace

void KeepDesktopManners(QWidget& main_window) {
  static QPointer<DesktopManners> manners;
  if (!manners) {
    manners = new DesktopManners(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(manners);
    // Those polished before the filter came.
    for (QWidget* widget : QApplication::allWidgets()) TakeNoFocusByWheel(*widget);
  }
  manners->SetMainWindow(main_window);
}

}  // namespace zv::ui
