/*
 * Runs a gate that asks for a year, digit by digit, and hands out an exit permit when the
 * resulting age is within bounds. Number taps fill entered_ at currentDigit, and the tap on the
 * last position validates at once. A rejected year shakes the dialog and leaves it open for
 * correction. Acceptance and the close button both call Finish first, then raise their event, then
 * drop the subscriptions and destroy the gate.
 */
#include "core/dialogs/parental_control_controller.h"

#include <algorithm>
#include <charconv>

#include "audio/sound_manager.h"
#include "core/game_master.h"
#include "core/ui/ui_helper.h"
#include "platform/runtime/device.h"
#include "platform/runtime/log.h"
#include "platform/runtime/runtime.h"

namespace parental_control_controller {

SoundManager* Sounds() { return SoundManager::instance.get(); }

}  // namespace parental_control_controller

ParentalControlController* ParentalControlController::LoadComponent() {
  const char* path = UIHelper::IsScreenPortrait() ? kTemplatePortrait : kTemplate;
  rt::GameObject* gate = rt::Runtime::Current().InstantiateTemplate(path, {0, 0, 0});
  if (!gate) {
    rt::LogErrorf("Parental gate: the template \"{}\" could not be made", path);
    return nullptr;
  }
  auto* controller = gate->GetComponent<ParentalControlController>();
  if (!controller) {
    rt::LogErrorf("Parental gate: the template \"{}\" has no ParentalControlController", path);
    rt::Destroy(gate);
  }
  return controller;
}

// Wraps the two plain callbacks as event handlers, so callers needn't know the gate's argument
// types. With an owner, the subscriptions are tied to it.
ParentalControlController* ParentalControlController::Request(rt::Component* owner, ValidatedHandler onValidated,
                                                               std::function<void()> onClosed) {
  ParentalControlController* gate = LoadComponent();
  if (!gate) {
    // A gate that can't be made counts as closed, so a caller that disabled its buttons can
    // restore them.
    if (onClosed) onClosed();
    return nullptr;
  }
  auto validated = [onValidated = std::move(onValidated)](ParentalControlController*,
                                                          const ParentalControlValidatedArgs& args) {
    if (onValidated) onValidated(args.permit);
  };
  auto closed = [onClosed = std::move(onClosed)](ParentalControlController*, const rt::EventArgs&) {
    if (onClosed) onClosed();
  };
  if (owner) {
    gate->OnParentalControlValidated.Subscribe(owner, std::move(validated));
    gate->OnParentalControlClosed.Subscribe(owner, std::move(closed));
  } else {
    gate->OnParentalControlValidated.Subscribe(std::move(validated));
    gate->OnParentalControlClosed.Subscribe(std::move(closed));
  }
  return gate;
}

void ParentalControlController::Start() {
  currentDigit = 0;
  entered_ = {};
  // Boxes start at scale 0 because ShowDigit grows them to 1.
  for (auto& digit : Digits)
    if (auto* d = digit.get()) {
      d->SetText("");
      d->transform().SetLocalScale(0);
    }
  // A mismatch is only logged. Entry works on entered_, and ShowDigit and HideDigit skip an index
  // that has no box.
  if (Digits.size() != kDigitCount)
    rt::LogWarningf("Parental gate: {} digit boxes instead of {}", Digits.size(), kDigitCount);

  UIHelper::ConfigureCanvasForModal(ModalCanvas.get(), "modal1");
  // In front of the dialog that opened it.
  if (auto* canvas = ModalCanvas.get()) {
    // Must follow the modal setup, which was asked for the layer "modal1".
    canvas->overrideSorting = true;
    canvas->sortingLayerName = "modal2";
  }

  AskForHelp = rt::Runtime::Current().resources().LoadClip(
      GameMaster::LocatedResourcePath(rt::ResourceKind::Clip, kAskForHelpClip));
  if (auto* sounds = parental_control_controller::Sounds()) sounds->PlaySingle(AskForHelp);
}

void ParentalControlController::OnDestroy() {
  OnParentalControlValidated.Clear();
  OnParentalControlClosed.Clear();
}

void ParentalControlController::NumberClicked(rt::GameObject* sender) {
  if (finished_ || currentDigit > kDigitCount - 1 || currentDigit < 0) return;
  if (auto* sounds = parental_control_controller::Sounds()) sounds->PlayTick();
  rt::Text* label = sender ? sender->GetComponentInChildren<rt::Text>(true) : nullptr;
  if (!label) {
    rt::LogWarningf("Parental gate: the number button \"{}\" has no label", sender ? sender->name() : "?");
    return;
  }
  entered_[static_cast<size_t>(currentDigit)] = label->GetText();
  ShowDigit(currentDigit);
  // The index stays on the last position after validation, so after a rejection another number tap
  // replaces the last digit and validates again.
  if (currentDigit == kDigitCount - 1)
    ValidateYear();
  else
    ++currentDigit;
}

