/*
 * Gives each remote setting's key string a C++ constant, so that code does not repeat the
 * literals. Each constant shares its name with a getter of IRemoteServicesWrapper, and that getter
 * shows the value's type: ScreensFree is an integer, UseOnboarding a flag and MainMenuSceneName a
 * text. The constants can be renamed freely along with their uses, but a changed string names a
 * different setting.
 */
#pragma once
// The remote configuration's keys: the contract with the operators' configuration console.
namespace RemoteKeys {
inline constexpr const char* AdsDisabled = "android_ads_disabled";
inline constexpr const char* ScreensFree = "screens_free";
inline constexpr const char* RatingFrequence = "rating_dialog_frequence";
// This key is also the beginning of the next one, so keys must be compared whole and not by
// prefix.
inline constexpr const char* InterstitialAdsFrequence = "ads_interstitial_frequence";
inline constexpr const char* InterstitialAdsFrequenceBalloons = "ads_interstitial_frequence_balloons";
inline constexpr const char* BalloonsRoundCountToCelebrate = "balloons_textures_rounds_celebrate";
inline constexpr const char* SoupRoundCountToCelebrate = "soup_rounds_celebrate";
inline constexpr const char* AnimalsPuppetsRoundCountToCelebrate = "animals_puppets_rounds_celebrate";
// The string is the key exactly as spelled; changing even one letter would ask for another key.
inline constexpr const char* NoInternetAdDuration = "no_internet_ad_lenght";
inline constexpr const char* NoInternetEnabled = "no_internet_ad_enabled";
inline constexpr const char* ShowNewApp = "android_new_app";
inline constexpr const char* ShowColoringApp = "android_coloring_app";
inline constexpr const char* ShowTumblewickApp = "android_tumblewick_app";
inline constexpr const char* BoxesRoundCelebrate = "boxes_rounds_celebrate";
inline constexpr const char* SizesRoundCelebrate = "sizes_rounds_celebrate";
inline constexpr const char* AdNetworkAppId = "admob_appid";
inline constexpr const char* AdNetworkBannerId = "admob_bannerid";
inline constexpr const char* AdNetworkInterstitialId = "admob_interstitialid";
inline constexpr const char* AdNetworkRewardedId = "admob_rewardedid";
inline constexpr const char* AdNetworkRewardedInterstitialId = "admob_rewarded_interstitialid";
inline constexpr const char* UseRewardedInterstitialAds = "admob_use_rewarded_interstitials";
inline constexpr const char* RewardedInterstitialCountdown = "admob_rewarded_interstitials_countdown";
// The constant and its key are worded differently, so search by the string when matching it to a
// console entry.
inline constexpr const char* VideoAdNetworkEnabled = "admob_use_unity_ads";
// Its default comes from DefaultProgressConfigurationText, which reads a local preference named
// "ProgressConfiguration"; that name and this key are separate strings.
inline constexpr const char* ProgressConfiguration = "progress_configuration";
inline constexpr const char* RewardedStickersEnabled = "rewarded_stickers_enabled";
inline constexpr const char* RewardedStickersMode = "rewarded_stickers_mode";
inline constexpr const char* StickerOfTheDayMode = "sticker_of_the_day_mode";
inline constexpr const char* StickerOfTheDayToAlbum = "sticker_of_the_day_to_album";
inline constexpr const char* StickerOfTheDayCloseDialogWhenCloseAd = "sticker_of_the_day_close_dialog_when_close_ad";
inline constexpr const char* MainMenuSceneName = "main_menu_scene_name";
// The key speaks of tumblewick although the constant speaks of coloring; ShowTumblewickApp and
// ShowColoringApp have separate keys of their own.
inline constexpr const char* ColoringButtonIcon = "tumblewick_button_icon";
inline constexpr const char* ShowMoreGamesButton = "show_more_games_button";
inline constexpr const char* UseOnboarding = "use_onboarding";
// The key has "sound" in the singular, unlike the constant.
inline constexpr const char* AnimalSoundsAdsFrequence = "animal_sound_ads_frequence";
inline constexpr const char* AnimalPuppetsAdsFrequence = "animal_puppets_ads_frequence";
inline constexpr const char* EmotionsAdsFrequence = "emotions_ads_frequence";
inline constexpr const char* ClothesAdsFrequence = "clothes_ads_frequence";
inline constexpr const char* BeesAdsFrequence = "bees_ads_frequence";
inline constexpr const char* RaiseAdEventsOnMainThread = "admob_raise_ad_events_on_main";
inline constexpr const char* AdNetworkDisableConsent = "admob_disable_consent";
inline constexpr const char* AdNetworkTagForUnderAgeOfConsent = "admob_consent_under_age";
}  // namespace RemoteKeys
