// The sound manager: its template, the music and effects at the saved volumes, the praise and miss
// rotations, and the fades.
#include <gtest/gtest.h>

#include "audio/sound_manager.h"
#include "core/game_master.h"
#include "tests/localization/localization_test_support.h"
#include "platform/runtime/prefs.h"

namespace test_sound_manager {

using localization_test_support::AppTest;

// The fourteen effect names, matching the fourteen clip fields checked in the template test.
constexpr const char* kEffects[] = {"sparkle", "popsparkle", "tick",     "yeah",     "toca",     "pop",    "corkpop",
                                    "arrastra", "success",   "plop",     "waterdrip", "headshake", "tictac", "whistle"};

// Any component can run a fade.
struct FadeHost : rt::Component {};

// Registers stand-alone clips by path for the shipped template to find. The manager is not created
// here, so a test can first change volumes, language or the campaign hook, and then call Make.
struct SoundManagerTest : AppTest {
  SoundManager* sm = nullptr;

  SoundManagerTest() {
    UseShippedAssets();  // the template
    for (const char* e : kEffects) clips.Add(std::string("sounds/fx/") + e);
    clips.Add({"sounds/menu-music", "sounds/menu-music-halloween", "sounds/music/game", "sounds/toing", "sounds/slip",
               "sounds/rubberduck", "sounds/motivation/excellent", "sounds/motivation/goodjob",
               "sounds/motivation/nice", "sounds/motivation/wow"});
  }
  // The splash's sound manager, started.
  SoundManager* Make() {
    rt.InstantiateTemplate("prefab/audio/SoundManager");
    // One frame lets the new component start; the singleton is read only after that.
    clock.Frames(1);
    sm = SoundManager::instance.get();
    return sm;
  }
  // Clip paths played on one named source, in playing order. Sources are matched by name, so
  // sounds on other sources do not disturb the result.
  std::vector<std::string> Heard(const std::string& source) {
    std::vector<std::string> out;
    for (const auto& r : rt.audio().history())
      if (r.source == source) out.push_back(r.clip);
    return out;
  }
  // Needs at least one recorded play, because back() on an empty history is undefined.
  const rt::AudioPlayRecord& Last() { return rt.audio().history().back(); }
  AudioClipPtr Clip(const char* path) { return rt.resources().LoadClip(path); }
};

TEST_F(SoundManagerTest, TemplateGivesEverySourceAndEffectAndLoadsTheMusicAndRotations) {
  ASSERT_TRUE(Make());
  // A reference or clip that the template fails to resolve with an error log would show up here.
  for (const auto& r : log.Records()) EXPECT_NE(r.level, rt::LogLevel::Error) << r.message;
  EXPECT_TRUE(sm->FXSource && sm->MusicSource && sm->MenuMusicSource);
  for (auto* clip : {&sm->sparkleClip, &sm->PopSparkleClip, &sm->tickClip, &sm->yeahClip, &sm->tocaClip, &sm->popClip,
                     &sm->corkPopClip, &sm->arrastraClip, &sm->SuccessClip, &sm->PlopClip, &sm->WaterDrip,
                     &sm->HeadShake, &sm->TicTacClip, &sm->WhistleClip})
    EXPECT_TRUE(*clip);
  ASSERT_TRUE(sm->MenuMusicClip);
  EXPECT_EQ(sm->MenuMusicClip->path, "sounds/menu-music");
  EXPECT_EQ(sm->MenuMusicSource->clip, sm->MenuMusicClip);
  EXPECT_TRUE(sm->MenuMusicSource->loop);
  EXPECT_TRUE(sm->MusicSource->loop);
  EXPECT_FALSE(sm->MenuMusicSource->isPlaying());  // loaded, not started
  EXPECT_EQ(sm->MotivationalClips.size(), 4u);
  EXPECT_EQ(sm->MissClips.size(), 3u);
  // Starting the manager loads clips but must not play any.
  EXPECT_TRUE(rt.audio().history().empty());
}

TEST_F(SoundManagerTest, SecondSoundManagerRemovesItself) {
  Make();
  rt::Ref<rt::GameObject> second = rt.InstantiateTemplate("prefab/audio/SoundManager");
  clock.Frames(1);
  // The newcomer is the one that goes; the first instance keeps its place and its state.
  EXPECT_TRUE(second.IsDestroyed());
  EXPECT_EQ(SoundManager::instance.get(), sm);
}

TEST_F(SoundManagerTest, CampaignMenuMusicReplacesTheUsualOne) {
  // Installed before Make because the menu clip is chosen while the manager starts.
  SoundManager::runningCampaignMenuMusic = [] { return std::string("sounds/menu-music-halloween"); };
  Make();
  // The hook is static, so leaving it set would carry the campaign music into later tests.
  SoundManager::runningCampaignMenuMusic = nullptr;
  EXPECT_EQ(sm->MenuMusicClip->path, "sounds/menu-music-halloween");
}

TEST_F(SoundManagerTest, PraiseAndMissClipsRotateInTheirFixedOrder) {
  clips.Add("sounds/motivation/nice_es");
  // Set before Make so that the clips are looked up for Spanish as they load.
  gm->LanguagePrefix = "es";
  Make();
  // Five praises over four clips wrap round to "excellent", and four misses over three clips wrap
  // round to "toing". The misses begin at their own first clip, so the two rotations are counted
  // separately.
  for (int i = 0; i < 5; ++i) sm->PlayMotivationalSound();
  for (int i = 0; i < 4; ++i) sm->PlayMissSound();
  EXPECT_EQ(Heard("FXSource"),
            (std::vector<std::string>{"sounds/motivation/excellent", "sounds/motivation/goodjob",
                                      "sounds/motivation/nice_es",  // the only Spanish clip; the others fall back
                                      "sounds/motivation/wow", "sounds/motivation/excellent", "sounds/toing",
                                      "sounds/slip", "sounds/rubberduck", "sounds/toing"}));
}

TEST_F(SoundManagerTest, MusicAtVolumeZeroStillRunsAndBecomesAudibleWhenMusicIsSwitchedOn) {
  gm->SetMusicVolume(0);
  Make();
  // Saved volume 0 times factor 0.8 gives 0, yet the play must still be recorded and keep running.
  // Otherwise there would be nothing to hear when music is switched on.
  sm->PlayMusic(Clip("sounds/music/game"), 0.8f);
  EXPECT_EQ(Last().source, "MusicSource");
  EXPECT_EQ(Last().volume, 0.0f);
  EXPECT_TRUE(Last().loop);
  clock.Seconds(1);  // past the clip's length: it loops
  EXPECT_TRUE(sm->MusicSource->isPlaying());
  float fx = sm->FXSource->volume;
  gm->SetMusicVolume(1);
  // Switching music on sets the source to the new volume itself; the 0.8 passed to PlayMusic is
  // not applied again.
  EXPECT_EQ(sm->MusicSource->volume, 1.0f);
  EXPECT_EQ(sm->MenuMusicSource->volume, 1.0f);
  EXPECT_EQ(sm->FXSource->volume, fx);
  EXPECT_TRUE(sm->MusicSource->isPlaying());
  // The fallback of -1 cannot be mistaken for a stored volume, so this proves the setting was
  // saved.
  EXPECT_EQ(rt.prefs().GetFloat("MusicVolume", -1), 1.0f);
}

TEST_F(SoundManagerTest, MusicAndEffectsFollowTheSavedVolumes) {
  struct Case {
    float music, fx, factor;
    float expectMusic, expectTick, expectPopSparkle;
  };
  // Expected volumes are the saved volume times the call's factor. In the first row music is 1 *
  // 0.35 = 0.35, the tick is 1 and the pop sparkle is 1 * 0.5 = 0.5; in the last row effects at 0
  // silence both.
  const Case cases[] = {
      {1, 1, 0.35f, 0.35f, 1, 0.5f},
      {0, 1, 0.35f, 0, 1, 0.5f},
      {1, 0, 1, 1, 0, 0},  // effects switched off stay off after a restart
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "music " << c.music << " fx " << c.fx);
    rt.prefs().SetFloat("MusicVolume", c.music);
    rt.prefs().SetFloat("FXVolume", c.fx);
    gm->LoadSettings();
    // Imitates a restart. The old manager has to be gone, with a frame run, before Make, or the
    // new one would remove itself as a duplicate.
    if (SoundManager::instance) rt.Destroy(SoundManager::instance->gameObject());
    clock.Frames(1);
    Make();
    sm->PlayMusic(Clip("sounds/music/game"), c.factor);
    EXPECT_FLOAT_EQ(Last().volume, c.expectMusic);
    sm->PlayTick();
    EXPECT_FLOAT_EQ(Last().volume, c.expectTick);
    sm->PlayPopSparkle(0.5f);
    EXPECT_FLOAT_EQ(Last().volume, c.expectPopSparkle);
    sm->StopAll();
  }
}

