// The sticker-of-the-day dialog on the ads facade: its two modes, the rewarded-interstitial countdown, the reward
// handled once, a video left early, a video that cannot be shown, the album opening it, and the menu button's
// sparkle.
#include <gtest/gtest.h>

#include "core/dialogs/operation_result_controller.h"
#include "localization/localized_text.h"
#include "platform/runtime/render.h"
#include "progress/progression_manager.h"
#include "progress/sticker.h"
#include "progress/sticker_gift.h"
#include "progress/sticker_of_the_day.h"
#include "progress/stickers_album_controller.h"
#include "services/ads/ads_manager.h"
#include "tests/progress/progress_test_support.h"

namespace test_sticker_of_the_day {

using progress_test_support::ProgressTest;
using PM = ProgressionManager;

// Drives the dialog without a real ad. The tests raise the static AdsManager events that the
// dialog listens to, then advance the test clock and watch the gift, the stored sticker count and
// the dialog's own events. Those static events outlive a dialog, so the fixture resets AdsManager
// before and after each test, and several tests check that no listener stays behind. Remote
// settings have to be in place before Open, because the dialog has chosen its texts and buttons by
// the time it returns.
struct StickerOfTheDayTest : ProgressTest {
  // Turns empty once the dialog is destroyed, so the tests wait for the end by testing it, which a
  // plain pointer would not allow.
  rt::Ref<StickerOfTheDay> dialog;
  // Counts gifts that ran to their end. Such a gift raises the closed event too, while a video
  // left early raises only that one.
  int completed = 0;
  int closed = 0;

  StickerOfTheDayTest() { AdsManager::ResetForTests(); }
  ~StickerOfTheDayTest() override { AdsManager::ResetForTests(); }

