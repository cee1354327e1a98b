#pragma once
// A runtime for the shared UI tests: the app's UI components registered, a 2208 x 1242 screen (screen pixels
// equal design pixels), the shared random generator seeded, and small builders for canvases and buttons.
#include <gtest/gtest.h>

#include <string>

#include "core/ui/random_helper.h"
#include "core/ui/registration.h"
#include "core/ui/ui_helper.h"
#include "platform/headless/headless.h"
#include "platform/runtime/camera.h"
#include "platform/runtime/runtime.h"
#include "platform/runtime/ui.h"

namespace ui_test_support {

struct UiFixture : ::testing::Test {
  rt::Runtime rt;
  rt::HeadlessClock clock{rt};

  UiFixture() {
    RegisterUiHelperComponents(rt.registry());
    rt.input().camera().SetScreenSize(2208, 1242);
    RandomHelper::Seed(20250101);
    UIHelper::canvasList.clear();
  }
  ~UiFixture() override { UIHelper::canvasList.clear(); }

  rt::GameObject* MakeCanvas(const std::string& name, rt::GameObject* parent = nullptr) {
    rt::GameObject* o = rt.CreateObject(name, parent);
    o->AddComponent<rt::RectTransform>();
    o->AddComponent<rt::Canvas>();
    return o;
  }
  rt::Button* MakeButton(rt::GameObject* parent, const std::string& name, rt::Vec2 pos = {}, rt::Vec2 size = {200, 200}) {
    rt::GameObject* o = rt.CreateObject(name, parent);
    auto* r = o->AddComponent<rt::RectTransform>();
    r->anchoredPosition = pos;
    r->sizeDelta = size;
    o->AddComponent<rt::Image>();
    return o->AddComponent<rt::Button>();
  }
};

}  // namespace ui_test_support