void ParentalControlController::DeleteClicked() {
  if (finished_) return;
  if (auto* sounds = parental_control_controller::Sounds()) sounds->PlayTick();
  currentDigit = std::clamp(currentDigit, 0, kDigitCount - 1);
  // currentDigit usually points at the next empty position, so deleting steps back first: after
  // two digits it is 2, position 2 is empty, and position 1 gets cleared. After a rejected year
  // the last position is filled and is cleared in place.
  if (currentDigit > 0 && entered_[static_cast<size_t>(currentDigit)].empty()) --currentDigit;
  entered_[static_cast<size_t>(currentDigit)].clear();
  HideDigit(currentDigit);
}

void ParentalControlController::ButtonClose_Clicked() {
  if (finished_) return;
  // Comes before the event, so a handler can't trigger a second close or a validation.
  Finish();
  if (auto* sounds = parental_control_controller::Sounds()) sounds->PlayTick();
  OnParentalControlClosed.Raise(this);
  DropSubscriptionsAndDestroy();
}

std::string ParentalControlController::EnteredText() const {
  std::string joined;
  for (auto& d : entered_) joined += d;
  // Label texts may carry line breaks, which would make ParseYear reject the year.
  std::erase_if(joined, [](char c) { return c == '\n' || c == '\r'; });
  return joined;
}

std::optional<int> ParentalControlController::ParseYear(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  // Nine digits at most, 999999999, fit in an int.
  if (text.empty() || text.size() > 9) return std::nullopt;
  if (!std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) return std::nullopt;
  int year = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), year);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return year;
}

// Compares calendar years only: 1990 entered in 2020 counts as 30, whatever the birthday. Both
// bounds are inclusive, and the wider type keeps the subtraction from overflowing.
bool ParentalControlController::IsAcceptedYear(int year, int currentYear) {
  const long long age = static_cast<long long>(currentYear) - year;
  return age >= kMinimumAge && age <= kMaximumAge;
}

// Text that isn't a number takes the same rejection path as a year out of bounds.
void ParentalControlController::ValidateYear() {
  if (finished_) return;
  const std::string entered = EnteredText();
  std::optional<int> year = ParseYear(entered);
  if (!year) rt::LogWarningf("Parental gate: \"{}\" is not a year; rejected", entered);
  if (year && IsAcceptedYear(*year, rt::Device::Instance().Today().year)) {
    // The buttons go first: whatever runs from here on, no second tap can validate again.
    Finish();
    if (auto* sounds = parental_control_controller::Sounds()) sounds->PlaySucess();
    // Created only after the year has been accepted, and passed on to the handlers as their proof.
    rt::ExitPermit permit;
    OnParentalControlValidated.Raise(this, ParentalControlValidatedArgs{permit});
    DropSubscriptionsAndDestroy();
    return;
  }
  if (auto* sounds = parental_control_controller::Sounds()) sounds->PlayPlop();
  if (auto* container = ModalContainer.get()) {
    shake_.Complete();  // back to the rest position before shaking again
    shake_ = rt::Tweens().ShakePosition(container, 0.25f, {50, 0, 0}, 100, 90, true);
  }
}

void ParentalControlController::ShowDigit(int index) {
  if (index < 0 || static_cast<size_t>(index) >= Digits.size()) return;
  rt::Text* box = Digits[static_cast<size_t>(index)].get();
  if (!box) return;
  rt::Tweens().KillTarget(box->gameObject());  // a clear still pending must not wipe the new digit
  box->SetText(entered_[static_cast<size_t>(index)]);
  rt::Tweens().Scale(box->gameObject(), 1.0f, kDigitAnimationSeconds);
}

void ParentalControlController::HideDigit(int index) {
  if (index < 0 || static_cast<size_t>(index) >= Digits.size()) return;
  rt::Text* box = Digits[static_cast<size_t>(index)].get();
  if (!box) return;
  rt::Tweens().KillTarget(box->gameObject());
  // The digit stays visible while it shrinks, and its text is cleared at the end. By then the box
  // may be gone, hence the Ref, or the position may hold a new digit, hence the check of entered_.
  rt::Ref<rt::Text> ref = box;
  rt::Tweens()
      .Scale(box->gameObject(), 0.0f, kDigitAnimationSeconds)
      .OnComplete([this, ref, index] {
        if (auto* b = ref.get(); b && entered_[static_cast<size_t>(index)].empty()) b->SetText("");
      })
      .SetLink(this);
}

// The flag makes the input methods return early, even if a call reaches them without going through
// a button.
void ParentalControlController::Finish() {
  finished_ = true;
  UIHelper::DisableButtonsInComponent(gameObject());
}

// Clearing here ends the subscriptions right after the event; OnDestroy repeats it for a gate that
// is destroyed in another way.
void ParentalControlController::DropSubscriptionsAndDestroy() {
  OnParentalControlValidated.Clear();
  OnParentalControlClosed.Clear();
  rt::Destroy(gameObject());
}
