/*
 * Slides a full-screen curtain between an open and a closed position and runs a callback when the
 * slide ends. Open and Close share one tween handle, so a new slide first kills the one in
 * progress. The scene-changing methods build on Close and load only from its completion callback.
 */
#include "core/courtain.h"

#include "core/scene_flow.h"
#include "platform/runtime/runtime.h"
#include "platform/runtime/ui.h"

// Later calls must not record again: the curtain may be displaced by then, and both end positions
// derive from this y. A start y of 700 gives a closed y of -100.
void Courtain::RecordStartPosition() {
  if (recorded_) return;
  recorded_ = true;
  rt::Vec3 p = transform().position();
  courtainStartY = p.y;
  startZ_ = p.z;
}

void Courtain::Open(std::function<void()> opened) {
  RecordStartPosition();
  move_.Kill();
  transform().SetPosition(ClosedPosition());
  move_ = rt::Tweens()
              .Move(gameObject(), OpenPosition(), kMoveSeconds)
              .SetEase(rt::Ease::InQuad)
              .SetLink(this)
              .OnComplete([opened = std::move(opened)] {
                if (opened) opened();
              });
}

void Courtain::Close(std::function<void()> closed) {
  RecordStartPosition();
  move_.Kill();
  move_ = rt::Tweens()
              .Move(gameObject(), ClosedPosition(), kMoveSeconds)
              .SetEase(rt::Ease::OutQuad)
              .SetLink(this)
              .OnComplete([closed = std::move(closed)] {
                if (closed) closed();
              });
}

// The name is captured by value because the load happens 0.7 s after this call returns.
void Courtain::CloseAndLoad(const std::string& scene) {
  Close([scene] { SceneFlow::LoadScene(scene); });
}

void Courtain::Enter(bool startWithLoadingImage, std::function<void()> ready) {
  RecordStartPosition();
  if (startWithLoadingImage) {
    Open(std::move(ready));
  } else if (ready) {
    ready();
  }
}

void Courtain::BackToMainMenu(rt::Selectable* backButton) {
  if (TransitionSounds::playTick) TransitionSounds::playTick();
  // Set before the load, so the menu scene finds it when it starts.
  MainMenuCurtainFlag::StartWithLoadingImage = true;
  if (backButton) backButton->SetInteractable(false);
  Close([] {
    if (TransitionSounds::stopAll) TransitionSounds::stopAll();
    SceneFlow::LoadMainMenu();
  });
}

Courtain* Courtain::Find() { return rt::Runtime::Current().FindObjectOfType<Courtain>(); }
