/*
 * Turns scene and template JSON into live objects, and deep-copies object trees. Loading takes two
 * passes over one Builder: Build creates the objects and components and queues each new
 * component's JSON, then BindFields loads the fields once the whole tree exists, so a reference
 * may point forward in the file. LoadScene hands the finished roots to the runtime and activates
 * them; LoadTemplate parks its single root under a holder. Clone follows the same make-first,
 * fill-later order, with a CloneContext mapping originals to copies. Mistakes are reported through
 * ctx.Error and mostly cost just the affected part.
 */
#include "platform/runtime/scene_file.h"

#include <functional>

#include "platform/runtime/log.h"
#include "platform/runtime/registry.h"
#include "platform/runtime/runtime.h"

namespace rt {

namespace scene_file_detail {

// Work left for BindFields. Both pointers are borrowed: the component belongs to its object and
// the JSON to the caller's document, so the document must outlive the binding pass.
struct PendingFields {
  Component* component;
  const Json* fields;  // the component's JSON object
  std::string where;
};

struct Builder {
  Runtime& rt;
  std::string file;
  std::vector<GameObject*> roots;  // the file's roots, for reference paths
  std::vector<PendingFields> pending;
  LoadContext ctx;
  int depth = 0;

  // The lookup captures this, so a Builder must stay at one address; a copy or move would leave
  // the callback pointing at the old one.
  Builder(Runtime& r, std::string f) : rt(r), file(std::move(f)) {
    ctx.file = file;
    ctx.findObject = [this](std::string_view path) { return Find(path); };
  }

  // Matches the first path segment against the roots and leaves the rest to Transform::Find:
  // "Canvas/Back" picks root Canvas, then searches it for "Back". The first root of that name
  // decides, so a later root with the same name is not tried even if the rest of the path fails.
  GameObject* Find(std::string_view path) const {
    size_t slash = path.find('/');
    std::string_view first = path.substr(0, slash);
    for (GameObject* r : roots)
      if (r->name() == first) {
        if (slash == std::string_view::npos) return r;
        Transform* t = r->transform().Find(path.substr(slash + 1));
        return t ? t->gameObject() : nullptr;
      }
    return nullptr;
  }

  static std::string PathOf(GameObject* o) {
    std::string p = o->name();
    for (GameObject* q = o->parentObject(); q && q->parentObject(); q = q->parentObject()) p = q->name() + "/" + p;
    // Template roots live under the holder; stop below it.
    return p;
  }

  // Touches a property just when its key is present, so a node made from a template keeps the
  // copy's values for the keys it leaves out.
  void ReadTransform(const Json& n, GameObject* o, const std::string& where) {
    ctx.where = where;
    Transform& t = o->transform();
    if (n.contains("position")) {
      Vec3 p = t.localPosition();
      FieldCodec<Vec3>::Load(n["position"], p, ctx);
      t.SetLocalPosition(p);
    }
    if (n.contains("rotation")) {
      float r = t.localRotation();
      FieldCodec<float>::Load(n["rotation"], r, ctx);
      t.SetLocalRotation(r);
    }
    if (n.contains("scale")) {
      const Json& s = n["scale"];
      if (s.is_number()) {
        float v = s.get<float>();
        t.SetLocalScale({v, v, v});
      } else {
        Vec3 v = t.localScale();
        // Depth falls back to 1 instead of the inherited value: [2, 3] gives (2, 3, 1), while the
        // plain number 2 above gives (2, 2, 2).
        v.z = 1;
        FieldCodec<Vec3>::Load(s, v, ctx);
        if (s.is_array() && s.size() == 2) v.z = 1;
        t.SetLocalScale(v);
      }
    }
  }

