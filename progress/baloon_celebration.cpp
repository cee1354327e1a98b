/*
 * Releases balloons one by one from a sequence and leaves each to look after itself. Celebrate
 * measures the spawn area once, then for each balloon takes the next template, makes an instance
 * under its own object and gives it a random size and x. The instance's Start sets it rising and
 * its Update removes it on a tap or past the top. Celebrate and GetNextBaloonPrefab share
 * baloonIndex, which goes back to 0 when a run ends.
 */
#include "progress/baloon_celebration.h"

#include <cmath>
#include <random>

#include "core/ui/random_helper.h"
#include "platform/runtime/input.h"
#include "platform/runtime/log.h"
#include "platform/runtime/physics2d.h"
#include "platform/runtime/render.h"
#include "platform/runtime/runtime.h"
#include "platform/runtime/ui.h"
#include "progress/progress_services.h"

namespace baloon_celebration {

// The spawn rectangle in world space: left and right edges and the height balloons start at.
struct SpawnArea {
  float left = 0;
  float right = 0;
  rt::Vec3 position;
};

// Without a RectTransform both edges stay at the object's x, so the balloons start in one column.
SpawnArea AreaOf(rt::GameObject* object) {
  SpawnArea area;
  area.position = object->transform().position();
  area.left = area.right = area.position.x;
  if (auto* rect = object->GetComponent<rt::RectTransform>()) {
    auto corners = rect->GetWorldCorners();
    // Taking the smaller and larger x keeps left <= right even when the rectangle is mirrored.
    area.left = std::min(corners[0].x, corners[2].x);
    area.right = std::max(corners[0].x, corners[2].x);
  }
  return area;
}

}  // namespace baloon_celebration

void Baloon::Start() {
  // The velocity is set once; Update only watches the height.
  if (auto* body = GetComponent<rt::Rigidbody2D>()) body->velocity = {0, kRiseSpeed};
}

void Baloon::Update() {
  rt::Input& input = rt::Runtime::Current().input();
  if (input.touchCount() > 0) {
    rt::Touch touch = input.GetTouch(0);
    // Only the first touch counts, and only in the frame it begins, so a finger sliding onto a
    // balloon does not pop it.
    if (touch.phase == rt::TouchPhase::Began) {
      rt::Vec2 world = input.camera().ScreenToWorld(touch.position).xy();
      auto* box = GetComponent<rt::BoxCollider2D>();
      if (box && box->OverlapPoint(world)) {
        progress_services::PlayPop();
        rt::Destroy(gameObject());
        // Leaves before the height check, which could otherwise destroy the same object a second
        // time.
        return;
      }
    }
  }
  if (transform().position().y > kTopY) rt::Destroy(gameObject());
}

rt::GameObject* BaloonCelebration::GetNextBaloonPrefab() {
  if (BaloonPrefabs.empty()) return nullptr;
  // The index advances before it is read: from 0 with three templates the order is 1, 2, 0, 1. The
  // empty check above also keeps the modulus from being zero.
  baloonIndex = (baloonIndex + 1) % static_cast<int>(BaloonPrefabs.size());
  return BaloonPrefabs[static_cast<size_t>(baloonIndex)].Get();
}

rt::Seq BaloonCelebration::Celebrate() {
  auto area = baloon_celebration::AreaOf(gameObject());
  std::mt19937 random(static_cast<uint32_t>(RandomHelper::rng()()));
  if (BaloonPrefabs.empty() && BaloonCount > 0) rt::LogWarning("BaloonCelebration has no balloon templates");
  rt::Runtime& runtime = rt::Runtime::Current();
  for (int i = 0; i < BaloonCount; ++i) {
    rt::GameObject* prefab = GetNextBaloonPrefab();
    if (prefab) {
      rt::GameObject* balloon = runtime.Instantiate(prefab, area.position, gameObject());
      balloon->transform().SetRotation(0);
      balloon->SetActive(true);  // a template kept inactive in its scene still gives a live balloon
      float scale = static_cast<float>(std::uniform_int_distribution<int>(70, 99)(random)) / 100.0f;
      balloon->transform().SetLocalScale(scale);
      if (auto* sprite = balloon->GetComponentInChildren<rt::SpriteRenderer>(true)) sprite->color.a = 0.8f;
      // Whole numbers from the left edge (inclusive) to the right edge (exclusive); the left edge when the
      // area is narrower than one unit.
      int left = static_cast<int>(area.left);
      int right = static_cast<int>(area.right);
      // The casts drop fractions toward zero: edges -3.7 and 4.2 become -3 and 4, so x is one of
      // -3 to 3. The distribution needs its lower bound not above its upper one, hence the test.
      int x = right > left ? std::uniform_int_distribution<int>(left, right - 1)(random) : left;
      rt::Vec3 p = balloon->transform().position();
      balloon->transform().SetPosition({static_cast<float>(x), p.y, 0});
    }
    // The wait also follows a step without a template, so 200 steps take about 10 s either way.
    co_await rt::Wait(kSpawnInterval);
  }
  baloonIndex = 0;
}
