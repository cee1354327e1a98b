#pragma once
// Particle systems: confetti cannons, sparkles, stars, fireworks, balloon bursts and exhaust smoke.
//
// A ParticleSystem emits particles from its object's world position and simulates them in world space: moving
// the emitter afterwards does not drag the particles already emitted. The runtime steps every system once per
// frame in the physics stage with the scaled delta time (a time scale of 0 freezes them). Systems on inactive
// objects, and disabled systems, are neither stepped nor meant to be drawn; they go on where they were once they
// are active again.
//
// In a scene or template file (every field optional):
//   {"type": "ParticleSystem",
//    "duration": 1, "looping": false, "playOnAwake": true, "randomSeed": 0, "maxParticles": 1000,
//    "startLifetime": [0.8, 1.2],        a number, [min, max] or {"min": .., "max": ..}; picked per particle
//    "startSpeed": [300, 600],           world units per second
//    "startSize": 40,                    world units (the side of the particle's quad)
//    "startRotation": [0, 360],          degrees
//    "rotationSpeed": [-180, 180],       degrees per second
//    "startColor": "#FFD700",            one colour, or two ["#FF0000", "#0000FF"] for a random mix of both
//    "gravity": 981,                     world units/s^2 pulling down (-y); negative values lift (smoke)
//    "rateOverTime": 0,                  particles per second while emitting
//    "bursts": [{"time": 0, "count": 30}],  counted from the start of each cycle
//    "shape": {"type": "cone", "angle": 25, "radius": 0},
//    "colorOverLifetime": {"start": "#FFFFFFFF", "end": "#FFFFFF00"},  multiplies the start colour
//    "sizeOverLifetime": {"start": 1, "end": 0.2},                       multiplies the start size
//    "sprite": {"sprite": "shared/particles/star"}, "sortingLayerName": "Default", "sortingOrder": 0}
//
// Shapes (offsets and directions turn with the emitter's world rotation; nothing is scaled by it):
//   point   from the emitter's position, in any direction
//   circle  from a random point of the disc of `radius`, moving away from its centre (any direction at the centre)
//   cone    from a random point of a segment of width 2 * radius across the emitter's up axis (+y), in a direction
//           at most `angle` degrees to either side of that axis
//
// Playing. Play() starts a cycle of `duration` seconds: bursts fire when the cycle's time reaches them (a burst at
// time 0 in the first step), and rateOverTime emits evenly through the cycle. A looping system starts the next
// cycle at once, bursts included; a non-looping one stops emitting at the end of its cycle. Particles emitted
// within a long frame are spread over it, each one already aged by the part of the frame after its emission, so
// the result hardly depends on the frame rate. Each particle moves with its start velocity plus gravity (exact
// for constant acceleration), turns by its rotation speed, and dies when its age reaches its lifetime.
//
// - Play(), Stop() and Clear() act on the system and on the systems of its descendants (withChildren = false for
//   this one only). Play() while emitting does nothing; Play() after the emission ended or was stopped starts a
//   new cycle from time 0.
// - Stop() stops emitting; particles already alive live out their lifetime. Clear() removes every particle.
// - isPlaying() is true from Play() until the emission has ended on its own AND the last particle has died, so a
//   finished non-looping burst still counts as playing while its particles fly. After Stop() it is false at once
//   (particles may still be alive: see particleCount()). isEmitting() is true only while emission runs.
// - playOnAwake is read at the system's first step after it wakes, so code that has just created a system (or
//   instantiated a template holding one) can still turn it off or start it itself; meanwhile isPlaying()
//   already answers true for a system that will play by itself.
// - Random numbers come from the system's own generator. randomSeed 0 takes a seed from a per-runtime sequence
//   (so a fresh runtime replays the same effects); any other value re-seeds the generator at every Play(), and the
//   effect looks the same each time. SetSeed() re-seeds at once (tests).
// - Memory: particles live in vectors reserved for the expected count (rate x longest lifetime + the bursts, at
//   most maxParticles); once that capacity has been reached nothing is allocated per particle or per frame.
//   Emission beyond maxParticles live particles is dropped.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/runtime/math.h"
#include "platform/runtime/object.h"
#include "platform/runtime/registry.h"
#include "platform/runtime/resources.h"