TEST_F(SoundManagerTest, StopAllLeavesTheMenuMusicAsItWas) {
  Make();
  sm->PlayMenuMusic();
  sm->PlayMusic(Clip("sounds/music/game"), 1);
  sm->PlayTick();
  sm->StopAll();
  // Only the music and effects sources are stopped; the menu source must keep its state, whether
  // playing or, further down, paused.
  EXPECT_TRUE(sm->MenuMusicSource->isPlaying());
  EXPECT_FALSE(sm->MusicSource->isPlaying());
  EXPECT_FALSE(sm->FXSource->isPlaying());
  sm->PauseMenuMusic();
  // Longer than the half-second fade, so the source is really paused before StopAll is called
  // again.
  clock.Seconds(1);
  sm->StopAll();
  EXPECT_TRUE(sm->MenuMusicSource->isPaused());
}

TEST_F(SoundManagerTest, MissingClipsLeaveTheMomentSilent) {
  // Builds a manager by hand instead of from the template, with no menu source and with praise and
  // miss paths that match no registered clip.
  rt::GameObject* o = rt.CreateObject("Bare");
  auto* fx = rt.CreateObject("FXSource", o)->AddComponent<rt::AudioSource>();
  auto* music = rt.CreateObject("MusicSource", o)->AddComponent<rt::AudioSource>();
  auto* bare = o->AddComponent<SoundManager>();
  bare->FXSource = fx;
  bare->MusicSource = music;
  bare->MotivationalClipPaths = {"missing/a", "missing/b", "missing/c", "missing/d"};
  bare->MissClipPaths = {"missing/e", "missing/f", "missing/g"};
  clock.Frames(1);  // starts without a menu music source: logged, nothing else
  bare->PlayTick();
  bare->PlayMotivationalSound();
  bare->PlayMissSound();
  bare->PlayMenuMusic();
  bare->PauseMenuMusic();
  bare->PlayMusic(Clip("sounds/music/game"), 1);
  bare->PlayMusic(nullptr, 1);  // a game whose music is missing: the previous music stops
  EXPECT_FALSE(music->isPlaying());
  // The single entry is the real game music. Calls without a clip or source must not leave a play
  // record.
  ASSERT_EQ(rt.audio().history().size(), 1u);
  EXPECT_TRUE(log.Contains("no MenuMusicSource"));
}

