#pragma once
// Value animations (tweens) of transforms and component properties, and sequences of them.
//
//   auto& tw = rt::Tweens();                                    // the current runtime's manager
//   tw.Move(curtain, {0, 1242, 0}, 0.7f).SetEase(rt::Ease::InQuad).OnComplete([this] { LoadNext(); });
//   tw.MoveY(card, -1500, 0.5f).SetRelative().SetDelay(i * 0.3f);
//   tw.ShakeRotation(box, 0.5f, 30, 10);
//   tw.To<float>(sprite, [s = sprite] { return s->color.a; }, [s = sprite](float a) { s->color.a = a; }, 0.0f, 0.25f);
//   auto seq = tw.Sequence();
//   seq.Append(tw.Scale(back, {0, 1, 1}, 0.15f)).Append(tw.Scale(face, 1, 0.15f)).AppendCallback([] { ... });
//
// Operations (all return a TweenHandle):
//   Move / MoveX / MoveY            world position (one axis keeps the others as they are each frame)
//   LocalMove / LocalMoveX / LocalMoveY   local position
//   Scale (uniform or per axis)     local scale
//   Rotate / LocalRotate            z rotation in degrees, world or local; never normalised, so 180 -> 0 runs
//                                   through 90 and 0 -> 720 turns twice
//   ShakePosition / ShakeRotation   local position (x and y, per-axis strength) or local z rotation
//   To<T>(owner, get, set, end, d)  any float, Vec2, Vec3 or Color property through a getter and a setter;
//                                   rendering components build fades, tints, fill amounts and anchored moves on it
//   Sequence()                      a timeline of tweens, intervals and callbacks
//
// Configuration on the returned handle, chainable, meant right after creation:
//   SetEase(e)            default kDefaultEase (out-quad); shakes default to linear; unused by sequences
//   SetDelay(s)           seconds before the tween starts playing
//   SetLoops(n, type)     n plays in all (-1: forever), Restart or Yoyo (back and forth); sequences play once
//   SetRelative()         the end value is an offset from the start value, added when the tween starts
//   SetSnapping()         values are rounded to whole units
//   SetUnscaled()         runs on real time, so it goes on while the time scale is 0
//   SetId(s)              a name for KillById
//   SetLink(owner)        also dies with this object or component (e.g. the component whose members the
//                         callbacks use)
//   OnStart(f)            when the delay ends and the tween starts playing
//   OnUpdate(f)           after the value was written, every frame while playing
//   OnComplete(f)         once, in the frame the tween ends (after its last loop)
//
// Semantics:
// - The start value is read when the tween starts playing, after its delay, not when it is created. Loops replay
//   from that same start value.
// - Tweens advance in the order they were created, so callbacks of tweens ending in the same frame run in that order.
// - A tween created outside the tween step first advances in the next tween step, by that frame's full delta. A
//   tween created by a tween callback first advances in the next frame. Time left over in the frame a delay ends
//   goes to the playing tween.
// - A tween dies silently, with no callback, once its target (or its owner, or its link) is destroyed; ActiveCount
//   and IsActive no longer count it from the Destroy call on. Tweens keep running on inactive objects.
// - Kill() stops a tween where it is, with no callback. Kill(true) / Complete() jump to the end: a tween that had
//   not started yet starts first (OnStart), then the final value is written (OnUpdate) and OnComplete fires. A tween
//   looping forever ends on its end value. A sequence completed this way runs its remaining timeline at once: its
//   tweens end and its callbacks fire, item by item in the order of their start times.
// - Callbacks may create, kill or destroy anything, including their own tween, its target or every tween. An
//   exception escaping a callback (or a getter or setter) is logged; a throwing getter or setter ends its tween.
// - Shakes: about vibrato x duration steps of equal length. Each step aims at a random direction that is the
//   reverse of the previous one turned by at most `randomness` degrees (0: straight back and forth, 180: any
//   direction). A position shake spreads the direction over x and y scaled by the per-axis strength (z, the
//   depth, is not shaken); its first direction is uniform, or along the axis when only one axis has strength. A
//   rotation shake uses the direction's cosine and starts along the axis, so it opens with a full swing. With
//   fadeOut the amplitude falls linearly to 0 over the shake. Every shake ends exactly on its start value. Random
//   numbers come from the manager's generator: SetSeed makes shakes repeatable (the default seed is fixed too).
// - Sequences: Append places an item at the current end of the timeline, Join at the start of the last appended or
//   inserted tween, Insert at a given time; AppendInterval adds empty time. Tweens added to a sequence are driven by
//   it (their own delays and finite loops count inside their slot, and are fixed once added; forever loops play
//   once). Add everything before the sequence first advances. A sequence has a delay, unscaled time, an id, a link and callbacks of its own, and
//   completes once, after its whole timeline. A tween inside it whose target dies is dropped; the timeline goes on.
// - Bad input (NaN or negative durations and delays, non-finite values, a null target) is logged and replaced by a
//   sane default: 0 for times, no tween for a missing target or a non-finite end value.
#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/runtime/ease.h"
#include "platform/runtime/math.h"
#include "platform/runtime/object.h"
#include "platform/runtime/ref.h"

