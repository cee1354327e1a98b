/*
 * Keeps typed key/value pairs in memory and mirrors them to one JSON file. The prefs_detail
 * functions do the file and parsing work and hand failures back as a return value plus a reason
 * string, which the store turns into log lines. Opening resets the state and loads the file;
 * setters and deletes change values_ and then go through SaveLocked, which rewrites the whole file
 * by way of a temporary one. Public calls lock mutex_ once and the Locked helpers and Find rely on
 * it being held, because std::mutex cannot be locked twice by one thread. The path, unsaved_,
 * protectFile_ and batchDepth_ together decide whether a save touches the disk.
 */
#include "platform/runtime/prefs.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <ctime>
#include <limits>
#include <nlohmann/json.hpp>
#include <system_error>
#include <vector>

#include "platform/runtime/log.h"

namespace fs = std::filesystem;

namespace rt::prefs_detail {

// Layout of the file:
//   {"format": 1, "values": {"<key>": {"type": "string" | "int" | "float", "value": <value>}, ...}}
// Keys are written sorted, so the same store always gives the same bytes. Floats are written as the
// exact double of the stored float, which reads back bit for bit.
constexpr int kFormat = 1;
// Larger than any store this app writes by orders of magnitude; a bigger file is not ours.
constexpr off_t kMaxFileBytes = 64 * 1024 * 1024;

std::string ErrnoText(int err) { return std::error_code(err, std::generic_category()).message(); }

// Decodes each sequence into a code point so its range can be checked too. E2 82 AC starts as 0x2,
// becomes 0x82 and ends as 0x20AC. Empty text is valid. The setters depend on this check because
// the JSON writer throws on invalid UTF-8.
bool IsValidUtf8(std::string_view s) {
  size_t i = 0;
  const size_t n = s.size();
  while (i < n) {
    const auto c = static_cast<unsigned char>(s[i]);
    size_t len;
    uint32_t cp;
    if (c < 0x80) {
      ++i;
      continue;
    } else if ((c & 0xE0) == 0xC0) {
      len = 2;
      cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      len = 3;
      cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      len = 4;
      cp = c & 0x07;
    } else {
      return false;
    }
    // Must come before the inner loop, which reads up to s[i + len - 1]; a sequence cut off by the
    // end of the text is invalid.
    if (i + len > n) return false;
    for (size_t k = 1; k < len; ++k) {
      const auto cc = static_cast<unsigned char>(s[i + k]);
      if ((cc & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (cc & 0x3F);
    }
    // Overlong forms, surrogates and code points past U+10FFFF are not UTF-8.
    if ((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000)) return false;
    // The lead byte alone does not bound the value: F4 90 80 80 has a valid shape but decodes to
    // 0x110000.
    if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) return false;
    i += len;
  }
  return true;
}

// Local time to the second, such as 20240131-090507. Two calls within one second give the same
// text, so MoveAside adds a counter when the name is taken.
std::string LocalTimestamp() {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
  return buf;
}

// A bare file name has an empty parent, which could be neither created nor opened as a folder, so
// "." stands in for it.
fs::path FolderOf(const fs::path& file) {
  fs::path folder = file.parent_path();
  return folder.empty() ? fs::path(".") : folder;
}

// Missing is kept apart from Failed because the store treats it as a normal fresh start, while
// Failed leads to the file being moved aside.
enum class ReadOutcome { Ok, Missing, Failed };

// Sets reason only when it returns Failed. A failure part way through can leave partial text in
// out, so the caller must check the outcome before using it.
ReadOutcome ReadWholeFile(const fs::path& path, std::string& out, std::string& reason) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT || errno == ENOTDIR) return ReadOutcome::Missing;
    reason = ErrnoText(errno);
    return ReadOutcome::Failed;
  }
  struct FdCloser {
    int fd;
    ~FdCloser() { ::close(fd); }
  } closer{fd};
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    reason = ErrnoText(errno);
    return ReadOutcome::Failed;
  }
  // Opening a directory read-only succeeds, so the type has to be checked on the open descriptor.
  if (!S_ISREG(st.st_mode)) {
    reason = "not a regular file";
    return ReadOutcome::Failed;
  }
  if (st.st_size > kMaxFileBytes) {
    reason = "file too large";
    return ReadOutcome::Failed;
  }
  out.clear();
  out.reserve(static_cast<size_t>(st.st_size));
  char buf[16384];
  for (;;) {
    const ssize_t got = ::read(fd, buf, sizeof buf);
    if (got < 0) {
      if (errno == EINTR) continue;
      reason = ErrnoText(errno);
      return ReadOutcome::Failed;
    }
    if (got == 0) break;
    out.append(buf, static_cast<size_t>(got));
    // The size from fstat is only a snapshot and the loop reads until end of file, so the limit is
    // checked again in case the file grows meanwhile.
    if (static_cast<off_t>(out.size()) > kMaxFileBytes) {
      reason = "file too large";
      return ReadOutcome::Failed;
    }
  }
  return ReadOutcome::Ok;
}

