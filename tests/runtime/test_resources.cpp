/*
 * These tests pin down how rt::Resources turns a path without extension into a picture, clip, text
 * or font. A lookup goes through the roots in order and tries the extensions of the requested
 * kind; paths that could leave the roots are refused. Found assets are shared through a cache that
 * does not keep them alive, and each failure is logged once per kind and path until the roots are
 * replaced. Most tests read the checked-in fixture folders, while those that need broken or late
 * files build a temporary root.
 */
#include "platform/runtime/resources.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "platform/runtime/log.h"

namespace fs = std::filesystem;

namespace test_resources {

// Constants in one source file are initialized from top to bottom, so this one must stay above the
// two that are built from it.
const fs::path kFixtures = fs::path(WP_TEST_FIXTURES) / "resources";
const fs::path kBase = kFixtures / "base";
const fs::path kOverlay = kFixtures / "overlay";
// Both roots have a picture for this path, 32 wide in base and 64 in overlay, but only base has a
// clip. The tests of overriding rely on that difference.
constexpr const char* kCard = "memotest/cards/animales/perro";

class TempFolder {
 public:
  TempFolder() {
    // mkdtemp replaces the six X characters in place, so it needs a writable buffer, and the
    // string holds the real folder name afterwards.
    std::string pattern = (fs::temp_directory_path() / "wp-resources-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  ~TempFolder() {
    std::error_code ec;
    // The overload with an error code does not throw on a file system error, which matters inside
    // a destructor.
    fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }
  // Creates the missing parent folders and returns the full path. The stream is a temporary that
  // closes at the end of its statement, so the file is complete when the caller gets the path.
  fs::path Write(const std::string& relative, std::string_view contents) const {
    const fs::path p = path_ / relative;
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << contents;
    return p;
  }

 private:
  fs::path path_;
};

TEST(Resources, OnePathNamesAPictureAndAClip) {
  rt::Resources res({kBase});
  const auto sprite = res.LoadSprite(kCard);
  const auto clip = res.Load<rt::AudioClip>(kCard);
  ASSERT_TRUE(sprite);
  ASSERT_TRUE(clip);
  // Compares pointers: the typed Load and LoadClip must reach the same cached object, which the
  // clip variable keeps alive.
  EXPECT_EQ(clip, res.LoadClip(kCard));
  EXPECT_EQ(sprite->path, kCard);
  EXPECT_EQ(sprite->file, kBase / "memotest/cards/animales/perro.png");
  EXPECT_EQ(sprite->width, 32);
  EXPECT_EQ(sprite->height, 24);
  EXPECT_EQ(sprite->pivot.x, 0.5f);
  EXPECT_EQ(sprite->pivot.y, 0.5f);
  EXPECT_EQ(sprite->pixelsPerUnit, 1.0f);
  // Loading fills in the size and the file but leaves the texture slot empty.
  EXPECT_EQ(sprite->backendTexture.Get(), nullptr);

  EXPECT_EQ(clip->file, kBase / "memotest/cards/animales/perro.ogg");
  EXPECT_EQ(clip->format, rt::AudioClip::Format::Ogg);
  // The slack of one millisecond is about 22 samples at 22050 Hz.
  EXPECT_NEAR(clip->lengthSeconds, 0.5, 1e-3);
  EXPECT_EQ(clip->sampleRate, 22050);
  EXPECT_EQ(clip->channels, 1);
}

TEST(Resources, SizesAndLengthsComeFromTheFileHeaders) {
  rt::Resources res({kBase});
  struct SpriteCase {
    const char* path;
    int width, height;
  };
  for (const auto& c : {SpriteCase{"pictures/photo", 20, 12}, SpriteCase{"pictures/progressive", 40, 30},
                        SpriteCase{"order/both", 8, 8}}) {
    SCOPED_TRACE(c.path);
    const auto sprite = res.LoadSprite(c.path);
    ASSERT_TRUE(sprite);
    EXPECT_EQ(sprite->width, c.width);
    EXPECT_EQ(sprite->height, c.height);
  }
  const auto wav = res.LoadClip("sounds/beep");
  ASSERT_TRUE(wav);
  EXPECT_EQ(wav->format, rt::AudioClip::Format::Wav);
  // One sample at 8000 Hz lasts 0.000125 s, so this tolerance allows no error of even a single
  // sample: the length must be exactly 2000 samples.
  EXPECT_NEAR(wav->lengthSeconds, 0.25, 1e-6);
  EXPECT_EQ(wav->sampleRate, 8000);
}

TEST(Resources, ExtensionsAreTriedInOrderPerKind) {
  rt::Resources res({kBase});  // order/ holds both.png .jpg .ogg .wav .json .txt
  // All six files share one name, so the extension found shows the order: .png before .jpg, .ogg
  // before .wav and .json before .txt.
  EXPECT_EQ(res.LoadSprite("order/both")->file.extension(), ".png");
  EXPECT_EQ(res.LoadClip("order/both")->file.extension(), ".ogg");
  EXPECT_EQ(res.LoadText("order/both"), "{\"from\":\"json\"}\n");
  EXPECT_EQ(res.LoadText("texts/notes"), "plain notes\n");
}

TEST(Resources, AnEarlierRootOverridesALaterOneKindByKind) {
  rt::Resources res({kOverlay, kBase});
  const auto sprite = res.LoadSprite(kCard);
  ASSERT_TRUE(sprite);
  EXPECT_EQ(sprite->width, 64);  // the overlay's picture
  // Each kind searches the roots on its own, so the overlay's picture does not hide the clip in
  // base.
  const auto clip = res.LoadClip(kCard);
  ASSERT_TRUE(clip);  // the overlay has no clip for it: the base one
  EXPECT_EQ(clip->file, kBase / "memotest/cards/animales/perro.ogg");
}

TEST(Resources, AMissingResourceIsEmptyAndLoggedOncePerKindAndPath) {
  rt::LogCapture log;
  rt::Resources res({kBase});
  // Repeating the requests shows that only the first miss is logged. The path "sounds/nothing"
  // fails for four kinds and "sounds/other" for one, which makes five records after three rounds.
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(res.LoadSprite("sounds/nothing"), nullptr);
    EXPECT_EQ(res.LoadClip("sounds/nothing"), nullptr);
    EXPECT_EQ(res.LoadText("sounds/nothing"), std::nullopt);
    EXPECT_EQ(res.LoadFont("sounds/nothing"), nullptr);
    EXPECT_EQ(res.LoadClip("sounds/other"), nullptr);
  }
  EXPECT_EQ(log.Count("\"sounds/nothing\""), 4u);
  EXPECT_EQ(log.Count("sprite \"sounds/nothing\""), 1u);
  EXPECT_EQ(log.Count("clip \"sounds/nothing\""), 1u);
  EXPECT_EQ(log.Count("\"sounds/other\""), 1u);
  EXPECT_EQ(log.Records().size(), 5u);

