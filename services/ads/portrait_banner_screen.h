#pragma once
// Reserves room for a bottom banner on a portrait screen and asks for a portrait banner when the screen starts.
#include "platform/runtime/object.h"
#include "platform/runtime/ref.h"
#include "platform/runtime/ui.h"

class PortraitBannerScreen : public rt::Component {
 public:
  rt::Ref<rt::RectTransform> Content;  // the screen's content area (set in the scene)
  rt::Ref<rt::RectTransform> Banner;   // a placeholder the height of a banner (set in the scene)
  bool KeepHeight = false;             // the content keeps its full height under the banner
  bool IsBannerVisible = false;        // whether this screen asked for a banner

  void Start() override;
  void ShowBanner();

  static void Reflect(auto& t) {
    t.Field("Content", &PortraitBannerScreen::Content);
    t.Field("Banner", &PortraitBannerScreen::Banner);
    t.Field("KeepHeight", &PortraitBannerScreen::KeepHeight);
  }
};
