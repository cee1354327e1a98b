/*
 * Runs two advertising dialogs on one set of animation and gate helpers. Awake shrinks the parts
 * to zero scale and ShowDialog grows them one after another. A download tap goes through the
 * parental gate, whose permit is handed on to open the store page, while a close tap needs no
 * gate. Two flags keep the order: gateOpen_ makes both buttons do nothing while the gate is up,
 * and closed_ lets only the first of download or close finish the dialog.
 */
#include "menus/dialogs/drawing_game_app_dialog.h"

#include <functional>

#include "audio/sound_manager.h"
#include "core/dialogs/parental_control_controller.h"
#include "core/game_configuration.h"
#include "core/ui/ui_helper.h"
#include "menus/dialogs/store_links.h"
#include "platform/runtime/runtime.h"
#include "platform/runtime/tween.h"
#include "services/ads/ads_manager.h"
#include "services/analytics/analytics_manager.h"

namespace drawing_game_app_dialog {

void Tick() {
  if (auto* s = SoundManager::instance.get()) s->PlayTick();
}

void ScaleToZero(rt::GameObject* o) {
  if (o) o->transform().SetLocalScale(0.0f);
}

// Grows an object to full size with the dialog's bounce, as one of `owner`'s own animations.
rt::TweenHandle Grow(rt::GameObject* o, rt::Component* owner) {
  // The empty handle tells Show that there is no animation to wait for.
  if (!o) return {};
  return rt::Tweens().Scale(o, 1.0f, kGrowSeconds).SetEase(rt::Ease::OutBounce).SetId(kTweenId).SetLink(owner);
}

// The panel grows, then the close button, and (when there is one) the download button a little later.
void Show(rt::Component* owner, rt::GameObject* dialog, rt::GameObject* close, rt::GameObject* download) {
  AdsManager::HideBanner();
  // The panel's animation ends later, when a button may already be gone, so the callback keeps
  // Refs and looks the objects up at that moment.
  rt::Ref<rt::GameObject> closeRef(close);
  rt::Ref<rt::GameObject> downloadRef(download);
  auto rest = [owner, closeRef, downloadRef] {
    Grow(closeRef.get(), owner);
    if (auto* d = downloadRef.get()) Grow(d, owner).SetDelay(kDownloadDelaySeconds);
  };
  // With a panel, the close button starts at 0.5 s and the download button at 0.5 + 0.15 = 0.65 s,
  // ending at about 1.15 s. Without one nothing would ever complete, so the buttons start at once.
  if (rt::TweenHandle grow = Grow(dialog, owner))
    grow.OnComplete(rest);
  else
    rest();
}

// Stops this dialog's animations where they are: they are all linked to it.
void StopOwnTweens(rt::Component* owner) { rt::Tweens().KillTarget(owner); }

rt::GameObject* ObjectOf(rt::Component* c) { return c ? c->gameObject() : nullptr; }

// The download button's gate: the dialog's buttons are off while it is up and come back whichever way it ends;
// a validated gate hands its permit to `download`.
void OpenGate(rt::Component* dialog, bool& gateOpen, std::function<void(const rt::ExitPermit&)> download) {
  Tick();
  // Set before the request because the callbacks clear it; set afterwards, it could stay on if an
  // answer came at once. The callbacks refer to the dialog's own flag, so the dialog has to
  // outlive them.
  gateOpen = true;
  rt::GameObject* object = dialog->gameObject();
  UIHelper::DisableButtonsInComponent(object);
  ParentalControlController::Request(
      dialog,
      [&gateOpen, object, download = std::move(download)](const rt::ExitPermit& permit) {
        // The flag and buttons are restored before download runs, because download ends by
        // destroying the dialog.
        gateOpen = false;
        UIHelper::EnableButtonsInComponent(object);
        download(permit);
      },
      [&gateOpen, object] {
        gateOpen = false;
        UIHelper::EnableButtonsInComponent(object);
      });
}

}  // namespace drawing_game_app_dialog

namespace dga = drawing_game_app_dialog;

// ---- DrawingGameAppDialog ----

