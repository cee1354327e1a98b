#pragma once
// Non-fatal crash reports: queued as JSON lines in the data folder ("crash_reports.jsonl"), one report per
// line with the custom keys set so far in this process, for a later upload. Without a data folder the reports
// are kept in memory only.
//
//   {"time":"2024-05-01 09:30:00 UTC","fatal":false,"type":"std::out_of_range","message":"...",
//    "stackTrace":"...","keys":{"index":"3","Language":"es"}}
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace svc {

struct ExceptionReport {
  std::string type;
  std::string message;
  std::string stackTrace;
};

class CrashReports {
 public:
  static CrashReports& DefaultInstance();

  // Main thread. A key keeps its last value for the rest of the process.
  void SetCustomKey(const std::string& key, const std::string& value);
  // Main thread. Queues the report; the line is written on the service's worker thread.
  void RecordException(const ExceptionReport& report);

  std::map<std::string, std::string> CustomKeys() const;
  // Reports queued in this process, as the JSON lines written.
  std::vector<std::string> RecordedLines() const;
  void ResetForTests();

 private:
  mutable std::mutex mutex_;
  std::map<std::string, std::string> keys_;
  std::vector<std::string> lines_;
};

// The call stack of the caller, one frame per line (the frames of this function and `skip` more left out).
std::string CaptureStackTrace(int skip = 0);
// The readable name of a C++ type ("std::out_of_range").
std::string DemangledTypeName(const char* mangled);

}  // namespace svc
