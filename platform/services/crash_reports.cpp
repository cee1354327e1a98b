/*
 * Turns a non-fatal report into one JSON line, remembers it in memory and passes the disk write to
 * a worker job. The custom keys and the recorded lines share one mutex, and the getters return
 * copies made under it. Two free functions supply readable type names and stack text.
 */
#include "platform/services/crash_reports.h"

#include <cxxabi.h>
#include <execinfo.h>

#include <cstdlib>
#include <memory>
#include <nlohmann/json.hpp>

#include "platform/runtime/log.h"
#include "platform/services/files.h"
#include "platform/services/main_thread.h"
#include "platform/services/remote_config.h"
#include "platform/services/services.h"
#include "platform/services/worker.h"

namespace svc {

CrashReports& CrashReports::DefaultInstance() {
  static CrashReports* instance = new CrashReports();  // never destroyed: worker jobs may outlive main()
  return *instance;
}

void CrashReports::SetCustomKey(const std::string& key, const std::string& value) {
  std::lock_guard<std::mutex> lock(mutex_);
  keys_[key] = value;
}

void CrashReports::RecordException(const ExceptionReport& report) {
  nlohmann::json line = {
      {"time", FormatServiceTime(Clock::now())},
      {"fatal", false},
      {"type", report.type},
      {"message", report.message},
      {"stackTrace", report.stackTrace},
  };
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // The keys are copied into this report, so a later SetCustomKey does not change it.
    line["keys"] = keys_;
  }
  // Invalid UTF-8 in a message must not lose the report: replace it.
  std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    lines_.push_back(text);
  }
  std::filesystem::path file = ServiceDataFile("crash_reports.jsonl");
  if (file.empty()) return;
  // Bound on the calling thread, so that a failed write on the worker can still be logged on the
  // main thread.
  auto target = BindMainThread();
  RunOnServiceThread([file, text, target](const std::atomic<bool>&) {
    std::string error;
    if (!AppendLine(file, text, &error))
      PostToMain(target, [error] { rt::LogWarningf("Crash report could not be queued: {}", error); });
  });
}

std::map<std::string, std::string> CrashReports::CustomKeys() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return keys_;
}

std::vector<std::string> CrashReports::RecordedLines() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return lines_;
}

void CrashReports::ResetForTests() {
  std::lock_guard<std::mutex> lock(mutex_);
  keys_.clear();
  lines_.clear();
}

std::string DemangledTypeName(const char* mangled) {
  int status = 0;
  // __cxa_demangle returns memory from malloc, hence std::free as the deleter. When it fails, the
  // mangled name is returned unchanged.
  std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
  return (status == 0 && name) ? std::string(name.get()) : std::string(mangled);
}

std::string CaptureStackTrace(int skip) {
  void* frames[64];
  int n = ::backtrace(frames, 64);
  std::unique_ptr<char*, void (*)(void*)> symbols(::backtrace_symbols(frames, n), std::free);
  std::string out;
  // Frame 0 is this function, so skip 0 starts at frame 1 and skip 2 at frame 3. When
  // backtrace_symbols returns null, a frame is still listed, as "?".
  for (int i = 1 + skip; i < n; ++i) {
    out += symbols ? symbols.get()[i] : "?";
    out += '\n';
  }
  return out;
}

}  // namespace svc
