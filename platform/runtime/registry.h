#pragma once
// Component registry: type names to factories, field binders and callable method names.
//
// A component class describes itself with a static Reflect function:
//
//   struct Card : rt::Component {
//     float FinalScale = 1;
//     rt::Ref<rt::GameObject> Back;
//     void Flip();
//     static void Reflect(auto& t) {
//       t.Field("FinalScale", &Card::FinalScale);
//       t.Field("Back", &Card::Back);
//       t.Method("Flip", &Card::Flip);
//     }
//   };
//   registry.Add<Card>("Card");
//
// Fields are bound from scene and template files (see scene_file.h for the format) and copied when an object is
// instantiated, with references into the copied subtree remapped to the copies. Methods can be bound to button
// clicks and animation events by name, with an optional argument.
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <variant>
#include <vector>

#include "platform/runtime/log.h"
#include "platform/runtime/object.h"

namespace rt {

using Json = nlohmann::json;

// Argument of a bound method call (button clicks, animation events).
struct MethodArg {
  std::variant<std::monostate, int, float, std::string, bool, Ref<GameObject>> value;
  bool empty() const { return std::holds_alternative<std::monostate>(value); }
  int AsInt() const;
  float AsFloat() const;
  std::string AsString() const;
  bool AsBool() const;
  GameObject* AsObject() const;
};

// Where a value comes from while a file is bound, for error messages naming the file and the place.
struct LoadContext {
  std::string file;
  std::string where;  // "Canvas/Button > Button.onClick"
  std::function<GameObject*(std::string_view path)> findObject;
  bool ok = true;
  void Error(std::string_view message);
};

// Remapping of references while copying a subtree.
struct CloneContext {
  std::unordered_map<const GameObject*, GameObject*> objects;
  std::unordered_map<const Component*, Component*> components;
  GameObject* Map(GameObject* o) const;
  Component* Map(Component* c) const;
};

struct FieldDesc {
  std::string name;
  std::function<void(Component&, const Json&, LoadContext&)> load;
  std::function<void(Component& dst, const Component& src, CloneContext&)> copy;
};

struct MethodDesc {
  std::string name;
  std::function<void(Component&, const MethodArg&)> call;
};

struct TypeDesc {
  std::string name;
  std::type_index type = typeid(void);
  std::function<std::unique_ptr<Component>()> make;
  std::vector<FieldDesc> fields;
  std::vector<MethodDesc> methods;
  const FieldDesc* FindField(std::string_view n) const;
  const MethodDesc* FindMethod(std::string_view n) const;
};

// ---- value codecs: how each field type is read from JSON and copied ----

template <class M, class = void>
struct FieldCodec;  // no codec: a compile error names the unsupported field type

template <class M>
  requires(std::is_arithmetic_v<M> && !std::is_same_v<M, bool>)
struct FieldCodec<M> {
  static void Load(const Json& j, M& out, LoadContext& ctx) {
    if (!j.is_number()) return ctx.Error("expected a number, found " + std::string(j.type_name()));
    out = j.get<M>();
  }
  static void Copy(M& d, const M& s, CloneContext&) { d = s; }
};

template <>
struct FieldCodec<bool> {
  static void Load(const Json& j, bool& out, LoadContext& ctx) {
    if (!j.is_boolean()) return ctx.Error("expected true or false, found " + std::string(j.type_name()));
    out = j.get<bool>();
  }
  static void Copy(bool& d, const bool& s, CloneContext&) { d = s; }
};

template <class E>
  requires std::is_enum_v<E>
struct FieldCodec<E> {
  static void Load(const Json& j, E& out, LoadContext& ctx) {
    if (!j.is_number_integer()) return ctx.Error("expected an integer (enum), found " + std::string(j.type_name()));
    out = static_cast<E>(j.get<int>());
  }
  static void Copy(E& d, const E& s, CloneContext&) { d = s; }
};

template <>
struct FieldCodec<std::string> {
  static void Load(const Json& j, std::string& out, LoadContext& ctx) {
    if (!j.is_string()) return ctx.Error("expected a string, found " + std::string(j.type_name()));
    out = j.get<std::string>();
  }
  static void Copy(std::string& d, const std::string& s, CloneContext&) { d = s; }
};

template <>
struct FieldCodec<Vec2> {
  static void Load(const Json& j, Vec2& out, LoadContext& ctx);
  static void Copy(Vec2& d, const Vec2& s, CloneContext&) { d = s; }
};
template <>
struct FieldCodec<Vec3> {
  static void Load(const Json& j, Vec3& out, LoadContext& ctx);
  static void Copy(Vec3& d, const Vec3& s, CloneContext&) { d = s; }
};
template <>
struct FieldCodec<Color> {
  static void Load(const Json& j, Color& out, LoadContext& ctx);
  static void Copy(Color& d, const Color& s, CloneContext&) { d = s; }
};

// {"ref": "Root/Child/Grandchild"} or null.
template <>
struct FieldCodec<Ref<GameObject>> {
  static void Load(const Json& j, Ref<GameObject>& out, LoadContext& ctx);
  static void Copy(Ref<GameObject>& d, const Ref<GameObject>& s, CloneContext& c);
};

Component* ResolveComponentRef(const Json& j, LoadContext& ctx, const std::type_info& want,
                               const std::function<bool(Component*)>& matches);

// {"ref": "Root/Child", "component": "TypeName"}; without "component", the first component of the field's type.
template <class T>
  requires std::is_base_of_v<Component, T>
struct FieldCodec<Ref<T>> {
  static void Load(const Json& j, Ref<T>& out, LoadContext& ctx) {
    if (j.is_null()) {
      out.Reset();
      return;
    }
    Component* c = ResolveComponentRef(j, ctx, typeid(T), [](Component* x) { return dynamic_cast<T*>(x) != nullptr; });
    out = c ? Ref<T>(dynamic_cast<T*>(c)) : Ref<T>();
  }
  static void Copy(Ref<T>& d, const Ref<T>& s, CloneContext& c) {
    T* src = s.get();
    d = src ? Ref<T>(static_cast<T*>(c.Map(src))) : Ref<T>();
  }
};

template <class X>
struct FieldCodec<std::vector<X>> {
  static void Load(const Json& j, std::vector<X>& out, LoadContext& ctx) {
    if (!j.is_array()) return ctx.Error("expected an array, found " + std::string(j.type_name()));
    out.clear();
    out.resize(j.size());
    std::string base = ctx.where;
    for (size_t i = 0; i < j.size(); ++i) {
      ctx.where = base + "[" + std::to_string(i) + "]";
      FieldCodec<X>::Load(j[i], out[i], ctx);
    }
    ctx.where = base;
  }
  static void Copy(std::vector<X>& d, const std::vector<X>& s, CloneContext& c) {
    d.clear();
    d.resize(s.size());
    for (size_t i = 0; i < s.size(); ++i) FieldCodec<X>::Copy(d[i], s[i], c);
  }
};


// Plain records with their own Reflect (configuration rows set in the scene).
template <class S>
class StructBuilder {
 public:
  struct Entry {
    std::string name;
    std::function<void(S&, const Json&, LoadContext&)> load;
    std::function<void(S&, const S&, CloneContext&)> copy;
  };
  template <class M>
  StructBuilder& Field(std::string name, M S::*member) {
    entries.push_back({std::move(name),
                       [member](S& s, const Json& j, LoadContext& ctx) { FieldCodec<M>::Load(j, s.*member, ctx); },
                       [member](S& d, const S& s, CloneContext& ctx) { FieldCodec<M>::Copy(d.*member, s.*member, ctx); }});
    return *this;
  }
  std::vector<Entry> entries;
};

template <class S>
  requires requires(StructBuilder<S>& b) { S::Reflect(b); }
struct FieldCodec<S> {
  static const StructBuilder<S>& Fields() {
    static const StructBuilder<S> b = [] {
      StructBuilder<S> x;
      S::Reflect(x);
      return x;
    }();
    return b;
  }
  static void Load(const Json& j, S& out, LoadContext& ctx) {
    if (!j.is_object()) return ctx.Error("expected an object, found " + std::string(j.type_name()));
    const auto& b = Fields();
    std::string base = ctx.where;
    for (auto it = j.begin(); it != j.end(); ++it) {
      bool known = false;
      for (auto& e : b.entries)
        if (e.name == it.key()) {
          ctx.where = base + "." + it.key();
          e.load(out, it.value(), ctx);
          known = true;
        }
      if (!known) {
        ctx.where = base;
        ctx.Error("unknown field \"" + it.key() + "\"");
      }
    }
    ctx.where = base;
  }
  static void Copy(S& d, const S& s, CloneContext& c) {
    for (auto& e : Fields().entries) e.copy(d, s, c);
  }
};

// ---- builders ----

template <class T>
class TypeBuilder {
 public:
  explicit TypeBuilder(TypeDesc& d) : d_(d) {}

