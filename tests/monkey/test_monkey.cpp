// The monkey's checks catch what they are meant to catch: a fault planted in the app is reported with the seed
// that replays it, and an app without faults passes. Equal seeds play equal input.
#include <gtest/gtest.h>
#include <time.h>

#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "core/dialogs/parental_control_controller.h"
#include "platform/runtime/object.h"
#include "platform/runtime/prefs.h"
#include "platform/runtime/runtime.h"
#include "platform/runtime/url_opener.h"
#include "tests/monkey/monkey.h"

namespace {

double ThreadCpuMs() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

// A fault that strikes once the app has run `afterFrames` frames.
struct PlantedFault : rt::Component {
  enum class Kind { Throw, LowerLevel, SlowFrame } kind = Kind::Throw;
  uint64_t afterFrames = 0;
  void Update() override {
    if (rt::GetTime().frameCount < afterFrames) return;
    switch (kind) {
      case Kind::Throw:
        throw std::runtime_error("planted fault");
      case Kind::LowerLevel:
        rt::Runtime::Current().prefs().SetInt("UserLevel", 3);
        if (rt::GetTime().frameCount > afterFrames + 5) rt::Runtime::Current().prefs().SetInt("UserLevel", 2);
        break;
      case Kind::SlowFrame: {
        // 60 ms of this thread's CPU, however busy the machine is.
        double start = ThreadCpuMs();
        volatile uint64_t spin = 0;
        while (ThreadCpuMs() - start < 60) spin = spin + 1;
        afterFrames = UINT64_MAX;
        break;
      }
    }
  }
};

// A store link behind the parental gate, asked for again whenever no gate is open.
struct StoreLink : rt::Component {
  rt::Ref<ParentalControlController> gate;
  void Update() override {
    if (gate || rt::GetTime().frameCount < 200) return;
    gate = ParentalControlController::Request(this, [](const rt::ExitPermit& permit) {
      rt::UrlOpener::Open(permit, "https://example.com/store");
    });
  }
};

monkey::Options Planted(PlantedFault::Kind kind) {
  monkey::Options o;
  o.seed = 7;
  o.events = 400;
  o.relaunchEvery = 0;
  o.onLaunch = [kind](rt::Runtime& rt) {
    auto* holder = rt.CreateObject("PlantedFault");
    rt.DontDestroyOnLoad(holder);
    auto* f = holder->AddComponent<PlantedFault>();
    f->kind = kind;
    f->afterFrames = 240;
  };
  return o;
}

}  // namespace

TEST(Monkey, ReportsEachPlantedFaultWithTheSeedThatReplaysIt) {
  struct Case {
    PlantedFault::Kind kind;
    double maxFrameMs;
    const char* expected;
  } cases[] = {
      {PlantedFault::Kind::Throw, 700, "exception escaped a frame"},
      {PlantedFault::Kind::LowerLevel, 700, "the user level went back from 3 to 2"},
      {PlantedFault::Kind::SlowFrame, 40, "ms of work (limit 40 ms)"},
  };
  for (const auto& c : cases) {
    monkey::Options o = Planted(c.kind);
    o.maxFrameMs = c.maxFrameMs;
    monkey::Result r = monkey::Run(o);
    EXPECT_FALSE(r.ok) << c.expected;
    EXPECT_NE(r.failure.find(c.expected), std::string::npos) << r.failure;
    EXPECT_NE(r.failure.find("--seed 7"), std::string::npos) << r.failure;
    EXPECT_LT(r.events, o.events) << "the run stops at the fault";
  }
}

TEST(Monkey, PlaysTheAppWithoutFaultsAndReplaysTheSameInputForTheSameSeed) {
  monkey::Options o;
  o.seed = 99;
  o.events = 300;
  o.sceneChangeEvery = 30;
  o.relaunchEvery = 100;
  o.idleScale = 0.3;
  if (const char* t = std::getenv("WP_MONKEY_TEST_TRACE")) o.traceFile = t;
  monkey::Result first = monkey::Run(o);
  ASSERT_TRUE(first.ok) << first.failure;
  EXPECT_EQ(first.events, 300);
  EXPECT_GE(first.relaunches, 1);
  EXPECT_GE(first.sceneFrames.size(), 4u) << monkey::Summary(o, first);
  EXPECT_GT(first.eventKinds["tap"], 0);
  EXPECT_GT(first.eventKinds["multi-touch"], 0);

  monkey::Result again = monkey::Run(o);
  ASSERT_TRUE(again.ok) << again.failure;
  // A difference here means that some class-level state of the app survives a launch: the monkey's restarts
  // (ResetProcess in monkey.cpp) must reset it as a new process would.
  EXPECT_EQ(again.trace, first.trace) << "set WP_MONKEY_TEST_TRACE=FILE to see where the runs part";
  EXPECT_EQ(again.frames, first.frames);

  o.seed = 100;
  o.events = 60;
  o.relaunchEvery = 0;
  monkey::Result other = monkey::Run(o);
  EXPECT_NE(other.trace, first.trace);
}

TEST(Monkey, SeesTheParentalGateAndCountsTheAddressesOpenedThroughIt) {
  monkey::Options o;
  o.seed = 3;
  o.events = 250;
  o.relaunchEvery = 0;
  o.sceneChangeEvery = 0;
  o.idleScale = 0.3;
  o.onLaunch = [](rt::Runtime& rt) {
    auto* holder = rt.CreateObject("StoreLink");
    rt.DontDestroyOnLoad(holder);
    holder->AddComponent<StoreLink>();
  };
  monkey::Result r = monkey::Run(o);
  ASSERT_TRUE(r.ok) << r.failure;
  EXPECT_GE(r.gatesSeen, 1);
  EXPECT_GE(r.gatesPassed, 1) << monkey::Summary(o, r);
  EXPECT_EQ(r.urlsOpened, r.gatesPassed) << "each pass lets exactly one address out";
}