void DrawingGameAppDialog::Awake() {
  if (auto* canvas = TextCanvas.get()) {
    canvas->overrideSorting = true;
    canvas->sortingLayerName = "Effects";
  }
  DismissDialog();
  url = store_links::OtherAppUrl(GameConfiguration::ColoringAppAndroidID());
}

void DrawingGameAppDialog::DismissDialog() {
  // Only shrinks the parts; the object itself lives on until a caller destroys it, which is why
  // Awake can use this to set the starting state.
  dga::ScaleToZero(Dialog.get());
  dga::ScaleToZero(dga::ObjectOf(ButtonClose.get()));
  dga::ScaleToZero(dga::ObjectOf(DownloadButton.get()));
}

void DrawingGameAppDialog::ShowDialog() {
  dga::Show(this, Dialog.get(), dga::ObjectOf(ButtonClose.get()), dga::ObjectOf(DownloadButton.get()));
}

void DrawingGameAppDialog::DownloadButton_Clicked() { ParentalControl(); }

void DrawingGameAppDialog::ParentalControl() {
  if (closed_ || gateOpen_) return;
  dga::OpenGate(this, gateOpen_, [this](const rt::ExitPermit& permit) { DownloadApp(permit); });
}

void DrawingGameAppDialog::DownloadApp(const rt::ExitPermit& permit) {
  // Checked again because the permit arrives later than the tap; a second call must not log, open
  // the store and destroy twice.
  if (closed_) return;
  closed_ = true;
  if (!url.empty()) AnalyticsManager::LogNewAppDownload();
  store_links::OpenStorePage(permit, url);
  DismissDialog();
  rt::Destroy(gameObject());
}

void DrawingGameAppDialog::ButtonClose_Clicked() {
  if (closed_ || gateOpen_) return;
  closed_ = true;
  dga::Tick();
  // Running growth is stopped before shrinking; otherwise it would scale the panel up again, and
  // its completion would start the buttons growing.
  dga::StopOwnTweens(this);
  DismissDialog();
  rt::Destroy(gameObject());
}

// ---- DrawingGameAppDialogLocalizable ----

void DrawingGameAppDialogLocalizable::Awake() {
  // Called from Awake and not from a constructor, so a derived dialog's override is the one that
  // runs.
  ConfigureImages();
  DismissDialog();
  UIHelper::ConfigureCanvasForModal(ModalCanvas.get(), "modal1");
  modal_.Opened(ModalBackdrop::DisableSceneButtons, gameObject());
  url = store_links::OtherAppUrl(GameConfiguration::TumblewickAndroidID());
}

// On the download and close paths modal_.Close() has already run by now; this covers a dialog
// destroyed in some other way.
void DrawingGameAppDialogLocalizable::OnDestroy() { modal_.Abandon(); }

void DrawingGameAppDialogLocalizable::DismissDialog() {
  dga::ScaleToZero(Dialog.get());
  dga::ScaleToZero(dga::ObjectOf(ButtonClose.get()));
}

void DrawingGameAppDialogLocalizable::ShowDialog() {
  // The class has no field for a download button, so the sequence is just the panel and then the
  // close button.
  dga::Show(this, Dialog.get(), dga::ObjectOf(ButtonClose.get()), nullptr);
}

void DrawingGameAppDialogLocalizable::DownloadButton_Clicked() { ParentalControl(); }

void DrawingGameAppDialogLocalizable::ParentalControl() {
  if (closed_ || gateOpen_) return;
  dga::OpenGate(this, gateOpen_, [this](const rt::ExitPermit& permit) { DownloadApp(permit); });
}

void DrawingGameAppDialogLocalizable::DownloadApp(const rt::ExitPermit& permit) {
  if (closed_) return;
  closed_ = true;
  modal_.Close();
  if (!url.empty()) AnalyticsManager::LogNewAppDownload();
  store_links::OpenStorePage(permit, url);
  DismissDialog();
  rt::Destroy(gameObject());
}

void DrawingGameAppDialogLocalizable::ButtonClose_Clicked() {
  if (closed_ || gateOpen_) return;
  closed_ = true;
  dga::Tick();
  dga::StopOwnTweens(this);
  DismissDialog();
  modal_.Close();
  rt::Destroy(gameObject());
  rt::Runtime::Current().resources().ReleaseUnused();
}
