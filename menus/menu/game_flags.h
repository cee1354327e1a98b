#pragma once
// Class-level flags that the menu sets for games whose own controllers are not part of the app yet.
//
// The spot-the-differences choice reads whether it opens with its curtain; the menu opens it directly, so it
// clears the flag first. The flag moves to the differences controller when that game is built.
struct DifferencesCurtainFlag {
  static inline bool StartWithLoadingImage = false;
};
