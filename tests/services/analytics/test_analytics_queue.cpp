// The analytics queue and its upload to a local server: events survive a restart, leave the queue only when
// the server acknowledged them, and nothing is lost when the server fails in the middle of a batch.
#include <gtest/gtest.h>

#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <set>

#include "platform/services/analytics_service.h"
#include "platform/services/services.h"
#include "tests/services/ads/ads_test_support.h"
#include "tests/services/ads/local_server.h"

namespace test_analytics_queue {

using ads_test_support::AdsWorld;
using ads_test_support::TempFolder;
using local_server::LocalServer;
using nlohmann::json;

// A collector that stores the events it receives and answers as the test scripts it.
struct Collector {
  LocalServer server;
  // Guards batches, stored and the scripted behaviour: the handler runs on a server thread while
  // the test thread asks for the number of requests.
  std::mutex mutex;
  std::vector<json> batches;   // every request body's "events", in order
  // Being a set, it counts an event sent twice once, so a test can compare its size with the
  // number of events logged even after retries.
  std::set<std::string> stored;  // ids stored at least once
  // Given the batch, what to store and how to answer (status, body); the default stores all and says so.
  std::function<std::pair<int, std::string>(const std::vector<json>&, std::vector<std::string>& store)> behaviour;

  // The route is registered before Start, so the first request already finds it. For a request the
  // handler records the batch, decides what to store and how to answer, and only then fills in the
  // response.
  Collector() {
    server.server().Post("/events", [this](const httplib::Request& req, httplib::Response& res) {
      // With exceptions switched off a malformed body gives a discarded value, which is not an
      // object, so the request is recorded as an empty batch instead of throwing inside the
      // handler.
      json body = json::parse(req.body, nullptr, false);
      std::vector<json> events;
      if (body.is_object() && body["events"].is_array())
        for (auto& e : body["events"]) events.push_back(e);
      std::lock_guard<std::mutex> lock(mutex);
      // Recorded before the answer is chosen, so requests that are then answered with an error
      // count as well.
      batches.push_back(events);
      std::vector<std::string> store;
      int status = 200;
      std::string answer;
      if (behaviour) {
        // Storing and acknowledging are separate here: store is filled through the reference while
        // the answer may say something else, which lets a script keep events and still report a
        // failure.
        std::tie(status, answer) = behaviour(events, store);
      } else {
        for (auto& e : events) store.push_back(e["id"]);
        answer = json{{"accepted", store}}.dump();
      }
      // Done whatever the status is, so events can be stored although the sender is told 500.
      for (auto& id : store) stored.insert(id);
      res.status = status;
      res.set_content(answer, "application/json");
    });
    server.Start();
  }
  size_t Requests() {
    std::lock_guard<std::mutex> lock(mutex);
    return batches.size();
  }
};

// An empty url leaves the service queueing without uploading. The short retry delays, 20 to 80 ms,
// leave room for several tries within the five seconds that Drained allows by default.
svc::AnalyticsSettings Settings(const std::filesystem::path& queue, const std::string& url = {}) {
  svc::AnalyticsSettings s;
  s.queueFile = queue;
  s.uploadUrl = url;
  s.uploadDelay = std::chrono::milliseconds(0);
  s.retryDelay = std::chrono::milliseconds(20);
  s.maxRetryDelay = std::chrono::milliseconds(80);
  s.requestTimeoutMs = 3000;
  return s;
}

// A missing file gives an empty list, just like an empty one, because the first getline fails at
// once. Callers therefore can't tell a deleted queue file from an emptied one.
std::vector<std::string> FileLines(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) lines.push_back(line);
  return lines;
}

