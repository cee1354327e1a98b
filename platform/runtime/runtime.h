#pragma once
// The runtime: owns every scene object, runs the frame loop and the scene changes.
//
// Frame order (one call of Frame):
//  1. drain the main-thread dispatch queue (service continuations posted from other threads)
//  2. sample input and dispatch UI clicks, scroll drags and collider pointer messages
//  3. run the queued Start calls, parents before children
//  4. Update, in hierarchy order
//  5. resume timed sequences (scaled, unscaled and next-frame waits)
//  6. advance tweens and fire their callbacks
//  7. late systems (animators, then rigid bodies and particles)
//  8. render (the backend's hook)
//  9. resume end-of-frame sequences (screen captures see the rendered frame)
// 10. free destroyed objects, then perform pending scene unloads and loads
// Objects created during steps 2 to 9 start at step 3 of the next frame.
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/runtime/object.h"

namespace rt {

class Registry;
class SequenceScheduler;
class TweenManager;
class Input;
class Resources;
class PreferenceStore;
class AudioSystem;

struct Time {
  float deltaTime = 0;          // scaled
  float unscaledDeltaTime = 0;  // real
  double time = 0;              // scaled seconds since start
  double unscaledTime = 0;
  float timeScale = 1;
  uint64_t frameCount = 0;
  static constexpr float fixedDeltaTime = 0.02f;
};

enum class FrameStage { Late, Physics, Render };

struct SceneInfo {
  int id = 0;
  std::string name;
};

class Runtime {
 public:
  Runtime();
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  // The runtime of this process (tests make and drop their own). Fails hard when there is none.
  static Runtime& Current();
  static Runtime* CurrentOrNull();

  Time& time() { return time_; }
  Registry& registry() { return *registry_; }
  SequenceScheduler& sequences() { return *sequences_; }
  TweenManager& tweens() { return *tweens_; }
  Input& input() { return *input_; }
  Resources& resources() { return *resources_; }
  PreferenceStore& prefs() { return *prefs_; }
  AudioSystem& audio() { return *audio_; }

  // ---- objects ----
  GameObject* CreateObject(std::string name, GameObject* parent = nullptr);
  // Deep copy of a live object or a loaded template, with references inside the copy pointing into the copy.
  GameObject* Instantiate(GameObject* original, GameObject* parent = nullptr);
  GameObject* Instantiate(GameObject* original, Vec3 worldPosition, GameObject* parent = nullptr);
  // Loads the template at a resource path ("prefab/ParentalControl") and makes a copy of it.
  GameObject* InstantiateTemplate(const std::string& path, Vec3 worldPosition = {}, GameObject* parent = nullptr);
  void Destroy(GameObject* obj);
  void Destroy(Component* comp);
  void DontDestroyOnLoad(GameObject* obj);
  // First active object with that name (depth first over the scenes); includeInactive widens the search.
  GameObject* Find(std::string_view name, bool includeInactive = false) const;
  template <class T>
  T* FindObjectOfType(bool includeInactive = false) const;
  template <class T>
  std::vector<T*> FindObjectsOfType(bool includeInactive = false) const;
  const std::vector<std::unique_ptr<GameObject>>& roots() const { return roots_; }

  // ---- scenes ----
  // Deferred to the end of the frame. A single load replaces every scene except the persistent objects.
  void LoadScene(const std::string& name, bool additive = false);
  void UnloadScene(const std::string& name);
  const std::string& activeSceneName() const { return activeScene_.name; }
  std::vector<SceneInfo> loadedScenes() const { return scenes_; }
  bool IsSceneLoaded(std::string_view name) const;
  bool HasPendingSceneLoad() const { return !pendingScenes_.empty(); }
  // Loads a scene file now (used by the deferred step and by tests); returns false and logs on bad files.
  bool LoadSceneNow(const std::string& name, bool additive);

