/*
 * Runs the rating dialog as a state machine in phase_. A star tap leads from Waiting to Animating,
 * and StarAnimation then branches on the star's index: a low rating is recorded at once and ends
 * in a timed thank-you, a high one goes through ParentalControl. There RateApp records the rating
 * only once the gate has handed over a permit, while a refusal leads back to Waiting.
 */
#include "menus/dialogs/rating_app_modal.h"

#include <algorithm>

#include "audio/sound_manager.h"
#include "core/dialogs/parental_control_controller.h"
#include "core/game_configuration.h"
#include "core/game_master.h"
#include "core/ui/ui_helper.h"
#include "menus/dialogs/dialog_texts.h"
#include "menus/dialogs/store_links.h"
#include "platform/runtime/animator.h"
#include "platform/runtime/log.h"
#include "platform/runtime/runtime.h"

namespace rating_app_modal {

void Tick() {
  if (auto* s = SoundManager::instance.get()) s->PlayTick();
}

}  // namespace rating_app_modal

void RatingAppModal::Start() {
  UIHelper::ConfigureCanvasForModal(ModalCanvas.get(), "modal1");
  modal_.Opened(ModalBackdrop::DisableSceneButtons, gameObject());
  dialog_texts::SetTranslated(Title.get(), "Rating_Title", {GameConfiguration::AppCompleteName()});
  url = store_links::RatingUrl();
  for (auto& star : Stars)
    if (auto* s = star.get()) s->OnStarClicked.Subscribe(this, &RatingAppModal::StarClicked);
}

void RatingAppModal::OnDestroy() { modal_.Abandon(); }

// The idle animation switches the stars on and off by itself, so left running it would overwrite
// the rating that StarAnimation lights.
void RatingAppModal::StopIdleAnimation() {
  rt::GameObject* container = StarsContainer.get();
  if (!container) return;
  if (auto* animator = container->GetComponent<rt::Animator>()) animator->SetEnabled(false);
  if (auto* effect = SparkleEffect.get()) effect->Stop();
}

void RatingAppModal::StarClicked(RatingStarButton* sender, const rt::EventArgs&) {
  if (phase_ != Phase::Waiting) return;
  auto it = std::find_if(Stars.begin(), Stars.end(), [sender](const rt::Ref<RatingStarButton>& s) { return s.get() == sender; });
  // A null sender is refused separately, since it would match an empty entry in Stars.
  if (!sender || it == Stars.end()) {
    rt::LogWarning("Rating: a star that is not one of the dialog's stars was tapped");
    return;
  }
  phase_ = Phase::Animating;
  StopIdleAnimation();
  // After a refused gate the earlier rating is still lit; without this, a new tap on the second
  // star could leave five burning.
  for (auto& star : Stars)
    if (auto* s = star.get()) s->SetOn(false);
  rating_app_modal::Tick();
  StartSequence(StarAnimation(static_cast<int>(it - Stars.begin())));
}

rt::Seq RatingAppModal::StarAnimation(int index) {
  if (auto* effect = SparkleEffect.get()) {
    if (auto* star = Stars[index].get()) {
      // The effect takes over the star's x and y but keeps its own depth.
      rt::Vec3 at = star->transform().position();
      rt::Vec3 p = effect->transform().position();
      effect->transform().SetPosition({at.x, at.y, p.z});
    }
    effect->Play();
  }
  // A tap on the fourth star gives index 3: four stars light up 0.05 s apart, and with the 0.5 s
  // pause the gate is asked for after about 0.7 s.
  for (int i = 0; i <= index; ++i) {
    if (auto* s = Stars[i].get()) s->SetOn(true);
    co_await rt::Wait(kStarStepSeconds);
  }
  co_await rt::Wait(kAfterStarsSeconds);

  if (index >= kFirstStoreStar) {
    ParentalControl();
    co_return;
  }
  // Recorded before the thank-you wait, so closing the dialog during it does not lose the rating.
  if (auto* gm = GameMaster::instance.get()) gm->MarkAppAsRated();
  phase_ = Phase::Thanks;
  dialog_texts::SetTranslated(Title.get(), "Rating_ThankYou");
  dialog_texts::SetTranslated(Message.get(), "Rating_RatingReceived");
  if (auto* container = StarsContainer.get()) container->SetActive(false);
  co_await rt::Wait(kThanksSeconds);
  CloseDialog();
}

void RatingAppModal::ParentalControl() {
  phase_ = Phase::Gate;
  UIHelper::DisableButtonsInComponent(gameObject());
  ParentalControlController::Request(
      this,
      [this](const rt::ExitPermit& permit) {
        UIHelper::EnableButtonsInComponent(gameObject());
        RateApp(permit);
      },
      [this] {
        // The stars stay as rated; another tap may try again.
        UIHelper::EnableButtonsInComponent(gameObject());
        phase_ = Phase::Waiting;
      });
}

void RatingAppModal::RateApp(const rt::ExitPermit& permit) {
  if (phase_ == Phase::Closed) return;
  if (auto* gm = GameMaster::instance.get()) gm->MarkAppAsRated();
  phase_ = Phase::Closed;
  // Closing and destroying are separate steps here, unlike in CloseDialog, so the page is opened
  // in between, while this object still holds url.
  modal_.Close();
  store_links::OpenStorePage(permit, url);
  rt::Runtime& runtime = rt::Runtime::Current();
  runtime.Destroy(gameObject());
  runtime.resources().ReleaseUnused();
}

void RatingAppModal::ButtonClose_Clicked() {
  // The close button works during the star animation and the thank-you, but not under the gate,
  // whose answer decides the next phase.
  if (phase_ == Phase::Closed || phase_ == Phase::Gate) return;
  rating_app_modal::Tick();
  CloseDialog();
}

void RatingAppModal::CloseDialog() {
  if (phase_ == Phase::Closed) return;
  phase_ = Phase::Closed;
  modal_.CloseAndDestroy();
  rt::Runtime::Current().resources().ReleaseUnused();
}
