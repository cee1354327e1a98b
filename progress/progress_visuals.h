#pragma once
// Small visual helpers shared by the progress screens: the alpha and picture of an object that carries either a
// world sprite (SpriteRenderer) or a UI graphic (Image), and the two sticker sequences the progress screen and
// the sticker gift share (reveal: the sticker grows over the open gift and says its name; fly-away: it flies
// into the album button).
#include <memory>
#include <vector>

#include "platform/runtime/object.h"
#include "platform/runtime/particles.h"
#include "platform/runtime/resources.h"
#include "platform/runtime/sequence.h"
#include "platform/runtime/tween.h"

class Sticker;

namespace progress_visuals {

float Alpha(rt::GameObject* object);
void SetAlpha(rt::GameObject* object, float alpha);
// Fades the object's sprite or graphic to `alpha`; the tween dies with the object.
rt::TweenHandle FadeTo(rt::GameObject* object, float alpha, float seconds);
// Puts the picture on the object's sprite or image (a missing picture leaves it as it was).
void SetSprite(rt::GameObject* object, std::shared_ptr<rt::SpriteAsset> sprite);

constexpr float kRevealScale = 1.54f;
constexpr float kRevealHeight = 360.0f;

// Plays every confetti system; the sticker grows to 1.54 and rises to y = 360 (0.5 s, out-quad); then it comes
// back down to y = 0 while it says its name (its AnimateSticker, which raises OnStickerAnimationFinished).
rt::Seq RevealSticker(rt::Ref<Sticker> sticker, std::vector<rt::Ref<rt::ParticleSystem>> confetti);
// The album button appears, the sticker flies into it and shrinks away, the button bounces with the drip sound.
rt::Seq FlyStickerToButton(rt::Ref<Sticker> sticker, rt::Ref<rt::GameObject> stickersButton,
                           std::shared_ptr<rt::AudioClip> waterDrip);

}  // namespace progress_visuals
