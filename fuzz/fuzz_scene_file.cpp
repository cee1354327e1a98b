// Scene and template files: any text must load (or be refused with a log line) without a crash, and the loaded
// objects must survive a few frames and a copy.
#include <cstdint>
#include <string>

#include "app/registration.h"
#include "platform/runtime/log.h"
#include "platform/runtime/registry.h"
#include "platform/runtime/resources.h"
#include "platform/runtime/runtime.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  rt::SetLogQuiet(true);
  std::string text(reinterpret_cast<const char*>(data), size);
  rt::Runtime rt;
  RegisterSystemComponents(rt.registry());
  rt.resources().AddMemoryText("scenes/Fuzz", text);
  rt.resources().AddMemoryText("prefab/Fuzz", text);
  rt.LoadSceneNow("Fuzz", false);
  for (int i = 0; i < 3; ++i) rt.Frame(1.0f / 60);
  if (rt::GameObject* t = rt.LoadTemplate("prefab/Fuzz")) rt.Instantiate(t);
  for (int i = 0; i < 3; ++i) rt.Frame(1.0f / 60);
  return 0;
}