// ---- fades ----

TEST_F(SoundManagerTest, PausingMenuMusicThatIsNotPlayingDoesNothing) {
  Make();
  sm->PauseMenuMusic();
  // No fade may start on a silent source, since its end would leave the source paused.
  EXPECT_FALSE(SoundManager::IsFading(sm->MenuMusicSource.get()));
  EXPECT_FALSE(sm->MenuMusicSource->isPaused());
}

TEST_F(SoundManagerTest, CompletedFadeRestoresTheVolumeAndPauses) {
  Make();
  sm->SetMenuMusicVolume(0.5f);
  sm->PlayMenuMusic();
  sm->PauseMenuMusic();
  clock.Seconds(0.25);
  // Half of the half-second fade has passed, so 0.5 has fallen to about 0.25. The tolerance allows
  // for the fade moving in frame steps.
  EXPECT_NEAR(sm->MenuMusicSource->volume, 0.25f, 0.02f);
  EXPECT_TRUE(sm->MenuMusicSource->isPlaying());
  // 0.55 seconds in total, just past the end. The source is paused first-hand evidence of
  // completion, and its volume is back at 0.5 so that the next start is not silent.
  clock.Seconds(0.3);
  EXPECT_TRUE(sm->MenuMusicSource->isPaused());
  EXPECT_FLOAT_EQ(sm->MenuMusicSource->volume, 0.5f);
  EXPECT_FALSE(SoundManager::IsFading(sm->MenuMusicSource.get()));
}

