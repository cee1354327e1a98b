/*
 * Passes caught exceptions to the installed remote services wrapper, or to the log while there is
 * none, and the language code to analytics.
 */
#include "localization/service_calls.h"

#include "services/analytics/analytics_manager.h"
#include "services/remote/remote_services_manager.h"

void RecordCaughtException(const std::exception& e, const ExceptionParameters& parameters) {
  if (IRemoteServicesWrapper* services = RemoteServicesManager::Instance())
    services->RecordException(e, parameters);
  else
    LogRecordedException(e, &parameters);
}

void SetAppLanguageUserProperty(const std::string& code) {
  AnalyticsManager::SetUserProperty(AnalyticsManager::UserPropertyNames::AppLanguage, code);
}
