#pragma once
// Small file helpers for the service's data folder, safe to call from the worker thread (they never log).
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace svc {

// Replaces `file` with `text` atomically: a temporary file in the same folder, flushed to disk, renamed over
// the old one. The folder is created when missing. False with `error` set when it failed (the old file stays).
bool WriteFileAtomically(const std::filesystem::path& file, std::string_view text, std::string* error = nullptr);
// Appends one line (a newline is added) and flushes it to disk.
bool AppendLine(const std::filesystem::path& file, std::string_view line, std::string* error = nullptr);
// The whole file, or nothing when it cannot be read (`error` says why; a missing file sets no error).
std::optional<std::string> ReadFile(const std::filesystem::path& file, std::string* error = nullptr);

}  // namespace svc
