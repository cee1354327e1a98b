#pragma once
// The progress screen every finished game opens through ProgressionManager::GameCompleted (templates
// "prefab/UserProgress" and "prefab/UserProgressPortrait").
//
// It adds the game's points, fills the bar from the level's old share to its new one and then either shows the
// Next button, closes by itself (no callback), or, when the level is complete, opens the gift: the dialog's
// animator plays "AbrirRegalo" and the gift's own animator "AnimateOpening"; the opening clip calls
// PlaySnareRoll and PlayStickerAnimation as animation events, the new sticker grows over the gift, says its
// name and flies into the album button, and the dialog closes. At the last level it shows only the dimmed
// screen and the round Next button and adds nothing.
//
// Closing happens once whatever asks for it (Next, round Next, the automatic close, the end of the fly-away):
// the game's callback runs exactly once, after the points are stored. A dialog destroyed without closing (its
// scene went away) does not call back into the game that no longer exists.
#include <memory>
#include <vector>

#include "platform/runtime/animator.h"
#include "platform/runtime/event.h"
#include "platform/runtime/object.h"
#include "platform/runtime/particles.h"
#include "platform/runtime/registry.h"
#include "platform/runtime/resources.h"
#include "platform/runtime/sequence.h"
#include "core/ui/modal_dialog.h"
#include "platform/runtime/ui.h"
#include "progress/progress_bar_controller.h"

class Sticker;

class UserProgressController : public rt::Component {
 public:
  // Set in the template.
  rt::Ref<rt::Canvas> ModalCanvas;
  rt::Ref<rt::GameObject> ModalContainer;
  rt::Ref<rt::GameObject> Overlay;         // dark full-screen sprite or image
  rt::Ref<rt::GameObject> Title;           // receives the localized title picture
  rt::Ref<rt::GameObject> StickersButton;  // the album button the sticker flies into
  rt::Ref<rt::Button> NextButton;          // revealed by its animator's "Show" trigger
  rt::Ref<rt::GameObject> Regalo;          // the gift box, with its own animator
  rt::Ref<ProgressBarController> ProgressBar;
  std::shared_ptr<rt::AudioClip> SnareRoll;
  std::shared_ptr<rt::AudioClip> WaterDripAudio;
  rt::Ref<rt::Button> CircleNextButton;
  std::vector<rt::Ref<rt::ParticleSystem>> Confetti;

  // Set by the code.
  float StartProgress = 0;
  float FinalProgress = 0;
  int Points = 0;
  // The game's callback, subscribed by GameCompleted; raised once when the dialog closes.
  rt::Signal OnProgressUpdated;

  static constexpr const char* kTitleSprite = "userProgress/label";
  static constexpr float kOverlayAlpha = 0.8f;
  static constexpr float kAutoCloseSeconds = 0.8f;

  Sticker* sticker() const { return sticker_.get(); }
  bool IsClosed() const { return closed_; }

  // The Next and round Next buttons.
  void NextClicked();
  // Animation events of the gift opening.
  void PlaySnareRoll();
  void PlayStickerAnimation();

  void Start() override;
  void OnDestroy() override;

  static void Reflect(auto& t) {
    t.Field("ModalCanvas", &UserProgressController::ModalCanvas);
    t.Field("ModalContainer", &UserProgressController::ModalContainer);
    t.Field("Overlay", &UserProgressController::Overlay);
    t.Field("Title", &UserProgressController::Title);
    t.Field("StickersButton", &UserProgressController::StickersButton);
    t.Field("NextButton", &UserProgressController::NextButton);
    t.Field("Regalo", &UserProgressController::Regalo);
    t.Field("ProgressBar", &UserProgressController::ProgressBar);
    t.Field("SnareRoll", &UserProgressController::SnareRoll);
    t.Field("WaterDripAudio", &UserProgressController::WaterDripAudio);
    t.Field("CircleNextButton", &UserProgressController::CircleNextButton);
    t.Field("Confetti", &UserProgressController::Confetti);
    t.Method("NextClicked", &UserProgressController::NextClicked);
    t.Method("PlaySnareRoll", &UserProgressController::PlaySnareRoll);
    t.Method("PlayStickerAnimation", &UserProgressController::PlayStickerAnimation);
  }

 private:
  void ShowFinalState();
  void PrepareSticker();
  void Show();
  void OpenGift();
  void Close();
  rt::Seq CloseAfter(float seconds);
  rt::Seq FlyAway();
  void ProgressBar_OnProgressUpdated(ProgressBarController* sender, const rt::EventArgs& args);
  void Sticker_OnStickerAnimationFinished(Sticker* sender, const rt::EventArgs& args);

  ModalSession modal_;
  rt::Ref<rt::Animator> animator_;
  rt::Ref<Sticker> sticker_;
  bool hasCallback_ = false;
  bool stickerAnimationStarted_ = false;
  bool closed_ = false;
};
