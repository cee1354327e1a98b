/*
 * Lifts the content's bottom edge by the banner's height, then requests the banner, whether or not
 * room was made.
 */
#include "services/ads/portrait_banner_screen.h"

#include "services/ads/ads_manager.h"

void PortraitBannerScreen::Start() { ShowBanner(); }

void PortraitBannerScreen::ShowBanner() {
  if (!KeepHeight && Content && Banner) Content->SetOffsetMin({0, Banner->height()});
  AdsManager::ShowBanner(true);
  IsBannerVisible = true;
}
