#pragma once
// Audio helpers run as timed sequences on any component.
//
//   StartSequence(Extensions::FadeOut(loadingAudio, 0.3f));
#include "platform/runtime/audio.h"
#include "platform/runtime/ref.h"
#include "platform/runtime/sequence.h"

class Extensions {
 public:
  // Lowers the source's volume every frame by its start volume x frame time / fadeTime; at 0 it stops the
  // source and puts the start volume back. A fadeTime of 0 or less ends the fade at once. Ends quietly when the
  // source goes away.
  static rt::Seq FadeOut(rt::Ref<rt::AudioSource> audioSource, float FadeTime);
};