namespace rt {

class Runtime;

// What the renderer draws of one live particle: world position (z is the emitter's depth), size in world units
// (the side of its quad), rotation in degrees about the view axis, and its current colour.
struct Particle {
  Vec3 position;
  float size = 0;
  float rotation = 0;
  Color color;
};

// A value picked uniformly between min and max for each particle.
struct ParticleRange {
  float min = 0;
  float max = 0;
  constexpr ParticleRange() = default;
  constexpr ParticleRange(float v) : min(v), max(v) {}  // NOLINT: a plain number is a constant range
  constexpr ParticleRange(float lo, float hi) : min(lo), max(hi) {}
  constexpr bool operator==(const ParticleRange&) const = default;
};

// One start colour, or a random mix of two (a single random weight for all channels).
struct ParticleColor {
  Color min = Color::White();
  Color max = Color::White();
  bool random = false;
  constexpr ParticleColor() = default;
  constexpr ParticleColor(Color c) : min(c), max(c) {}  // NOLINT: a plain colour is a constant start colour
  constexpr ParticleColor(Color a, Color b) : min(a), max(b), random(true) {}
};

enum class ParticleShapeType { Point, Circle, Cone };

struct ParticleShape {
  ParticleShapeType type = ParticleShapeType::Cone;
  float radius = 0;   // circle: disc radius; cone: half the width of the emitting segment
  float angle = 25;   // cone: degrees to either side of the up axis
};

struct ParticleBurst {
  float time = 0;
  int count = 0;
  static void Reflect(auto& t) {
    t.Field("time", &ParticleBurst::time);
    t.Field("count", &ParticleBurst::count);
  }
};

struct ParticleColorOverLifetime {
  Color start = Color::White();
  Color end = Color::White();
  static void Reflect(auto& t) {
    t.Field("start", &ParticleColorOverLifetime::start);
    t.Field("end", &ParticleColorOverLifetime::end);
  }
};

struct ParticleSizeOverLifetime {
  float start = 1;
  float end = 1;
  static void Reflect(auto& t) {
    t.Field("start", &ParticleSizeOverLifetime::start);
    t.Field("end", &ParticleSizeOverLifetime::end);
  }
};

template <>
struct FieldCodec<ParticleRange> {
  static void Load(const Json& j, ParticleRange& out, LoadContext& ctx);
  static void Copy(ParticleRange& d, const ParticleRange& s, CloneContext&) { d = s; }
};
template <>
struct FieldCodec<ParticleColor> {
  static void Load(const Json& j, ParticleColor& out, LoadContext& ctx);
  static void Copy(ParticleColor& d, const ParticleColor& s, CloneContext&) { d = s; }
};
template <>
struct FieldCodec<ParticleShape> {
  static void Load(const Json& j, ParticleShape& out, LoadContext& ctx);
  static void Copy(ParticleShape& d, const ParticleShape& s, CloneContext&) { d = s; }
};

namespace particles_detail {
struct World;
// Small, fast generator with the same sequence on every platform (splitmix64 seeding, xoshiro128+ steps).
class Random {
 public:
  explicit Random(uint32_t seed = 1) { Seed(seed); }
  void Seed(uint32_t seed);
  float Next01();  // [0, 1)
  float Range(float lo, float hi) { return lo + (hi - lo) * Next01(); }

 private:
  uint32_t s_[4];
};
}  // namespace particles_detail

class ParticleSystem : public Component {
 public:
  using Particle = ::rt::Particle;

