// Cost of the preference store's write-through: a Set that changes a value replaces the file durably
// (write, fsync, rename, fsync of the folder); a Set of the value already stored does no I/O.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "platform/runtime/log.h"
#include "platform/runtime/prefs.h"

namespace fs = std::filesystem;

namespace bench_prefs {

// A store about the size the app keeps: every settings key, counters and a stored JSON text.
class StoreInTempFolder {
 public:
  StoreInTempFolder() {
    std::string pattern = (fs::temp_directory_path() / "wp-bench-prefs-XXXXXX").string();
    if (mkdtemp(pattern.data())) folder_ = pattern;
    rt::SetLogQuiet(true);
    store_.Open(folder_ / "prefs.json");
    for (int i = 0; i < 24; ++i) store_.SetInt("Counter" + std::to_string(i), i);
    store_.SetString("LanguagePrefix", "es");
    store_.SetString("FirstOpenDate", "2024-03-07");
    store_.SetFloat("MusicVolume", 1.0f);
    store_.SetString("EggsListStorage-2022", R"({"Eggs":["egg1","egg2","egg3"]})");
    store_.SetString("ProgressConfiguration", std::string(2000, 'x'));
  }
  ~StoreInTempFolder() {
    rt::SetLogQuiet(false);
    std::error_code ec;
    if (!folder_.empty()) fs::remove_all(folder_, ec);
  }
  rt::PreferenceStore& store() { return store_; }

 private:
  fs::path folder_;
  rt::PreferenceStore store_;
};

void BM_SetChangedInt(benchmark::State& state) {
  StoreInTempFolder s;
  int32_t value = 0;
  for (auto _ : state) s.store().SetInt("ScreenCount", ++value);
}
BENCHMARK(BM_SetChangedInt)->Unit(benchmark::kMicrosecond);

void BM_SetUnchangedInt(benchmark::State& state) {
  StoreInTempFolder s;
  s.store().SetInt("ScreenCount", 7);
  for (auto _ : state) s.store().SetInt("ScreenCount", 7);
}
BENCHMARK(BM_SetUnchangedInt);

void BM_GetInt(benchmark::State& state) {
  StoreInTempFolder s;
  for (auto _ : state) benchmark::DoNotOptimize(s.store().GetInt("Counter12"));
}
BENCHMARK(BM_GetInt);

void BM_Save(benchmark::State& state) {
  StoreInTempFolder s;
  for (auto _ : state) benchmark::DoNotOptimize(s.store().Save());
}
BENCHMARK(BM_Save)->Unit(benchmark::kMicrosecond);

}  // namespace bench_prefs
