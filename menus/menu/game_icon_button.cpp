#include "menus/menu/game_icon_button.h"

#include "platform/runtime/render.h"

void GameIconButton::Awake() {
  // Only graphics that show a picture: the button's own hit area is an empty, transparent image and stays so.
  for (auto* sprite : gameObject()->GetComponentsInChildren<rt::SpriteRenderer>(true))
    if (sprite->sprite) sprite->color = rt::Color::White();
  for (auto* image : gameObject()->GetComponentsInChildren<rt::Image>(true))
    if (image->sprite) image->color = rt::Color::White();
  if (rt::Button* button = Button.get()) button->onClickListeners.AddListener(this, [this] { Button_Clicked(); });
}

void GameIconButton::Button_Clicked() { OnLevelClicked.Raise(this); }

void GameIconButton::Disable() {
  if (rt::Button* button = Button.get()) button->gameObject()->SetActive(false);
}

void GameIconButton::Enable() {
  if (rt::Button* button = Button.get()) button->gameObject()->SetActive(true);
}

bool GameIconButton::IsEnabled() const {
  rt::Button* button = Button.get();
  return button && button->gameObject()->activeInHierarchy();
}