// Writes `text` to `temp`, makes it durable and renames it over `target`, then makes the rename durable.
bool ReplaceFileAtomically(const fs::path& target, const fs::path& temp, std::string_view text,
                           std::string& reason) {
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    reason = fmt::format("cannot create {}: {}", temp.string(), ErrnoText(errno));
    return false;
  }
  // Takes the error code by value because close and unlink can change errno before the message is
  // built. closeFd is false once close has been called: the number may already belong to a file
  // opened by another thread.
  auto fail = [&](std::string what, int err, bool closeFd) {
    if (closeFd) ::close(fd);
    ::unlink(temp.c_str());
    reason = fmt::format("{} {}: {}", what, temp.string(), ErrnoText(err));
    return false;
  };
  size_t done = 0;
  // A write may take only part of the data: if 4 of 10 bytes are accepted, the next call starts at
  // byte 4 with 6 left.
  while (done < text.size()) {
    const ssize_t put = ::write(fd, text.data() + done, text.size() - done);
    if (put < 0) {
      if (errno == EINTR) continue;
      return fail("cannot write", errno, true);
    }
    done += static_cast<size_t>(put);
  }
  // The data must reach the disk before the rename; otherwise a power cut could leave the real
  // name pointing at incomplete contents.
  if (::fsync(fd) != 0) return fail("cannot flush", errno, true);
  if (::close(fd) != 0) return fail("cannot close", errno, false);
  if (::rename(temp.c_str(), target.c_str()) != 0) return fail("cannot rename", errno, false);

  // The rename is only durable once the folder entry is: without this a power cut can bring back the
  // old file even though the call returned.
  const fs::path folder = FolderOf(target);
  // From here on the target already holds the new contents, so trouble with the folder does not
  // make the save fail.
  const int dfd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    // EINVAL means that this kind of descriptor does not support syncing, so it is not worth a
    // warning.
    if (::fsync(dfd) != 0 && errno != EINVAL)
      LogWarningf("Preferences saved to {} but the folder could not be flushed: {}", target.string(),
                  ErrnoText(errno));
    ::close(dfd);
  }
  return true;
}

// Renames an unusable store file to a free "<name>.corrupt-<timestamp>[-n]" next to it.
std::optional<fs::path> MoveAside(const fs::path& file, std::string& reason) {
  const std::string base = file.string() + ".corrupt-" + LocalTimestamp();
  // Tries the plain name first, then "-2" up to "-999".
  for (int n = 1; n < 1000; ++n) {
    fs::path candidate = n == 1 ? fs::path(base) : fs::path(fmt::format("{}-{}", base, n));
    std::error_code ec;
    // rename would silently replace an existing file, so taken names are passed over.
    // symlink_status looks at the link itself, which makes a dangling link count as taken.
    if (fs::exists(fs::symlink_status(candidate, ec))) continue;
    if (::rename(file.c_str(), candidate.c_str()) == 0) return candidate;
    reason = ErrnoText(errno);
    return std::nullopt;
  }
  reason = "no free name";
  return std::nullopt;
}

// These names are part of the file format: SaveLocked writes them and ParseEntry compares against
// them, so changing one makes existing entries unreadable.
const char* TypeName(PrefType t) {
  switch (t) {
    case PrefType::String: return "string";
    case PrefType::Int: return "int";
    case PrefType::Float: return "float";
  }
  return "?";
}

