#pragma once
// The splash scene's controller: the maker's logo bounces in, the jingle plays, then the app moves on to
// onboarding (first start, when the remote switch allows it) or to the main menu.
#include <functional>
#include <memory>

#include "platform/runtime/audio.h"
#include "platform/runtime/object.h"
#include "platform/runtime/registry.h"
#include "platform/runtime/resources.h"
#include "platform/runtime/sequence.h"

class QuillmossController : public rt::Component {
 public:
  rt::Ref<rt::GameObject> Bean;  // the logo, scaled up from the scene's scale to 1
  rt::Ref<rt::AudioSource> Source;
  std::shared_ptr<rt::AudioClip> IntroMusic;
  float MusicDelay = 1;  // seconds of the logo's scale-up and of the pause before the jingle

  // Seams: the screen turned to landscape (the UI helpers install theirs; the default asks the device), and the
  // seasonal campaigns loaded when the splash starts.
  static inline std::function<void()> setLandscape;
  static inline std::function<void()> loadCampaigns;

  // Where the splash goes now: "Onboarding" or the main-menu scene.
  static std::string NextSceneName();

  void Start() override;

  static void Reflect(auto& t) {
    t.Field("Bean", &QuillmossController::Bean);
    t.Field("Source", &QuillmossController::Source);
    t.Field("IntroMusic", &QuillmossController::IntroMusic);
    t.Field("MusicDelay", &QuillmossController::MusicDelay);
  }

 private:
  rt::Seq SplashSequence();
};
