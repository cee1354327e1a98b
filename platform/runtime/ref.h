#pragma once
// Weak handles to scene objects and components.
//
// Every object and component owns a small life record. A Ref keeps a weak pointer to that record and reads as
// empty as soon as its target is destroyed (at the Destroy call, not when memory is freed at the end of the frame),
// so nothing holds a dangling pointer across frames.
#include <cstddef>
#include <memory>
#include <type_traits>

namespace rt {

struct Life {
  bool dead = false;
};
using LifePtr = std::shared_ptr<Life>;

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* p) {  // NOLINT: implicit on purpose, a Ref is made from a live pointer everywhere
    if (p) {
      life_ = p->LifeHandle();
      ptr_ = p;
    }
  }
  template <class U>
    requires std::is_convertible_v<U*, T*>
  Ref(const Ref<U>& o) : life_(o.life_), ptr_(o.ptr_) {}

  T* get() const {
    if (!ptr_) return nullptr;
    auto l = life_.lock();
    return (l && !l->dead) ? ptr_ : nullptr;
  }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const Ref& o) const { return get() == o.get(); }
  bool operator==(std::nullptr_t) const { return get() == nullptr; }
  bool operator==(const T* p) const { return get() == p; }
  // True when the Ref was set once and its target is gone (as opposed to never set).
  bool IsDestroyed() const { return ptr_ != nullptr && get() == nullptr; }
  // The pointer the Ref was made from, even after destroy. Only for identity checks (remapping copies).
  T* UncheckedPointer() const { return ptr_; }
  void Reset() {
    life_.reset();
    ptr_ = nullptr;
  }

  template <class U>
  Ref<U> As() const {
    Ref<U> r;
    if (auto* p = dynamic_cast<U*>(get())) r = Ref<U>(p);
    return r;
  }

 private:
  template <class U>
  friend class Ref;
  std::weak_ptr<Life> life_;
  T* ptr_ = nullptr;
};

}  // namespace rt