  // Gives null when the template or its component is missing, so callers assert on it. Both
  // handlers are subscribed before the first frame, and an error logged up to that point fails the
  // test that opened the dialog.
  StickerOfTheDay* Open() {
    rt::GameObject* o = rt.InstantiateTemplate("prefab/StickerOfTheDay");
    dialog = o ? o->GetComponent<StickerOfTheDay>() : nullptr;
    if (!dialog) return nullptr;
    dialog->OnStickerAnimationCompleted.Subscribe([this](StickerOfTheDay*, const rt::EventArgs&) { ++completed; });
    dialog->OnDialogClosed.Subscribe([this](StickerOfTheDay*, const rt::EventArgs&) { ++closed; });
    clock.Frames(1);
    for (const auto& r : log.Records()) EXPECT_NE(r.level, rt::LogLevel::Error) << r.message;
    return dialog.get();
  }
  // Accepts null, and asks for the whole hierarchy because a button can be active itself while a
  // parent hides it.
  static bool Shown(rt::Component* c) { return c && c->gameObject()->activeInHierarchy(); }
  static void Reward() { AdsManager::OnRewarded.Raise(nullptr, {}); }
  // The value has three states, and the dialog closes on false alone. Empty and true must leave it
  // open.
  static void AdClosed(std::optional<bool> rewarded) {
    AdEventArgs args;
    args.Rewarded = rewarded;
    AdsManager::OnAdClosed.Raise(nullptr, args);
  }
  // The limit keeps a dialog that never ends from hanging the test: when it runs out the result is
  // false, which callers assert on.
  bool RunUntil(const std::function<bool()>& done, double seconds = 15) { return clock.RunUntil(done, seconds); }
};

TEST_F(StickerOfTheDayTest, WithoutInterstitialsTheWatchAndCloseButtonsShowAtOnce) {
  StartSoundManager();
  ASSERT_TRUE(Open());
  ASSERT_TRUE(dialog->Title && dialog->Text && dialog->StickerGift && dialog->Countdown && dialog->NoThanks);
  EXPECT_TRUE(Shown(dialog->WatchButton.get()));
  EXPECT_TRUE(Shown(dialog->CloseButton.get()));
  EXPECT_FALSE(dialog->Countdown->activeSelf());
  EXPECT_FALSE(Shown(dialog->NoThanks.get()));
  EXPECT_FALSE(dialog->StickerGift->gameObject()->activeSelf());
  EXPECT_EQ(dialog->Title->Identifier, "StickerOfTheDay_Title");
  EXPECT_EQ(dialog->Text->Identifier, "StickerOfTheDay_Subtitle");
  EXPECT_FALSE(dialog->WatchButton->interactable);  // while it opens
  // Slightly more than the opening time, so that its last frame has been stepped when the buttons
  // are checked.
  clock.Seconds(StickerOfTheDay::kShowSeconds + 0.05);
  EXPECT_TRUE(dialog->WatchButton->interactable);
  EXPECT_EQ(TimesHeard("stickerOfTheDay/watch_a_video"), 1u);
  EXPECT_NEAR(dialog->ModalContainer->transform().localScale().x, 1, 1e-3);
  // Longer than the five-second countdown of the interstitial test, to show that nothing starts by
  // itself when interstitials are off.
  clock.Seconds(8);
  EXPECT_FALSE(dialog->interstitialDisplayed);
}

TEST_F(StickerOfTheDayTest, UnrestrictedModeInvitesToWatchToWin) {
  StartSoundManager();
  // Chosen before Open, since the title and the text are checked right after its first frame.
  remote->rewardedStickersMode = PM::Unrestricted;
  ASSERT_TRUE(Open());
  EXPECT_EQ(dialog->Title->Identifier, "StickerOfTheDay_TitleWatch");
  EXPECT_EQ(dialog->Text->Identifier, "WatchToWin_Subtitle");
  clock.Seconds(StickerOfTheDay::kShowSeconds + 0.05);
  EXPECT_EQ(TimesHeard("stickerOfTheDay/watch/watch_a_video"), 1u);
}

TEST_F(StickerOfTheDayTest, CountdownStartsTheRewardedInterstitialOnceAboutFiveSecondsLater) {
  remote->useRewardedInterstitialAds = true;
  remote->rewardedInterstitialCountdown = 5;
  ASSERT_TRUE(Open());
  EXPECT_TRUE(dialog->Countdown->activeSelf());
  EXPECT_TRUE(Shown(dialog->NoThanks.get()));
  EXPECT_FALSE(Shown(dialog->WatchButton.get()));
  EXPECT_FALSE(Shown(dialog->CloseButton.get()));
  ASSERT_TRUE(dialog->CountdownText->GetComponent<rt::Image>()->sprite);
  EXPECT_EQ(dialog->CountdownText->GetComponent<rt::Image>()->sprite->path, "stickerOfTheDay/watch/btn");
  std::vector<std::string> shown;
  double opened = rt.time().unscaledTime;
  ASSERT_TRUE(RunUntil([&] {
    const std::string& t = dialog->CountdownTimer->GetText();
    // Polled again and again, so a text is kept only when it differs from the last one and each
    // number appears once.
    if (shown.empty() || shown.back() != t) shown.push_back(t);
    return dialog->interstitialDisplayed;
  }));
  EXPECT_NEAR(rt.time().unscaledTime - opened, 5.0, 0.1);
  // The list begins with 4 and not 5 because Open has already run a frame, and the seconds left
  // are rounded down: 4.9 shows 4, and the last second shows 0.
  EXPECT_EQ(shown, (std::vector<std::string>{"4", "3", "2", "1", "0"}));
  // Once the interstitial has been started, the dialog turns into its ordinary form with the watch
  // and close buttons, so the child is not left without a way out.
  EXPECT_FALSE(dialog->Countdown->activeSelf());
  EXPECT_FALSE(Shown(dialog->NoThanks.get()));
  EXPECT_TRUE(Shown(dialog->WatchButton.get()));
  EXPECT_TRUE(Shown(dialog->CloseButton.get()));
}

TEST_F(StickerOfTheDayTest, RewardRecordsTheStickerAtOnceAndASecondRewardDoesNothing) {
  StartSoundManager();
  ASSERT_TRUE(Open());
  clock.Seconds(1);
  Reward();
  EXPECT_TRUE(log.Contains("RECOMPENSA GANADA"));
  EXPECT_TRUE(log.Contains("LogEvent LogStickerOfTheDayRewarded"));
  EXPECT_FALSE(dialog->ModalContainer->activeSelf());
  EXPECT_TRUE(dialog->StickerGift->gameObject()->activeSelf());
  clock.Frames(1);
  // The gift started: the sticker is recorded before any animation.
  EXPECT_EQ(PM::RewardedUserLevel(), 1);
  ASSERT_TRUE(dialog->StickerGift->Sticker);
  EXPECT_EQ(dialog->StickerGift->Sticker->ImagePath, "rewarded/navidad/arbol");
  EXPECT_EQ(TimesHeard("sounds/fx/snareroll"), 1u);

  Reward();  // a duplicate report from the network
  clock.Frames(1);
  EXPECT_EQ(PM::RewardedUserLevel(), 1);
  EXPECT_EQ(TimesHeard("sounds/fx/snareroll"), 1u);
  // Still one, so the second report is turned away before anything is logged, played or stored.
  EXPECT_EQ(log.Count("RECOMPENSA GANADA"), 1u);

  ASSERT_TRUE(RunUntil([&] { return !dialog; }));
  EXPECT_EQ(completed, 1);
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(TimesHeard("stickersAlbum/rewarded/navidad/bells"), 1u);
  EXPECT_EQ(TimesHeard("sounds/fx/waterdrip"), 1u);
  Reward();
  clock.Seconds(1);
  EXPECT_EQ(PM::RewardedUserLevel(), 1);
  // The dialog took its handler off when it went, so the report raised after its end reached no
  // one.
  EXPECT_EQ(AdsManager::OnRewarded.Count(), 0u);
}

TEST_F(StickerOfTheDayTest, VideoLeftBeforeTheRewardClosesTheDialogAndOtherClosesAreIgnored) {
  ASSERT_TRUE(Open());
  AdClosed(std::nullopt);  // a banner or an interstitial
  AdClosed(true);          // the reward itself comes through OnRewarded
  clock.Frames(1);
  EXPECT_TRUE(dialog);
  AdClosed(false);
  // Read with no frame in between: the reference must be empty as soon as the event has been
  // raised.
  EXPECT_FALSE(dialog);
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(completed, 0);
  EXPECT_EQ(PM::RewardedUserLevel(), 0);
  EXPECT_EQ(AdsManager::OnAdClosed.Count(), 0u);
}

TEST_F(StickerOfTheDayTest, VideoThatCannotBeShownBringsTheMessageAndThenTheDialogBack) {
  ASSERT_TRUE(Open());
  clock.Seconds(1);
  AdsManager::OnRewardedFailedToShow.Raise(nullptr, {});
  EXPECT_TRUE(log.Contains("AdsManager_OnRewardedFailedToShow"));
  // The dialog is only hidden while the message is up. Destroying it would leave nothing to bring
  // back when the message is accepted.
  EXPECT_FALSE(dialog->gameObject()->activeSelf());
  clock.Frames(1);
  auto* error = rt.FindObjectOfType<OperationResultController>();
  ASSERT_TRUE(error);
  EXPECT_FALSE(error->Success());
  EXPECT_EQ(error->text, LocalizationManager::instance().TranslateText("InternetUnaviable"));
  EXPECT_EQ(PM::RewardedUserLevel(), 0);
  error->AcceptClicked();
  EXPECT_TRUE(dialog->gameObject()->activeSelf());
  // Whoever opened the dialog must not hear that it closed, since it is on screen again and can
  // still give a reward.
  EXPECT_EQ(closed, 0);
}

TEST_F(StickerOfTheDayTest, CloseButtonClosesOnceAndTheDialogStopsListening) {
  ASSERT_TRUE(Open());
  clock.Seconds(1);
  // One listener before closing proves that the zero afterwards comes from unsubscribing and not
  // from a dialog that never listened.
  EXPECT_EQ(AdsManager::OnRewarded.Count(), 1u);
  dialog->Close();
  EXPECT_FALSE(dialog);
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(AdsManager::OnRewarded.Count(), 0u);
  EXPECT_EQ(AdsManager::OnRewardedFailedToShow.Count(), 0u);
}

TEST_F(StickerOfTheDayTest, DialogDestroyedWithoutClosingStopsListeningToo) {
  ASSERT_TRUE(Open());
  // Skips Close, so the handlers must also be removed on destruction. Otherwise the reward raised
  // below would reach a destroyed dialog.
  rt.Destroy(dialog->gameObject());
  clock.Frames(1);
  EXPECT_EQ(AdsManager::OnRewarded.Count(), 0u);
  EXPECT_EQ(AdsManager::OnAdClosed.Count(), 0u);
  Reward();
  EXPECT_EQ(PM::RewardedUserLevel(), 0);
}

TEST_F(StickerOfTheDayTest, GiftWithEveryStickerEarnedGivesNothingAndStillEnds) {
  // All fourteen positions are used up, so the gift finds no sticker to give.
  PM::SetRewardedUserLevel(14);
  ASSERT_TRUE(Open());
  Reward();
  ASSERT_TRUE(RunUntil([&] { return !dialog; }, 5));
  EXPECT_EQ(PM::RewardedUserLevel(), 14);
  // The completion is still reported, because a gift that stopped for lack of a sticker would
  // leave the dialog open.
  EXPECT_EQ(completed, 1);
}

TEST_F(StickerOfTheDayTest, GiftOpenedBeforeItStartedOpensAsSoonAsItStarts) {
  rt::GameObject* holder = rt.CreateObject("Holder");
  // Under an inactive parent the gift does not start, which leaves room to call AbrirRegalo before
  // it has.
  holder->SetActive(false);
  rt::GameObject* o = rt.InstantiateTemplate("prefab/StickerOfTheDay", {0, 0, 0}, holder);
  StickerGift* gift = o->GetComponent<StickerOfTheDay>()->StickerGift.get();
  gift->AbrirRegalo();
  // The early call is only remembered in this flag. Nothing is recorded until the gift starts, as
  // the unchanged count shows.
  EXPECT_TRUE(gift->AbrirAlIniciar);
  EXPECT_EQ(PM::RewardedUserLevel(), 0);
  o->GetComponent<StickerOfTheDay>()->enabled();
  rt::Destroy(o->GetComponent<StickerOfTheDay>());  // only the gift is under test
  holder->SetActive(true);
  // After activation the gift starts, records the sticker and acts on the remembered call, so its
  // animator is already in the opening state.
  clock.Frames(2);
  EXPECT_EQ(PM::RewardedUserLevel(), 1);
  ASSERT_TRUE(gift->Sticker);
  EXPECT_TRUE(gift->GetComponent<rt::Animator>()->IsInState("AbrirRegalo"));
}

TEST_F(StickerOfTheDayTest, AlbumOpensTheDialogFromARewardedHolderAndShowsTheNewSticker) {
  StartSoundManager();
  ASSERT_TRUE(rt.LoadSceneNow("StickersAlbum", false));
  clock.Frames(2);
  auto* album = rt.FindObjectOfType<StickersAlbumController>();
  ASSERT_TRUE(album);
  album->WatchTab_Clicked();
  Sticker* first = album->RewardedStickerObjects().front().get();
  clock.Tap(first->transform().position().xy());
  EXPECT_TRUE(log.Contains("LogEvent LogStickerOfTheDayButtonClicked"));
  EXPECT_FALSE(album->IsAlbumEnabled());
  // The dialog is looked for one frame after the tap, while the album is already disabled by then.
  clock.Frames(1);
  dialog = rt.FindObjectOfType<StickerOfTheDay>();
  ASSERT_TRUE(dialog);
  Reward();
  ASSERT_TRUE(RunUntil([&] { return !dialog; }));
  EXPECT_TRUE(album->IsAlbumEnabled());
  // Fetched again rather than reusing the pointer taken before the dialog, as the album may have
  // replaced its sticker objects when the reward came in.
  Sticker* rebuilt = album->RewardedStickerObjects().front().get();
  EXPECT_TRUE(rebuilt->Unlocked());
  EXPECT_FALSE(album->RewardedStickerObjects().at(1)->Unlocked());
}

TEST_F(StickerOfTheDayTest, MenuButtonSparklesOnceAfterEachStickerInModeZeroAndAlwaysOtherwise) {
  StartSoundManager();
  rt::GameObject* o = rt.CreateObject("StickerOfTheDayButton");
  auto* stars = rt.CreateObject("Stars", o)->AddComponent<rt::ParticleSystem>();
  // Kept from starting by itself, so that the effect playing at the end is the work of
  // PlaySparkle.
  stars->playOnAwake = false;
  auto* button = o->AddComponent<StickerOfTheDayButton>();
  button->StarsEffect = stars;
  struct Case {
    int64_t mode;
    size_t sparklesOfThree;
  };
  for (Case c : {Case{0, 1}, Case{1, 3}, Case{2, 3}}) {
    // Separate from the rewardedStickersMode set in other tests: this one governs the button's
    // sparkle, and 0 is a working mode here.
    remote->stickerOfTheDayMode = c.mode;
    // The unlock clears the played flag, so each case begins as after a new sticker. In mode 0 the
    // first call sparkles and sets the flag, which silences the other two; in modes 1 and 2 all
    // three sparkle.
    PM::UnlockRewardedSticker();
    // Sounds add up over the whole test, so each case compares with the count before its own
    // calls.
    size_t before = TimesHeard("sounds/fx/sparkle");
    for (int i = 0; i < 3; ++i) button->PlaySparkle();
    EXPECT_EQ(TimesHeard("sounds/fx/sparkle") - before, c.sparklesOfThree) << "mode " << c.mode;
    EXPECT_TRUE(PM::StickerOfTheDaySparklePlayed());
  }
  EXPECT_TRUE(stars->isPlaying());
}

}  // namespace test_sticker_of_the_day
