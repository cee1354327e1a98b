/*
 * Simulates particle effects on the CPU and reads their settings from JSON. Each runtime gets one
 * World, which holds raw pointers to the systems that have woken and steps them in the physics
 * stage, so a system must leave that list before it dies. Within a step a pending auto-play is
 * settled first, living particles are advanced next, and new ones are emitted last, already aged
 * to the end of the frame. Drawn particles and their simulation data sit in two parallel vectors
 * that must grow, shrink and be compacted together.
 */
#include "platform/runtime/particles.h"

#include <algorithm>
#include <cmath>

#include "platform/runtime/log.h"
#include "platform/runtime/runtime.h"

namespace rt {

namespace particles_detail {

// ---- generator ----

void Random::Seed(uint32_t seed) {
  uint64_t x = seed;
  // Each word is the low half of its own 64-bit mix, so neighbouring seeds such as 1 and 2, which
  // World hands out in sequence, still start from very different states.
  for (uint32_t& s : s_) {
    x += 0x9E3779B97F4A7C15ull;
    uint64_t z = x;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    s = static_cast<uint32_t>(z ^ (z >> 31));
  }
  // The generator only xors, shifts and rotates its state, so four zero words would stay zero and
  // every draw would return 0.
  if ((s_[0] | s_[1] | s_[2] | s_[3]) == 0) s_[0] = 1;
}

// The result is taken from the state before it is stepped. Its top 24 bits fit a float's
// significand exactly, so the largest value is 16777215 / 16777216 and rounding cannot turn it
// into 1.
float Random::Next01() {
  const uint32_t result = s_[0] + s_[3];
  // Saved now because s_[1] is overwritten before this value is mixed into s_[2].
  const uint32_t t = s_[1] << 9;
  s_[2] ^= s_[0];
  s_[3] ^= s_[1];
  s_[1] ^= s_[2];
  s_[0] ^= s_[3];
  s_[2] ^= t;
  s_[3] = (s_[3] << 11) | (s_[3] >> 21);
  return static_cast<float>(result >> 8) * (1.0f / 16777216.0f);
}

// ---- the per-runtime list of systems and its physics step ----

struct World {
  Runtime* rt = nullptr;
  std::vector<ParticleSystem*> systems;  // null entries are removed after a step
  // Last seed handed out; only systems whose randomSeed is 0 use one up.
  uint32_t seeds = 0;
  // While true, Remove blanks a slot instead of erasing it, so the indices in Step stay valid.
  bool stepping = false;