TEST_F(SoundManagerTest, OverlappingFadesRestoreTheVolumeFromBeforeTheFirst) {
  Make();
  sm->PlayMenuMusic();
  sm->PauseMenuMusic();
  clock.Seconds(0.25);
  // The volume is about 0.5 at this point. If the second fade took that as the level to restore,
  // the source would come back at half volume; the expected 1.0 shows that the original level is
  // kept.
  sm->PauseMenuMusic();  // a second launch while the first fade runs
  clock.Seconds(1);
  EXPECT_TRUE(sm->MenuMusicSource->isPaused());
  EXPECT_FLOAT_EQ(sm->MenuMusicSource->volume, 1.0f);
}

TEST_F(SoundManagerTest, StartingMusicAgainCancelsTheFadeOnItsSource) {
  Make();
  sm->PlayMenuMusic();
  sm->PauseMenuMusic();
  clock.Seconds(0.25);
  sm->PlayMenuMusic();  // back in the menu before the fade ended
  EXPECT_FLOAT_EQ(sm->MenuMusicSource->volume, 1.0f);
  // Waits beyond the old fade's end to show that it no longer pauses the source.
  clock.Seconds(1);
  EXPECT_TRUE(sm->MenuMusicSource->isPlaying());

  sm->PlayMusic(Clip("sounds/music/game"), 1);
  // The same rule for the game music, with a fade started directly. The restart's 0.5 has to win
  // over the 1 that the cancelled fade would have restored.
  sm->StartSequence(SoundManager::FadeOut(sm->MusicSource, 0.5f, false));
  clock.Seconds(0.25);
  sm->PlayMusic(Clip("sounds/music/game"), 0.5f);
  clock.Seconds(1);
  EXPECT_TRUE(sm->MusicSource->isPlaying());
  EXPECT_FLOAT_EQ(sm->MusicSource->volume, 0.5f);
}

TEST_F(SoundManagerTest, VolumeSetDuringAFadeIsTheOneThatComesBack) {
  Make();
  sm->PlayMenuMusic();
  sm->PauseMenuMusic();
  clock.Seconds(0.1);
  // A volume change takes effect at once and replaces the level the fade will restore, so the
  // source ends at 0 and not at 1. The fade still finishes by pausing.
  gm->SetMusicVolume(0);  // music switched off in the middle of the fade
  EXPECT_EQ(sm->MenuMusicSource->volume, 0.0f);
  clock.Seconds(1);
  EXPECT_EQ(sm->MenuMusicSource->volume, 0.0f);
  EXPECT_TRUE(sm->MenuMusicSource->isPaused());
}

