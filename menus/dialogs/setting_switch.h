#pragma once
// An on/off switch of the settings dialog: shows its `On` picture exactly when enabled, `Off` otherwise.
#include "platform/runtime/object.h"

class SettingSwitch : public rt::Component {
 public:
  rt::Ref<rt::GameObject> On;
  rt::Ref<rt::GameObject> Off;

  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);

  static void Reflect(auto& t) {
    t.Field("On", &SettingSwitch::On);
    t.Field("Off", &SettingSwitch::Off);
  }

 private:
  bool enabled_ = true;
};