// Waits (real time, with a deadline) until the service's queue is empty.
bool Drained(svc::AnalyticsService& service, double seconds = 5) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < deadline) {
    // Both conditions are needed: the service can be idle with events still queued, for example
    // between a refused upload and its retry.
    if (service.WaitIdle(std::chrono::milliseconds(50)) && service.Status().queued == 0) return true;
    // Keeps the loop from spinning when WaitIdle returns at once but the queue is not empty yet.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

struct AnalyticsQueueTest : ::testing::Test {
  AdsWorld world;
  TempFolder data;
  // Initialised from data, so it must be declared after it. The file name is the one the app's
  // default service uses, which the last test relies on.
  std::filesystem::path queue = data.path() / "analytics_queue.jsonl";
};

// The inner block ends the first service before the second one opens the same file. The second
// logs nothing itself, so whatever reaches the collector was read from disk.
TEST_F(AnalyticsQueueTest, TheQueueSurvivesARestartAndIsUploadedLater) {
  {
    svc::AnalyticsService offline(Settings(queue));  // no address: only queued
    offline.Log("game_start", {});
    offline.Log("screen_views", {{"screen_count", int64_t{3}}});
    offline.Log("level_start", {{"level_name", std::string("Memotest-1")}});
    // Waits for idle rather than with Drained, which could not succeed here: without an address
    // the three events stay queued.
    ASSERT_TRUE(offline.WaitIdle(std::chrono::seconds(5)));
  }
  ASSERT_EQ(FileLines(queue).size(), 3u) << "written to the data folder";

  Collector collector;
  svc::AnalyticsService online(Settings(queue, collector.server.Url("/events")));
  ASSERT_TRUE(Drained(online));
  ASSERT_EQ(collector.stored.size(), 3u);
  // Names are collected across all batches, so the order is checked without fixing how many
  // requests carried the events.
  std::vector<std::string> names;
  for (auto& batch : collector.batches)
    for (auto& e : batch) names.push_back(e["name"]);
  EXPECT_EQ(names, (std::vector<std::string>{"game_start", "screen_views", "level_start"})) << "in order";
  EXPECT_EQ(collector.batches[0][1]["params"], (json{{"screen_count", 3}}));
  EXPECT_TRUE(FileLines(queue).empty()) << "acknowledged events leave the file";
}

// The first request brings five events, of which two are stored before the 500; the second brings
// all five again. The set of ids then holds 5 entries, not 7, which shows both that nothing was
// lost and that the repeats can be recognised.
TEST_F(AnalyticsQueueTest, NothingIsLostWhenTheServerFailsInTheMiddleOfABatch) {
  Collector collector;
  int calls = 0;
  collector.behaviour = [&](const std::vector<json>& events, std::vector<std::string>& store) {
    ++calls;
    if (calls == 1) {
      // Stores the first two, then fails before it can answer.
      for (size_t i = 0; i < 2 && i < events.size(); ++i) store.push_back(events[i]["id"]);
      // The pair type is spelled out because both returns of the lambda must have the same type.
      return std::pair<int, std::string>{500, "{\"error\":\"disk full\"}"};
    }
    for (auto& e : events) store.push_back(e["id"]);
    return std::pair<int, std::string>{200, json{{"accepted", store}}.dump()};
  };
  svc::AnalyticsSettings s = Settings(queue, collector.server.Url("/events"));
  s.uploadDelay = std::chrono::milliseconds(100);  // the five events go as one batch
  svc::AnalyticsService service(s);
  std::set<std::string> logged;
  for (int i = 0; i < 5; ++i) service.Log("screen_views", {{"screen_count", int64_t{i + 1}}});
  ASSERT_TRUE(Drained(service));
  // After draining there should be no line left to read, so logged stays empty; a leftover event
  // would add its id.
  for (auto& line : FileLines(queue)) logged.insert(json::parse(line)["id"]);
  EXPECT_TRUE(logged.empty());

  // An assertion that stops the test, because the next checks index the first two batches.
  ASSERT_GE(collector.batches.size(), 2u);
  EXPECT_EQ(collector.batches[0].size(), 5u);
  EXPECT_EQ(collector.batches[1].size(), 5u) << "the whole unacknowledged batch came again";
  EXPECT_EQ(collector.stored.size(), 5u) << "every event reached the server; ids let it drop the repeats";
  EXPECT_GE(service.Status().uploadsFailed, 1u);
  // The error of the failed try is still reported after the successful retry.
  EXPECT_EQ(service.Status().lastError, "the server answered 500");
}

// One scripted first answer together with the queue size and error text expected after it.
struct Answer {
  const char* name;
  int status;
  std::string body;
  size_t keptAfterFirstTry;  // of 3 events
  const char* error;
};

TEST_F(AnalyticsQueueTest, EventsStayUntilTheServerAcknowledgesThem) {
  const std::vector<Answer> answers = {
      {"garbage", 200, "hello", 3, "the server's answer is not an acknowledgement"},
      {"not found", 404, "", 3, "the server answered 404"},
      {"no acknowledgement list", 200, "{\"ok\":true}", 3, "the server's answer is not an acknowledgement"},
      {"part of the batch", 200, "", 1, "the server acknowledged 2 of 3 events"},
      {"ids it was not sent", 200, "{\"accepted\":[\"ffff\"]}", 3, "the server acknowledged 0 of 3 events"},
  };
  for (const auto& a : answers) {
    SCOPED_TRACE(a.name);
    // The cases share the fixture's queue path, so what an earlier case left behind must go before
    // the next service loads it.
    std::filesystem::remove(queue);
    Collector collector;
    std::atomic<bool> first{true};
    collector.behaviour = [&](const std::vector<json>& events, std::vector<std::string>& store) {
      // exchange returns the old value: true for the first request, which goes on to the scripted
      // answer, and false for later ones, which are stored and acknowledged in full.
      if (!first.exchange(false)) {
        for (auto& e : events) store.push_back(e["id"]);
        return std::pair<int, std::string>{200, json{{"accepted", store}}.dump()};
      }
      std::string body = a.body;
      // This answer needs ids that exist only once the events are logged, so it can't stand in the
      // table and is built here. Two of three ids are acknowledged, which leaves one event queued.
      if (std::string(a.name) == "part of the batch") {
        std::vector<std::string> two = {events[0]["id"], events[1]["id"]};
        store = two;
        body = json{{"accepted", two}}.dump();
      }
      return std::pair<int, std::string>{a.status, body};
    };
    svc::AnalyticsSettings s = Settings(queue, collector.server.Url("/events"));
    s.uploadDelay = std::chrono::milliseconds(100);
    // Longer than in the other tests, to leave time for the checks between the first answer and
    // the retry. With 20 ms the retry could empty the queue before it is looked at.
    s.retryDelay = std::chrono::milliseconds(300);
    svc::AnalyticsService service(s);
    for (int i = 0; i < 3; ++i) service.Log("game_start", {});
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // A request must have arrived before WaitIdle is asked; otherwise it could be satisfied before
    // anything was sent.
    while (collector.Requests() == 0 && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(service.WaitIdle(std::chrono::seconds(5)));
    EXPECT_EQ(service.Status().queued, a.keptAfterFirstTry);
    EXPECT_EQ(FileLines(queue).size(), a.keptAfterFirstTry) << "the file keeps what is not acknowledged";
    EXPECT_EQ(service.Status().lastError, a.error);
    ASSERT_TRUE(Drained(service)) << "the retry sends the rest";
    // In the partial case two events come from the first try and one from the retry; in the other
    // cases the retry brings all three.
    EXPECT_EQ(collector.stored.size(), 3u);
  }
}

TEST_F(AnalyticsQueueTest, UploadsGoInBatches) {
  Collector collector;
  svc::AnalyticsSettings s = Settings(queue, collector.server.Url("/events"));
  s.batchSize = 2;
  // Gives the loop time to queue all five events before the first upload. Without the delay the
  // first batch could hold a single event and the sizes would not be 2, 2 and 1.
  s.uploadDelay = std::chrono::milliseconds(100);
  svc::AnalyticsService service(s);
  for (int i = 0; i < 5; ++i) service.Log("game_start", {});
  ASSERT_TRUE(Drained(service));
  std::vector<size_t> sizes;
  for (auto& b : collector.batches) sizes.push_back(b.size());
  EXPECT_EQ(sizes, (std::vector<size_t>{2, 2, 1}));
}

TEST_F(AnalyticsQueueTest, UnreadableLinesInTheQueueAreDroppedAndTheRestKept) {
  {
    std::ofstream out(queue);
    out << svc::AnalyticsService::MakeLine("game_start", {}) << "\n";  // no id: not one of ours
    // The one line that is kept: it parses and has an id as well as a time, a name and parameters.
    out << "{\"id\":\"0123456789abcdef0123456789abcdef\",\"time\":\"t\",\"name\":\"game_start\",\"params\":{}}\n";
    out << "not json at all\n";
  }
  // Without an upload address nothing can leave the queue by being sent, so a line that disappears
  // was dropped while loading.
  svc::AnalyticsService service(Settings(queue));
  ASSERT_TRUE(service.WaitIdle(std::chrono::seconds(5)));
  EXPECT_EQ(service.QueuedEvents().size(), 1u);
  // The file is cleaned too, not just the queue in memory: three lines went in and one is left.
  EXPECT_EQ(FileLines(queue).size(), 1u);
}

// The refusal shows twice: as a log line, and as an empty upload address in the settings that the
// default service ends up with.
TEST_F(AnalyticsQueueTest, AnUploadAddressThatMayNotBeUsedIsRefused) {
  rt::LogCapture log;
  svc::ConfigureAnalytics({"http://collector.example.com/events"});
  EXPECT_TRUE(log.Contains("refused: plain http is only accepted on this machine"));
  EXPECT_TRUE(svc::DefaultAnalytics().settings().uploadUrl.empty()) << "events are only queued";
}

TEST_F(AnalyticsQueueTest, TheAppsQueueLivesInTheServicesDataFolderAndMovesWithIt) {
  svc::ConfigureServices({"", data.path()});
  EXPECT_EQ(svc::DefaultAnalytics().settings().queueFile, queue);
  TempFolder other;
  // Configuring again must change the path of the default service as well, so DefaultAnalytics is
  // asked anew after the call.
  svc::ConfigureServices({"", other.path()});
  EXPECT_EQ(svc::DefaultAnalytics().settings().queueFile, other.path() / "analytics_queue.jsonl");
  // The default service is shared by the whole process, so it is reset before the two temporary
  // folders are deleted at the end of the test.
  svc::ResetServicesForTests();
}

}  // namespace test_analytics_queue
