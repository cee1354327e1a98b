#pragma once
// Scene and template files.
//
// A file is a JSON object {"objects": [node, ...]} (a template has exactly one root node). A node:
//   {
//     "name": "Button",              the object's name (required)
//     "active": true,                its own active flag (default true)
//     "position": [x, y, z],         local position (z optional)
//     "rotation": 0,                 local rotation about the view axis, degrees
//     "scale": 1 | [x, y] | [x, y, z],
//     "instance": "prefab/Courtain", optional: the node starts as a copy of that template (name, transform,
//                                    components and children listed here are applied on top of the copy)
//     "components": [ {"type": "SpriteRenderer", "<field>": value, ...}, ... ],
//     "children": [node, ...]
//   }
// Field values: numbers, booleans, strings, vectors [x, y(, z)], colours "#RRGGBB(AA)", references to objects of
// the same file {"ref": "Root/Child"} (a path of names from one of the file's roots), references to components
// {"ref": "Root/Child", "component": "Button"}, resources {"sprite": "path"}, {"clip": "path"},
// {"template": "path"}, {"font": "path"}, arrays of these, and bound calls
// {"target": "Root/Child", "method": "Back_Clicked", "arg": 2}.
// Errors name the file and the place ("scenes/Menu4.json: Canvas/Back > Button.onClick[0]: no object at path ..."):
// a malformed file loads nothing; an unknown component type, an unknown field, a value of the wrong type or a
// reference to a missing object is skipped and the rest of the file loads.
#include <memory>
#include <string>

#include "platform/runtime/object.h"

namespace rt {

class Runtime;

class SceneFile {
 public:
  // Builds the file's objects as roots of scene `sceneId` and activates them. False when the file is malformed or
  // any part of it was skipped.
  static bool LoadScene(Runtime& rt, const std::string& file, const std::string& text, int sceneId);
  // Builds a template under the inactive holder; it is never awake and only copied.
  static GameObject* LoadTemplate(Runtime& rt, const std::string& file, const std::string& text, GameObject* holder);
  // Deep copy: objects, transforms, active flags and every registered field; references into the copied subtree
  // point at the copies. The copy is detached and not yet awake.
  static std::unique_ptr<GameObject> Clone(Runtime& rt, GameObject& original);
};

}  // namespace rt