  // Asking whether something exists never logs.
  log.Clear();
  EXPECT_FALSE(res.Exists<rt::SpriteAsset>("sounds/unasked"));
  // Even a path that Load would refuse with an error only gives false here.
  EXPECT_FALSE(res.Exists<std::string>("../escape"));
  EXPECT_TRUE(res.Exists<rt::AudioClip>("sounds/beep"));
  EXPECT_FALSE(res.Exists<rt::SpriteAsset>("sounds/beep"));
  EXPECT_TRUE(log.Records().empty());
}

TEST(Resources, PathsMatchCaseExactly) {
  rt::LogCapture log;
  rt::Resources res({kBase});
  EXPECT_TRUE(res.LoadSprite(kCard));
  // The spellings differ in the first folder, in the file name and in every letter. On a file
  // system that ignores case, simply opening the file would succeed, so the lookup must check the
  // spelling itself.
  for (const char* wrongCase :
       {"Memotest/cards/animales/perro", "memotest/cards/animales/Perro", "MEMOTEST/CARDS/ANIMALES/PERRO"}) {
    EXPECT_EQ(res.LoadSprite(wrongCase), nullptr) << wrongCase;
    EXPECT_EQ(log.Count(wrongCase), 1u) << wrongCase;
  }
}

TEST(Resources, PathsThatCouldLeaveTheRootsAreRefused) {
  rt::LogCapture log;
  // Every one of these names a file that exists when resolved naively against the overlay root.
  const fs::path hello = kBase / "texts/hello";
  const std::string refused[] = {
      "../base/texts/hello",
      "memotest/../../base/texts/hello",
      hello.string(),  // absolute
      "./../base/texts/hello",
      "memotest//../../base/texts/hello",
      "..\\base\\texts\\hello",
      "",
  };
  // Only the overlay is a root, so the base folder beside it is out of bounds although it exists.
  rt::Resources res({kOverlay});
  for (const auto& path : refused) {
    SCOPED_TRACE(path);
    log.Clear();
    EXPECT_EQ(res.LoadText(path), std::nullopt);
    // The second load and the Exists call add no record, so exactly one remains per path. One
    // Resources object serves the whole list, so the refusals must be remembered path by path.
    EXPECT_EQ(res.LoadText(path), std::nullopt);
    EXPECT_FALSE(res.Exists<std::string>(path));
    ASSERT_EQ(log.Records().size(), 1u);
    EXPECT_EQ(log.Records()[0].level, rt::LogLevel::Error);
    EXPECT_TRUE(log.Contains("refused"));
  }
  // Plain names that only look odd are fine.
  rt::Resources base({kBase});
  EXPECT_EQ(base.Locate(rt::ResourceKind::Text, "texts/hello"), kBase / "texts/hello.json");
  // Two dots at the start of a longer name are not a step to the parent folder.
  EXPECT_EQ(base.Locate(rt::ResourceKind::Sprite, "pictures/..photo"), std::nullopt);  // just missing
}

TEST(Resources, TheCacheSharesAnAssetWhileItIsHeldAndReleasesItAfterwards) {
  rt::Resources res({kBase});
  auto first = res.LoadSprite(kCard);
  auto second = res.LoadSprite(kCard);
  EXPECT_EQ(first, second);
  // The cache tells kinds apart, so one path gives two separate objects. The casts only make the
  // unrelated pointer types comparable.
  EXPECT_NE(static_cast<void*>(res.LoadClip(kCard).get()), static_cast<void*>(first.get()));

  int freed = 0;
  static int texture = 0;
  // The deleter refers to the local counter, so the sprite has to be gone before the test returns;
  // the two resets below see to that.
  first->backendTexture.Reset(&texture, [&freed](void* t) {
    EXPECT_EQ(t, &texture);
    ++freed;
  });
  std::weak_ptr<rt::SpriteAsset> watch = first;
  first.reset();
  // The second pointer still holds the sprite, so the texture must stay.
  EXPECT_EQ(freed, 0);
  second.reset();
  EXPECT_TRUE(watch.expired());  // the cache alone does not keep it alive
  EXPECT_EQ(freed, 1);           // and the backend's texture went with it

  // The entries of freed assets stay in the cache until ReleaseUnused removes them. Nothing is
  // held at this point, so the cache must end up empty.
  EXPECT_GE(res.CacheSize(), 1u);
  EXPECT_GE(res.ReleaseUnused(), 1u);
  EXPECT_EQ(res.CacheSize(), 0u);

  const auto again = res.LoadSprite(kCard);
  ASSERT_TRUE(again);
  // The texture set earlier is gone, which shows that this is a newly loaded object and not the
  // old one.
  EXPECT_EQ(again->backendTexture.Get(), nullptr);
  EXPECT_EQ(again->width, 32);
}

TEST(Resources, MemoryTextsComeBeforeFiles) {
  rt::Resources res({kBase});
  res.AddMemoryText("texts/hello", "from memory");
  res.AddMemoryText("localization/strings_xx", R"({"Items":[]})");
  EXPECT_EQ(res.LoadText("texts/hello"), "from memory");
  EXPECT_EQ(res.LoadText("localization/strings_xx"), R"({"Items":[]})");
  EXPECT_TRUE(res.Exists<std::string>("localization/strings_xx"));
  // A memory text answers only for the text kind.
  EXPECT_FALSE(res.Exists<rt::SpriteAsset>("localization/strings_xx"));

  res.RemoveMemoryText("texts/hello");
  // Once the memory text is removed, the file shows through again, so the earlier answer must not
  // linger in a cache.
  EXPECT_EQ(res.LoadText("texts/hello"), "{\"Items\":[{\"Key\":\"hello\",\"Value\":\"Hola\"}]}\n");

  rt::LogCapture log;
  res.AddMemoryText("../outside", "x");
  // Adding a text under a path outside the roots is refused and logged at once, not at the first
  // load.
  EXPECT_EQ(log.Count("refused"), 1u);
  EXPECT_FALSE(res.Exists<std::string>("../outside"));
}

TEST(Resources, UnreadableFilesAreEmptyAndLoggedOnce) {
  TempFolder root;
  root.Write("bad/png.png", "not a png at all");
  // The length is given because the data contains a NUL byte, at which a plain literal would end.
  root.Write("bad/jpg.jpg", std::string("\xFF\xD8\xFF\xE0\x00\x10JFIF", 10));  // cut off before any frame
  root.Write("bad/ogg.ogg", "OggS but not really");
  root.Write("bad/wav.wav", "RIFF\x04\x00\x00\x00WAVE");
  root.Write("bad/empty.png", "");
  rt::LogCapture log;
  rt::Resources res({root.path()});
  // The second round must fail in the same way without logging again, which leaves five records
  // for five files.
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(res.LoadSprite("bad/png"), nullptr);
    EXPECT_EQ(res.LoadSprite("bad/jpg"), nullptr);
    EXPECT_EQ(res.LoadClip("bad/ogg"), nullptr);
    EXPECT_EQ(res.LoadClip("bad/wav"), nullptr);
    EXPECT_EQ(res.LoadSprite("bad/empty"), nullptr);
  }
  for (const char* file : {"png.png", "jpg.jpg", "ogg.ogg", "wav.wav", "empty.png"}) {
    // The record has to name the full path of the broken file, not just the resource path.
    EXPECT_EQ(log.Count((root.path() / "bad" / file).string()), 1u) << file;
  }
  EXPECT_EQ(log.Records().size(), 5u);
}

