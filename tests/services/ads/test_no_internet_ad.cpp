// The connectivity check, and the no-internet notice that replaces an interstitial offline: the check runs
// while the frame loop goes on, the notice freezes the game until its countdown ends and gives everything back.
#include <gtest/gtest.h>

#include <atomic>

#include "services/ads/no_internet_ad_dialog.h"
#include "tests/services/ads/ads_test_support.h"
#include "tests/services/ads/local_server.h"

namespace test_no_internet_ad {

using ads_test_support::AdsWorld;
using ads_test_support::ScriptedNetwork;
using local_server::LocalServer;

// One row of the probe table: what the local server sends, and what both the page read and the two
// connectivity checks must give for it.
struct ProbeAnswer {
  const char* name;
  int status;  // 0: nothing listens
  std::string body;
  bool online;
  std::string html;  // the 80 characters GetHtmlFromUri returns ("" offline)
};

TEST(NetworkManager, AnyTwoHundredAnswerCountsAsOnline) {
  AdsWorld world;
  std::string longBody(200, 'x');
  // A successful read gives exactly 80 characters, filled up with zero characters: the 18 of the
  // first page plus 62 zeros. A 204 with no body therefore gives 80 zeros, which differs from the
  // empty string of a failed read. The 299 row shows that the range of accepted answers ends
  // before the last 2xx status.
  const std::vector<ProbeAnswer> answers = {
      {"200 with a page", 200, "<html>hello</html>", true, std::string("<html>hello</html>") + std::string(62, '\0')},
      {"204 with no body", 204, "", true, std::string(80, '\0')},
      {"a long page is cut at 80", 200, longBody, true, std::string(80, 'x')},
      {"299 is not a success", 299, "odd", false, ""},
      {"server error", 503, "down", false, ""},
      {"nothing listens", 0, "", false, ""},
  };
  for (const auto& a : answers) {
    SCOPED_TRACE(a.name);
    LocalServer server;
    server.server().Get("/", [&](const httplib::Request&, httplib::Response& res) {
      res.status = a.status;
      if (!a.body.empty()) res.set_content(a.body, "text/html");
    });
    if (a.status) server.Start();
    // With status 0 the server is never started and the address is a closed port, so this row
    // tests a refused connection, not an HTTP error.
    std::string url = a.status ? server.Url("/") : local_server::ClosedPortUrl();
    EXPECT_EQ(NetworkManager::GetHtmlFromUri(url), a.html);
    NetworkManager::ProbeAddress = url;
    EXPECT_EQ(NetworkManager::IsInternetAvailable(), a.online);

    // Empty means not answered yet, which a plain bool could not tell apart from an answer of
    // offline.
    std::optional<bool> async;
    NetworkManager::IsInternetAvailableAsync([&](bool online) { async = online; });
    EXPECT_FALSE(async) << "answered in a later frame, never inside the call";
    // The callback arrives while frames run, so the loop has to be driven here. The assertion also
    // guards the dereference below.
    ASSERT_TRUE(world.RunUntil([&] { return async.has_value(); }));
    EXPECT_EQ(*async, a.online);
  }
}

TEST(NetworkManager, ASimulatedOfflineDeviceMakesNoRequest) {
  AdsWorld world;
  LocalServer server;
  // The handler runs on a server thread while the test reads the count on its own, hence the
  // atomic.
  std::atomic<int> hits{0};
  server.server().Get("/", [&](const httplib::Request&, httplib::Response& res) {
    ++hits;
    res.status = 204;
  });
  server.Start();
  NetworkManager::ProbeAddress = server.Url("/");
  // The server is up and would answer 204, so an online result or a counted hit would mean that
  // the flag was ignored.
  NetworkManager::SimulatedOffline = true;
  EXPECT_FALSE(NetworkManager::IsInternetAvailable());
  std::optional<bool> async;
  NetworkManager::IsInternetAvailableAsync([&](bool online) { async = online; });
  ASSERT_TRUE(world.RunUntil([&] { return async.has_value(); }));
  EXPECT_FALSE(*async);
  // Read after both the direct and the asynchronous check are done, so it covers the two of them.
  EXPECT_EQ(hits.load(), 0);
}

// A started ad network over a scripted network, with the probe pointed at a local server.
struct OfflineTest : ::testing::Test {
  AdsWorld world;
  rt::LogCapture log;
  std::shared_ptr<ScriptedNetwork> network = std::make_shared<ScriptedNetwork>();
  LocalServer probe;
  // Read by the server thread at each request, so a test can change it midway. It starts at 503,
  // which counts as offline; tests go online with 200 or 204.
  std::atomic<int> probeStatus{503};
  std::atomic<int> probeDelayMs{0};
  rt::GameObject* sceneCanvas = nullptr;

