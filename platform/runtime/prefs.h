#pragma once
// Key/value preference store: typed text, integer and float values kept in one JSON file in the user's
// data folder.
//
// Every value remembers its type: a value stored as text and read as an integer gives the caller's
// default, as does a missing key. Writing is write-through: each Set that changes something replaces the
// file at once, so a value survives the app being killed right after it is written. The file is replaced
// atomically (temporary file in the same folder, fsync, rename, fsync of the folder), so a crash at any
// moment leaves either the previous file or the new one, never a mix.
//
// A file that cannot be read or parsed is logged with its path, moved aside as
// "<name>.corrupt-<yyyyMMdd-HHmmss>" and the store starts from defaults. Entries that are individually
// unusable are logged and skipped; the file is still moved aside so nothing is lost, and the usable
// entries are written back at once.
//
// All members are safe to call from several threads; the app uses the store from the main thread.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace rt {

enum class PrefType { String, Int, Float };

class PreferenceStore {
 public:
  // A store that is not opened lives in memory only (Save() writes nothing and succeeds).
  PreferenceStore() = default;
  PreferenceStore(const PreferenceStore&) = delete;
  PreferenceStore& operator=(const PreferenceStore&) = delete;

  // Loads the store from `path` (its folder is created when missing) and saves to it from then on.
  // Replaces whatever the store held before. Returns false when the file existed but was unusable in
  // whole or in part (logged, moved aside); a missing file is a fresh, empty store and returns true.
  bool Open(const std::filesystem::path& path);
  bool IsOpen() const;
  std::filesystem::path Path() const;
  // The temporary file a save writes before renaming it over Path().
  std::filesystem::path TempPath() const;

  std::string GetString(std::string_view key, std::string_view def = {}) const;
  // An integer value outside the int32 range reads as `def` here; GetInt64 reads it.
  int32_t GetInt(std::string_view key, int32_t def = 0) const;
  int64_t GetInt64(std::string_view key, int64_t def = 0) const;
  float GetFloat(std::string_view key, float def = 0.0f) const;

  // Setting a key replaces its value and its type. Text must be valid UTF-8 and floats finite;
  // anything else is refused with a log line and the stored value is kept.
  void SetString(std::string_view key, std::string_view value);
  void SetInt(std::string_view key, int32_t value);
  void SetInt64(std::string_view key, int64_t value);
  void SetFloat(std::string_view key, float value);

  bool HasKey(std::string_view key) const;
  std::optional<PrefType> TypeOf(std::string_view key) const;
  void DeleteKey(std::string_view key);
  void DeleteAll();

  // Writes the whole store to its file now. Returns false (and logs) when the file could not be
  // replaced; the values stay in memory and the next Set or Save tries again.
  bool Save();

  // Called by the platform when the app is about to go to the background, where it may be killed
  // without further notice.
  void OnAboutToBackground();

  // Makes the Sets done while it lives reach the file in one replacement, so a kill leaves either all of them
  // or none: for values that only make sense together (a level and the points within it). Reads inside see
  // the new values at once. Batches nest; the outermost one writes.
  class Batch {
   public:
    explicit Batch(PreferenceStore& store);
    ~Batch();
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;

   private:
    PreferenceStore& store_;
  };

  // Runs after every replacement of the file, with the store's lock held (tests watch each state a kill
  // could leave on disk; it must not call back into the store).
  std::function<void()> onFileReplaced;

 private:
  using Value = std::variant<std::string, int64_t, float>;

  void SetValue(std::string_view key, Value value);
  const Value* Find(std::string_view key) const;
  bool SaveLocked();
  std::filesystem::path TempPathLocked() const;
  bool LoadLocked();

  mutable std::mutex mutex_;
  std::map<std::string, Value, std::less<>> values_;
  std::filesystem::path path_;
  // A change that has not reached the file yet (the last write failed).
  bool unsaved_ = false;
  // The file on disk is an unusable one that could not be moved aside: it is never overwritten.
  bool protectFile_ = false;
  int batchDepth_ = 0;
};

}  // namespace rt
