// The remote-services wrappers and the configuration service under them, without a network.
#include <gtest/gtest.h>

#include <fstream>
#include <stdexcept>

#include "platform/services/crash_reports.h"
#include "platform/services/http_client.h"
#include "platform/services/messaging.h"
#include "platform/services/remote_config.h"
#include "platform/services/worker.h"
#include "services/remote/remote_services_manager.h"
#include "services/remote/remote_services_wrapper_implementation.h"
#include "services/remote/remote_services_wrapper_stub.h"
#include "tests/core/app_harness.h"

namespace test_remote_services {

using app_harness::Launch;
using app_harness::TempFolder;
namespace fs = std::filesystem;

// Launching is left to the tests, because some must put a stored configuration into the folder
// before the app starts.
struct RemoteServicesTest : ::testing::Test {
  TempFolder data;
  rt::ScopedDevice device;
  rt::LogCapture log;
};

// Registers the app's defaults the way InitializeApp does and lets the continuation run.
void RegisterDefaults(Launch& app) {
  // The continuation writes to this local through a reference, so the function runs the app until
  // it has been called before returning.
  bool done = false;
  svc::RemoteConfig::DefaultInstance().SetDefaultsAsync(RemoteServicesWrapperImplementation::BuildDefaults(),
                                                        [&](const svc::Task&) { done = true; });
  app.RunUntil([&] { return done; });
}

// With no wrapper installed the static helpers must cope with a null instance: ads count as
// disabled, nothing is available, and starting does not even log.
TEST_F(RemoteServicesTest, NoWrapperMeansNoAdsAndNothingAvailable) {
  Launch app(data.path());
  ASSERT_EQ(RemoteServicesManager::Instance(), nullptr);
  EXPECT_TRUE(RemoteServicesManager::AdsDisabled());
  EXPECT_FALSE(RemoteServicesManager::IsAvailable());
  RemoteServicesManager::InitializeApp();  // does nothing
  EXPECT_FALSE(log.Contains("Initializing"));
}

// One wrapper object is read before and after the registration. It gives different answers, so it
// looks values up when asked and does not copy them when it is created.
TEST_F(RemoteServicesTest, ReadersGetDefaultsUntilValuesAreActive) {
  Launch app(data.path());
  RemoteServicesWrapperImplementation impl;
  EXPECT_EQ(impl.ScreensFree(), 0) << "before registration a key reads as 0";
  EXPECT_EQ(impl.MainMenuSceneName(), "");
  RegisterDefaults(app);
  EXPECT_EQ(impl.ScreensFree(), 2);
  EXPECT_EQ(impl.RatingFrequence(), 5);
  EXPECT_TRUE(impl.NoInternetEnabled());
  EXPECT_FALSE(impl.ShowTumblewickApp());
  EXPECT_EQ(impl.MainMenuSceneName(), "Menu4");
  EXPECT_EQ(impl.ColoringButtonIcon(), "btn_tumblewick_ab1");
  EXPECT_EQ(impl.RewardedStickersMode(), 1);
  EXPECT_FALSE(impl.UseOnboarding());
  EXPECT_EQ(impl.AdNetworkBannerId(), "wobblepark-banner") << "ad units come from the packaged settings";
}

// The file must be written before the launch, since stored values are taken up at start.
// Registering the defaults afterwards fills in missing keys without replacing the stored ones.
TEST_F(RemoteServicesTest, ValuesActivatedInAnEarlierLaunchAreActiveAtStart) {
  // The values cover the conversions: a plain number, a boolean as text, text where a number
  // belongs, plain text and a nested object.
  app_harness::StoreActivatedRemoteValues(data.path(), {{"screens_free", 9},
                                                        {"use_onboarding", "true"},
                                                        {"rating_dialog_frequence", "often"},
                                                        {"main_menu_scene_name", "MainMenu"},
                                                        {"progress_configuration", {{"Levels", {{{"P", 3}}}}}}});
  Launch app(data.path());
  RegisterDefaults(app);
  RemoteServicesWrapperImplementation impl;
  EXPECT_EQ(impl.ScreensFree(), 9);
  EXPECT_TRUE(impl.UseOnboarding()) << "a boolean sent as text";
  EXPECT_EQ(impl.MainMenuSceneName(), "MainMenu");
  EXPECT_EQ(impl.ProgressConfiguration(), R"({"Levels":[{"P":3}]})") << "a JSON object reads as its text";
  EXPECT_EQ(impl.InterstitialAdsFrequence(), 2) << "keys the server did not send keep their defaults";
  EXPECT_EQ(impl.RatingFrequence(), 5) << "a remote value of the wrong type reads as the default";
  // Read a second time on purpose: the warning counted below must not be repeated with each read.
  EXPECT_EQ(impl.RatingFrequence(), 5);
  EXPECT_EQ(log.Count("Remote value of \"rating_dialog_frequence\""), 1u) << "logged once";
}

TEST_F(RemoteServicesTest, MalformedStoredConfigurationIsMovedAsideAndDefaultsApply) {
  fs::create_directories(data.path());
  // The temporary stream is closed at the end of this statement, so the text is on disk before the
  // app starts.
  std::ofstream(data.path() / "remote_config.json") << "{not json";
  Launch app(data.path());
  RegisterDefaults(app);
  RemoteServicesWrapperImplementation impl;
  EXPECT_EQ(impl.ScreensFree(), 2);
  // The damaged file is kept under another name and not deleted, so its contents can still be
  // looked at.
  EXPECT_TRUE(fs::exists(data.path() / "remote_config.json.corrupt"));
  EXPECT_TRUE(log.Contains("is malformed; moved aside"));
}

// The same question gets different answers without a server: the implementation says no, the stub
// says yes.
TEST_F(RemoteServicesTest, RewardedStickersAreOffWithoutAServerValueOnlyInTheImplementation) {
  Launch app(data.path());
  RegisterDefaults(app);
  EXPECT_FALSE(RemoteServicesWrapperImplementation().RewardedStickersEnabled());
  EXPECT_TRUE(RemoteServicesWrapperStub().RewardedStickersEnabled());
}

// A campaign menu wins over the stored name in the implementation and over the fixed name in the
// stub. Without one, the implementation answers with the stored MainMenu and the stub with Menu4.
TEST_F(RemoteServicesTest, RunningCampaignMenuOverridesTheMainMenuName) {
  app_harness::StoreActivatedRemoteValues(data.path(), {{"main_menu_scene_name", "MainMenu"}});
  Launch app(data.path());
  RegisterDefaults(app);
  RemoteServicesWrapperImplementation impl;
  RemoteServicesWrapperStub stub;
  struct Case {
    // No value means that no hook is installed; an empty string means that a hook is installed and
    // returns an empty name.
    std::optional<std::string> campaign;
    const char* implementation;
    const char* stubbed;
  };
  const Case cases[] = {
      {std::nullopt, "MainMenu", "Menu4"},
      {"", "MainMenu", "Menu4"},  // a campaign without a menu scene does not override
      {"Menu4_Halloween", "Menu4_Halloween", "Menu4_Halloween"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.campaign.value_or("(no campaign)"));
    // The hook is static, so it is cleared first; otherwise a case without a campaign would still
    // see the hook set before it.
    RemoteServicesManager::runningCampaignMenuScene = nullptr;
    // The lambda holds its own copy of the name, so it does not depend on the table entry.
    if (c.campaign) RemoteServicesManager::runningCampaignMenuScene = [name = *c.campaign] { return name; };
    EXPECT_EQ(impl.MainMenuSceneName(), c.implementation);
    EXPECT_EQ(stub.MainMenuSceneName(), c.stubbed);
  }
}

TEST_F(RemoteServicesTest, RecordedExceptionsAreLoggedWithTheirParameters) {
  Launch app(data.path());
  RemoteServicesWrapperStub stub;
  std::out_of_range failure("index 7 out of range");

  stub.RecordException(failure);
  ExceptionParameters none;
  // Passing an empty set of parameters must read exactly like passing none, which is why the same
  // text is expected twice.
  stub.RecordException(failure, none);
  EXPECT_EQ(log.Count("<color=red>Exception Recorded: </color>index 7 out of range\nParameters:No parameters\nStack Trace:"),
            2u);

  log.Clear();
  stub.RecordException(failure, {{"index", 7}, {"Language", "es"}});
  // Stops the test if there is no record, because the next line takes the first one.
  ASSERT_EQ(log.Records().size(), 1u);
  const std::string& line = log.Records()[0].message;
  // The parameters appear in the order given. Sorting by character code would put Language first,
  // since capitals come before small letters.
  EXPECT_NE(line.find("Parameters:Key:index - Value:7\nKey:Language - Value:es\n\nStack Trace:"), std::string::npos)
      << line;
  EXPECT_TRUE(svc::CrashReports::DefaultInstance().RecordedLines().empty()) << "the stub only logs";
}

// The same wrapper records an exception twice, before and after the services become available, and
// only the second one may reach the crash reports.
TEST_F(RemoteServicesTest, ImplementationQueuesCrashReportsOnlyWhenTheServiceIsAvailable) {
  // A loopback address that refuses connections: the dependency check passes, the fetch fails fast.
  Launch app(data.path(), "http://127.0.0.1:9/config.json");
  RemoteServicesWrapperImplementation impl;
  std::runtime_error failure("letter picture missing");

  impl.RecordException(failure, {{"index", 3}, {"Language", "es"}});
  EXPECT_TRUE(svc::CrashReports::DefaultInstance().RecordedLines().empty()) << "not available yet: log only";

  impl.InitializeApp();
  // The fetch fails, yet the wrapper is available afterwards: availability follows from the
  // dependency check and does not need a successful fetch.
  ASSERT_TRUE(app.RunUntil([&] { return log.Contains("Fetch failed for unknown reason"); }));
  EXPECT_TRUE(impl.IsAvailable());
  // A null parameter must be turned into the text NULL, and the number 3 into text, before they
  // become keys of the report.
  impl.RecordException(failure, {{"index", 3}, {"Language", nullptr}});
  auto keys = svc::CrashReports::DefaultInstance().CustomKeys();
  EXPECT_EQ(keys, (std::map<std::string, std::string>{{"index", "3"}, {"Language", "NULL"}}));
  // The report is looked for on disk only after the service thread has finished its work; reading
  // earlier could find no file yet.
  ASSERT_TRUE(svc::WaitForServiceThread(std::chrono::seconds(5)));
  std::ifstream in(data.path() / "crash_reports.jsonl");
  std::string text;
  // Must succeed before parsing, because parsing an empty text would throw.
  ASSERT_TRUE(std::getline(in, text));
  auto report = nlohmann::json::parse(text);
  EXPECT_EQ(report["message"], "letter picture missing");
  EXPECT_EQ(report["type"], "std::runtime_error");
  EXPECT_EQ(report["fatal"], false);
  EXPECT_EQ(report["keys"], (nlohmann::json{{"index", "3"}, {"Language", "NULL"}}));
  EXPECT_FALSE(report["stackTrace"].get<std::string>().empty());
  // A second line would mean that the exception recorded before the service was available had been
  // queued after all.
  EXPECT_FALSE(std::getline(in, text)) << "one report, one line";
}

// Unlike the refused connection in the previous test, a missing address already fails the
// dependency check. The defaults are still registered and a fetch is still tried, but the wrapper
// stays unavailable and sets up no message handlers.
TEST_F(RemoteServicesTest, WithoutAnAddressTheAppRunsOnTheDefaults) {
  Launch app(data.path());
  RemoteServicesWrapperImplementation impl;
  impl.InitializeApp();
  // The failed fetch is the last step waited for, so the lines of the earlier steps can be checked
  // directly afterwards.
  ASSERT_TRUE(app.RunUntil([&] { return log.Contains("Fetch failed for unknown reason"); }));
  EXPECT_TRUE(log.Contains("RemoteConfig configured and ready!"));
  EXPECT_TRUE(log.Contains("Could not resolve all remote services dependencies: UnavailableNoAddress"));
  EXPECT_TRUE(log.Contains("Fetching data..."));
  EXPECT_TRUE(log.Contains("Fetch encountered an error."));
  EXPECT_FALSE(impl.IsAvailable());
  EXPECT_EQ(impl.ScreensFree(), 2);
  EXPECT_EQ(svc::Messaging::DefaultInstance().HandlerCount(), 0u) << "messaging is set up only when available";
}

TEST_F(RemoteServicesTest, TaskCompletionLoggerReportsHowATaskEnded) {
  Launch app(data.path());
  struct Case {
    svc::Task task;
    bool result;
    std::vector<std::string> lines;
  };
  // Two errors in one task show both forms: with a code the line reads Error.PermissionDenied
  // followed by the message, without one it is the message alone.
  svc::Task faulted{svc::TaskStatus::Faulted,
                    {{"permission denied", std::string("PermissionDenied")}, {"plain failure", std::nullopt}}};
  const Case cases[] = {
      {svc::Task::Canceled(), false, {"RequestPermissionAsync canceled."}},
      {faulted,
       false,
       {"RequestPermissionAsync encounted an error.", "Error.PermissionDenied: permission denied", "plain failure"}},
      {svc::Task::Completed(), true, {"RequestPermissionAsync completed"}},
  };
  for (const auto& c : cases) {
    log.Clear();
    EXPECT_EQ(RemoteServicesWrapperImplementation::LogTaskCompletion(c.task, "RequestPermissionAsync"), c.result);
    std::vector<std::string> lines;
    for (auto& r : log.Records()) lines.push_back(r.message);
    // The whole list is compared, so an extra line or a different order fails as well.
    EXPECT_EQ(lines, c.lines);
  }
}

TEST_F(RemoteServicesTest, PushMessagesAreLoggedAndTheTokenIsNot) {
  Launch app(data.path());
  svc::PushMessage full;
  full.notification = svc::PushNotification{"Hello", "New stickers"};
  full.from = "1234";
  full.link = "https://example.com/x";
  // Each entry is expected on its own line below the data heading, indented by two spaces.
  full.data = {{"campaign", "spring"}, {"level", "3"}};
  RemoteServicesWrapperImplementation::OnMessageReceived(full);
  std::vector<std::string> lines;
  for (auto& r : log.Records()) lines.push_back(r.message);
  EXPECT_EQ(lines, (std::vector<std::string>{"Received a new message", "title: Hello", "body: New stickers",
                                             "from: 1234", "link: https://example.com/x", "data:",
                                             "  campaign: spring", "  level: 3"}));
  log.Clear();
  // An empty message gives a single record: the title, body, sender, link and data lines appear
  // only when there is something to show.
  RemoteServicesWrapperImplementation::OnMessageReceived(svc::PushMessage{});
  ASSERT_EQ(log.Records().size(), 1u);
  log.Clear();
  RemoteServicesWrapperImplementation::OnTokenReceived("secret-token-value");
  // The arrival of the token is logged, but its value must not end up in the log.
  EXPECT_FALSE(log.Contains("secret-token-value"));
  EXPECT_TRUE(log.Contains("registration token"));
}

TEST(RemoteServicesHelpers, RemoteIntegersNarrowWithAClamp) {
  EXPECT_EQ(NarrowRemoteInt(5), 5);
  EXPECT_EQ(NarrowRemoteInt(-3), -3);
  // Two to the power of 40 does not fit into a 32-bit int. Keeping just the low 32 bits would give
  // 0, so the value is held at the nearest limit instead, and likewise for the negative one.
  EXPECT_EQ(NarrowRemoteInt(int64_t{1} << 40), std::numeric_limits<int>::max());
  EXPECT_EQ(NarrowRemoteInt(-(int64_t{1} << 40)), std::numeric_limits<int>::min());
}

// Https is accepted for a remote host, plain http just for this machine, whether it is named as
// localhost or by its IPv4 or bracketed IPv6 loopback address, with or without a port. Other
// schemes, text that is no address and an empty string are refused.
TEST(RemoteServicesHelpers, ConfigurationAddressesMustBeHttpsOrLocal) {
  const std::pair<const char*, bool> cases[] = {
      {"https://config.example.com/app.json", true}, {"http://127.0.0.1:8080/c", true},
      {"http://localhost/c", true},                  {"http://[::1]:99/c", true},
      {"http://config.example.com/app.json", false}, {"ftp://example.com/c", false},
      {"file:///etc/passwd", false},                 {"not a url", false},
      {"", false},
  };
  // The address is added to the message because the cases run in one loop and a failure would not
  // show which one it was.
  for (auto [url, allowed] : cases) EXPECT_EQ(svc::IsAllowedServiceUrl(url), allowed) << url;
}

}  // namespace test_remote_services
