/*
 * Loads animation clips and animator controllers from JSON and plays them on game objects as a
 * state machine. File text goes through a checking reader into shared const data, where names of
 * states and parameters become indices, and a world kept per runtime caches the results weakly.
 * The world also lists the animators that woke in its runtime and evaluates the active ones in the
 * late frame stage. One evaluation loads a changed controller, advances the state's time, writes
 * the curves, fires the events, then takes at most one transition. Curves and events can run
 * arbitrary component code, so a generation counter raised by each load and state entry tells a
 * running step to stop.
 */
#include "platform/runtime/animator.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "platform/runtime/log.h"
#include "platform/runtime/render.h"
#include "platform/runtime/runtime.h"
#include "platform/runtime/ui.h"

namespace rt {

namespace animator_detail {

// ---- the per-runtime list of animators, their late step and the loaded files ----

struct World {
  // Serves both as the source of the frame time and as the identity that WorldFor compares, so it
  // must be set before the world is put in the list.
  Runtime* rt = nullptr;
  std::vector<Animator*> animators;  // null entries are removed after a step
  bool stepping = false;
  // The caches hold weak pointers: animators that use the same file share one copy, and the data
  // goes with its last user. An expired entry stays in the map until the next load of that path
  // overwrites it.
  std::map<std::string, std::weak_ptr<const AnimatorController>, std::less<>> controllers;
  std::map<std::string, std::weak_ptr<const AnimationClip>, std::less<>> clips;

  void Step() {
    const float dt = rt->time().deltaTime;
    // While this is set, Remove blanks an entry instead of erasing it, so the indices of the loop
    // below keep pointing at the same animators even when one is destroyed by another's event.
    stepping = true;
    // Animators woken by this step (an event instantiating a template) are appended and step from the next frame.
    const size_t n = animators.size();
    // Access is by index because an Awake during the step can append to the vector and reallocate
    // it, which would invalidate iterators.
    for (size_t i = 0; i < n && i < animators.size(); ++i) {
      Animator* a = animators[i];
      if (a && a->isActiveAndEnabled()) a->Evaluate(dt);
    }
    stepping = false;
    std::erase(animators, nullptr);
  }
  // Does nothing for an animator that is not listed. Outside a step the entry is erased at once;
  // inside a step it becomes null and Step compacts the list at its end.
  void Remove(Animator* a) {
    auto it = std::find(animators.begin(), animators.end(), a);
    if (it == animators.end()) return;
    if (stepping)
      *it = nullptr;
    else
      animators.erase(it);
  }
};

// One world per live runtime. The runtime's system owns it, so it goes when the runtime goes, and a later runtime
// at the same address never finds a stale one.
std::vector<std::weak_ptr<World>> g_worlds;

// Finds the world of a runtime by address, or makes one and hooks its step into the late stage.
// Expired worlds are dropped first, so the list does not grow as runtimes come and go.
std::shared_ptr<World> WorldFor(Runtime& rt) {
  std::erase_if(g_worlds, [](auto& w) { return w.expired(); });
  for (auto& w : g_worlds)
    if (auto s = w.lock(); s && s->rt == &rt) return s;
  auto world = std::make_shared<World>();
  world->rt = &rt;
  // The lambda captures the shared pointer by value, and that copy is what keeps the world alive
  // after the callers let go, since g_worlds holds only weak references.
  rt.AddSystem(FrameStage::Late, [world] { world->Step(); });
  g_worlds.push_back(world);
  return world;
}

// ---- reading files ----

struct Reader {
  // Carries the file name for the whole read; Error overwrites its place for each message.
  LoadContext ctx;
  explicit Reader(const std::string& file) { ctx.file = file; }

