#pragma once
// 2D colliders (point tests only, no collisions), pointer messages on them, and simple bodies with velocity.
//
// Point tests use the object's full transform, scale and rotation included: a point is taken into the collider's
// local space and tested against the shape there, so a circle under a non-uniform scale is an ellipse. An object
// scaled to zero on an axis has no local space and is never hit (and never yields NaN); neither is a box of zero
// width or height. Only enabled colliders on active objects are hit.
//
// Pointer messages: when the pointer (see input.h) goes down, the frontmost collider under it (smallest world z
// first, then later in hierarchy order) is pressed, and every enabled component of its object gets OnMouseDown.
// Every following frame while the pointer is held they get OnMouseDrag, and on release OnMouseUp, from the pressed
// object even when the pointer has left it (none while the object is inactive; none once it is destroyed). UI
// under the pointer does not block collider presses: code that must ignore touches over UI checks
// Input::IsPointerOverUI itself.
//
// Bodies: each frame, after the late systems, every simulated Rigidbody2D that is not Static moves by
// velocity * deltaTime in world space (scaled time: a time scale of 0 freezes it) and turns by angularVelocity;
// a Dynamic body first gains gravity * gravityScale * deltaTime. gravityScale defaults to 0 (floating balloons).
#include <vector>

#include "platform/runtime/math.h"
#include "platform/runtime/object.h"
#include "platform/runtime/registry.h"

namespace rt {

class Runtime;
class Input;
class Rigidbody2D;

class Collider2D : public Component {
 public:
  Vec2 offset{};  // shape centre in local space

  // The shape test alone (ignores the enabled and active state).
  bool ContainsPoint(Vec2 world) const;
  // Enabled, on an active object, and the shape contains the point.
  bool OverlapPoint(Vec2 world) const { return isActiveAndEnabled() && ContainsPoint(world); }
  // The nearest Rigidbody2D on this object or above it.
  Rigidbody2D* attachedRigidbody() const;

 protected:
  virtual bool ContainsLocal(Vec2 local) const = 0;
};

class BoxCollider2D : public Collider2D {
 public:
  Vec2 size{1, 1};
  static void Reflect(auto& t) {
    t.Field("offset", &BoxCollider2D::offset);
    t.Field("size", &BoxCollider2D::size);
  }

 protected:
  bool ContainsLocal(Vec2 local) const override;
};

class CircleCollider2D : public Collider2D {
 public:
  float radius = 0.5f;
  static void Reflect(auto& t) {
    t.Field("offset", &CircleCollider2D::offset);
    t.Field("radius", &CircleCollider2D::radius);
  }

 protected:
  bool ContainsLocal(Vec2 local) const override;
};

// A closed polygon through the points (in order, either winding, offset added); fewer than three points hit nothing.
class PolygonCollider2D : public Collider2D {
 public:
  std::vector<Vec2> points;
  static void Reflect(auto& t) {
    t.Field("offset", &PolygonCollider2D::offset);
    t.Field("points", &PolygonCollider2D::points);
  }

 protected:
  bool ContainsLocal(Vec2 local) const override;
};

enum class RigidbodyType2D { Dynamic, Kinematic, Static };

class Rigidbody2D : public Component {
 public:
  Vec2 velocity{};             // world units per second
  float angularVelocity = 0;   // degrees per second
  float gravityScale = 0;
  RigidbodyType2D bodyType = RigidbodyType2D::Dynamic;
  bool simulated = true;

  // The enabled colliders of this object and its active descendants, except those under another Rigidbody2D.
  std::vector<Collider2D*> attachedColliders() const;
  // Whether any of them contains the world point.
  bool OverlapPoint(Vec2 world) const;

  static void Reflect(auto& t) {
    t.Field("velocity", &Rigidbody2D::velocity);
    t.Field("angularVelocity", &Rigidbody2D::angularVelocity);
    t.Field("gravityScale", &Rigidbody2D::gravityScale);
    t.Field("bodyType", &Rigidbody2D::bodyType);
    t.Field("simulated", &Rigidbody2D::simulated);
  }
};

class Physics2D {
 public:
  // World units (design pixels) per second squared: 9.81 m/s^2 at 100 units per metre.
  static constexpr Vec2 kDefaultGravity{0, -981};
  static inline Vec2 gravity = kDefaultGravity;

  // The frontmost enabled collider under a world point in the current runtime, or null.
  static Collider2D* OverlapPoint(Vec2 world);
  static Collider2D* OverlapPoint(Runtime& rt, Vec2 world);
  // Every enabled collider under the point, front first.
  static std::vector<Collider2D*> OverlapPointAll(Runtime& rt, Vec2 world);
  // Moves the bodies by one step of dt seconds (the runtime's physics system calls it with the scaled delta).
  static void Step(Runtime& rt, float dt);
};

// For OnMouseUp handlers that act on a tap: the pointer was lifted, not cancelled, within the drag threshold of
// where it went down, and over one of the object's colliders (itself or its children).
bool ReleasedAsTapOn(const GameObject& object);

// Registers BoxCollider2D, CircleCollider2D, PolygonCollider2D and Rigidbody2D.
void RegisterPhysicsComponents(Registry& registry);

namespace physics2d_detail {
struct PointerDispatch {
  Ref<GameObject> pressed;
};
void DispatchPointer(Runtime& rt, const Input& input, PointerDispatch& state);
}  // namespace physics2d_detail

}  // namespace rt
