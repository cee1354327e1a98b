/*
 * Lets other threads post functions to a runtime that may disappear meanwhile. Callers share a
 * small target holding the runtime pointer, and an anchor component clears that pointer on
 * destruction. The target's mutex orders posting against clearing.
 */
#include "platform/services/main_thread.h"

#include <mutex>

#include "platform/runtime/runtime.h"

namespace svc {

struct MainThreadTarget {
  std::mutex mutex;
  rt::Runtime* runtime = nullptr;
};

namespace main_thread {

// Cuts the target's link to its runtime when the runtime destroys its objects.
class MainThreadAnchor : public rt::Component {
 public:
  explicit MainThreadAnchor(MainThreadTargetPtr target) : target_(std::move(target)) {}
  const MainThreadTargetPtr& target() const { return target_; }
  void OnDestroy() override {
    std::lock_guard<std::mutex> lock(target_->mutex);
    target_->runtime = nullptr;
  }

 private:
  MainThreadTargetPtr target_;
};

constexpr const char* kAnchorName = "[Services]";

}  // namespace main_thread

MainThreadTargetPtr BindMainThread() {
  rt::Runtime* runtime = rt::Runtime::CurrentOrNull();
  // This target is not a null pointer; its runtime is null, so PostToMain returns false.
  if (!runtime) return std::make_shared<MainThreadTarget>();
  // An existing anchor is reused, so later binds to the same runtime share one target.
  for (auto& root : runtime->roots()) {
    if (root->IsDestroyed() || root->name() != main_thread::kAnchorName) continue;
    if (auto* anchor = root->GetComponent<main_thread::MainThreadAnchor>()) return anchor->target();
  }
  auto target = std::make_shared<MainThreadTarget>();
  target->runtime = runtime;
  rt::GameObject* holder = runtime->CreateObject(main_thread::kAnchorName);
  runtime->DontDestroyOnLoad(holder);
  holder->AddComponent<main_thread::MainThreadAnchor>(target);
  return target;
}

bool PostToMain(const MainThreadTargetPtr& target, std::function<void()> fn) {
  if (!target) return false;
  // Held across Post, so OnDestroy cannot clear the pointer until the call has finished.
  std::lock_guard<std::mutex> lock(target->mutex);
  if (!target->runtime) return false;
  target->runtime->Post(std::move(fn));
  return true;
}

}  // namespace svc
