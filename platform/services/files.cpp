/*
 * Reads, appends and replaces whole files through POSIX calls, reporting failure by return value
 * and an optional error text. Both writers create the parent folder, push their bytes through one
 * loop that copes with short writes, and flush before they report success. Replacing a file goes
 * through a temporary sibling.
 */
#include "platform/services/files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

namespace svc {

namespace files {

bool Fail(std::string* error, const std::string& what) {
  if (error) *error = what + ": " + std::strerror(errno);
  return false;
}

bool WriteAll(int fd, std::string_view text) {
  const char* p = text.data();
  size_t left = text.size();
  while (left > 0) {
    // write may take fewer bytes than asked: with 10 left and 4 written, the next round starts 4
    // bytes further with 6 left. A call interrupted by a signal is simply repeated.
    ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  return true;
}

// A rename is recorded in the folder, so the folder needs its own flush. Failure here is ignored.
void SyncFolder(const std::filesystem::path& folder) {
  int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
}

}  // namespace files

bool WriteFileAtomically(const std::filesystem::path& file, std::string_view text, std::string* error) {
  std::error_code ec;
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
  std::filesystem::path temp = file;
  temp += ".tmp";
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return files::Fail(error, "cannot create " + temp.string());
  // The data must be on disk before the rename, or a crash could leave the real name on an
  // incomplete file.
  if (!files::WriteAll(fd, text) || ::fsync(fd) != 0) {
    // The message is built before close and unlink, as either may change errno.
    files::Fail(error, "cannot write " + temp.string());
    ::close(fd);
    ::unlink(temp.c_str());
    return false;
  }
  ::close(fd);
  if (::rename(temp.c_str(), file.c_str()) != 0) {
    files::Fail(error, "cannot replace " + file.string());
    ::unlink(temp.c_str());
    return false;
  }
  files::SyncFolder(file.parent_path());
  return true;
}

bool AppendLine(const std::filesystem::path& file, std::string_view line, std::string* error) {
  std::error_code ec;
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
  int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) return files::Fail(error, "cannot open " + file.string());
  std::string text(line);
  text += '\n';
  bool ok = files::WriteAll(fd, text) && ::fsync(fd) == 0;
  if (!ok) files::Fail(error, "cannot write " + file.string());
  ::close(fd);
  return ok;
}

std::optional<std::string> ReadFile(const std::filesystem::path& file, std::string* error) {
  std::error_code ec;
  // With the error_code overload a failing check does not throw; it counts as a missing file.
  if (!std::filesystem::exists(file, ec)) return std::nullopt;
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    files::Fail(error, "cannot open " + file.string());
    return std::nullopt;
  }
  std::ostringstream ss;
  ss << in.rdbuf();
  if (in.bad()) {
    files::Fail(error, "cannot read " + file.string());
    return std::nullopt;
  }
  return ss.str();
}

}  // namespace svc
