#pragma once
// The menu's more-games button: its face cycles through pictures of the maker's other apps (fading each in,
// holding it, fading it out), and a badge shows while the list has more apps than the user has seen. A tap
// opens the more-games dialog. With no pictures there is neither an animation nor a badge.
//
// The face is a SpriteRenderer; the badge is any object (shown or hidden as a whole).
#include <memory>
#include <vector>

#include "platform/runtime/object.h"
#include "platform/runtime/render.h"
#include "platform/runtime/resources.h"
#include "platform/runtime/sequence.h"
#include "platform/runtime/ui.h"

class MoreGamesButtonController : public rt::Component {
 public:
  static constexpr const char* kDialogTemplate = "prefab/MoreGamesModal";
  static constexpr float kFadeSeconds = 0.5f;
  static constexpr float kHoldSeconds = 3.5f;
  static constexpr float kGapSeconds = 0.5f;

  rt::Ref<rt::Canvas> Canvas;
  std::vector<std::shared_ptr<rt::SpriteAsset>> ButtonImages;  // one per other app
  rt::Ref<rt::SpriteRenderer> SpriteRenderer;                  // the button face
  rt::Ref<rt::GameObject> Notification;                        // the badge

  void Button_Clicked();

  void Start() override;

  static void Reflect(auto& t) {
    t.Field("Canvas", &MoreGamesButtonController::Canvas);
    t.Field("ButtonImages", &MoreGamesButtonController::ButtonImages);
    t.Field("SpriteRenderer", &MoreGamesButtonController::SpriteRenderer);
    t.Field("Notification", &MoreGamesButtonController::Notification);
    t.Method("Button_Clicked", &MoreGamesButtonController::Button_Clicked);
  }

 private:
  rt::Seq FaceAnimation();
  void Fade(float alpha);
};