  // ---- frame loop ----
  void Frame(float unscaledDt);
  // Thread-safe: the function runs on the main thread at the start of the next frame.
  void Post(std::function<void()> fn);
  // Systems run at fixed points of the frame (animators, physics, particles, rendering).
  int AddSystem(FrameStage stage, std::function<void()> fn);
  void RemoveSystem(int id);
  // Called before a scene is torn down and after a new one is created (the backend clears caches, etc.).
  std::function<void(const std::string&)> onSceneLoaded;

  // Runs fn, logging an exception that escapes instead of letting it stop the frame.
  static void Guard(const char* where, const std::function<void()>& fn);
  uint64_t escapedExceptions() const { return escapedExceptions_; }

  // ---- internals used by objects, components and the loader ----
  void OnComponentAdded(Component* c);
  void OnActiveChanged(GameObject* obj, bool nowActive);
  void AdoptRoot(std::unique_ptr<GameObject> obj, int sceneId);
  std::unique_ptr<GameObject> DetachFromParent(GameObject* obj);
  int AllocateSceneId(const std::string& name);
  // Awake/OnEnable/queue Start for a subtree that just became part of the world.
  void Activate(GameObject* root);
  GameObject* prototypeRoot() { return prototypeRoot_; }
  void ClearTemplateCache();
  GameObject* LoadTemplate(const std::string& path);

 private:
  void RunStarts();
  void RunUpdates();
  void UpdateObject(GameObject* o);
  void FreeDestroyed();
  void PerformSceneChanges();
  void DestroyNow(GameObject* obj);
  void EnableComponent(Component* c);
  void DisableComponent(Component* c);

  Time time_;
  std::unique_ptr<Registry> registry_;
  std::unique_ptr<SequenceScheduler> sequences_;
  std::unique_ptr<TweenManager> tweens_;
  std::unique_ptr<Input> input_;
  std::unique_ptr<Resources> resources_;
  std::unique_ptr<PreferenceStore> prefs_;
  std::unique_ptr<AudioSystem> audio_;

  std::vector<std::unique_ptr<GameObject>> roots_;
  GameObject* prototypeRoot_ = nullptr;  // inactive holder of loaded templates (never in roots_)
  std::unique_ptr<GameObject> prototypeOwner_;
  std::vector<std::pair<std::string, GameObject*>> templates_;

  std::vector<Ref<Component>> startQueue_;
  std::vector<GameObject*> destroyedObjects_;
  std::vector<Component*> destroyedComponents_;

  struct PendingScene {
    std::string name;
    bool additive;
    bool unload;
  };
  std::vector<PendingScene> pendingScenes_;
  std::vector<SceneInfo> scenes_;
  SceneInfo activeScene_;
  int nextSceneId_ = 1;

  std::mutex postMutex_;
  std::vector<std::function<void()>> posted_;
  std::vector<std::function<void()>> postedRunning_;

  struct System {
    int id;
    FrameStage stage;
    std::function<void()> fn;
    bool removed = false;
  };
  // Shared so that a system that adds or removes systems while it runs keeps its own function alive; removals
  // during a stage only mark the entry, which is dropped after the stage.
  std::vector<std::shared_ptr<System>> systems_;
  int runningSystems_ = 0;
  void RunSystems(FrameStage stage, const char* where);
  int nextSystemId_ = 1;
  uint64_t escapedExceptions_ = 0;
  Runtime* previous_ = nullptr;
};

template <class T>
T* Runtime::FindObjectOfType(bool includeInactive) const {
  for (auto& r : roots_)
    if (auto* c = r->GetComponentInChildren<T>(includeInactive)) return c;
  return nullptr;
}

template <class T>
std::vector<T*> Runtime::FindObjectsOfType(bool includeInactive) const {
  std::vector<T*> out;
  for (auto& r : roots_)
    for (auto* c : r->GetComponentsInChildren<T>(includeInactive)) out.push_back(c);
  return out;
}

// Shorthands for the runtime of this process.
inline Time& GetTime() { return Runtime::Current().time(); }
inline void Destroy(GameObject* o) { Runtime::Current().Destroy(o); }
inline void Destroy(Component* c) { Runtime::Current().Destroy(c); }

}  // namespace rt
