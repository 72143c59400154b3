// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/mnemonics.h"

#include <QAbstractButton>
#include <QAction>
#include <QMap>
#include <QMenu>
#include <QMenuBar>
#include <QSet>
#include <QStackedWidget>
#include <QTabWidget>

namespace zv::ui {
namespace {

// The letter a caption's marker names, or a null QChar.
QChar MarkedLetter(const QString& caption) {
  for (int i = 0; i + 1 < caption.size(); ++i) {
    if (caption[i] != '&') continue;
    if (caption[i + 1] != '&') return caption[i + 1].toLower();
    ++i;
  }
  return {};
}

// `caption` with a marker before its first free letter, preferring the
// start of a word; the letter joins `taken`. With every letter of the
// caption taken (the many "4K" buttons of a page) it gets none: a letter
// underlined on two buttons at once promises a key that opens neither.
// Unchanged when the caption has no letter.
QString Marked(const QString& caption, QSet<QChar>& taken) {
  if (const QChar letter = MarkedLetter(caption); !letter.isNull()) {
    taken.insert(letter);
    return caption;
  }
  int chosen = -1;
  const auto choose = [&](bool word_starts_only, const QSet<QChar>& excluded) {
    for (int i = 0; i < caption.size() && chosen < 0; ++i) {
      const QChar c = caption[i];
      const bool word_start = i == 0 || !caption[i - 1].isLetterOrNumber();
      if (c.isLetterOrNumber() && c.unicode() < 128 && (word_start || !word_starts_only) && !excluded.contains(c.toLower()))
        chosen = i;
    }
  };
  choose(true, taken);
  if (chosen < 0) choose(false, taken);
  if (chosen < 0) return caption;
  taken.insert(caption[chosen].toLower());
  QString escaped = caption;
  escaped.replace("&", "&&");
  // Each '&' before the letter became two.
  const int shift = int(caption.left(chosen).count('&'));
  return escaped.insert(chosen + shift, '&');
}

void MarkMenu(QMenu* menu) {
  QSet<QChar> taken;
  for (QAction* action : menu->actions()) {
    if (action->isSeparator() || action->text().isEmpty()) continue;
    action->setText(Marked(action->text(), taken));
    if (action->menu()) MarkMenu(action->menu());
  }
}

// The page of a tab control the widget lies on, or the window.
const QWidget* Scope(const QWidget* widget) {
  for (const QWidget* w = widget; w && !w->isWindow(); w = w->parentWidget()) {
    const QWidget* parent = w->parentWidget();
    if (qobject_cast<const QStackedWidget*>(parent) && qobject_cast<const QTabWidget*>(parent->parentWidget())) return w;
  }
  return widget->window();
}

}  // namespace

QString WithoutMnemonic(const QString& caption) {
  QString plain;
  for (int i = 0; i < caption.size(); ++i) {
    if (caption[i] == '&' && i + 1 < caption.size()) ++i;
    plain += caption[i];
  }
  return plain;
}

void AssignMnemonics(QWidget* window) {
  QSet<QChar> menu_letters;
  for (QMenuBar* bar : window->findChildren<QMenuBar*>()) {
    if (bar->window() != window) continue;
    for (QAction* action : bar->actions()) {
      if (action->isSeparator() || action->text().isEmpty()) continue;
      action->setText(Marked(action->text(), menu_letters));
      if (action->menu()) MarkMenu(action->menu());
    }
  }
  QMap<const QWidget*, QSet<QChar>> scopes;
  for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
    if (button->window() != window || button->text().isEmpty()) continue;
    const QWidget* scope = Scope(button);
    if (!scopes.contains(scope)) scopes.insert(scope, menu_letters);
    button->setText(Marked(button->text(), scopes[scope]));
  }
}

}  // namespace zv::ui
