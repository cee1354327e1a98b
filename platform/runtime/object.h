#pragma once
// Scene objects, their transforms and their components.
//
// Lifecycle (decided once for the whole runtime):
// - Awake runs synchronously when a component is created on an object that is active in the hierarchy, or when
//   the object first becomes active. Fields set in a scene or template file are bound before Awake.
// - OnEnable follows Awake whenever the component is enabled on an active object.
// - Start is deferred: it is queued and runs at the start-up step of the next frame (parents before children),
//   always after the code that created or activated the object has returned and before the first Update.
// - Update runs every frame, in hierarchy order, for started, enabled components of active objects.
// - Destroy takes effect at once for everyone holding a Ref (it reads empty), runs OnDisable and OnDestroy, stops
//   the object's sequences and tweens, and frees the memory at the end of the frame.
// - Deactivating an object pauses the sequences it hosts; they resume when it is active again.
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "platform/runtime/math.h"
#include "platform/runtime/ref.h"

namespace rt {

class Component;
class GameObject;
class Runtime;
struct TypeDesc;
class Seq;
class SequenceHandle;

// Position, rotation about the view axis and scale of an object, relative to its parent.
// World space is in design pixels with the origin at the screen centre and y up. The z coordinate is a depth
// (smaller is nearer the viewer); it is added along the parent chain and never scaled or rotated.
class Transform {
 public:
  explicit Transform(GameObject* owner) : owner_(owner) {}

  GameObject* gameObject() const { return owner_; }
  Transform* parent() const;
  size_t childCount() const;
  Transform* GetChild(size_t index) const;
  // Child by name, or a path of names separated by '/'. Inactive children are found too.
  Transform* Find(std::string_view path) const;
  size_t GetSiblingIndex() const;
  void SetSiblingIndex(size_t index);
  void SetAsLastSibling();
  void SetAsFirstSibling();
  bool IsChildOf(const Transform* ancestor) const;  // true for itself too

  // Re-parents; by default the world position, rotation and scale are kept.
  void SetParent(Transform* parent, bool worldPositionStays = true);

  Vec3 localPosition() const { return localPosition_; }
  void SetLocalPosition(Vec3 p) { localPosition_ = p; }
  float localRotation() const { return localRotation_; }  // degrees about z, not normalised
  void SetLocalRotation(float degrees) { localRotation_ = degrees; }
  Vec3 localScale() const { return localScale_; }
  void SetLocalScale(Vec3 s) { localScale_ = s; }
  void SetLocalScale(float s) { localScale_ = {s, s, s}; }

  Vec3 position() const;
  void SetPosition(Vec3 world);
  float rotation() const;  // world rotation in degrees
  void SetRotation(float worldDegrees);
  Vec3 lossyScale() const;  // product of the scales along the parent chain

  Affine LocalMatrix() const { return Affine::TRS(localPosition_.xy(), localRotation_, localScale_.xy()); }
  Affine LocalToWorld() const;
  Vec2 TransformPoint(Vec2 local) const { return LocalToWorld().Apply(local); }
  // Nothing when some scale along the chain is zero.
  std::optional<Vec2> InverseTransformPoint(Vec2 world) const;

 private:
  GameObject* owner_;
  Vec3 localPosition_{};
  float localRotation_ = 0;
  Vec3 localScale_{1, 1, 1};
};

class GameObject {
 public:
  explicit GameObject(std::string name);
  ~GameObject();
  GameObject(const GameObject&) = delete;
  GameObject& operator=(const GameObject&) = delete;

  const std::string& name() const { return name_; }
  void SetName(std::string n) { name_ = std::move(n); }
  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const;
  void SetActive(bool active);
  bool IsDestroyed() const { return life_->dead; }
  // Scene this object belongs to (its root's); kPersistentScene for objects that survive scene loads.
  int sceneId() const;
  static constexpr int kPersistentScene = 0;

  const LifePtr& LifeHandle() const { return life_; }

  // Components
  template <class T, class... A>
  T* AddComponent(A&&... args);
  template <class T>
  T* GetComponent() const;
  template <class T>
  std::vector<T*> GetComponents() const;
  // Searches this object and its descendants in hierarchy order (pre-order).
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
  template <class T>
  T* GetComponentInParent() const;
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
  Component* AddComponentInstance(std::unique_ptr<Component> c);