  // The probe address and the scripted network are in place before Initialize, so nothing reaches
  // a real service. Start-up is finished by hand two frames later, and the frames after it leave
  // an interstitial request waiting, which FailInterstitialLoad needs.
  OfflineTest() {
    probe.server().Get("/", [this](const httplib::Request&, httplib::Response& res) {
      // The delay holds up the server's thread only, so the frame loop is free to go on meanwhile.
      if (probeDelayMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(probeDelayMs.load()));
      res.status = probeStatus.load();
    });
    probe.Start();
    NetworkManager::ProbeAddress = probe.Url("/");
    svc::ads::SetCurrentAdNetwork(network);
    sceneCanvas = world.MakeSceneCanvas();
    AdsManager::Initialize();
    world.Frames(2);
    network->FinishInitialization();
    world.Frames(3);
  }

  // Fails the waiting interstitial request, then runs two frames so that the failure is handled. A
  // failed assertion ends this helper only, not the test that called it.
  void FailInterstitialLoad() {
    ASSERT_TRUE(network->Answer("interstitial", false, "Network error."));
    world.Frames(2);
  }
  NoInternetAdDialog* Dialog() { return NoInternetAdDialog::instance.get(); }
  // Taps through the input clock, not by calling the handler, so a disabled button is tested too.
  // Corners 0 and 2 are opposite, so their average is the centre: (100, 200) and (160, 260) give
  // (130, 230). The notice must exist when this is called.
  void TapClose() {
    auto corners = Dialog()->CloseButton->GetComponent<rt::RectTransform>()->GetWorldCorners();
    world.clock->Tap({(corners[0].x + corners[2].x) / 2, (corners[0].y + corners[2].y) / 2});
  }
};

TEST_F(OfflineTest, AFailedLoadOfflineThenAnInterstitialOpensTheNoticeWhileFramesGoOn) {
  probeDelayMs = 300;  // a slow, failing network
  FailInterstitialLoad();
  // The failed load alone does not raise the flag: it goes up once the delayed check has found the
  // device offline.
  ASSERT_TRUE(world.RunUntil([] { return AdsManager::showNoInternetAd; }));
  EXPECT_TRUE(log.Contains("NO-ADS: Activo cartel de no ADS"));

  AdsManager::ShowInterstitial();
  EXPECT_TRUE(AdsManager::IsCheckingConnectivity());
  EXPECT_EQ(Dialog(), nullptr) << "the decision waits for the check";
  uint64_t before = world.rt().time().frameCount;
  ASSERT_TRUE(world.RunUntil([&] { return Dialog() != nullptr; }));
  // The answer is held back 300 ms, which leaves room for more than 10 frames. A check that
  // blocked the loop would leave the counter almost still.
  EXPECT_GT(world.rt().time().frameCount - before, 10u) << "frames kept running during the check";
  EXPECT_TRUE(log.Contains("NO-ADS: Mostrando cartel de No Ads"));
  EXPECT_TRUE(network->shownAds.empty());

  // The game stands still and the scene's UI is hidden.
  EXPECT_FLOAT_EQ(world.rt().time().timeScale, 0);
  EXPECT_FALSE(sceneCanvas->activeSelf());
  EXPECT_EQ(world.analytics->Count("LogAdLoadNoInternet"), 1u);

  // The countdown runs on real time, 9 down to 0; taps before it ends do nothing.
  world.Frames(2);
  EXPECT_EQ(Dialog()->CloseText->GetText(), "9");
  TapClose();
  // Time scale is 0 here, so a countdown on game time would stay at 9. Five seconds of real time
  // take it to 4.
  world.Seconds(5);
  EXPECT_EQ(Dialog()->CloseText->GetText(), "4");
  TapClose();
  ASSERT_NE(Dialog(), nullptr);
  EXPECT_EQ(world.analytics->Count("LogAdLoadDismiss"), 0u);
  world.Seconds(5.1);
  EXPECT_TRUE(Dialog()->closeEnabled);
  EXPECT_TRUE(Dialog()->CloseImage->activeSelf());
  EXPECT_FALSE(Dialog()->CloseText->gameObject()->activeSelf());

  TapClose();
  world.Frames(1);
  EXPECT_EQ(Dialog(), nullptr);
  EXPECT_FLOAT_EQ(world.rt().time().timeScale, 1) << "the game resumes";
  EXPECT_TRUE(sceneCanvas->activeSelf());
  EXPECT_EQ(world.analytics->Count("LogAdLoadDismiss"), 1u);
}

TEST_F(OfflineTest, AFailureWhileOnlineKeepsTheInterstitialPath) {
  // Set before the load fails, because the failure is what starts the check.
  probeStatus = 204;
  FailInterstitialLoad();
  // The condition is never true, so this runs frames for the full 0.3 seconds; its result is of no
  // interest.
  world.RunUntil([] { return false; }, 0.3);  // time for the check to answer
  EXPECT_FALSE(AdsManager::showNoInternetAd);
  // Long enough for the retry to send a new request, which the successful answer below needs.
  world.Seconds(5.1);
  ASSERT_TRUE(network->Answer("interstitial", true));
  world.Frames(2);
  AdsManager::ShowInterstitial();
  EXPECT_FALSE(AdsManager::IsCheckingConnectivity()) << "no check when no load failed offline";
  EXPECT_EQ(network->shownAds.size(), 1u);
}

TEST_F(OfflineTest, ALoadThatSucceedsEndsTheNoInternetModeEvenAgainstALateCheck) {
  probeDelayMs = 300;
  FailInterstitialLoad();
  world.Seconds(5.1);  // the retry asks again
  ASSERT_TRUE(network->Answer("interstitial", true));  // before the slow check answers
  world.Frames(2);
  // Waits past the 300 ms delay, so the late offline answer has had its chance to raise the flag
  // again.
  world.RunUntil([] { return false; }, 0.6);
  EXPECT_FALSE(AdsManager::showNoInternetAd) << "the check started before the load no longer counts";
}

TEST_F(OfflineTest, BackOnlineTheDueInterstitialIsShownAfterTheCheck) {
  FailInterstitialLoad();
  ASSERT_TRUE(world.RunUntil([] { return AdsManager::showNoInternetAd; }));
  // The connection returns only after the flag is up, so ShowInterstitial still begins with a
  // check, and this time the check finds the device online.
  probeStatus = 200;
  AdsManager::ShowInterstitial();
  ASSERT_TRUE(world.RunUntil([] { return !AdsManager::IsCheckingConnectivity(); }));
  EXPECT_EQ(Dialog(), nullptr);
  EXPECT_TRUE(log.Contains("Interstitial ad is not ready yet")) << "the controller was asked, it has none";
}

TEST_F(OfflineTest, WithTheNoticeSwitchedOffNothingReplacesTheInterstitial) {
  world.remote->noInternetEnabled = false;
  FailInterstitialLoad();
  // The flag goes up even with the notice switched off. The switch is looked at later, in
  // ShowInterstitial, which then starts no check at all.
  ASSERT_TRUE(world.RunUntil([] { return AdsManager::showNoInternetAd; }));
  AdsManager::ShowInterstitial();
  EXPECT_FALSE(AdsManager::IsCheckingConnectivity());
  world.Frames(5);
  EXPECT_EQ(Dialog(), nullptr);
}

TEST_F(OfflineTest, AZeroLengthCountdownShowsTheCrossOnTheFirstFrame) {
  world.remote->noInternetDuration = 0;
  auto* dialog = world.rt().InstantiateTemplate("prefab/NoInternetAd")->GetComponent<NoInternetAdDialog>();
  dialog->ShowDialog();
  world.Frames(1);  // start
  world.Frames(1);  // first frame
  EXPECT_TRUE(dialog->closeEnabled);
  EXPECT_TRUE(dialog->CloseImage->activeSelf());
}

TEST_F(OfflineTest, ANoticeDestroyedByASceneChangeStillUnfreezesTheGame) {
  auto* dialog = world.rt().InstantiateTemplate("prefab/NoInternetAd")->GetComponent<NoInternetAdDialog>();
  dialog->ShowDialog();
  world.Frames(2);
  // Makes sure the game really was frozen; otherwise the last expectation would hold without
  // proving anything.
  ASSERT_FLOAT_EQ(world.rt().time().timeScale, 0);
  // The scene change destroys the notice without its close button, so the time scale has to be
  // given back on destruction as well.
  world.rt().LoadScene("Placeholder");
  world.Frames(2);
  EXPECT_EQ(Dialog(), nullptr);
  EXPECT_FLOAT_EQ(world.rt().time().timeScale, 1);
}

}  // namespace test_no_internet_ad
