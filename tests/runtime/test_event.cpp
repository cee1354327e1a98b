/*
 * Raises events at plain lambdas and at a component's method, and checks who is called after
 * handlers are removed, added or lose their owner. A token ends a lambda's subscription, while a
 * component's subscription ends with its object. Changes made by a handler during a raise are
 * checked as well.
 */
#include <gtest/gtest.h>

#include "platform/runtime/event.h"
#include "platform/runtime/runtime.h"

using namespace rt;

namespace event_test {

struct Args {
  int value = 0;
};

struct Listener : Component {
  int got = 0;
  void Thing_OnChanged(GameObject*, const Args& a) { got += a.value; }
};

TEST(Event, SenderArgsTokensAndOwnersThatDie) {
  Runtime rt;
  Event<GameObject*, Args> ev;
  GameObject* sender = rt.CreateObject("sender");
  int plain = 0;
  GameObject* seenSender = nullptr;
  auto token = ev.Subscribe([&](GameObject* s, const Args& a) {
    plain += a.value;
    seenSender = s;
  });
  auto* l = rt.CreateObject("listener")->AddComponent<Listener>();
  ev.Subscribe(l, &Listener::Thing_OnChanged);
  ev.Raise(sender, {2});
  EXPECT_EQ(plain, 2);
  EXPECT_EQ(l->got, 2);
  EXPECT_EQ(seenSender, sender);

  ev.Unsubscribe(token);
  // Unsubscribe also empties the caller's token.
  EXPECT_FALSE(token);
  rt.Destroy(l->gameObject());
  ev.Raise(sender, {5});  // neither handler runs; the dead owner is not touched
  EXPECT_EQ(plain, 2);
  EXPECT_EQ(ev.Count(), 0u);
}

TEST(Event, HandlersMayUnsubscribeAndSubscribeWhileRaising) {
  Event<int> ev;
  std::vector<std::string> calls;
  // Declared before the first handler, which captures it by reference and uses it only once the
  // event is raised.
  SubscriptionToken second;
  ev.Subscribe([&](int, const EventArgs&) {
    calls.push_back("first");
    ev.Unsubscribe(second);
    ev.Subscribe([&](int, const EventArgs&) { calls.push_back("added"); });
  });
  second = ev.Subscribe([&](int, const EventArgs&) { calls.push_back("second"); });
  // The removed handler is skipped in this same pass, while the added one waits for the next
  // raise.
  ev.Raise(0);
  EXPECT_EQ(calls, (std::vector<std::string>{"first"}));
  calls.clear();
  ev.Raise(0);
  EXPECT_EQ(calls.front(), "first");
  EXPECT_EQ(calls.back(), "added");
}

}  // namespace event_test
