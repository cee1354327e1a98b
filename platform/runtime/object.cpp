/*
 * Implements the object tree: transforms compute world values on demand by walking the parent
 * chain, so nothing is cached and a parent's change shows at once in its descendants. Each parent
 * owns its children through unique pointers, while the runtime owns the roots, so re-parenting
 * hands ownership from one to the other. Changes to active or enabled state are stored first and
 * then reported to the current runtime, which drives the lifecycle hooks. Without a current
 * runtime the flags still change but no hook runs.
 */
#include "platform/runtime/object.h"

#include <algorithm>

#include "platform/runtime/log.h"
#include "platform/runtime/registry.h"
#include "platform/runtime/runtime.h"
#include "platform/runtime/sequence.h"

namespace rt {

// ---- Transform ----

Transform* Transform::parent() const { return owner_->parent_ ? &owner_->parent_->transform_ : nullptr; }
size_t Transform::childCount() const { return owner_->children_.size(); }
Transform* Transform::GetChild(size_t index) const {
  if (index >= owner_->children_.size()) return nullptr;
  return &owner_->children_[index]->transform_;
}

// Takes one name per round: "panel/icon" looks for "panel" here, then for "icon" below it. The
// first live match among siblings is final, with no return to a later sibling of the same name. An
// empty path gives this transform, and a trailing slash has no effect.
Transform* Transform::Find(std::string_view path) const {
  const Transform* cur = this;
  while (!path.empty() && cur) {
    size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    const Transform* next = nullptr;
    for (auto& c : cur->owner_->children_)
      if (!c->IsDestroyed() && c->name() == part) {
        next = &c->transform_;
        break;
      }
    cur = next;
  }
  return const_cast<Transform*>(cur);
}

// Roots have no parent list, so their index comes from the runtime's root list. 0 is also the
// answer when the object is not found or no runtime exists.
size_t Transform::GetSiblingIndex() const {
  auto* p = owner_->parent_;
  if (!p) {
    auto* r = Runtime::CurrentOrNull();
    if (!r) return 0;
    auto& roots = r->roots();
    for (size_t i = 0; i < roots.size(); ++i)
      if (roots[i].get() == owner_) return i;
    return 0;
  }
  for (size_t i = 0; i < p->children_.size(); ++i)
    if (p->children_[i].get() == owner_) return i;
  return 0;
}

// Does nothing for roots, whose order this method does not control.
void Transform::SetSiblingIndex(size_t index) {
  auto* p = owner_->parent_;
  if (!p) return;
  auto& v = p->children_;
  auto it = std::find_if(v.begin(), v.end(), [&](auto& c) { return c.get() == owner_; });
  if (it == v.end()) return;
  // Ownership leaves the slot before the erase; otherwise erasing would destroy the object.
  auto mine = std::move(*it);
  v.erase(it);
  // The index counts positions in the list without this object: moving A to 1 in [A, B, C] gives
  // [B, A, C]. Clamping turns the SIZE_MAX of SetAsLastSibling into the end.
  index = std::min(index, v.size());
  v.insert(v.begin() + static_cast<std::ptrdiff_t>(index), std::move(mine));
}
void Transform::SetAsLastSibling() { SetSiblingIndex(SIZE_MAX); }
void Transform::SetAsFirstSibling() { SetSiblingIndex(0); }

bool Transform::IsChildOf(const Transform* ancestor) const {
  for (const GameObject* o = owner_; o; o = o->parent_)
    if (&o->transform_ == ancestor) return true;
  return false;
}

Affine Transform::LocalToWorld() const {
  Affine m = LocalMatrix();
  // Each ancestor is multiplied on the left, so a point passes through the object's own matrix
  // first and the root's last.
  for (const GameObject* p = owner_->parent_; p; p = p->parent_) m = p->transform_.LocalMatrix() * m;
  return m;
}

std::optional<Vec2> Transform::InverseTransformPoint(Vec2 world) const {
  auto inv = LocalToWorld().Inverse();
  if (!inv) return std::nullopt;
  return inv->Apply(world);
}

// Only the ancestors' matrices act on the local position; the object's own rotation and scale do
// not move its origin.
Vec3 Transform::position() const {
  Vec2 p = owner_->parent_ ? owner_->parent_->transform_.LocalToWorld().Apply(localPosition_.xy()) : localPosition_.xy();
  float z = localPosition_.z;
  for (const GameObject* q = owner_->parent_; q; q = q->parent_) z += q->transform_.localPosition_.z;
  return {p, z};
}

void Transform::SetPosition(Vec3 world) {
  float parentZ = 0;
  for (const GameObject* q = owner_->parent_; q; q = q->parent_) parentZ += q->transform_.localPosition_.z;
  Vec2 local = world.xy();
  if (owner_->parent_) {
    auto inv = owner_->parent_->transform_.LocalToWorld().Inverse();
    // The depth stays unchanged as well, since nothing has been written yet.
    if (!inv) return;  // a parent with zero scale: no local position maps there
    local = inv->Apply(world.xy());
  }
  localPosition_ = {local, world.z - parentZ};
}

// Angles are summed without wrapping, so 200 under a parent at 200 reads 400.
float Transform::rotation() const {
  float r = localRotation_;
  for (const GameObject* q = owner_->parent_; q; q = q->parent_) r += q->transform_.localRotation_;
  return r;
}

void Transform::SetRotation(float worldDegrees) {
  float parentRot = owner_->parent_ ? owner_->parent_->transform_.rotation() : 0;
  localRotation_ = worldDegrees - parentRot;
}

Vec3 Transform::lossyScale() const {
  Vec3 s = localScale_;
  for (const GameObject* q = owner_->parent_; q; q = q->parent_) {
    s.x *= q->transform_.localScale_.x;
    s.y *= q->transform_.localScale_.y;
    s.z *= q->transform_.localScale_.z;
  }
  return s;
}

// Keeps the tree free of cycles and ownership unbroken: checks come first, then the old state is
// read, the object is moved, and finally its world values and active state are settled.
void Transform::SetParent(Transform* parent, bool worldPositionStays) {
  auto* rt = Runtime::CurrentOrNull();
  GameObject* self = owner_;
  GameObject* np = parent ? parent->owner_ : nullptr;
  if (self->IsDestroyed() || np == self->parent_) return;
  if (np && parent->IsChildOf(this)) {
    LogError("SetParent: an object cannot become a child of itself or of its own descendant: " + self->name());
    return;
  }
  // World values, active state and scene all depend on the old parent chain, so they must be read
  // before the detach.
  Vec3 wp = position();
  float wr = rotation();
  Vec3 ws = lossyScale();
  bool wasActive = self->activeInHierarchy();
  int scene = self->sceneId();
  std::unique_ptr<GameObject> mine;
  if (rt) mine = rt->DetachFromParent(self);
  // Without a runtime, or when it hands nothing back, the object stays as it was.
  if (!mine) return;
  if (np) {
    self->parent_ = np;
    np->children_.push_back(std::move(mine));
  } else {
    rt->AdoptRoot(std::move(mine), scene);
  }
  if (worldPositionStays) {
    SetPosition(wp);
    SetRotation(wr);
    Vec3 ps = np ? np->transform_.lossyScale() : Vec3{1, 1, 1};
    // A zero parent scale cannot be divided out, so the old world scale is used as the local one.
    // Otherwise, a world scale of 6 under a parent of 2 becomes 3.
    auto safeDiv = [](float a, float b) { return b == 0 ? a : a / b; };
    localScale_ = {safeDiv(ws.x, ps.x), safeDiv(ws.y, ps.y), safeDiv(ws.z, ps.z)};
  }
  // The new ancestors may be inactive where the old ones were not, or the reverse; hooks are only
  // due when the effective state differs.
  bool nowActive = self->activeInHierarchy();
  if (rt && wasActive != nowActive) rt->OnActiveChanged(self, nowActive);
}

// ---- GameObject ----

GameObject::GameObject(std::string name) : name_(std::move(name)), life_(std::make_shared<Life>()), transform_(this) {}
GameObject::~GameObject() {
  // Marked dead before the teardown, so holders of the life handle see it dead while children, and
  // then components, are destroyed.
  life_->dead = true;
  children_.clear();
  components_.clear();
}

bool GameObject::activeInHierarchy() const {
  // One inactive or prototype ancestor is enough to make the whole branch below it inactive.
  for (const GameObject* o = this; o; o = o->parent_)
    if (!o->activeSelf_ || o->prototype_) return false;
  return !life_->dead;
}

int GameObject::sceneId() const {
  const GameObject* o = this;
  while (o->parent_) o = o->parent_;
  return o->sceneId_;
}

void GameObject::SetActive(bool active) {
  if (activeSelf_ == active || life_->dead) return;
  // Under an inactive parent both readings are false, so only the flag changes and the runtime is
  // not told.
  bool before = activeInHierarchy();
  activeSelf_ = active;
  bool after = activeInHierarchy();
  if (before != after)
    if (auto* rt = Runtime::CurrentOrNull()) rt->OnActiveChanged(this, after);
}

Component* GameObject::AddComponentInstance(std::unique_ptr<Component> c) {
  Component* raw = c.get();
  raw->owner_ = this;
  // A type set beforehand is kept; otherwise it is looked up by the dynamic class, and stays null
  // if the registry has none.
  if (!raw->type_)
    if (auto* rt = Runtime::CurrentOrNull()) raw->type_ = rt->registry().Find(std::type_index(typeid(*raw)));
  components_.push_back(std::move(c));
  // Comes last, so the runtime finds the component with its owner set and already in the list.
  if (auto* rt = Runtime::CurrentOrNull()) rt->OnComponentAdded(raw);
  return raw;
}

// Unlike AddComponentInstance, this tells the runtime nothing and leaves type_ as the caller set
// it.
void GameObject::AttachComponentForClone(std::unique_ptr<Component> c) {
  c->owner_ = this;
  components_.push_back(std::move(c));
}

void GameObject::AdoptChildForClone(std::unique_ptr<GameObject> child) {
  child->parent_ = this;
  children_.push_back(std::move(child));
}

// ---- Component ----

Component::Component() : life_(std::make_shared<Life>()) {}
Component::~Component() { life_->dead = true; }

std::string_view Component::typeName() const { return type_ ? std::string_view(type_->name) : std::string_view("?"); }

void Component::SetEnabled(bool e) {
  if (enabled_ == e || life_->dead) return;
  enabled_ = e;
  auto* rt = Runtime::CurrentOrNull();
  // The new flag is kept even when no hook may run yet, because the component has not awoken or
  // its object is inactive.
  if (!rt || !owner_ || !owner_->activeInHierarchy() || !awoken_) return;
  if (e) {
    rt->OnComponentAdded(this);  // OnEnable and a Start if it never started
  } else if (onEnableCalled_) {
    // Cleared before the hook, so code that OnDisable calls already finds the component marked as
    // disabled.
    onEnableCalled_ = false;
    Runtime::Guard("OnDisable", [&] { OnDisable(); });
  }
}

// The component is passed as the host, which is also the key by which StopAllSequences ends its
// sequences.
SequenceHandle Component::StartSequence(Seq&& seq) { return Runtime::Current().sequences().Start(this, std::move(seq)); }
void Component::StopSequence(SequenceHandle& handle) { Runtime::Current().sequences().Stop(handle); }
void Component::StopAllSequences() { Runtime::Current().sequences().StopAll(this); }

}  // namespace rt
