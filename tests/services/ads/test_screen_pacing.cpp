// Screen counting and pacing: which counted screen offers the rating request, which shows an interstitial, and
// what happens to the banner on the way.
#include <gtest/gtest.h>

#include "tests/services/ads/ads_test_support.h"

namespace test_screen_pacing {

using ads_test_support::AdsWorld;
using ads_test_support::ScriptedNetwork;

// Drives ScreensManager screen by screen and writes each outcome as one letter, so that a whole
// pacing pattern can be compared as a string.
struct PacingTest : ::testing::Test {
  AdsWorld world;
  rt::LogCapture log;
  std::shared_ptr<ScriptedNetwork> network = std::make_shared<ScriptedNetwork>();
  int ratingRequests = 0;

  PacingTest() {
    svc::ads::SetCurrentAdNetwork(network);
    // Counts rating requests in place of opening a dialog, which lets Screen tell whether the
    // latest screen made one.
    ScreensManager::ratingDialogOpener = [this] { ++ratingRequests; };
  }

  // A started network holding an interstitial.
  void StartAds() {
    // The order matters: the controller must exist before the network reports that it is ready,
    // and the interstitial is requested only after that, so it can be answered here. Tests that
    // skip StartAds run with no controller.
    AdsManager::Initialize();
    world.Frames(2);
    network->FinishInitialization();
    world.Frames(2);
    ASSERT_TRUE(network->Answer("interstitial", true));
    world.Frames(2);
    ASSERT_TRUE(AdsManager::client->HasInterstitial());
  }

