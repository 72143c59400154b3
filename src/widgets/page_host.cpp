// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/page_host.h"

namespace zv::ui {

void PageEvents::Follow(QObject* page, News news, std::function<void()> handler) {
  // With the page as the connection's context, the connection ends with the page; a news that
  // already came also queues the handler for Placed.
  connect(this, news, page, handler);
  if (Came(news)) missed_.emplace_back(page, std::move(handler));
}

void PageEvents::Placed(QObject* page) {
  // Handlers are moved out and run only after erase_if, so one that calls Follow again cannot grow
  // missed_ while it is walked.
  std::vector<std::function<void()>> handlers;
  std::erase_if(missed_, [&](auto& entry) {
    if (entry.first != page) return false;
    handlers.push_back(std::move(entry.second));
    return true;
  });
  for (const std::function<void()>& handler : handlers) handler();
}

void PageEvents::Tell(News news) {
  (news == &PageEvents::settingsLoaded ? settings_loaded_ : drive_described_) = true;
  emit(this->*news)();
}

// Any news other than settingsLoaded is read as driveDescribed.
bool PageEvents::Came(News news) const {
  return news == &PageEvents::settingsLoaded ? settings_loaded_ : drive_described_;
}

}  // namespace zv::ui
