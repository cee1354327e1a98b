#pragma once
// Bringing continuations from the service's worker thread back to the runtime's main thread.
//
// BindMainThread() is called on the main thread when an operation starts; it returns a target bound to the
// current runtime. PostToMain may then be called from any thread: the function runs on the main thread at the
// start of the next frame (rt::Runtime::Post). Once that runtime is gone (a test ends, the app quits) posting
// drops the function quietly, so a late answer from the network never touches a dead runtime.
//
// The binding lives on a hidden persistent object ("[Services]") whose destruction, which happens while the
// runtime tears down, cuts the link under a lock.
#include <functional>
#include <memory>

namespace svc {

struct MainThreadTarget;
using MainThreadTargetPtr = std::shared_ptr<MainThreadTarget>;

// The target for the current runtime (made on first use). Null when no runtime exists: posting to it then
// runs nothing.
MainThreadTargetPtr BindMainThread();
// Thread-safe. Returns false when the function was dropped because the runtime is gone.
bool PostToMain(const MainThreadTargetPtr& target, std::function<void()> fn);

}  // namespace svc