  // ---- authored settings ----
  float duration = 5;
  bool looping = true;
  bool playOnAwake = true;
  uint32_t randomSeed = 0;
  int maxParticles = 1000;
  ParticleRange startLifetime{5};
  ParticleRange startSpeed{5};
  ParticleRange startSize{1};
  ParticleRange startRotation{0};
  ParticleRange rotationSpeed{0};
  ParticleColor startColor{Color::White()};
  float gravity = 0;
  float rateOverTime = 10;
  std::vector<ParticleBurst> bursts;
  ParticleShape shape;
  ParticleColorOverLifetime colorOverLifetime;
  ParticleSizeOverLifetime sizeOverLifetime;
  std::shared_ptr<SpriteAsset> sprite;
  std::string sortingLayerName = "Default";
  int sortingOrder = 0;

  ParticleSystem();
  ~ParticleSystem() override;

  // ---- control ----
  void Play(bool withChildren = true);
  void Stop(bool withChildren = true);
  void Clear(bool withChildren = true);
  bool isPlaying() const;
  bool isEmitting() const { return emitting_; }
  size_t particleCount() const { return particles_.size(); }
  // Seconds into the current cycle.
  float time() const { return cycleTime_; }
  void SetStartColor(Color c) { startColor = ParticleColor(c); }
  void SetStartColor(Color a, Color b) { startColor = ParticleColor(a, b); }
  void SetSeed(uint32_t seed) { random_.Seed(seed); }

  // Live particles in world space, for the renderer; valid until the next simulation step.
  const std::vector<Particle>& particles() const { return particles_; }

  // Advances this system alone by dt seconds (the runtime's physics step calls it with the scaled delta).
  void Simulate(float dt);

  void Awake() override;
  void OnDestroy() override;

  static void Reflect(auto& t) {
    t.Field("duration", &ParticleSystem::duration);
    t.Field("looping", &ParticleSystem::looping);
    t.Field("playOnAwake", &ParticleSystem::playOnAwake);
    t.Field("randomSeed", &ParticleSystem::randomSeed);
    t.Field("maxParticles", &ParticleSystem::maxParticles);
    t.Field("startLifetime", &ParticleSystem::startLifetime);
    t.Field("startSpeed", &ParticleSystem::startSpeed);
    t.Field("startSize", &ParticleSystem::startSize);
    t.Field("startRotation", &ParticleSystem::startRotation);
    t.Field("rotationSpeed", &ParticleSystem::rotationSpeed);
    t.Field("startColor", &ParticleSystem::startColor);
    t.Field("gravity", &ParticleSystem::gravity);
    t.Field("rateOverTime", &ParticleSystem::rateOverTime);
    t.Field("bursts", &ParticleSystem::bursts);
    t.Field("shape", &ParticleSystem::shape);
    t.Field("colorOverLifetime", &ParticleSystem::colorOverLifetime);
    t.Field("sizeOverLifetime", &ParticleSystem::sizeOverLifetime);
    t.Field("sprite", &ParticleSystem::sprite);
    t.Field("sortingLayerName", &ParticleSystem::sortingLayerName);
    t.Field("sortingOrder", &ParticleSystem::sortingOrder);
  }

 private:
  // Simulation data kept beside each drawn particle (same index).
  struct State {
    Vec2 velocity;
    float age = 0;
    float lifetime = 1;
    float size = 1;
    float spin = 0;
    Color color;
  };

  void PlayOwn();
  void StopOwn();
  void ClearOwn();
  void Validate();
  void Emit(int count, float age, Vec3 origin, float rotationDeg);
  void Advance(float dt);
  void RunEmission(float dt);
  void Reserve();
  void Unregister();

  std::vector<Particle> particles_;
  std::vector<State> states_;
  particles_detail::Random random_;
  std::weak_ptr<particles_detail::World> world_;
  float cycleTime_ = 0;
  float emitCarry_ = 0;  // fraction of a particle owed by rateOverTime
  bool playing_ = false;
  bool emitting_ = false;
  bool freshCycle_ = false;  // the cycle has not been stepped yet: bursts at time 0 are due
  bool autoPlayPending_ = false;
};

// Registers ParticleSystem and the runtime's particle step (in the physics stage).
void RegisterParticleComponents(Registry& registry);

}  // namespace rt
