#pragma once
// Push messaging. The desktop has no push channel: messages reach the app through Deliver (tools and tests);
// the app's handlers see them exactly as they would see a pushed message. After the notification permission is
// granted, a registration token for this process is delivered to the token handlers.
//
// Main thread only; handlers run on the main thread.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/services/task.h"

namespace svc {

struct PushNotification {
  std::string title;
  std::string body;
};

struct PushMessage {
  std::optional<PushNotification> notification;
  std::string from;
  std::string link;
  std::map<std::string, std::string> data;
};

class Messaging {
 public:
  static Messaging& DefaultInstance();

  using MessageHandler = std::function<void(const PushMessage&)>;
  using TokenHandler = std::function<void(const std::string&)>;
  int AddMessageReceived(MessageHandler handler);
  int AddTokenReceived(TokenHandler handler);
  void Remove(int id);

  // Completes on the main thread in the next frame; the token follows right after.
  void RequestPermissionAsync(TaskCallback done);
  void Deliver(const PushMessage& message);
  size_t HandlerCount() const;
  void ResetForTests();

 private:
  void DeliverToken();
  struct Entry {
    int id;
    MessageHandler onMessage;
    TokenHandler onToken;
  };
  std::vector<Entry> handlers_;
  int nextId_ = 0;
  std::string token_;
};

}  // namespace svc
