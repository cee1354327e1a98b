/*
 * Animates a percentage bar and times its sounds against the end of the fill. UpdateProgress only
 * sets the target and re-arms the flags; Update then advances Progress each frame, and Draw turns
 * it into sizes. Start must measure the full width first, because Draw overwrites that width.
 */
#include "progress/progress_bar_controller.h"

#include "audio/sound_manager.h"
#include "core/game_master.h"
#include "platform/runtime/runtime.h"
#include "progress/progress_services.h"

void ProgressBarController::Start() {
  if (rt::RectTransform* bar = BarraCompleta.get()) AnchoTotal = bar->width();
  if (rt::AudioSource* source = ProgressSource.get()) {
    GameMaster* gm = GameMaster::instance.get();
    source->SetVolume(gm ? gm->FXVolume : 1.0f);
  }
  Draw();
}

void ProgressBarController::UpdateProgress(float progress) {
  newProgress = progress;
  animationRunning = true;
  completedAudioPlayed = false;
  progressAudioCanceled = false;
  if (LoadingAudio)
    if (rt::AudioSource* source = ProgressSource.get()) {
      source->loop = false;
      source->SetClip(LoadingAudio);
      source->Play();
    }
}

void ProgressBarController::Update() {
  if (animationRunning) {
    if (Progress < newProgress) Progress += deltaProgress;
    float frame = rt::GetTime().deltaTime;
    // Frames left times the last frame's length: at 40 of 100, one point per 0.02 s frame, that is
    // 60 * 0.02 = 1.2 s.
    float timeLeft = (newProgress - Progress) / deltaProgress * frame;
    if (ProgressCompletedAudio && !completedAudioPlayed && CompletedDeltaTime >= timeLeft) {
      rt::AudioSource* source = ProgressSource.get();
      if (source && source->isPlaying() && !progressAudioCanceled) {
        StartSequence(SoundManager::FadeOut(ProgressSource, 0.3f, false));
        progressAudioCanceled = true;
      }
      progress_services::PlaySingle(ProgressCompletedAudio);
      completedAudioPlayed = true;
    }
    if (Progress >= newProgress) {
      // Cleared before the event is raised, so a listener may start the next fill from inside its
      // callback.
      animationRunning = false;
      Progress = newProgress;
      Draw();
      OnProgressUpdated.Raise(this);
      return;
    }
  }
  Draw();
}

void ProgressBarController::Draw() {
  if (rt::RectTransform* medio = Medio.get()) medio->transform().SetLocalScale({Progress / 100.0f, 1, 1});
  rt::RectTransform* bar = BarraCompleta.get();
  if (!bar) return;
  float width = Progress * AnchoTotal / 100.0f;
  float height = Medio ? Medio->height() : bar->height();
  bar->SetSize({width, height});
  // Keeps the left edge fixed for a centred pivot: full width 200 at 25% gives width 50 and x = 25
  // - 100 = -75.
  bar->SetAnchoredPosition({width / 2 - AnchoTotal / 2, bar->anchoredPosition.y});
}
