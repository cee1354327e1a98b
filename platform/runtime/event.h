#pragma once
// Typed events: handlers receive the sender and an arguments object.
//
//   rt::Event<GameObject*, ProgressArgs> OnProgressUpdated;
//   auto token = OnProgressUpdated.Subscribe([](GameObject* sender, const ProgressArgs& a) { ... });
//   OnProgressUpdated.Subscribe(this, &Menu::Progress_OnProgressUpdated);  // dropped when `this` is destroyed
//   OnProgressUpdated.Unsubscribe(token);
//
// Raising is safe while handlers subscribe, unsubscribe or destroy their own objects: a handler removed during a
// raise is not called afterwards, a handler added during a raise is called from the next raise on.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/runtime/ref.h"

namespace rt {

struct EventArgs {};

class SubscriptionToken {
 public:
  SubscriptionToken() = default;
  explicit SubscriptionToken(uint64_t id) : id_(id) {}
  uint64_t id() const { return id_; }
  explicit operator bool() const { return id_ != 0; }
  bool operator==(const SubscriptionToken&) const = default;

 private:
  uint64_t id_ = 0;
};

template <class Sender, class Args = EventArgs>
class Event {
 public:
  using Handler = std::function<void(Sender, const Args&)>;

  SubscriptionToken Subscribe(Handler h) { return Add(std::move(h), {}, false); }

  // The handler is skipped (and dropped) once the owner is destroyed.
  template <class Owner>
  SubscriptionToken Subscribe(Owner* owner, void (Owner::*fn)(Sender, const Args&)) {
    return Add([owner, fn](Sender s, const Args& a) { (owner->*fn)(s, a); }, owner->LifeHandle(), true);
  }
  template <class Owner>
  SubscriptionToken Subscribe(Owner* owner, Handler h) {
    return Add(std::move(h), owner->LifeHandle(), true);
  }

  void Unsubscribe(SubscriptionToken& t) {
    for (auto& e : entries_)
      if (e.id == t.id()) e.removed = true;
    t = SubscriptionToken();
    Compact();
  }
  void Clear() {
    for (auto& e : entries_) e.removed = true;
    Compact();
  }
  size_t Count() const {
    size_t n = 0;
    for (auto& e : entries_)
      if (Live(e)) ++n;
    return n;
  }

  void Raise(Sender sender, const Args& args = Args{}) {
    ++raising_;
    size_t n = entries_.size();
    for (size_t i = 0; i < n && i < entries_.size(); ++i) {
      if (!Live(entries_[i])) continue;
      Handler h = entries_[i].handler;  // a copy: the handler may unsubscribe itself
      h(sender, args);
    }
    --raising_;
    Compact();
  }
  void operator()(Sender sender, const Args& args = Args{}) { Raise(sender, args); }

 private:
  struct Entry {
    uint64_t id;
    Handler handler;
    std::weak_ptr<Life> owner;
    bool owned;
    bool removed;
  };
  static bool Live(const Entry& e) {
    if (e.removed) return false;
    if (!e.owned) return true;
    auto l = e.owner.lock();
    return l && !l->dead;
  }
  SubscriptionToken Add(Handler h, const LifePtr& owner, bool owned) {
    uint64_t id = ++nextId_;
    entries_.push_back({id, std::move(h), owner, owned, false});
    return SubscriptionToken(id);
  }
  void Compact() {
    if (raising_) return;
    std::erase_if(entries_, [](const Entry& e) { return !Live(e); });
  }
  std::vector<Entry> entries_;
  uint64_t nextId_ = 0;
  int raising_ = 0;
};

// An event with no sender or arguments (button clicks, completion signals).
class Signal {
 public:
  SubscriptionToken AddListener(std::function<void()> f) {
    return ev_.Subscribe([f = std::move(f)](std::nullptr_t, const EventArgs&) { f(); });
  }
  template <class Owner>
  SubscriptionToken AddListener(Owner* owner, std::function<void()> f) {
    return ev_.Subscribe(owner, [f = std::move(f)](std::nullptr_t, const EventArgs&) { f(); });
  }
  void RemoveListener(SubscriptionToken& t) { ev_.Unsubscribe(t); }
  void RemoveAllListeners() { ev_.Clear(); }
  void Invoke() { ev_.Raise(nullptr); }
  size_t Count() const { return ev_.Count(); }

 private:
  Event<std::nullptr_t> ev_;
};

}  // namespace rt
