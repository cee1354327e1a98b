// The ad network controller and the facade's handlers over a scripted network: consent, the one start-up,
// retries with growing delays, the rewarded flag, the audience flags of every request, and callbacks brought to
// the main thread.
#include <gtest/gtest.h>

#include "tests/services/ads/ads_test_support.h"

namespace test_ad_network_controller {

using ads_test_support::AdsWorld;
using ads_test_support::LinesWith;
using ads_test_support::ScriptedNetwork;
using svc::ads::ConsentStatus;

// Drives the ad controller through the AdsManager facade while a scripted network holds back each
// load until the test answers it. A test calls Start() or runs its own Initialize sequence, plays
// the network's side with Answer, Reward, Close or FailToShow, and then runs frames so the
// controller can handle the callbacks before anything is checked. AdsWorld supplies the time, the
// remote settings and the recorded analytics. The facade and the start state are reached through
// static members, so tests that loop over cases build a fresh AdsWorld and network for each one.
struct ControllerTest : ::testing::Test {
  AdsWorld world;
  rt::LogCapture log;
  std::shared_ptr<ScriptedNetwork> network = std::make_shared<ScriptedNetwork>();

  ControllerTest() { svc::ads::SetCurrentAdNetwork(network); }

  // A menu start with consent not required: the network starts and the first loads are asked for.
  void Start() {
    // The order matters: the frames after Initialize let the consent answer through, which is what
    // leads to the network start. FinishInitialization then answers that start, and the last
    // frames let the first load requests go out.
    AdsManager::Initialize();
    world.Frames(2);
    network->FinishInitialization();
    world.Frames(3);
  }
  AdNetworkController& client() { return *AdsManager::client; }
};

TEST_F(ControllerTest, StartingLoadsAnInterstitialAndARewardedAd) {
  Start();
  EXPECT_EQ(AdNetworkController::NetworkStartState(), AdNetworkController::StartState::Started);
  // Pending counts loads asked for and not yet answered, so exactly 1 also rules out a doubled
  // request.
  EXPECT_EQ(network->Pending("interstitial"), 1u);
  EXPECT_EQ(network->Pending("rewarded"), 1u);
  // Only one of the two rewarded kinds is loaded at a time; the remote setting
  // useRewardedInterstitials picks it, and this test leaves that setting alone.
  EXPECT_EQ(network->Pending("rewarded_interstitial"), 0u);
  EXPECT_TRUE(log.Contains("Requesting Interstitial with AdUnitID: unit-interstitial"));
  EXPECT_TRUE(log.Contains("Requesting Rewarded Ad with AdUnitID: unit-rewarded"));

  // A second menu start does not start the network again.
  AdsManager::Initialize();
  world.Frames(3);
  EXPECT_EQ(network->initializeCalls, 1);
}

TEST_F(ControllerTest, EveryRequestCarriesTheChildAudienceFlagsAndNoTargeting) {
  Start();
  AdsManager::ShowBanner(false);
  // The three loads are the interstitial and the rewarded ad from Start plus the banner just asked
  // for. The ASSERT keeps the loop below from passing on a list that is too short.
  ASSERT_EQ(network->loads.size(), 3u);
  for (const auto& load : network->loads) {
    SCOPED_TRACE(load.kind);
    EXPECT_EQ(load.request.childDirected, svc::ads::ChildDirectedTag::ChildDirected);
    EXPECT_EQ(load.request.maxContentRating, svc::ads::MaxContentRating::G);
  }
  // The flags are set in two places: on each request, checked above, and in the network's own
  // configuration, checked here.
  EXPECT_EQ(network->configuration.childDirected, svc::ads::ChildDirectedTag::ChildDirected);
  EXPECT_EQ(network->configuration.maxContentRating, svc::ads::MaxContentRating::G);
  ASSERT_FALSE(network->configuration.testDeviceIds.empty());
  EXPECT_EQ(network->configuration.testDeviceIds[0], "SIMULATOR");
}

TEST_F(ControllerTest, FailedLoadsAreRetriedWithGrowingDelaysAndAnyLoadResetsThem) {
  Start();
  // ASSERT_TRUE needs a function that returns void, and when it fails it leaves only this lambda,
  // not the test.
  auto failInterstitial = [&] {
    ASSERT_TRUE(network->Answer("interstitial", false));
    world.Frames(2);
  };
  // Waits of 5, 10 and 15 s: nothing is asked for before the wait ends.
  for (float wait : {5.0f, 10.0f, 15.0f}) {
    failInterstitial();
    EXPECT_FLOAT_EQ(client().InterstitialRetryDelay(), wait);
    EXPECT_TRUE(log.Contains(fmt::format("Waiting {} seconds to retry Ad loading", wait)));
    // Stops 0.1 s short of the wait and then steps 0.2 s past its start. For a wait of 5 s that
    // looks at about 4.9 s and 5.1 s, so a retry that comes too early fails as well as one that
    // comes too late.
    world.Seconds(wait - 0.1);
    EXPECT_EQ(network->Pending("interstitial"), 0u) << wait;
    world.Seconds(0.2);
    EXPECT_EQ(network->Pending("interstitial"), 1u) << wait;
  }
  // A banner that loads in between starts the interstitial's waits again at 5 s.
  AdsManager::ShowBanner(false);
  // The third interstitial retry is still unanswered here, which gives failInterstitial below a
  // load to fail.
  ASSERT_TRUE(network->Answer("banner", true));
  world.Frames(2);
  EXPECT_FLOAT_EQ(client().InterstitialRetryDelay(), 0);
  failInterstitial();
  // The delay went from 15 to 0 when the banner loaded, and this failure adds one step of 5.
  // Without the reset it would now be 20.
  EXPECT_FLOAT_EQ(client().InterstitialRetryDelay(), 5);

  // Rewarded ads wait 10, 20 ... s and raise no failure.
  int failures = 0;
  // Subscribed only now, after the interstitial failures above, so the count covers just the two
  // rewarded failures that follow.
  client().OnAdFailedToLoadEvent.Subscribe([&](AdNetworkController*, const AdEventArgs&) { ++failures; });
  ASSERT_TRUE(network->Answer("rewarded", false));
  world.Frames(2);
  EXPECT_FLOAT_EQ(client().RewardedRetryDelay(), 10);
  // Passes the 10 s wait so that the retry is pending; otherwise the next Answer would have no
  // rewarded load to fail.
  world.Seconds(10.1);
  ASSERT_TRUE(network->Answer("rewarded", false));
  world.Frames(2);
  EXPECT_FLOAT_EQ(client().RewardedRetryDelay(), 20);
  EXPECT_EQ(failures, 0);
}

TEST_F(ControllerTest, RetriesSurviveASceneChange) {
  Start();
  world.rt().CreateObject("SceneThing");
  ASSERT_TRUE(network->Answer("interstitial", false));
  world.Frames(2);
  // The 5 s wait is already running when the scene is replaced. Were it tied to an object of the
  // old scene, it would end with that object and no retry would come.
  world.rt().LoadScene("Placeholder");
  world.Frames(2);
  world.Seconds(5.1);
  EXPECT_EQ(network->Pending("interstitial"), 1u);
}

TEST_F(ControllerTest, BannersAreNotRetriedButReportTheFailure) {
  Start();
  int failures = 0;
  client().OnAdFailedToLoadEvent.Subscribe([&](AdNetworkController*, const AdEventArgs& a) {
    ++failures;
    EXPECT_EQ(a.Message, "No fill.");
  });
  AdsManager::ShowBanner(false);
  ASSERT_TRUE(network->Answer("banner", false));
  world.Frames(2);
  EXPECT_EQ(failures, 1);
  EXPECT_TRUE(log.Contains("Banner ad failed to load with error: No fill."));
  // 30 s is longer than each of the 5, 10 and 15 s waits and than the first rewarded waits of 10
  // and 20 s, so a banner retry on either schedule would show up.
  world.Seconds(30);
  EXPECT_EQ(network->Pending("banner"), 0u);
}

// One consent situation and its outcome. The stored status is what the network knows beforehand,
// afterForm is the status once consent has been gathered, and error is the message of a failed
// gathering; the two optional values stay empty where they play no part.
struct ConsentCase {
  const char* name;
  ConsentStatus stored;
  std::optional<ConsentStatus> afterForm;
  std::optional<std::string> error;
  bool consentSwitchedOff;
  bool starts;
  const char* logLine;
};

TEST_F(ControllerTest, ConsentDecidesWhetherTheNetworkStarts) {
  const std::vector<ConsentCase> cases = {
      {"refused", ConsentStatus::Unknown, ConsentStatus::Required, std::nullopt, false, false,
       "Consent updated, status: Required"},
      {"could not be gathered", ConsentStatus::Unknown, std::nullopt, "network error", false, false,
       "Failed to gather consent with error: network error"},
      {"given on the form", ConsentStatus::Unknown, ConsentStatus::Obtained, std::nullopt, false, true,
       "Consent updated, status: Obtained"},
      {"stored as given", ConsentStatus::Obtained, std::nullopt, std::nullopt, false, true, "Consent updated"},
      {"switched off remotely", ConsentStatus::Required, std::nullopt, std::nullopt, true, true, "Consent updated"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    AdsWorld fresh;
    rt::LogCapture lines;
    auto net = std::make_shared<ScriptedNetwork>();
    svc::ads::SetCurrentAdNetwork(net);
    // The answers must be in place before Initialize, which reads a stored consent at once and may
    // start the network in the same call.
    net->storedConsent = c.stored;
    net->consentAfterGathering = c.afterForm;
    net->consentError = c.error;
    fresh.remote->disableConsent = c.consentSwitchedOff;
    AdsManager::Initialize();
    fresh.Frames(2);
    EXPECT_TRUE(lines.Contains(c.logLine)) << ads_test_support::AllLines(lines);
    // Traced for two cases: "refused" goes from Unknown to Required and gives 0 calls, while
    // "switched off remotely" is also Required but gives 1, because disableConsent overrides the
    // status.
    EXPECT_EQ(net->initializeCalls, c.starts ? 1 : 0);
    // Called in the refused cases too: with no start under way it must not lead to loads.
    net->FinishInitialization();
    fresh.Frames(3);
    EXPECT_EQ(net->loads.empty(), !c.starts) << "no ad loads without consent";
  }
}

TEST_F(ControllerTest, StoredConsentStartsTheNetworkBeforeTheFormAnswers) {
  network->storedConsent = ConsentStatus::Obtained;
  AdsManager::Initialize();
  // No frame has run yet, so the start has to happen inside Initialize itself.
  // FinishInitialization is not called in this test, which is why the state stays at Starting.
  EXPECT_EQ(network->initializeCalls, 1) << "at once, in Initialize";
  EXPECT_EQ(AdNetworkController::NetworkStartState(), AdNetworkController::StartState::Starting);
}

TEST_F(ControllerTest, AFailedStartIsTriedAgainAtTheNextMenuStart) {
  network->initializationFails = true;
  Start();
  // A failure puts the state back to NotStarted, and that is what lets a later Initialize try
  // again.
  EXPECT_EQ(AdNetworkController::NetworkStartState(), AdNetworkController::StartState::NotStarted);
  EXPECT_TRUE(log.Contains("Ad network initialization failed."));
  EXPECT_TRUE(network->loads.empty());
  network->initializationFails = false;
  AdsManager::Initialize();
  AdsManager::Initialize();  // while starting: no second start
  world.Frames(2);
  // One call is the failed start and one the new attempt. The second of the two Initialize calls
  // above would make it 3 if the Starting state did not hold it back.
  EXPECT_EQ(network->initializeCalls, 2);
  network->FinishInitialization();
  world.Frames(3);
  EXPECT_EQ(network->Pending("interstitial"), 1u);
}

TEST_F(ControllerTest, TheRewardedFlagOfOneAdNeverLeaksIntoTheNext) {
  for (bool interstitialKind : {false, true}) {
    SCOPED_TRACE(interstitialKind ? "rewarded interstitial" : "rewarded");
    AdsWorld fresh;
    auto net = std::make_shared<ScriptedNetwork>();
    svc::ads::SetCurrentAdNetwork(net);
    fresh.remote->useRewardedInterstitials = interstitialKind;
    const std::string kind = interstitialKind ? "rewarded_interstitial" : "rewarded";
    auto show = [&] { interstitialKind ? AdsManager::ShowRewardedInterstitial() : AdsManager::ShowRewarded(); };

    // The flag has three states: true, false, and empty for a close that carries no flag.
    // Comparing optionals keeps an empty one from passing as false.
    std::vector<std::optional<bool>> closes;
    int rewards = 0;
    AdsManager::OnAdClosed.Subscribe([&](AdNetworkController*, const AdEventArgs& a) { closes.push_back(a.Rewarded); });
    AdsManager::OnRewarded.Subscribe([&](AdNetworkController*, const AdEventArgs&) { ++rewards; });

    AdsManager::Initialize();
    fresh.Frames(2);
    net->FinishInitialization();
    fresh.Frames(3);
    ASSERT_TRUE(net->Answer(kind, true));
    fresh.Frames(2);
    EXPECT_TRUE(AdsManager::IsRewardedAdLoaded());

    show();  // watched to the end
    // The reward arrives before the close, and the close then reports true. The second ad is
    // closed without a reward, so a flag left over from the first would give {true, true} instead
    // of {true, false}.
    net->Reward();
    fresh.Frames(2);
    net->Close();
    fresh.Frames(2);
    ASSERT_TRUE(net->Answer(kind, true)) << "the next one is asked for as soon as it closes";
    fresh.Frames(2);
    show();  // left early
    net->Close();
    fresh.Frames(2);

    EXPECT_EQ(rewards, 1);
    EXPECT_EQ(closes, (std::vector<std::optional<bool>>{true, false}));
  }
}

TEST_F(ControllerTest, RewardedAdsAreDecidedOncePerProcess) {
  world.remote->rewardedStickersEnabled = false;
  Start();
  // Switching the setting on after the first start must change nothing: the earlier decision
  // stands, even through another Initialize.
  world.remote->rewardedStickersEnabled = true;
  AdsManager::Initialize();
  world.Frames(3);
  EXPECT_EQ(network->Pending("rewarded"), 0u);
  EXPECT_FALSE(client().RewardedAdsActive);
}

TEST_F(ControllerTest, WithRewardedInterstitialsTheLoadedFlagReportsThem) {
  world.remote->useRewardedInterstitials = true;
  Start();
  EXPECT_EQ(network->Pending("rewarded"), 0u);
  ASSERT_TRUE(network->Answer("rewarded_interstitial", true));
  world.Frames(2);
  EXPECT_TRUE(AdsManager::IsRewardedAdLoaded());
  // The loaded flag follows the setting at the moment of the call. The rewarded interstitial is
  // still held, but the question is now about the plain rewarded kind, which was not loaded.
  world.remote->useRewardedInterstitials = false;
  EXPECT_FALSE(AdsManager::IsRewardedAdLoaded()) << "no rewarded ad is held";
}

TEST_F(ControllerTest, AnInterstitialWithAdsDisabledIsNeitherShownNorCounted) {
  Start();
  ASSERT_TRUE(network->Answer("interstitial", true));
  world.Frames(2);
  // The setting is read at each show. The loaded ad stays held while ads are disabled, so the
  // second ShowInterstitial can show it without another load.
  world.remote->adsDisabled = true;
  AdsManager::ShowInterstitial();
  EXPECT_TRUE(network->shownAds.empty());
  EXPECT_EQ(world.analytics->Count("LogAdView"), 0u);
  world.remote->adsDisabled = false;
  AdsManager::ShowInterstitial();
  EXPECT_EQ(network->shownAds.size(), 1u);
  EXPECT_EQ(world.analytics->Count("LogAdView"), 1u);
  network->Close();
  world.Frames(2);
  EXPECT_TRUE(log.Contains("Interstitial ad closed."));
  EXPECT_EQ(network->Pending("interstitial"), 1u) << "the next one is asked for at once";
}

TEST_F(ControllerTest, ARewardedAdThatCannotShowReportsItThroughTheFacade) {
  Start();
  struct Listener : rt::Component {
    int failures = 0;
  };
  auto* listener = world.rt().CreateObject("Dialog")->AddComponent<Listener>();
  // Passing the component as the subscription's owner ties the handler to its life, which the last
  // part of the test relies on.
  AdsManager::OnRewardedFailedToShow.Subscribe(listener, [listener](AdNetworkController*, const AdEventArgs&) {
    ++listener->failures;
  });

  AdsManager::ShowRewarded();  // none loaded yet
  EXPECT_TRUE(log.Contains("Rewarded ad is not ready yet."));
  ASSERT_TRUE(network->Answer("rewarded", true));
  world.Frames(2);
  AdsManager::ShowRewarded();
  network->FailToShow("the video is broken");
  world.Frames(2);
  EXPECT_TRUE(log.Contains("Rewarded ad failed to show with error: the video is broken"));
  // One failure comes from the show with nothing loaded, the other from the ad that was loaded but
  // could not be shown. Both reach the same event and are counted in analytics.
  EXPECT_EQ(listener->failures, 2);
  EXPECT_EQ(world.analytics->Count("LogEvent:rewarded_failed_to_show:0"), 2u);

  // A subscriber that is gone is not called.
  world.rt().Destroy(listener->gameObject());
  world.Frames(1);
  AdsManager::ShowRewardedInterstitial();
  // The listener must not be read after its object is destroyed, so the check is on the event: the
  // failed show above raised it, and the dead subscription is no longer counted.
  EXPECT_EQ(AdsManager::OnRewardedFailedToShow.Count(), 0u);
}

TEST_F(ControllerTest, CallbacksFromOtherThreadsAreHandledOnTheMainThread) {
  // Both switches are set before Start, so the start-up callback takes the same route as the load
  // callbacks.
  world.remote->raiseOnMain = false;
  network->fromOtherThread = true;
  Start();
  std::vector<std::thread::id> threads;
  client().OnAdLoadedEvent.Subscribe([&](AdNetworkController*, const AdEventArgs&) {
    // The vector has no lock; that works only because the handlers run on the main thread, which
    // the ids below confirm.
    threads.push_back(std::this_thread::get_id());
  });
  ASSERT_TRUE(network->Answer("interstitial", true));
  ASSERT_TRUE(network->Answer("rewarded", true));
  world.Frames(2);
  ASSERT_EQ(threads.size(), 2u);
  for (auto id : threads) EXPECT_EQ(id, world.mainThread);
  EXPECT_TRUE(client().HasInterstitial());
}

TEST_F(ControllerTest, TheVideoNetworkIsMadeOnlyWhenSwitchedOn) {
  Start();
  EXPECT_EQ(AdsManager::VideoAdNetworkClient, nullptr);
  world.remote->videoAdNetwork = true;
  AdsManager::Initialize();
  auto first = AdsManager::VideoAdNetworkClient;
  ASSERT_NE(first, nullptr);
  AdsManager::Initialize();
  // The same pointer as before shows that a repeated Initialize keeps the existing client instead
  // of making another.
  EXPECT_EQ(AdsManager::VideoAdNetworkClient, first);
}

}  // namespace test_ad_network_controller
