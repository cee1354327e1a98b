#pragma once
// One sticker on screen (template "stickersAlbum/Sticker"): its picture when earned, a holder silhouette when
// not, its spoken name, and the tap sequence of the album (the sticker grows in the middle of the screen, says
// its name and goes back).
//
// The sticker is made of sprites in world space so that it can sit in the album's scroll strips, in the progress
// screen and in the gift alike. A tap is a press and release on its collider that did not move farther than the
// scroll views' drag threshold, so dragging the album's strip never taps the sticker under the finger.
#include <memory>
#include <string>

#include "platform/runtime/event.h"
#include "platform/runtime/math.h"
#include "platform/runtime/object.h"
#include "platform/runtime/registry.h"
#include "platform/runtime/render.h"
#include "platform/runtime/resources.h"
#include "platform/runtime/sequence.h"

class Sticker : public rt::Component {
 public:
  // Set in the template.
  rt::Ref<rt::SpriteRenderer> Holder;
  rt::Ref<rt::SpriteRenderer> RewardedHolder;
  rt::Ref<rt::SpriteRenderer> StickerImage;

  // Copied from the catalogue entry.
  std::string ImagePath;
  std::string AudioPath;
  bool UseRewardedHolder = false;

  bool ButtonEnabled = false;

  rt::Event<Sticker*> OnStickerClicked;
  rt::Event<Sticker*> OnStickerClosed;
  rt::Event<Sticker*> OnLockedStickerClicked;
  rt::Event<Sticker*> OnStickerAnimationFinished;

  static constexpr const char* kImageFolder = "stickersAlbum/";
  static constexpr float kTapMoveSeconds = 0.3f;
  static constexpr float kTapScale = 2.0f;
  static constexpr float kSilentAnimationSeconds = 1.0f;

  bool Unlocked() const { return unlocked_; }
  // Shows the holder (false) or the picture (true); taps are handled exactly when earned.
  void SetUnlocked(bool unlocked);

  // Plays the sticker's name once on the effects source and waits its length (1 s without a sound), then
  // raises OnStickerAnimationFinished.
  rt::Seq AnimateSticker();
  // Every sprite of the sticker on the layer "PuzzleElements", "modal1" or "Holders".
  void BringToFront();
  void BringToModal1();
  void SendToBack();
  void SetSortingLayer(const std::string& layer);

  // The tap handler: ignored unless ButtonEnabled.
  void StickerClicked();

  const std::shared_ptr<rt::AudioClip>& sound() const { return sound_; }

  void Start() override;
  void OnMouseDown() override;
  void OnMouseUp() override;

  static void Reflect(auto& t) {
    t.Field("Holder", &Sticker::Holder);
    t.Field("RewardedHolder", &Sticker::RewardedHolder);
    t.Field("StickerImage", &Sticker::StickerImage);
    t.Field("ButtonEnabled", &Sticker::ButtonEnabled);
    t.Method("StickerClicked", &Sticker::StickerClicked);
  }

 private:
  void ShowState();
  rt::Seq TapSequence();

  bool unlocked_ = false;
  bool shown_ = false;
  bool pressed_ = false;
  bool tapRunning_ = false;
  std::shared_ptr<rt::AudioClip> sound_;
  rt::Vec3 initialPosition_{};
};