  // Creates the object of a node (and its subtree); components are made now, their fields bound later.
  std::unique_ptr<GameObject> Build(const Json& n, const std::string& parentPath) {
    if (!n.is_object()) {
      ctx.where = parentPath;
      ctx.Error("an object node must be a JSON object");
      return nullptr;
    }
    if (!n.contains("name") || !n["name"].is_string()) {
      ctx.where = parentPath;
      ctx.Error("an object node needs a \"name\" string");
      return nullptr;
    }
    std::string name = n["name"].get<std::string>();
    std::string where = parentPath.empty() ? name : parentPath + "/" + name;
    static const char* known[] = {"name", "active", "position", "rotation", "scale", "instance", "components", "children"};
    // Unknown keys are reported but do not stop the node, so a misspelt key costs its own setting
    // and the object is still built.
    for (auto it = n.begin(); it != n.end(); ++it) {
      bool ok = false;
      for (const char* k : known) ok = ok || it.key() == k;
      if (!ok) {
        ctx.where = where;
        ctx.Error("unknown object key \"" + it.key() + "\"");
      }
    }

    std::unique_ptr<GameObject> obj;
    if (n.contains("instance")) {
      ctx.where = where;
      if (!n["instance"].is_string()) {
        ctx.Error("\"instance\" must be a template path");
      } else if (++depth > 16) {
        ctx.Error("templates nest too deeply (a template that contains itself?)");
      } else if (GameObject* t = rt.LoadTemplate(n["instance"].get<std::string>())) {
        obj = SceneFile::Clone(rt, *t);
      } else {
        ctx.Error("no template \"" + n["instance"].get<std::string>() + "\"");
      }
      if (n.contains("instance") && n["instance"].is_string()) --depth;
    }
    // A failed or absent instance falls back to an empty object, so the node's own components and
    // children still load and paths through it still resolve.
    if (!obj) obj = std::make_unique<GameObject>(name);
    // Needed for template copies, which arrive with the template root's name; reference paths use
    // the node's name.
    obj->SetName(name);
    if (n.contains("active")) {
      ctx.where = where;
      bool a = true;
      FieldCodec<bool>::Load(n["active"], a, ctx);
      obj->SetActiveSilently(a);
    }
    ReadTransform(n, obj.get(), where);

    if (n.contains("components")) {
      const Json& comps = n["components"];
      if (!comps.is_array()) {
        ctx.where = where;
        ctx.Error("\"components\" must be an array");
      } else {
        for (size_t i = 0; i < comps.size(); ++i) {
          const Json& c = comps[i];
          ctx.where = where + " > components[" + std::to_string(i) + "]";
          if (!c.is_object() || !c.contains("type") || !c["type"].is_string()) {
            ctx.Error("a component needs a \"type\" name");
            continue;
          }
          std::string type = c["type"].get<std::string>();
          auto comp = rt.registry().Make(type);
          if (!comp) {
            ctx.Error("unknown component type \"" + type + "\"");
            continue;
          }
          // Taken before the move below, which gives ownership to the object; the pending entry
          // needs the address afterwards.
          Component* raw = comp.get();
          obj->AttachComponentForClone(std::move(comp));
          pending.push_back({raw, &c, where + " > " + type});
        }
      }
    }
    if (n.contains("children")) {
      const Json& ch = n["children"];
      if (!ch.is_array()) {
        ctx.where = where;
        ctx.Error("\"children\" must be an array");
      } else {
        // A child that fails to build is dropped on its own; its siblings still load.
        for (const Json& cn : ch)
          if (auto child = Build(cn, where)) obj->AdoptChildForClone(std::move(child));
      }
    }
    return obj;
  }

  // Must run after roots is filled, as Find resolves references through it. Components copied from
  // a template are not queued here; their fields came across in Clone.
  void BindFields() {
    for (auto& p : pending) {
      const TypeDesc* d = p.component->typeDesc();
      for (auto it = p.fields->begin(); it != p.fields->end(); ++it) {
        if (it.key() == "type") continue;
        ctx.where = p.where + "." + it.key();
        const FieldDesc* f = d ? d->FindField(it.key()) : nullptr;
        if (!f) {
          ctx.Error("unknown field \"" + it.key() + "\"");
          continue;
        }
        f->load(*p.component, it.value(), ctx);
      }
    }
    ctx.where.clear();
  }

