#pragma once
// The parental gate: an adult types a year of birth on a number pad before the app leaves for a store page,
// another app, the share sheet or the system settings. A year that gives an age from 16 to 150 passes.
//
// It is the one door out of the app. Leaving needs an rt::ExitPermit (url_opener.h), and only this gate makes
// one: on its success path, handed to the OnParentalControlValidated handlers, valid for one action while they
// run. Callers use Request() (or LoadComponent() and subscribe to both events themselves):
//
//   DisableMyButtons();
//   ParentalControlController::Request(this,
//       [this](const rt::ExitPermit& permit) { EnableMyButtons(); rt::UrlOpener::Open(permit, storeUrl); },
//       [this] { EnableMyButtons(); });
//
// The gate lies on the sorting layer "modal2", in front of the dialog that opened it. It keeps no state between
// uses, raises exactly one of its two events, drops every subscription and destroys itself.
//
// The four digits live in a model: the boxes only show it. A digit or a delete typed while a box is still
// animating is never lost, and the year validated is always the year shown once the boxes settle.
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/runtime/event.h"
#include "platform/runtime/object.h"
#include "platform/runtime/render.h"
#include "platform/runtime/resources.h"
#include "platform/runtime/tween.h"
#include "platform/runtime/ui.h"
#include "platform/runtime/url_opener.h"

// What the gate's success event carries: the permission to leave the app once.
struct ParentalControlValidatedArgs {
  const rt::ExitPermit& permit;
};

class ParentalControlController : public rt::Component {
 public:
  static constexpr const char* kTemplate = "prefab/ParentalControl";
  static constexpr const char* kTemplatePortrait = "prefab/ParentalControlPortrait";
  static constexpr const char* kAskForHelpClip = "sounds/ask_for_help";
  static constexpr int kDigitCount = 4;
  static constexpr int kMinimumAge = 16;
  static constexpr int kMaximumAge = 150;
  static constexpr float kDigitAnimationSeconds = 0.05f;

  using ValidatedHandler = std::function<void(const rt::ExitPermit&)>;

  std::vector<rt::Ref<rt::Text>> Digits;  // the four digit boxes, left to right
  rt::Ref<rt::Canvas> ModalCanvas;
  rt::Ref<rt::GameObject> ModalContainer;  // the panel that shakes on a wrong year
  rt::Event<ParentalControlController*, ParentalControlValidatedArgs> OnParentalControlValidated;
  rt::Event<ParentalControlController*> OnParentalControlClosed;
  std::shared_ptr<rt::AudioClip> AskForHelp;
  int currentDigit = 0;

  // Creates the gate at the origin from "prefab/ParentalControlPortrait" on a portrait screen, else from
  // "prefab/ParentalControl". Null, with a log line, when the template cannot be made.
  static ParentalControlController* LoadComponent();
  // The entry point for every action that leaves the app: opens the gate; `onValidated` runs with the permit
  // when an adult year was entered, `onClosed` when the gate was closed instead. Both are dropped when `owner`
  // (may be null) is destroyed first. When the gate cannot be opened, `onClosed` runs at once, so the caller
  // gets its buttons back and nothing leaves the app.
  static ParentalControlController* Request(rt::Component* owner, ValidatedHandler onValidated,
                                            std::function<void()> onClosed = {});

  // Bound to the ten number buttons: the label text of the button goes into the current box.
  void NumberClicked(rt::GameObject* sender);
  void DeleteClicked();
  void ButtonClose_Clicked();
  void ValidateYear();

  // What the boxes hold, joined (line breaks removed).
  std::string EnteredText() const;
  // A year of only ASCII digits (surrounding spaces allowed); nothing for anything else.
  static std::optional<int> ParseYear(std::string_view text);
  // Whether `year` gives an age from 16 to 150 in `currentYear`.
  static bool IsAcceptedYear(int year, int currentYear);

  void Start() override;
  void OnDestroy() override;

  static void Reflect(auto& t) {
    t.Field("Digits", &ParentalControlController::Digits);
    t.Field("ModalCanvas", &ParentalControlController::ModalCanvas);
    t.Field("ModalContainer", &ParentalControlController::ModalContainer);
    t.Method("NumberClicked", &ParentalControlController::NumberClicked);
    t.Method("DeleteClicked", &ParentalControlController::DeleteClicked);
    t.Method("ButtonClose_Clicked", &ParentalControlController::ButtonClose_Clicked);
  }

 private:
  void ShowDigit(int index);
  void HideDigit(int index);
  // Stops every button of the gate and marks it done, so nothing it guards can run twice.
  void Finish();
  void DropSubscriptionsAndDestroy();

  std::array<std::string, kDigitCount> entered_;
  bool finished_ = false;
  rt::TweenHandle shake_;
};
