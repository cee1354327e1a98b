/*
 * Animates transforms and caller-supplied values over time. Tweens live in reusable slots; a
 * handle pairs a slot index with a serial number, so an old handle cannot reach a later tween in
 * the same slot. Advance steps the top-level tweens in creation order: Step moves the clock,
 * BeginPlaying captures the start value, Apply writes the current one, and a sequence steps its
 * own children. User code may create or kill tweens along the way, so slots are looked up again
 * after it runs, killing just marks a slot, and Reclaim recycles it when depth_ is back to 0.
 */
#include "platform/runtime/tween.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>

#include "platform/runtime/log.h"
#include "platform/runtime/runtime.h"

namespace rt {

namespace tween_detail {

enum Kind : uint8_t {
  kPosition,
  kLocalPosition,
  kScale,
  kRotation,
  kLocalRotation,
  kShakePosition,
  kShakeRotation,
  kProperty,
  kSequence,
};
// kDead is the gap between being killed and being recycled: the slot no longer plays, but it keeps
// its serial and callbacks so a completion callback can still be fetched.
enum State : uint8_t { kFree, kAlive, kDead };
enum Callback : uint8_t { kOnStart, kOnUpdate, kOnComplete };

constexpr uint32_t kNoParent = std::numeric_limits<uint32_t>::max();
constexpr uint8_t kAllAxes = 7;  // x = 1, y = 2, z = 4
// Tolerance on accumulated frame times, so that sixty frames of 1/60 s end a 1 s tween on the sixtieth frame.
constexpr double kTimeEpsilon = 1e-6;

// One entry on a sequence's timeline. slot and serial name the child of a kTween item, and the
// serial lets the sequence notice that the child has ended and its slot been reused. fired keeps a
// callback from running twice.
struct SeqItem {
  enum Type : uint8_t { kTween, kCallback, kInterval };
  Type type = kTween;
  double at = 0;      // start on the sequence's timeline
  double length = 0;  // the tween's whole span (delay and loops) or the interval's length
  uint32_t slot = 0;
  uint64_t serial = 0;
  std::function<void()> callback;
  bool fired = false;
};

// Fields read by every step come first, so that a running tween touches few cache lines.
struct Slot {
  uint64_t serial = 0;
  State state = kFree;
  Kind kind = kPosition;
  uint8_t mask = kAllAxes;  // components a transform tween writes; the others keep their current value
  uint8_t components = 3;   // floats in from/to
  Ease ease = kDefaultEase;
  LoopType loopType = LoopType::Restart;
  bool unscaled = false;
  bool started = false;
  int loops = 1;  // plays in all; -1 forever
  // A slot with a parent is stepped by that sequence and skipped by Advance.
  uint32_t parent = kNoParent;
  float duration = 0;
  float delay = 0;
  double time = 0;  // seconds advanced, delay included
  Transform* transform = nullptr;  // valid while lives[0] (its object) is not dead
  // [0] the target (object or component), [1] the target component's object, [2] and [3] the link.
  LifePtr lives[4];
  // Four floats is the ceiling for a property tween; positions and scales use three, rotations
  // one.
  float from[4] = {0, 0, 0, 0};
  float to[4] = {0, 0, 0, 0};
  bool snapping = false;
  bool relative = false;
  bool fadeOut = true;
  std::function<void()> onUpdate;
  std::function<void(const float*)> set;
  // Read when a tween starts or ends, or only by shakes, sequences and handles.
  const char* op = "";
  int vibrato = 10;
  float randomness = 90;
  float strength[2] = {0, 0};
  std::vector<float> path;  // shake offsets per step point: x, y for positions, degrees for rotations
  std::function<void(float*)> get;
  std::function<void()> onStart, onComplete;
  std::string id;
  std::vector<SeqItem> items;
  double seqPosition = 0;  // timeline position reached by the previous step
  double lastAt = 0;       // start of the last appended or inserted tween, where Join puts the next one
  uint64_t parentSerial = 0;
};

// Empty entries pass: a sequence has no target, and links are optional.
bool LivesOk(const Slot& s) {
  for (const auto& l : s.lives)
    if (l && l->dead) return false;
  return true;
}

std::function<void()>& CallbackOf(Slot& s, int which) {
  return which == kOnStart ? s.onStart : which == kOnUpdate ? s.onUpdate : s.onComplete;
}

const char* CallbackName(int which) {
  return which == kOnStart ? "start" : which == kOnUpdate ? "update" : "completion";
}

// Runs a user callback; an exception is logged and goes no further.
void Invoke(const std::function<void()>& fn, const char* what, const char* op) {
  try {
    fn();
  } catch (const std::exception& e) {
    LogErrorf("A {} tween's {} callback threw: {}", op, what, e.what());
  } catch (...) {
    LogErrorf("A {} tween's {} callback threw a non-standard exception", op, what);
  }
}

// Negative, infinite and NaN inputs become 0 with a warning, so later time arithmetic can assume a
// finite, non-negative value.
float SanitizeTime(float v, const char* op, const char* what) {
  if (std::isfinite(v) && v >= 0) return v;
  LogWarningf("{}: {} {} is not a non-negative number of seconds; using 0", op, what, v);
  return 0;
}

bool Finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Fills the leading floats for the kind: three for a position or scale, one for a rotation.
// Property tweens read through their getter in BeginPlaying instead.
void ReadValue(const Slot& s, float* out) {
  const Transform& t = *s.transform;
  switch (s.kind) {
    case kPosition: Pack(t.position(), out); break;
    case kLocalPosition:
    case kShakePosition: Pack(t.localPosition(), out); break;
    case kScale: Pack(t.localScale(), out); break;
    case kRotation: out[0] = t.rotation(); break;
    case kLocalRotation:
    case kShakeRotation: out[0] = t.localRotation(); break;
    default: break;
  }
}

// Example: mask 2 with v = (0, 5, 0) changes y to 5 and keeps the current x and z.
Vec3 Masked(Vec3 current, const float* v, uint8_t mask) {
  if (mask & 1) current.x = v[0];
  if (mask & 2) current.y = v[1];
  if (mask & 4) current.z = v[2];
  return current;
}

void WriteValue(Slot& s, const float* v) {
  Transform& t = *s.transform;
  switch (s.kind) {
    case kPosition:
      // Masked tweens reread the current position at every write, so a MoveX and a MoveY on one
      // object can run together without undoing each other.
      t.SetPosition(s.mask == kAllAxes ? Unpack<Vec3>(v) : Masked(t.position(), v, s.mask));
      break;
    case kLocalPosition:
    case kShakePosition:
      t.SetLocalPosition(s.mask == kAllAxes ? Unpack<Vec3>(v) : Masked(t.localPosition(), v, s.mask));
      break;
    case kScale: t.SetLocalScale(Unpack<Vec3>(v)); break;
    case kRotation: t.SetRotation(v[0]); break;
    case kLocalRotation:
    case kShakeRotation: t.SetLocalRotation(v[0]); break;
    default: break;
  }
}

// Uniform in [lo, hi).
double Uniform(std::mt19937& rng, double lo, double hi) {
  return lo + (hi - lo) * (static_cast<double>(rng()) / 4294967296.0);
}

// Step points of a shake: point 0 and point n are the start (offset 0), the points between swing round it.
void BuildShakePath(Slot& s, std::mt19937& rng) {
  int dims = s.kind == kShakePosition ? 2 : 1;
  // Steps per second times seconds, rounded: vibrato 10 over 0.25 s is 2.5, which lround takes to
  // 3. At least 2, so there is one swing between the two resting points.
  int n = std::max(2, static_cast<int>(std::lround(static_cast<double>(s.vibrato) * s.duration)));
  s.path.assign(static_cast<size_t>((n + 1) * dims), 0.0f);
  // One axis (a rotation, or a position with one zero strength): the first swing lies along it, so the shake
  // starts at full strength; two axes: any first direction.
  bool oneAxis = dims == 1 || s.strength[0] == 0 || s.strength[1] == 0;
  double angle;
  if (!oneAxis) angle = Uniform(rng, 0, 360);
  else {
    // 90 degrees makes the sine 1, so a position shake with no x strength starts along y.
    double axis = (dims == 2 && s.strength[0] == 0) ? 90 : 0;
    angle = axis + (Uniform(rng, 0, 1) < 0.5 ? 0 : 180);
  }
  for (int i = 1; i < n; ++i) {
    // Each further swing goes roughly to the opposite side. With randomness 0 the shake goes
    // straight back and forth; with 90 the turn lies between 90 and 270 degrees.
    if (i > 1) angle += 180 + Uniform(rng, -s.randomness, s.randomness);
    angle = std::fmod(angle, 360.0);
    // Linear fade: with n = 5 the swings reach 0.8, 0.6, 0.4 and 0.2 of full strength.
    double amp = s.fadeOut ? 1.0 - static_cast<double>(i) / n : 1.0;
    double rad = angle * kDeg2Rad;
    if (dims == 2) {
      s.path[static_cast<size_t>(i) * 2] = static_cast<float>(std::cos(rad) * s.strength[0] * amp);
      s.path[static_cast<size_t>(i) * 2 + 1] = static_cast<float>(std::sin(rad) * s.strength[1] * amp);
    } else {
      s.path[static_cast<size_t>(i)] = static_cast<float>(std::cos(rad) * s.strength[0] * amp);
    }
  }
}

// Total seconds from start to end, delay included. A delay of 0.5, duration 1 and 2 loops give
// 2.5. Sequences ignore their loops, as SetLoops refuses them.
double Span(const Slot& s, double sequenceLength) {
  if (s.kind == kSequence) return s.delay + sequenceLength;
  if (s.loops < 0) return std::numeric_limits<double>::infinity();
  return s.delay + static_cast<double>(s.duration) * s.loops;
}

}  // namespace tween_detail

using namespace tween_detail;

// ---- manager ----

TweenManager::TweenManager() : rng_(0x5eed2024u), alive_(std::make_shared<Life>()) {}

TweenManager::~TweenManager() {
  // Marked first: handles held by the callbacks destroyed below then resolve to nothing instead of
  // reaching into a half-destroyed manager.
  alive_->dead = true;
  // Captured values may run code on destruction: move everything out before it goes.
  auto old = std::move(slots_);
  slots_.clear();
  order_.clear();
  free_.clear();
  freedScratch_.clear();
  pendingFree_.clear();
  inUse_ = 0;
  old.clear();
}

TweenManager& Tweens() { return Runtime::Current().tweens(); }

// The constructor uses a fixed seed, so the same calls give the same shakes from run to run until
// another seed is set here.
void TweenManager::SetSeed(uint32_t seed) { rng_.seed(seed); }

// Takes a recycled slot or grows the array, which may move the slots; references obtained before
// this call must not be used after it.
uint32_t TweenManager::NewSlot(int kind, const char* op, float duration) {
  uint32_t i;
  if (!free_.empty()) {
    i = free_.back();
    free_.pop_back();
  } else {
    i = static_cast<uint32_t>(slots_.size());
    slots_.emplace_back();
  }
  // Appending keeps order_ sorted by serial, which Advance needs for its early exit.
  order_.push_back(i);
  Slot& s = slots_[i];
  s.serial = nextSerial_++;
  s.state = kAlive;
  s.kind = static_cast<Kind>(kind);
  s.op = op;
  s.duration = SanitizeTime(duration, op, "duration");
  ++inUse_;
  return i;
}

TweenHandle TweenManager::HandleFor(uint32_t index) const {
  return TweenHandle(const_cast<TweenManager*>(this), alive_, index, slots_[index].serial);
}

// Also returns dead slots, so callers that need a playing tween must check the state. A null
// result means the tween is gone or its slot belongs to a newer one.
TweenManager::Slot* TweenManager::Find(uint32_t index, uint64_t serial) {
  if (index >= slots_.size()) return nullptr;
  Slot& s = slots_[index];
  return (s.state != kFree && s.serial == serial) ? &s : nullptr;
}

bool TweenManager::Alive(const Slot& s) const { return s.state == kAlive && LivesOk(s); }

// Common path of the transform tweens. A bad target or end value gives an empty handle and takes
// no slot. The start value is not read here but when the tween begins, so a delayed tween starts
// from wherever the target is by then.
TweenHandle TweenManager::AddTransform(const char* op, TweenTarget target, int kind, uint8_t mask, Vec3 to,
                                       float duration) {
  if (!target.transform || !target.transform->gameObject()) {
    LogWarningf("{}: no target object; no tween", op);
    return {};
  }
  GameObject* obj = target.transform->gameObject();
  if (obj->IsDestroyed()) {
    LogWarningf("{}: the target \"{}\" is destroyed; no tween", op, obj->name());
    return {};
  }
  if (!Finite(to)) {
    LogErrorf("{}: the end value of the tween on \"{}\" is not finite; no tween", op, obj->name());
    return {};
  }
  uint32_t i = NewSlot(kind, op, duration);
  Slot& s = slots_[i];
  s.transform = target.transform;
  // The raw transform pointer is guarded by the life of its object, which LivesOk tests before a
  // step uses it.
  s.lives[0] = obj->LifeHandle();
  s.mask = mask;
  s.components = (kind == kRotation || kind == kLocalRotation) ? 1 : 3;
  Pack(to, s.to);
  return HandleFor(i);
}

TweenHandle TweenManager::Move(TweenTarget t, Vec3 to, float d) { return AddTransform("Move", t, kPosition, kAllAxes, to, d); }
// The end value sits in the element its mask bit selects (1 for x, 2 for y), as Masked reads v[0]
// for x and v[1] for y.
TweenHandle TweenManager::MoveX(TweenTarget t, float x, float d) { return AddTransform("MoveX", t, kPosition, 1, {x, 0, 0}, d); }
TweenHandle TweenManager::MoveY(TweenTarget t, float y, float d) { return AddTransform("MoveY", t, kPosition, 2, {0, y, 0}, d); }
TweenHandle TweenManager::LocalMove(TweenTarget t, Vec3 to, float d) {
  return AddTransform("LocalMove", t, kLocalPosition, kAllAxes, to, d);
}
TweenHandle TweenManager::LocalMoveX(TweenTarget t, float x, float d) {
  return AddTransform("LocalMoveX", t, kLocalPosition, 1, {x, 0, 0}, d);
}
TweenHandle TweenManager::LocalMoveY(TweenTarget t, float y, float d) {
  return AddTransform("LocalMoveY", t, kLocalPosition, 2, {0, y, 0}, d);
}
TweenHandle TweenManager::Scale(TweenTarget t, Vec3 to, float d) { return AddTransform("Scale", t, kScale, kAllAxes, to, d); }
TweenHandle TweenManager::Scale(TweenTarget t, float to, float d) {
  return AddTransform("Scale", t, kScale, kAllAxes, {to, to, to}, d);
}
TweenHandle TweenManager::Rotate(TweenTarget t, float z, float d) { return AddTransform("Rotate", t, kRotation, 1, {z, 0, 0}, d); }
TweenHandle TweenManager::LocalRotate(TweenTarget t, float z, float d) {
  return AddTransform("LocalRotate", t, kLocalRotation, 1, {z, 0, 0}, d);
}

TweenHandle TweenManager::AddShake(const char* op, TweenTarget target, int kind, Vec3 strength, float duration,
                                   int vibrato, float randomness, bool fadeOut) {
  if (!Finite(strength)) {
    LogWarningf("{}: the strength is not finite; using 0", op);
    strength = {};
  }
  if (vibrato <= 0) {
    LogWarningf("{}: vibrato {} is not a positive number of steps per second; using 10", op, vibrato);
    vibrato = 10;
  }
  // Finite values are clamped (200 becomes 180, -5 becomes 0); NaN and infinities become 90.
  if (!std::isfinite(randomness) || randomness < 0 || randomness > 180) {
    float fixed = std::isfinite(randomness) ? std::clamp(randomness, 0.0f, 180.0f) : 90.0f;
    LogWarningf("{}: randomness {} is outside 0 to 180 degrees; using {}", op, randomness, fixed);
    randomness = fixed;
  }
  // The offsets are added to the start value; the tween's own end value is the start (offset 0).
  TweenHandle h = AddTransform(op, target, kind, kind == kShakePosition ? uint8_t(3) : uint8_t(1), {}, duration);
  if (Slot* s = Find(h.slot_, h.serial_)) {
    // AddTransform gives three components to kinds other than the two plain rotations, so a
    // rotation shake is set back to one here.
    s->components = kind == kShakePosition ? 3 : 1;
    s->strength[0] = strength.x;
    s->strength[1] = kind == kShakePosition ? strength.y : 0;
    s->vibrato = vibrato;
    s->randomness = randomness;
    s->fadeOut = fadeOut;
    s->ease = Ease::Linear;
  }
  return h;
}

TweenHandle TweenManager::ShakePosition(TweenTarget t, float d, Vec3 strength, int vibrato, float randomness,
                                        bool fadeOut) {
  return AddShake("ShakePosition", t, kShakePosition, strength, d, vibrato, randomness, fadeOut);
}
TweenHandle TweenManager::ShakeRotation(TweenTarget t, float d, float strength, int vibrato, float randomness,
                                        bool fadeOut) {
  return AddShake("ShakeRotation", t, kShakeRotation, {strength, 0, 0}, d, vibrato, randomness, fadeOut);
}

// The end array must hold as many floats as components says, and that count must not exceed 4, the
// size of the slot's from and to arrays. The owner is required because its life is what ends the
// tween when the object behind get and set goes away.
TweenHandle TweenManager::AddProperty(const char* op, const TweenOwner& owner, int components, Getter get,
                                      Setter set, const float* end, float duration) {
  if (!owner.life) {
    LogWarningf("{}: no owner; no tween", op);
    return {};
  }
  if (owner.life->dead || (owner.objectLife && owner.objectLife->dead)) {
    LogWarningf("{}: the owner is destroyed; no tween", op);
    return {};
  }
  if (!get || !set) {
    LogErrorf("{}: a property tween needs both a getter and a setter; no tween", op);
    return {};
  }
  for (int c = 0; c < components; ++c)
    if (!std::isfinite(end[c])) {
      LogErrorf("{}: the end value is not finite; no tween", op);
      return {};
    }
  uint32_t i = NewSlot(kProperty, op, duration);
  Slot& s = slots_[i];
  s.lives[0] = owner.life;
  // A component's tween also watches the component's object, so destroying either one, or killing
  // by either one, ends it.
  s.lives[1] = owner.objectLife;
  s.components = static_cast<uint8_t>(components);
  s.get = std::move(get);
  s.set = std::move(set);
  std::copy(end, end + components, s.to);
  return HandleFor(i);
}

TweenHandle TweenManager::Sequence() {
  // No target and no duration of its own: the length comes from the items, and an empty sequence
  // finishes as soon as its delay is over.
  uint32_t i = NewSlot(kSequence, "Sequence", 0);
  return HandleFor(i);
}

// ---- stepping ----

bool TweenManager::FireCallback(uint32_t index, uint64_t serial, int which) {
  // Moved out before the call, because user code may grow the slot array or replace this very
  // callback. Start and completion callbacks are thereby spent after one run; an update callback
  // is put back below.
  std::function<void()>& member = CallbackOf(slots_[index], which);
  if (!member) return slots_[index].state == kAlive;  // no user code ran: nothing changed
  std::function<void()> fn = std::move(member);
  member = nullptr;
  Invoke(fn, CallbackName(which), slots_[index].op);
  Slot* s = Find(index, serial);
  // The callback may have replaced itself; otherwise an update callback goes back for the next frame.
  if (s && which == kOnUpdate && !s->onUpdate) s->onUpdate = std::move(fn);
  // False tells the caller to stop touching this tween: the callback ended it, or it was already
  // dead, as with completion callbacks.
  if (!s || s->state != kAlive) return false;
  if (!LivesOk(*s)) {  // the callback destroyed the target: the tween dies silently
    KillSlot(index);
    return false;
  }
  return true;
}

bool TweenManager::BeginPlaying(uint32_t index) {
  uint64_t serial = slots_[index].serial;
  // Set before user code runs, so setters that close once a tween plays, such as SetDelay, are
  // refused from inside the getter and the start callback.
  slots_[index].started = true;
  if (slots_[index].kind == kProperty) {
    // The getter is user code: it runs from a local (creating tweens may move the slots) and may end the tween.
    float from[4] = {0, 0, 0, 0};
    auto get = std::move(slots_[index].get);
    slots_[index].get = nullptr;
    bool ok = true;
    try {
      get(from);
    } catch (const std::exception& e) {
      LogErrorf("A {} tween's getter threw: {}; the tween ends", slots_[index].op, e.what());
      ok = false;
    } catch (...) {
      LogErrorf("A {} tween's getter threw; the tween ends", slots_[index].op);
      ok = false;
    }
    Slot& s = slots_[index];
    s.get = std::move(get);
    if (s.state != kAlive) return false;
    if (!ok || !LivesOk(s)) {
      KillSlot(index);
      return false;
    }
    std::copy(from, from + 4, s.from);
  }
  Slot& s = slots_[index];
  if (s.kind == kSequence) {
    // Items run in the order of their start times (Insert and Join can place one before earlier ones).
    std::stable_sort(s.items.begin(), s.items.end(), [](const SeqItem& a, const SeqItem& b) { return a.at < b.at; });
  } else if (s.kind != kProperty) {
    ReadValue(s, s.from);
  }
  if (s.kind == kShakePosition || s.kind == kShakeRotation) {
    BuildShakePath(s, rng_);
    // End equals start, so nothing but the path offsets moves the target.
    std::copy(s.from, s.from + 4, s.to);
  } else if (s.relative && s.kind != kSequence) {
    // Relative end values become absolute here: a start of 2 and an end of 3 give 5.
    for (int c = 0; c < s.components; ++c) s.to[c] += s.from[c];
  }
  return FireCallback(index, serial, kOnStart);
}

bool TweenManager::Apply(uint32_t index, float progress) {
  Slot& s = slots_[index];
  float v[4] = {0, 0, 0, 0};
  std::copy(s.from, s.from + 4, v);
  if (s.kind == kShakePosition || s.kind == kShakeRotation) {
    int dims = s.kind == kShakePosition ? 2 : 1;
    // Points minus one is the number of steps: 12 floats in two dimensions are 6 points and 5
    // steps. With linear ease and progress 0.5, x is 2.5, so the offset lies halfway between
    // points 2 and 3.
    int n = static_cast<int>(s.path.size()) / dims - 1;
    double x = static_cast<double>(Clamp01(Evaluate(s.ease, progress))) * n;
    // At x equal to n the floor would name a step that does not exist; the clamp keeps seg + 1 a
    // valid point.
    int seg = std::clamp(static_cast<int>(std::floor(x)), 0, n - 1);
    float f = static_cast<float>(x - seg);
    // At progress 1 the offsets are skipped, which leaves the exact start value.
    if (progress < 1)
      for (int c = 0; c < dims; ++c) {
        float a = s.path[static_cast<size_t>(seg * dims + c)], b = s.path[static_cast<size_t>((seg + 1) * dims + c)];
        v[c] += a + (b - a) * f;
      }
  } else {
    float e = Evaluate(s.ease, progress);
    for (int c = 0; c < s.components; ++c) v[c] = s.from[c] + (s.to[c] - s.from[c]) * e;
  }
  if (s.snapping)
    for (int c = 0; c < s.components; ++c) v[c] = std::round(v[c]);
  if (s.kind != kProperty) {
    WriteValue(s, v);
    return true;
  }
  // The setter is user code: it runs from a local (creating tweens may move the slots) and may end the tween or
  // destroy its owner.
  auto set = std::move(s.set);
  s.set = nullptr;
  bool ok = true;
  try {
    set(v);
  } catch (const std::exception& e) {
    LogErrorf("A {} tween's setter threw: {}; the tween ends", slots_[index].op, e.what());
    ok = false;
  } catch (...) {
    LogErrorf("A {} tween's setter threw; the tween ends", slots_[index].op);
    ok = false;
  }
  Slot& after = slots_[index];
  after.set = std::move(set);
  if (after.state != kAlive) return false;
  if (!ok || !LivesOk(after)) {
    KillSlot(index);
    return false;
  }
  return true;
}

// Advances one tween by dt seconds. Callers keep depth_ above 0, so the slot cannot be recycled
// midway and the completion callback can still be read after KillSlot.
void TweenManager::Step(uint32_t index, double dt) {
  uint64_t serial;
  {
    Slot& s = slots_[index];
    if (s.state != kAlive) return;
    if (!LivesOk(s)) {
      KillSlot(index);
      return;
    }
    serial = s.serial;
    s.time += dt;
    // The delay is part of time, so whatever a step overshoots it by counts as play: a delay of
    // 0.5 and three steps of 0.2 start the tween 0.1 s in.
    if (!s.started && s.time + kTimeEpsilon < s.delay) return;
  }
  if (!slots_[index].started && !BeginPlaying(index)) return;
  if (slots_[index].kind == kSequence) return StepSequence(index);

  const Slot& s = slots_[index];
  double pos = std::max(0.0, s.time - s.delay);
  bool forever = s.loops < 0;
  double d = s.duration;
  bool finished = !forever && pos + kTimeEpsilon >= d * s.loops;
  float p;
  if (finished) {
    // An even number of yoyo plays ends back at the start value, hence progress 0.
    p = (s.loopType == LoopType::Yoyo && s.loops % 2 == 0) ? 0.0f : 1.0f;
  } else if (d <= 0) {
    p = 1;
  } else {
    // With a duration of 2 and pos 2.5, loop is 1 and frac 0.25; Yoyo plays odd loops backward, so
    // progress becomes 0.75.
    double loop = std::floor(pos / d);
    double frac = std::clamp((pos - loop * d) / d, 0.0, 1.0);
    bool backward = s.loopType == LoopType::Yoyo && (static_cast<int64_t>(loop) & 1) != 0;
    p = static_cast<float>(backward ? 1.0 - frac : frac);
  }
  if (!Apply(index, p)) return;
  if (!FireCallback(index, serial, kOnUpdate)) return;
  if (finished) {
    // Dead before its completion callback runs, so inside that callback the handle is no longer
    // active and a new tween may take over the target.
    KillSlot(index);
    FireCallback(index, serial, kOnComplete);
  }
}

double TweenManager::SequenceLength(const Slot& s) const {
  double len = 0;
  for (const auto& it : s.items) len = std::max(len, it.at + it.length);
  return len;
}

// Steps the items the timeline has reached, by the time between the previous position and this
// one. The sequence is looked up again before each item, because the previous one may have run
// user code that killed it.
void TweenManager::StepSequence(uint32_t index) {
  uint64_t serial = slots_[index].serial;
  double pos, prev;
  size_t count;
  {
    Slot& q = slots_[index];
    pos = std::max(0.0, q.time - q.delay);
    prev = q.seqPosition;
    q.seqPosition = pos;
    count = q.items.size();
  }
  for (size_t k = 0; k < count; ++k) {
    Slot* q = Find(index, serial);
    if (!q || q->state != kAlive) return;
    if (!LivesOk(*q)) return KillSlot(index);
    SeqItem& it = q->items[k];
    if (pos + kTimeEpsilon < it.at) continue;
    if (it.type == SeqItem::kTween) {
      Slot* c = Find(it.slot, it.serial);
      if (!c || c->state != kAlive) continue;
      // Both ends are measured from the item's start and clamped to its length. For an item at 1
      // lasting 0.5, moving from 0.9 to 1.2 steps it by 0.2; moving on to 1.6 takes it to its end
      // with 0.300001.
      double from = std::clamp(prev - it.at, 0.0, it.length);
      double to = std::clamp(pos - it.at, 0.0, it.length);
      if (to >= it.length) to = it.length + kTimeEpsilon;  // make sure the tween reaches its end
      Step(it.slot, to - from);
    } else if (it.type == SeqItem::kCallback && !it.fired) {
      it.fired = true;
      std::function<void()> fn = std::move(it.callback);
      it.callback = nullptr;
      const char* op = q->op;
      Invoke(fn, "timeline", op);
    }
  }
  Slot* q = Find(index, serial);
  if (!q || q->state != kAlive) return;
  if (!LivesOk(*q)) return KillSlot(index);
  bool finished = pos + kTimeEpsilon >= SequenceLength(*q);
  if (!FireCallback(index, serial, kOnUpdate)) return;
  if (finished) {
    KillSlot(index);
    FireCallback(index, serial, kOnComplete);
  }
}

// ---- killing ----

void TweenManager::KillSlot(uint32_t index) {
  // Marks only; Reclaim frees the slot later, when no step or control call is using it. A sequence
  // takes its remaining children with it, nested sequences included, and the serial check spares a
  // slot that has since been given to another tween.
  Slot& s = slots_[index];
  if (s.state != kAlive) return;
  s.state = kDead;
  pendingFree_.push_back(index);
  if (s.kind != kSequence) return;
  for (size_t k = 0; k < slots_[index].items.size(); ++k) {
    const SeqItem& it = slots_[index].items[k];
    if (it.type == SeqItem::kTween && Find(it.slot, it.serial)) KillSlot(it.slot);
  }
}

// Ends a tween as if its remaining time had passed in one step, so the final value, the callbacks
// and a sequence's items run through the normal path.
void TweenManager::Finish(uint32_t index) {
  Slot& s = slots_[index];
  if (s.state != kAlive) return;
  uint64_t serial = s.serial;
  if (s.kind == kSequence || s.loops >= 0) {
    // Delay 0.5, duration 1, 2 loops and time 0.7 leave 1.8 s. The added tolerance covers rounding
    // that would stop the step just short.
    double remaining = Span(s, s.kind == kSequence ? SequenceLength(s) : 0) - s.time;
    Step(index, std::max(0.0, remaining) + kTimeEpsilon);
    return;
  }
  // Looping forever: end on the end value.
  if (!LivesOk(s)) return KillSlot(index);
  if (!s.started) {
    s.time = std::max(s.time, static_cast<double>(s.delay));
    if (!BeginPlaying(index)) return;
  }
  if (!Apply(index, 1)) return;
  if (!FireCallback(index, serial, kOnUpdate)) return;
  KillSlot(index);
  FireCallback(index, serial, kOnComplete);
}

template <class Pred>
int TweenManager::KillWhere(bool complete, Pred pred) {
  ++depth_;
  uint64_t limit = nextSerial_;  // tweens created by callbacks during this call are left alone
  int ended = 0;
  // order_ only grows while depth_ > 0 (new tweens are appended), so indices stay valid.
  auto matches = [&](size_t k, bool topLevelOnly) {
    const Slot& s = slots_[order_[k]];
    return s.state == kAlive && s.serial < limit && (!topLevelOnly || s.parent == kNoParent) && pred(s);
  };
  if (complete) {
    // Sequences first complete their own tweens in timeline order; then what is left inside others.
    for (size_t k = 0; k < order_.size(); ++k)
      if (matches(k, true)) {
        ++ended;
        Finish(order_[k]);
      }
    for (size_t k = 0; k < order_.size(); ++k)
      if (matches(k, false)) {
        ++ended;
        Finish(order_[k]);
      }
  } else {
    for (size_t k = 0; k < order_.size(); ++k)
      if (matches(k, false)) {
        ++ended;
        KillSlot(order_[k]);
      }
  }
  --depth_;
  Reclaim();
  return ended;
}

void TweenManager::KillAll(bool complete) {
  KillWhere(complete, [](const Slot&) { return true; });
}

// Compares all four lives, so tweens merely linked to the target end too, and an object also ends
// the tweens of its components.
int TweenManager::KillTarget(TweenOwner target, bool complete) {
  if (!target.life) return 0;
  const Life* want = target.life.get();
  return KillWhere(complete, [want](const Slot& s) {
    for (const auto& l : s.lives)
      if (l.get() == want) return true;
    return false;
  });
}

int TweenManager::KillById(std::string_view id, bool complete) {
  // Tweens without an id hold an empty string, so an empty argument would match every one of them.
  if (id.empty()) return 0;
  return KillWhere(complete, [id](const Slot& s) { return s.id == id; });
}

void TweenManager::AfterControl() {
  if (depth_ == 0) Reclaim();
}

void TweenManager::Reclaim() {
  // Refuses while a step is in progress, since callers up the stack hold slot indices, and while
  // already running, since captured objects destroyed here may kill tweens; the loop below picks
  // those up.
  if (reclaiming_ || depth_ > 0) return;
  reclaiming_ = true;
  while (!pendingFree_.empty()) {
    uint32_t i = pendingFree_.back();
    pendingFree_.pop_back();
    if (i >= slots_.size() || slots_[i].state != kDead) continue;
    Slot& s = slots_[i];
    // User callables leave the slot before they are destroyed: their captures' destructors may call back (and
    // create or kill tweens). The slot is reusable only once it is out of order_, below.
    auto get = std::move(s.get);
    auto set = std::move(s.set);
    auto onStart = std::move(s.onStart);
    auto onUpdate = std::move(s.onUpdate);
    auto onComplete = std::move(s.onComplete);
    auto items = std::move(s.items);
    auto path = std::move(s.path);
    path.clear();
    s = Slot{};
    s.path = std::move(path);  // keeps its capacity for the next shake
    freedScratch_.push_back(i);
    --inUse_;
  }
  if (!freedScratch_.empty()) {
    // Recycled indices leave order_ before they join free_. Otherwise NewSlot could list a slot
    // twice and Advance would step it twice a frame.
    std::erase_if(order_, [this](uint32_t i) { return slots_[i].state == kFree; });
    free_.insert(free_.end(), freedScratch_.begin(), freedScratch_.end());
    freedScratch_.clear();
  }
  reclaiming_ = false;
}

size_t TweenManager::ActiveCount() const {
  size_t n = 0;
  for (const auto& s : slots_)
    if (Alive(s)) ++n;
  return n;
}

void TweenManager::Advance(const Time& t) {
  if (advancing_) {
    LogError("Tween step requested from inside a tween callback; ignored");
    return;
  }
  if (inUse_ == 0) return;
  double scaled = t.deltaTime, unscaled = t.unscaledDeltaTime;
  if (!std::isfinite(scaled) || scaled < 0 || !std::isfinite(unscaled) || unscaled < 0) {
    if (!warnedBadDelta_) LogWarningf("Tweens: frame delta {} / {} is not a non-negative number; using 0", scaled, unscaled);
    warnedBadDelta_ = true;
    if (!std::isfinite(scaled) || scaled < 0) scaled = 0;
    if (!std::isfinite(unscaled) || unscaled < 0) unscaled = 0;
  }
  advancing_ = true;
  ++depth_;
  uint64_t limit = nextSerial_;  // tweens created by callbacks during this step wait for the next frame
  for (size_t k = 0; k < order_.size(); ++k) {
    uint32_t i = order_[k];
    const Slot& s = slots_[i];
    if (s.serial >= limit) break;  // created by a callback of this step: from here on, all are
    // Children follow their sequence's clock, so their own unscaled flag has no effect.
    if (s.state != kAlive || s.parent != kNoParent) continue;
    Step(i, s.unscaled ? unscaled : scaled);
  }
  --depth_;
  advancing_ = false;
  Reclaim();
}

// ---- sequences ----

void TweenManager::SequenceAdd(const TweenHandle& seq, SeqAdd how, float at, const TweenHandle* tween,
                               std::function<void()> callback) {
  Slot* q = seq.Resolve();
  if (!q) return;
  if (q->kind != kSequence) {
    LogWarningf("{}: only a sequence has a timeline to add to; ignored", q->op);
    return;
  }
  // Start times and lengths are fixed when an item is added, so the content must be complete
  // before a parent takes its length. This also rules out cycles through nesting, as a sequence
  // inside another accepts nothing more.
  if (q->started || q->time > 0 || q->parent != kNoParent) {
    LogWarning("Sequence: content must be added before the sequence plays or joins another sequence; ignored");
    return;
  }
  uint32_t seqIndex = seq.slot_;
  uint64_t seqSerial = seq.serial_;
  double end = SequenceLength(*q);
  SeqItem item;
  // The at argument is a start time or, for Interval, a length. Example: append A (1 s) at 0,
  // append B (0.5 s) at 1, join C (2 s) at 1 beside B; the end is now 3, where the next append
  // goes.
  switch (how) {
    case SeqAdd::Append: item.at = end; break;
    case SeqAdd::Join: item.at = q->lastAt; break;
    case SeqAdd::Insert: item.at = SanitizeTime(at, "Sequence.Insert", "time"); break;
    case SeqAdd::Interval:
      item.type = SeqItem::kInterval;
      item.at = end;
      item.length = SanitizeTime(at, "Sequence.AppendInterval", "interval");
      break;
    case SeqAdd::AppendCallback:
      item.type = SeqItem::kCallback;
      item.at = end;
      break;
    case SeqAdd::InsertCallback:
      item.type = SeqItem::kCallback;
      item.at = SanitizeTime(at, "Sequence.InsertCallback", "time");
      break;
  }
  if (item.type == SeqItem::kCallback) {
    if (!callback) return;
    item.callback = std::move(callback);
  }
  if (item.type == SeqItem::kTween) {
    Slot* c = tween ? tween->Resolve() : nullptr;
    if (!c || tween->mgr_ != this) {
      LogWarning("Sequence: the tween to add has ended or belongs elsewhere; ignored");
      return;
    }
    if (tween->slot_ == seqIndex) {
      LogWarning("Sequence: a sequence cannot contain itself; ignored");
      return;
    }
    if (c->parent != kNoParent || c->started || c->time > 0) {
      LogWarningf("Sequence: the {} tween is already playing or in a sequence; ignored", c->op);
      return;
    }
    // An endless item would push the sequence's end to infinity, and nothing could be appended
    // after it.
    if (c->kind != kSequence && c->loops < 0) {
      LogWarningf("Sequence: a {} tween looping forever plays once inside a sequence", c->op);
      c->loops = 1;
    }
    c->parent = seqIndex;
    c->parentSerial = seqSerial;
    item.slot = tween->slot_;
    item.serial = tween->serial_;
    // Copied into the item; SetDelay and SetLoops refuse tweens with a parent, so this length
    // stays true.
    item.length = Span(*c, c->kind == kSequence ? SequenceLength(*c) : 0);
  }
  q = Find(seqIndex, seqSerial);
  if (how == SeqAdd::Append || how == SeqAdd::Insert) q->lastAt = item.at;
  q->items.push_back(std::move(item));
}

// ---- handle ----

TweenManager* TweenHandle::Manager() const {
  // Null once the manager is destroyed, which turns calls on leftover handles into no-ops.
  auto l = alive_.lock();
  return (l && !l->dead) ? mgr_ : nullptr;
}

// Null for ended tweens too, so the setters below quietly do nothing on a finished tween.
tween_detail::Slot* TweenHandle::Resolve(const char*) const {
  TweenManager* m = Manager();
  if (!m) return nullptr;
  Slot* s = m->Find(slot_, serial_);
  return (s && s->state == kAlive) ? s : nullptr;
}

// Stricter than Resolve: a tween whose target has died reads as inactive before the next step
// sweeps it.
bool TweenHandle::IsActive() const {
  Slot* s = Resolve();
  return s && LivesOk(*s);
}

void TweenHandle::Kill(bool complete) const {
  TweenManager* m = Manager();
  if (!m || !Resolve()) return;
  // Holds back Reclaim while callbacks run; when called from inside a step, depth_ stays above 0
  // and the outer call recycles the slot.
  ++m->depth_;
  if (complete) m->Finish(slot_);
  else m->KillSlot(slot_);
  --m->depth_;
  m->AfterControl();
}

TweenHandle TweenHandle::SetEase(Ease e) const {
  if (Slot* s = Resolve()) s->ease = e;
  return *this;
}

TweenHandle TweenHandle::SetDelay(float seconds) const {
  Slot* s = Resolve();
  if (!s) return *this;
  if (s->started || s->time > 0 || s->parent != kNoParent) {
    LogWarningf("{}: the delay is set once, before the tween plays or joins a sequence; ignored", s->op);
    return *this;
  }
  s->delay = SanitizeTime(seconds, s->op, "delay");
  return *this;
}

TweenHandle TweenHandle::SetLoops(int count, LoopType type) const {
  Slot* s = Resolve();
  if (!s) return *this;
  if (s->kind == kSequence) {
    LogWarning("Sequence: a sequence plays once; loop its tweens instead. Loops ignored");
    return *this;
  }
  if (s->parent != kNoParent) {
    LogWarningf("{}: loops are set before the tween joins a sequence; ignored", s->op);
    return *this;
  }
  if (count < -1) {
    LogWarningf("{}: loop count {} is not a count or -1 (forever); playing once", s->op, count);
    count = 1;
  }
  if (count == 0) count = 1;
  // With no duration there is no end of a loop to reach, so -1 would keep the slot busy forever.
  if (count < 0 && s->duration <= 0) {
    LogWarningf("{}: a tween of no duration cannot loop forever; playing once", s->op);
    count = 1;
  }
  s->loops = count;
  s->loopType = type;
  return *this;
}

TweenHandle TweenHandle::SetRelative(bool relative) const {
  if (Slot* s = Resolve()) {
    if (s->started) LogWarningf("{}: relative is set before the tween starts; ignored", s->op);
    else s->relative = relative;
  }
  return *this;
}

TweenHandle TweenHandle::SetSnapping(bool snap) const {
  if (Slot* s = Resolve()) s->snapping = snap;
  return *this;
}

TweenHandle TweenHandle::SetUnscaled(bool unscaled) const {
  if (Slot* s = Resolve()) s->unscaled = unscaled;
  return *this;
}

TweenHandle TweenHandle::SetId(std::string id) const {
  if (Slot* s = Resolve()) s->id = std::move(id);
  return *this;
}

TweenHandle TweenHandle::SetLink(TweenOwner owner) const {
  Slot* s = Resolve();
  if (!s) return *this;
  if (!owner.life) {
    LogWarningf("{}: SetLink without an object or component; ignored", s->op);
    return *this;
  }
  s->lives[2] = std::move(owner.life);
  s->lives[3] = std::move(owner.objectLife);
  return *this;
}

TweenHandle TweenHandle::OnStart(std::function<void()> f) const {
  if (Slot* s = Resolve()) s->onStart = std::move(f);
  return *this;
}
TweenHandle TweenHandle::OnUpdate(std::function<void()> f) const {
  // Called from inside the update callback itself, the new function stays and the old one is
  // dropped (see FireCallback).
  if (Slot* s = Resolve()) s->onUpdate = std::move(f);
  return *this;
}
TweenHandle TweenHandle::OnComplete(std::function<void()> f) const {
  if (Slot* s = Resolve()) s->onComplete = std::move(f);
  return *this;
}

TweenHandle TweenHandle::Append(const TweenHandle& tween) const {
  if (auto* m = Manager()) m->SequenceAdd(*this, TweenManager::SeqAdd::Append, 0, &tween, {});
  return *this;
}
TweenHandle TweenHandle::Join(const TweenHandle& tween) const {
  if (auto* m = Manager()) m->SequenceAdd(*this, TweenManager::SeqAdd::Join, 0, &tween, {});
  return *this;
}
TweenHandle TweenHandle::Insert(float atSeconds, const TweenHandle& tween) const {
  if (auto* m = Manager()) m->SequenceAdd(*this, TweenManager::SeqAdd::Insert, atSeconds, &tween, {});
  return *this;
}
TweenHandle TweenHandle::AppendInterval(float seconds) const {
  if (auto* m = Manager()) m->SequenceAdd(*this, TweenManager::SeqAdd::Interval, seconds, nullptr, {});
  return *this;
}
TweenHandle TweenHandle::AppendCallback(std::function<void()> f) const {
  if (auto* m = Manager()) m->SequenceAdd(*this, TweenManager::SeqAdd::AppendCallback, 0, nullptr, std::move(f));
  return *this;
}
TweenHandle TweenHandle::InsertCallback(float atSeconds, std::function<void()> f) const {
  if (auto* m = Manager()) m->SequenceAdd(*this, TweenManager::SeqAdd::InsertCallback, atSeconds, nullptr, std::move(f));
  return *this;
}

// Whole span with delay and loops; -1 stands for looping forever and 0 for an ended tween.
float TweenHandle::Duration() const {
  TweenManager* m = Manager();
  Slot* s = Resolve();
  if (!m || !s) return 0;
  double span = Span(*s, s->kind == kSequence ? m->SequenceLength(*s) : 0);
  return std::isfinite(span) ? static_cast<float>(span) : -1.0f;
}

float TweenHandle::Elapsed() const {
  Slot* s = Resolve();
  return s ? static_cast<float>(s->time) : 0.0f;
}

}  // namespace rt