namespace rt {

struct Time;
class TweenManager;

namespace tween_detail {
struct Slot;
}

enum class LoopType : uint8_t { Restart, Yoyo };

// The transform a transform tween moves.
struct TweenTarget {
  TweenTarget(GameObject* o) : transform(o ? &o->transform() : nullptr) {}  // NOLINT: implicit on purpose
  TweenTarget(Transform* t) : transform(t) {}                                  // NOLINT
  TweenTarget(Transform& t) : transform(&t) {}                                 // NOLINT
  Transform* transform = nullptr;
};

// What a property tween belongs to, or what a tween is linked to: an object, or a component (which also dies
// with its object).
struct TweenOwner {
  TweenOwner(const GameObject* o) {  // NOLINT: implicit on purpose
    if (o) life = o->LifeHandle();
  }
  TweenOwner(const Component* c) {  // NOLINT
    if (c) {
      life = c->LifeHandle();
      if (c->gameObject()) objectLife = c->gameObject()->LifeHandle();
    }
  }
  TweenOwner(const Transform* t) : TweenOwner(t ? t->gameObject() : static_cast<const GameObject*>(nullptr)) {}  // NOLINT
  LifePtr life;
  LifePtr objectLife;
};

template <class T>
concept TweenValue = std::is_same_v<T, float> || std::is_same_v<T, Vec2> || std::is_same_v<T, Vec3> ||
                     std::is_same_v<T, Color>;

// A weak handle to a tween or a sequence: every call is a no-op once the tween has ended, been killed or lost its
// target, and once the manager is gone. Copies refer to the same tween.
class TweenHandle {
 public:
  TweenHandle() = default;

  // Still playing or waiting for its delay.
  bool IsActive() const;
  explicit operator bool() const { return IsActive(); }
  // Stop where it is (no callback), or jump to the end and complete.
  void Kill(bool complete = false) const;
  void Complete() const { Kill(true); }

  TweenHandle SetEase(Ease e) const;
  TweenHandle SetDelay(float seconds) const;
  TweenHandle SetLoops(int count, LoopType type = LoopType::Restart) const;
  TweenHandle SetRelative(bool relative = true) const;
  TweenHandle SetSnapping(bool snap = true) const;
  TweenHandle SetUnscaled(bool unscaled = true) const;
  TweenHandle SetId(std::string id) const;
  TweenHandle SetLink(TweenOwner owner) const;
  TweenHandle OnStart(std::function<void()> f) const;
  TweenHandle OnUpdate(std::function<void()> f) const;
  TweenHandle OnComplete(std::function<void()> f) const;

