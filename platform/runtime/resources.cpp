/*
 * Resolves resource names without extensions to files under an ordered list of roots, and loads
 * them as sprites, clips, texts and fonts. The Load methods take the mutex and then look in a
 * cache of weak pointers, except for texts, which come from memory or are read from disk on each
 * call. On a miss they locate the file, read just enough of its header to fill in the asset, and
 * remember the asset under its kind and path. Assets stay alive only while a caller holds them. A
 * failure is logged once per kind and path and gives null or no value, but it is not cached, so a
 * later call tries the disk again.
 */
#include "platform/runtime/resources.h"

#include <sys/stat.h>

#include <array>
#include <cstdint>
#include <fstream>
#include <limits>

#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

#include "platform/runtime/log.h"

namespace fs = std::filesystem;

namespace rt::resources_detail {

// The order is the search order: within one root a .png is taken before a .jpg of the same name.
// The arrays are static, so the returned reference stays valid.
const std::array<const char*, 2>& Extensions(ResourceKind kind) {
  static const std::array<const char*, 2> sprite{".png", ".jpg"};
  static const std::array<const char*, 2> clip{".ogg", ".wav"};
  static const std::array<const char*, 2> text{".json", ".txt"};
  static const std::array<const char*, 2> font{".ttf", ".otf"};
  switch (kind) {
    case ResourceKind::Sprite: return sprite;
    case ResourceKind::Clip: return clip;
    case ResourceKind::Text: return text;
    case ResourceKind::Font: return font;
  }
  return text;
}

// Goes through stat's return code, so a path that is missing or cannot be reached counts as absent
// and nothing is thrown. Directories are refused even when their name matches.
bool IsRegularFile(const fs::path& p) {
  struct stat st {};
  return ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// A path that stays inside whatever root it is joined to: relative, "/"-separated, every part a plain
// name. Returns the reason when it is not.
std::optional<std::string> UnsafePathReason(std::string_view path, ResourceKind kind) {
  if (path.empty()) return "empty path";
  // LocateLocked handles absolute font paths itself, so a font gets here with a leading slash only
  // when its path also holds a NUL character.
  if (path.front() == '/')
    return kind == ResourceKind::Font ? "not a font file" : "absolute paths are not resources";
  // stat takes a C string and would stop at the NUL, so the file tested would differ from the name
  // that was asked for.
  if (path.find('\0') != std::string_view::npos) return "NUL character in the path";
  if (path.find('\\') != std::string_view::npos) return "backslash in the path";
  size_t start = 0;
  // The bound is inclusive so that a trailing slash is seen: for "a/" the second round starts at
  // 2, the path's size, finds an empty part and refuses it. Without a trailing slash, start ends
  // at size + 1 and the loop stops.
  while (start <= path.size()) {
    const size_t end = std::min(path.find('/', start), path.size());
    const std::string_view part = path.substr(start, end - start);
    if (part.empty()) return "empty part in the path";
    if (part == "." || part == "..") return "the path would leave the resource folders";
    start = end + 1;
  }
  return std::nullopt;
}

// Each byte is widened to uint32_t before the shift; as a plain int, a first byte of 0x80 or more
// would not fit when shifted by 24.
uint32_t Be32(const unsigned char* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}
uint16_t Be16(const unsigned char* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }
uint32_t Le32(const unsigned char* p) {
  return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}
uint16_t Le16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// A short read counts as failure, so callers never look at bytes that were not filled. It also
// leaves the stream failed, which makes later reads fail too.
bool ReadExactly(std::ifstream& in, unsigned char* buf, size_t n) {
  in.read(reinterpret_cast<char*>(buf), static_cast<std::streamsize>(n));
  return static_cast<size_t>(in.gcount()) == n;
}

struct Size {
  int width = 0;
  int height = 0;
};

// The sizes are stored as int, so a header value above the int maximum is refused rather than
// turned negative. Zero is refused as well, including a JPEG height of 0, which that format
// allows.
std::optional<Size> ValidSize(uint32_t w, uint32_t h, std::string& reason) {
  constexpr uint32_t kMax = std::numeric_limits<int>::max();
  if (w == 0 || h == 0 || w > kMax || h > kMax) {
    reason = "invalid image size in the header";
    return std::nullopt;
  }
  return Size{static_cast<int>(w), static_cast<int>(h)};
}

// Width and height from the IHDR chunk, which a PNG file must start with.
std::optional<Size> ReadPngSize(const fs::path& file, std::string& reason) {
  std::ifstream in(file, std::ios::binary);
  unsigned char h[24];
  static constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  // The 24 bytes are the signature (0 to 7), the chunk length (8 to 11), the chunk name (12 to
  // 15), then width and height, both big-endian.
  if (!in || !ReadExactly(in, h, sizeof h) || !std::equal(kSignature, kSignature + 8, h) ||
      !std::equal(h + 12, h + 16, "IHDR")) {
    reason = "not a PNG file";
    return std::nullopt;
  }
  return ValidSize(Be32(h + 16), Be32(h + 20), reason);
}

// Width and height from the first frame header (SOFn), walking the marker segments before it.
std::optional<Size> ReadJpegSize(const fs::path& file, std::string& reason) {
  std::ifstream in(file, std::ios::binary);
  unsigned char b[8];
  if (!in || !ReadExactly(in, b, 2) || b[0] != 0xFF || b[1] != 0xD8) {
    reason = "not a JPEG file";
    return std::nullopt;
  }
  for (;;) {
    if (!ReadExactly(in, b, 1) || b[0] != 0xFF) break;
    unsigned char marker = 0xFF;
    while (marker == 0xFF) {  // fill bytes
      // A failed read sets the marker to 0, which ends this loop and then the outer one; otherwise
      // a truncated file would keep it at 0xFF forever.
      if (!ReadExactly(in, &marker, 1)) marker = 0;
    }
    if (marker == 0) break;
    if (marker == 0x01 || marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7)) continue;  // no length
    if (marker == 0xD9 || marker == 0xDA) break;  // end of image or start of scan before any frame
    if (!ReadExactly(in, b, 2)) break;
    const uint16_t length = Be16(b);
    if (length < 2) break;
    // Frame headers share the range 0xC0 to 0xCF with three other segments: Huffman tables (0xC4),
    // a reserved marker (0xC8) and arithmetic coding conditions (0xCC).
    const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (frame) {
      // The length counts its own two bytes, so 7 covers the five read here: precision, height,
      // width. For 08 01 00 02 00 the height is 256 and the width 512, which is why the width is
      // taken from b + 3.
      if (length < 7 || !ReadExactly(in, b, 5)) break;
      return ValidSize(Be16(b + 3), Be16(b + 1), reason);
    }
    // Two bytes of the segment's length have already been read. A length that points past the end
    // shows up as a failed read in the next round.
    in.seekg(length - 2, std::ios::cur);
    if (!in) break;
  }
  reason = "no frame header in the JPEG file";
  return std::nullopt;
}

// What the two audio readers hand to LoadClip. The format defaults to Ogg, so only ReadWavInfo
// sets it.
struct ClipInfo {
  AudioClip::Format format = AudioClip::Format::Ogg;
  double lengthSeconds = 0.0;
  int sampleRate = 0;
  int channels = 0;
};

std::optional<ClipInfo> ReadOggInfo(const fs::path& file, std::string& reason) {
  OggVorbis_File vf;
  // Once the open succeeds, vf owns the file and the decoder state and must be released with
  // ov_clear; after a failed open there is nothing to release.
  const int rc = ov_fopen(file.c_str(), &vf);
  if (rc != 0) {
    reason = rc == OV_ENOTVORBIS ? "not an Ogg Vorbis file"
             : rc == -1          ? "cannot open the file"
                                 : "damaged Ogg Vorbis file";
    return std::nullopt;
  }
  ClipInfo info;
  const double total = ov_time_total(&vf, -1);
  // The info belongs to vf, so its values are copied before ov_clear. The -1 asks for the current
  // logical stream here, and for the whole file in ov_time_total.
  if (const vorbis_info* vi = ov_info(&vf, -1)) {
    info.sampleRate = static_cast<int>(vi->rate);
    info.channels = vi->channels;
  }
  ov_clear(&vf);
  if (total < 0) {
    reason = "length of the Ogg Vorbis stream unknown";
    return std::nullopt;
  }
  info.lengthSeconds = total;
  return info;
}

// Length from the "fmt " chunk's byte rate and the size of the "data" chunk.
std::optional<ClipInfo> ReadWavInfo(const fs::path& file, std::string& reason) {
  // Opened at the end so that tellg gives the file size. A failed open gives -1, which is clamped
  // to 0, and the stream test below then rejects the file.
  std::ifstream in(file, std::ios::binary | std::ios::ate);
  const auto fileSize = static_cast<uint64_t>(std::max<std::streamoff>(in.tellg(), 0));
  in.seekg(0);
  unsigned char h[16];
  if (!in || !ReadExactly(in, h, 12) || !std::equal(h, h + 4, "RIFF") || !std::equal(h + 8, h + 12, "WAVE")) {
    reason = "not a WAV file";
    return std::nullopt;
  }
  bool haveFormat = false;
  uint64_t dataSize = 0;
  bool haveData = false;
  uint32_t byteRate = 0;
  ClipInfo info;
  info.format = AudioClip::Format::Wav;
  uint64_t offset = 12;
  // Chunks may come in either order, and unknown ones are skipped. The walk stops once both are
  // known or no full 8-byte chunk header is left.
  while (!(haveFormat && haveData) && ReadExactly(in, h, 8)) {
    const uint32_t size = Le32(h + 4);
    offset += 8;
    if (std::equal(h, h + 4, "fmt ")) {
      if (size < 16 || !ReadExactly(in, h, 16)) break;
      info.channels = Le16(h + 2);
      info.sampleRate = static_cast<int>(Le32(h + 4));
      byteRate = Le32(h + 8);
      // Falls back to sample rate times bytes per sample frame when the header leaves the byte
      // rate at zero: 44100 * 4 = 176400.
      if (byteRate == 0) byteRate = Le32(h + 4) * Le16(h + 12);
      haveFormat = true;
      // Chunks are padded to an even length, and 16 bytes of this one are already read: a size of
      // 16 skips nothing, 17 and 18 both skip 2.
      in.seekg(static_cast<std::streamoff>(size - 16 + (size & 1)), std::ios::cur);
    } else {
      if (std::equal(h, h + 4, "data")) {
        // Streamed files may leave the size at its maximum; the data then runs to the end of the file.
        dataSize = std::min<uint64_t>(size, fileSize > offset ? fileSize - offset : 0);
        // With a plain 44-byte header, offset is 44 here, so a file of 1044 bytes whose data size
        // is left at the maximum counts as 1000 bytes of sound.
        haveData = true;
      }
      in.seekg(static_cast<std::streamoff>(size + (size & 1)), std::ios::cur);
    }
    offset += uint64_t{size} + (size & 1);
  }
  if (!haveFormat || !haveData || byteRate == 0) {
    reason = "WAV file without a usable format or data chunk";
    return std::nullopt;
  }
  // 352800 bytes at 176400 bytes per second give 2 seconds. The byte rate was checked above, so
  // this never divides by zero.
  info.lengthSeconds = static_cast<double>(dataSize) / byteRate;
  return info;
}

// Returns the bytes unchanged, with no newline or encoding conversion. An empty file is a success
// and gives an empty string, distinct from no value.
std::optional<std::string> ReadTextFile(const fs::path& file, std::string& reason) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    reason = "cannot open the file";
    return std::nullopt;
  }
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) {
    reason = "read error";
    return std::nullopt;
  }
  return text;
}

}  // namespace rt::resources_detail

