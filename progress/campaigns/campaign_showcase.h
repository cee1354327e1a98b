#pragma once
// The controller of the development scene "tests/CampaignShowcase": hidden Easter eggs, the Easter menu icon and
// the Halloween decorations, under a line that says which day it is and which campaign runs. When it starts it
// runs the campaign's start action as the game-icon menu does (so on an Easter day of a fresh installation the
// Easter dialog opens). No path of the app loads the scene; look at it with
// `wobblepark --scene tests/CampaignShowcase --today 2022-04-10` (or a day in October 2023 for Halloween).
#include "platform/runtime/object.h"
#include "platform/runtime/registry.h"
#include "platform/runtime/render.h"

class CampaignShowcase : public rt::Component {
 public:
  rt::Ref<rt::Text> Status;

  void Start() override;

  static void Reflect(auto& t) { t.Field("Status", &CampaignShowcase::Status); }
};