  void Step() {
    const float dt = rt->time().deltaTime;
    stepping = true;
    // Indexing with size() read afresh keeps the loop valid if the list grows during a step; a
    // system appended then is visited in the same pass.
    for (size_t i = 0; i < systems.size(); ++i) {
      ParticleSystem* p = systems[i];
      // A skipped system stays in the list with its particles and cycle untouched, and resumes
      // from there.
      if (p && p->isActiveAndEnabled()) p->Simulate(dt);
    }
    stepping = false;
    std::erase(systems, nullptr);
  }
  void Remove(ParticleSystem* p) {
    auto it = std::find(systems.begin(), systems.end(), p);
    if (it == systems.end()) return;
    if (stepping)
      *it = nullptr;
    else
      systems.erase(it);
  }
};

// One world per live runtime. The runtime's system owns it, so it goes when the runtime goes, and a later runtime
// at the same address never finds a stale one.
std::vector<std::weak_ptr<World>> g_worlds;

// Finds the runtime's world or creates it. The step is added only on creation, so repeated calls
// for one runtime never step its systems twice.
std::shared_ptr<World> WorldFor(Runtime& rt) {
  std::erase_if(g_worlds, [](auto& w) { return w.expired(); });
  for (auto& w : g_worlds)
    if (auto s = w.lock(); s && s->rt == &rt) return s;
  auto world = std::make_shared<World>();
  world->rt = &rt;
  // The lambda's copy of the shared_ptr is what keeps the world alive; g_worlds and the systems
  // hold weak references only.
  rt.AddSystem(FrameStage::Physics, [world] { world->Step(); });
  g_worlds.push_back(world);
  return world;
}

// On a wrong type it reports the error and leaves out unchanged.
bool ReadNumber(const Json& j, float& out, LoadContext& ctx, const char* what) {
  if (!j.is_number()) {
    ctx.Error(fmt::format("{} must be a number, found {}", what, j.type_name()));
    return false;
  }
  out = j.get<float>();
  return true;
}

}  // namespace particles_detail

// ---- codecs ----

void FieldCodec<ParticleRange>::Load(const Json& j, ParticleRange& out, LoadContext& ctx) {
  using particles_detail::ReadNumber;
  if (j.is_number()) {
    out = ParticleRange(j.get<float>());
    return;
  }
  // Working on a copy keeps the old range on any error and lets an object name just one end: with
  // 5..5 before, {"max": 8} gives 5..8.
  ParticleRange r = out;
  if (j.is_array() && j.size() == 2) {
    if (ReadNumber(j[0], r.min, ctx, "the range's min") && ReadNumber(j[1], r.max, ctx, "the range's max")) out = r;
    return;
  }
  if (j.is_object()) {
    bool ok = true;
    for (auto it = j.begin(); it != j.end(); ++it) {
      // The read stands before "&& ok" so that it still runs, and reports its own error, after an
      // earlier key has failed.
      if (it.key() == "min") ok = ReadNumber(it.value(), r.min, ctx, "\"min\"") && ok;
      else if (it.key() == "max") ok = ReadNumber(it.value(), r.max, ctx, "\"max\"") && ok;
      else {
        ctx.Error("unknown range key \"" + it.key() + "\" (expected \"min\" and \"max\")");
        ok = false;
      }
    }
    if (ok) out = r;
    return;
  }
  ctx.Error(fmt::format("expected a number, [min, max] or {{\"min\": .., \"max\": ..}}, found {}", j.type_name()));
}

void FieldCodec<ParticleColor>::Load(const Json& j, ParticleColor& out, LoadContext& ctx) {
  auto loadBoth = [&](const Json& a, const Json& b) {
    LoadContext sub = ctx;  // keep the caller's value when either colour is bad
    // Cleared so that an error met earlier in the load is not taken for a bad colour here; a
    // failure is passed back to ctx by hand.
    sub.ok = true;
    Color x = out.min, y = out.max;
    FieldCodec<Color>::Load(a, x, sub);
    FieldCodec<Color>::Load(b, y, sub);
    if (!sub.ok) {
      ctx.ok = false;
      return;
    }
    out = ParticleColor(x, y);
  };
  if (j.is_object()) {
    for (auto it = j.begin(); it != j.end(); ++it)
      if (it.key() != "min" && it.key() != "max")
        return ctx.Error("unknown colour key \"" + it.key() + "\" (expected \"min\" and \"max\")");
    if (!j.contains("min") || !j.contains("max")) return ctx.Error("two start colours need both \"min\" and \"max\"");
    return loadBoth(j["min"], j["max"]);
  }
  // A pair whose first element is not a number means two colours. A pair starting with a number
  // goes to the single-colour codec instead.
  if (j.is_array() && j.size() == 2 && !j[0].is_number()) return loadBoth(j[0], j[1]);
  LoadContext sub = ctx;
  sub.ok = true;
  Color c = out.min;
  FieldCodec<Color>::Load(j, c, sub);
  if (!sub.ok) {
    ctx.ok = false;
    return;
  }
  out = ParticleColor(c);
}

void FieldCodec<ParticleShape>::Load(const Json& j, ParticleShape& out, LoadContext& ctx) {
  using particles_detail::ReadNumber;
  if (!j.is_object())
    return ctx.Error(fmt::format("expected a shape {{\"type\": \"cone\", ...}}, found {}", j.type_name()));
  // Keys that are left out keep their present values, and one bad key discards the whole edit.
  ParticleShape s = out;
  bool ok = true;
  for (auto it = j.begin(); it != j.end(); ++it) {
    const std::string& k = it.key();
    if (k == "type") {
      // A type that is not a string ends in the same error branch as an unknown name.
      std::string t = it.value().is_string() ? it.value().get<std::string>() : std::string();
      if (t == "point") s.type = ParticleShapeType::Point;
      else if (t == "circle") s.type = ParticleShapeType::Circle;
      else if (t == "cone") s.type = ParticleShapeType::Cone;
      else {
        ctx.Error("shape type must be \"point\", \"circle\" or \"cone\", found " + it.value().dump());
        ok = false;
      }
    } else if (k == "radius") {
      ok = ReadNumber(it.value(), s.radius, ctx, "the shape's radius") && ok;
    } else if (k == "angle") {
      ok = ReadNumber(it.value(), s.angle, ctx, "the shape's angle") && ok;
    } else {
      ctx.Error("unknown shape key \"" + k + "\" (expected \"type\", \"radius\", \"angle\")");
      ok = false;
    }
  }
  if (ok) out = s;
}

// ---- the component ----

ParticleSystem::ParticleSystem() = default;
ParticleSystem::~ParticleSystem() { Unregister(); }

// Called from both OnDestroy and the destructor. Resetting the weak pointer makes the second call
// do nothing, and a world that is already gone needs no removal.
void ParticleSystem::Unregister() {
  if (auto w = world_.lock()) w->Remove(this);
  world_.reset();
}

// Without a current runtime the system is not registered, so it moves only if someone calls
// Simulate on it. A non-zero randomSeed is left to PlayOwn, which applies it at each start.
void ParticleSystem::Awake() {
  if (auto* rt = Runtime::CurrentOrNull()) {
    auto world = particles_detail::WorldFor(*rt);
    world->systems.push_back(this);
    world_ = world;
    if (randomSeed == 0) random_.Seed(++world->seeds);
  }
  Validate();
  autoPlayPending_ = true;
}

void ParticleSystem::OnDestroy() { Unregister(); }

// Runs once, on waking. Settings changed later are not checked again, which is why Emit and
// Reserve clamp maxParticles themselves.
void ParticleSystem::Validate() {
  const std::string& name = gameObject()->name();
  auto bad = [&](const char* what, float value, float fallback) {
    LogWarningf("ParticleSystem on \"{}\": {} {} is out of range; using {}", name, what, value, fallback);
  };
  // Written as a negation so that NaN is caught too. RunEmission needs a positive duration, or a
  // looping cycle would take no time and its loop would not advance.
  if (!(duration > 0)) {
    bad("duration", duration, 0.01f);
    duration = 0.01f;
  }
  if (maxParticles < 0) {
    bad("maxParticles", static_cast<float>(maxParticles), 0);
    maxParticles = 0;
  }
  if (!(rateOverTime >= 0)) {
    bad("rateOverTime", rateOverTime, 0);
    rateOverTime = 0;
  }
  if (startLifetime.min < 0 || startLifetime.max < 0) {
    bad("startLifetime", std::min(startLifetime.min, startLifetime.max), 0);
    // Each end is clamped alone, so -1..2 becomes 0..2.
    startLifetime = {std::max(startLifetime.min, 0.0f), std::max(startLifetime.max, 0.0f)};
  }
  for (auto& b : bursts)
    if (b.count < 0) {
      bad("a burst count", static_cast<float>(b.count), 0);
      b.count = 0;
    }
}

bool ParticleSystem::isPlaying() const { return playing_ || (autoPlayPending_ && playOnAwake); }

namespace particles_detail {
// With children, self is not called separately; f runs on exactly the systems the search returns.
template <class F>
void ForSystems(ParticleSystem& self, bool withChildren, F&& f) {
  if (!withChildren) return f(self);
  for (ParticleSystem* p : self.gameObject()->GetComponentsInChildren<ParticleSystem>(true)) f(*p);
}
}  // namespace particles_detail

void ParticleSystem::Play(bool withChildren) {
  particles_detail::ForSystems(*this, withChildren, [](ParticleSystem& p) { p.PlayOwn(); });
}
void ParticleSystem::Stop(bool withChildren) {
  particles_detail::ForSystems(*this, withChildren, [](ParticleSystem& p) { p.StopOwn(); });
}
void ParticleSystem::Clear(bool withChildren) {
  particles_detail::ForSystems(*this, withChildren, [](ParticleSystem& p) { p.ClearOwn(); });
}

void ParticleSystem::PlayOwn() {
  // Cleared even when the call returns early, so an explicit Play before the first step is not
  // followed by an automatic one.
  autoPlayPending_ = false;
  if (emitting_) return;
  // Re-seeding here makes every start replay the same draws. Particles left from an earlier cycle
  // are kept.
  if (randomSeed != 0) random_.Seed(randomSeed);
  cycleTime_ = 0;
  emitCarry_ = 0;
  freshCycle_ = true;
  emitting_ = playing_ = true;
  Reserve();
}

void ParticleSystem::StopOwn() {
  // Also cancels an auto-play that has not happened yet. Live particles stay, and Simulate goes on
  // advancing them because it does not look at playing_.
  autoPlayPending_ = false;
  emitting_ = false;
  playing_ = false;
}

void ParticleSystem::ClearOwn() {
  particles_.clear();
  states_.clear();
  // Clearing during emission keeps the cycle running, so the system still counts as playing.
  if (!emitting_) playing_ = false;
}

void ParticleSystem::Reserve() {
  const float longest = std::max(startLifetime.min, startLifetime.max);
  int perCycle = 0;
  for (auto& b : bursts) perCycle += std::max(b.count, 0);
  // Bursts of earlier cycles are still alive while a looping system's particles outlive a cycle.
  const float cyclesAlive = looping ? std::ceil(longest / std::max(duration, 1e-3f)) + 1 : 1;
  // An estimate, not a limit. With rate 10, lifetime 5, looping duration 5 and one burst of 30,
  // cyclesAlive is 2 and the sum is 50 + 60 + 1 = 111.
  const float expected = rateOverTime * longest + static_cast<float>(perCycle) * cyclesAlive + 1;
  const size_t want = static_cast<size_t>(std::clamp(expected, 0.0f, static_cast<float>(std::max(maxParticles, 0))));
  particles_.reserve(want);
  states_.reserve(want);
}

namespace particles_detail {
// Works from the start size and colour kept in State, not from the last drawn values, so nothing
// compounds between steps. At age 1 of 4, size 40 with a 1 to 0.2 curve gives 40 * 0.8 = 32. A
// zero lifetime counts as fully aged.
inline void Look(Particle& p, const ParticleSystem& sys, float age, float lifetime, float size, Color color) {
  const float t = lifetime > 0 ? Clamp01(age / lifetime) : 1.0f;
  p.size = size * Lerp(sys.sizeOverLifetime.start, sys.sizeOverLifetime.end, t);
  const Color k = Color::Lerp(sys.colorOverLifetime.start, sys.colorOverLifetime.end, t);
  p.color = {color.r * k.r, color.g * k.g, color.b * k.b, color.a * k.a};
}
}  // namespace particles_detail

// Here age is the time between the emission and the end of the current frame, the same for all
// count particles.
void ParticleSystem::Emit(int count, float age, Vec3 origin, float rotationDeg) {
  const float r = rotationDeg * kDeg2Rad, cs = std::cos(r), sn = std::sin(r);
  const Vec2 g{0, -gravity};
  for (int i = 0; i < count; ++i) {
    // Checked before anything is drawn, so particles dropped at the cap use up no random numbers.
    if (particles_.size() >= static_cast<size_t>(std::max(maxParticles, 0))) return;
    // Every value is drawn for every particle, in a fixed order, so the sequence does not depend on which
    // particles survive their pre-ageing.
    const float lifetime = random_.Range(startLifetime.min, startLifetime.max);
    Vec2 offset{}, dir{};
    switch (shape.type) {
      case ParticleShapeType::Point: {
        const float a = random_.Range(0, 2 * kPi);
        dir = {std::cos(a), std::sin(a)};
        break;
      }
      case ParticleShapeType::Circle: {
        const float a = random_.Range(0, 2 * kPi);
        dir = {std::cos(a), std::sin(a)};
        // The square root spreads points evenly over the area: a draw of 0.25 lands at half the
        // radius, which encloses a quarter of the disc.
        offset = dir * (shape.radius * std::sqrt(random_.Next01()));
        break;
      }
      case ParticleShapeType::Cone: {
        offset = {random_.Range(-shape.radius, shape.radius), 0};
        const float a = random_.Range(-shape.angle, shape.angle) * kDeg2Rad;
        // The angle is measured from +y, so 0 gives (0, 1) and positive angles lean towards -x.
        dir = {-std::sin(a), std::cos(a)};
        break;
      }
    }
    const float speed = random_.Range(startSpeed.min, startSpeed.max);
    const float size = random_.Range(startSize.min, startSize.max);
    const float rotation0 = random_.Range(startRotation.min, startRotation.max);
    const float spin = random_.Range(rotationSpeed.min, rotationSpeed.max);
    const Color color = startColor.random ? Color::Lerp(startColor.min, startColor.max, random_.Next01()) : startColor.min;
    // Already dead by the end of the frame. A lifetime of 0 therefore never yields a particle,
    // even at age 0.
    if (age >= lifetime) continue;

    const Vec2 worldOffset{offset.x * cs - offset.y * sn, offset.x * sn + offset.y * cs};
    const Vec2 v0 = Vec2{dir.x * cs - dir.y * sn, dir.x * sn + dir.y * cs} * speed;
    // Closed-form motion over the pre-ageing. With gravity 100, an upward speed of 50 and age 0.1,
    // it has risen 5 - 0.5 = 4.5, and the velocity stored below is 40.
    const Vec2 at = origin.xy() + worldOffset + v0 * age + g * (0.5f * age * age);
    State s{v0 + g * age, age, lifetime, size, spin, color};
    Particle p{{at.x, at.y, origin.z}, 0, rotation0 + spin * age, {}};
    particles_detail::Look(p, *this, s.age, s.lifetime, s.size, s.color);
    particles_.push_back(p);
    states_.push_back(s);
  }
}

// Survivors are packed to the front of both vectors in their old order. The write index w never
// passes i, so no unread entry is overwritten, and the final resize keeps the capacity.
void ParticleSystem::Advance(float dt) {
  const Vec2 g{0, -gravity};
  const Vec2 drop = g * (0.5f * dt * dt);
  size_t w = 0;
  for (size_t i = 0; i < particles_.size(); ++i) {
    State s = states_[i];
    s.age += dt;
    if (s.age >= s.lifetime) continue;
    Particle p = particles_[i];
    // Uses the velocity from the start of the step plus the half g dt² term. Updating the velocity
    // first would count gravity twice over.
    p.position.x += s.velocity.x * dt + drop.x;
    p.position.y += s.velocity.y * dt + drop.y;
    s.velocity += g * dt;
    p.rotation += s.spin * dt;
    particles_detail::Look(p, *this, s.age, s.lifetime, s.size, s.color);
    particles_[w] = p;
    states_[w] = s;
    ++w;
  }
  particles_.resize(w);
  states_.resize(w);
}

void ParticleSystem::RunEmission(float dt) {
  // A frame longer than this many whole cycles of a looping system emits for these cycles only.
  constexpr int kMaxCyclesPerStep = 64;
  // Sampled once, so everything emitted in this step starts from the emitter's present pose,
  // however early in the frame it is due.
  const Vec3 origin = transform().position();
  const float rotation = transform().rotation();
  const float d = duration;
  float t = cycleTime_;
  float elapsed = 0;  // seconds of this frame already emitted for
  int cycles = 0;
  while (emitting_) {
    // Each pass covers the rest of the frame or of the cycle, whichever is shorter. With duration
    // 1, t 0.9 and dt 0.25, the first pass covers 0.1 and the next cycle gets 0.15.
    const bool reachesEnd = dt - elapsed >= d - t;
    const float end = reachesEnd ? d : t + (dt - elapsed);
    const float span = end - t;
    for (auto& b : bursts) {
      // After the first pass the window excludes its start and includes its end, so a burst
      // exactly on a step boundary fires once. A burst timed before 0 or after the duration never
      // fires.
      const bool due = freshCycle_ ? b.time >= t : b.time > t;
      if (due && b.time <= end) Emit(b.count, dt - (elapsed + (b.time - t)), origin, rotation);
    }
    if (rateOverTime > 0 && span > 0) {
      const float c0 = emitCarry_;
      // The carry keeps emission even across steps. At rate 10 and dt 0.25 with no carry, c1 is
      // 2.5: two particles leave at 0.1 and 0.2 with ages 0.15 and 0.05, and 0.5 is carried over.
      const float c1 = c0 + rateOverTime * span;
      const int n = static_cast<int>(std::floor(c1));
      for (int m = 1; m <= n; ++m) Emit(1, dt - (elapsed + (static_cast<float>(m) - c0) / rateOverTime), origin, rotation);
      emitCarry_ = c1 - static_cast<float>(n);
    }
    freshCycle_ = false;
    elapsed += span;
    t = end;
    if (!reachesEnd) break;
    if (!looping) {
      // t stays at the duration, so time() reports the full cycle until the next Play.
      emitting_ = false;
      break;
    }
    // The next cycle starts at once; its bursts at time 0 are due even when this frame ends right here.
    t = 0;
    freshCycle_ = true;
    // At the cycle cap the rest of the frame is dropped: with duration 0.01 and dt 1, about 0.64
    // seconds are emitted for.
    if (elapsed >= dt || ++cycles >= kMaxCyclesPerStep) break;
  }
  cycleTime_ = t;
}

void ParticleSystem::Simulate(float dt) {
  if (autoPlayPending_) {
    // Settled before the delta is checked, so a system waking while time is frozen still starts
    // its cycle.
    autoPlayPending_ = false;
    if (playOnAwake) PlayOwn();
  }
  if (!(dt > 0)) return;  // frozen (time scale 0), or a broken delta
  // Must precede RunEmission: new particles already include their share of this frame and would
  // otherwise be moved through it twice.
  Advance(dt);
  if (emitting_) RunEmission(dt);
  if (!emitting_ && particles_.empty()) playing_ = false;
}

void RegisterParticleComponents(Registry& registry) {
  registry.Add<ParticleSystem>("ParticleSystem");
  // The step is added to the runtime whose registry this is, while it is being built; a system that wakes in a
  // runtime without it (a registry filled by hand) adds it then.
  if (Runtime* rt = Runtime::CurrentOrNull(); rt && &rt->registry() == &registry) particles_detail::WorldFor(*rt);
}

}  // namespace rt
