/*
 * Keeps message and token handlers in one list and calls them in the order they were added. A
 * permission request is posted to the main thread, where its callback runs before the token goes
 * out.
 */
#include "platform/services/messaging.h"

#include <random>

#include "platform/services/main_thread.h"

namespace svc {

Messaging& Messaging::DefaultInstance() {
  static Messaging* instance = new Messaging();
  return *instance;
}

int Messaging::AddMessageReceived(MessageHandler handler) {
  // Ids start at 1 and continue after ResetForTests, so an old id does not match a newer handler.
  handlers_.push_back({++nextId_, std::move(handler), {}});
  return nextId_;
}

int Messaging::AddTokenReceived(TokenHandler handler) {
  handlers_.push_back({++nextId_, {}, std::move(handler)});
  return nextId_;
}

void Messaging::Remove(int id) {
  std::erase_if(handlers_, [id](const Entry& e) { return e.id == id; });
}

size_t Messaging::HandlerCount() const { return handlers_.size(); }

void Messaging::RequestPermissionAsync(TaskCallback done) {
  PostToMain(BindMainThread(), [this, done = std::move(done)] {
    if (done) done(Task::Completed());
    DeliverToken();
  });
}

void Messaging::DeliverToken() {
  // The 32 hex digits are made once and reused until ResetForTests clears them.
  if (token_.empty()) {
    std::random_device rd;
    static const char* hex = "0123456789abcdef";
    for (int i = 0; i < 32; ++i) token_ += hex[rd() % 16];
  }
  auto copy = handlers_;  // a handler may remove itself
  for (auto& e : copy)
    if (e.onToken) e.onToken(token_);
}

void Messaging::Deliver(const PushMessage& message) {
  // Handlers may change the list while it is walked; one removed during delivery still gets this
  // message.
  auto copy = handlers_;
  for (auto& e : copy)
    if (e.onMessage) e.onMessage(message);
}

void Messaging::ResetForTests() {
  handlers_.clear();
  token_.clear();
}

}  // namespace svc