  // For the loader and for copies: build a detached tree without running any lifecycle hook.
  void AttachComponentForClone(std::unique_ptr<Component> c);
  void AdoptChildForClone(std::unique_ptr<GameObject> child);
  void SetActiveSilently(bool active) { activeSelf_ = active; }

  // Owned children, in sibling order.
  const std::vector<std::unique_ptr<GameObject>>& children() const { return children_; }
  GameObject* parentObject() const { return parent_; }

  // Pre-order walk of this object and its descendants; the callback returns false to skip a subtree.
  template <class F>
  void Walk(F&& f, bool includeInactive = true);

 private:
  friend class Transform;
  friend class Runtime;
  friend class Component;

  std::string name_;
  bool activeSelf_ = true;
  bool destroying_ = false;
  bool prototype_ = false;  // part of a loaded template: never awake, only copied
  int sceneId_ = -1;        // meaningful on roots only
  LifePtr life_;
  Transform transform_;
  GameObject* parent_ = nullptr;
  std::vector<std::unique_ptr<GameObject>> children_;
  std::vector<std::unique_ptr<Component>> components_;
};

class Component {
 public:
  Component();
  virtual ~Component();
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;

  GameObject* gameObject() const { return owner_; }
  Transform& transform() const { return owner_->transform(); }
  const LifePtr& LifeHandle() const { return life_; }
  bool IsDestroyed() const { return life_->dead; }

  bool enabled() const { return enabled_; }
  void SetEnabled(bool e);
  bool isActiveAndEnabled() const { return enabled_ && owner_ && owner_->activeInHierarchy() && !life_->dead; }
  bool started() const { return started_; }

  // The registered type (name, fields, methods); null for types made in code only.
  const TypeDesc* typeDesc() const { return type_; }
  std::string_view typeName() const;

  // Timed step sequences hosted by this component: they stop when it is destroyed.
  SequenceHandle StartSequence(Seq&& seq);
  void StopSequence(SequenceHandle& handle);
  void StopAllSequences();

  // Lifecycle hooks.
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  // Pointer messages from 2D colliders on this object: press, every frame while held, release.
  virtual void OnMouseDown() {}
  virtual void OnMouseDrag() {}
  virtual void OnMouseUp() {}

  template <class T>
  T* GetComponent() const { return owner_->GetComponent<T>(); }

 private:
  friend class GameObject;
  friend class Runtime;
  friend class Registry;
  GameObject* owner_ = nullptr;
  const TypeDesc* type_ = nullptr;
  LifePtr life_;
  bool enabled_ = true;
  bool awoken_ = false;
  bool onEnableCalled_ = false;
  bool started_ = false;
  bool startQueued_ = false;
};

// ---- templates ----

template <class T, class... A>
T* GameObject::AddComponent(A&&... args) {
  static_assert(std::is_base_of_v<Component, T>);
  auto c = std::make_unique<T>(std::forward<A>(args)...);
  T* raw = c.get();
  AddComponentInstance(std::move(c));
  return raw;
}

template <class T>
T* GameObject::GetComponent() const {
  for (auto& c : components_)
    if (!c->IsDestroyed())
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
  return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponents() const {
  std::vector<T*> out;
  for (auto& c : components_)
    if (!c->IsDestroyed())
      if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
  return out;
}

template <class F>
void GameObject::Walk(F&& f, bool includeInactive) {
  if (IsDestroyed()) return;
  if (!includeInactive && !activeSelf_) return;
  if (!f(*this)) return;
  for (size_t i = 0; i < children_.size(); ++i) children_[i]->Walk(f, includeInactive);
}

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
  if (!includeInactive && !activeInHierarchy()) return nullptr;
  T* found = nullptr;
  const_cast<GameObject*>(this)->Walk(
      [&](GameObject& o) {
        if (found) return false;
        found = o.GetComponent<T>();
        return found == nullptr;
      },
      includeInactive);
  return found;
}

template <class T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
  std::vector<T*> out;
  if (!includeInactive && !activeInHierarchy()) return out;
  const_cast<GameObject*>(this)->Walk(
      [&](GameObject& o) {
        for (auto* c : o.GetComponents<T>()) out.push_back(c);
        return true;
      },
      includeInactive);
  return out;
}

template <class T>
T* GameObject::GetComponentInParent() const {
  for (const GameObject* o = this; o; o = o->parent_)
    if (auto* c = o->GetComponent<T>()) return c;
  return nullptr;
}

}  // namespace rt
