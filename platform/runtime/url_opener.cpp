/*
 * Checks an address, spends the caller's one-time permit and hands the address to a replaceable
 * backend. Open runs these steps in order: an already used permit or a refused address ends the
 * call before anything is spent or launched. The installed backend is one process-wide pointer
 * guarded by a mutex, and it is filled with the desktop opener when found null.
 */
#include "platform/runtime/url_opener.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <thread>

#include "platform/runtime/log.h"

extern char** environ;

namespace rt {

namespace url_opener {

constexpr size_t kMaxLength = 4096;

std::mutex& BackendMutex() {
  static std::mutex m;
  return m;
}
// Returns a reference to the shared slot itself, so callers hold BackendMutex for as long as they
// use it.
std::shared_ptr<UrlOpenerBackend>& InstalledBackend() {
  static std::shared_ptr<UrlOpenerBackend> backend;
  return backend;
}

std::string Lower(std::string_view s) {
  std::string out(s);
  // tolower is undefined for negative values other than EOF, hence the cast through unsigned char.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// "//" followed by at least one character before the path, query or fragment.
bool HasAuthority(std::string_view rest) {
  if (rest.substr(0, 2) != "//") return false;
  rest.remove_prefix(2);
  // For "//a/b" the end is 1, which passes; for "//?q" it is 0, which fails.
  size_t end = rest.find_first_of("/?#");
  return (end == std::string_view::npos ? rest.size() : end) > 0;
}

}  // namespace url_opener

bool ExitPermit::Consume() const {
  if (used_) return false;
  used_ = true;
  return true;
}

bool UrlOpener::IsAllowedUrl(std::string_view url) {
  if (url.empty() || url.size() > url_opener::kMaxLength) return false;
  for (char c : url) {
    auto u = static_cast<unsigned char>(c);
    // u is unsigned, so UTF-8 bytes from 0x80 up pass; as negative chars they would count as below
    // 0x20.
    if (u <= 0x20 || u == 0x7F) return false;
  }
  size_t colon = url.find(':');
  if (colon == std::string_view::npos || colon == 0) return false;
  std::string scheme = url_opener::Lower(url.substr(0, colon));
  std::string_view rest = url.substr(colon + 1);
  if (scheme == "http" || scheme == "https" || scheme == "market" || scheme == "itms-apps")
    return url_opener::HasAuthority(rest);
  return false;
}

bool UrlOpener::Open(const ExitPermit& permit, const std::string& url) {
  if (permit.used()) {
    LogWarningf("UrlOpener: the parental permission was already used; \"{}\" is not opened", url);
    return false;
  }
  if (!IsAllowedUrl(url)) {
    LogWarningf("UrlOpener: refusing to open \"{}\": only web and store addresses are opened", url);
    return false;
  }
  // Spent before the launch, so a launch that fails still uses up the permit.
  permit.Consume();
  // This shared_ptr keeps the backend alive if SetBackend swaps it during Launch, which runs
  // without the mutex.
  std::shared_ptr<UrlOpenerBackend> backend = Backend();
  Logf("UrlOpener: opening \"{}\"", url);
  bool ok = backend->Launch(url);
  if (!ok) LogWarningf("UrlOpener: the system could not open \"{}\"", url);
  return ok;
}

void UrlOpener::SetBackend(std::shared_ptr<UrlOpenerBackend> backend) {
  std::lock_guard<std::mutex> lock(url_opener::BackendMutex());
  url_opener::InstalledBackend() = std::move(backend);
}

std::shared_ptr<UrlOpenerBackend> UrlOpener::Backend() {
  std::lock_guard<std::mutex> lock(url_opener::BackendMutex());
  auto& b = url_opener::InstalledBackend();
  if (!b) b = std::make_shared<DesktopUrlOpener>();
  return b;
}

bool DesktopUrlOpener::Launch(const std::string& url) {
  posix_spawn_file_actions_t actions;
  if (posix_spawn_file_actions_init(&actions) != 0) return false;
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  std::string program = program_;
  std::string argument = url;
  char* argv[] = {program.data(), argument.data(), nullptr};
  pid_t pid = 0;
  // posix_spawnp returns the error number directly, so err rather than errno goes to strerror.
  int err = posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (err != 0) {
    LogWarningf("UrlOpener: cannot start {}: {}", program_, std::strerror(err));
    return false;
  }
  // The opener hands the address to the desktop and ends on its own; reap it so it leaves no zombie.
  std::thread([pid] {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  // True means the program started; its exit status is discarded.
  return true;
}

std::vector<std::string> RecordingUrlOpener::opened() const {
  // The lock covers the copy, so the caller gets a snapshot that later launches don't change.
  std::lock_guard<std::mutex> lock(mutex_);
  return opened_;
}

bool RecordingUrlOpener::Launch(const std::string& url) {
  std::lock_guard<std::mutex> lock(mutex_);
  opened_.push_back(url);
  return true;
}

}  // namespace rt
