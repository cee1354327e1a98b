/*
 * Drives a world of scene objects one frame at a time: it owns the root objects, calls the
 * lifecycle methods of their components, and loads, unloads and copies scene content. Components
 * pass through EnableComponent, which wakes them and queues their Start; RunStarts then sets the
 * started flag that UpdateObject requires. Destruction has two phases: Destroy runs the callbacks
 * and marks things dead, while FreeDestroyed later releases the memory, so raw pointers stay
 * usable for the rest of the frame. Scene changes are queued in the same spirit and performed last
 * in Frame. Callbacks run inside Guard or an equivalent try block, so one that throws is counted
 * and logged while the frame goes on.
 */
#include "platform/runtime/runtime.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/runtime/audio.h"
#include "platform/runtime/input.h"
#include "platform/runtime/log.h"
#include "platform/runtime/prefs.h"
#include "platform/runtime/registry.h"
#include "platform/runtime/resources.h"
#include "platform/runtime/scene_file.h"
#include "platform/runtime/sequence.h"
#include "platform/runtime/tween.h"
#include "platform/runtime/builtin.h"

namespace rt {

namespace runtime_detail {
// Each runtime saves the value it finds here and puts it back when destroyed, so nested runtimes
// have to be destroyed in reverse order of creation.
Runtime* g_current = nullptr;
}

Runtime::Runtime()
    : registry_(std::make_unique<Registry>()),
      sequences_(std::make_unique<SequenceScheduler>()),
      tweens_(std::make_unique<TweenManager>()),
      input_(std::make_unique<Input>()),
      resources_(std::make_unique<Resources>()),
      prefs_(std::make_unique<PreferenceStore>()),
      audio_(std::make_unique<AudioSystem>()) {
  previous_ = runtime_detail::g_current;
  runtime_detail::g_current = this;
  prototypeOwner_ = std::make_unique<GameObject>("[templates]");
  prototypeOwner_->prototype_ = true;
  // A negative id other than a real scene's makes InWorld false for everything below this holder,
  // so templates never get Awake, OnEnable or Start.
  prototypeOwner_->sceneId_ = -2;
  prototypeRoot_ = prototypeOwner_.get();
  RegisterBuiltinComponents(*registry_);
  // This entry outlives every scene change: a single load keeps it when clearing scenes_, and an
  // unload request for it is refused with a warning.
  scenes_.push_back({GameObject::kPersistentScene, "DontDestroyOnLoad"});
  // Objects made before any scene file is loaded belong to an empty first scene.
  activeScene_ = {AllocateSceneId(""), ""};
}

Runtime::~Runtime() {
  // Tear down in an order where every destructor still finds the runtime: sequences and tweens first (their
  // frames and callbacks may refer to objects), then the objects, then the services.
  sequences_->Clear();
  tweens_->KillAll(false);
  for (auto& r : roots_) DestroyNow(r.get());
  destroyedComponents_.clear();
  destroyedObjects_.clear();
  roots_.clear();
  templates_.clear();
  prototypeOwner_.reset();
  prototypeRoot_ = nullptr;
  runtime_detail::g_current = previous_;
}

Runtime& Runtime::Current() {
  if (!runtime_detail::g_current) {
    LogError("No runtime exists in this process");
    std::abort();
  }
  return *runtime_detail::g_current;
}
Runtime* Runtime::CurrentOrNull() { return runtime_detail::g_current; }

// Being static, this charges the exception to whichever runtime is current; with none, the
// exception is still logged but not counted.
void Runtime::Guard(const char* where, const std::function<void()>& fn) {
  try {
    fn();
  } catch (const std::exception& e) {
    if (auto* r = CurrentOrNull()) ++r->escapedExceptions_;
    LogErrorf("Exception in {}: {}", where, e.what());
  } catch (...) {
    if (auto* r = CurrentOrNull()) ++r->escapedExceptions_;
    LogErrorf("Unknown exception in {}", where);
  }
}

// ---- objects ----

GameObject* Runtime::CreateObject(std::string name, GameObject* parent) {
  auto obj = std::make_unique<GameObject>(std::move(name));
  GameObject* raw = obj.get();
  // A null or destroyed parent puts the object at the top level of the active scene. Nothing is
  // activated here, since components added later go through OnComponentAdded.
  if (parent && !parent->IsDestroyed()) {
    raw->parent_ = parent;
    parent->children_.push_back(std::move(obj));
  } else {
    AdoptRoot(std::move(obj), activeScene_.id);
  }
  return raw;
}

void Runtime::AdoptRoot(std::unique_ptr<GameObject> obj, int sceneId) {
  obj->parent_ = nullptr;
  // A negative id stands for the active scene, so a root adopted here never ends up with the
  // template holder's -2.
  obj->sceneId_ = sceneId < 0 ? activeScene_.id : sceneId;
  roots_.push_back(std::move(obj));
}

// Hands ownership to the caller, who must adopt the object elsewhere or let it be freed. Gives
// null when the object is not in its parent's list or, without a parent, in roots_.
std::unique_ptr<GameObject> Runtime::DetachFromParent(GameObject* obj) {
  std::vector<std::unique_ptr<GameObject>>* list = obj->parent_ ? &obj->parent_->children_ : &roots_;
  auto it = std::find_if(list->begin(), list->end(), [&](auto& p) { return p.get() == obj; });
  if (it == list->end()) return nullptr;
  // Read while the object is still linked to its parent and stored on it afterwards, so it keeps
  // its scene once it stands alone.
  int scene = obj->sceneId();
  auto mine = std::move(*it);
  list->erase(it);
  mine->parent_ = nullptr;
  mine->sceneId_ = scene;
  return mine;
}

namespace runtime_detail {
// An object takes part in the world (gets Awake, Start, Update) once its root is one of the runtime's roots.
bool InWorld(const GameObject* o) {
  while (o->parentObject()) o = o->parentObject();
  return o->sceneId() >= 0;
}
}  // namespace runtime_detail

// May be called repeatedly for the same component: the awoken, enabled and queued flags let each
// step happen once. Each flag is set before its callback, so a callback that leads back here does
// not run twice.
void Runtime::EnableComponent(Component* c) {
  if (c->IsDestroyed()) return;
  if (!c->awoken_) {
    c->awoken_ = true;
    Guard("Awake", [&] { c->Awake(); });
    if (c->IsDestroyed()) return;
  }
  // Checked after Awake, which may have disabled the component or hidden its object; OnEnable then
  // waits for a later activation.
  if (c->enabled_ && !c->onEnableCalled_ && c->owner_->activeInHierarchy()) {
    c->onEnableCalled_ = true;
    Guard("OnEnable", [&] { c->OnEnable(); });
  }
  if (c->enabled_ && !c->started_ && !c->startQueued_ && !c->IsDestroyed()) {
    c->startQueued_ = true;
    startQueue_.push_back(Ref<Component>(c));
  }
}

// The flag pairs each OnDisable with an earlier OnEnable, so a component that was never enabled
// gets no call.
void Runtime::DisableComponent(Component* c) {
  if (c->onEnableCalled_) {
    c->onEnableCalled_ = false;
    Guard("OnDisable", [&] { c->OnDisable(); });
  }
}

// Components on inactive objects or templates are left alone here; Activate picks them up once the
// object is active in the world.
void Runtime::OnComponentAdded(Component* c) {
  GameObject* o = c->owner_;
  if (!o || !o->activeInHierarchy() || !runtime_detail::InWorld(o)) return;
  EnableComponent(c);
}

void Runtime::Activate(GameObject* root) {
  if (!root->activeInHierarchy() || !runtime_detail::InWorld(root)) return;
  root->Walk(
      [&](GameObject& o) {
        if (!o.activeSelf()) return false;
        // Indexed because an Awake or OnEnable may add components and reallocate the vector. One
        // added that way may be reached twice, which the flags in EnableComponent make harmless.
        for (size_t i = 0; i < o.components_.size(); ++i) {
          Component* c = o.components_[i].get();
          if (!o.activeInHierarchy()) return false;  // an Awake may hide its own object
          EnableComponent(c);
        }
        return true;
      },
      false);
}

void Runtime::OnActiveChanged(GameObject* obj, bool nowActive) {
  if (!runtime_detail::InWorld(obj)) return;
  if (nowActive) {
    Activate(obj);
    return;
  }
  obj->Walk(
      [&](GameObject& o) {
        // A descendant that is inactive by itself was already disabled along with its subtree, so
        // it is skipped. The object being changed is exempt, because its own flag is already off
        // by now.
        if (&o != obj && !o.activeSelf()) return false;
        for (size_t i = 0; i < o.components_.size(); ++i) DisableComponent(o.components_[i].get());
        return true;
      },
      true);
}

// Works in three passes: mark the subtree, run OnDisable and OnDestroy, then mark everything dead.
// An OnDestroy can therefore still reach other parts of the subtree, and a nested Destroy on any
// marked object returns at once.
void Runtime::Destroy(GameObject* obj) {
  if (!obj || obj->IsDestroyed() || obj->destroying_ || obj->prototype_) return;
  std::vector<GameObject*> subtree;
  obj->Walk([&](GameObject& o) {
    o.destroying_ = true;
    subtree.push_back(&o);
    return true;
  });
  for (GameObject* o : subtree)
    for (size_t i = 0; i < o->components_.size(); ++i) {
      Component* c = o->components_[i].get();
      if (c->IsDestroyed()) continue;
      DisableComponent(c);
      if (c->awoken_) Guard("OnDestroy", [&] { c->OnDestroy(); });
    }
  for (GameObject* o : subtree) {
    for (auto& c : o->components_) c->life_->dead = true;
    o->life_->dead = true;
  }
  destroyedObjects_.push_back(obj);
}

// The component stays in its owner's list until FreeDestroyed, so a loop over that list can
// continue after a component destroys itself.
void Runtime::Destroy(Component* comp) {
  if (!comp || comp->IsDestroyed()) return;
  DisableComponent(comp);
  if (comp->awoken_) Guard("OnDestroy", [&] { comp->OnDestroy(); });
  comp->life_->dead = true;
  destroyedComponents_.push_back(comp);
}

void Runtime::DestroyNow(GameObject* obj) {
  Destroy(obj);
  FreeDestroyed();
}

void Runtime::DontDestroyOnLoad(GameObject* obj) {
  if (!obj || obj->IsDestroyed()) return;
  GameObject* root = obj;
  if (root->parent_) {
    LogWarning("DontDestroyOnLoad only works for root objects; moving \"" + obj->name() + "\" to the top level");
    root->transform().SetParent(nullptr, true);
  }
  // The id on the root is what LoadSceneNow and PerformSceneChanges compare, so marking the root
  // spares its whole subtree.
  root->sceneId_ = GameObject::kPersistentScene;
}

GameObject* Runtime::Find(std::string_view name, bool includeInactive) const {
  GameObject* found = nullptr;
  for (auto& r : roots_) {
    r->Walk(
        [&](GameObject& o) {
          // Returning false only keeps the walk out of an object's children, so siblings are still
          // visited and must not replace the first match.
          if (found) return false;
          if (o.name() == name) found = &o;
          return found == nullptr;
        },
        includeInactive);
    if (found) break;
  }
  return found;
}

// ---- templates and instantiation ----

GameObject* Runtime::LoadTemplate(const std::string& path) {
  // Only successful loads are remembered; a path that failed is tried again on the next call.
  for (auto& [p, obj] : templates_)
    if (p == path) return obj;
  auto text = resources_->LoadText(path);
  if (!text) return nullptr;  // Resources has logged the missing file
  GameObject* root = SceneFile::LoadTemplate(*this, path, *text, prototypeRoot_);
  if (root) templates_.emplace_back(path, root);
  return root;
}

void Runtime::ClearTemplateCache() {
  // templates_ holds raw pointers to these children, so both lists are emptied together. Pointers
  // obtained earlier from LoadTemplate are invalid after this.
  for (auto& c : prototypeRoot_->children_) c->life_->dead = true;
  prototypeRoot_->children_.clear();
  templates_.clear();
}

GameObject* Runtime::Instantiate(GameObject* original, GameObject* parent) {
  if (!original || original->IsDestroyed()) {
    LogError("Instantiate: the original object does not exist");
    return nullptr;
  }
  auto copy = SceneFile::Clone(*this, *original);
  if (!copy) return nullptr;
  GameObject* raw = copy.get();
  if (parent && !parent->IsDestroyed()) {
    raw->parent_ = parent;
    parent->children_.push_back(std::move(copy));
  } else {
    AdoptRoot(std::move(copy), activeScene_.id);
  }
  // Done after linking, so Awake already sees the parent. Under an inactive parent nothing wakes
  // until that parent is activated.
  Activate(raw);
  return raw;
}

GameObject* Runtime::Instantiate(GameObject* original, Vec3 worldPosition, GameObject* parent) {
  if (!original || original->IsDestroyed()) {
    LogError("Instantiate: the original object does not exist");
    return nullptr;
  }
  auto copy = SceneFile::Clone(*this, *original);
  if (!copy) return nullptr;
  GameObject* raw = copy.get();
  if (parent && !parent->IsDestroyed()) {
    raw->parent_ = parent;
    parent->children_.push_back(std::move(copy));
  } else {
    AdoptRoot(std::move(copy), activeScene_.id);
  }
  // Set after parenting, because a world position depends on the parent, and before Activate, so
  // Awake and OnEnable see the final place. The original's rotation is not kept.
  raw->transform().SetPosition(worldPosition);
  raw->transform().SetRotation(0);
  Activate(raw);
  return raw;
}

GameObject* Runtime::InstantiateTemplate(const std::string& path, Vec3 worldPosition, GameObject* parent) {
  GameObject* t = LoadTemplate(path);
  if (!t) return nullptr;
  return Instantiate(t, worldPosition, parent);
}

// ---- scenes ----

void Runtime::LoadScene(const std::string& name, bool additive) { pendingScenes_.push_back({name, additive, false}); }
void Runtime::UnloadScene(const std::string& name) { pendingScenes_.push_back({name, true, true}); }

bool Runtime::IsSceneLoaded(std::string_view name) const {
  return std::any_of(scenes_.begin(), scenes_.end(), [&](auto& s) { return s.name == name; });
}

// Ids only grow and are not reused: the constructor takes 1 for the empty scene, so the next call
// gives 2. Loading the same name twice gives two entries with different ids.
int Runtime::AllocateSceneId(const std::string& name) {
  SceneInfo s{nextSceneId_++, name};
  scenes_.push_back(s);
  return s.id;
}

bool Runtime::LoadSceneNow(const std::string& name, bool additive) {
  // Read before anything is torn down, so a missing file leaves the current scenes as they were.
  auto text = resources_->LoadText("scenes/" + name);
  if (!text) {
    LogErrorf("Scene \"{}\" could not be loaded: no file scenes/{}.json", name, name);
    return false;
  }
  if (!additive) {
    for (auto& r : roots_)
      if (r->sceneId_ != GameObject::kPersistentScene) Destroy(r.get());
    FreeDestroyed();
    std::erase_if(scenes_, [](auto& s) { return s.id != GameObject::kPersistentScene; });
  }
  int id = AllocateSceneId(name);
  SceneInfo previous = activeScene_;
  // Switched before the objects are built, so parentless objects created while loading join the
  // new scene. An additive load leaves the active scene unchanged.
  if (!additive) activeScene_ = {id, name};
  bool ok = SceneFile::LoadScene(*this, "scenes/" + name, *text, id);
  if (additive) activeScene_ = previous;
  // The hook also runs when ok is false, so it signals that the load step is over, not that it
  // succeeded.
  if (onSceneLoaded) Guard("scene loaded hook", [&] { onSceneLoaded(name); });
  return ok;
}

void Runtime::PerformSceneChanges() {
  if (pendingScenes_.empty()) return;
  // Taken out first, so a load requested by an Awake or by the hook during this loop waits for the
  // next frame.
  auto pending = std::move(pendingScenes_);
  pendingScenes_.clear();
  for (auto& p : pending) {
    if (p.unload) {
      auto it = std::find_if(scenes_.begin(), scenes_.end(), [&](auto& s) { return s.name == p.name; });
      if (it == scenes_.end() || it->id == GameObject::kPersistentScene) {
        LogWarningf("UnloadScene: \"{}\" is not loaded", p.name);
        continue;
      }
      int id = it->id;
      for (auto& r : roots_)
        if (r->sceneId_ == id) Destroy(r.get());
      FreeDestroyed();
      // Looked up again by id, because OnDestroy callbacks may have changed scenes_ and
      // invalidated the earlier iterator.
      scenes_.erase(std::find_if(scenes_.begin(), scenes_.end(), [&](auto& s) { return s.id == id; }));
      continue;
    }
    LoadSceneNow(p.name, p.additive);
  }
}

// ---- frame loop ----

void Runtime::Post(std::function<void()> fn) {
  std::lock_guard<std::mutex> lock(postMutex_);
  posted_.push_back(std::move(fn));
}

int Runtime::AddSystem(FrameStage stage, std::function<void()> fn) {
  int id = nextSystemId_++;
  systems_.push_back(std::make_shared<System>(System{id, stage, std::move(fn)}));
  return id;
}
void Runtime::RemoveSystem(int id) {
  for (auto& s : systems_)
    if (s->id == id) s->removed = true;
  // During a pass the entry is only marked, since erasing would shift the indices RunSystems is
  // using.
  if (runningSystems_ == 0) std::erase_if(systems_, [](const auto& s) { return s->removed; });
}

void Runtime::RunSystems(FrameStage stage, const char* where) {
  // A counter rather than a flag, so that with nested passes only the outermost one erases removed
  // entries.
  ++runningSystems_;
  // Systems added meanwhile are appended and run in this same pass when their stage matches.
  for (size_t i = 0; i < systems_.size(); ++i) {
    // The copy keeps the system alive even if its function adds others and the vector reallocates.
    std::shared_ptr<System> s = systems_[i];
    if (s->stage == stage && !s->removed) Guard(where, s->fn);
  }
  if (--runningSystems_ == 0) std::erase_if(systems_, [](const auto& s) { return s->removed; });
}

void Runtime::RunStarts() {
  if (startQueue_.empty()) return;
  // Starts queued by these Starts run next frame.
  auto queue = std::move(startQueue_);
  startQueue_.clear();
  for (auto& ref : queue) {
    Component* c = ref.get();
    if (!c) continue;
    // Cleared before the checks below, so a component skipped now can be queued again by
    // EnableComponent.
    c->startQueued_ = false;
    if (c->started_ || !c->enabled_ || !c->owner_->activeInHierarchy()) continue;  // queued again on activation
    c->started_ = true;
    Guard("Start", [&] { c->Start(); });
  }
  // Keep the vector's capacity for the next frame.
  if (startQueue_.empty()) {
    queue.clear();
    startQueue_.swap(queue);
  }
}

// Visits an object's components before its children. An object added during the pass may be
// reached, but its components are skipped because they have not started.
void Runtime::UpdateObject(GameObject* o) {
  if (o->IsDestroyed() || !o->activeSelf_) return;
  for (size_t i = 0; i < o->components_.size(); ++i) {
    Component* c = o->components_[i].get();
    if (!c->started_ || !c->enabled_ || c->IsDestroyed()) continue;
    // Caught here rather than through Guard so that the log can name the component and its object;
    // the remaining components still update.
    try {
      c->Update();
    } catch (const std::exception& e) {
      ++escapedExceptions_;
      LogErrorf("Exception in Update of {} on \"{}\": {}", c->typeName(), o->name(), e.what());
    } catch (...) {
      ++escapedExceptions_;
      LogErrorf("Unknown exception in Update of {} on \"{}\"", c->typeName(), o->name());
    }
    // A component that hides or destroys its object also stops the later components and all
    // children for this frame.
    if (!o->activeSelf_ || o->IsDestroyed()) return;
  }
  for (size_t i = 0; i < o->children_.size(); ++i) UpdateObject(o->children_[i].get());
}

void Runtime::RunUpdates() {
  for (size_t i = 0; i < roots_.size(); ++i) UpdateObject(roots_[i].get());
}

// Components go first, while their owners still exist and can be asked for their place in the
// hierarchy.
void Runtime::FreeDestroyed() {
  if (!destroyedComponents_.empty()) {
    auto comps = std::move(destroyedComponents_);
    destroyedComponents_.clear();
    for (Component* c : comps) {
      GameObject* o = c->owner_;
      bool ownerGoing = std::any_of(destroyedObjects_.begin(), destroyedObjects_.end(), [&](GameObject* d) {
        return o == d || o->transform().IsChildOf(&d->transform());
      });
      if (ownerGoing) continue;  // freed with its object
      std::erase_if(o->components_, [&](auto& p) { return p.get() == c; });
    }
  }
  if (destroyedObjects_.empty()) return;
  auto objs = std::move(destroyedObjects_);
  destroyedObjects_.clear();
  // Free only the topmost destroyed objects: their subtrees go with them.
  std::vector<GameObject*> tops;
  // If a child was destroyed and then its parent, both are queued, but only the parent qualifies.
  // Freeing the child separately would touch memory already released with the parent.
  for (GameObject* o : objs)
    if (!o->parent_ || !o->parent_->IsDestroyed()) tops.push_back(o);
  for (GameObject* o : tops) {
    auto mine = DetachFromParent(o);
    mine.reset();
  }
}

void Runtime::Frame(float unscaledDt) {
  // A NaN, infinite or negative step counts as zero, so the clocks never run backwards or become
  // NaN.
  if (!std::isfinite(unscaledDt) || unscaledDt < 0) unscaledDt = 0;
  time_.frameCount++;
  time_.unscaledDeltaTime = unscaledDt;
  if (!std::isfinite(time_.timeScale) || time_.timeScale < 0) time_.timeScale = 0;
  // With a step of 0.02 and a scale of 0.5, deltaTime is 0.01: time grows by 0.01 and unscaledTime
  // by 0.02. A scale of 0 stops scaled time while frames continue.
  time_.deltaTime = unscaledDt * time_.timeScale;
  time_.time += time_.deltaTime;
  time_.unscaledTime += unscaledDt;

  // 1. main-thread dispatch
  {
    std::lock_guard<std::mutex> lock(postMutex_);
    // Swapped under the lock but run after its release, so a posted function may call Post without
    // deadlock; that new call runs next frame.
    postedRunning_.swap(posted_);
  }
  for (auto& fn : postedRunning_) Guard("posted call", fn);
  postedRunning_.clear();

  // 2. input
  Guard("input", [&] { input_->ProcessFrame(*this); });
  // 3. starts
  RunStarts();
  // 4. updates
  RunUpdates();
  // 5. sequences
  sequences_->Resume();
  // 6. tweens
  tweens_->Advance(time_);
  // 7. animators, physics, particles
  for (FrameStage st : {FrameStage::Late, FrameStage::Physics}) RunSystems(st, "system");
  audio_->Update(time_);
  // 8. render
  RunSystems(FrameStage::Render, "render");
  // 9. end-of-frame sequences
  sequences_->ResumeEndOfFrame();
  // 10. free and change scenes
  FreeDestroyed();
  // Last, so no update, sequence or system pass of this frame is still walking the objects that a
  // scene change frees.
  PerformSceneChanges();
}

}  // namespace rt
