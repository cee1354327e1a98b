// The preference file as the app finds it on disk: any bytes must open without a crash, and the store must stay
// usable (a later Set writes a valid file that reads back).
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/runtime/log.h"
#include "platform/runtime/prefs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  rt::SetLogQuiet(true);
  static const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("wp-fuzz-prefs-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const auto file = dir / "prefs.json";
  {
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  {
    rt::PreferenceStore store;
    store.Open(file);
    (void)store.GetString("LanguagePrefix", "");
    (void)store.GetInt("UserLevel", 0);
    (void)store.GetFloat("MusicVolume", 1);
    store.SetInt("UserLevel", 3);
  }
  rt::PreferenceStore again;
  again.Open(file);
  if (again.GetInt("UserLevel", 0) != 3) __builtin_trap();  // a written value must read back
  return 0;
}
