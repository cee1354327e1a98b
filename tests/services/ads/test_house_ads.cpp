// The stand-in network's house ads as a person meets them: the interstitial's close button works after its
// countdown, the rewarded ad grants its reward only when watched to the end, the banner lies along the bottom
// edge, the consent form decides whether ads load, and the settings reach every failure path.
#include <gtest/gtest.h>

#include "services/ads/ads_command_line.h"
#include "tests/services/ads/ads_test_support.h"

namespace test_house_ads {

using ads_test_support::AdsWorld;
using ads_test_support::InstallStandIn;
using svc::ads::StandInAdNetwork;
using svc::ads::StandInSettings;

rt::Vec2 Centre(rt::GameObject* o) {
  auto c = o->GetComponent<rt::RectTransform>()->GetWorldCorners();
  return {(c[0].x + c[2].x) / 2, (c[0].y + c[2].y) / 2};
}

struct HouseAdsTest : ::testing::Test {
  AdsWorld world;
  rt::LogCapture log;
  std::shared_ptr<StandInAdNetwork> network;

  void Start(StandInSettings settings = {}) {
    network = InstallStandIn(settings);
    AdsManager::Initialize();
    // Runs until both full-screen kinds are held, for at most 2 s, so a test can show either one
    // straight away. The client is checked first because it may still be null.
    world.RunUntil([] { return AdsManager::client && AdsManager::client->HasInterstitial() &&
                              AdsManager::client->HasRewarded(); },
                   2);
  }
  rt::GameObject* Shown() { return network->ShownFullScreen(); }
  // Needs an ad on screen: Shown() is used without a null check, so tests assert it before the
  // first tap.
  void TapClose() { world.clock->Tap(Centre(Shown()->transform().Find("Close")->gameObject())); }
};

TEST_F(HouseAdsTest, TheInterstitialClosesOnlyAfterItsCountdownAndNeverLaterThanFiveSeconds) {
  StandInSettings s;
  s.interstitialCloseAfter = 30;  // asked for more: capped at 5
  Start(s);
  int closes = 0;
  AdsManager::OnAdClosed.Subscribe([&](AdNetworkController*, const AdEventArgs& a) {
    ++closes;
    EXPECT_FALSE(a.Rewarded.has_value()) << "an interstitial's close carries no reward flag";
  });
  AdsManager::ShowInterstitial();
  world.Frames(2);
  ASSERT_NE(Shown(), nullptr);
  EXPECT_EQ(Shown()->name(), "HouseInterstitial");
  EXPECT_EQ(Shown()->sceneId(), rt::GameObject::kPersistentScene) << "it stays over a scene change";
  auto* view = Shown()->GetComponent<svc::ads::HouseFullScreenView>();
  // Shows the cap at work: 30 was asked for, and the countdown begins at 5.
  EXPECT_EQ(view->CloseCountdown->GetText(), "5");
  EXPECT_FALSE(view->Title->GetText().empty());
  EXPECT_TRUE(log.Contains("Interstitial ad opening."));

  // Two taps fall inside the countdown, one at its start and one after about 4.5 s, and neither
  // may close the ad. Another 0.6 s brings the total to about 5.1 s, past the cap, and the third
  // tap works.
  TapClose();
  world.Seconds(4.5);
  TapClose();
  ASSERT_NE(Shown(), nullptr) << "the close button does not work during its countdown";
  world.Seconds(0.6);
  // The view is read before the closing tap, because the pointer is no longer valid once the ad is
  // gone.
  EXPECT_TRUE(view->CloseCross->activeSelf());
  TapClose();
  world.Frames(3);
  EXPECT_EQ(Shown(), nullptr);
  EXPECT_EQ(closes, 1);
  EXPECT_TRUE(log.Contains("Interstitial ad closed."));
  EXPECT_TRUE(world.RunUntil([] { return AdsManager::client->HasInterstitial(); }, 2)) << "the next one loads";
}

// A tap in the frame the card appears in, before its countdown has started, does not close it.
TEST_F(HouseAdsTest, TheCloseButtonDoesNotWorkBeforeTheCountdownStarts) {
  // The card is made straight from its template, with no network or controller involved, so the
  // test can act before its first frame.
  rt::GameObject* card = world.rt().InstantiateTemplate("prefab/ads/HouseInterstitial");
  ASSERT_NE(card, nullptr);
  auto* view = card->GetComponent<svc::ads::HouseFullScreenView>();
  view->closeAfter = 5;
  // The Ref turns false when the view is destroyed, whereas the plain pointer could not tell. It
  // is what the checks below ask.
  rt::Ref<svc::ads::HouseFullScreenView> alive = view;
  EXPECT_FALSE(view->closable());
  // Calls the handler directly instead of tapping, so the view's own check has to refuse the
  // close, not the state of the button.
  view->Close_Clicked();
  // Gives a wrongly accepted close a frame to take effect; checked at once, the view might still
  // look alive.
  world.Frames(1);
  EXPECT_TRUE(alive) << "closed before its countdown ran";
  world.Seconds(5.1);
  EXPECT_TRUE(view->closable());
  view->Close_Clicked();
  world.Frames(1);
  EXPECT_FALSE(alive);
}

TEST_F(HouseAdsTest, TheRewardedAdCountsDownAndRewardsOnlyWhenWatchedToTheEnd) {
  StandInSettings s;
  s.rewardedSeconds = 3;
  Start(s);
  std::vector<std::optional<bool>> closes;
  int rewards = 0;
  AdsManager::OnAdClosed.Subscribe([&](AdNetworkController*, const AdEventArgs& a) { closes.push_back(a.Rewarded); });
  AdsManager::OnRewarded.Subscribe([&](AdNetworkController*, const AdEventArgs&) { ++rewards; });

  // Left after one second: no reward.
  AdsManager::ShowRewarded();
  world.Frames(2);
  ASSERT_NE(Shown(), nullptr);
  auto* view = Shown()->GetComponent<svc::ads::HouseFullScreenView>();
  EXPECT_EQ(view->RewardText->GetText(), "Reward in 3");
  world.Seconds(1);
  EXPECT_EQ(view->RewardText->GetText(), "Reward in 2");
  // Unlike the interstitial, this ad has no countdown on its close button. Leaving after 1 of 3
  // seconds closes it and costs only the reward.
  TapClose();
  world.Frames(3);
  EXPECT_EQ(Shown(), nullptr) << "a rewarded ad can be left at once";

  // Watched to the end: the reward, then the close says so. (The shown ad stays held until its replacement
  // has loaded.)
  ASSERT_TRUE(world.RunUntil([&] { return log.Count("Rewarded ad loaded.") == 2; }, 2));
  AdsManager::ShowRewarded();
  world.Frames(2);
  world.Seconds(3.1);
  ASSERT_NE(Shown(), nullptr);
  EXPECT_EQ(Shown()->GetComponent<svc::ads::HouseFullScreenView>()->RewardText->GetText(), "Reward earned!");
  // The reward is granted when the time is up, while the ad is still open, and the total of 1
  // confirms that the first, abandoned ad gave none.
  EXPECT_EQ(rewards, 1);
  TapClose();
  world.Frames(3);
  // In order of closing: the ad left early reports false, the one watched to the end true.
  EXPECT_EQ(closes, (std::vector<std::optional<bool>>{false, true}));
  EXPECT_TRUE(log.Contains("Rewarded ad granted a reward: 1"));
}

TEST_F(HouseAdsTest, TheBannerLiesAlongTheBottomEdgeAsWideAsTheScreen) {
  for (bool portrait : {false, true}) {
    SCOPED_TRACE(portrait ? "portrait" : "landscape");
    AdsWorld fresh(portrait ? 1242 : 2208, portrait ? 2208 : 1242);
    auto net = InstallStandIn();
    AdsManager::Initialize();
    AdsManager::ShowBanner(portrait);
    if (!portrait) AdsManager::ShowBanner(false);
    // The banner appears only when its load is done, so the test waits for the object instead of a
    // fixed number of frames.
    ASSERT_TRUE(fresh.RunUntil([&] { return net->ShownBanner() != nullptr; }, 2));
    auto* strip = net->ShownBanner()->transform().Find("Strip")->gameObject();
    auto corners = strip->GetComponent<rt::RectTransform>()->GetWorldCorners();
    rt::Rect view = rt::Camera::Main().viewRect();
    // Corner 0 is the lower left and corner 2 the upper right. Together they pin the strip to the
    // bottom edge and to both sides of the camera's view, within 1 unit.
    EXPECT_NEAR(corners[0].y, view.y, 1);
    EXPECT_NEAR(corners[0].x, view.x, 1);
    EXPECT_NEAR(corners[2].x, view.xMax(), 1);
    float height = corners[2].y - corners[0].y;
    EXPECT_GT(height, 80);
    // The upper limit scales with the view: in a view 1000 units high the strip must stay below
    // 120. The lower limit of 80 is fixed.
    EXPECT_LT(height, view.height * 0.12f);

    AdsManager::HideBanner();
    // No frame runs between hiding, showing and the checks, so both must act at once on the banner
    // already held.
    EXPECT_EQ(net->ShownBanner(), nullptr);
    AdsManager::ShowBanner(portrait);
    EXPECT_NE(net->ShownBanner(), nullptr) << "shown again without a new load";
  }
}

struct ConsentCase {
  svc::ads::StandInConsent consent;
  const char* button;  // tapped on the form, or null when no form is shown
  bool adsLoad;
};

TEST_F(HouseAdsTest, TheConsentFormDecidesWhetherAdsLoad) {
  const std::vector<ConsentCase> cases = {
      {svc::ads::StandInConsent::Ask, "Agree", true},
      {svc::ads::StandInConsent::Ask, "Refuse", false},
      {svc::ads::StandInConsent::Accept, nullptr, true},
      {svc::ads::StandInConsent::Refuse, nullptr, false},
      {svc::ads::StandInConsent::NotRequired, nullptr, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(svc::ads::StandInConsentName(c.consent)) + " " + (c.button ? c.button : ""));
    AdsWorld fresh;
    StandInSettings s;
    s.consent = c.consent;
    auto net = InstallStandIn(s);
    AdsManager::Initialize();
    fresh.Frames(3);
    rt::GameObject* form = net->ShownFullScreen();
    // The button field doubles as the expectation: a form must appear exactly in the cases that
    // name a button to tap.
    EXPECT_EQ(form != nullptr, c.button != nullptr);
    if (form) {
      EXPECT_EQ(form->name(), "ConsentForm");
      fresh.clock->Tap(Centre(form->transform().Find(std::string("Panel/") + c.button)->gameObject()));
      fresh.Frames(2);
      EXPECT_EQ(net->ShownFullScreen(), nullptr);
    }
    fresh.Frames(10);  // loads take no time here
    EXPECT_EQ(AdsManager::client->HasInterstitial(), c.adsLoad);
    // Refusing stops the network start itself, not just the loads, whether the refusal comes from
    // the form or from the setting.
    EXPECT_EQ(net->initializeCalls(), c.adsLoad ? 1 : 0);
  }
}

// One way to fail: set changes a single field of otherwise default settings, and logLine is what
// the log must then contain.
struct FailureCase {
  const char* name;
  std::function<void(StandInSettings&)> set;
  const char* logLine;
};

TEST_F(HouseAdsTest, SettingsReachEveryFailurePath) {
  const std::vector<FailureCase> cases = {
      {"offline", [](auto& s) { s.offline = true; }, "Interstitial ad failed to load with error: Network error"},
      {"no fill", [](auto& s) { s.fillRate = 0; }, "Interstitial ad failed to load with error: No fill."},
      {"scripted message", [](auto& s) { s.failWith = "Internal error."; },
       "Interstitial ad failed to load with error: Internal error."},
      {"next loads", [](auto& s) { s.failNextLoads = 1; }, "Interstitial ad failed to load with error: Internal error"},
      {"start-up", [](auto& s) { s.failInitialization = true; }, "Ad network initialization failed."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    AdsWorld fresh;
    rt::LogCapture lines;
    StandInSettings s;
    // Applied before the network is installed and started, so even the start-up failure is in
    // force in time.
    c.set(s);
    InstallStandIn(s);
    AdsManager::Initialize();
    fresh.Frames(6);
    EXPECT_TRUE(lines.Contains(c.logLine)) << ads_test_support::AllLines(lines);
  }
}

TEST_F(HouseAdsTest, EveryRequestTheStandInGetsCarriesTheChildAudienceFlags) {
  Start();
  AdsManager::ShowBanner(false);
  world.Frames(3);
  // At least three: the interstitial, the rewarded ad and the banner. The exact number is left
  // open, as the flags are checked on each request there is.
  ASSERT_GE(network->requests().size(), 3u);
  for (const auto& r : network->requests()) {
    SCOPED_TRACE(r.kind);
    EXPECT_EQ(r.request.childDirected, svc::ads::ChildDirectedTag::ChildDirected);
    EXPECT_EQ(r.request.maxContentRating, svc::ads::MaxContentRating::G);
  }
  EXPECT_TRUE(network->callbacksOnMainThread());
  EXPECT_TRUE(network->pauseDuringAds());
}

}  // namespace test_house_ads

namespace test_house_ads {

TEST(AdsCommandLine, GivesTheStandInItsSettingsAndRefusesNonsense) {
  AdsWorld world;
  rt::LogCapture log;
  // A copy, not a reference: StandInDefaults() gives access to the shared settings themselves,
  // which the calls below change.
  svc::ads::StandInSettings saved = svc::ads::StandInDefaults();
  AdsCommandLine good;
  good.fill = 0.25;
  good.consent = "ask";
  good.failWith = "Internal error.";
  good.offline = true;
  EXPECT_TRUE(ApplyAdsCommandLine(good));
  EXPECT_DOUBLE_EQ(svc::ads::StandInDefaults().fillRate, 0.25);
  EXPECT_EQ(svc::ads::StandInDefaults().consent, svc::ads::StandInConsent::Ask);
  EXPECT_EQ(svc::ads::StandInDefaults().failWith, "Internal error.");
  EXPECT_TRUE(NetworkManager::SimulatedOffline);
  // The current network is held through its base type, and the cast gives null if it is of another
  // kind, so the ASSERT comes before its settings are read.
  auto standIn = std::dynamic_pointer_cast<StandInAdNetwork>(svc::ads::CurrentAdNetwork());
  ASSERT_NE(standIn, nullptr);
  EXPECT_TRUE(standIn->settings().offline) << "the network in use goes offline too";

  AdsCommandLine bad;
  bad.fill = 1.5;
  bad.consent = "maybe";
  bad.loadSeconds = -1;
  // The three bad values are refused one by one: the call returns false, yet each gets its own log
  // line, so it does not stop at the first.
  EXPECT_FALSE(ApplyAdsCommandLine(bad));
  EXPECT_DOUBLE_EQ(svc::ads::StandInDefaults().fillRate, 0.25) << "kept";
  EXPECT_TRUE(log.Contains("--ads-fill 1.5 is not between 0 and 1"));
  EXPECT_TRUE(log.Contains("--ads-consent \"maybe\""));
  EXPECT_TRUE(log.Contains("--ads-latency -1"));
  // The offline flag was left unset in this second set of options, and it takes effect although
  // other values were refused. The return value therefore does not mean that nothing was applied.
  EXPECT_FALSE(NetworkManager::SimulatedOffline);
  // Without this, tests that run later in the same process would start from a fill rate of 0.25
  // and the other values set here.
  svc::ads::StandInDefaults() = saved;
}

}  // namespace test_house_ads
