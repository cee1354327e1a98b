/*
 * Wrapping handles leftward drift alone, so a cloud returns only when Speed is negative; without a
 * sprite its width counts as 0.
 */
#include "menus/menu/intro_cloud_movement.h"

#include "platform/runtime/camera.h"
#include "platform/runtime/render.h"

void IntroCloudMovement::Update() {
  rt::Vec3 p = transform().position();
  p.x += Speed;
  float width = 0;
  if (auto* sprite = GetComponent<rt::SpriteRenderer>()) width = sprite->worldBounds().width;
  float limit = rt::Camera::Main().viewSize().x / 2 + width;
  if (p.x < -limit) {
    p.x = limit;
    p.z = 0;
  }
  transform().SetPosition(p);
}
