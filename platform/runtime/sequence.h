#pragma once
// Timed step sequences: C++20 coroutines hosted by a component.
//
//   rt::Seq Splash::ShowLogo() {
//     co_await rt::Wait(0.5f);                 // scaled seconds
//     co_await FadeIn();                       // another sequence, run to its end
//     co_await rt::WaitUntil([this] { return ready; });
//     co_await rt::WaitEndOfFrame();           // after the frame is rendered
//   }
//   handle = StartSequence(ShowLogo());
//
// Semantics:
// - A started sequence runs synchronously up to its first wait.
// - A wait of s scaled seconds ends on the first frame whose accumulated scaled time reaches the target; a wait of
//   0 ends on the next frame; under time scale 0 scaled waits never end. Unscaled waits use real time.
// - While the host object is inactive its sequences are paused; they go on when it is active again.
// - A sequence dies with its host: once the host is destroyed it is never resumed, and its frame (with every nested
//   sequence it awaits) is freed. Stop(handle) and StopAll(host) do the same on request.
// - An exception escaping a sequence ends that sequence and is logged; the frame goes on.
// Write sequences as member functions or free functions taking their inputs by value: a lambda coroutine's
// captures die with the lambda object.
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/runtime/ref.h"

namespace rt {

class Component;
struct SeqEntry;

class [[nodiscard]] Seq {
 public:
  struct promise_type;
  using Handle = std::coroutine_handle<promise_type>;

  struct promise_type {
    SeqEntry* entry = nullptr;
    std::coroutine_handle<> continuation;
    std::exception_ptr error;

    Seq get_return_object() { return Seq(Handle::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    struct Final {
      bool await_ready() noexcept { return false; }
      std::coroutine_handle<> await_suspend(Handle h) noexcept;
      void await_resume() noexcept {}
    };
    Final final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { error = std::current_exception(); }
  };

  Seq() = default;
  explicit Seq(Handle h) : h_(h) {}
  Seq(Seq&& o) noexcept : h_(o.h_) { o.h_ = {}; }
  Seq& operator=(Seq&& o) noexcept {
    if (this != &o) {
      if (h_) h_.destroy();
      h_ = o.h_;
      o.h_ = {};
    }
    return *this;
  }
  Seq(const Seq&) = delete;
  Seq& operator=(const Seq&) = delete;
  ~Seq() {
    if (h_) h_.destroy();
  }

  // Awaiting a sequence inside another runs it to its end; its exception passes on to the awaiting one.
  bool await_ready() const noexcept { return !h_ || h_.done(); }
  std::coroutine_handle<> await_suspend(Handle parent) noexcept {
    h_.promise().continuation = parent;
    h_.promise().entry = parent.promise().entry;
    return h_;
  }
  void await_resume() {
    if (h_ && h_.promise().error) std::rethrow_exception(h_.promise().error);
  }

  Handle handle() const { return h_; }
  explicit operator bool() const { return static_cast<bool>(h_); }

 private:
  Handle h_;
};

enum class WaitKind { None, Seconds, UnscaledSeconds, NextFrame, EndOfFrame, Until };

struct SeqEntry {
  uint64_t id = 0;
  std::weak_ptr<Life> hostLife;
  Component* host = nullptr;
  Seq root;
  std::coroutine_handle<> resumePoint;
  WaitKind wait = WaitKind::None;
  double target = 0;
  uint64_t startFrame = 0;
  std::function<bool()> until;
  bool finished = false;
  bool stopped = false;
  bool running = false;
};

class SequenceHandle {
 public:
  SequenceHandle() = default;
  explicit SequenceHandle(uint64_t id) : id_(id) {}
  uint64_t id() const { return id_; }
  bool IsRunning() const;
  explicit operator bool() const { return IsRunning(); }

 private:
  uint64_t id_ = 0;
};

class SequenceScheduler {
 public:
  SequenceScheduler() = default;
  ~SequenceScheduler();
  SequenceHandle Start(Component* host, Seq&& seq);
  void Stop(SequenceHandle& h);
  void StopAll(Component* host);
  bool IsRunning(uint64_t id) const;
  size_t Count() const;
  // Frame steps: timed, next-frame and condition waits; then end-of-frame waits after rendering.
  void Resume();
  void ResumeEndOfFrame();
  void Clear();

 private:
  void RunEntry(SeqEntry* e);
  void Compact();
  std::vector<std::unique_ptr<SeqEntry>> entries_;
  std::unordered_map<uint64_t, SeqEntry*> byId_;
  std::vector<SeqEntry*> eofScratch_;
  uint64_t nextId_ = 0;
  int passDepth_ = 0;
};

// ---- waits ----

struct WaitAwaiter {
  WaitKind kind;
  double seconds = 0;
  std::function<bool()> until;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Seq::Handle h);
  void await_resume() const noexcept {}
};

// Scaled seconds (negative or NaN counts as 0: the wait ends on the next frame).
inline WaitAwaiter Wait(float seconds) { return {WaitKind::Seconds, seconds, {}}; }
inline WaitAwaiter WaitUnscaled(float seconds) { return {WaitKind::UnscaledSeconds, seconds, {}}; }
inline WaitAwaiter WaitNextFrame() { return {WaitKind::NextFrame, 0, {}}; }
inline WaitAwaiter WaitEndOfFrame() { return {WaitKind::EndOfFrame, 0, {}}; }
inline WaitAwaiter WaitUntil(std::function<bool()> cond) { return {WaitKind::Until, 0, std::move(cond)}; }
inline WaitAwaiter WaitWhile(std::function<bool()> cond) {
  return {WaitKind::Until, 0, [c = std::move(cond)] { return !c(); }};
}
// Until a separately started sequence has ended.
inline WaitAwaiter WaitFor(SequenceHandle h) {
  return {WaitKind::Until, 0, [h] { return !h.IsRunning(); }};
}

}  // namespace rt
