// Timed step sequences: waits, nesting, stopping, dying with the host.
#include <gtest/gtest.h>

#include "platform/runtime/log.h"
#include "platform/runtime/runtime.h"
#include "platform/runtime/sequence.h"

using namespace rt;

namespace sequence_test {

// The sequences append to steps as they pass each point, so the tests can read both order and
// timing from one list.
struct Host : Component {
  std::vector<std::string> steps;
  bool flag = false;

  Seq Timed() {
    steps.push_back("begin");
    co_await Wait(0.5f);
    steps.push_back("half");
    co_await Wait(0);
    steps.push_back("next frame");
  }
  Seq Inner(int n) {
    steps.push_back("inner " + std::to_string(n));
    co_await Wait(0.1f);
    steps.push_back("inner done " + std::to_string(n));
  }
  // Awaiting another sequence suspends this one until the inner one has run to its end, so the
  // second Inner cannot begin before the first is done.
  Seq Outer() {
    co_await Inner(1);
    co_await Inner(2);
    steps.push_back("outer done");
  }
  Seq Conditional() {
    co_await WaitUntil([this] { return flag; });
    steps.push_back("flag seen");
    co_await WaitEndOfFrame();
    steps.push_back("end of frame");
  }
  Seq Unscaled() {
    co_await WaitUnscaled(0.2f);
    steps.push_back("unscaled");
  }
  // The wait comes first so that the exception is thrown when a later frame resumes the sequence,
  // not inside StartSequence.
  Seq Throwing() {
    co_await Wait(0);
    throw std::runtime_error("sequence failed");
  }
  // Has no end of its own; it runs until it is stopped or its host goes away.
  Seq Forever() {
    for (;;) {
      steps.push_back("tick");
      co_await WaitNextFrame();
    }
  }
};

struct SequenceTest : ::testing::Test {
  Runtime rt;
  Host* host = nullptr;
  void SetUp() override { host = rt.CreateObject("host")->AddComponent<Host>(); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) rt.Frame(0.1f);
  }
};

TEST_F(SequenceTest, RunsSynchronouslyToFirstWaitThenByScaledTime) {
  host->StartSequence(host->Timed());
  EXPECT_EQ(host->steps, (std::vector<std::string>{"begin"}));
  Frames(4);  // 0.4 s
  EXPECT_EQ(host->steps.size(), 1u);
  Frames(1);  // 0.5 s reached
  EXPECT_EQ(host->steps.back(), "half");
  Frames(1);  // a wait of 0 ends on the next frame
  EXPECT_EQ(host->steps.back(), "next frame");
}

TEST_F(SequenceTest, NestedSequencesRunInOrder) {
  host->StartSequence(host->Outer());
  // Two waits of 0.1 s in a row need two frames of 0.1 s; the third leaves some room.
  Frames(3);
  EXPECT_EQ(host->steps, (std::vector<std::string>{"inner 1", "inner done 1", "inner 2", "inner done 2", "outer done"}));
}

TEST_F(SequenceTest, ConditionAndEndOfFrameWaits) {
  host->StartSequence(host->Conditional());
  Frames(2);
  EXPECT_TRUE(host->steps.empty());
  host->flag = true;
  // One frame is enough for both steps: the condition is found true, and the end-of-frame wait
  // resumes later in that same frame.
  Frames(1);
  EXPECT_EQ(host->steps, (std::vector<std::string>{"flag seen", "end of frame"}));
}

TEST_F(SequenceTest, TimeScaleZeroFreezesScaledWaitsOnly) {
  rt.time().timeScale = 0;
  host->StartSequence(host->Timed());
  host->StartSequence(host->Unscaled());
  // One second of real time passes, enough for the unscaled 0.2 s wait, while the scaled 0.5 s
  // wait has not moved at all.
  Frames(10);
  EXPECT_EQ(host->steps, (std::vector<std::string>{"begin", "unscaled"}));
  rt.time().timeScale = 1;
  Frames(5);
  EXPECT_EQ(host->steps.back(), "half");
}

TEST_F(SequenceTest, StopByHandleAndStopAll) {
  auto h = host->StartSequence(host->Forever());
  Frames(2);
  EXPECT_TRUE(h.IsRunning());
  host->StopSequence(h);
  size_t n = host->steps.size();
  Frames(3);
  EXPECT_EQ(host->steps.size(), n);
  host->StartSequence(host->Forever());
  // Timed has already written "begin" when it is stopped; left running, it would add "half" within
  // the ten frames below.
  host->StartSequence(host->Timed());
  host->StopAllSequences();
  n = host->steps.size();
  Frames(10);
  EXPECT_EQ(host->steps.size(), n);
  EXPECT_EQ(rt.sequences().Count(), 0u);
}

TEST_F(SequenceTest, DiesWithItsHostAndNeverResumesIntoIt) {
  host->StartSequence(host->Outer());
  auto h = host->StartSequence(host->Forever());
  // Outer is suspended inside Inner at this point, so the nested sequence has to go together with
  // the one awaiting it.
  rt.Destroy(host->gameObject());
  Frames(5);  // would touch freed memory under the sanitizers if it resumed
  EXPECT_FALSE(h.IsRunning());
  EXPECT_EQ(rt.sequences().Count(), 0u);
}

TEST_F(SequenceTest, PausedWhileHostInactive) {
  host->StartSequence(host->Forever());
  Frames(1);
  size_t n = host->steps.size();
  host->gameObject()->SetActive(false);
  Frames(3);
  EXPECT_EQ(host->steps.size(), n);
  host->gameObject()->SetActive(true);
  Frames(1);
  // Exactly one more tick: frames missed while inactive are not made up.
  EXPECT_EQ(host->steps.size(), n + 1);
}

TEST_F(SequenceTest, ExceptionEndsOnlyThatSequence) {
  LogCapture cap;
  auto bad = host->StartSequence(host->Throwing());
  // Started after the throwing sequence, so it must still be resumed in the frame where the other
  // one fails.
  host->StartSequence(host->Timed());
  Frames(10);
  EXPECT_TRUE(cap.Contains("sequence failed"));
  EXPECT_FALSE(bad.IsRunning());
  EXPECT_EQ(host->steps.back(), "next frame");
}

TEST_F(SequenceTest, WaitForAnotherSequence) {
  struct Waiter : Component {
    std::vector<std::string>* out;
    SequenceHandle other;
    Seq Run() {
      co_await WaitFor(other);
      out->push_back("other finished");
    }
  };
  auto h = host->StartSequence(host->Timed());
  auto* w = rt.CreateObject("w")->AddComponent<Waiter>();
  w->out = &host->steps;
  w->other = h;
  // StartSequence runs the body up to its first wait straight away, so out and other have to be
  // set before this call.
  w->StartSequence(w->Run());
  // Timed needs six frames of 0.1 s, five for its first wait and one for the wait of 0; eight
  // leave room for the waiter to notice.
  Frames(8);
  ASSERT_GE(host->steps.size(), 2u);
  EXPECT_EQ(host->steps.back(), "other finished");
}

}  // namespace sequence_test
