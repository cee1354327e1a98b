/*
 * Answers which colliders lie under a point, turns pointer input into mouse messages and moves
 * bodies by their velocity. Queries walk the active hierarchy into a flat list, test each collider
 * in its own local space and sort the hits front first. The pointer dispatch uses the front hit at
 * the press and remembers its object, so later drags and the release go there. The body step
 * integrates motion without consulting colliders, so it neither detects nor resolves collisions.
 */
#include "platform/runtime/physics2d.h"

#include <cmath>

#include "platform/runtime/camera.h"
#include "platform/runtime/input.h"
#include "platform/runtime/log.h"
#include "platform/runtime/runtime.h"

namespace rt {

namespace physics2d_detail {
bool Finite(Vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

struct Candidate {
  Collider2D* collider;
  // Stays 0 until the collider is known to be hit, so the world position is computed for hits
  // only.
  float z;
  size_t order;  // hierarchy order
};

// Walks parents before children and cuts off a whole subtree at an inactive object. The counter is
// shared across roots, which makes order unique in the scene.
void CollectColliders(GameObject* o, std::vector<Candidate>& out, size_t& order) {
  if (o->IsDestroyed() || !o->activeSelf()) return;
  for (auto& c : o->components())
    if (auto* col = dynamic_cast<Collider2D*>(c.get()); col && !col->IsDestroyed() && col->enabled())
      out.push_back({col, 0, order++});
  for (size_t i = 0; i < o->children().size(); ++i) CollectColliders(o->children()[i].get(), out, order);
}

// Colliders under the point, front first: smaller world z, then later in hierarchy order.
std::vector<Candidate> Hits(Runtime& rt, Vec2 world) {
  std::vector<Candidate> all, hits;
  if (!Finite(world)) return hits;
  size_t order = 0;
  for (size_t i = 0; i < rt.roots().size(); ++i) CollectColliders(rt.roots()[i].get(), all, order);
  for (auto& c : all)
    if (c.collider->ContainsPoint(world)) {
      c.z = c.collider->transform().position().z;
      hits.push_back(c);
    }
  // Hits with (z, order) of (0, 2), (0, 5) and (-1, 0) come out as the third, the second, then the
  // first.
  std::stable_sort(hits.begin(), hits.end(), [](const Candidate& a, const Candidate& b) {
    return a.z != b.z ? a.z < b.z : a.order > b.order;
  });
  return hits;
}

enum class Message { Down, Drag, Up };

void Send(GameObject* o, Message m) {
  if (!o || o->IsDestroyed() || !o->activeInHierarchy()) return;
  // Handlers run inside this loop and may add or remove components, so size() and the pointer are
  // read again each time.
  for (size_t i = 0; i < o->components().size(); ++i) {
    Component* c = o->components()[i].get();
    // Tested just before each call because an earlier handler may have disabled or destroyed this
    // component.
    if (c->IsDestroyed() || !c->enabled()) continue;
    switch (m) {
      case Message::Down:
        Runtime::Guard("OnMouseDown", [&] { c->OnMouseDown(); });
        break;
      case Message::Drag:
        Runtime::Guard("OnMouseDrag", [&] { c->OnMouseDrag(); });
        break;
      case Message::Up:
        Runtime::Guard("OnMouseUp", [&] { c->OnMouseUp(); });
        break;
    }
    if (o->IsDestroyed() || !o->activeInHierarchy()) return;  // a handler hid or destroyed its own object
  }
}

void CollectBodies(GameObject* o, std::vector<Rigidbody2D*>& out) {
  if (o->IsDestroyed() || !o->activeSelf()) return;
  for (auto* b : o->GetComponents<Rigidbody2D>())
    if (b->enabled()) out.push_back(b);
  for (size_t i = 0; i < o->children().size(); ++i) CollectBodies(o->children()[i].get(), out);
}

// For the starting object top is true and its bodies are not compared, so a second body there does
// not hide its colliders. Further down, another body, even a disabled one, keeps its object and
// everything below it out of the list.
void CollectAttached(const GameObject* o, const Rigidbody2D* body, std::vector<Collider2D*>& out, bool top) {
  if (o->IsDestroyed() || !o->activeSelf()) return;
  if (!top)
    for (auto* b : o->GetComponents<Rigidbody2D>())
      if (b != body) return;  // that subtree belongs to another body
  for (auto* c : o->GetComponents<Collider2D>())
    if (c->enabled()) out.push_back(c);
  for (size_t i = 0; i < o->children().size(); ++i) CollectAttached(o->children()[i].get(), body, out, false);
}

void DispatchPointer(Runtime& rt, const Input& input, PointerDispatch& st) {
  const PointerState& p = input.pointer();
  if (p.pressed) {
    // A new press forgets the old target, so pressing on empty space leaves none and the following
    // drags reach nobody.
    st = {};
    Vec2 world = rt.input().camera().ScreenToWorld(p.position).xy();
    if (Collider2D* c = Physics2D::OverlapPoint(rt, world)) {
      // Stored before the message goes out, since the handler may destroy the object.
      st.pressed = c->gameObject();
      Send(c->gameObject(), Message::Down);
    }
    return;
  }
  if (p.held) {
    // Goes to the object that was pressed, wherever the pointer is now; the release below does the
    // same.
    Send(st.pressed.get(), Message::Drag);
    return;
  }
  if (p.released) {
    Send(st.pressed.get(), Message::Up);
    st = {};
  }
}
}  // namespace physics2d_detail

// ---- colliders ----

bool Collider2D::ContainsPoint(Vec2 world) const {
  if (!gameObject() || !physics2d_detail::Finite(world)) return false;
  // May yield no point, which counts as a miss.
  auto local = transform().InverseTransformPoint(world);
  if (!local || !physics2d_detail::Finite(*local)) return false;
  // The offset is in local units, so it turns and scales with the object, and each shape can test
  // around its own origin.
  return ContainsLocal(*local - offset);
}

Rigidbody2D* Collider2D::attachedRigidbody() const { return gameObject()->GetComponentInParent<Rigidbody2D>(); }

bool BoxCollider2D::ContainsLocal(Vec2 p) const {
  // Rejects NaN as well as zero and negative sizes. Edges count as inside: a 4 by 2 box contains
  // (2, 1).
  if (!(size.x > 0 && size.y > 0)) return false;
  return std::fabs(p.x) <= size.x * 0.5f && std::fabs(p.y) <= size.y * 0.5f;
}

bool CircleCollider2D::ContainsLocal(Vec2 p) const {
  // Needed because squaring below would make a negative radius look valid.
  if (!(radius > 0)) return false;
  return p.x * p.x + p.y * p.y <= radius * radius;
}

bool PolygonCollider2D::ContainsLocal(Vec2 p) const {
  if (points.size() < 3) return false;
  // Even-odd rule: count the edges a ray towards +x crosses.
  bool inside = false;
  // j trails i and starts at the last point, so the closing edge is tested too.
  for (size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
    Vec2 a = points[i], b = points[j];
    // Holds only when the ends lie on different sides of the ray, so horizontal edges are skipped
    // and the division below never meets zero. For the square (0,0), (2,0), (2,2), (0,2) and the
    // point (1,1), only the edge at x = 2 is crossed, so the point is inside.
    if ((a.y > p.y) != (b.y > p.y)) {
      float x = a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y);
      if (p.x < x) inside = !inside;
    }
  }
  return inside;
}

// ---- bodies ----

std::vector<Collider2D*> Rigidbody2D::attachedColliders() const {
  std::vector<Collider2D*> out;
  // A body on an inactive object reports no colliders, so its OverlapPoint is false as well.
  if (gameObject() && gameObject()->activeInHierarchy())
    physics2d_detail::CollectAttached(gameObject(), this, out, true);
  return out;
}

bool Rigidbody2D::OverlapPoint(Vec2 world) const {
  for (Collider2D* c : attachedColliders())
    if (c->ContainsPoint(world)) return true;
  return false;
}

Collider2D* Physics2D::OverlapPoint(Vec2 world) { return OverlapPoint(Runtime::Current(), world); }

Collider2D* Physics2D::OverlapPoint(Runtime& rt, Vec2 world) {
  auto hits = physics2d_detail::Hits(rt, world);
  return hits.empty() ? nullptr : hits.front().collider;
}

std::vector<Collider2D*> Physics2D::OverlapPointAll(Runtime& rt, Vec2 world) {
  std::vector<Collider2D*> out;
  for (auto& h : physics2d_detail::Hits(rt, world)) out.push_back(h.collider);
  return out;
}

void Physics2D::Step(Runtime& rt, float dt) {
  if (!(dt > 0) || !std::isfinite(dt)) return;
  std::vector<Rigidbody2D*> bodies;
  for (size_t i = 0; i < rt.roots().size(); ++i) physics2d_detail::CollectBodies(rt.roots()[i].get(), bodies);
  for (Rigidbody2D* b : bodies) {
    if (b->IsDestroyed() || !b->simulated || b->bodyType == RigidbodyType2D::Static) continue;
    // Caught before the transform is touched, since a non-finite value would stay in the position
    // for good.
    if (!physics2d_detail::Finite(b->velocity) || !std::isfinite(b->angularVelocity)) {
      LogErrorf("Rigidbody2D on \"{}\": velocity is not a number; the body stops", b->gameObject()->name());
      b->velocity = {};
      b->angularVelocity = 0;
      continue;
    }
    // Velocity changes first and the move uses the new value: from rest, an acceleration of -10
    // with dt 0.1 gives -1 and a move of -0.1. Bodies that are neither Static nor Dynamic move but
    // ignore gravity.
    if (b->bodyType == RigidbodyType2D::Dynamic && b->gravityScale != 0 && std::isfinite(b->gravityScale))
      b->velocity += gravity * (b->gravityScale * dt);
    Transform& t = b->transform();
    if (b->velocity.x != 0 || b->velocity.y != 0) {
      Vec3 p = t.position();
      t.SetPosition({p.x + b->velocity.x * dt, p.y + b->velocity.y * dt, p.z});
    }
    if (b->angularVelocity != 0) t.SetRotation(t.rotation() + b->angularVelocity * dt);
  }
}

// Does not check that the pointer was just released, so the caller must pick that moment.
bool ReleasedAsTapOn(const GameObject& object) {
  Runtime* rt = Runtime::CurrentOrNull();
  if (!rt) return false;
  const Input& input = rt->input();
  const PointerState& p = input.pointer();
  // Compares only the end points, so a path that wanders off and returns still counts as a tap; a
  // distance equal to the threshold does not.
  if (p.canceled || Vec2::Distance(p.position, p.pressPosition) >= input.dragThreshold) return false;
  Vec2 world = input.camera().ScreenToWorld(p.position).xy();
  // Any collider on the object or its children will do, even when something else lies in front of
  // it.
  for (Collider2D* c : object.GetComponentsInChildren<Collider2D>())
    if (c->OverlapPoint(world)) return true;
  return false;
}

void RegisterPhysicsComponents(Registry& registry) {
  registry.Add<BoxCollider2D>("BoxCollider2D");
  registry.Add<CircleCollider2D>("CircleCollider2D");
  registry.Add<PolygonCollider2D>("PolygonCollider2D");
  registry.Add<Rigidbody2D>("Rigidbody2D");
}

}  // namespace rt
