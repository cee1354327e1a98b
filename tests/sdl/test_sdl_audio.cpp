// The SDL2_mixer backend under the runtime's audio model, on SDL's dummy audio driver: one channel per voice,
// loops, volume, pause and stop reaching the mixer, and a clip played to its end in real time.
#if WP_HAVE_SDL
#include <gtest/gtest.h>

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <set>
#include <thread>

#include "platform/runtime/audio.h"
#include "platform/runtime/resources.h"
#include "platform/runtime/runtime.h"
#include "platform/sdl/audio.h"

using namespace rt;
using rt::sdl::MixerAudio;
namespace fs = std::filesystem;

namespace sdl_audio_test {

// A mono 16-bit PCM tone.
void WriteWav(const fs::path& file, double seconds, int rate = 22050) {
  // The count is cut down to a whole number: 0.25 seconds at 22050 gives 5512 samples, so 11024
  // bytes of data and a RIFF size of 11060, which leaves out the first 8 bytes of the 44-byte
  // header.
  auto samples = static_cast<uint32_t>(seconds * rate);
  std::ofstream out(file, std::ios::binary);
  // Writes the integer as it lies in memory, so the little-endian WAV fields come out right on a
  // little-endian machine.
  auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
  out.write("RIFF", 4);
  u32(36 + samples * 2);
  out.write("WAVEfmt ", 8);
  u32(16);
  u16(1);
  u16(1);
  u32(static_cast<uint32_t>(rate));
  u32(static_cast<uint32_t>(rate) * 2);
  u16(2);
  u16(16);
  out.write("data", 4);
  u32(samples * 2);
  for (uint32_t i = 0; i < samples; ++i) u16(static_cast<uint16_t>(static_cast<int16_t>(8000 * std::sin(i * 0.1))));
}

struct MixerTest : ::testing::Test {
  fs::path dir = fs::path(::testing::TempDir()) /
                 (std::string("wp_sdl_audio_") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
  Runtime rt;
  MixerAudio* mixer = nullptr;

  void SetUp() override {
    // Hints hold for the whole process and another test asks for a driver that does not exist, so
    // the wanted driver is set again before each open.
    SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
    fs::create_directories(dir);
    WriteWav(dir / "short.wav", 0.25);
    WriteWav(dir / "long.wav", 5.0);
    rt.resources().SetRoots({dir});
    auto m = MixerAudio::Open();
    ASSERT_NE(m, nullptr);
    // The runtime's audio takes ownership in the next line. This plain pointer is for looking into
    // the backend and must not be used once TearDown has replaced it.
    mixer = m.get();
    rt.audio().SetBackend(std::move(m));
  }
  void TearDown() override {
    rt.audio().SetBackend(nullptr);
    fs::remove_all(dir);
  }
  AudioSource* Source(const std::string& name, const char* clip, bool loop = false) {
    auto* s = rt.CreateObject(name)->AddComponent<AudioSource>();
    s->clip = rt.resources().LoadClip(clip);
    s->loop = loop;
    return s;
  }
  // The id of the voice the model started last.
  uint64_t Latest() {
    // Scans ids 1 to 255 and keeps the highest one that is still alive, or 0 if there is none.
    // This needs ids that rise with each start and stay below 256; the largest test here starts 43
    // voices. Call it right after the start in question.
    uint64_t best = 0;
    for (uint64_t id = 1; id < 256; ++id)
      if (rt.audio().FindVoice(id)) best = id;
    return best;
  }
};

TEST(MixerOpenTest, FallsBackToTheDummyDriverWhenNoDeviceOpens) {
  SDL_SetHint(SDL_HINT_AUDIODRIVER, "no-such-sound-driver");
  auto mixer = MixerAudio::Open();
  ASSERT_NE(mixer, nullptr);
  EXPECT_EQ(mixer->driver(), "dummy");
}

TEST_F(MixerTest, EverySourceAndOneShotHasItsOwnChannel) {
  AudioSource* music = Source("Music", "long", true);
  AudioSource* fx = Source("FX", "long");
  music->Play();
  uint64_t musicVoice = Latest();
  fx->Play();
  uint64_t fxVoice = Latest();
  fx->PlayOneShot(rt.resources().LoadClip("long"), 0.5f);
  uint64_t shotVoice = Latest();
  // Voices that shared a channel would collapse in the set and give fewer than 3 entries.
  std::set<int> channels{mixer->ChannelOf(musicVoice), mixer->ChannelOf(fxVoice), mixer->ChannelOf(shotVoice)};
  EXPECT_EQ(channels.size(), 3u);
  EXPECT_FALSE(channels.count(-1));
  for (uint64_t v : {musicVoice, fxVoice, shotVoice}) EXPECT_TRUE(mixer->IsSounding(v));
  // More voices than the mixer starts with: it grows.
  std::vector<AudioSource*> many;
  // The first three voices are still playing, so the last round has 43 at once.
  for (int i = 0; i < 40; ++i) {
    many.push_back(Source("Many" + std::to_string(i), "long"));
    many.back()->Play();
    EXPECT_GE(mixer->ChannelOf(Latest()), 0);
  }
}

TEST_F(MixerTest, VolumePauseAndStopReachTheChannel) {
  AudioSource* s = Source("Source", "long", true);
  s->volume = 0.5f;
  s->Play();
  uint64_t main = Latest();
  s->PlayOneShot(rt.resources().LoadClip("long"), 0.5f);
  uint64_t shot = Latest();
  // SDL_mixer's full volume is 128. The main voice has 0.5 of it, 64; the one-shot multiplies its
  // own 0.5 by the source's, which gives 32. Raising the source to 1 doubles both.
  EXPECT_EQ(mixer->MixerVolume(main), 64);
  EXPECT_EQ(mixer->MixerVolume(shot), 32);
  s->SetVolume(1);
  EXPECT_EQ(mixer->MixerVolume(main), 128);
  EXPECT_EQ(mixer->MixerVolume(shot), 64);  // one-shots in flight follow the source
  s->Pause();
  EXPECT_TRUE(mixer->IsPausedOnMixer(main));
  EXPECT_TRUE(mixer->IsPausedOnMixer(shot));
  s->UnPause();
  EXPECT_TRUE(mixer->IsSounding(main));
  EXPECT_TRUE(mixer->IsSounding(shot));
  // Kept from before the stop, since ChannelOf gives -1 afterwards; with it SDL_mixer can be asked
  // directly.
  int channel = mixer->ChannelOf(main);
  s->Stop();
  EXPECT_EQ(mixer->ChannelOf(main), -1);
  EXPECT_EQ(mixer->ChannelOf(shot), -1);
  EXPECT_FALSE(Mix_Playing(channel));
}

TEST_F(MixerTest, LoopingSourcesLoopOnTheMixer) {
  AudioSource* s = Source("Loop", "short", true);
  s->Play();
  uint64_t v = Latest();
  int channel = mixer->ChannelOf(v);
  // Well past the clip's length in real time, the channel still sounds, and the model still plays it.
  auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(600);
  while (std::chrono::steady_clock::now() < until) {
    // Steps the model by about as much time as the loop sleeps, so in 600 ms both the model and
    // the mixer pass the end of the 0.25 second clip twice.
    rt.Frame(1.0f / 60);
    std::this_thread::sleep_for(std::chrono::milliseconds(16));
  }
  EXPECT_TRUE(s->isPlaying());
  EXPECT_EQ(mixer->ChannelOf(v), channel);
  EXPECT_TRUE(Mix_Playing(channel));
}

TEST_F(MixerTest, PlaysAClipToItsEnd) {
  AudioSource* s = Source("Once", "short");
  s->Play();
  uint64_t v = Latest();
  int channel = mixer->ChannelOf(v);
  // Mix_Playing(-1) would ask about all channels at once, so a missing channel has to end the test
  // here.
  ASSERT_GE(channel, 0);
  EXPECT_TRUE(Mix_Playing(channel));
  auto start = std::chrono::steady_clock::now();
  auto last = start;
  while (s->isPlaying() && std::chrono::steady_clock::now() - start < std::chrono::seconds(3)) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    auto now = std::chrono::steady_clock::now();
    // The model is fed the measured time, so its clock keeps pace with the device. The 3 second
    // limit in the loop's condition ends the wait if the clip never finishes.
    rt.Frame(std::chrono::duration<float>(now - last).count());
    last = now;
  }
  double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_FALSE(s->isPlaying());
  EXPECT_GE(took, 0.24);
  EXPECT_LT(took, 2.0);
  EXPECT_EQ(mixer->ChannelOf(v), -1);
  EXPECT_FALSE(Mix_Playing(channel));
}

TEST(MixerOpenTest, AClipThatCannotBeDecodedIsLoggedAndSkipped) {
  SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
  fs::path dir = fs::path(::testing::TempDir()) / "wp_sdl_audio_bad";
  fs::create_directories(dir);
  {
    std::ofstream(dir / "bad.wav", std::ios::binary) << "RIFF\x24\0\0\0WAVEfmt junk";
  }
  auto mixer = MixerAudio::Open();
  ASSERT_NE(mixer, nullptr);
  auto clip = std::make_shared<AudioClip>();
  // The clip is built by hand and claims a length of 1 second, so the undecodable file is first
  // met in Start. That must leave voice 7 without a channel, and stopping it afterwards must do no
  // harm.
  clip->path = "bad";
  clip->file = dir / "bad.wav";
  clip->lengthSeconds = 1;
  AudioVoice v;
  v.id = 7;
  v.clip = clip;
  mixer->Start(v);
  EXPECT_EQ(mixer->ChannelOf(7), -1);
  mixer->Stop(7);
  fs::remove_all(dir);
}

}  // namespace sdl_audio_test
#endif
