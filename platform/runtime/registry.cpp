/*
 * Turns JSON values into component fields, copies those fields when an object is cloned, and calls
 * component methods by name. A load goes from a FieldDesc to the codec of the field's type, which
 * writes the member or reports through LoadContext::Error; object paths are resolved with the
 * context's findObject. Copies use the same codecs, and CloneContext::Map swaps references into
 * the copied subtree for their copies, so its maps must be filled before fields are copied. The
 * registry owns the type descriptions, and its name and type indexes point into them. Bound calls
 * find their MethodDesc through the component's description and run it inside Runtime::Guard.
 */
#include "platform/runtime/registry.h"

#include <cmath>

#include "platform/runtime/runtime.h"

namespace rt {

// ---- MethodArg ----

int MethodArg::AsInt() const {
  if (auto* i = std::get_if<int>(&value)) return *i;
  // The cast drops the fraction, so 2.9 gives 2 and -2.9 gives -2. Strings, objects and an empty
  // argument fall through to 0.
  if (auto* f = std::get_if<float>(&value)) return static_cast<int>(*f);
  if (auto* b = std::get_if<bool>(&value)) return *b ? 1 : 0;
  return 0;
}
float MethodArg::AsFloat() const {
  if (auto* f = std::get_if<float>(&value)) return *f;
  if (auto* i = std::get_if<int>(&value)) return static_cast<float>(*i);
  return 0;
}
std::string MethodArg::AsString() const {
  if (auto* s = std::get_if<std::string>(&value)) return *s;
  // Of the other types only int is formatted; a float, bool or object reads as an empty string.
  if (auto* i = std::get_if<int>(&value)) return std::to_string(*i);
  return {};
}
bool MethodArg::AsBool() const {
  if (auto* b = std::get_if<bool>(&value)) return *b;
  // Numbers are tested after AsInt has truncated them, so 1.5 is true but 0.5 is false, and a
  // string is false whatever its text.
  return AsInt() != 0;
}
GameObject* MethodArg::AsObject() const {
  // The Ref is weak, so an argument whose object was destroyed after binding arrives as null.
  if (auto* r = std::get_if<Ref<GameObject>>(&value)) return r->get();
  return nullptr;
}

// ---- contexts ----

void LoadContext::Error(std::string_view message) {
  // Nothing here sets ok back to true, so one error marks the whole load as failed even though
  // binding goes on and can report more.
  ok = false;
  if (where.empty())
    LogErrorf("{}: {}", file, message);
  else
    LogErrorf("{}: {}: {}", file, where, message);
}

GameObject* CloneContext::Map(GameObject* o) const {
  if (!o) return nullptr;
  auto it = objects.find(o);
  // An object outside the copied subtree is not in the map and is returned as it is, so a clone
  // keeps pointing at the same outside object.
  return it == objects.end() ? o : it->second;
}
Component* CloneContext::Map(Component* c) const {
  if (!c) return nullptr;
  auto it = components.find(c);
  return it == components.end() ? c : it->second;
}

// ---- codecs ----

namespace registry_detail {
// Reads an array of minN to maxN numbers, or an object with x, y, z, into out. Elements that the
// input does not give keep the value the caller put there. On failure out may be partly written,
// so callers pass a scratch array. maxN may be at most 3, the length of the names table.
bool ReadFloats(const Json& j, float* out, size_t minN, size_t maxN, LoadContext& ctx, const char* what) {
  if (j.is_array()) {
    if (j.size() < minN || j.size() > maxN) {
      ctx.Error(fmt::format("expected {} with {} to {} numbers, found {}", what, minN, maxN, j.size()));
      return false;
    }
    for (size_t i = 0; i < j.size(); ++i) {
      if (!j[i].is_number()) {
        ctx.Error(fmt::format("expected {}: element {} is not a number", what, i));
        return false;
      }
      out[i] = j[i].get<float>();
    }
    return true;
  }
  if (j.is_object()) {
    const char* names[] = {"x", "y", "z"};
    for (size_t i = 0; i < maxN; ++i)
      if (j.contains(names[i])) {
        if (!j[names[i]].is_number()) {
          ctx.Error(fmt::format("expected {}: \"{}\" is not a number", what, names[i]));
          return false;
        }
        out[i] = j[names[i]].get<float>();
      }
    // Absent names are no error here and minN is not checked: an empty object succeeds and changes
    // nothing.
    return true;
  }
  ctx.Error(fmt::format("expected {} ([x, y] or {{\"x\":..}}), found {}", what, j.type_name()));
  return false;
}
}  // namespace registry_detail

void FieldCodec<Vec2>::Load(const Json& j, Vec2& out, LoadContext& ctx) {
  // Starts from the current value so that the object form can set one axis: {"x": 5} on (1, 2)
  // gives (5, 2).
  float v[2] = {out.x, out.y};
  if (registry_detail::ReadFloats(j, v, 2, 2, ctx, "a 2D vector")) out = {v[0], v[1]};
}

void FieldCodec<Vec3>::Load(const Json& j, Vec3& out, LoadContext& ctx) {
  // Unlike x and y, z starts at 0, so [1, 2] gives (1, 2, 0) whatever z was before.
  float v[3] = {out.x, out.y, 0};
  if (registry_detail::ReadFloats(j, v, 2, 3, ctx, "a 3D vector")) out = {v[0], v[1], v[2]};
}

void FieldCodec<Color>::Load(const Json& j, Color& out, LoadContext& ctx) {
  if (j.is_string()) {
    auto c = Color::FromHex(j.get<std::string>());
    if (!c) return ctx.Error("expected a colour \"#RRGGBB\" or \"#RRGGBBAA\", found \"" + j.get<std::string>() + "\"");
    out = *c;
    return;
  }
  if (j.is_array() && (j.size() == 3 || j.size() == 4)) {
    // Alpha defaults to 1, so [1, 0, 0] is opaque red. Channels are stored as given, without
    // clamping to 0..1.
    float v[4] = {1, 1, 1, 1};
    for (size_t i = 0; i < j.size(); ++i) {
      if (!j[i].is_number()) return ctx.Error("expected a colour: channel is not a number");
      v[i] = j[i].get<float>();
    }
    out = {v[0], v[1], v[2], v[3]};
    return;
  }
  ctx.Error("expected a colour (\"#RRGGBB\" or [r, g, b, a]), found " + std::string(j.type_name()));
}

namespace registry_detail {
GameObject* ResolveObjectRef(const Json& j, LoadContext& ctx) {
  std::string path;
  if (j.is_string())
    path = j.get<std::string>();
  else if (j.is_object() && j.contains("ref") && j["ref"].is_string())
    path = j["ref"].get<std::string>();
  else {
    ctx.Error("expected a reference {\"ref\": \"Root/Child\"}, found " + std::string(j.type_name()));
    return nullptr;
  }
  // A context without findObject resolves no path, so each reference then ends in the error below.
  GameObject* o = ctx.findObject ? ctx.findObject(path) : nullptr;
  if (!o) ctx.Error("no object at path \"" + path + "\"");
  return o;
}
}  // namespace registry_detail

void FieldCodec<Ref<GameObject>>::Load(const Json& j, Ref<GameObject>& out, LoadContext& ctx) {
  if (j.is_null()) {
    out.Reset();
    return;
  }
  GameObject* o = registry_detail::ResolveObjectRef(j, ctx);
  // A failed lookup empties the field instead of keeping its earlier target.
  out = o ? Ref<GameObject>(o) : Ref<GameObject>();
}

void FieldCodec<Ref<GameObject>>::Copy(Ref<GameObject>& d, const Ref<GameObject>& s, CloneContext& c) {
  GameObject* o = s.get();
  // A destroyed source gives a never-set Ref, not a destroyed one, so IsDestroyed is false on the
  // copy.
  d = o ? Ref<GameObject>(c.Map(o)) : Ref<GameObject>();
}

// Returns the first live component of the object that passes matches, in component order. The want
// type serves only the error message; the actual type test is the dynamic_cast inside matches.
Component* ResolveComponentRef(const Json& j, LoadContext& ctx, const std::type_info& want,
                               const std::function<bool(Component*)>& matches) {
  GameObject* o = registry_detail::ResolveObjectRef(j, ctx);
  if (!o) return nullptr;
  std::string typeName;
  if (j.is_object() && j.contains("component") && j["component"].is_string()) typeName = j["component"].get<std::string>();
  for (auto& c : o->components()) {
    if (c->IsDestroyed()) continue;
    // The name must be equal to the registered one; a derived type registered under another name
    // does not pass.
    if (!typeName.empty() && c->typeName() != typeName) continue;
    if (matches(c.get())) return c.get();
  }
  ctx.Error(fmt::format("object \"{}\" has no component {}", o->name(), typeName.empty() ? want.name() : typeName));
  return nullptr;
}

// Members are written as they are read, so an error part way leaves the earlier ones set; callers
// learn of it through ctx.ok.
void FieldCodec<PersistentCall>::Load(const Json& j, PersistentCall& out, LoadContext& ctx) {
  if (!j.is_object()) return ctx.Error("expected a call {\"target\":..,\"method\":..}, found " + std::string(j.type_name()));
  if (!j.contains("method") || !j["method"].is_string()) return ctx.Error("a call needs a \"method\" name");
  out.method = j["method"].get<std::string>();
  if (j.contains("component")) {
    if (!j["component"].is_string()) return ctx.Error("\"component\" must be a type name");
    out.component = j["component"].get<std::string>();
  }
  if (!j.contains("target")) return ctx.Error("a call needs a \"target\" object");
  if (GameObject* o = registry_detail::ResolveObjectRef(j["target"], ctx)) out.target = o;
  if (j.contains("arg")) {
    const Json& a = j["arg"];
    if (a.is_boolean()) out.arg.value = a.get<bool>();
    else if (a.is_number_integer()) out.arg.value = a.get<int>();
    else if (a.is_number()) out.arg.value = a.get<float>();
    else if (a.is_string()) out.arg.value = a.get<std::string>();
    else if (a.is_object()) {
      if (GameObject* o = registry_detail::ResolveObjectRef(a, ctx)) out.arg.value = Ref<GameObject>(o);
    } else if (!a.is_null())
      ctx.Error("unsupported call argument of type " + std::string(a.type_name()));
  }
}

void FieldCodec<PersistentCall>::Copy(PersistentCall& d, const PersistentCall& s, CloneContext& c) {
  d.component = s.component;
  d.method = s.method;
  d.target = s.target ? Ref<GameObject>(c.Map(s.target.get())) : Ref<GameObject>();
  d.arg = s.arg;
  // The plain copy above still refers to the source's object, so an object argument is remapped in
  // a second step, like the target.
  if (auto* r = std::get_if<Ref<GameObject>>(&s.arg.value))
    d.arg.value = r->get() ? Ref<GameObject>(c.Map(r->get())) : Ref<GameObject>();
}

// ---- TypeDesc / Registry ----

const FieldDesc* TypeDesc::FindField(std::string_view n) const {
  for (auto& f : fields)
    if (f.name == n) return &f;
  return nullptr;
}
const MethodDesc* TypeDesc::FindMethod(std::string_view n) const {
  for (auto& m : methods)
    if (m.name == n) return &m;
  return nullptr;
}

TypeDesc& Registry::Insert(std::unique_ptr<TypeDesc> d) {
  TypeDesc* raw = d.get();
  if (auto it = byName_.find(raw->name); it != byName_.end()) {
    // Registering again replaces the description (tests register their own types repeatedly).
    *it->second = std::move(*d);
    // The description was overwritten in place, so pointers to it held by components and callers
    // stay valid. The name may now stand for another C++ type, which needs its own index entry.
    byType_[it->second->type] = it->second;
    return *it->second;
  }
  // Each description sits in its own allocation, so growing types_ moves only the owning pointers
  // and the raw pointers in both maps stay good.
  types_.push_back(std::move(d));
  byName_[raw->name] = raw;
  byType_[raw->type] = raw;
  return *raw;
}

const TypeDesc* Registry::Find(std::string_view name) const {
  auto it = byName_.find(std::string(name));
  return it == byName_.end() ? nullptr : it->second;
}
const TypeDesc* Registry::Find(std::type_index type) const {
  auto it = byType_.find(type);
  return it == byType_.end() ? nullptr : it->second;
}

std::unique_ptr<Component> Registry::Make(std::string_view name) const {
  const TypeDesc* d = Find(name);
  // A type that is abstract or has no default constructor is registered without a factory and
  // gives null here, as an unknown name does.
  if (!d || !d->make) return nullptr;
  auto c = d->make();
  c->type_ = d;
  return c;
}

bool Registry::Invoke(Component& c, std::string_view method, const MethodArg& arg) const {
  const TypeDesc* d = c.typeDesc();
  const MethodDesc* m = d ? d->FindMethod(method) : nullptr;
  if (!m) {
    LogErrorf("{} on \"{}\" has no method \"{}\"", c.typeName(), c.gameObject() ? c.gameObject()->name() : "?", method);
    return false;
  }
  // True means that the method was found and handed to Guard; it says nothing about how the call
  // went.
  Runtime::Guard("bound method", [&] { m->call(c, arg); });
  return true;
}

bool Registry::InvokeOnObject(GameObject& o, std::string_view method, const MethodArg& arg) const {
  bool any = false;
  // Goes by index and reads the size again on each pass, because a called method may add
  // components to this object and that would invalidate iterators.
  for (size_t i = 0; i < o.components().size(); ++i) {
    Component* c = o.components()[i].get();
    if (c->IsDestroyed()) continue;
    const TypeDesc* d = c->typeDesc();
    if (const MethodDesc* m = d ? d->FindMethod(method) : nullptr) {
      Runtime::Guard("bound method", [&] { m->call(*c, arg); });
      any = true;
    }
  }
  return any;
}

void Registry::Invoke(const PersistentCall& call) const {
  GameObject* o = call.target.get();
  if (!o) {
    if (call.target.IsDestroyed()) return;  // its target is gone: nothing to call
    LogErrorf("A bound call to \"{}\" has no target", call.method);
    return;
  }
  for (size_t i = 0; i < o->components().size(); ++i) {
    Component* c = o->components()[i].get();
    if (c->IsDestroyed()) continue;
    // With a component name, others are skipped even if they have the method; without one, the
    // first live component that has it gets the call and the search ends.
    if (!call.component.empty() && c->typeName() != call.component) continue;
    const TypeDesc* d = c->typeDesc();
    if (const MethodDesc* m = d ? d->FindMethod(call.method) : nullptr) {
      Runtime::Guard("bound method", [&] { m->call(*c, call.arg); });
      return;
    }
  }
  LogErrorf("\"{}\" has no component{}{} with a method \"{}\"", o->name(), call.component.empty() ? "" : " ",
            call.component, call.method);
}

void Registry::Invoke(const std::vector<PersistentCall>& calls) const {
  // Copy first: a call may rebuild the list it came from (a dialog destroying its own buttons).
  auto copy = calls;
  for (auto& c : copy) Invoke(c);
}

}  // namespace rt
