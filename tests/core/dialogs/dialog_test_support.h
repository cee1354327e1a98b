#pragma once
// A runtime for the dialog tests: the app's UI and localization components, a 2208 x 1242 screen, the date
// fixed in 2025, a sound manager whose effects are recorded, an opener that records instead of opening, and
// taps on the dialogs' own buttons by their path inside the dialog.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "audio/sound_manager.h"
#include "core/game_master.h"
#include "core/ui/random_helper.h"
#include "core/ui/registration.h"
#include "core/ui/ui_helper.h"
#include "localization/localization_components.h"
#include "localization/localization_manager.h"
#include "platform/headless/headless.h"
#include "platform/runtime/audio.h"
#include "platform/runtime/device.h"
#include "platform/runtime/resources.h"
#include "platform/runtime/runtime.h"
#include "platform/runtime/ui.h"
#include "platform/runtime/url_opener.h"
#include "tests/temp_folder.h"

namespace dialog_test_support {

namespace fs = std::filesystem;

inline std::shared_ptr<rt::AudioClip> FakeClip(const std::string& path) {
  auto clip = std::make_shared<rt::AudioClip>();
  clip->path = path;
  clip->lengthSeconds = 0.2;
  return clip;
}

using TempFolder = test_support::TempFolder;

inline void ResetClassLevelState() {
  GameMaster::instance.Reset();
  GameMaster::locatedResourceResolver = nullptr;
  GameMaster::onSettingsLoaded = nullptr;
  LocalizationManager::ResetInstance();
  UIHelper::canvasList.clear();
}

struct DialogFixture : ::testing::Test {
  rt::ScopedDevice device;
  std::shared_ptr<rt::RecordingUrlOpener> opener = std::make_shared<rt::RecordingUrlOpener>();
  rt::ScopedUrlOpenerBackend openerScope{opener};
  std::unique_ptr<rt::Runtime> runtime;
  std::unique_ptr<rt::HeadlessClock> clock;
  SoundManager* sounds = nullptr;

  DialogFixture() {
    ResetClassLevelState();
    rt::Device::Instance().fixedToday = rt::Date{2025, 6, 15};
    runtime = std::make_unique<rt::Runtime>();
    RegisterUiHelperComponents(runtime->registry());
    RegisterLocalizationComponents(runtime->registry());
    runtime->input().camera().SetScreenSize(2208, 1242);
    clock = std::make_unique<rt::HeadlessClock>(*runtime);
    RandomHelper::Seed(7);

    rt::GameObject* s = runtime->CreateObject("SoundManager");
    sounds = s->AddComponent<SoundManager>();
    sounds->FXSource = runtime->CreateObject("FX", s)->AddComponent<rt::AudioSource>();
    sounds->MusicSource = runtime->CreateObject("Music", s)->AddComponent<rt::AudioSource>();
    sounds->MenuMusicSource = runtime->CreateObject("MenuMusic", s)->AddComponent<rt::AudioSource>();
    sounds->tickClip = FakeClip("fx/tick");
    sounds->SuccessClip = FakeClip("fx/success");
    sounds->PlopClip = FakeClip("fx/plop");
    clock->Frames(1);
    runtime->audio().ClearHistory();
  }
  ~DialogFixture() override {
    clock.reset();
    runtime.reset();
    ResetClassLevelState();
  }

  rt::Runtime& rt() { return *runtime; }

  // How often an effect was started since the fixture was set up.
  int Played(const std::string& clip) const {
    int n = 0;
    for (auto& r : runtime->audio().history()) n += r.clip == clip;
    return n;
  }

  static rt::Vec2 CenterOf(rt::GameObject* o) {
    auto c = o->GetComponent<rt::RectTransform>()->GetWorldCorners();
    return {(c[0].x + c[2].x) / 2, (c[0].y + c[2].y) / 2};
  }
  static rt::GameObject* Part(rt::Component* dialog, std::string_view path) {
    rt::Transform* t = dialog->transform().Find(path);
    EXPECT_NE(t, nullptr) << "no " << path << " in the dialog";
    return t ? t->gameObject() : nullptr;
  }
  // A tap on a part of the dialog, the way a finger does it: down in one frame, up in the next.
  void TapPart(rt::Component* dialog, std::string_view path) {
    if (rt::GameObject* o = Part(dialog, path)) clock->Tap(CenterOf(o));
  }
};

}  // namespace dialog_test_support