// Reads one entry of the file; on failure `reason` says why.
template <class Value>
std::optional<Value> ParseEntry(const nlohmann::json& entry, std::string& reason) {
  if (!entry.is_object()) {
    reason = "not an object";
    return std::nullopt;
  }
  const auto type = entry.find("type");
  const auto value = entry.find("value");
  if (type == entry.end() || !type->is_string() || value == entry.end()) {
    reason = "no type or value";
    return std::nullopt;
  }
  // get_ref throws when the type does not match; the is_string check above rules that out.
  const auto& t = type->get_ref<const std::string&>();
  if (t == TypeName(PrefType::String)) {
    if (value->is_string()) return Value(value->get<std::string>());
  } else if (t == TypeName(PrefType::Int)) {
    // The parser stores non-negative integers as unsigned and negative ones as signed.
    // 9223372036854775808 is one past the int64 maximum, so it falls through to the "does not fit"
    // reason instead of wrapping.
    if (value->is_number_unsigned()) {
      const auto u = value->get<uint64_t>();
      if (u <= static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return Value(static_cast<int64_t>(u));
    } else if (value->is_number_integer()) {
      return Value(value->get<int64_t>());
    }
  } else if (t == TypeName(PrefType::Float)) {
    // Whole numbers are accepted too, so a value of 1 loads as 1.0f. The range is checked before
    // narrowing, since a double such as 1e39 has no float counterpart.
    if (value->is_number()) {
      const double d = value->get<double>();
      if (std::isfinite(d) && std::fabs(d) <= std::numeric_limits<float>::max()) return Value(static_cast<float>(d));
    }
  } else {
    reason = fmt::format("unknown type \"{}\"", t);
    return std::nullopt;
  }
  reason = fmt::format("value does not fit type \"{}\"", t);
  return std::nullopt;
}

}  // namespace rt::prefs_detail