  // One screen: "r" rating request, "a" interstitial asked for, "-" nothing.
  char Screen(bool banner = false, std::optional<int64_t> frequency = std::nullopt) {
    // Clearing first means the log holds the lines of the latest screen only, which tests also
    // rely on when they search it after the call.
    log.Clear();
    int before = ratingRequests;
    ScreensManager::NewScreenDisplayed(banner, frequency);
    // This line shows that pacing asked for an interstitial, not that one appeared: the letter is
    // the same when no ad is loaded.
    bool ad = log.Contains("ScreensManager.ShowAds");
    bool rating = ratingRequests > before;
    EXPECT_FALSE(ad && rating);
    return rating ? 'r' : ad ? 'a' : '-';
  }
  // The letter at position n belongs to screen n when the count starts at 0.
  std::string Screens(int n, std::optional<int64_t> frequency = std::nullopt) {
    std::string out;
    for (int i = 0; i < n; ++i) out += Screen(false, frequency);
    return out;
  }
};

// Screens 1 and 2 are free and 3 is odd. Screens 4, 6, 8 and 12 are even and get the interstitial,
// while 5 and 10 are multiples of 5 and get the rating. Screen 10 is due for both: the rating wins
// and the interstitial is not moved to screen 11.
TEST_F(PacingTest, WorkedExampleWithTheDefaults) {
  // Free 2, rating every 5, interstitial every 2, app not rated.
  EXPECT_EQ(Screens(12), "---ara-a-r-a");
  EXPECT_EQ(GameMaster::ScreenCount(), 12);
  EXPECT_EQ(world.rt().prefs().GetInt("ScreenCount"), 12) << "stored at once";
}

// One row: changes to the remote settings, the rated state, the frequency passed by the caller
// (none means the remote one applies) and the letters expected for 12 screens.
struct PacingCase {
  const char* name;
  std::function<void(ads_test_support::FakeRemote&)> remote;
  bool rated;
  std::optional<int64_t> callerFrequency;
  const char* expected;
};

TEST_F(PacingTest, EdgeCases) {
  // A caller's frequency takes the place of the remote 2: with 1, each screen from 3 on gets an
  // interstitial except 5 and 10, and with 0 none does. With four free screens, screen 4 loses its
  // interstitial and 6 is the first to get one. A frequency of -2 gives the same letters as 0.
  const std::vector<PacingCase> cases = {
      {"rated app: screen 10 gets the interstitial", [](auto&) {}, true, std::nullopt, "---a-a-a-a-a"},
      {"rating frequency 0 never offers", [](auto& r) { r.ratingFrequence = 0; }, false, std::nullopt, "---a-a-a-a-a"},
      {"interstitial frequency 0 never shows", [](auto& r) { r.interstitialFrequence = 0; }, false, std::nullopt,
       "----r----r--"},
      {"a game's own frequency 1", [](auto&) {}, false, 1, "--aaraaaaraa"},
      {"a game's own frequency 0", [](auto&) {}, false, 0, "----r----r--"},
      {"four free screens", [](auto& r) { r.screensFree = 4; }, false, std::nullopt, "----ra-a-r-a"},
      {"ads disabled remotely: the rating is still offered", [](auto& r) { r.adsDisabled = true; }, false,
       std::nullopt, "----r----r--"},
      {"a negative frequency is not a frequency", [](auto& r) { r.interstitialFrequence = -2; }, false, std::nullopt,
       "----r----r--"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The count is kept in the preferences, so sharing one world would let a row start at 12 and
    // shift its pattern.
    AdsWorld fresh;  // a new installation: the screen count starts at 0
    ScreensManager::ratingDialogOpener = [this] { ++ratingRequests; };
    c.remote(*fresh.remote);
    GameMaster* gm = fresh.rt().CreateObject("GameMaster")->AddComponent<GameMaster>();
    RemoteServicesManager::SetInstance(fresh.remote);  // the application state installs its own wrapper
    gm->IsAppRated = c.rated;
    EXPECT_EQ(Screens(12, c.callerFrequency), c.expected);
    EXPECT_EQ(GameMaster::ScreenCount(), 12) << "every screen is counted";
  }
}

TEST_F(PacingTest, EveryScreenIsReportedWithItsCount) {
  Screens(3);
  // The whole list is compared, so an extra report or one out of order fails as well.
  EXPECT_EQ(world.analytics->calls,
            (std::vector<std::string>{"LogScreenDisplayed:1", "LogScreenDisplayed:2", "LogScreenDisplayed:3"}));
  EXPECT_TRUE(log.Contains("Screens Count: 3"));
}

TEST_F(PacingTest, TheInterstitialIsShownWhenPacingAsksForIt) {
  StartAds();
  EXPECT_EQ(Screens(4), "---a");
  ASSERT_EQ(network->shownAds.size(), 1u);
  EXPECT_EQ(network->shownAds[0]->kind, "interstitial");
  EXPECT_EQ(world.analytics->Count("LogAdView"), 1u);
  // Not reloaded yet (it reloads when it closes): the next due screen shows nothing, and only says so.
  EXPECT_EQ(Screen(), 'r');
  EXPECT_EQ(Screen(), 'a');
  EXPECT_EQ(network->shownAds.size(), 1u);
  EXPECT_TRUE(log.Contains("Interstitial ad is not ready yet"));
}

TEST_F(PacingTest, ScreensWithoutArgumentsHideTheBannerAndNeverShowOne) {
  StartAds();
  AdsManager::ShowBanner(false);
  ASSERT_TRUE(network->Answer("banner", true));
  world.Frames(2);
  // Drops the calls made while the banner was loaded and shown, so the list holds only what the
  // six screens cause.
  network->bannerCalls.clear();
  // Six screens take in the free ones, the interstitial screens 4 and 6 and the rating screen 5,
  // so the banner stays hidden on each path.
  for (int i = 0; i < 6; ++i) ScreensManager::NewScreenDisplayed();
  world.Frames(2);
  for (const auto& call : network->bannerCalls) EXPECT_EQ(call, "hide");
  EXPECT_FALSE(AdsManager::IsBannerVisible);
}

TEST_F(PacingTest, ABannerScreenGettingAnInterstitialAsksForTheBannerAgain) {
  StartAds();
  EXPECT_EQ(Screen(true), '-');
  EXPECT_EQ(Screen(true), '-');
  EXPECT_TRUE(network->bannerCalls.empty()) << "free screens show no banner";
  // Screen 3 is past the free ones but odd, so it gets the banner and no interstitial. This is the
  // first banner request, hence a load, not a show.
  EXPECT_EQ(Screen(true), '-');
  EXPECT_EQ(network->bannerCalls, (std::vector<std::string>{"load landscape"}));
  ASSERT_TRUE(network->Answer("banner", true));
  world.Frames(2);
  network->bannerCalls.clear();

  EXPECT_EQ(Screen(true), 'a');
  EXPECT_EQ(network->bannerCalls, (std::vector<std::string>{"hide", "show landscape"}))
      << "hidden for the interstitial, then asked for again in landscape";
  EXPECT_EQ(network->shownAds.size(), 1u);
  EXPECT_TRUE(AdsManager::IsBannerVisible);
  EXPECT_FALSE(AdsManager::IsBannerPortrait);
}

TEST_F(PacingTest, AdsDisabledRemotelyStillCountAndOfferTheRatingButShowNoAds) {
  StartAds();
  // Switched off after the network already holds an interstitial, so the empty list of shown ads
  // is due to the setting and not to a missing ad.
  world.remote->adsDisabled = true;
  std::string seen;
  for (int i = 0; i < 10; ++i) seen += Screen(true);
  EXPECT_EQ(seen, "----r----r");
  EXPECT_EQ(GameMaster::ScreenCount(), 10);
  EXPECT_TRUE(network->shownAds.empty());
  AdsManager::ShowBanner(true);  // a portrait screen
  AdsManager::ShowBanner(false);
  // Searching backwards from position 0 tests for a prefix: no call may begin with "load", while
  // hiding is still allowed.
  for (const auto& call : network->bannerCalls) EXPECT_EQ(call.rfind("load", 0), std::string::npos) << call;
  EXPECT_EQ(Screen(true), '-');
  EXPECT_TRUE(log.Contains("Ads disabled by the remote configuration"));
}

TEST_F(PacingTest, APortraitBannerReplacesALandscapeOne) {
  StartAds();
  AdsManager::ShowBanner(false);
  ASSERT_TRUE(network->Answer("banner", true));
  world.Frames(2);
  network->bannerCalls.clear();
  AdsManager::ShowBanner(true);
  // A loaded banner cannot be turned, so the old one is destroyed and a new one requested. The
  // orientation flag changes at once, before the new load is answered.
  EXPECT_EQ(network->bannerCalls, (std::vector<std::string>{"destroy landscape", "load portrait"}));
  EXPECT_TRUE(AdsManager::IsBannerPortrait);
  EXPECT_TRUE(log.Contains("Banner Orientation: Portrait"));
}

TEST_F(PacingTest, NothingHappensBeforeAMenuMadeTheController) {
  // Pacing works without a controller: screen 4 still asks for an interstitial, and the request
  // ends there without touching the network.
  EXPECT_EQ(Screens(4), "---a");
  AdsManager::ShowBanner(false);
  AdsManager::ShowRewarded();
  EXPECT_EQ(AdsManager::client, nullptr);
  EXPECT_TRUE(network->loads.empty());
  EXPECT_EQ(network->initializeCalls, 0);
}

TEST_F(PacingTest, ASecondScreensManagerDestroysItself) {
  auto* first = world.rt().CreateObject("ScreensManager")->AddComponent<ScreensManager>();
  // A Ref can still be asked about its object after destruction, which a plain pointer could not.
  // The first manager survives, so a pointer is enough for it.
  rt::Ref<ScreensManager> second = world.rt().CreateObject("ScreensManager")->AddComponent<ScreensManager>();
  world.Frames(1);
  EXPECT_EQ(ScreensManager::instance.get(), first);
  EXPECT_TRUE(second.IsDestroyed());
  EXPECT_EQ(first->gameObject()->sceneId(), rt::GameObject::kPersistentScene);
}

TEST_F(PacingTest, WithoutAnOpenerTheRatingTemplateIsCreatedWhenItExists) {
  ScreensManager::ratingDialogOpener = nullptr;
  // Screen 5 is the first rating screen with the default settings.
  Screens(5);
  EXPECT_TRUE(log.Contains("ScreensManager.ShowRatingDialog"));
  bool exists = world.rt().resources().Exists<std::string>("prefab/RatingAppModal");
  // Holds in both setups: the modal is found exactly when its template is among the resources.
  EXPECT_EQ(world.rt().Find("RatingAppModal") != nullptr, exists);
}

}  // namespace test_screen_pacing