namespace rt {

const char* ResourceKindName(ResourceKind kind) {
  switch (kind) {
    case ResourceKind::Sprite: return "sprite";
    case ResourceKind::Clip: return "clip";
    case ResourceKind::Text: return "text";
    case ResourceKind::Font: return "font";
  }
  return "resource";
}

// The order is the search order, so the assets folder wins over the content folder. With neither
// macro defined the list is empty, and only absolute font paths and memory texts can be found.
std::vector<fs::path> Resources::DefaultRoots() {
  std::vector<fs::path> roots;
#ifdef WP_ASSETS_DIR
  roots.emplace_back(WP_ASSETS_DIR);
#endif
#ifdef WP_CONTENT_DIR
  roots.emplace_back(WP_CONTENT_DIR);
#endif
  return roots;
}

Resources::Resources() : roots_(DefaultRoots()) {}

Resources::Resources(std::vector<fs::path> roots) : roots_(std::move(roots)) {}

// Cached assets and past reports belong to the old roots, so both are dropped. Assets that callers
// still hold live on, but loading the same path again makes a new object. Memory texts are kept.
void Resources::SetRoots(std::vector<fs::path> roots) {
  std::lock_guard lock(mutex_);
  roots_ = std::move(roots);
  cache_.clear();
  reported_.clear();
}

std::vector<fs::path> Resources::Roots() const {
  std::lock_guard lock(mutex_);
  return roots_;
}

// Expects the caller to hold the mutex. It logs nothing, so Exists and Locate can probe quietly;
// refusal may be null and is filled only when the path itself is not allowed, not when the file is
// missing.
std::optional<fs::path> Resources::LocateLocked(ResourceKind kind, std::string_view path,
                                                std::string* refusal) const {
  const auto& extensions = resources_detail::Extensions(kind);
  if (kind == ResourceKind::Font && !path.empty() && path.front() == '/' &&
      path.find('\0') == std::string_view::npos) {
    // A font installed on the system, named by its file, with or without the extension.
    const fs::path file(path);
    // The exact name is tried first, so "/fonts/a.ttf" is found as it stands, and "/fonts/a" is
    // then tried as a.ttf and a.otf.
    if (resources_detail::IsRegularFile(file)) return file;
    for (const char* ext : extensions) {
      fs::path candidate = file;
      candidate += ext;
      if (resources_detail::IsRegularFile(candidate)) return candidate;
    }
    return std::nullopt;
  }
  if (auto why = resources_detail::UnsafePathReason(path, kind)) {
    if (refusal) *refusal = std::move(*why);
    return std::nullopt;
  }
  // Roots take precedence over extensions: a .jpg in the first root hides a .png of the same name
  // in the second.
  for (const auto& root : roots_) {
    for (const char* ext : extensions) {
      fs::path candidate = root / path;
      // The extension is appended, not replaced, so a name with a dot such as "icon.small" becomes
      // "icon.small.png".
      candidate += ext;
      if (resources_detail::IsRegularFile(candidate)) return candidate;
    }
  }
  return std::nullopt;
}

void Resources::ReportOnce(ResourceKind kind, std::string_view path, bool error, const std::string& message) {
  // The key is kind and path without the message, so a path already reported as missing stays
  // quiet if it later turns out to be unreadable. SetRoots starts the reports afresh.
  if (!reported_.emplace(kind, std::string(path)).second) return;
  LogLine(error ? LogLevel::Error : LogLevel::Warning, message);
}

std::optional<fs::path> Resources::FindOrReport(ResourceKind kind, std::string_view path) {
  std::string refusal;
  auto file = LocateLocked(kind, path, &refusal);
  if (file) return file;
  // A non-empty refusal means the path broke the naming rules and is logged as an error; a path
  // that is merely absent gives a warning.
  if (!refusal.empty())
    ReportOnce(kind, path, true,
               fmt::format("Resource path refused: {} \"{}\" ({})", ResourceKindName(kind), path, refusal));
  else
    ReportOnce(kind, path, false, fmt::format("Resource not found: {} \"{}\"", ResourceKindName(kind), path));
  return std::nullopt;
}

// The kind is part of the key, which is what lets the Load methods cast the untyped pointer back
// to their own asset type. An entry whose asset has died is erased on the way and counts as a
// miss.
std::shared_ptr<void> Resources::Cached(ResourceKind kind, std::string_view path) {
  const auto it = cache_.find(Key(kind, std::string(path)));
  if (it == cache_.end()) return nullptr;
  auto live = it->second.lock();
  if (!live) cache_.erase(it);
  return live;
}

void Resources::Remember(ResourceKind kind, std::string_view path, const std::shared_ptr<void>& asset) {
  cache_[Key(kind, std::string(path))] = asset;
}

std::shared_ptr<SpriteAsset> Resources::LoadSprite(std::string_view path) {
  std::lock_guard lock(mutex_);
  if (auto hit = Cached(ResourceKind::Sprite, path)) return std::static_pointer_cast<SpriteAsset>(hit);
  const auto file = FindOrReport(ResourceKind::Sprite, path);
  if (!file) return nullptr;
  std::string reason;
  // LocateLocked only appends the listed extensions, so anything that is not .png here is .jpg.
  const auto size = file->extension() == ".png" ? resources_detail::ReadPngSize(*file, reason)
                                                : resources_detail::ReadJpegSize(*file, reason);
  if (!size) {
    ReportOnce(ResourceKind::Sprite, path, true,
               fmt::format("Resource unreadable: sprite \"{}\" in {} ({})", path, file->string(), reason));
    return nullptr;
  }
  auto sprite = std::make_shared<SpriteAsset>();
  sprite->path = std::string(path);
  sprite->file = *file;
  sprite->width = size->width;
  sprite->height = size->height;
  Remember(ResourceKind::Sprite, path, sprite);
  return sprite;
}

std::shared_ptr<AudioClip> Resources::LoadClip(std::string_view path) {
  std::lock_guard lock(mutex_);
  if (auto hit = Cached(ResourceKind::Clip, path)) return std::static_pointer_cast<AudioClip>(hit);
  const auto file = FindOrReport(ResourceKind::Clip, path);
  if (!file) return nullptr;
  std::string reason;
  const auto info = file->extension() == ".ogg" ? resources_detail::ReadOggInfo(*file, reason)
                                                : resources_detail::ReadWavInfo(*file, reason);
  if (!info) {
    ReportOnce(ResourceKind::Clip, path, true,
               fmt::format("Resource unreadable: clip \"{}\" in {} ({})", path, file->string(), reason));
    return nullptr;
  }
  auto clip = std::make_shared<AudioClip>();
  clip->path = std::string(path);
  clip->file = *file;
  clip->format = info->format;
  clip->lengthSeconds = info->lengthSeconds;
  clip->sampleRate = info->sampleRate;
  clip->channels = info->channels;
  Remember(ResourceKind::Clip, path, clip);
  return clip;
}

std::optional<std::string> Resources::LoadText(std::string_view path) {
  std::lock_guard lock(mutex_);
  // Memory texts come before files of the same name. A path that is not allowed skips this lookup
  // and goes on to FindOrReport, which logs the refusal.
  if (!resources_detail::UnsafePathReason(path, ResourceKind::Text)) {
    const auto it = memoryTexts_.find(path);
    if (it != memoryTexts_.end()) return it->second;
  }
  const auto file = FindOrReport(ResourceKind::Text, path);
  if (!file) return std::nullopt;
  std::string reason;
  auto text = resources_detail::ReadTextFile(*file, reason);
  if (!text)
    ReportOnce(ResourceKind::Text, path, true,
               fmt::format("Resource unreadable: text \"{}\" in {} ({})", path, file->string(), reason));
  return text;
}

// The font file is only located, not opened. The cache key is the path as written, so naming one
// file with and without its extension gives two assets.
std::shared_ptr<FontAsset> Resources::LoadFont(std::string_view path) {
  std::lock_guard lock(mutex_);
  if (auto hit = Cached(ResourceKind::Font, path)) return std::static_pointer_cast<FontAsset>(hit);
  const auto file = FindOrReport(ResourceKind::Font, path);
  if (!file) return nullptr;
  auto font = std::make_shared<FontAsset>();
  font->path = std::string(path);
  font->file = *file;
  Remember(ResourceKind::Font, path, font);
  return font;
}

// Says only that a memory text or a file is there, not that it can be read. Memory paths were
// checked when added, so they need no check here.
bool Resources::Exists(ResourceKind kind, std::string_view path) const {
  std::lock_guard lock(mutex_);
  if (kind == ResourceKind::Text && memoryTexts_.find(path) != memoryTexts_.end()) return true;
  return LocateLocked(kind, path, nullptr).has_value();
}

std::optional<fs::path> Resources::Locate(ResourceKind kind, std::string_view path) const {
  std::lock_guard lock(mutex_);
  return LocateLocked(kind, path, nullptr);
}

// The path is written without an extension, as for LoadText, and compared as it stands. Adding the
// same path again replaces the text.
void Resources::AddMemoryText(std::string_view path, std::string text) {
  std::lock_guard lock(mutex_);
  if (auto why = resources_detail::UnsafePathReason(path, ResourceKind::Text)) {
    LogErrorf("Resource path refused: text \"{}\" ({})", path, *why);
    return;
  }
  memoryTexts_.insert_or_assign(std::string(path), std::move(text));
}

void Resources::RemoveMemoryText(std::string_view path) {
  std::lock_guard lock(mutex_);
  const auto it = memoryTexts_.find(path);
  if (it != memoryTexts_.end()) memoryTexts_.erase(it);
}

void Resources::ClearMemoryTexts() {
  std::lock_guard lock(mutex_);
  memoryTexts_.clear();
}

// Returns how many dead entries were removed. Otherwise an entry leaves only when its own path is
// loaded again or the roots change. Assets still in use are not touched.
size_t Resources::ReleaseUnused() {
  std::lock_guard lock(mutex_);
  return std::erase_if(cache_, [](const auto& entry) { return entry.second.expired(); });
}

// Counts dead entries too, until ReleaseUnused or a new load of their path clears them.
size_t Resources::CacheSize() const {
  std::lock_guard lock(mutex_);
  return cache_.size();
}

}  // namespace rt
