/*
 * Fills the dialog with app buttons and leads a tap on one of them to its store page. Start runs
 * LoadButtons as a sequence that pairs templates with places and pops the copies in one after
 * another, so taps can arrive while it is still at work. A tap stores its address in urlToOpen and
 * asks the gate, which either calls DownloadApp, ending in CloseDialog, or gives the buttons back.
 * The flags gateOpen_ and closed_ decide between them which clicks are still taken.
 */
#include "menus/dialogs/more_games_modal.h"

#include "audio/sound_manager.h"
#include "core/dialogs/parental_control_controller.h"
#include "core/game_configuration.h"
#include "core/ui/ui_helper.h"
#include "menus/dialogs/store_links.h"
#include "platform/runtime/log.h"
#include "platform/runtime/runtime.h"
#include "platform/runtime/tween.h"
#include "services/analytics/analytics_manager.h"

namespace more_games_modal {

void Tick() {
  if (auto* s = SoundManager::instance.get()) s->PlayTick();
}

}  // namespace more_games_modal

namespace {

// A copy of `original` where the place `holder` is, under the place's parent. UI places hand over their anchors
// and anchored position, which hold even before the dialog has been laid out for the first time.
rt::GameObject* PlaceCopy(rt::Runtime& runtime, rt::GameObject* original, rt::GameObject* holder) {
  auto* place = holder->GetComponent<rt::RectTransform>();
  // Anchors can be copied only if both sides have a RectTransform; otherwise the copy is made at
  // the holder's position.
  if (!place || !original->GetComponent<rt::RectTransform>())
    return runtime.Instantiate(original, holder->transform().position(), holder->parentObject());
  rt::GameObject* copy = runtime.Instantiate(original, holder->parentObject());
  if (auto* r = copy ? copy->GetComponent<rt::RectTransform>() : nullptr) {
    r->anchorMin = place->anchorMin;
    r->anchorMax = place->anchorMax;
    r->SetAnchoredPosition(place->anchoredPosition);
  }
  return copy;
}

}  // namespace

void MoreGamesModal::Start() {
  UIHelper::ConfigureCanvasForModal(ModalCanvas.get(), "modal1");
  modal_.Opened(ModalBackdrop::DisableSceneButtons, gameObject());
  StartSequence(LoadButtons());
}

void MoreGamesModal::OnDestroy() { modal_.Abandon(); }

rt::Seq MoreGamesModal::LoadButtons() {
  ButtonHolders.clear();
  if (rt::GameObject* holders = ButtonHoldersAndroid.get()) {
    holders->Walk([&](rt::GameObject& o) {
      if (&o != holders) ButtonHolders.emplace_back(&o);
      return true;
    });
  }
  const std::string ownId = GameConfiguration::AppId();
  rt::Runtime& runtime = rt::Runtime::Current();
  // Counted apart from i, because a skipped template uses up no place: with the templates A, this
  // app, B and two holders, A goes to holder 0 and B to holder 1.
  size_t place = 0;
  for (size_t i = 0; i < ButtonPrefabs.size() && place < ButtonHolders.size(); ++i) {
    rt::GameObject* original = ButtonPrefabs[i].Get();
    auto* app = original ? original->GetComponent<MoreGamesModalButton>() : nullptr;
    if (!app) {
      rt::LogWarningf("More games: button template {} is missing or has no MoreGamesModalButton", i);
      continue;
    }
    if (app->AndroidAppID == ownId) continue;
    rt::GameObject* holder = ButtonHolders[place++].get();
    if (!holder) continue;
    rt::GameObject* copy = PlaceCopy(runtime, original, holder);
    auto* button = copy ? copy->GetComponent<MoreGamesModalButton>() : nullptr;
    if (!button) continue;
    // Subscribed before the wait below, so a tap during the pop-in is already heard.
    button->OnRequestDownloadApp.Subscribe(this, &MoreGamesModal::Button_OnRequestDownloadApp);
    buttons_.emplace_back(button);
    // A button that pops in while the gate is up stays off like the rest of the dialog.
    if (gateOpen_) UIHelper::DisableButtonsInComponent(copy);
    // The copy grows from nothing, and the wait lasts as long as the tween, so the plop and the
    // next button come when this one has its full size.
    copy->transform().SetLocalScale(0.0f);
    rt::Tweens().Scale(copy, 1.0f, kPopSeconds).SetEase(rt::Ease::OutCubic).SetLink(this);
    co_await rt::Wait(kPopSeconds);
    if (auto* s = SoundManager::instance.get()) s->PlayPlop();
  }
}

void MoreGamesModal::Button_OnRequestDownloadApp(MoreGamesModalButton*, const RequestDownloadAppArgs& e) {
  // A second tap while the gate is up would replace urlToOpen, which DownloadApp reads only after
  // the gate has answered.
  if (gateOpen_ || closed_) return;
  urlToOpen = e.AppUrl;
  more_games_modal::Tick();
  ParentalControl();
}

void MoreGamesModal::ParentalControl() {
  // Raised before the request, so LoadButtons switches off whatever it adds while the gate waits.
  gateOpen_ = true;
  UIHelper::DisableButtonsInComponent(gameObject());
  ParentalControlController::Request(
      this, [this](const rt::ExitPermit& permit) { DownloadApp(permit); },
      [this] {
        gateOpen_ = false;
        UIHelper::EnableButtonsInComponent(gameObject());
      });
}

void MoreGamesModal::DownloadApp(const rt::ExitPermit& permit) {
  if (closed_) return;
  UIHelper::DisableButtonsInComponent(gameObject());
  if (urlToOpen.empty()) {
    store_links::OpenStorePage(permit, urlToOpen);  // logs that there is nothing to open
  } else {
    AnalyticsManager::LogNewAppDownload();
    store_links::OpenStorePage(permit, urlToOpen);
  }
  CloseDialog();
}

void MoreGamesModal::ButtonClose_Clicked() {
  if (closed_ || gateOpen_) return;
  more_games_modal::Tick();
  CloseDialog();
}

void MoreGamesModal::CloseDialog() {
  if (closed_) return;
  // Set first, so a click or a gate answer that arrives before the object is gone does nothing.
  closed_ = true;
  modal_.CloseAndDestroy();
  rt::Runtime::Current().resources().ReleaseUnused();
}