namespace rt {

// Clears the flags along with the values, so protection or pending changes of an earlier file do
// not carry over. batchDepth_ is left alone because live Batch objects will still decrement it.
bool PreferenceStore::Open(const fs::path& path) {
  std::lock_guard lock(mutex_);
  values_.clear();
  path_ = path;
  unsaved_ = false;
  protectFile_ = false;

  std::error_code ec;
  fs::create_directories(prefs_detail::FolderOf(path_), ec);
  // Not fatal: loading goes on, and the store still works in memory.
  if (ec) LogErrorf("Cannot create the preference folder {}: {}", prefs_detail::FolderOf(path_).string(), ec.message());

  // A temporary file left by a save that never reached its rename: the real file is still the last
  // complete store, so the leftover is discarded.
  const fs::path temp = TempPathLocked();
  if (fs::exists(fs::symlink_status(temp, ec))) {
    if (fs::remove(temp, ec))
      LogWarningf("Discarded an unfinished preference save {}", temp.string());
    else
      LogErrorf("Cannot remove an unfinished preference save {}: {}", temp.string(), ec.message());
  }
  return LoadLocked();
}

// Expects mutex_ to be held and values_ to be empty. Returns false even when the usable entries
// were recovered and written back, since part of the file was lost to the store.
bool PreferenceStore::LoadLocked() {
  std::string text;
  std::string reason;
  const prefs_detail::ReadOutcome read = prefs_detail::ReadWholeFile(path_, text, reason);
  if (read == prefs_detail::ReadOutcome::Missing) return true;

  std::vector<std::string> skipped;  // "key (reason)" for entries that could not be used
  bool unusable = read == prefs_detail::ReadOutcome::Failed;
  if (!unusable) {
    const nlohmann::json doc = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (doc.is_discarded()) {
      unusable = true;
      reason = text.empty() ? "empty file" : "not valid JSON";
    } else if (!doc.is_object() || !doc.contains("values") || !doc["values"].is_object()) {
      unusable = true;
      reason = "not a preference file";
    } else if (!doc.contains("format") || doc["format"] != prefs_detail::kFormat) {
      // A different format rejects the whole file, so a layout this code does not know is set
      // aside intact instead of being half read.
      unusable = true;
      reason = "unknown format version";
    } else {
      for (const auto& [key, entry] : doc["values"].items()) {
        std::string why;
        if (auto value = prefs_detail::ParseEntry<Value>(entry, why))
          values_.emplace(key, std::move(*value));
        else
          skipped.push_back(fmt::format("\"{}\" ({})", key, why));
      }
    }
  }
  if (!unusable && skipped.empty()) return true;

  std::string moveError;
  // Needed even for a single skipped entry: the next save writes only values_, so that entry would
  // vanish from the file.
  const auto aside = prefs_detail::MoveAside(path_, moveError);
  if (unusable) {
    if (aside)
      LogErrorf("Preference file {} is unreadable ({}); it was kept as {} and the preferences start from defaults",
                path_.string(), reason, aside->string());
    else
      LogErrorf("Preference file {} is unreadable ({}) and could not be moved aside ({}); the preferences start "
                "from defaults and the file will not be overwritten",
                path_.string(), reason, moveError);
  } else {
    for (const auto& s : skipped) LogErrorf("Preference file {}: entry {} skipped", path_.string(), s);
    if (aside)
      LogErrorf("Preference file {} had unusable entries; the original was kept as {}", path_.string(),
                aside->string());
    else
      LogErrorf("Preference file {} had unusable entries and could not be moved aside ({}); it will not be "
                "overwritten",
                path_.string(), moveError);
  }
  if (!aside) {
    // SaveLocked refuses to write while this is set, so changes stay in memory until another Open
    // clears it.
    protectFile_ = true;
    unsaved_ = !values_.empty();
  } else if (!values_.empty()) {
    // The usable entries now exist only in memory; put them back on disk at once.
    SaveLocked();
  }
  return false;
}

bool PreferenceStore::IsOpen() const {
  std::lock_guard lock(mutex_);
  return !path_.empty();
}

fs::path PreferenceStore::Path() const {
  std::lock_guard lock(mutex_);
  return path_;
}

fs::path PreferenceStore::TempPath() const {
  std::lock_guard lock(mutex_);
  return TempPathLocked();
}

// Appends to the full name, so "a.json" gives "a.json.tmp" in the same folder; the rename then
// stays within one directory. An unopened store gives an empty path.
fs::path PreferenceStore::TempPathLocked() const {
  if (path_.empty()) return {};
  fs::path temp = path_;
  temp += ".tmp";
  return temp;
}

// The pointer leads into values_, so it may be used only while the caller holds mutex_.
const PreferenceStore::Value* PreferenceStore::Find(std::string_view key) const {
  const auto it = values_.find(key);
  return it == values_.end() ? nullptr : &it->second;
}

// Returns a copy, which stays valid after the lock is released and the entry changes.
std::string PreferenceStore::GetString(std::string_view key, std::string_view def) const {
  std::lock_guard lock(mutex_);
  const Value* v = Find(key);
  const auto* s = v ? std::get_if<std::string>(v) : nullptr;
  return s ? *s : std::string(def);
}

int32_t PreferenceStore::GetInt(std::string_view key, int32_t def) const {
  std::lock_guard lock(mutex_);
  const Value* v = Find(key);
  const auto* i = v ? std::get_if<int64_t>(v) : nullptr;
  // 3000000000 stored through SetInt64 gives def here instead of a truncated number.
  if (!i || *i < std::numeric_limits<int32_t>::min() || *i > std::numeric_limits<int32_t>::max()) return def;
  return static_cast<int32_t>(*i);
}

int64_t PreferenceStore::GetInt64(std::string_view key, int64_t def) const {
  std::lock_guard lock(mutex_);
  const Value* v = Find(key);
  const auto* i = v ? std::get_if<int64_t>(v) : nullptr;
  return i ? *i : def;
}

float PreferenceStore::GetFloat(std::string_view key, float def) const {
  std::lock_guard lock(mutex_);
  const Value* v = Find(key);
  const auto* f = v ? std::get_if<float>(v) : nullptr;
  return f ? *f : def;
}

bool PreferenceStore::HasKey(std::string_view key) const {
  std::lock_guard lock(mutex_);
  return Find(key) != nullptr;
}

std::optional<PrefType> PreferenceStore::TypeOf(std::string_view key) const {
  std::lock_guard lock(mutex_);
  const Value* v = Find(key);
  if (!v) return std::nullopt;
  // Relies on PrefType listing its types in the same order as the Value variant: String 0, Int 1,
  // Float 2. SaveLocked makes the same cast, so reorder both or neither.
  return static_cast<PrefType>(v->index());
}

void PreferenceStore::SetString(std::string_view key, std::string_view value) {
  if (!prefs_detail::IsValidUtf8(value)) {
    // The key has not been checked yet at this point, so an invalid one is logged as "?".
    LogErrorf("Preference \"{}\" not set: the text is not valid UTF-8", prefs_detail::IsValidUtf8(key) ? key : "?");
    return;
  }
  SetValue(key, Value(std::string(value)));
}

// Both integer setters store an int64_t, so setting 5 through one and then the other counts as no
// change.
void PreferenceStore::SetInt(std::string_view key, int32_t value) { SetValue(key, Value(int64_t{value})); }

void PreferenceStore::SetInt64(std::string_view key, int64_t value) { SetValue(key, Value(value)); }

void PreferenceStore::SetFloat(std::string_view key, float value) {
  // JSON has no notation for NaN or infinity; the library would write null, which ParseEntry
  // rejects on the next load.
  if (!std::isfinite(value)) {
    LogErrorf("Preference \"{}\" not set: {} is not a finite number", prefs_detail::IsValidUtf8(key) ? key : "?",
              value);
    return;
  }
  SetValue(key, Value(value));
}

// The shared end of all the setters. The key is checked before anything changes, because one
// invalid key would make writing the whole store fail.
void PreferenceStore::SetValue(std::string_view key, Value value) {
  if (!prefs_detail::IsValidUtf8(key)) {
    LogError("Preference not set: the key is not valid UTF-8");
    return;
  }
  std::lock_guard lock(mutex_);
  auto it = values_.find(key);
  if (it != values_.end()) {
    // Floats compare by bits so that 0 and -0 are told apart and a write is never skipped wrongly.
    const bool same = it->second.index() == value.index() &&
                      (std::holds_alternative<float>(value)
                           ? std::bit_cast<uint32_t>(std::get<float>(it->second)) ==
                                 std::bit_cast<uint32_t>(std::get<float>(value))
                           : it->second == value);
    // While an earlier change is still unsaved, setting an equal value goes on to SaveLocked and
    // so serves as a retry.
    if (same && !unsaved_) return;
    it->second = std::move(value);
  } else {
    values_.emplace(std::string(key), std::move(value));
  }
  SaveLocked();
}

void PreferenceStore::DeleteKey(std::string_view key) {
  std::lock_guard lock(mutex_);
  const auto it = values_.find(key);
  if (it == values_.end()) return;
  values_.erase(it);
  SaveLocked();
}

void PreferenceStore::DeleteAll() {
  std::lock_guard lock(mutex_);
  // An empty store with unsaved_ set still saves, because the file may hold keys whose removal was
  // never written.
  if (values_.empty() && !unsaved_) return;
  values_.clear();
  SaveLocked();
}

bool PreferenceStore::Save() {
  std::lock_guard lock(mutex_);
  return SaveLocked();
}

void PreferenceStore::OnAboutToBackground() { Save(); }

// Expects mutex_ to be held. The order of the early returns matters: without a path nothing is
// pending, but otherwise unsaved_ is set first, so that a batch end or a later Set knows there is
// something to write. Every failure below leaves it set.
bool PreferenceStore::SaveLocked() {
  if (path_.empty()) return true;
  unsaved_ = true;
  if (protectFile_) return false;
  if (batchDepth_ > 0) return true;  // the outermost batch writes everything at once

  nlohmann::json values = nlohmann::json::object();
  for (const auto& [key, value] : values_) {
    nlohmann::json entry;
    const auto type = static_cast<PrefType>(value.index());
    entry["type"] = prefs_detail::TypeName(type);
    switch (type) {
      case PrefType::String: entry["value"] = std::get<std::string>(value); break;
      case PrefType::Int: entry["value"] = std::get<int64_t>(value); break;
      case PrefType::Float: entry["value"] = static_cast<double>(std::get<float>(value)); break;
    }
    values[key] = std::move(entry);
  }
  std::string text;
  try {
    text = nlohmann::json{{"format", prefs_detail::kFormat}, {"values", std::move(values)}}.dump(2);
  } catch (const nlohmann::json::exception& e) {
    // Unreachable while Set validates its text; kept so a bad value can never take the app down.
    LogErrorf("Cannot save preferences to {}: {}", path_.string(), e.what());
    return false;
  }
  text += '\n';

  std::string reason;
  if (!prefs_detail::ReplaceFileAtomically(path_, TempPathLocked(), text, reason)) {
    LogErrorf("Cannot save preferences to {}: {}", path_.string(), reason);
    return false;
  }
  unsaved_ = false;
  if (onFileReplaced) onFileReplaced();
  return true;
}

// Holds the lock only while counting. Keeping it for the lifetime of the batch would deadlock the
// first Set made inside. The count belongs to the store, so Sets from other threads are held back
// as well.
PreferenceStore::Batch::Batch(PreferenceStore& store) : store_(store) {
  std::lock_guard lock(store_.mutex_);
  ++store_.batchDepth_;
}

// With two nested batches the inner end takes the depth from 2 to 1 and writes nothing; the outer
// one reaches 0 and writes once, if something changed. The store must outlive its batches, which
// keep a reference to it.
PreferenceStore::Batch::~Batch() {
  std::lock_guard lock(store_.mutex_);
  if (--store_.batchDepth_ == 0 && store_.unsaved_) store_.SaveLocked();
}

}  // namespace rt
