#pragma once
// The secondary video-ad network. The app only configures it: its start-up does nothing.
#include <string>

class VideoAdNetworkController {
 public:
  // The network's identifier of this game: deployment data, set by the app's configuration.
  static inline std::string GameId;

  void Initialize() {}
};
