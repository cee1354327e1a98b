/*
 * Both animation calls funnel into one setter that reaches the animator through Player; if either
 * is missing, walking changes nothing and IsWalking() reports false.
 */
#include "menus/menu/labyrinth.h"

#include "platform/runtime/animator.h"

void Labyrinth::SetWalking(bool on) {
  rt::GameObject* player = Player.get();
  if (!player) return;
  if (auto* animator = player->GetComponent<rt::Animator>()) animator->SetBool(kWalkParameter, on);
}

void Labyrinth::Walk() { SetWalking(true); }
void Labyrinth::StopWalk() { SetWalking(false); }

bool Labyrinth::IsWalking() const {
  rt::GameObject* player = Player.get();
  auto* animator = player ? player->GetComponent<rt::Animator>() : nullptr;
  return animator && animator->GetBool(kWalkParameter);
}
