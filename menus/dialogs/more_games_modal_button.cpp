/*
 * Builds the app's store address once on waking and hands it to the subscribers on a tap, after
 * logging the app's own event if it has one.
 */
#include "menus/dialogs/more_games_modal_button.h"

#include "menus/dialogs/store_links.h"
#include "services/analytics/analytics_manager.h"

void MoreGamesModalButton::Awake() { url = store_links::OtherAppUrl(AndroidAppID); }

void MoreGamesModalButton::OnDestroy() { OnRequestDownloadApp.Clear(); }

void MoreGamesModalButton::DownloadClicked() {
  if (!EventToLogOnClick.empty()) AnalyticsManager::LogEvent(EventToLogOnClick);
  OnRequestDownloadApp.Raise(this, RequestDownloadAppArgs{url});
}
