/*
 * Sends each log line first to the innermost live capture, if there is one, and then to standard
 * error unless that capture mutes it or the quiet flag is set.
 */
#include "platform/runtime/log.h"

#include <cstdio>

namespace rt {
namespace {
LogCapture* g_capture = nullptr;
bool g_quiet = false;
}  // namespace

void LogLine(LogLevel level, std::string_view message) {
  bool echo = !g_quiet;
  if (g_capture) {
    g_capture->records_.push_back({level, std::string(message)});
    if (g_capture->mute_) echo = false;
  }
  if (!echo) return;
  const char* prefix = level == LogLevel::Error ? "error: " : level == LogLevel::Warning ? "warning: " : "";
  // A string_view need not end in a null character, so the length is passed along.
  std::fprintf(stderr, "%s%.*s\n", prefix, static_cast<int>(message.size()), message.data());
}

// Captures nest like a stack: only the newest records, and its destructor brings back the one
// before, so they must end in reverse order.
LogCapture::LogCapture(bool mute) : mute_(mute), previous_(g_capture) { g_capture = this; }
LogCapture::~LogCapture() { g_capture = previous_; }

bool LogCapture::Contains(std::string_view fragment) const { return Count(fragment) > 0; }

size_t LogCapture::Count(std::string_view fragment) const {
  size_t n = 0;
  for (const auto& r : records_)
    if (r.message.find(fragment) != std::string::npos) ++n;
  return n;
}

void SetLogQuiet(bool quiet) { g_quiet = quiet; }

}  // namespace rt
