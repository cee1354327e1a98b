#pragma once
// A circular progress indicator: a radially filled ring and the percentage as a number.
#include "platform/runtime/object.h"
#include "platform/runtime/render.h"
#include "platform/runtime/ui.h"

class LoadingIndicator : public rt::Component {
 public:
  static constexpr const char* kTemplate = "prefab/LoadingIndicator";

  int Progress = 0;  // 0..100
  rt::Ref<rt::Text> Text;
  rt::Ref<rt::Image> Circle;

  // Shows `progress` (clamped to 0..100, with a log line when outside): the number, and the ring filled to
  // progress / 100.
  void SetProgress(int progress);

  void Start() override;

  static void Reflect(auto& t) {
    t.Field("Progress", &LoadingIndicator::Progress);
    t.Field("Text", &LoadingIndicator::Text);
    t.Field("Circle", &LoadingIndicator::Circle);
    t.Method("SetProgress", &LoadingIndicator::SetProgress);
  }
};