  // Sequences only.
  TweenHandle Append(const TweenHandle& tween) const;
  TweenHandle Join(const TweenHandle& tween) const;
  TweenHandle Insert(float atSeconds, const TweenHandle& tween) const;
  TweenHandle AppendInterval(float seconds) const;
  TweenHandle AppendCallback(std::function<void()> f) const;
  TweenHandle InsertCallback(float atSeconds, std::function<void()> f) const;

  // Total length: delay plus every loop (plus the timeline of a sequence); -1 for forever, 0 when inactive.
  float Duration() const;
  // Seconds since the tween was first advanced, delay included.
  float Elapsed() const;

  bool operator==(const TweenHandle& o) const { return slot_ == o.slot_ && serial_ == o.serial_ && mgr_ == o.mgr_; }

 private:
  friend class TweenManager;
  TweenHandle(TweenManager* m, std::weak_ptr<Life> alive, uint32_t slot, uint64_t serial)
      : mgr_(m), alive_(std::move(alive)), slot_(slot), serial_(serial) {}
  tween_detail::Slot* Resolve(const char* op = nullptr) const;
  TweenManager* Manager() const;

  TweenManager* mgr_ = nullptr;
  std::weak_ptr<Life> alive_;  // the manager's
  uint32_t slot_ = 0;
  uint64_t serial_ = 0;
};

class TweenManager {
 public:
  TweenManager();
  ~TweenManager();
  TweenManager(const TweenManager&) = delete;
  TweenManager& operator=(const TweenManager&) = delete;

  // ---- transform tweens ----
  TweenHandle Move(TweenTarget target, Vec3 to, float duration);
  TweenHandle MoveX(TweenTarget target, float x, float duration);
  TweenHandle MoveY(TweenTarget target, float y, float duration);
  TweenHandle LocalMove(TweenTarget target, Vec3 to, float duration);
  TweenHandle LocalMoveX(TweenTarget target, float x, float duration);
  TweenHandle LocalMoveY(TweenTarget target, float y, float duration);
  TweenHandle Scale(TweenTarget target, Vec3 to, float duration);
  TweenHandle Scale(TweenTarget target, float to, float duration);
  TweenHandle Rotate(TweenTarget target, float zDegrees, float duration);
  TweenHandle LocalRotate(TweenTarget target, float zDegrees, float duration);
  TweenHandle ShakePosition(TweenTarget target, float duration, Vec3 strength, int vibrato = 10,
                            float randomness = 90, bool fadeOut = true);
  TweenHandle ShakeRotation(TweenTarget target, float duration, float strength, int vibrato = 10,
                            float randomness = 90, bool fadeOut = true);

  // ---- property tweens: float, Vec2, Vec3 or Color, read through get and written through set ----
  template <TweenValue T>
  TweenHandle To(TweenOwner owner, std::type_identity_t<std::function<T()>> get,
                 std::type_identity_t<std::function<void(T)>> set, T end, float duration);

  // ---- sequences ----
  TweenHandle Sequence();

  // ---- control ----
  // Advances every tween by t.deltaTime (unscaled ones by t.unscaledDeltaTime) and fires their callbacks.
  void Advance(const Time& t);
  // Every tween and sequence alive now (not those created by completion callbacks while this runs).
  void KillAll(bool complete = false);
  // Tweens that target, belong to or are linked to this object or component. For an object this includes the
  // property tweens of its components. Returns how many were ended.
  int KillTarget(TweenOwner target, bool complete = false);
  int KillById(std::string_view id, bool complete = false);
  // Tweens and sequences alive (playing or waiting for their delay); a tween inside a sequence counts too.
  size_t ActiveCount() const;
  // Seeds the generator of the shakes.
  void SetSeed(uint32_t seed);

 private:
  friend class TweenHandle;
  using Slot = tween_detail::Slot;
  using Getter = std::function<void(float*)>;
  using Setter = std::function<void(const float*)>;

