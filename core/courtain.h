#pragma once
// The curtain that covers the screen during scene changes.
//
// A scene with a curtain has a full-screen root object "Courtain" (the template "prefab/core/Courtain") with this
// component. Its y when the scene starts is the open position `courtainStartY`; the closed position is
// (0, courtainStartY / -7). Leaving a scene closes it over 0.7 s (out-quad) and loads the next scene when the
// move completes; a scene whose flag says that the previous scene closed its curtain puts it closed and opens
// it over 0.7 s (in-quad).
#include <functional>
#include <string>

#include "platform/runtime/math.h"
#include "platform/runtime/object.h"
#include "platform/runtime/registry.h"
#include "platform/runtime/tween.h"

namespace rt {
class Selectable;
}

// The main menu's curtain flag, shared by every menu scene (the menu controller's StartWithLoadingImage):
// true means that the scene which loads the menu has closed its curtain. It starts false, so the menu that the
// splash or onboarding loads opens without the curtain.
struct MainMenuCurtainFlag {
  static inline bool StartWithLoadingImage = false;
};

// Sounds the shared transitions make; the sound manager installs them (until then they are silent).
struct TransitionSounds {
  static inline std::function<void()> playTick;
  static inline std::function<void()> stopAll;
};

class Courtain : public rt::Component {
 public:
  static constexpr float kMoveSeconds = 0.7f;

  float courtainStartY = 0;

  rt::Vec3 OpenPosition() const { return {0, courtainStartY, startZ_}; }
  rt::Vec3 ClosedPosition() const { return {0, courtainStartY / -7.0f, startZ_}; }
  bool IsMoving() const { return move_.IsActive(); }

  // Records the open position from where the curtain is now; only the first call counts.
  void RecordStartPosition();
  // Puts the curtain at its closed position and opens it; `opened` runs when the move completes.
  void Open(std::function<void()> opened = {});
  // Closes the curtain from wherever it is; `closed` runs when the move completes.
  void Close(std::function<void()> closed = {});
  // Closes, then loads `scene` (through SceneFlow) when the curtain is closed.
  void CloseAndLoad(const std::string& scene);

  // The entering half for a scene controller's first activation: with the flag set the curtain opens from
  // closed and `ready` runs when it is open; otherwise `ready` runs at once.
  void Enter(bool startWithLoadingImage, std::function<void()> ready = {});

  // The back button of a game: tick, the menu's flag set, the button disabled, the curtain closed, all sound
  // stopped, the main menu loaded.
  void BackToMainMenu(rt::Selectable* backButton);

  // The curtain of the loaded scenes (the first active one), or null.
  static Courtain* Find();

  void Awake() override { RecordStartPosition(); }

  static void Reflect(auto& t) { t.Method("BackToMainMenu", &Courtain::BackToMainMenuFromClick); }

 private:
  void BackToMainMenuFromClick() { BackToMainMenu(nullptr); }
  bool recorded_ = false;
  float startZ_ = 0;
  rt::TweenHandle move_;
};
