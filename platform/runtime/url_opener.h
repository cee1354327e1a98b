#pragma once
// Opening addresses outside the app: store pages, other apps' pages, web pages.
//
// Everything that leaves the app passes the parental gate first, and this opener enforces it: Open needs an
// ExitPermit, and only the gate (ParentalControlController) can make one, on its success path. A permit lives
// only while the gate's success handlers run and opens at most one address.
//
// Only web and store addresses are opened: "http://" and "https://" with a host, and the store schemes
// "market:" (Android) and "itms-apps:" (iOS). Whitespace and control characters are refused. Anything else is
// logged and refused.
//
// On the desktop the address goes to `xdg-open` as its one argument, started directly (posix_spawnp, never a
// shell) and reaped in the background. Tests install a RecordingUrlOpener instead.
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

class ParentalControlController;

namespace rt {

class UrlOpener;

class ExitPermit {
 public:
  ExitPermit(const ExitPermit&) = delete;
  ExitPermit& operator=(const ExitPermit&) = delete;
  ExitPermit(ExitPermit&&) = delete;
  ExitPermit& operator=(ExitPermit&&) = delete;

  // Whether the permit has been spent on an address (or another action that leaves the app).
  bool used() const { return used_; }
  // Spends the permit for an action that leaves the app without an address (the share sheet, the system's
  // settings page). False when it was already spent.
  bool Consume() const;

 private:
  friend class ::ParentalControlController;
  ExitPermit() = default;
  mutable bool used_ = false;
};

class UrlOpenerBackend {
 public:
  virtual ~UrlOpenerBackend() = default;

 protected:
  friend class UrlOpener;
  // Hands a checked address to the system. False when that failed.
  virtual bool Launch(const std::string& url) = 0;
};

// The desktop's opener: `program` (xdg-open by default) started with the address as its one argument.
class DesktopUrlOpener final : public UrlOpenerBackend {
 public:
  explicit DesktopUrlOpener(std::string program = "xdg-open") : program_(std::move(program)) {}

 private:
  bool Launch(const std::string& url) override;

 private:
  std::string program_;
};

// Records the addresses instead of opening them.
class RecordingUrlOpener final : public UrlOpenerBackend {
 public:
  std::vector<std::string> opened() const;

 private:
  bool Launch(const std::string& url) override;
  mutable std::mutex mutex_;
  std::vector<std::string> opened_;
};

class UrlOpener {
 public:
  // Spends the permit and opens the address. False (with a log line) when the permit was already spent or the
  // address is not one this app opens; the permit is spent only when the address was accepted.
  static bool Open(const ExitPermit& permit, const std::string& url);
  static bool IsAllowedUrl(std::string_view url);

  // The backend in use; null puts the desktop's opener back.
  static void SetBackend(std::shared_ptr<UrlOpenerBackend> backend);
  static std::shared_ptr<UrlOpenerBackend> Backend();
};

// Installs a backend while it lives (tests) and puts the previous one back.
class ScopedUrlOpenerBackend {
 public:
  explicit ScopedUrlOpenerBackend(std::shared_ptr<UrlOpenerBackend> backend) : saved_(UrlOpener::Backend()) {
    UrlOpener::SetBackend(std::move(backend));
  }
  ~ScopedUrlOpenerBackend() { UrlOpener::SetBackend(saved_); }
  ScopedUrlOpenerBackend(const ScopedUrlOpenerBackend&) = delete;
  ScopedUrlOpenerBackend& operator=(const ScopedUrlOpenerBackend&) = delete;

 private:
  std::shared_ptr<UrlOpenerBackend> saved_;
};

}  // namespace rt