  template <class C, class M>
    requires std::is_base_of_v<C, T>
  TypeBuilder& Field(std::string name, M C::*member) {
    FieldDesc f;
    f.name = std::move(name);
    f.load = [member](Component& c, const Json& j, LoadContext& ctx) {
      FieldCodec<M>::Load(j, static_cast<T&>(c).*member, ctx);
    };
    f.copy = [member](Component& dst, const Component& src, CloneContext& ctx) {
      FieldCodec<M>::Copy(static_cast<T&>(dst).*member, static_cast<const T&>(src).*member, ctx);
    };
    d_.fields.push_back(std::move(f));
    return *this;
  }

  template <class C>
    requires std::is_base_of_v<C, T>
  TypeBuilder& Method(std::string name, void (C::*fn)()) {
    d_.methods.push_back({std::move(name), [fn](Component& c, const MethodArg&) { (static_cast<T&>(c).*fn)(); }});
    return *this;
  }
  template <class C, class A>
    requires std::is_base_of_v<C, T>
  TypeBuilder& Method(std::string name, void (C::*fn)(A)) {
    using P = std::remove_cvref_t<A>;
    d_.methods.push_back({std::move(name), [fn](Component& c, const MethodArg& a) {
                            T& t = static_cast<T&>(c);
                            if constexpr (std::is_same_v<P, int>) (t.*fn)(a.AsInt());
                            else if constexpr (std::is_same_v<P, float>) (t.*fn)(a.AsFloat());
                            else if constexpr (std::is_same_v<P, bool>) (t.*fn)(a.AsBool());
                            else if constexpr (std::is_same_v<P, std::string>) (t.*fn)(a.AsString());
                            else if constexpr (std::is_same_v<P, GameObject*>) (t.*fn)(a.AsObject());
                            else static_assert(sizeof(P) == 0, "unsupported bound-method argument type");
                          }});
    return *this;
  }

