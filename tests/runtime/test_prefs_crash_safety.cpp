// The preference store survives being killed at any moment: a child process writes updates as fast as it can
// while the parent kills it at random times; after every kill the store opens cleanly and holds, for each key,
// either the value before the update in flight or the value of that update, never anything else.
//
// The number of kills is WP_PREFS_CRASH_KILLS (default 150; scripts/crash_safety.sh runs a long version).
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>

#include "platform/runtime/log.h"
#include "platform/runtime/prefs.h"
#include "tests/temp_folder.h"

namespace {

namespace fs = std::filesystem;

constexpr int kKeys = 6;

using TempFolder = test_support::TempFolder;

// Shared between the writer and the parent; survives the writer's death. For each key: the last value whose Set
// returned, and the value of the Set in flight (equal when none is).
struct Ledger {
  std::atomic<int64_t> committed[kKeys];
  std::atomic<int64_t> inflight[kKeys];
  std::atomic<int64_t> updates;
  std::atomic<int> ready;
};

// Key i holds, by turns, text (long enough to make every write span several pages), an integer and a float.
std::string KeyName(int i) { return "key" + std::to_string(i); }
std::string TextOf(int64_t v) { return "value-" + std::to_string(v) + "-" + std::string(3000, static_cast<char>('a' + v % 26)); }

void WriteValue(rt::PreferenceStore& store, int key, int64_t v) {
  switch (key % 3) {
    case 0: store.SetString(KeyName(key), TextOf(v)); break;
    case 1: store.SetInt64(KeyName(key), v); break;
    default: store.SetFloat(KeyName(key), static_cast<float>(v % 1000000)); break;
  }
}

// The value the store holds for `key`, as the ledger counts it; -1 when it holds something no update wrote.
int64_t ReadValue(const rt::PreferenceStore& store, int key, int64_t candidateA, int64_t candidateB) {
  for (int64_t v : {candidateA, candidateB}) {
    bool match = false;
    switch (key % 3) {
      case 0: match = v == 0 ? !store.HasKey(KeyName(key)) : store.GetString(KeyName(key)) == TextOf(v); break;
      case 1: match = v == 0 ? !store.HasKey(KeyName(key)) : store.GetInt64(KeyName(key), -1) == v; break;
      default:
        match = v == 0 ? !store.HasKey(KeyName(key))
                       : store.GetFloat(KeyName(key), -1.0f) == static_cast<float>(v % 1000000);
        break;
    }
    if (match) return v;
  }
  return -1;
}

[[noreturn]] void Writer(const fs::path& file, Ledger* ledger, uint64_t seed) {
  rt::SetLogQuiet(true);
  rt::PreferenceStore store;
  store.Open(file);
  ledger->ready.store(1);
  std::mt19937_64 rng(seed);
  for (;;) {
    int key = static_cast<int>(rng() % kKeys);
    int64_t v = ledger->committed[key].load() + 1;
    ledger->inflight[key].store(v);
    WriteValue(store, key, v);
    ledger->committed[key].store(v);
    ledger->updates.fetch_add(1);
  }
}

int Kills() {
  const char* env = std::getenv("WP_PREFS_CRASH_KILLS");
  int n = env ? std::atoi(env) : 0;
  return n > 0 ? n : 150;
}

}  // namespace

TEST(PrefsCrashSafety, EveryKillLeavesEachKeyWithItsOldOrItsNewValue) {
  TempFolder dir;
  const fs::path file = dir.path() / "prefs.json";
  auto* ledger = static_cast<Ledger*>(
      mmap(nullptr, sizeof(Ledger), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
  ASSERT_NE(ledger, MAP_FAILED);
  for (int k = 0; k < kKeys; ++k) ledger->committed[k] = ledger->inflight[k] = 0;
  ledger->updates = 0;

  const int kills = Kills();
  std::mt19937_64 rng(20261223);
  int64_t lastUpdates = 0, killsInFlight = 0;
  for (int round = 0; round < kills; ++round) {
    ledger->ready = 0;
    std::fflush(nullptr);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) Writer(file, ledger, rng());
    // Mostly while it writes; now and then while it is still opening the store.
    if (round % 10 != 0)
      while (!ledger->ready.load()) std::this_thread::yield();
    std::this_thread::sleep_for(std::chrono::microseconds(rng() % 20000));
    ASSERT_EQ(kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself in round " << round;

    rt::LogCapture log;
    rt::PreferenceStore store;
    ASSERT_TRUE(store.Open(file)) << "round " << round << ": the store was not clean after the kill";
    for (int k = 0; k < kKeys; ++k) {
      int64_t committed = ledger->committed[k].load(), inflight = ledger->inflight[k].load();
      if (committed != inflight) ++killsInFlight;
      int64_t held = ReadValue(store, k, committed, inflight);
      ASSERT_NE(held, -1) << "round " << round << ", " << KeyName(k) << ": neither the old value " << committed
                          << " nor the new one " << inflight;
      // The next writer goes on from what the store really holds.
      ledger->committed[k] = ledger->inflight[k] = held;
    }
    for (const auto& entry : fs::directory_iterator(dir.path()))
      ASSERT_EQ(entry.path().filename().string().find(".corrupt"), std::string::npos) << entry.path();
    lastUpdates = ledger->updates.load();
  }
  std::printf("[ crash-safety ] %d kills, %lld updates written, %lld kills during an update\n", kills,
              static_cast<long long>(lastUpdates), static_cast<long long>(killsInFlight));
  EXPECT_GT(lastUpdates, kills) << "the writer must get real work done between kills";
  munmap(ledger, sizeof(Ledger));
}

TEST(PrefsCrashSafety, ABatchReachesTheFileInOneReplacement) {
  TempFolder dir;
  const fs::path file = dir.path() / "prefs.json";
  rt::PreferenceStore store;
  store.Open(file);
  store.SetInt("UserLevel", 4);
  store.SetInt("UserLevelPoints", 3);
  int replacements = 0;
  store.onFileReplaced = [&] { ++replacements; };
  {
    rt::PreferenceStore::Batch outer(store);
    store.SetInt("UserLevelPoints", 0);
    {
      rt::PreferenceStore::Batch inner(store);
      store.SetInt("UserLevel", 5);
    }
    EXPECT_EQ(store.GetInt("UserLevel"), 5) << "reads inside a batch see its values";
    EXPECT_EQ(replacements, 0);
    rt::PreferenceStore onDisk;
    onDisk.Open(file);
    EXPECT_EQ(onDisk.GetInt("UserLevel"), 4) << "nothing of the batch is on disk before it ends";
    EXPECT_EQ(onDisk.GetInt("UserLevelPoints"), 3);
  }
  EXPECT_EQ(replacements, 1);
  rt::PreferenceStore after;
  after.Open(file);
  EXPECT_EQ(after.GetInt("UserLevel"), 5);
  EXPECT_EQ(after.GetInt("UserLevelPoints"), 0);
}
