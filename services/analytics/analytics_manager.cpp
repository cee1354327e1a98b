/*
 * Makes the default wrapper when none is held; SetWrapper replaces the held one and drops its
 * reference to it.
 */
#include "services/analytics/analytics_manager.h"

#include "services/analytics/analytics_wrapper_implementation.h"

IAnalyticsWrapper& AnalyticsManager::Wrapper() {
  if (!wrapper_) wrapper_ = std::make_shared<AnalyticsWrapperImplementation>();
  return *wrapper_;
}

void AnalyticsManager::SetWrapper(std::shared_ptr<IAnalyticsWrapper> wrapper) { wrapper_ = std::move(wrapper); }
