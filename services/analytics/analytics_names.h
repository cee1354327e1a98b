/*
 * Holds the names as compile-time text constants, so senders refer to a C++ name and a misspelt
 * one fails to build. Renaming a constant changes nothing that is sent, while changing its text
 * starts a new name in the reports. The onboarding events are not here but in
 * AnalyticsManager::Events.
 */
#pragma once
// Event and parameter names sent to the analytics service: the contract with the operators' dashboards.
// They are sent exactly as written here, odd spellings included ("tumblewick_app_cliecked",
// "sticker_album_View"), because the dashboards count them under these names.
namespace AnalyticsNames {

// The service's own predefined names for these concepts.
inline constexpr const char* LevelStart = "level_start";
inline constexpr const char* LevelEnd = "level_end";
inline constexpr const char* LevelUp = "level_up";
inline constexpr const char* ParamLevelName = "level_name";
// A different key from ParamLevelName: "level" against "level_name".
inline constexpr const char* ParamLevel = "level";

// Custom events.
inline constexpr const char* GameStart = "game_start";
// Not the same event as ScreenView below, whose text is "ScreenView"; the two constants differ by
// one letter.
inline constexpr const char* ScreenViews = "screen_views";
inline constexpr const char* LevelWrongAnswer = "level_wrong_answer";
inline constexpr const char* LevelSuccess = "level_success";
inline constexpr const char* LevelFail = "level_fail";
inline constexpr const char* GameComplete = "game_complete";
inline constexpr const char* ScreenView = "ScreenView";
inline constexpr const char* AdRewardPrompt = "ad_reward_prompt";
inline constexpr const char* AdRewardImpression = "ad_reward_impression";
inline constexpr const char* NewAppClicked = "new_app_clicked";
inline constexpr const char* NewAppDownload = "new_app_download";
// The text puts "coloring" after "app", unlike the constant, so it can't be worked out from the
// constant's name.
inline constexpr const char* NewColoringAppClicked = "new_app_coloring_clicked";
inline constexpr const char* NewColoringAppDownload = "new_app_coloring_download";
inline constexpr const char* TumblewickAppClicked = "tumblewick_app_cliecked";
// The ad loading texts start with "load_ad", while their constants start with AdLoad.
inline constexpr const char* AdLoadRequest = "load_ad_request";
inline constexpr const char* AdLoadFailed = "load_ad_fail";
inline constexpr const char* AdLoadSucceed = "load_ad_succeed";
inline constexpr const char* AdLoadNoInternet = "load_ad_no_internet";
inline constexpr const char* AdLoadDismiss = "load_ad_dismiss";
// The prefix has no trailing underscore, so the code that appends the number has to add one:
// "ads_count", then "_", then 5.
inline constexpr const char* AdsCountPrefix = "ads_count";  // "ads_count_5" at the milestones
inline constexpr const char* RewardedLevel = "rewardedLevel";
// The mixed style is part of the name: camel case up to the underscore.
inline constexpr const char* StickerOfTheDayButton = "stickerOfTheDay_button";
inline constexpr const char* StickerOfTheDayWatch = "stickerOfTheDay_watch";
inline constexpr const char* StickerOfTheDayRewarded = "stickerOfTheDay_rewarded";
inline constexpr const char* ZoredIviShareClick = "zoredivi_share_click";
inline constexpr const char* ZoredIviShareCompleted = "zoredivi_share_completed";
inline constexpr const char* ZoredIviPictureTaken = "zoredivi_picture_taken";
inline constexpr const char* StickerAlbumView = "sticker_album_View";
inline constexpr const char* StickerAlbumVideoTab = "sticker_album_video_tab";
// "rewarded" sits in the middle of this pair, so a search for names starting with "sticker_click"
// finds only the plain stickers.
inline constexpr const char* RewardedStickerClickLocked = "sticker_rewarded_click_locked";
inline constexpr const char* RewardedStickerClickUnlocked = "sticker_rewarded_click_unlocked";
inline constexpr const char* StickerClickLocked = "sticker_click_locked";
inline constexpr const char* StickerClickUnlocked = "sticker_click_unlocked";
inline constexpr const char* HandledException = "HandledException";

// Custom parameters.
inline constexpr const char* ParamScreenCount = "screen_count";
inline constexpr const char* ParamNumberOfAttempts = "number_of_attempts";
// Whole seconds, as AnalyticsManager takes the elapsed time as an int.
inline constexpr const char* ParamElapsedTimeSec = "elapsed_time_sec";
inline constexpr const char* ParamHintUsed = "hint_used";
inline constexpr const char* ParamNumberOfCorrectAnswers = "number_of_correct_answers";
// This and ParamStackTrace are capitalised without underscores, unlike the other parameters.
inline constexpr const char* ParamScreenName = "ScreenName";
inline constexpr const char* ParamAdUnitId = "ad_unit_id";
inline constexpr const char* ParamStackTrace = "StackTrace";

}  // namespace AnalyticsNames
