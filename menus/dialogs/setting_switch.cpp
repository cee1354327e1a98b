/*
 * Keeps the state in a flag, so Enabled answers even without pictures.
 */
#include "menus/dialogs/setting_switch.h"

void SettingSwitch::SetEnabled(bool enabled) {
  enabled_ = enabled;
  if (auto* on = On.get()) on->SetActive(enabled);
  if (auto* off = Off.get()) off->SetActive(!enabled);
}
