#pragma once
// The outcome of an asynchronous service operation, handed to its continuation.
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace svc {

enum class TaskStatus { Canceled, Faulted, RanToCompletion };

// One failure inside a faulted task. `serviceErrorCode` is set when the failure is the service's own kind of
// error (it names the service's error code); other failures carry only their message.
struct ServiceError {
  std::string message;
  std::optional<std::string> serviceErrorCode;
};

struct Task {
  TaskStatus status = TaskStatus::RanToCompletion;
  std::vector<ServiceError> errors;

  bool IsCanceled() const { return status == TaskStatus::Canceled; }
  bool IsFaulted() const { return status == TaskStatus::Faulted; }
  // Ended, whatever the way.
  bool IsCompleted() const { return true; }
  bool IsCompletedSuccessfully() const { return status == TaskStatus::RanToCompletion; }

  static Task Completed() { return {}; }
  static Task Canceled() { return {TaskStatus::Canceled, {}}; }
  static Task Faulted(std::string message, std::optional<std::string> code = std::nullopt) {
    return {TaskStatus::Faulted, {ServiceError{std::move(message), std::move(code)}}};
  }
};

using TaskCallback = std::function<void(const Task&)>;

}  // namespace svc
