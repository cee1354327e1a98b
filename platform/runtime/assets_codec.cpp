// Resource-valued fields of scene and template files.
#include "platform/runtime/registry.h"
#include "platform/runtime/runtime.h"

namespace rt {

// Returns an empty string after reporting a malformed value, so callers take empty to mean "no
// usable path".
std::string registry_detail::ResourcePathField(const Json& j, const char* key, LoadContext& ctx) {
  if (j.is_object() && j.contains(key) && j[key].is_string()) return j[key].get<std::string>();
  ctx.Error(fmt::format("expected {{\"{}\": \"path\"}}, found {}", key, j.dump()));
  return {};
}

template <class A>
  requires(std::is_same_v<A, SpriteAsset> || std::is_same_v<A, AudioClip> || std::is_same_v<A, FontAsset>)
void FieldCodec<std::shared_ptr<A>>::Load(const Json& j, std::shared_ptr<A>& out, LoadContext& ctx) {
  if (j.is_null()) {
    out.reset();
    return;
  }
  std::string path = registry_detail::ResourcePathField(j, Key(), ctx);
  // An empty path leaves the field as it was, whereas JSON null above clears it.
  if (path.empty()) return;
  auto& res = Runtime::Current().resources();
  if constexpr (std::is_same_v<A, SpriteAsset>) out = res.LoadSprite(path);
  else if constexpr (std::is_same_v<A, AudioClip>) out = res.LoadClip(path);
  else out = res.LoadFont(path);
  // A missing resource has been logged by the loader; the field stays empty and the scene goes on.
}

// The template body lives in this file, so other files can only link against the instantiations
// listed here. Another asset type needs a line here as well as an entry in the requires clause and
// a loading branch.
template struct FieldCodec<std::shared_ptr<SpriteAsset>>;
template struct FieldCodec<std::shared_ptr<AudioClip>>;
template struct FieldCodec<std::shared_ptr<FontAsset>>;

// A direct object reference wins over the path. The path is looked up at call time, and the result
// is null when there is neither a path nor a runtime.
GameObject* Prefab::Get() const {
  if (GameObject* o = object.get()) return o;
  if (path.empty()) return nullptr;
  auto* rt = Runtime::CurrentOrNull();
  return rt ? rt->LoadTemplate(path) : nullptr;
}

void FieldCodec<Prefab>::Load(const Json& j, Prefab& out, LoadContext& ctx) {
  // Clearing both members first means a reload never keeps an old path beside a new object.
  out = Prefab{};
  if (j.is_null()) return;
  if (j.is_object() && j.contains("template")) {
    out.path = registry_detail::ResourcePathField(j, "template", ctx);
    return;
  }
  FieldCodec<Ref<GameObject>>::Load(j, out.object, ctx);
}

void FieldCodec<Prefab>::Copy(Prefab& d, const Prefab& s, CloneContext& c) {
  d.path = s.path;
  FieldCodec<Ref<GameObject>>::Copy(d.object, s.object, c);
}

}  // namespace rt