TEST_F(SoundManagerTest, FadeOutWithStopAndFadeInToFullVolume) {
  Make();
  sm->PlayMusic(Clip("sounds/music/game"), 0.6f);
  // The fades are static and work on any component, so the host need not be the sound manager.
  auto* host = rt.CreateObject("Onboarding")->AddComponent<FadeHost>();
  host->StartSequence(SoundManager::FadeOut(sm->MusicSource, 0.5f, false));
  clock.Seconds(0.6);
  // With false as the last argument the fade ends in a stop: neither playing nor paused, with the
  // volume back at 0.6.
  EXPECT_FALSE(sm->MusicSource->isPlaying());
  EXPECT_FALSE(sm->MusicSource->isPaused());
  EXPECT_FLOAT_EQ(sm->MusicSource->volume, 0.6f);

  // Fading in starts playback immediately from near silence and climbs to full volume, 1.0, not to
  // the 0.6 the source had before.
  host->StartSequence(SoundManager::FadeIn(sm->MusicSource, 0.5f));
  EXPECT_TRUE(sm->MusicSource->isPlaying());
  EXPECT_LT(sm->MusicSource->volume, 0.1f);
  clock.Seconds(0.6);
  EXPECT_FLOAT_EQ(sm->MusicSource->volume, 1.0f);
  EXPECT_FALSE(SoundManager::IsFading(sm->MusicSource.get()));
}

TEST_F(SoundManagerTest, FadeWhoseHostGoesAwayGivesTheVolumeBack) {
  Make();
  sm->PlayMusic(Clip("sounds/music/game"), 1);
  rt::GameObject* scene = rt.CreateObject("GameScene");
  scene->AddComponent<FadeHost>()->StartSequence(SoundManager::FadeOut(sm->MusicSource, 1, true));
  clock.Seconds(0.5);
  // The host disappears halfway through a one-second fade. The fade is then abandoned: the volume
  // returns to 1 and the music plays on, without the pause that a completed fade would have
  // brought.
  rt.Destroy(scene);
  clock.Frames(2);
  EXPECT_FLOAT_EQ(sm->MusicSource->volume, 1.0f);
  EXPECT_TRUE(sm->MusicSource->isPlaying());
  EXPECT_FALSE(SoundManager::IsFading(sm->MusicSource.get()));
}

}  // namespace test_sound_manager

// ---- the generated content ----

namespace test_sound_manager {

// One file stands for the whole generated set; a partly generated folder that contains it still
// runs the test below and fails there.
bool ContentBuilt() { return std::filesystem::exists(std::filesystem::path(WP_CONTENT_DIR) / "sounds/fx/tick.ogg"); }

TEST_F(SoundManagerTest, GeneratedContentHasEveryEffectAndThePraiseInAllElevenLanguages) {
  if (!ContentBuilt()) GTEST_SKIP() << "content not generated in " << WP_CONTENT_DIR;
  // Switches to the default content roots before the manager starts, so that it loads from the
  // generated files.
  rt.resources().SetRoots(rt::Resources::DefaultRoots());
  Make();
  for (const auto& r : log.Records()) EXPECT_NE(r.level, rt::LogLevel::Error) << r.message;
  for (std::string_view code : GameMaster::kLanguageCodes) {
    gm->LanguagePrefix = std::string(code);
    // Changing the prefix alone does not swap clips that are already loaded; they have to be
    // looked up again for each language.
    sm->ReloadLocatedSounds();
    for (size_t i = 0; i < sm->MotivationalClips.size(); ++i) {
      ASSERT_TRUE(sm->MotivationalClips[i]) << code;
      // English uses the bare path and other languages add a suffix: "sounds/motivation/nice"
      // becomes "sounds/motivation/nice_es" for "es". Comparing the full path matters, because a
      // missing translation falls back to another clip and would pass a mere null check.
      std::string expected = sm->MotivationalClipPaths[i] + (code == "en" ? "" : "_" + std::string(code));
      EXPECT_EQ(sm->MotivationalClips[i]->path, expected);
      EXPECT_GT(sm->MotivationalClips[i]->lengthSeconds, 0.2);
    }
  }
  // Miss clips have no language variants in this check, so they are examined once, outside the
  // loop.
  for (const auto& clip : sm->MissClips) EXPECT_TRUE(clip && clip->lengthSeconds > 0);
  EXPECT_TRUE(sm->MenuMusicClip && sm->MenuMusicClip->lengthSeconds > 5);
}

}  // namespace test_sound_manager