TEST(Resources, AFileThatAppearsLaterIsFound) {
  TempFolder root;
  rt::LogCapture log;
  rt::Resources res({root.path()});
  EXPECT_EQ(res.LoadText("generated/table"), std::nullopt);
  root.Write("generated/table.json", "{}");
  // A miss is remembered only for logging. The search itself runs again, so the new file is found,
  // and the single record comes from the first attempt.
  EXPECT_EQ(res.LoadText("generated/table"), "{}");
  EXPECT_EQ(log.Records().size(), 1u);
}

TEST(Resources, FontsByResourcePathOrByAbsoluteFile) {
  TempFolder root;
  // The contents are no real font, so LoadFont must succeed by locating the file without parsing
  // it.
  const fs::path ttf = root.Write("fonts/Rounded.ttf", "font bytes");
  const fs::path otf = root.Write("system/Arabic.otf", "font bytes");
  rt::LogCapture log;
  rt::Resources res({root.path()});

  EXPECT_EQ(res.LoadFont("fonts/Rounded")->file, ttf);
  EXPECT_EQ(res.LoadFont(otf.string())->file, otf);  // the file itself
  const auto extensionless = otf.parent_path() / "Arabic";
  // The font extensions are also tried on an absolute path that has none.
  EXPECT_EQ(res.LoadFont(extensionless.string())->file, otf);
  EXPECT_EQ(res.LoadFont((root.path() / "system/None.ttf").string()), nullptr);
  EXPECT_EQ(log.Count("not found"), 1u);

  // An absolute path is a font's privilege.
  EXPECT_EQ(res.LoadText(ttf.string()), std::nullopt);
  EXPECT_EQ(log.Count("refused"), 1u);
}

TEST(Resources, ReplacingTheRootsForgetsWhatWasFoundAndReported) {
  rt::LogCapture log;
  rt::Resources res({kBase});
  const auto base = res.LoadSprite(kCard);
  EXPECT_EQ(res.LoadSprite("pictures/none"), nullptr);
  res.SetRoots({kOverlay, kBase});
  EXPECT_EQ(res.Roots(), (std::vector<fs::path>{kOverlay, kBase}));
  // The old sprite is still held, so a cache that survived SetRoots would return the picture of
  // width 32.
  EXPECT_EQ(res.LoadSprite(kCard)->width, 64);
  EXPECT_EQ(base->width, 32);  // still valid for whoever holds it
  EXPECT_EQ(res.LoadSprite("pictures/none"), nullptr);
  // The same miss is logged once before and once after the change, because SetRoots also clears
  // the memory of what was reported.
  EXPECT_EQ(log.Count("pictures/none"), 2u);
}

}  // namespace test_resources
