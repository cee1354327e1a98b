#pragma once
// Development log: plain text lines on standard error. Tests can capture lines through a sink.
#include <fmt/format.h>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace rt {

enum class LogLevel { Info, Warning, Error };

// Writes one line. Every log call of the runtime and the system ends here.
void LogLine(LogLevel level, std::string_view message);

inline void Log(std::string_view message) { LogLine(LogLevel::Info, message); }
inline void LogWarning(std::string_view message) { LogLine(LogLevel::Warning, message); }
inline void LogError(std::string_view message) { LogLine(LogLevel::Error, message); }

template <class... A>
void Logf(fmt::format_string<A...> f, A&&... a) { LogLine(LogLevel::Info, fmt::format(f, std::forward<A>(a)...)); }
template <class... A>
void LogWarningf(fmt::format_string<A...> f, A&&... a) { LogLine(LogLevel::Warning, fmt::format(f, std::forward<A>(a)...)); }
template <class... A>
void LogErrorf(fmt::format_string<A...> f, A&&... a) { LogLine(LogLevel::Error, fmt::format(f, std::forward<A>(a)...)); }

struct LogRecord {
  LogLevel level;
  std::string message;
};

// Collects every line written while it lives (for tests); lines still go to standard error unless muted.
class LogCapture {
 public:
  explicit LogCapture(bool mute = true);
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  const std::vector<LogRecord>& Records() const { return records_; }
  bool Contains(std::string_view fragment) const;
  size_t Count(std::string_view fragment) const;
  void Clear() { records_.clear(); }

 private:
  friend void LogLine(LogLevel, std::string_view);
  std::vector<LogRecord> records_;
  bool mute_;
  LogCapture* previous_;
};

// Silences standard error output of the log (the headless app and benchmarks use it).
void SetLogQuiet(bool quiet);

}  // namespace rt
