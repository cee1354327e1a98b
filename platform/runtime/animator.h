#pragma once
// Animators: state machines of keyframe clips driven by named triggers and bools.
//
// In a scene or template file an animator names its controller by resource path (a text resource, so
// assets/animations/gift.json is "animations/gift"):
//   {"type": "Animator", "controller": "animations/gift", "speed": 1}
//
// ---- controller file ----
//   {
//     "parameters": [{"name": "Open", "type": "trigger"},
//                    {"name": "Walk", "type": "bool", "default": false}],
//     "default": "Closed",                              the state played first (default: the first state)
//     "states": [{"name": "Closed", "clip": "animations/gift_idle", "loop": true, "speed": 1},
//                {"name": "Opening", "clip": "animations/gift_open"},         loop false and speed 1 by default
//                {"name": "Waiting"}],                                        no clip: a state of length 0
//     "transitions": [
//       {"from": "Closed", "to": "Opening", "conditions": [{"param": "Open"}]},
//       {"from": "any", "to": "Walking", "conditions": [{"param": "Walk", "is": true}]},
//       {"from": "Opening", "to": "Closed", "exitTime": 1}
//     ]
//   }
// A trigger condition holds while the trigger is set; a bool condition holds while the bool equals "is" (true
// when left out). "from": "any" is a transition from every state except its own target; no state may be named
// "any". exitTime is in normalised time of the source state (1 = the end of its clip). A transition needs
// conditions, an exit time or both.
//
// ---- clip file ----
//   {
//     "length": 1.0,                                    seconds (default: the last key or event time)
//     "curves": [
//       {"path": "Lid", "property": "position.y", "keys": [[0, 0], [0.4, 120], [1, 90]]},
//       {"property": "color.a", "keys": [{"time": 0, "value": 0, "interpolation": "constant"},
//                                        {"time": 0.5, "value": 1}]},
//       {"path": "Lid/Shine", "property": "sprite", "keys": [[0, "gift/shine1"], [0.5, "gift/shine2"], [0.9, null]]},
//       {"path": "Confetti", "property": "active", "keys": [[0, false], [0.5, true]]}
//     ],
//     "events": [{"time": 0.5, "method": "PlaySparkle"}, {"time": 1, "method": "OnOpened", "arg": 2}]
//   }
// path: an object below the animated one, names separated by '/' (inactive ones too); empty or left out for the
// animated object itself. Properties: position.x/.y/.z (local position), scale.x/.y and scale (both), rotation.z
// or rotation (local, degrees), active, color.r/.g/.b/.a and sprite (of the object's SpriteRenderer, or else of
// its UI Graphic / Image). Keys: [time, value] or [time, value, interpolation], or the object form; times >= 0.
// interpolation applies from that key to the next one: "linear" (default) or "constant" (hold the value).
// active (true/false or 0/1) and sprite (a sprite path, or null for none) always hold. Before the first key a
// curve has the first key's value, after the last key the last one. A property no curve of the playing clip
// animates keeps whatever value it has. An event calls the method by name, with the optional argument (number,
// string or bool), on every component of the animated object that registered it (Registry::InvokeOnObject).
//
// Bad files: malformed JSON, a wrong type, an unknown key, property or state name, or a clip that cannot be
// loaded gives one log line naming the file and the place ("animations/gift.json: states[1].clip: ..."), and an
// animator with that controller does nothing. A missing sprite keeps the current sprite (Resources logs it).
//
// ---- playing ----
// Every frame, in the late stage, each enabled animator on an active object advances by the scaled delta time
// times its speed and the state's speed (time scale 0, a disabled animator and an inactive object freeze it where
// it is; it goes on from there). A step: advance the state's time, write its curves, fire the events passed, then
// take at most one transition: the any-state transitions first, then the current state's, in file order; the
// first whose conditions hold (and whose exit time is reached) wins, consumes the triggers it tested, and the new
// state is written and its events at time 0 fired in the same step. The first step of a state entered otherwise
// (the default state when the animator wakes, Play) shows its time 0 and fires its events at 0.
// - A looping state wraps; a non-looping state holds its last frame while its time keeps counting.
//   normalizedTime() is that time over the clip's length, not wrapped (2.25 = a quarter into the third loop;
//   >= 1 means a non-looping state has finished). A state of length 0 reads 1 at once.
// - Events fire exactly once per pass through their time, in time order, also when one long frame passes them
//   (every pass it covers, up to 64 passes per frame), and also at time 0. An event that plays a state, disables
//   or destroys the animator or hides its object ends the step there; parameters it sets count for this step's
//   transition.
// - Exit time e: a non-looping state may leave once its normalised time is >= e; a looping one in the step that
//   passes e, e + 1, e + 2, ... (so at most once per loop). A transition without conditions leaves at its exit time.
// - Triggers stay set until a transition consumes them or ResetTrigger. Parameters may be set before the
//   animator has woken or while it is frozen.
// - Copies (templates instantiated at run time) start in their default state by themselves.
// Controllers and clips are read once per runtime and shared by every animator that uses them while any does.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/runtime/object.h"
#include "platform/runtime/registry.h"
#include "platform/runtime/resources.h"

