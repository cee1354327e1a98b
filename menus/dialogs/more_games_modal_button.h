#pragma once
// One of the maker's other apps in the more-games dialog. The templates are the app owner's data: the app's
// store identifier, its picture, and the analytics event to log on a tap (may be empty).
#include <string>

#include "platform/runtime/event.h"
#include "platform/runtime/object.h"

struct RequestDownloadAppArgs {
  std::string AppUrl;
};

class MoreGamesModalButton : public rt::Component {
 public:
  std::string AndroidAppID;
  std::string EventToLogOnClick;
  std::string url;  // the app's store page, built when the button wakes
  rt::Event<MoreGamesModalButton*, RequestDownloadAppArgs> OnRequestDownloadApp;

  // Bound to the button's click.
  void DownloadClicked();

  void Awake() override;
  void OnDestroy() override;

  static void Reflect(auto& t) {
    t.Field("AndroidAppID", &MoreGamesModalButton::AndroidAppID);
    t.Field("EventToLogOnClick", &MoreGamesModalButton::EventToLogOnClick);
    t.Method("DownloadClicked", &MoreGamesModalButton::DownloadClicked);
  }
};