  // Parses and builds every root; false for malformed JSON (nothing is built then).
  bool Parse(const std::string& text, Json& doc) {
    try {
      doc = Json::parse(text);
    } catch (const Json::parse_error& e) {
      // Turn the byte offset into a line and column for the message.
      size_t line = 1, col = 1;
      // The size check keeps the scan inside the text if the reported offset lies past its end, as
      // with input cut short.
      for (size_t i = 0; i < e.byte && i < text.size(); ++i) {
        if (text[i] == '\n') {
          ++line;
          col = 1;
        } else {
          ++col;
        }
      }
      ctx.where.clear();
      ctx.Error(fmt::format("malformed JSON at line {}, column {}: {}", line, col, e.what()));
      return false;
    }
    if (!doc.is_object() || !doc.contains("objects") || !doc["objects"].is_array()) {
      ctx.Error("expected an object with an \"objects\" array");
      return false;
    }
    return true;
  }
};

// Copies one object and its subtree; components are made now and recorded with their originals.
std::unique_ptr<GameObject> CloneTree(Runtime& rt, GameObject& src, CloneContext& map,
                                      std::vector<std::pair<Component*, const Component*>>& comps) {
  auto obj = std::make_unique<GameObject>(src.name());
  map.objects[&src] = obj.get();
  obj->SetActiveSilently(src.activeSelf());
  obj->transform().SetLocalPosition(src.transform().localPosition());
  obj->transform().SetLocalRotation(src.transform().localRotation());
  obj->transform().SetLocalScale(src.transform().localScale());
  for (auto& c : src.components()) {
    // Destroyed components and children are left out of both the copy and the map.
    if (c->IsDestroyed()) continue;
    const TypeDesc* d = c->typeDesc();
    if (!d || !d->make) {
      LogWarningf("Instantiate: a component of \"{}\" cannot be copied (its type is not registered)", src.name());
      continue;
    }
    auto copy = rt.registry().Make(d->name);
    Component* raw = copy.get();
    raw->SetEnabled(c->enabled());
    obj->AttachComponentForClone(std::move(copy));
    map.components[c.get()] = raw;
    comps.emplace_back(raw, c.get());
  }
  for (auto& ch : src.children()) {
    if (ch->IsDestroyed()) continue;
    auto cc = CloneTree(rt, *ch, map, comps);
    obj->AdoptChildForClone(std::move(cc));
  }
  return obj;
}

}  // namespace scene_file_detail

using scene_file_detail::Builder;

bool SceneFile::LoadScene(Runtime& rt, const std::string& file, const std::string& text, int sceneId) {
  Builder b(rt, file + ".json");
  Json doc;
  if (!b.Parse(text, doc)) return false;
  std::vector<std::unique_ptr<GameObject>> built;
  for (const Json& n : doc["objects"])
    if (auto o = b.Build(n, "")) {
      b.roots.push_back(o.get());
      built.push_back(std::move(o));
    }
  b.BindFields();
  std::vector<GameObject*> roots;
  for (auto& o : built) {
    roots.push_back(o.get());
    rt.AdoptRoot(std::move(o), sceneId);
  }
  // Activation waits until the last root is adopted, so no root is activated while another is
  // still outside the runtime.
  for (GameObject* r : roots) rt.Activate(r);
  // False can still mean a loaded scene: skipped parts clear ok, yet the remaining objects are
  // live by now.
  return b.ctx.ok;
}

GameObject* SceneFile::LoadTemplate(Runtime& rt, const std::string& file, const std::string& text, GameObject* holder) {
  Builder b(rt, file + ".json");
  Json doc;
  if (!b.Parse(text, doc)) return nullptr;
  if (doc["objects"].size() != 1) {
    b.ctx.Error(fmt::format("a template has exactly one root object, found {}", doc["objects"].size()));
    return nullptr;
  }
  auto o = b.Build(doc["objects"][0], "");
  if (!o) return nullptr;
  b.roots.push_back(o.get());
  b.BindFields();
  GameObject* raw = o.get();
  holder->AdoptChildForClone(std::move(o));
  return raw;
}

std::unique_ptr<GameObject> SceneFile::Clone(Runtime& rt, GameObject& original) {
  CloneContext map;
  std::vector<std::pair<Component*, const Component*>> comps;
  auto copy = scene_file_detail::CloneTree(rt, original, map, comps);
  // The map is complete at this point, so a field that refers into the subtree can be redirected
  // to the copy whatever the order of the objects. CloneTree records just components that have a
  // type descriptor, so it needs no test here.
  for (auto& [dst, src] : comps)
    for (auto& f : src->typeDesc()->fields) f.copy(*dst, *src, map);
  return copy;
}

}  // namespace rt