namespace rt {

class Runtime;

class SpriteRenderer;
class Graphic;

namespace animator_detail {
struct World;
}

// ---- the data of controller and clip files ----

enum class AnimProperty {
  PositionX, PositionY, PositionZ, ScaleX, ScaleY, Scale, RotationZ, Active, ColorR, ColorG, ColorB, ColorA, Sprite
};

struct AnimKey {
  float time = 0;
  float value = 0;
  bool constant = false;                 // hold this value until the next key
  std::shared_ptr<SpriteAsset> sprite;   // sprite curves
  bool keepSprite = false;               // sprite curves: the picture was missing, leave the current one
};

struct AnimCurve {
  std::string path;
  AnimProperty property = AnimProperty::PositionX;
  std::vector<AnimKey> keys;  // sorted by time
  // Index of the last key at or before t (0 before the first key).
  size_t KeyAt(float t) const;
  float Sample(float t) const;
};

struct AnimEvent {
  float time = 0;
  std::string method;
  MethodArg arg;
};

struct AnimationClip {
  std::string path;
  float length = 0;
  std::vector<AnimCurve> curves;
  std::vector<AnimEvent> events;  // sorted by time
};

struct AnimatorController {
  enum class ParamType { Trigger, Bool };
  struct Parameter {
    std::string name;
    ParamType type = ParamType::Trigger;
    bool defaultValue = false;
  };
  struct State {
    std::string name;
    std::shared_ptr<const AnimationClip> clip;  // null: a state of length 0
    bool loop = false;
    float speed = 1;
  };
  struct Condition {
    size_t param = 0;
    bool is = true;  // bools: the value that holds; triggers: always true
  };
  struct Transition {
    int from = -1;  // -1: any state
    size_t to = 0;
    std::vector<Condition> conditions;
    std::optional<float> exitTime;
  };

  std::string path;
  std::vector<Parameter> parameters;
  std::vector<State> states;
  std::vector<Transition> transitions;
  size_t defaultState = 0;

  int FindState(std::string_view name) const;
  int FindParameter(std::string_view name) const;
};

// Reads a clip or controller from the text of the file at resource path `path` (messages name "<path>.json");
// null, after logging the file and the place, when it is malformed. A clip loads its sprites through `resources`;
// a controller loads its clips with `loadClip`, which returns null and says why to fail the controller.
std::shared_ptr<const AnimationClip> ParseAnimationClip(const std::string& path, const std::string& text,
                                                        Resources& resources);
std::shared_ptr<const AnimatorController> ParseAnimatorController(
    const std::string& path, const std::string& text,
    const std::function<std::shared_ptr<const AnimationClip>(const std::string& clipPath, std::string& why)>& loadClip);

// Loads (or finds already loaded in this runtime) a controller by resource path; null and a log line when it is
// missing or malformed.
std::shared_ptr<const AnimatorController> LoadAnimatorController(Runtime& rt, const std::string& path);

// ---- the component ----

class Animator : public Component {
 public:
  std::string controller;  // resource path of the controller file; changing it loads that controller at next use
  float speed = 1;

  Animator();
  ~Animator() override;

  void SetTrigger(std::string_view name);
  void ResetTrigger(std::string_view name);
  void SetBool(std::string_view name, bool value);
  bool GetBool(std::string_view name) const;
  bool HasParameter(std::string_view name) const;
  // Enters the state at its time 0 (shown at the next step). An unknown name is logged and changes nothing.
  void Play(std::string_view stateName);

  // The loaded controller (null when there is none or it is malformed).
  const AnimatorController* controllerData() const;
  // The playing state's name; empty when nothing plays.
  std::string_view currentStateName() const;
  bool IsInState(std::string_view name) const { return !name.empty() && currentStateName() == name; }
  float normalizedTime() const;
  // Length in seconds of the playing state's clip (0 for none).
  float currentClipLength() const;

  // One step of `dt` scaled seconds (the runtime's late stage calls it for enabled animators on active objects).
  void Evaluate(float dt);

  void Awake() override;
  void OnDestroy() override;

  static void Reflect(auto& t) {
    t.Field("controller", &Animator::controller);
    t.Field("speed", &Animator::speed);
    t.Method("SetTrigger", &Animator::SetTriggerByName);
    t.Method("ResetTrigger", &Animator::ResetTriggerByName);
    t.Method("Play", &Animator::PlayByName);
  }

 private:
  // What one curve of the playing clip writes to, found when the state is entered.
  struct Binding {
    Ref<GameObject> object;
    Ref<SpriteRenderer> sprite;  // colour and sprite curves: the object's SpriteRenderer,
    Ref<Graphic> graphic;        // or else its UI graphic
  };

  // Bound-method forms (button clicks and animation events may set triggers or play states by name).
  void SetTriggerByName(std::string name) { SetTrigger(name); }
  void ResetTriggerByName(std::string name) { ResetTrigger(name); }
  void PlayByName(std::string name) { Play(name); }

  // Loads the controller when the field names another one than the one loaded (or tried) last.
  void EnsureLoaded();
  void Load();
  void Enter(size_t state);
  void Bind();
  // Writes the curves at time t (seconds into the state); false when the step must end (destroyed, state changed).
  bool ApplyCurves(double t);
  bool FireEvents(double t0, double t1, bool closedStart);
  int FindTransition(double t0, double t1, bool closedStart) const;
  bool ExitReached(float exitTime, double t0, double t1, bool closedStart) const;
  double Normalized(double t) const;
  bool StepInterrupted(uint64_t generation) const;
  int Param(std::string_view name, AnimatorController::ParamType type, const char* op) const;
  void WarnOnce(const std::string& key, const std::string& message) const;
  void Unregister();

  std::shared_ptr<const AnimatorController> ctl_;
  std::string attempted_;  // controller path last loaded (or tried)
  std::vector<bool> params_;
  int state_ = -1;
  double time_ = 0;  // seconds into the state, not wrapped
  bool fresh_ = false;
  uint64_t generation_ = 0;  // counts state entries, so a step notices a Play from an event
  std::vector<Binding> bindings_;
  mutable std::vector<std::string> warned_;
  std::weak_ptr<animator_detail::World> world_;
};

// Registers Animator and the runtime's animator step (in the late stage).
void RegisterAnimationComponents(Registry& registry);

}  // namespace rt