  TweenHandle AddProperty(const char* op, const TweenOwner& owner, int components, Getter get, Setter set,
                          const float* end, float duration);
  TweenHandle AddTransform(const char* op, TweenTarget target, int kind, uint8_t mask, Vec3 to, float duration);
  TweenHandle AddShake(const char* op, TweenTarget target, int kind, Vec3 strength, float duration, int vibrato,
                       float randomness, bool fadeOut);
  uint32_t NewSlot(int kind, const char* op, float duration);
  TweenHandle HandleFor(uint32_t index) const;
  Slot* Find(uint32_t index, uint64_t serial);

  bool Alive(const Slot& s) const;
  void Step(uint32_t index, double dt);
  void StepSequence(uint32_t index);
  bool BeginPlaying(uint32_t index);
  bool Apply(uint32_t index, float progress);
  void Finish(uint32_t index);
  void KillSlot(uint32_t index);
  bool FireCallback(uint32_t index, uint64_t serial, int which);
  void Reclaim();
  void AfterControl();
  double SequenceLength(const Slot& s) const;
  enum class SeqAdd { Append, Join, Insert, Interval, AppendCallback, InsertCallback };
  void SequenceAdd(const TweenHandle& seq, SeqAdd how, float at, const TweenHandle* tween,
                   std::function<void()> callback);
  template <class Pred>
  int KillWhere(bool complete, Pred pred);

  std::vector<Slot> slots_;
  std::vector<uint32_t> order_;  // slots in use, in creation order: tweens advance and complete in this order
  std::vector<uint32_t> free_;
  std::vector<uint32_t> pendingFree_;  // killed or ended, freed when no step is on the stack
  std::vector<uint32_t> freedScratch_;
  size_t inUse_ = 0;
  uint64_t nextSerial_ = 1;
  int depth_ = 0;  // tween steps on the stack: no slot is reused while one runs
  bool advancing_ = false;
  bool reclaiming_ = false;
  bool warnedBadDelta_ = false;
  std::mt19937 rng_;
  LifePtr alive_;
};

// The manager of the current runtime.
TweenManager& Tweens();

// ---- templates ----

namespace tween_detail {
inline void Pack(float v, float* o) { o[0] = v; }
inline void Pack(Vec2 v, float* o) { o[0] = v.x, o[1] = v.y; }
inline void Pack(Vec3 v, float* o) { o[0] = v.x, o[1] = v.y, o[2] = v.z; }
inline void Pack(Color v, float* o) { o[0] = v.r, o[1] = v.g, o[2] = v.b, o[3] = v.a; }
template <class T>
T Unpack(const float* i) {
  if constexpr (std::is_same_v<T, float>) return i[0];
  else if constexpr (std::is_same_v<T, Vec2>) return {i[0], i[1]};
  else if constexpr (std::is_same_v<T, Vec3>) return {i[0], i[1], i[2]};
  else return {i[0], i[1], i[2], i[3]};
}
template <class T>
constexpr int ComponentCount() {
  if constexpr (std::is_same_v<T, float>) return 1;
  else if constexpr (std::is_same_v<T, Vec2>) return 2;
  else if constexpr (std::is_same_v<T, Vec3>) return 3;
  else return 4;
}
}  // namespace tween_detail

template <TweenValue T>
TweenHandle TweenManager::To(TweenOwner owner, std::type_identity_t<std::function<T()>> get,
                             std::type_identity_t<std::function<void(T)>> set, T end, float duration) {
  float packed[4] = {0, 0, 0, 0};
  tween_detail::Pack(end, packed);
  Getter g;
  Setter s;
  if (get) g = [get = std::move(get)](float* out) { tween_detail::Pack(get(), out); };
  if (set) s = [set = std::move(set)](const float* in) { set(tween_detail::Unpack<T>(in)); };
  return AddProperty("To", owner, tween_detail::ComponentCount<T>(), std::move(g), std::move(s), packed, duration);
}

}  // namespace rt