 private:
  TypeDesc& d_;
};



// Button clicks and similar bindings: a target component, a method name and an optional argument.
// In a file: {"target": "Root/Child", "component": "TypeName", "method": "Name", "arg": value}; without
// "component", the first component of the object that has the method is called.
struct PersistentCall {
  Ref<GameObject> target;
  std::string component;
  std::string method;
  MethodArg arg;
};
template <>
struct FieldCodec<PersistentCall> {
  static void Load(const Json& j, PersistentCall& out, LoadContext& ctx);
  static void Copy(PersistentCall& d, const PersistentCall& s, CloneContext& c);
};

class Registry {
 public:
  template <class T>
  TypeDesc& Add(std::string name) {
    static_assert(std::is_base_of_v<Component, T>);
    auto d = std::make_unique<TypeDesc>();
    d->name = std::move(name);
    d->type = typeid(T);
    if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>)
      d->make = [] { return std::make_unique<T>(); };
    TypeBuilder<T> b(*d);
    if constexpr (requires { T::Reflect(b); }) T::Reflect(b);
    return Insert(std::move(d));
  }
  const TypeDesc* Find(std::string_view name) const;
  const TypeDesc* Find(std::type_index type) const;
  // Makes a component of a registered type; null (and a log line) for unknown names.
  std::unique_ptr<Component> Make(std::string_view name) const;
  // Calls a bound method by name on a component; logs and returns false when it has no such method.
  bool Invoke(Component& c, std::string_view method, const MethodArg& arg = {}) const;
  // Calls the method on every component of the object that has it (animation events).
  bool InvokeOnObject(GameObject& o, std::string_view method, const MethodArg& arg = {}) const;
  void Invoke(const PersistentCall& call) const;
  void Invoke(const std::vector<PersistentCall>& calls) const;

 private:
  TypeDesc& Insert(std::unique_ptr<TypeDesc> d);
  std::vector<std::unique_ptr<TypeDesc>> types_;
  std::unordered_map<std::string, TypeDesc*> byName_;
  std::unordered_map<std::type_index, TypeDesc*> byType_;
};

}  // namespace rt

// ---- resources as fields ----
#include "platform/runtime/resources.h"

namespace rt {

namespace registry_detail {
std::string ResourcePathField(const Json& j, const char* key, LoadContext& ctx);
}

// {"sprite": "path"}, {"clip": "path"}, {"font": "path"}; null for none.
template <class A>
  requires(std::is_same_v<A, SpriteAsset> || std::is_same_v<A, AudioClip> || std::is_same_v<A, FontAsset>)
struct FieldCodec<std::shared_ptr<A>> {
  static constexpr const char* Key() {
    if constexpr (std::is_same_v<A, SpriteAsset>) return "sprite";
    else if constexpr (std::is_same_v<A, AudioClip>) return "clip";
    else return "font";
  }
  static void Load(const Json& j, std::shared_ptr<A>& out, LoadContext& ctx);
  static void Copy(std::shared_ptr<A>& d, const std::shared_ptr<A>& s, CloneContext&) { d = s; }
};

// A template to instantiate: a resource path {"template": "prefab/Card"} or an object of the same file
// {"ref": "Templates/Card"}.
struct Prefab {
  std::string path;
  Ref<GameObject> object;
  GameObject* Get() const;
  explicit operator bool() const { return Get() != nullptr; }
};
template <>
struct FieldCodec<Prefab> {
  static void Load(const Json& j, Prefab& out, LoadContext& ctx);
  static void Copy(Prefab& d, const Prefab& s, CloneContext& c);
};

}  // namespace rt
