// The app against a local configuration server: a fetch that succeeds is activated, stored and used on the
// next start; a server that is down, broken or throttling leaves the app on its defaults.
#include <gtest/gtest.h>
#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <thread>

#include "core/scene_flow.h"
#include "platform/services/remote_config.h"
#include "services/remote/remote_services_manager.h"
#include "tests/core/app_harness.h"

namespace test_remote_fetch {

using app_harness::Launch;
using app_harness::TempFolder;
namespace fs = std::filesystem;

// An HTTP server on 127.0.0.1 and a free port, answering GET /config with a scripted reply.
class ConfigServer {
 public:
  using Reply = std::function<void(httplib::Response&)>;
  // Returns only once the server is running, so a test can use url() straight away. The reply runs
  // on a server thread, not on the test's.
  explicit ConfigServer(Reply reply) : reply_(std::move(reply)) {
    server_.Get("/config", [this](const httplib::Request&, httplib::Response& res) {
      // Counted before the reply is made, so throttled and failed answers are included in
      // requests().
      ++requests_;
      reply_(res);
    });
    // Binding happens here rather than on the thread, so the port number is known before anybody
    // can ask for url().
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~ConfigServer() {
    // The order matters: listen_after_bind returns only after stop, so joining first would wait
    // forever, and destroying a thread that was not joined would end the program.
    server_.stop();
    thread_.join();
  }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/config"; }
  int requests() const { return requests_; }

 private:
  httplib::Server server_;
  Reply reply_;
  int port_ = 0;
  std::thread thread_;
  // Atomic because server threads increase it while the test thread reads it.
  std::atomic<int> requests_{0};
};

// A port with nothing listening on it: bound once to learn a free number, then closed.
int ClosedPort() {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the system choose a free port; getsockname then tells which one it was.
  addr.sin_port = 0;
  socklen_t len = sizeof addr;
  // Stays 0 when binding or asking for the name fails.
  int port = 0;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
    port = ntohs(addr.sin_port);
  ::close(fd);
  return port;
}

// The log capture spans all launches of a test, so tests clear it where a later check must not
// match an earlier line.
struct RemoteFetchTest : ::testing::Test {
  TempFolder data;
  rt::ScopedDevice device;
  rt::LogCapture log;
  // Runs after the members are set up, so the change is made while device is already in scope. A
  // fixed day keeps the results independent of the real date.
  RemoteFetchTest() { rt::Device::Instance().fixedToday = rt::Date{2024, 5, 17}; }
  // Needs an installed wrapper, since Instance() can be null until one is set. It looks the
  // wrapper up on each call, so it follows a later launch.
  IRemoteServicesWrapper& Remote() { return *RemoteServicesManager::Instance(); }
};

// Two launches share one data folder. The first fetches, activates and stores; the second has no
// server and must live on what the first one stored.
TEST_F(RemoteFetchTest, FetchedValuesAreActivatedStoredAndUsedOnTheNextStart) {
  // The values mix types on purpose: a number, a boolean, a boolean sent as text and JSON carried
  // inside a string.
  const nlohmann::json served = {{"screens_free", 7},
                                 {"use_onboarding", true},
                                 {"main_menu_scene_name", "MainMenu"},
                                 {"rewarded_stickers_enabled", "true"},
                                 {"progress_configuration", R"({"Levels":[{"P":4}]})"}};
  int progressUpdates = 0;
  {
    // Declared before the app, so the app is torn down first and the server outlives its requests.
    ConfigServer server([&](httplib::Response& res) { res.set_content(served.dump(), "application/json"); });
    Launch app(data.path(), server.url());
    // Set before the scene starts the services, so the update that follows activation can't be
    // missed.
    RemoteServicesManager::updateLocalProgressConfiguration = [&] {
      ++progressUpdates;
      EXPECT_EQ(Remote().ProgressConfiguration(), R"({"Levels":[{"P":4}]})") << "the update reads active values";
    };
    ASSERT_TRUE(app.rt().LoadSceneNow("Splash", false));
    app.clock().Frames(1);  // the application state starts the services
    EXPECT_EQ(Remote().ScreensFree(), 2) << "the defaults answer until the fetch is activated";

    const std::string loaded = "Remote data loaded and ready (last fetch time ";
    // The same line appears twice, so waiting for one match would stop at the fetch, while the
    // values are still the defaults.
    ASSERT_TRUE(app.RunUntil([&] { return log.Count(loaded) == 2; })) << "logged on fetch and on activation";
    EXPECT_TRUE(log.Contains("Fetching data..."));
    EXPECT_TRUE(log.Contains("Fetch completed successfully!"));
    EXPECT_TRUE(log.Contains("Remote messaging initialized"));
    EXPECT_TRUE(log.Contains("Progress configuration received"));
    EXPECT_TRUE(Remote().IsAvailable());
    EXPECT_EQ(Remote().ScreensFree(), 7);
    EXPECT_TRUE(Remote().RewardedStickersEnabled());
    EXPECT_EQ(Remote().MainMenuSceneName(), "MainMenu");
    // The server did not send this key, so its default must survive the activation.
    EXPECT_EQ(Remote().InterstitialAdsFrequence(), 2);
    EXPECT_EQ(progressUpdates, 1);

    auto stored = nlohmann::json::parse(std::ifstream(data.path() / "remote_config.json"));
    // The values are stored as they were received: the boolean sent as text is still text in the
    // file.
    EXPECT_EQ(stored["active"], served);

    // A second initialisation after a successful one registers and fetches nothing.
    log.Clear();
    RemoteServicesManager::InitializeApp();
    // Gives a second fetch time to show itself; without these frames the checks below could pass
    // merely because nothing had run yet.
    app.clock().Frames(30);
    EXPECT_TRUE(log.Contains("already initialized"));
    EXPECT_FALSE(log.Contains("Fetching data..."));
    EXPECT_FALSE(log.Contains("RemoteConfig configured and ready!"));
    EXPECT_EQ(server.requests(), 1);
  }

  // Next start, the server gone: the stored values answer from the first frame and steer the splash.
  log.Clear();
  Launch next(data.path(), "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/config");
  ASSERT_TRUE(next.rt().LoadSceneNow("Splash", false));
  // The default is 2 and nothing listens at the new address, so 7 can only come from the stored
  // file.
  EXPECT_EQ(Remote().ScreensFree(), 7);
  EXPECT_TRUE(Remote().UseOnboarding());
  ASSERT_TRUE(next.RunUntil([&] { return next.rt().activeSceneName() != "Splash"; }));
  EXPECT_EQ(next.rt().activeSceneName(), "Onboarding") << "first start, onboarding switched on remotely";
  // The failure has to be awaited before the next check, which would otherwise pass just because
  // the fetch was still under way.
  EXPECT_TRUE(next.RunUntil([&] { return log.Contains("Fetch failed for unknown reason"); })) << app_harness::Lines(log);
  EXPECT_EQ(Remote().ScreensFree(), 7) << "a failed fetch keeps what an earlier launch activated";
}

// A case gets its own folder and launch, so neither stored values nor a stored throttle time can
// reach the next one.
TEST_F(RemoteFetchTest, ServerProblemsLeaveTheAppOnItsDefaults) {
  struct Case {
    const char* name;
    ConfigServer::Reply reply;  // null: nothing listens
    const char* outcome;
    const char* statusLine;
  };
  const Case cases[] = {
      {"server down", nullptr, "Fetch encountered an error.", "Fetch failed for unknown reason"},
      {"garbage", [](httplib::Response& r) { r.set_content("<html>oops</html>", "text/html"); },
       "Fetch encountered an error.", "Fetch failed for unknown reason"},
      {"not an object", [](httplib::Response& r) { r.set_content("[1,2,3]", "application/json"); },
       "Fetch encountered an error.", "Fetch failed for unknown reason"},
      {"server error",
       [](httplib::Response& r) {
         // The body is valid configuration, so the status alone must cause the refusal:
         // ScreensFree has to stay 2 and not become 99.
         r.status = 500;
         r.set_content(R"({"screens_free": 99})", "application/json");
       },
       "Fetch encountered an error.", "Fetch failed for unknown reason"},
      {"throttled",
       [](httplib::Response& r) {
         // Too many requests, with a wait of 120 seconds. It is reported as throttling, unlike the
         // failures above.
         r.status = 429;
         r.set_header("Retry-After", "120");
       },
       "Fetch encountered an error.", "Fetch throttled until "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    log.Clear();
    std::unique_ptr<ConfigServer> server;
    std::string url = "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/config";
    // An empty function tests as false; the address then stays on the closed port.
    if (c.reply) {
      server = std::make_unique<ConfigServer>(c.reply);
      url = server->url();
    }
    Launch app(folder.path(), url);
    ASSERT_TRUE(app.rt().LoadSceneNow("Splash", false));
    // Waits for the end of the fetch, so that the missing success line below means something.
    ASSERT_TRUE(app.RunUntil([&] { return log.Contains(c.statusLine); })) << app_harness::Lines(log);
    EXPECT_TRUE(log.Contains("Fetching data..."));
    EXPECT_TRUE(log.Contains(c.outcome));
    EXPECT_FALSE(log.Contains("Remote data loaded and ready"));
    EXPECT_EQ(Remote().ScreensFree(), 2);
    EXPECT_EQ(SceneFlow::MainMenuSceneName(), "Menu4");
    ASSERT_TRUE(app.RunUntil([&] { return app.rt().activeSceneName() == "Menu4"; })) << "the splash moves on";
  }
}

// The wait of 600 seconds far outlasts the first launch, so the second one must find the end time
// in the shared data folder and hold back by itself.
TEST_F(RemoteFetchTest, AThrottledServerIsNotAskedAgainBeforeTheEndTime) {
  ConfigServer server([](httplib::Response& r) {
    r.status = 429;
    r.set_header("Retry-After", "600");
  });
  {
    Launch app(data.path(), server.url());
    // The wrapper is installed and started by hand because this test does not load the splash
    // scene, which does it in the others.
    RemoteServicesManager::SetInstance(std::make_shared<RemoteServicesWrapperImplementation>());
    RemoteServicesManager::InitializeApp();
    ASSERT_TRUE(app.RunUntil([&] { return log.Contains("Fetch throttled until "); }));
  }
  EXPECT_EQ(server.requests(), 1);
  log.Clear();
  Launch again(data.path(), server.url());
  RemoteServicesManager::SetInstance(std::make_shared<RemoteServicesWrapperImplementation>());
  RemoteServicesManager::InitializeApp();
  // Shows that the second launch did get as far as its fetch, so the unchanged request count means
  // that it held back and not that it never tried.
  ASSERT_TRUE(again.RunUntil([&] { return log.Contains("Fetch throttled until "); }));
  EXPECT_EQ(server.requests(), 1) << "the stored end time holds across launches";
}

}  // namespace test_remote_fetch
