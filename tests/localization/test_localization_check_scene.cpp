// The localization check scene, loaded as the app loads it, in the languages whose scripts differ most.
#include <gtest/gtest.h>

#include "app/registration.h"
#include "core/game_master.h"
#include "localization/localization_manager.h"
#include "localization/localized_text.h"
#include "platform/headless/headless.h"
#include "platform/runtime/device.h"
#include "platform/runtime/log.h"
#include "platform/runtime/prefs.h"
#include "platform/runtime/registry.h"
#include "platform/runtime/render.h"
#include "services/remote/remote_services_manager.h"

namespace test_localization_check_scene {

// Each language gets a fresh runtime that reads its stored prefix while the scene loads, and then
// every localized text is checked, inactive ones included.
TEST(LocalizationCheckScene, EveryTextResolvesInItsLanguageWithTheRightFont) {
  for (const char* code : {"en", "ar", "ru", "es"}) {
    SCOPED_TRACE(code);
    rt::ScopedDevice device;
    rt::LogCapture log;
    // The manager outlives a runtime, so it is reset before and after each language; otherwise
    // tables of the previous round could answer for this one.
    LocalizationManager::ResetInstance();
    {
      // The inner block destroys the runtime and its scene before the shared instances are reset
      // below.
      rt::Runtime rt;
      RegisterSystemComponents(rt.registry());
      rt.prefs().SetString("LanguagePrefix", code);
      rt.prefs().SetInt("LanguagePackVersion", 3);
      ASSERT_TRUE(rt.LoadSceneNow("tests/LocalizationCheck", false));
      rt::HeadlessClock(rt).Frames(2);
      GameMaster* gm = GameMaster::instance.get();
      ASSERT_TRUE(gm && gm->ArabicFont);
      EXPECT_EQ(gm->LanguagePrefix, code);
      auto texts = rt.FindObjectsOfType<LocalizedText>(true);
      EXPECT_GE(texts.size(), 8u);
      for (LocalizedText* l : texts) {
        auto* text = l->GetComponent<rt::Text>();
        ASSERT_TRUE(text);
        EXPECT_FALSE(text->text.empty()) << l->gameObject()->name();
        // Searching backwards from position 0 can match only at the start, so this rejects "NA:
        // Title" but not a text with "NA: " further in.
        EXPECT_NE(text->text.rfind("NA: ", 0), 0u) << l->gameObject()->name();
        // A text with an empty identifier is not translated and keeps its own font even in Arabic,
        // so the Arabic font is expected only where there is a key.
        bool arabic = std::string(code) == "ar" && !l->Identifier.empty();
        EXPECT_EQ(text->font == gm->ArabicFont, arabic) << l->gameObject()->name();
      }
      auto* rating = rt.Find("Rating")->GetComponent<rt::Text>();
      EXPECT_NE(rating->text.find("Wobble Park"), std::string::npos) << rating->text;
    }
    RemoteServicesManager::SetInstance(nullptr);
    LocalizationManager::ResetInstance();
  }
}

}  // namespace test_localization_check_scene
