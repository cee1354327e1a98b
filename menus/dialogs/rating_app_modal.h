#pragma once
// The request to rate the app ("prefab/RatingAppModal"), opened by the screen pacing while the app is not
// rated. One to three stars thank the parent and count as a rating; four or five open the store page behind
// the parental gate. The scene stays visible behind it with its buttons off.
//
// A tap on a star is taken only while nothing else runs: not during the star animation, not while the gate
// is up, not during the thank-you wait. So the gate opens once and the app is rated once.
#include <string>
#include <vector>

#include "core/ui/modal_dialog.h"
#include "menus/dialogs/rating_star_button.h"
#include "platform/runtime/object.h"
#include "platform/runtime/particles.h"
#include "platform/runtime/render.h"
#include "platform/runtime/sequence.h"
#include "platform/runtime/ui.h"

namespace rt {
class ExitPermit;
}

class RatingAppModal : public rt::Component {
 public:
  static constexpr const char* kTemplate = "prefab/RatingAppModal";
  static constexpr float kStarStepSeconds = 0.05f;
  static constexpr float kAfterStarsSeconds = 0.5f;
  static constexpr float kThanksSeconds = 3.0f;
  // Star indexes from this one on (four and five stars) go to the store page.
  static constexpr int kFirstStoreStar = 3;

  enum class Phase { Waiting, Animating, Gate, Thanks, Closed };

  rt::Ref<rt::Canvas> ModalCanvas;
  rt::Ref<rt::GameObject> ModalContainer;
  rt::Ref<rt::GameObject> Dialog;
  rt::Ref<rt::Button> ButtonClose;
  rt::Ref<rt::Text> Title;
  rt::Ref<rt::Text> Message;
  std::vector<rt::Ref<RatingStarButton>> Stars;
  rt::Ref<rt::ParticleSystem> SparkleEffect;
  rt::Ref<rt::GameObject> StarsContainer;  // carries the idle animation
  std::string url;

  void StarClicked(RatingStarButton* sender, const rt::EventArgs& = {});
  void ParentalControl();
  void RateApp(const rt::ExitPermit& permit);
  void LaunchRating(const rt::ExitPermit& permit) { RateApp(permit); }
  void ButtonClose_Clicked();
  void CloseDialog();

  Phase phase() const { return phase_; }

  void Start() override;
  void OnDestroy() override;

  static void Reflect(auto& t) {
    t.Field("ModalCanvas", &RatingAppModal::ModalCanvas);
    t.Field("ModalContainer", &RatingAppModal::ModalContainer);
    t.Field("Dialog", &RatingAppModal::Dialog);
    t.Field("ButtonClose", &RatingAppModal::ButtonClose);
    t.Field("Title", &RatingAppModal::Title);
    t.Field("Message", &RatingAppModal::Message);
    t.Field("Stars", &RatingAppModal::Stars);
    t.Field("SparkleEffect", &RatingAppModal::SparkleEffect);
    t.Field("StarsContainer", &RatingAppModal::StarsContainer);
    t.Method("ButtonClose_Clicked", &RatingAppModal::ButtonClose_Clicked);
  }

 private:
  rt::Seq StarAnimation(int index);
  void StopIdleAnimation();

  ModalSession modal_;
  Phase phase_ = Phase::Waiting;
};
