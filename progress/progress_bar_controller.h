#pragma once
// The progress screen's bar: it fills one percentage point per frame towards a target, plays a loading clip
// when a fill starts and a "completed" clip just before the fill ends, and raises OnProgressUpdated when the
// target is reached. The fill bar grows from the bar's left edge.
#include <memory>

#include "platform/runtime/audio.h"
#include "platform/runtime/event.h"
#include "platform/runtime/object.h"
#include "platform/runtime/registry.h"
#include "platform/runtime/resources.h"
#include "platform/runtime/ui.h"

class ProgressBarController : public rt::Component {
 public:
  // Set in the scene.
  rt::Ref<rt::RectTransform> BarraCompleta;  // the fill bar whose width grows
  rt::Ref<rt::RectTransform> Medio;          // the middle sprite, scaled horizontally
  std::shared_ptr<rt::AudioClip> ProgressCompletedAudio;
  std::shared_ptr<rt::AudioClip> LoadingAudio;
  float CompletedDeltaTime = 0;  // seconds before the end of a fill at which the completed clip starts
  rt::Ref<rt::AudioSource> ProgressSource;

  // Shown percentage.
  float Progress = 100;
  float AnchoTotal = 0;  // full width of the fill bar, read when the bar starts
  float newProgress = 0;
  float deltaProgress = 1;  // percentage points per frame
  bool animationRunning = false;
  bool completedAudioPlayed = true;
  bool progressAudioCanceled = true;

  rt::Event<ProgressBarController*> OnProgressUpdated;

  // Starts filling towards `progress` (a percentage).
  void UpdateProgress(float progress);
  // Writes the bar's shapes for the current Progress.
  void Draw();

  void Start() override;
  void Update() override;

  static void Reflect(auto& t) {
    t.Field("BarraCompleta", &ProgressBarController::BarraCompleta);
    t.Field("Medio", &ProgressBarController::Medio);
    t.Field("ProgressCompletedAudio", &ProgressBarController::ProgressCompletedAudio);
    t.Field("LoadingAudio", &ProgressBarController::LoadingAudio);
    t.Field("CompletedDeltaTime", &ProgressBarController::CompletedDeltaTime);
    t.Field("ProgressSource", &ProgressBarController::ProgressSource);
    t.Field("Progress", &ProgressBarController::Progress);
  }
};