  void Error(const std::string& where, const std::string& message) {
    ctx.where = where;
    ctx.Error(message);
  }
  // Returns true only for well-formed JSON whose root is an object, so callers can pass the
  // document straight to Keys.
  bool Parse(const std::string& text, Json& doc) {
    try {
      doc = Json::parse(text);
    } catch (const Json::parse_error& e) {
      // The parser reports a byte offset. Counting newlines up to it turns that into a line and
      // column, with the column starting again after each newline.
      size_t line = 1, col = 1;
      for (size_t i = 0; i < e.byte && i < text.size(); ++i) {
        if (text[i] == '\n') {
          ++line;
          col = 1;
        } else {
          ++col;
        }
      }
      Error("", fmt::format("malformed JSON at line {}, column {}: {}", line, col, e.what()));
      return false;
    }
    if (!doc.is_object()) {
      Error("", fmt::format("expected a JSON object, found {}", doc.type_name()));
      return false;
    }
    return true;
  }
  // Unknown keys are errors: a misspelt key would otherwise be dropped without a word.
  bool Keys(const Json& o, const std::string& where, std::initializer_list<const char*> allowed) {
    // Goes on after a bad key so that one run reports all the unknown keys of the object, then
    // fails.
    bool ok = true;
    for (auto it = o.begin(); it != o.end(); ++it)
      if (std::none_of(allowed.begin(), allowed.end(), [&](const char* k) { return it.key() == k; })) {
        Error(where, "unknown key \"" + it.key() + "\"");
        ok = false;
      }
    return ok;
  }
  bool Object(const Json& o, const std::string& where) {
    if (o.is_object()) return true;
    Error(where, fmt::format("expected an object, found {}", o.type_name()));
    return false;
  }
  bool Array(const Json& o, const std::string& where) {
    if (o.is_array()) return true;
    Error(where, fmt::format("expected an array, found {}", o.type_name()));
    return false;
  }
  // Writes out only on success, so a failed read leaves the caller's default in place. The test is
  // made on the float: a double too large for a float becomes infinite there and is refused
  // together with values below the minimum.
  bool Number(const Json& v, const std::string& where, float& out, float minimum) {
    if (!v.is_number()) {
      Error(where, fmt::format("expected a number, found {}", v.type_name()));
      return false;
    }
    const float f = v.get<float>();
    if (!std::isfinite(f) || f < minimum) {
      Error(where, fmt::format("{} is out of range (at least {})", v.dump(), minimum));
      return false;
    }
    out = f;
    return true;
  }
  // An empty string counts as an error unless allowEmpty is set, which ReadCurve does for a
  // curve's path.
  bool String(const Json& v, const std::string& where, std::string& out, bool allowEmpty = false) {
    if (!v.is_string() || (!allowEmpty && v.get<std::string>().empty())) {
      Error(where, fmt::format("expected a non-empty string, found {}", v.dump()));
      return false;
    }
    out = v.get<std::string>();
    return true;
  }
  bool Bool(const Json& v, const std::string& where, bool& out) {
    if (!v.is_boolean()) {
      Error(where, fmt::format("expected true or false, found {}", v.dump()));
      return false;
    }
    out = v.get<bool>();
    return true;
  }
};

// Maps the spelling used in clip files to a property. Two spellings may share one property, as
// "rotation" and "rotation.z" do.
struct PropertyName {
  const char* name;
  AnimProperty property;
};
constexpr PropertyName kProperties[] = {
    {"position.x", AnimProperty::PositionX}, {"position.y", AnimProperty::PositionY},
    {"position.z", AnimProperty::PositionZ}, {"scale.x", AnimProperty::ScaleX},
    {"scale.y", AnimProperty::ScaleY},       {"scale", AnimProperty::Scale},
    {"rotation.z", AnimProperty::RotationZ}, {"rotation", AnimProperty::RotationZ},
    {"active", AnimProperty::Active},        {"color.r", AnimProperty::ColorR},
    {"color.g", AnimProperty::ColorG},       {"color.b", AnimProperty::ColorB},
    {"color.a", AnimProperty::ColorA},       {"sprite", AnimProperty::Sprite},
};

// Reads either form of a key, [time, value, interpolation] or an object with those names. Both are
// first reduced to three pointers into the JSON, with interp left null when absent, so the checks
// after that are shared.
bool ReadKey(Reader& r, const Json& k, const std::string& where, AnimProperty prop, Resources& resources,
             AnimKey& out) {
  const Json* time = nullptr;
  const Json* value = nullptr;
  const Json* interp = nullptr;
  if (k.is_array()) {
    if (k.size() < 2 || k.size() > 3) {
      r.Error(where, fmt::format("a key is [time, value] or [time, value, interpolation], found {} items", k.size()));
      return false;
    }
    time = &k[0];
    value = &k[1];
    if (k.size() == 3) interp = &k[2];
  } else if (k.is_object()) {
    if (!r.Keys(k, where, {"time", "value", "interpolation"})) return false;
    if (!k.contains("time") || !k.contains("value")) {
      r.Error(where, "a key needs \"time\" and \"value\"");
      return false;
    }
    time = &k["time"];
    value = &k["value"];
    if (k.contains("interpolation")) interp = &k["interpolation"];
  } else {
    r.Error(where, fmt::format("expected a key [time, value] or {{\"time\":.., \"value\":..}}, found {}", k.type_name()));
    return false;
  }
  if (!r.Number(*time, where + ".time", out.time, 0)) return false;
  if (interp) {
    // An interpolation that is not a string matches neither word and so ends in the error below,
    // not in a type exception from get.
    std::string s = interp->is_string() ? interp->get<std::string>() : std::string();
    if (s == "constant") out.constant = true;
    else if (s != "linear") {
      r.Error(where + ".interpolation", "expected \"linear\" or \"constant\", found " + interp->dump());
      return false;
    }
  }
  switch (prop) {
    case AnimProperty::Active:
      // On and off have nothing in between, so the key holds its value until the next one even if
      // the file asks for "linear".
      out.constant = true;
      // Numbers are accepted too and split at 0.5, the same threshold ApplyCurves uses: 0.4 is
      // stored as 0 and 0.5 as 1.
      if (value->is_boolean()) out.value = value->get<bool>() ? 1.0f : 0.0f;
      else if (value->is_number()) out.value = value->get<float>() >= 0.5f ? 1.0f : 0.0f;
      else {
        r.Error(where + ".value", "an active key is true or false, found " + value->dump());
        return false;
      }
      return true;
    case AnimProperty::Sprite:
      // Pictures cannot be blended, so a sprite key also holds until the next one.
      out.constant = true;
      if (value->is_null()) return true;  // no sprite
      if (!value->is_string() || value->get<std::string>().empty()) {
        r.Error(where + ".value", "a sprite key is a sprite path or null, found " + value->dump());
        return false;
      }
      out.sprite = resources.LoadSprite(value->get<std::string>());
      // Separates a picture that failed to load from an explicit null. The failed one leaves the
      // current sprite alone during playback, while null clears it.
      out.keepSprite = !out.sprite;  // Resources has logged the missing picture
      return true;
    default:
      if (!value->is_number()) {
        r.Error(where + ".value", fmt::format("expected a number, found {}", value->dump()));
        return false;
      }
      out.value = value->get<float>();
      return true;
  }
}

// Fills out step by step and stops at the first error, so on false it may be half filled and the
// caller has to discard it. On success it has at least one key and its keys are sorted by time.
bool ReadCurve(Reader& r, const Json& c, const std::string& where, Resources& resources, AnimCurve& out) {
  if (!r.Object(c, where) || !r.Keys(c, where, {"path", "property", "keys"})) return false;
  if (c.contains("path") && !r.String(c["path"], where + ".path", out.path, true)) return false;
  std::string prop;
  if (!c.contains("property")) {
    r.Error(where, "a curve needs a \"property\"");
    return false;
  }
  if (!r.String(c["property"], where + ".property", prop)) return false;
  auto it = std::find_if(std::begin(kProperties), std::end(kProperties), [&](auto& p) { return prop == p.name; });
  if (it == std::end(kProperties)) {
    r.Error(where + ".property",
            "unknown property \"" + prop +
                "\" (position.x/.y/.z, scale, scale.x/.y, rotation.z, active, color.r/.g/.b/.a, sprite)");
    return false;
  }
  out.property = it->property;
  if (!c.contains("keys")) {
    r.Error(where, "a curve needs \"keys\"");
    return false;
  }
  const Json& keys = c["keys"];
  if (!r.Array(keys, where + ".keys")) return false;
  if (keys.empty()) {
    r.Error(where + ".keys", "a curve needs at least one key");
    return false;
  }
  // Sized up front so that each key is read in place; ReadKey changes only the fields the file
  // gives and the other fields keep their AnimKey defaults.
  out.keys.resize(keys.size());
  for (size_t i = 0; i < keys.size(); ++i)
    if (!ReadKey(r, keys[i], fmt::format("{}.keys[{}]", where, i), out.property, resources, out.keys[i])) return false;
  // KeyAt searches by bisection and needs this order. Stability lets two keys at one time form a
  // jump: with keys (0, 0), (1, 0), (1, 5) the curve is 0 before time 1 and 5 from time 1 on.
  std::stable_sort(out.keys.begin(), out.keys.end(), [](auto& a, auto& b) { return a.time < b.time; });
  return true;
}

// Reads one event; time and method are required. An arg of null is the same as no arg and leaves
// the default argument.
bool ReadEvent(Reader& r, const Json& e, const std::string& where, AnimEvent& out) {
  if (!r.Object(e, where) || !r.Keys(e, where, {"time", "method", "arg"})) return false;
  if (!e.contains("time") || !e.contains("method")) {
    r.Error(where, "an event needs \"time\" and \"method\"");
    return false;
  }
  if (!r.Number(e["time"], where + ".time", out.time, 0)) return false;
  if (!r.String(e["method"], where + ".method", out.method)) return false;
  if (e.contains("arg")) {
    const Json& a = e["arg"];
    // Integers are tested before numbers in general because an integer is also a number to the
    // JSON library; in the other order 3 would reach the method as a float.
    if (a.is_boolean()) out.arg.value = a.get<bool>();
    else if (a.is_number_integer()) out.arg.value = a.get<int>();
    else if (a.is_number()) out.arg.value = a.get<float>();
    else if (a.is_string()) out.arg.value = a.get<std::string>();
    else if (!a.is_null()) {
      r.Error(where + ".arg", "an event argument is a number, a string or a bool, found " + a.dump());
      return false;
    }
  }
  return true;
}

}  // namespace animator_detail

// ---- data ----

size_t AnimCurve::KeyAt(float t) const {
  // Finds the last key at or before t by stepping back one from the first key that is later. With
  // keys at 0, 1 and 2, t = 1 finds the key at 2 and gives index 1. A time before the first key
  // gives 0, and so does an empty list, so callers must know that a key exists before they use the
  // index.
  auto it = std::upper_bound(keys.begin(), keys.end(), t, [](float v, const AnimKey& k) { return v < k.time; });
  return it == keys.begin() ? 0 : static_cast<size_t>(it - keys.begin()) - 1;
}

float AnimCurve::Sample(float t) const {
  if (keys.empty()) return 0;
  // Holds the first value before the curve starts. Without this test the factor below would be
  // negative for such times.
  if (t <= keys.front().time) return keys.front().value;
  const size_t i = KeyAt(t);
  const AnimKey& a = keys[i];
  // Past the last key the curve holds its last value, and a constant key holds until the next
  // key's time is reached.
  if (i + 1 >= keys.size() || a.constant) return a.value;
  const AnimKey& b = keys[i + 1];
  const float span = b.time - a.time;
  if (span <= 0) return b.value;
  // With keys (1, 10) and (3, 20), t = 1.5 gives a factor of 0.5 / 2 = 0.25 and so 12.5.
  return Lerp(a.value, b.value, (t - a.time) / span);
}

int AnimatorController::FindState(std::string_view name) const {
  // A linear search that returns the first match, or -1. The parser refuses duplicate names, so
  // the first match is the only one in a parsed controller.
  for (size_t i = 0; i < states.size(); ++i)
    if (states[i].name == name) return static_cast<int>(i);
  return -1;
}

int AnimatorController::FindParameter(std::string_view name) const {
  for (size_t i = 0; i < parameters.size(); ++i)
    if (parameters[i].name == name) return static_cast<int>(i);
  return -1;
}

std::shared_ptr<const AnimationClip> ParseAnimationClip(const std::string& path, const std::string& text,
                                                        Resources& resources) {
  using namespace animator_detail;
  Reader r(path + ".json");
  Json doc;
  // The order matters: Keys iterates the members of an object, and Parse has made sure that the
  // root is one.
  if (!r.Parse(text, doc) || !r.Keys(doc, "", {"length", "curves", "events"})) return nullptr;
  auto clip = std::make_shared<AnimationClip>();
  clip->path = path;
  float lastTime = 0;
  if (doc.contains("curves")) {
    const Json& curves = doc["curves"];
    if (!r.Array(curves, "curves")) return nullptr;
    clip->curves.resize(curves.size());
    for (size_t i = 0; i < curves.size(); ++i) {
      if (!ReadCurve(r, curves[i], fmt::format("curves[{}]", i), resources, clip->curves[i])) return nullptr;
      // ReadCurve refuses a curve without keys and sorts the rest, so back() exists and is the
      // latest key.
      lastTime = std::max(lastTime, clip->curves[i].keys.back().time);
    }
  }
  if (doc.contains("events")) {
    const Json& events = doc["events"];
    if (!r.Array(events, "events")) return nullptr;
    clip->events.resize(events.size());
    for (size_t i = 0; i < events.size(); ++i) {
      if (!ReadEvent(r, events[i], fmt::format("events[{}]", i), clip->events[i])) return nullptr;
      lastTime = std::max(lastTime, clip->events[i].time);
    }
    // FireEvents leaves a pass at the first event that is too late and relies on this order.
    // Events at the same time fire in file order.
    std::stable_sort(clip->events.begin(), clip->events.end(), [](auto& a, auto& b) { return a.time < b.time; });
  }
  // Without a "length" the clip ends at its last key or event. Keys at 0 and 1.5 with an event at
  // 2 give a length of 2; a clip with neither has length 0.
  clip->length = lastTime;
  if (doc.contains("length")) {
    if (!r.Number(doc["length"], "length", clip->length, 0)) return nullptr;
    // A given length may cut off the tail of a curve, but an event beyond it is refused. An event
    // exactly at the length is accepted.
    for (size_t i = 0; i < clip->events.size(); ++i)
      if (clip->events[i].time > clip->length) {
        r.Error("events", fmt::format("the event \"{}\" at {} s lies after the clip's length {} s",
                                      clip->events[i].method, clip->events[i].time, clip->length));
        return nullptr;
      }
  }
  return clip;
}

// Reads the sections in the order of their dependence: parameters and states first, because the
// default and the transitions look names up in them and store indices. The first error gives up
// the whole controller and returns null. Clips come from loadClip, which returns null and fills in
// the reason when it fails, so the parser does no file access of its own.
std::shared_ptr<const AnimatorController> ParseAnimatorController(
    const std::string& path, const std::string& text,
    const std::function<std::shared_ptr<const AnimationClip>(const std::string& clipPath, std::string& why)>& loadClip) {
  using namespace animator_detail;
  using ParamType = AnimatorController::ParamType;
  Reader r(path + ".json");
  Json doc;
  if (!r.Parse(text, doc) || !r.Keys(doc, "", {"parameters", "default", "states", "transitions"})) return nullptr;
  auto ctl = std::make_shared<AnimatorController>();
  ctl->path = path;

  if (doc.contains("parameters")) {
    const Json& ps = doc["parameters"];
    if (!r.Array(ps, "parameters")) return nullptr;
    for (size_t i = 0; i < ps.size(); ++i) {
      const std::string where = fmt::format("parameters[{}]", i);
      const Json& p = ps[i];
      if (!r.Object(p, where) || !r.Keys(p, where, {"name", "type", "default"})) return nullptr;
      AnimatorController::Parameter param;
      std::string type;
      if (!p.contains("name") || !p.contains("type")) {
        r.Error(where, "a parameter needs a \"name\" and a \"type\"");
        return nullptr;
      }
      if (!r.String(p["name"], where + ".name", param.name) || !r.String(p["type"], where + ".type", type)) return nullptr;
      if (type == "trigger") param.type = ParamType::Trigger;
      else if (type == "bool") param.type = ParamType::Bool;
      else {
        r.Error(where + ".type", "expected \"trigger\" or \"bool\", found \"" + type + "\"");
        return nullptr;
      }
      if (p.contains("default")) {
        if (param.type != ParamType::Bool) {
          r.Error(where + ".default", "only bools have a default value");
          return nullptr;
        }
        if (!r.Bool(p["default"], where + ".default", param.defaultValue)) return nullptr;
      }
      // Names must be unique because FindParameter stops at the first match, which would leave a
      // second parameter out of reach.
      if (ctl->FindParameter(param.name) >= 0) {
        r.Error(where + ".name", "a second parameter named \"" + param.name + "\"");
        return nullptr;
      }
      ctl->parameters.push_back(std::move(param));
    }
  }

  if (!doc.contains("states")) {
    r.Error("", "a controller needs \"states\"");
    return nullptr;
  }
  const Json& ss = doc["states"];
  if (!r.Array(ss, "states")) return nullptr;
  if (ss.empty()) {
    r.Error("states", "a controller needs at least one state");
    return nullptr;
  }
  for (size_t i = 0; i < ss.size(); ++i) {
    const std::string where = fmt::format("states[{}]", i);
    const Json& s = ss[i];
    if (!r.Object(s, where) || !r.Keys(s, where, {"name", "clip", "loop", "speed"})) return nullptr;
    AnimatorController::State st;
    if (!s.contains("name")) {
      r.Error(where, "a state needs a \"name\"");
      return nullptr;
    }
    if (!r.String(s["name"], where + ".name", st.name)) return nullptr;
    if (st.name == "any") {
      r.Error(where + ".name", "\"any\" stands for every state in transitions and cannot name a state");
      return nullptr;
    }
    if (ctl->FindState(st.name) >= 0) {
      r.Error(where + ".name", "a second state named \"" + st.name + "\"");
      return nullptr;
    }
    if (s.contains("loop") && !r.Bool(s["loop"], where + ".loop", st.loop)) return nullptr;
    // The minimum of 0 keeps a state's time from running backwards, which the forward intervals of
    // FireEvents and ExitReached depend on.
    if (s.contains("speed") && !r.Number(s["speed"], where + ".speed", st.speed, 0)) return nullptr;
    // A missing or null clip is allowed. Such a state writes no curves and fires no events, and
    // since its length counts as 0, its exit times are reached at once.
    if (s.contains("clip") && !s["clip"].is_null()) {
      std::string clipPath;
      if (!r.String(s["clip"], where + ".clip", clipPath)) return nullptr;
      std::string why;
      st.clip = loadClip(clipPath, why);
      if (!st.clip) {
        r.Error(where + ".clip", why);
        return nullptr;
      }
    }
    ctl->states.push_back(std::move(st));
  }

  if (doc.contains("default")) {
    std::string name;
    if (!r.String(doc["default"], "default", name)) return nullptr;
    const int i = ctl->FindState(name);
    if (i < 0) {
      r.Error("default", "no state named \"" + name + "\"");
      return nullptr;
    }
    ctl->defaultState = static_cast<size_t>(i);
  }

  if (doc.contains("transitions")) {
    const Json& ts = doc["transitions"];
    if (!r.Array(ts, "transitions")) return nullptr;
    for (size_t i = 0; i < ts.size(); ++i) {
      const std::string where = fmt::format("transitions[{}]", i);
      const Json& t = ts[i];
      if (!r.Object(t, where) || !r.Keys(t, where, {"from", "to", "conditions", "exitTime"})) return nullptr;
      AnimatorController::Transition tr;
      std::string from, to;
      if (!t.contains("from") || !t.contains("to")) {
        r.Error(where, "a transition needs \"from\" (a state or \"any\") and \"to\"");
        return nullptr;
      }
      if (!r.String(t["from"], where + ".from", from) || !r.String(t["to"], where + ".to", to)) return nullptr;
      // "any" leaves the from field at its default, which FindTransition compares with -1; a named
      // state is stored as its index.
      if (from != "any") {
        tr.from = ctl->FindState(from);
        if (tr.from < 0) {
          r.Error(where + ".from", "no state named \"" + from + "\"");
          return nullptr;
        }
      }
      // The states section has been read completely by now, so a transition may lead to a state
      // that stands later in the file.
      const int target = ctl->FindState(to);
      if (target < 0) {
        r.Error(where + ".to", "no state named \"" + to + "\"");
        return nullptr;
      }
      tr.to = static_cast<size_t>(target);
      if (t.contains("exitTime")) {
        float e = 0;
        if (!r.Number(t["exitTime"], where + ".exitTime", e, 0)) return nullptr;
        tr.exitTime = e;
      }
      if (t.contains("conditions")) {
        const Json& cs = t["conditions"];
        if (!r.Array(cs, where + ".conditions")) return nullptr;
        for (size_t k = 0; k < cs.size(); ++k) {
          const std::string cw = fmt::format("{}.conditions[{}]", where, k);
          const Json& c = cs[k];
          if (!r.Object(c, cw) || !r.Keys(c, cw, {"param", "is"})) return nullptr;
          std::string name;
          if (!c.contains("param")) {
            r.Error(cw, "a condition needs a \"param\"");
            return nullptr;
          }
          if (!r.String(c["param"], cw + ".param", name)) return nullptr;
          const int p = ctl->FindParameter(name);
          if (p < 0) {
            r.Error(cw + ".param", "no parameter named \"" + name + "\"");
            return nullptr;
          }
          AnimatorController::Condition cond;
          cond.param = static_cast<size_t>(p);
          if (c.contains("is")) {
            // Only a bool condition may choose the value it waits for; for a trigger the default
            // of the condition's is field stays in force.
            if (ctl->parameters[cond.param].type != ParamType::Bool) {
              r.Error(cw + ".is", "\"" + name + "\" is a trigger: it holds while set and takes no \"is\"");
              return nullptr;
            }
            if (!r.Bool(c["is"], cw + ".is", cond.is)) return nullptr;
          }
          tr.conditions.push_back(cond);
        }
      }
      // FindTransition takes an empty condition list as fulfilled, so the exit time is then the
      // only thing that can hold the transition back.
      if (!tr.exitTime && tr.conditions.empty()) {
        r.Error(where, "a transition needs conditions or an exit time (it would fire every frame)");
        return nullptr;
      }
      ctl->transitions.push_back(std::move(tr));
    }
  }
  return ctl;
}

// Returns the shared controller if some user still holds it, otherwise reads the file again. A
// failure is not cached here; Animator remembers the path it attempted and so avoids a retry in
// each frame.
std::shared_ptr<const AnimatorController> LoadAnimatorController(Runtime& rt, const std::string& path) {
  auto world = animator_detail::WorldFor(rt);
  if (auto it = world->controllers.find(path); it != world->controllers.end())
    if (auto c = it->second.lock()) return c;
  auto text = rt.resources().LoadText(path);
  if (!text) {
    LogErrorf("Animator controller \"{}\": no such file (looked for {}.json)", path, path);
    return nullptr;
  }
  auto loadClip = [&](const std::string& clipPath, std::string& why) -> std::shared_ptr<const AnimationClip> {
    if (auto it = world->clips.find(clipPath); it != world->clips.end())
      if (auto c = it->second.lock()) return c;
    auto clipText = rt.resources().LoadText(clipPath);
    if (!clipText) {
      why = "no clip file \"" + clipPath + "\" (looked for " + clipPath + ".json)";
      return nullptr;
    }
    auto clip = ParseAnimationClip(clipPath, *clipText, rt.resources());
    if (!clip) {
      why = "the clip \"" + clipPath + "\" is malformed";
      return nullptr;
    }
    // Stored as soon as the clip is parsed, so a later state of the same controller that names the
    // same path gets this copy. The state that uses the clip holds it alive in the meantime.
    world->clips[clipPath] = clip;
    return clip;
  };
  auto ctl = ParseAnimatorController(path, *text, loadClip);
  if (!ctl) return nullptr;
  world->controllers[path] = ctl;
  return ctl;
}

// ---- the component ----

Animator::Animator() = default;
Animator::~Animator() { Unregister(); }

// Runs from OnDestroy and again from the destructor. Resetting the world pointer makes the second
// call do nothing, and lock() fails quietly when the runtime's world has already gone.
void Animator::Unregister() {
  if (auto w = world_.lock()) w->Remove(this);
  world_.reset();
}

void Animator::Awake() {
  // Registers before loading, so the animator is on the list even if its controller fails to load;
  // a controller name set later is then picked up by Evaluate.
  if (auto* rt = Runtime::CurrentOrNull()) {
    auto world = animator_detail::WorldFor(*rt);
    world->animators.push_back(this);
    world_ = world;
  }
  EnsureLoaded();
}

void Animator::OnDestroy() { Unregister(); }

void Animator::EnsureLoaded() {
  // Compares with the path last attempted, not with the one last loaded, so a broken controller is
  // tried and logged once until the name changes.
  if (controller != attempted_) Load();
}

void Animator::Load() {
  // Set before the work starts so that each way out, failure included, counts as an attempt.
  attempted_ = controller;
  ++generation_;  // a step in progress (an event changed the controller) ends here
  // Everything derived from the old controller is cleared before the new one is tried. After a
  // failure ctl_ is null and state_ is -1, and the methods that read them test for this.
  ctl_.reset();
  params_.clear();
  bindings_.clear();
  state_ = -1;
  fresh_ = false;
  if (controller.empty()) return;
  Runtime* rt = Runtime::CurrentOrNull();
  if (!rt) return;
  ctl_ = LoadAnimatorController(*rt, controller);
  if (!ctl_) {
    LogErrorf("Animator on \"{}\": the controller \"{}\" could not be loaded; the animator does nothing",
              gameObject() ? gameObject()->name() : "?", controller);
    return;
  }
  // Keeps params_ parallel to the controller's parameter list, so an index found there is valid
  // here. Triggers start unset.
  for (auto& p : ctl_->parameters) params_.push_back(p.type == AnimatorController::ParamType::Bool && p.defaultValue);
  Enter(ctl_->defaultState);
}

const AnimatorController* Animator::controllerData() const {
  // Loading on demand lets a caller set the controller name and use the new parameters at once,
  // without waiting for the next step. The cast is needed because the const queries go through
  // here too.
  const_cast<Animator*>(this)->EnsureLoaded();
  return ctl_.get();
}

void Animator::WarnOnce(const std::string& key, const std::string& message) const {
  // Warnings are remembered per animator under a key such as "path " plus the curve's path.
  // Without this a looping clip would log the same event warning on each pass.
  if (std::find(warned_.begin(), warned_.end(), key) != warned_.end()) return;
  warned_.push_back(key);
  LogWarning(message);
}

// Resolves a name to an index into params_, or returns -1 after logging an unknown name or a wrong
// type. The op text names the public method in the message.
int Animator::Param(std::string_view name, AnimatorController::ParamType type, const char* op) const {
  if (!controllerData()) return -1;  // no controller: the failure to load it was logged
  const int i = ctl_->FindParameter(name);
  const char* want = type == AnimatorController::ParamType::Bool ? "bool" : "trigger";
  if (i < 0) {
    LogWarningf("Animator on \"{}\": {}(\"{}\"): the controller \"{}\" has no such parameter", gameObject()->name(), op,
                name, controller);
    return -1;
  }
  if (ctl_->parameters[static_cast<size_t>(i)].type != type) {
    LogWarningf("Animator on \"{}\": {}(\"{}\"): the parameter is not a {}", gameObject()->name(), op, name, want);
    return -1;
  }
  return i;
}

void Animator::SetTrigger(std::string_view name) {
  // The trigger stays set until a transition that has it as a condition is taken, ResetTrigger
  // clears it, or a load rebuilds the parameters.
  if (int i = Param(name, AnimatorController::ParamType::Trigger, "SetTrigger"); i >= 0) params_[static_cast<size_t>(i)] = true;
}
void Animator::ResetTrigger(std::string_view name) {
  if (int i = Param(name, AnimatorController::ParamType::Trigger, "ResetTrigger"); i >= 0) params_[static_cast<size_t>(i)] = false;
}
void Animator::SetBool(std::string_view name, bool value) {
  if (int i = Param(name, AnimatorController::ParamType::Bool, "SetBool"); i >= 0) params_[static_cast<size_t>(i)] = value;
}
bool Animator::GetBool(std::string_view name) const {
  const int i = Param(name, AnimatorController::ParamType::Bool, "GetBool");
  return i >= 0 && params_[static_cast<size_t>(i)];
}
bool Animator::HasParameter(std::string_view name) const {
  return controllerData() && ctl_->FindParameter(name) >= 0;
}

// Enters the state even if it is already the current one, which restarts it from time 0. The
// curves are not written here but in the next evaluation, and the parameters keep their values.
void Animator::Play(std::string_view stateName) {
  if (!controllerData()) return;
  const int s = ctl_->FindState(stateName);
  if (s < 0) {
    LogWarningf("Animator on \"{}\": Play(\"{}\"): the controller \"{}\" has no such state", gameObject()->name(),
                stateName, controller);
    return;
  }
  Enter(static_cast<size_t>(s));
}

std::string_view Animator::currentStateName() const {
  if (!controllerData() || state_ < 0) return {};
  return ctl_->states[static_cast<size_t>(state_)].name;
}

float Animator::currentClipLength() const {
  if (!controllerData() || state_ < 0) return 0;
  const auto& clip = ctl_->states[static_cast<size_t>(state_)].clip;
  return clip ? clip->length : 0;
}

double Animator::Normalized(double t) const {
  // Time is not wrapped for looping states, so the result counts passes: 2.5 s into a 1 s clip
  // gives 2.5. A length of 0 gives 1, as if the clip had finished.
  const float length = currentClipLength();
  return length > 0 ? t / length : 1.0;
}

float Animator::normalizedTime() const { return static_cast<float>(Normalized(time_)); }

// Makes a state current and resolves its curve targets. The caller must have a loaded controller
// and pass a valid index.
void Animator::Enter(size_t state) {
  state_ = static_cast<int>(state);
  time_ = 0;
  // Marks that time 0 has not been shown yet, so the next evaluation stays at 0 instead of
  // skipping past it by a frame's time.
  fresh_ = true;
  // Ends a step that is still running when a component calls Play from an event or on being woken.
  ++generation_;
  Bind();
}

// Looks up the targets of the state's curves once per entry instead of once per frame. An object
// added under the animator later is therefore not found until a state is entered again.
void Animator::Bind() {
  bindings_.clear();
  const auto& st = ctl_->states[static_cast<size_t>(state_)];
  if (!st.clip || !gameObject()) return;
  // One slot per curve, at the same index, including those whose target is not found; ApplyCurves
  // pairs the two lists by index and skips a slot without an object.
  bindings_.resize(st.clip->curves.size());
  for (size_t i = 0; i < st.clip->curves.size(); ++i) {
    const AnimCurve& c = st.clip->curves[i];
    Transform* t = transform().Find(c.path);
    if (!t) {
      WarnOnce("path " + c.path,
               fmt::format("Animator on \"{}\": the clip \"{}\" animates \"{}\", which is not below it",
                           gameObject()->name(), st.clip->path, c.path));
      continue;
    }
    Binding& b = bindings_[i];
    b.object = t->gameObject();
    const bool needsRenderer = c.property == AnimProperty::ColorR || c.property == AnimProperty::ColorG ||
                               c.property == AnimProperty::ColorB || c.property == AnimProperty::ColorA ||
                               c.property == AnimProperty::Sprite;
    if (!needsRenderer) continue;
    b.sprite = t->gameObject()->GetComponent<SpriteRenderer>();
    // The UI graphic is looked up only when there is no SpriteRenderer, so on an object that has
    // both, the SpriteRenderer is animated.
    if (!b.sprite) b.graphic = t->gameObject()->GetComponent<Graphic>();
    if (!b.sprite && !b.graphic)
      WarnOnce("renderer " + c.path,
               fmt::format("Animator on \"{}\": the clip \"{}\" animates the colour or sprite of \"{}\", which has no "
                           "SpriteRenderer or UI graphic",
                           gameObject()->name(), st.clip->path, c.path.empty() ? gameObject()->name() : c.path));
  }
}

bool Animator::StepInterrupted(uint64_t generation) const {
  // True when a step may not go on: the animator was destroyed, entered a state, reloaded, or was
  // switched off. The destroyed test must come first, since the last one goes through the game
  // object.
  return IsDestroyed() || generation != generation_ || !enabled() || !gameObject()->activeInHierarchy();
}

// Writes the curves of the current state at time t, in file order, so of two curves on the same
// property the later one wins. Returns false when waking or hiding an object interrupted the step;
// the caller must then leave the state alone.
bool Animator::ApplyCurves(double t) {
  const auto ctl = ctl_;  // kept alive even if a woken component changes the controller
  const auto& st = ctl->states[static_cast<size_t>(state_)];
  const AnimationClip* clip = st.clip.get();
  if (!clip) return true;
  const uint64_t generation = generation_;
  // Turns the running time into a time within the clip. For a 2 s clip, t = 5 becomes 1 when
  // looping and 2 otherwise. A looping clip at exactly 2 shows its start again. The wrap is done
  // in double because a float would lose fractions of a second as the time grows.
  double local = std::max(t, 0.0);
  if (st.loop && clip->length > 0)
    local = std::fmod(local, static_cast<double>(clip->length));
  else
    local = std::min(local, static_cast<double>(clip->length));
  const float at = static_cast<float>(local);
  for (size_t i = 0; i < clip->curves.size() && i < bindings_.size(); ++i) {
    const AnimCurve& c = clip->curves[i];
    GameObject* o = bindings_[i].object.get();
    if (!o) continue;
    Transform& tr = o->transform();
    switch (c.property) {
      case AnimProperty::PositionX:
      case AnimProperty::PositionY:
      case AnimProperty::PositionZ: {
        // Reads the whole vector and changes one axis, so the other axes keep what earlier curves
        // or other code gave them.
        Vec3 p = tr.localPosition();
        const float v = c.Sample(at);
        (c.property == AnimProperty::PositionX ? p.x : c.property == AnimProperty::PositionY ? p.y : p.z) = v;
        tr.SetLocalPosition(p);
        break;
      }
      case AnimProperty::ScaleX:
      case AnimProperty::ScaleY:
      case AnimProperty::Scale: {
        Vec3 s = tr.localScale();
        const float v = c.Sample(at);
        // The two negative tests let "scale" pass both and set x and y, while "scale.x" and
        // "scale.y" pass one each. The z scale is left as it was.
        if (c.property != AnimProperty::ScaleY) s.x = v;
        if (c.property != AnimProperty::ScaleX) s.y = v;
        tr.SetLocalScale(s);
        break;
      }
      case AnimProperty::RotationZ:
        tr.SetLocalRotation(c.Sample(at));
        break;
      case AnimProperty::Active: {
        const bool on = c.Sample(at) >= 0.5f;
        // Calling SetActive only on a change keeps components from being woken, and the step from
        // being checked, in each frame of a held value.
        if (o->activeSelf() != on) {
          o->SetActive(on);  // may wake components, which may do anything
          // The woken code may have entered another state, which rebuilds bindings_, so the loop
          // must not go on with the old clip.
          if (StepInterrupted(generation)) return false;
        }
        break;
      }
      case AnimProperty::ColorR:
      case AnimProperty::ColorG:
      case AnimProperty::ColorB:
      case AnimProperty::ColorA: {
        Color* col = nullptr;
        if (auto* s = bindings_[i].sprite.get()) col = &s->color;
        else if (auto* g = bindings_[i].graphic.get()) col = &g->color;
        if (!col) break;
        const float v = c.Sample(at);
        switch (c.property) {
          case AnimProperty::ColorR: col->r = v; break;
          case AnimProperty::ColorG: col->g = v; break;
          case AnimProperty::ColorB: col->b = v; break;
          default: col->a = v; break;
        }
        break;
      }
      case AnimProperty::Sprite: {
        // Takes the key itself, not a sampled number. Before the first key this is index 0, so the
        // first picture shows from the start.
        const AnimKey& k = c.keys[c.KeyAt(at)];
        if (k.keepSprite) break;
        if (auto* s = bindings_[i].sprite.get()) s->sprite = k.sprite;
        else if (auto* img = dynamic_cast<Image*>(bindings_[i].graphic.get())) img->sprite = k.sprite;
        break;
      }
    }
  }
  return true;
}

// Calls the events whose time lies in (t0, t1], or in [t0, t1] when closedStart is set, as on the
// first step of a state, where both ends are 0 and an event at 0 must still fire. Returns false as
// soon as an event interrupts the step, and the remaining events are dropped.
bool Animator::FireEvents(double t0, double t1, bool closedStart) {
  // Keeps the clip alive even if an event changes the controller.
  const auto ctl = ctl_;
  const auto& st = ctl->states[static_cast<size_t>(state_)];
  const auto clip = st.clip;
  if (!clip || clip->events.empty()) return true;
  // Most passes one long frame fires events for.
  constexpr double kMaxPasses = 64;
  const uint64_t generation = generation_;
  const bool loop = st.loop && clip->length > 0;
  const double length = clip->length;
  // Every event of every pass has one absolute time, computed the same way in every step, so each falls into
  // exactly one step's interval (t0, t1] however the frames cut the timeline. One extra pass on each side covers
  // rounding in the pass numbers.
  double first = 0, last = 0;
  if (loop) {
    // With length 1, t0 = 0.9 and t1 = 2.1, the passes run from 0 to 3. An event at 0.5 has the
    // times 0.5, 1.5, 2.5 and 3.5, and only 1.5 lies in the interval.
    first = std::max(0.0, std::floor(t0 / length) - 1);
    // The cap counts from the start of the interval, so a very long frame fires its earliest
    // passes and leaves out the later ones.
    last = std::min(std::floor(t1 / length) + 1, first + kMaxPasses + 2);
  }
  auto& registry = Runtime::Current().registry();
  for (double pass = first; pass <= last; ++pass) {
    for (const AnimEvent& e : clip->events) {
      // A clip that does not loop has the single pass 0. Its time runs on beyond the length, so
      // its events are not met a second time.
      const double at = loop ? pass * length + e.time : e.time;
      if (closedStart ? at < t0 : at <= t0) continue;
      if (at > t1) break;  // events are sorted: the rest of this pass is later
      if (!registry.InvokeOnObject(*gameObject(), e.method, e.arg))
        WarnOnce("event " + e.method, fmt::format("Animator on \"{}\": the event \"{}\" of the clip \"{}\" has no "
                                                  "receiver (no component of the object has that method)",
                                                  gameObject()->name(), e.method, clip->path));
      if (StepInterrupted(generation)) return false;
    }
  }
  return true;
}

// Tells whether the step reached the exit time, given in clip lengths. Without a loop it stays
// reached from then on, so a condition fulfilled later can still take the transition. With a loop
// it is true just in the steps that cross an exit point, and the conditions have to hold in that
// step.
bool Animator::ExitReached(float exitTime, double t0, double t1, bool closedStart) const {
  const auto& st = ctl_->states[static_cast<size_t>(state_)];
  if (currentClipLength() <= 0) return true;
  const double n0 = Normalized(t0), n1 = Normalized(t1);
  if (!st.loop) return n1 >= exitTime;
  // Exit points e, e + 1, e + 2, ...: reached in the step whose interval holds one of them.
  const double k = std::floor(n1 - exitTime);
  // Looks one point to each side of the estimate to absorb rounding. With exit time 0.75 and a
  // step from 1.7 to 1.8, k is 1, the points 0.75, 1.75 and 2.75 are tried, and 1.75 matches.
  // Starting at 0 or above keeps points before the first one out.
  for (double j = std::max(0.0, k - 1); j <= k + 1; ++j) {
    const double p = exitTime + j;
    if ((closedStart ? p >= n0 : p > n0) && p <= n1) return true;
  }
  return false;
}

// Returns the index of the transition to take, or -1. The first round looks at those from "any"
// and the second at those from the current state, so "any" wins over a state's own; within a round
// the file order decides.
int Animator::FindTransition(double t0, double t1, bool closedStart) const {
  for (int round = 0; round < 2; ++round)
    for (size_t i = 0; i < ctl_->transitions.size(); ++i) {
      const auto& tr = ctl_->transitions[i];
      if (round == 0 ? tr.from != -1 : tr.from != state_) continue;
      // Keeps an "any" transition from restarting its own target for as long as its conditions
      // hold. A transition that names the same state as from and to is not affected.
      if (tr.from == -1 && static_cast<int>(tr.to) == state_) continue;
      if (tr.exitTime && !ExitReached(*tr.exitTime, t0, t1, closedStart)) continue;
      const bool holds = std::all_of(tr.conditions.begin(), tr.conditions.end(),
                                     [&](const AnimatorController::Condition& c) { return params_[c.param] == c.is; });
      if (holds) return static_cast<int>(i);
    }
  return -1;
}

// Runs one step: time, curves, events, then one transition at most. Curves come before events so
// that a called method sees the objects as they are at the new time.
void Animator::Evaluate(float dt) {
  EnsureLoaded();
  // Written as a negation so that a NaN is refused along with zero and negative times. At a delta
  // of 0 nothing is written and no transition is taken.
  if (!ctl_ || state_ < 0 || !(dt > 0)) return;
  const auto ctl = ctl_;  // events may change the controller; this step's data stays alive
  const auto& st = ctl->states[static_cast<size_t>(state_)];
  const uint64_t generation = generation_;
  const double t0 = time_;
  // Remembers that this is the state's first step before the flag is cleared, because the interval
  // must then include its start.
  const bool closed = fresh_;
  if (fresh_)
    fresh_ = false;  // the first step of a state shows its time 0
  else
    time_ = t0 + static_cast<double>(dt) * std::max(speed, 0.0f) * st.speed;
  const double t1 = time_;
  if (!ApplyCurves(t1) || !FireEvents(t0, t1, closed)) return;
  if (StepInterrupted(generation)) return;

  const int next = FindTransition(t0, t1, closed);
  if (next < 0) return;
  const auto& tr = ctl->transitions[static_cast<size_t>(next)];
  // Uses up only the triggers that the taken transition names; others stay set for a later step.
  // This comes before the new state's events run, so a trigger set by one of them survives.
  for (auto& c : tr.conditions)
    if (ctl->parameters[c.param].type == AnimatorController::ParamType::Trigger) params_[c.param] = false;
  Enter(tr.to);
  // Enter asks for a first step at time 0, but that step is done right here, so the new state
  // shows in the same frame. Left set, the flag would fire the events at 0 again in the next
  // frame.
  fresh_ = false;
  // The new state begins at 0 and does not inherit the time by which the old one overshot its
  // exit. Its transitions are looked at from the next evaluation on.
  if (ApplyCurves(0)) FireEvents(0, 0, true);
}

// Besides registering the component type, this calls WorldFor for its side effect of adding the
// late step. The returned pointer can be dropped because the step's lambda holds the world.
void RegisterAnimationComponents(Registry& registry) {
  registry.Add<Animator>("Animator");
  // The step is added to the runtime whose registry this is, while it is being built; an animator that wakes in a
  // runtime without it (a registry filled by hand) adds it then.
  if (Runtime* rt = Runtime::CurrentOrNull(); rt && &rt->registry() == &registry) animator_detail::WorldFor(*rt);
}

}  // namespace rt
