#pragma once
// Resources by path. The system names resources without extension ("memotest/cards/animales/perro"),
// and the same path may name several kinds at once: the loader picks the file by the kind asked for.
//
//   kind     files tried, in this order, in each root
//   sprite   <path>.png, <path>.jpg
//   clip     <path>.ogg, <path>.wav
//   text     <path>.json, <path>.txt   (in-memory texts added with AddMemoryText come first)
//   font     <path>.ttf, <path>.otf    (an absolute path to a font file is also accepted)
//
// Roots are searched in order and the first root that holds any file of the kind wins, so an earlier
// root overrides a later one as a whole. Paths are matched exactly, case included, as on the phones'
// file systems: authored data must spell each path as the file is named. A path that could leave the
// roots (a ".." or "." part, an empty part, a backslash, an absolute path for anything but a font) is
// refused.
//
// A missing, refused or unreadable resource gives an empty result and one log line for that kind and
// path, however often it is asked for; nothing throws. Sprites, clips and fonts are shared: while
// anyone holds an asset, loading the same kind and path returns that same object; once nothing holds
// it, it is freed and the next load reads the file again.
#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace rt {

enum class ResourceKind { Sprite, Clip, Text, Font };

const char* ResourceKindName(ResourceKind kind);

// Something a backend attaches to an asset (a texture, decoded audio) and frees with it.
class BackendSlot {
 public:
  using Deleter = std::function<void(void*)>;
  BackendSlot() = default;
  BackendSlot(const BackendSlot&) = delete;
  BackendSlot& operator=(const BackendSlot&) = delete;
  ~BackendSlot() { Reset(); }

  void* Get() const { return handle_; }
  // Frees what was attached before, then attaches `handle`, freed later with `deleter` (may be empty).
  void Reset(void* handle = nullptr, Deleter deleter = {}) {
    if (handle_ && deleter_) deleter_(handle_);
    handle_ = handle;
    deleter_ = std::move(deleter);
  }

 private:
  void* handle_ = nullptr;
  Deleter deleter_;
};

struct SpriteAsset {
  struct Pivot {
    float x = 0.5f;  // fraction of the width from the left edge
    float y = 0.5f;  // fraction of the height from the bottom edge
  };

  std::string path;            // resource path as asked for
  std::filesystem::path file;  // file it was found in (empty for sprites made at run time)
  int width = 0;               // pixels, read from the file header
  int height = 0;
  Pivot pivot;                 // centre by default
  float pixelsPerUnit = 1.0f;
  BackendSlot backendTexture;  // filled by the rendering backend on first use
};

struct AudioClip {
  enum class Format { Ogg, Wav };

  std::string path;
  std::filesystem::path file;
  Format format = Format::Ogg;
  double lengthSeconds = 0.0;
  int sampleRate = 0;
  int channels = 0;
  BackendSlot backendAudio;  // filled by the audio backend on first use
};

struct FontAsset {
  std::string path;
  std::filesystem::path file;
};

// What each asset type is looked up as; text is returned as a plain std::string.
template <class T>
struct ResourceTraits;
template <>
struct ResourceTraits<SpriteAsset> {
  static constexpr ResourceKind kind = ResourceKind::Sprite;
};
template <>
struct ResourceTraits<AudioClip> {
  static constexpr ResourceKind kind = ResourceKind::Clip;
};
template <>
struct ResourceTraits<std::string> {
  static constexpr ResourceKind kind = ResourceKind::Text;
};
template <>
struct ResourceTraits<FontAsset> {
  static constexpr ResourceKind kind = ResourceKind::Font;
};

class Resources {
 public:
  // Roots default to the compiled-in assets folder, then the generated content folder.
  Resources();
  explicit Resources(std::vector<std::filesystem::path> roots);
  Resources(const Resources&) = delete;
  Resources& operator=(const Resources&) = delete;

  static std::vector<std::filesystem::path> DefaultRoots();
  // Replacing the roots forgets the cache and the missing resources already reported; assets already
  // handed out stay valid.
  void SetRoots(std::vector<std::filesystem::path> roots);
  std::vector<std::filesystem::path> Roots() const;

  std::shared_ptr<SpriteAsset> LoadSprite(std::string_view path);
  std::shared_ptr<AudioClip> LoadClip(std::string_view path);
  std::optional<std::string> LoadText(std::string_view path);
  std::shared_ptr<FontAsset> LoadFont(std::string_view path);

  // Load<SpriteAsset>, Load<AudioClip>, Load<FontAsset>, Load<std::string> (text).
  template <class T>
  auto Load(std::string_view path) {
    if constexpr (std::is_same_v<T, SpriteAsset>) return LoadSprite(path);
    else if constexpr (std::is_same_v<T, AudioClip>) return LoadClip(path);
    else if constexpr (std::is_same_v<T, FontAsset>) return LoadFont(path);
    else {
      static_assert(std::is_same_v<T, std::string>, "not a resource type");
      return LoadText(path);
    }
  }

  // Whether a resource of that kind exists; never logs.
  bool Exists(ResourceKind kind, std::string_view path) const;
  template <class T>
  bool Exists(std::string_view path) const {
    return Exists(ResourceTraits<T>::kind, path);
  }
  // The file a resource of that kind would be loaded from (nothing for missing or in-memory ones); never logs.
  std::optional<std::filesystem::path> Locate(ResourceKind kind, std::string_view path) const;

  // A text resource served from memory, ahead of the files (for tests and generated data).
  void AddMemoryText(std::string_view path, std::string text);
  void RemoveMemoryText(std::string_view path);
  void ClearMemoryTexts();

  // Drops cache entries whose asset nothing holds any more; returns how many were dropped.
  size_t ReleaseUnused();
  // Cache entries, live or not yet dropped.
  size_t CacheSize() const;

 private:
  using Key = std::pair<ResourceKind, std::string>;

  // Finds the file; when there is none and `why` is given, says why (refused path or missing).
  std::optional<std::filesystem::path> LocateLocked(ResourceKind kind, std::string_view path,
                                                    std::string* refusal) const;
  // Finds the file or logs, once per kind and path, why there is none.
  std::optional<std::filesystem::path> FindOrReport(ResourceKind kind, std::string_view path);
  void ReportOnce(ResourceKind kind, std::string_view path, bool error, const std::string& message);
  std::shared_ptr<void> Cached(ResourceKind kind, std::string_view path);
  void Remember(ResourceKind kind, std::string_view path, const std::shared_ptr<void>& asset);

  mutable std::mutex mutex_;
  std::vector<std::filesystem::path> roots_;
  std::map<Key, std::weak_ptr<void>> cache_;
  std::set<Key> reported_;
  std::map<std::string, std::string, std::less<>> memoryTexts_;
};

}  // namespace rt
