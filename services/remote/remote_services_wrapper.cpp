/*
 * Holds the helpers that do not depend on which wrapper is active. They narrow remote integers,
 * format and log recorded exceptions, and find the default progress configuration.
 */
#include "services/remote/remote_services_wrapper.h"

#include <fmt/format.h>

#include <limits>

#include "core/game_master.h"
#include "platform/runtime/log.h"
#include "platform/runtime/prefs.h"
#include "platform/runtime/runtime.h"
#include "platform/services/crash_reports.h"

int NarrowRemoteInt(int64_t value) {
  // The range is checked before the cast, which would otherwise change the value: 3000000000
  // becomes 2147483647.
  if (value > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  if (value < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  return static_cast<int>(value);
}

std::string FormatExceptionParameters(const ExceptionParameters* parameters) {
  if (!parameters || parameters->empty()) return "No parameters";
  std::string text;
  // A null value prints as nothing after "Value:".
  for (const auto& [key, value] : *parameters) text += fmt::format("Key:{0} - Value:{1}\n", key, value.Text());
  return text;
}

std::string LogRecordedException(const std::exception& exception, const ExceptionParameters* parameters) {
  std::string trace = svc::CaptureStackTrace(1);
  rt::LogError(fmt::format("<color=red>Exception Recorded: </color>{0}\nParameters:{1}\nStack Trace:{2}",
                           exception.what(), FormatExceptionParameters(parameters), trace));
  return trace;
}

std::string DefaultProgressConfigurationText() {
  rt::Runtime* runtime = rt::Runtime::CurrentOrNull();
  // Without a runtime there are neither preferences nor resources to read.
  if (!runtime) return {};
  std::string stored = runtime->prefs().GetString("ProgressConfiguration", "");
  if (!stored.empty()) return stored;
  std::string path = GameMaster::LocatedResourcePath(rt::ResourceKind::Text, "progressConfiguration");
  if (!runtime->resources().Exists(rt::ResourceKind::Text, path)) return {};
  // A resource that exists but yields no text also gives an empty result.
  return runtime->resources().LoadText(path).value_or("");
}
